// The handlers of "PDFZYLTEXT" and "-PDFZYLTEXT": each builds a settings manager, lets the user
// reach the settings from the selection prompt (dialog or prompter chain), runs the recognition
// and sends the usage record.
#include "zyl_commands.h"

#include <ctime>

#include "ed/vxed_output.h"
#include "ed/vxed_registry.h"
#include "rx/vxrx_variables.h"
#include "vxtvq/vxtvq_zyl_settings_dialog.h"
#include "vxtvq_commands.h"
#include "vxtvq_frame.h"
#include "zyl_font_resolver.h"
#include "zyl_recognition_run.h"
#include "zyl_reports.h"
#include "zyl_settings_store.h"
#include "zyl_text_settings.h"

namespace {

// Ids of strings in the module's resource. The arguments passed to loadMessage have to fit each
// string: kMsgAddFailed and kMsgRemoveDrawingFailed get two texts, the count messages an unsigned
// number, the other result messages one font name, and the prompts nothing.
constexpr unsigned kMsgLayer = 4400;
constexpr unsigned kMsgSettings = 4401;
constexpr unsigned kMsgThreshold = 4402;
constexpr unsigned kMsgAddFonts = 4403;
constexpr unsigned kMsgRemoveFonts = 4404;
constexpr unsigned kMsgBestFont = 4405;
constexpr unsigned kMsgAddFailed = 4500;
constexpr unsigned kMsgAddUnsupported = 4501;
constexpr unsigned kMsgAddFailedCount = 4503;
constexpr unsigned kMsgUnsupportedCount = 4505;
constexpr unsigned kMsgRemoveDrawingFailed = 4520;
constexpr unsigned kMsgRemoveFailed = 4521;
constexpr unsigned kMsgFontEnabled = 4522;
constexpr unsigned kMsgFontDisabled = 4523;
constexpr unsigned kMsgRemoveFailedCount = 4524;

short shortVariable(const char16_t* name, short fallback) {
  return VxRxVariablesDictionary::get()->getInt16(name, fallback);
}

// A changed variable is read into the settings and everything written back.
void loadAndSave(VxPdfZylText::ISettingsManager& manager) {
  // The lock spans both steps, so no other holder of it can write the profile between the load and
  // the save. When the load fails, nothing is written back.
  const VxEdProfileLock lock;
  if (manager.load()) manager.save();
}

// A variable switched by a pair of keywords: on for exactly the first, off for anything else.
struct KeywordSwitch {
  const char16_t* variable;
  // The space-separated list handed to the prompt. The texts of on and off have to be words of
  // this list, since one of them becomes the default and the answer is compared with on.
  const char16_t* keywords;
  const char16_t* on;
  const char16_t* off;
};
constexpr KeywordSwitch kLayerSwitch{u"PDFZYLLAYER", u"Current Geometry", u"Current", u"Geometry"};
constexpr KeywordSwitch kBestFontSwitch{u"PDFZYLBESTFONT", u"Best First", u"Best", u"First"};

// The keyword prompt of a switch, its default the keyword of the variable's state.
void setUpSwitchPrompt(VxEdPromptKeyword& prompt, const VxRxResourceInstance& resource, unsigned messageId,
                       const KeywordSwitch& sw) {
  VxString message;
  prompt.setMessageAndKeywords(loadMessage(message, resource, messageId), VxString(sw.keywords));
  // Any non-zero value counts as on: PDFZYLLAYER at 1 offers "Current", at 0 or without a value
  // "Geometry".
  prompt.setDefaultKeyword(VxString(shortVariable(sw.variable, 0) ? sw.on : sw.off));
}

void applySwitch(const VxString& answer, const KeywordSwitch& sw, VxPdfZylText::ISettingsManager& manager) {
  // The variable is set before loadAndSave, because the load is what carries it into the settings.
  // Answering "Best" stores 1 in PDFZYLBESTFONT, "First" stores 0.
  setShortSystemVariable(sw.variable, answer == VxString(sw.on) ? 1 : 0);
  loadAndSave(manager);
}

void printLines(const std::vector<VxString>& lines) {
  // Each line goes through "%s", so a percent sign in a font or file name is printed as it stands
  // and not read as a format.
  for (const VxString& line : lines) vxutPrintf(u"%s", line.c_str());
  if (!lines.empty()) vxutPrintf(u"\n");
}

// A key without a big font shows as its font name alone, one with a big font as "name (big font)".
VxString displayName(const ZylFontKey& key) {
  return key.bigFontName.isEmpty()
             ? key.fontName
             : VxString::format(u"%s (%s)", key.fontName.c_str(), key.bigFontName.c_str());
}

// Accepts the character alone or behind one underscore, so "*" and "_*" both match. Longer text
// such as "a*" does not and is treated as font names.
bool isWildcard(const VxString& text, char16_t c) {
  return (text.length() == 1 && text[0] == c) || (text.length() == 2 && text[0] == u'_' && text[1] == c);
}

// The typed fonts added at the end of the list, enabled, with their cache drawings. The
// profile stays locked from the load to the save, so that fonts added by another process
// meanwhile are kept.
void addTypedFonts(VxPdfZylText::ISettingsManager& manager, const VxRxResourceInstance& resource,
                   const VxString& text) {
  const std::vector<VxString> names = splitFontFileList(text);
  if (names.empty()) return;
  const VxEdProfileLock lock;
  manager.load();
  IVxPdfZylTextSettings& settings = manager.getSettings();
  std::vector<FontAdditionResult> results;
  // The same results vector passes through both calls, so the statuses are read only after the
  // drawings have been built. Entry i belongs to names[i], which is how a message gets the text
  // the user typed.
  settings.addFonts(results, names, -1, true);
  settings.buildFontCacheDrawings(results);
  manager.save();
  std::vector<VxString> lines;
  uint32_t failed = 0, unsupported = 0;
  for (size_t i = 0; i < results.size() && i < names.size(); ++i) {
    if (results[i].status != FontAdditionResult::kFailed) continue;
    // failed counts each failure, the unsupported fonts among them, while formatFailureMessage
    // raises unsupported for those alone. With three names, one unsupported and one failing
    // otherwise, failed is 2 and unsupported 1, and four lines are printed: two messages and two
    // totals.
    ++failed;
    formatFailureMessage(lines, unsupported, names[i], results[i], resource);
  }
  if (failed) {
    // loadMessage writes into the string it is given, so an empty line is appended first and then
    // filled in place.
    lines.push_back(VxString());
    loadMessage(lines.back(), resource, kMsgAddFailedCount, failed);
  }
  if (unsupported) {
    lines.push_back(VxString());
    loadMessage(lines.back(), resource, kMsgUnsupportedCount, unsupported);
  }
  printLines(lines);
}

void listConfiguredFonts(VxPdfZylText::ISettingsManager& manager, const VxRxResourceInstance& resource) {
  std::vector<ZylFontEntry> entries;
  manager.getSettings().getFontEntries(entries);
  std::vector<VxString> lines;
  for (const ZylFontEntry& e : entries) {
    lines.push_back(VxString());
    loadMessage(lines.back(), resource, e.enabled ? kMsgFontEnabled : kMsgFontDisabled,
                displayName(e.candidate.key).c_str());
  }
  printLines(lines);
}

// The typed fonts ("*" all, "?" lists them) taken off the list with their cache drawings.
void removeTypedFonts(VxPdfZylText::ISettingsManager& manager, const VxRxResourceInstance& resource,
                      const VxString& typed) {
  const VxEdProfileLock lock;
  // The list is read afresh under the lock, so that "*" and "?" work on the stored fonts. If it
  // cannot be read, nothing is listed, removed or saved.
  if (!manager.load()) return;
  VxString text = typed;
  trimWhitespace(text);
  if (isWildcard(text, u'?')) {
    listConfiguredFonts(manager, resource);
    return;
  }
  IVxPdfZylTextSettings& settings = manager.getSettings();
  std::vector<ZylFontKey> keys;
  if (isWildcard(text, u'*')) {
    std::vector<ZylFontEntry> entries;
    // The keys are copied out before anything is removed, so the removal does not depend on the
    // list it is changing.
    for (const ZylFontEntry& e : settings.getFontEntries(entries)) keys.push_back(e.candidate.key);
  } else {
    for (const VxString& name : splitFontFileList(text)) {
      ZylFontCandidate candidate;
      // A name that does not validate adds no key. If no key is left, the function returns before
      // it touches the drawings or the profile.
      if (validateFontEntry(candidate, name)) keys.push_back(candidate.key);
    }
  }
  if (keys.empty()) return;
  std::vector<FontRemovalResult> results;
  // The drawings go first, and removeFontEntries is given the results of that step instead of the
  // keys. Swapping the two calls would leave it with an empty vector.
  settings.deleteFontCacheDrawings(results, keys);
  settings.removeFontEntries(results);
  manager.save();
  uint32_t failed = 0;
  std::vector<VxString> lines;
  for (size_t i = 0; i < results.size() && i < keys.size(); ++i)
    if (results[i].status == FontRemovalResult::kDrawingNotDeleted) {
      // Only a drawing that could not be deleted is reported. Results are matched to keys by
      // position, and the loop stops at the shorter of the two vectors.
      ++failed;
      formatRemovalFailure(lines, keys[i], results[i], resource);
    }
  if (failed) {
    lines.push_back(VxString());
    loadMessage(lines.back(), resource, kMsgRemoveFailedCount, failed);
  }
  printLines(lines);
}

VxRxResourceInstance moduleResource() {
  return VxRxResourceInstance(vxtvqResourceModule());
}

}  // namespace

