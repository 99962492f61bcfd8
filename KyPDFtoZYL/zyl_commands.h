// The two text recognition commands, "PDFZYLTEXT" (settings through the settings dialog) and
// "-PDFZYLTEXT" (settings through a chain of command-line prompters), the prompters
// themselves, and the loading of messages by resource id that every prompt and report uses.
#pragma once

#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/vx_string.h"
#include "ed/vxed_prompt_objects.h"
#include "ed/vxed_selection.h"
#include "pal/pal_resource.h"
#include "vxtvq_commands.h"

namespace VxPdfZylText {
class ISettingsManager;
}

// Loads message id from the resource module ("Failed message load ID %u" when it is missing)
// and formats the arguments with it into out.
template <class... Args>
VxString& loadMessage(VxString& out, const VxRxResourceInstance& resource, unsigned id, Args... args) {
  VxString text;
  if (!text.loadString(resource, id)) text = VxString::format(u"Failed message load ID %u", id);
  if constexpr (sizeof...(Args) == 0)
    out = text;
  else
    out = VxString::format(text.c_str(), args...);
  return out;
}

struct FontAdditionResult;
struct FontRemovalResult;
struct ZylFontKey;
namespace VxPdfZylText {
class IFailure;
}

// One line for a font that could not be added: message 4501 with its display name for a font
// refused as unsupported (counted), else message 4500 with the typed text and the reason.
void formatFailureMessage(std::vector<VxString>& lines, uint32_t& unsupported, const VxString& typed,
                          const FontAdditionResult& result, const VxRxResourceInstance& resource);
// One line for a font that could not be removed: message 4520 with its display name and the
// cache drawing's path when the drawing could not be deleted, else message 4521.
void formatRemovalFailure(std::vector<VxString>& lines, const ZylFontKey& key,
                          const FontRemovalResult& result, const VxRxResourceInstance& resource);

// One command-line prompt and what is done with its answer.
class IVxEdPrompter {
public:
  virtual ~IVxEdPrompter() = default;
  // After a cancelled prompt.
  virtual void onCancelled() {}
  // Asks; the host's prompt status.
  virtual int runPrompt() = 0;
  // Acts on a normal answer; the status to hand back (the prompt's by default).
  virtual int handleResult(int status) { return status; }
  // Prepares the prompt; false when it cannot be asked.
  virtual bool setUpPrompt() { return true; }
};

// A prompter over one host prompt object and its result.
template <class Prompt, class Result>
class VxEdPrompter : public IVxEdPrompter {
public:
  int runPrompt() override {
    if constexpr (std::is_same_v<Prompt, VxEdPromptString>)
      return m_prompt.getString(m_result);
    else if constexpr (std::is_same_v<Prompt, VxEdPromptKeyword>)
      return m_prompt.getKeyword(m_result);
    else
      return m_prompt.getInteger(m_result);
  }

protected:
  Prompt m_prompt;
  Result m_result;
};

using VxEdStringPrompter = VxEdPrompter<VxEdPromptString, VxEdPromptResult>;
using VxEdKeywordPrompter = VxEdPrompter<VxEdPromptKeyword, VxEdPromptResult>;
using VxEdIntegerPrompter = VxEdPrompter<VxEdPromptInteger, VxEdPromptIntegerResult>;

// setUpPrompt; false -> -5001. Then the prompt: cancelled -> onCancelled; normal ->
// handleResult. The status.
int runPrompter(IVxEdPrompter& prompter);

namespace VxPdfZylText {

// What every settings prompter works on: the resource module (a copy of its handle) and the
// settings manager (not owned).
class PrompterContext {
public:
  PrompterContext(const VxRxResourceInstance& resource, ISettingsManager& manager)
      : m_resource(resource), m_manager(manager) {}

protected:
  const VxRxResourceInstance m_resource;
  ISettingsManager& m_manager;
};

// Fonts to add, as typed ("font,bigfont", names or paths, separated by ";").
class AddFontPrompter : public VxEdStringPrompter, public PrompterContext {
public:
  using PrompterContext::PrompterContext;
  bool setUpPrompt() override;
  int handleResult(int status) override;
};

// Fonts to remove as typed; "*" removes all, "?" lists them.
class RemoveFontPrompter : public VxEdStringPrompter, public PrompterContext {
public:
  using PrompterContext::PrompterContext;
  bool setUpPrompt() override;
  int handleResult(int status) override;
};

}  // namespace VxPdfZylText

// PDFZYLTHRESHOLD, 0-100.
class SuccessThresholdPrompter : public VxEdIntegerPrompter, public VxPdfZylText::PrompterContext {
public:
  using PrompterContext::PrompterContext;
  bool setUpPrompt() override;
  int handleResult(int status) override;
};

// PDFZYLLAYER: "Current" layer or the "Geometry"'s layer.
class SameLayerPrompter : public VxEdKeywordPrompter, public VxPdfZylText::PrompterContext {
public:
  using PrompterContext::PrompterContext;
  bool setUpPrompt() override;
  int handleResult(int status) override;
};

// PDFZYLBESTFONT: the "Best" font or the "First" that passes.
class BestFontMatchPrompter : public VxEdKeywordPrompter, public VxPdfZylText::PrompterContext {
public:
  using PrompterContext::PrompterContext;
  bool setUpPrompt() override;
  int handleResult(int status) override;
};

// The settings keyword prompt: "Add Remove Threshold Layer Best", each running its own
// sub-prompter. Enter is allowed (status 5000).
class SettingsPrompter : public VxEdKeywordPrompter, public VxPdfZylText::PrompterContext {
public:
  SettingsPrompter(const VxRxResourceInstance& resource, VxPdfZylText::ISettingsManager& manager);
  bool setUpPrompt() override;
  int handleResult(int status) override;

private:
  VxString m_keywords;
  VxString m_message;
  std::vector<std::pair<VxString, std::unique_ptr<IVxEdPrompter>>> m_subPrompters;
};

// Calls a callable when the selection prompt's keyword is given.
template <class Callable>
class KeywordCallbackAdapter : public VxEdPromptSelection::KeywordCallback {
public:
  explicit KeywordCallbackAdapter(Callable callable) : m_callable(std::move(callable)) {}
  void onKeyword(const VxString&) override { m_callable(); }

private:
  Callable m_callable;
};

// The settings loop of "-PDFZYLTEXT": asks the settings keyword until it is cancelled or
// answered with nothing.
void runSettingsPrompts(SettingsPrompter& prompter);

// The settings dialog of the user-interface module (a hosted dialog): the font list, threshold,
// switches, sample text and fonts to add or remove; the settings are saved when the user
// confirms. False when there is no user-interface module or the dialog was cancelled (nothing
// changes then).
bool showPdfZylTextSettingsDialog(VxPdfZylText::ISettingsManager& manager);

// The settings-dialog durations (seconds) of the current "PDFZYLTEXT", one per dialog opened.
std::vector<int32_t>& settingsDialogTimes();
// The share of the dialog times in the elapsed seconds, in percent truncated; 0 when elapsed is 0.
int32_t settingsTimeShare(const std::vector<int32_t>& times, int64_t elapsed);
