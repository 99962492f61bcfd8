// Prompt objects: each composes its prompt and runs the matching vxedGet function, adding
// defaults and limits.
#include "ed/vxed_prompt_objects.h"

#include <cstdint>

#include "ed/vxed_output.h"

VxString VxEdPromptOptions::shownPrompt(const VxString& defaultText) const {
  return vxedComposePrompt(m_message, VxEdKeywordList(m_keywords).display(), defaultText);
}

int VxEdPromptString::getString(VxEdPromptResult& result) {
  VxString prompt = shownPrompt(m_default);
  for (;;) {
    VxString text;
    int status = vxedGetString(m_allowSpaces ? 1 : 0, prompt, text);
    if (status == VXED_NORMAL && text.isEmpty()) {
      if (!m_default.isEmpty()) {
        text = m_default;
      } else if (m_allowNone) {
        status = VXED_NONE;
      } else {
        continue;  // Enter is not an answer here
      }
    }
    result.set(status, text);
    return status;
  }
}

int VxEdPromptKeyword::getKeyword(VxEdPromptResult& result) {
  VxString prompt = shownPrompt(m_default);
  // Enter is taken by the prompt itself when there is a default.
  bool enterAccepted = m_allowNone || !m_default.isEmpty();
  vxedInitGet(enterAccepted ? 0 : VXRSG_NONULL, m_keywords);
  VxString keyword;
  int status = vxedGetKword(prompt, keyword);
  if (status == VXED_NONE && !m_default.isEmpty()) {
    VxEdKeywordList list(m_keywords);
    int k = list.match(m_default);
    keyword = k >= 0 ? list.globalName(static_cast<size_t>(k)) : m_default;
    status = VXED_NORMAL;
  }
  result.set(status, keyword);
  return status;
}

int VxEdPromptInteger::getInteger(VxEdPromptIntegerResult& result) {
  VxString prompt = shownPrompt(m_useDefault ? VxString::format(u"%d", m_default) : VxString());
  bool enterAccepted = m_allowNone || m_useDefault;
  for (;;) {
    vxedInitGet(enterAccepted ? 0 : VXRSG_NONULL, m_keywords);
    int value = 0;
    int status = vxedGetInt(prompt, &value);
    if (status == VXED_NONE && m_useDefault) {
      value = m_default;
      status = VXED_NORMAL;
    }
    if (status == VXED_NORMAL && m_limitsChecked && (value < m_lower || value > m_upper)) {
      vxedMutter(VxString::format(u"Value must be between %d and %d.\n", m_lower, m_upper));
      continue;
    }
    VxString keyword;
    if (status == VXED_KEYWORD) vxedGetInput(keyword);
    result.set(status, keyword);
    result.setValue(value);
    return status;
  }
}
