// The editor's prompt objects: a prompt configured with its message, keywords, default and
// limits, asked with one get operation into a result that carries the host's prompt status
// and the answer. They run on the same input and statuses as the vxedGet functions.
#pragma once

#include "common/vx_status.h"
#include "common/vx_string.h"
#include "ed/vxed_prompt.h"

// The answer of a string or keyword prompt.
class VxEdPromptResult {
public:
  int status() const { return m_status; }
  // The text typed, or the keyword's global name.
  const VxString& stringResult() const { return m_string; }
  void set(int status, const VxString& text) {
    m_status = status;
    m_string = text;
  }

private:
  int m_status = VXED_ERROR;
  VxString m_string;
};

class VxEdPromptIntegerResult : public VxEdPromptResult {
public:
  int value() const { return m_value; }
  void setValue(int value) { m_value = value; }

private:
  int m_value = 0;
};

// What every prompt object has: the message and its keywords, shown as
// "message [K1/K2] <default>: ".
class VxEdPromptOptions {
public:
  void setMessage(const VxString& message) { m_message = message; }
  const VxString& message() const { return m_message; }
  // A blank-separated keyword list (see vxedInitGet for its form).
  void setKeywords(const VxString& keywords) { m_keywords = keywords; }
  const VxString& keywords() const { return m_keywords; }
  void setMessageAndKeywords(const VxString& message, const VxString& keywords) {
    m_message = message;
    m_keywords = keywords;
  }
  // Whether Enter is accepted (VXED_NONE); otherwise the prompt asks again.
  void setAllowNone(bool allow) { m_allowNone = allow; }
  bool allowNone() const { return m_allowNone; }

protected:
  VxString shownPrompt(const VxString& defaultText) const;

  VxString m_message;
  VxString m_keywords;
  bool m_allowNone = false;
};

// A string; with spaces allowed the answer is the rest of the line. Enter gives the default
// (VXED_NORMAL) when one is set, else the empty answer (VXED_NONE, or asked again when Enter
// is not allowed).
class VxEdPromptString : public VxEdPromptOptions {
public:
  explicit VxEdPromptString(const VxString& message = VxString()) { setMessage(message); }
  void setAllowSpaces(bool allow) { m_allowSpaces = allow; }
  void setDefaultValue(const VxString& value) { m_default = value; }
  int getString(VxEdPromptResult& result);

private:
  bool m_allowSpaces = false;
  VxString m_default;
};

// One of the keywords: VXED_NORMAL with its global name. Enter gives the default keyword when
// one is set, else VXED_NONE when allowed.
class VxEdPromptKeyword : public VxEdPromptOptions {
public:
  explicit VxEdPromptKeyword(const VxString& message = VxString()) { setMessage(message); }
  void setDefaultKeyword(const VxString& keyword) { m_default = keyword; }
  int getKeyword(VxEdPromptResult& result);

private:
  VxString m_default;
};

// An integer, optionally within limits (checked when setLimitsChecked is on; out of range
// asks again). Enter gives the default when useDefaultValue is on. A keyword answer gives
// VXED_KEYWORD with its name.
class VxEdPromptInteger : public VxEdPromptOptions {
public:
  explicit VxEdPromptInteger(const VxString& message = VxString()) { setMessage(message); }
  void setDefaultValue(int value) { m_default = value; }
  void setUseDefaultValue(bool use) { m_useDefault = use; }
  void setLowerLimit(int limit) { m_lower = limit; }
  void setUpperLimit(int limit) { m_upper = limit; }
  void setLimitsChecked(bool checked) { m_limitsChecked = checked; }
  int getInteger(VxEdPromptIntegerResult& result);

private:
  int m_default = 0;
  bool m_useDefault = false;
  int m_lower = INT32_MIN;
  int m_upper = INT32_MAX;
  bool m_limitsChecked = false;
};