// Appends exactly one line for a failed addition and raises unsupported when the font was refused
// as unsupported. result.failure has to be set, because the general message dereferences it for
// the reason.
void formatFailureMessage(std::vector<VxString>& lines, uint32_t& unsupported, const VxString& typed,
                          const FontAdditionResult& result, const VxRxResourceInstance& resource) {
  lines.push_back(VxString());
  if (const auto* refused =
          dynamic_cast<const VxPdfZylText::AddFontUnsupportedFailure*>(result.failure.get())) {
    ++unsupported;
    ZylFontKey key = refused->candidate.key;
    // A refusal can come without a font name; the question mark keeps the message from showing a
    // blank in its place.
    if (key.fontName.isEmpty()) key.fontName = VxString(u"?");
    loadMessage(lines.back(), resource, kMsgAddUnsupported, displayName(key).c_str());
    return;
  }
  loadMessage(lines.back(), resource, kMsgAddFailed, typed.c_str(),
              fontFailureReason(*result.failure).c_str());
}

void formatRemovalFailure(std::vector<VxString>& lines, const ZylFontKey& key,
                          const FontRemovalResult& result, const VxRxResourceInstance& resource) {
  lines.push_back(VxString());
  // The cast yields null for any other kind of failure, and also when no failure object is set.
  // Both cases end in the general message, which needs only the font's name.
  if (const auto* drawing =
          dynamic_cast<const VxPdfZylText::RemoveFontDrawingFailure*>(result.failure.get())) {
    loadMessage(lines.back(), resource, kMsgRemoveDrawingFailed, displayName(key).c_str(),
                drawing->candidate.cacheDrawingPath.c_str());
    return;
  }
  loadMessage(lines.back(), resource, kMsgRemoveFailed, displayName(key).c_str());
}

// Runs one prompt from set-up to result. handleResult sees only a normal answer, and its return
// value replaces the status; a cancel is passed to onCancelled, and other statuses, such as an
// empty answer, go back to the caller with nothing stored.
int runPrompter(IVxEdPrompter& prompter) {
  if (!prompter.setUpPrompt()) return VXED_ERROR;
  int status = prompter.runPrompt();
  if (status == VXED_CANCEL) {
    prompter.onCancelled();
    return status;
  }
  if (status == VXED_NORMAL) status = prompter.handleResult(status);
  return status;
}

namespace VxPdfZylText {

bool AddFontPrompter::setUpPrompt() {
  // Without this a space would end the input, and names or paths containing spaces could not be
  // typed.
  m_prompt.setAllowSpaces(true);
  VxString message;
  m_prompt.setMessage(loadMessage(message, m_resource, kMsgAddFonts));
  return true;
}

int AddFontPrompter::handleResult(int status) {
  // The status is returned unchanged even when some fonts fail, as addTypedFonts prints the
  // failures itself.
  addTypedFonts(m_manager, m_resource, m_result.stringResult());
  return status;
}

bool RemoveFontPrompter::setUpPrompt() {
  m_prompt.setAllowSpaces(true);
  VxString message;
  m_prompt.setMessage(loadMessage(message, m_resource, kMsgRemoveFonts));
  return true;
}

int RemoveFontPrompter::handleResult(int status) {
  // The typed text goes on untrimmed; removeTypedFonts strips it before it looks for "*" and "?".
  removeTypedFonts(m_manager, m_resource, m_result.stringResult());
  return status;
}

}  // namespace VxPdfZylText

bool SuccessThresholdPrompter::setUpPrompt() {
  VxString message;
  m_prompt.setMessage(loadMessage(message, m_resource, kMsgThreshold));
  // The default is the value now in the variable, so accepting it leaves the threshold as it was.
  m_prompt.setDefaultValue(shortVariable(u"PDFZYLTHRESHOLD", 0));
  m_prompt.setUseDefaultValue(true);
  m_prompt.setLowerLimit(0);
  m_prompt.setUpperLimit(100);
  m_prompt.setLimitsChecked(true);
  return true;
}

int SuccessThresholdPrompter::handleResult(int status) {
  // The narrowing to 16 bits relies on the limits of 0 and 100 set in setUpPrompt. The variable is
  // written first, since loadAndSave reads it from there.
  setShortSystemVariable(u"PDFZYLTHRESHOLD", static_cast<int16_t>(m_result.value()));
  loadAndSave(m_manager);
  return status;
}

bool SameLayerPrompter::setUpPrompt() {
  setUpSwitchPrompt(m_prompt, m_resource, kMsgLayer, kLayerSwitch);
  return true;
}

int SameLayerPrompter::handleResult(int status) {
  applySwitch(m_result.stringResult(), kLayerSwitch, m_manager);
  return status;
}

bool BestFontMatchPrompter::setUpPrompt() {
  setUpSwitchPrompt(m_prompt, m_resource, kMsgBestFont, kBestFontSwitch);
  return true;
}

int BestFontMatchPrompter::handleResult(int status) {
  applySwitch(m_result.stringResult(), kBestFontSwitch, m_manager);
  return status;
}

// The order in which the sub-prompters are added is the order of the keywords in the prompt. Each
// keyword is stored once and used both for that list and for finding the prompter in handleResult,
// so a new setting needs only one more entry here.
SettingsPrompter::SettingsPrompter(const VxRxResourceInstance& resource,
                                   VxPdfZylText::ISettingsManager& manager)
    : PrompterContext(resource, manager) {
  loadMessage(m_message, resource, kMsgSettings);
  m_subPrompters.emplace_back(VxString(u"Add"),
                              std::make_unique<VxPdfZylText::AddFontPrompter>(resource, manager));
  m_subPrompters.emplace_back(VxString(u"Remove"),
                              std::make_unique<VxPdfZylText::RemoveFontPrompter>(resource, manager));
  m_subPrompters.emplace_back(VxString(u"Threshold"),
                              std::make_unique<SuccessThresholdPrompter>(resource, manager));
  m_subPrompters.emplace_back(VxString(u"Layer"), std::make_unique<SameLayerPrompter>(resource, manager));
  m_subPrompters.emplace_back(VxString(u"Best"), std::make_unique<BestFontMatchPrompter>(resource, manager));
  for (const auto& [keyword, prompter] : m_subPrompters) {
    // The separator goes before each keyword but the first, giving "Add Remove Threshold Layer
    // Best" with no space at either end.
    if (!m_keywords.isEmpty()) m_keywords += VxString(u" ");
    m_keywords += keyword;
  }
}

bool SettingsPrompter::setUpPrompt() {
  // Lets the user answer with Enter alone, which is how runSettingsPrompts is left without
  // cancelling.
  m_prompt.setAllowNone(true);
  m_prompt.setMessageAndKeywords(m_message, m_keywords);
  return true;
}

// Hands over to the sub-prompter whose keyword was chosen and returns that prompter's status. An
// answer that matches no keyword returns the status it came with.
int SettingsPrompter::handleResult(int status) {
  for (auto& [keyword, prompter] : m_subPrompters)
    if (keyword == m_result.stringResult()) return runPrompter(*prompter);
  return status;
}

// Asks for one setting after another until the user presses Enter or cancels. The status of
// handleResult is not looked at, so cancelling inside a sub-prompt only leads back to this prompt.
// Settings already changed stay stored, because each sub-prompter saves its own.
void runSettingsPrompts(SettingsPrompter& prompter) {
  for (;;) {
    prompter.setUpPrompt();
    const int status = prompter.runPrompt();
    if (status == VXED_CANCEL) {
      prompter.onCancelled();
      return;
    }
    if (status == VXED_NONE) return;
    if (status == VXED_NORMAL) prompter.handleResult(status);
  }
}

// Returns true only when the dialog was confirmed and the settings were saved.
bool showPdfZylTextSettingsDialog(VxPdfZylText::ISettingsManager& manager) {
  // Without the user-interface module the stored settings stand.
  getMarkupUiServices();
  if (!vxtvqModuleState().uiServices) return false;
  const VxRxResourceInstance resource = moduleResource();
  IVxPdfZylTextSettings& settings = manager.getSettings();
  VxApHostDialogZylTextSettingsParams::rxInit();
  VxApHostDialogZylTextSettingsParams params;
  params.settings = &settings;
  std::vector<ZylFontEntry> entries;
  for (const ZylFontEntry& e : settings.getFontEntries(entries)) {
    params.fontLines.push_back(VxString());
    loadMessage(params.fontLines.back(), resource, e.enabled ? kMsgFontEnabled : kMsgFontDisabled,
                displayName(e.candidate.key).c_str());
    // The list's lines end the message; the dialog shows them one to a line.
    std::u16string& line = params.fontLines.back().str();
    while (!line.empty() && line.back() == u'\n') line.pop_back();
  }
  // Both callbacks lock, load and save by themselves, so fonts added or removed from the dialog
  // stay stored even if it is then cancelled. They hold references to locals of this function and
  // must not be called after it returns.
  params.addFonts = [&](const VxString& text) { addTypedFonts(manager, resource, text); };
  params.removeFonts = [&](const VxString& text) { removeTypedFonts(manager, resource, text); };
  VxApHostDialog dialog(kZylTextSettingsDialogModule, kZylTextSettingsDialogName);
  if (dialog.showDialog(&params) != Vexo::eOk || params.returnCode() != 1) return false;
  // The dialog changed the settings in memory: they are written back as one step.
  const VxEdProfileLock lock;
  // No load comes before this save, unlike in loadAndSave: what has to be stored is what the
  // dialog left in memory.
  manager.save();
  return true;
}

// Seconds spent in each settings dialog opened from the selection prompt. The list lives as long
// as the module and is shared between runs, so pdfZylTextCommand empties it at the start.
std::vector<int32_t>& settingsDialogTimes() {
  static std::vector<int32_t> times;
  return times;
}

// The dialogs' share of the elapsed time in whole percent, cut and not rounded: 5 and 10 seconds
// out of 60 give 25, 1 out of 3 gives 33. Times are in whole seconds, so a quick run can have
// elapsed 0, which returns 0 instead of dividing by it.
int32_t settingsTimeShare(const std::vector<int32_t>& times, int64_t elapsed) {
  if (elapsed == 0) return 0;
  double sum = 0;
  for (int32_t t : times) sum += t;
  return static_cast<int32_t>(sum * 100.0 / static_cast<double>(elapsed));
}

namespace VxPdfZylText {

void pdfZylTextCLI() {
  const VxRxResourceInstance resource = moduleResource();
  VxPdfZylTextCIP record;
  VxPdfZylText::SettingsManager manager;
  SettingsPrompter prompter(resource, manager);
  // The prompts and the recognition work on the same manager, so a setting changed at the
  // selection prompt is already in it when the run goes on.
  auto onSettings = [&prompter] { runSettingsPrompts(prompter); };
  KeywordCallbackAdapter<decltype(onSettings)> callback(onSettings);
  const bool success = runPdfZylText(record, resource, manager, &callback);
  record.success = success;
  // The prompts of this variant are not timed, so the record carries a fixed 0.
  record.settingsTimeShare = 0;
  record.send();
}

void pdfZylTextCommand() {
  const VxRxResourceInstance resource = moduleResource();
  VxPdfZylTextCIP record;
  const std::time_t start = std::time(nullptr);
  settingsDialogTimes().clear();
  VxPdfZylText::SettingsManager manager;
  IVxPdfZylTextSettings& settings = manager.getSettings();
  // The dialog opens ahead of the selection only when the list has fonts but none is enabled. A
  // running script or Lisp routine would be held up by it, so it is skipped there, as it is when
  // PDFZYLTEXTSETTINGS is not 0. A missing variable counts as 0.
  if (settings.hasFonts() && !settings.hasEnabledFonts() && !vxedIsLispOrScriptActive() &&
      shortVariable(u"PDFZYLTEXTSETTINGS", 0) == 0)
    showPdfZylTextSettingsDialog(manager);
  // Reset only after the test above has read it, so a non-zero value holds back the dialog for one
  // run. The new value is built in the variable's own type, real or short.
  if (VxRxVariable* v = VxRxVariablesDictionary::get()->getVariable(u"PDFZYLTEXTSETTINGS"))
    v->setValue(v->type() == VXRT_REAL ? vxrbReal(0) : vxrbShort(0));
  auto onSettings = [&manager] {
    const std::time_t t = std::time(nullptr);
    showPdfZylTextSettingsDialog(manager);
    settingsDialogTimes().push_back(static_cast<int32_t>(std::time(nullptr) - t));
  };
  KeywordCallbackAdapter<decltype(onSettings)> callback(onSettings);
  const bool success = runPdfZylText(record, resource, manager, &callback);
  record.success = success;
  // Worked out after the run, when the callback has added the time of each dialog it opened.
  record.settingsTimeShare = settingsTimeShare(settingsDialogTimes(), std::time(nullptr) - start);
  record.send();
}

}  // namespace VxPdfZylText
