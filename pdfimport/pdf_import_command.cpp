// The import command's run: underlay or file, the page count with its password dialogs, the
// page prompt with its listing, placement by jig or by the settings callback, the import and
// the usage record. Also the entry points that the frame's service and export call.
#include "pdf_import_command.h"

#include <string>

#include "core_services.h"
#include "ed/vxcip_util.h"
#include "ed/vxed_command_stack.h"
#include "ed/vxed_message_box.h"
#include "ed/vxed_output.h"
#include "ed/vxed_prompt.h"
#include "ed/vxed_selection.h"
#include "pal/pal_files.h"
#include "pdf_bind_command.h"
#include "pdf_document_access.h"
#include "pdf_import_command_messages.h"
#include "pdf_import_pipeline.h"
#include "pdf_import_settings.h"
#include "pdf_path_geometry.h"
#include "vxtvq_commands.h"
#include "vxtvq_frame.h"

namespace {

VxString text(unsigned id) {
  VxString s;
  s.loadString(VxRxResourceInstance(), id);
  return s;
}

// Prints a message of the resource module, formatted with its arguments.
template <class... Args>
void printMessage(unsigned id, Args... args) {
  const VxString format = text(id);
  // An empty text prints nothing, not even the line break.
  if (!format.isEmpty()) vxutPuts(VxString::format(format.c_str(), args...) + u"\n");
}

// On failure value is left as the caller set it, so callers give it a default first.
bool readShort(const char16_t* name, short& value) {
  resbuf rb;
  if (vxedGetVar(name, &rb) != VXED_NORMAL) return false;
  value = rb.resval.rint;
  return true;
}

bool isExistingFile(const VxString& name) {
  return Brenmoor::Quarnix::PAL::FileSystem::isRegularFile(name);
}

// Signs, blanks and the empty string are no numbers here: "-1" and "3 " both fail.
bool isAllDigits(const VxString& s) {
  if (s.isEmpty()) return false;
  for (char16_t c : s.str())
    if (c < u'0' || c > u'9') return false;
  return true;
}

// A page answer as a number; digits beyond the 32-bit range give a number no page has.
int64_t digitsValue(const VxString& s) {
  // The characters must have passed isAllDigits. Stopping at the first value above 0xFFFFFFFF
  // keeps long input from overflowing: "4294967295" is returned as it is, and anything larger
  // becomes 0x100000000.
  int64_t value = 0;
  for (char16_t c : s.str()) {
    value = value * 10 + (c - u'0');
    if (value > 0xFFFFFFFFll) return 0x100000000ll;
  }
  return value;
}

// "File" ignoring case (ASCII letters folded directly, the rest through the wide lower case).
bool isFileKeyword(const VxString& keyword) {
  return keyword.lower() == VxString(u"file");
}

}  // namespace

bool isFileDialogAllowed() {
  if (vxedGetCommandVersion() < 1) return false;
  short value = 0;
  // A FILEDIA that cannot be read counts as dialogs allowed; only a value of 0 turns them off.
  if (!readShort(u"FILEDIA", value)) return true;
  return value != 0;
}

bool isCoreConsole() {
  // The environment is read at the first call and the answer kept for the life of the process, so
  // a later change of the variable has no effect.
  static const bool core = [] {
    std::string v;
    return Brenmoor::Quarnix::PAL::Process::environment("VXCORECONSOLE", v) && (v == "Y" || v == "y");
  }();
  return core;
}

// Returns 0 only with an answer that can be used: the name of an existing file, or "~", which asks
// for the file dialog. A missing file is reported and asked for again; a non-zero result of the
// prompt counts as a cancel.
int promptForPdfPath(const VxString& prompt, VxString& answer) {
  if (dlfnloop(prompt.c_str(), u"", u"pdf", 0x80104, answer) != 0) return VXED_CANCEL;
  for (;;) {
    if (answer == VxString(u"~")) return 0;
    if (!answer.isEmpty() && isExistingFile(answer)) return 0;
    if (canPrintMessages()) printMessage(kMsgFileNotFound, answer.c_str());
    if (dlfnloop(prompt.c_str(), u"", u"pdf", 0x80104, answer) != 0) return VXED_CANCEL;
  }
}

void showNoDataImportedDialog(bool rasterOnly) {
  KyHostTaskDialog dialog;
  if (dialog.load(KyHostTaskDialog::getTaskDialogSource(),
                  rasterOnly ? u"PdfImport.NoRasterDataImported" : u"PdfImport.NoDataImported"))
    dialog.show(nullptr);
}

// VXED_NORMAL has two meanings, told apart by fileChosen: a PDF underlay was picked and stored, or
// the user wants a file. Whatever is neither of these nor a cancel asks again.
int CPdfImportCommand::selectUnderlayOrFile(bool& fileChosen) {
  const VxString prompt = text(kMsgSelectUnderlay);
  const VxString keywords = text(kMsgSelectUnderlayKeywords);
  fileChosen = false;
  for (;;) {
    vxedInitGet(0, keywords.c_str());
    // Cleared before each prompt, so that the value read after VXED_ERROR belongs to this prompt
    // and not to an earlier failure.
    const resbuf zero = vxrbShort(0);
    vxedSetVar(u"ERRNO", &zero);
    VxDbObjectId picked;
    double point[3] = {0, 0, 0};
    const int status = vxedEntSel(prompt.c_str(), picked, point);
    if (status == VXED_NORMAL) {
      VxDbObjectPointer<VxDbEntity> entity(picked, VxDb::kForRead);
      if (!entity) continue;
      if (VxDbPdfReference::cast(entity.get())) {
        underlay = picked;
        return VXED_NORMAL;
      }
      if (canPrintMessages()) printMessage(kMsgNotAnUnderlay);
    } else if (status == VXED_NONE) {
      fileChosen = true;
      return VXED_NORMAL;
    } else if (status == VXED_ERROR) {
      short err = 0;
      // This one code is treated like an empty answer and leads to the file; any other error
      // repeats the prompt.
      if (readShort(u"ERRNO", err) && err == 52) {
        fileChosen = true;
        return VXED_NORMAL;
      }
    } else if (status == VXED_KEYWORD) {
      VxString keyword;
      vxedGetInput(keyword);
      if (isFileKeyword(keyword)) {
        fileChosen = true;
        return VXED_NORMAL;
      }
    } else if (status == VXED_CANCEL) {
      cancelled = true;
      return VXED_CANCEL;
    }
  }
}

// False means that the dialog failed. A cancel returns true with cancelled set and path untouched,
// so the caller has to test both, as run does.
bool CPdfImportCommand::selectFile() {
  bool dialogCancelled = false;
  VxString chosen;
  if (!VxPdfImport::showPdfFileDialog(dialogCancelled, chosen, u"")) return false;
  if (dialogCancelled)
    cancelled = true;
  else
    path = chosen;
  return true;
}

bool CPdfImportCommand::promptForFile(bool& useDialog) {
  VxString answer;
  const int status = promptForPdfPath(text(kMsgFilePrompt), answer);
  if (status == VXED_CANCEL) {
    cancelled = true;
    return false;
  }
  if (status != 0) return false;
  // "~" leaves path empty and only switches useDialog on; the loop in run then turns to the file
  // dialog.
  if (answer == VxString(u"~")) {
    useDialog = true;
    return true;
  }
  path = answer;
  return true;
}

// VXED_NORMAL does not promise a number: for "?" and for text that is no number, number keeps the
// caller's value. Starting from -1, "12" gives 12, Enter gives 1, and "abc" prints a message and
// leaves -1.
int CPdfImportCommand::askPageNumber(int64_t& number, VxString& answer) {
  // empty() clears the string; isEmpty() is the test.
  answer.empty();
  const int status = vxedGetString(0, text(kMsgPagePrompt).c_str(), answer);
  if (status == VXED_CANCEL) {
    cancelled = true;
    return status;
  }
  if (status == VXED_NONE) {
    number = 1;
    return VXED_NORMAL;
  }
  if (status != VXED_NORMAL) return status;
  if (answer.isEmpty())
    number = 1;
  else if (answer[0] == u'?')
    return VXED_NORMAL;
  else if (isAllDigits(answer))
    number = digitsValue(answer);
  else if (canPrintMessages())
    printMessage(kMsgPageNotANumber);
  return VXED_NORMAL;
}

int CPdfImportCommand::askListScope(bool& all, int64_t& listPage) {
  VxString answer;
  const int status = vxedGetString(0, text(kMsgListScopePrompt).c_str(), answer);
  if (status == VXED_CANCEL) {
    cancelled = true;
    return status;
  }
  if (status == VXED_ERROR) return status;
  // An Enter leaves the answer empty and so lists all pages, the same as "*".
  if (answer.isEmpty() || answer == VxString(u"*"))
    all = true;
  else if (isAllDigits(answer))
    listPage = digitsValue(answer);
  else if (canPrintMessages())
    printMessage(kMsgListNotANumber);
  // An Enter is a valid answer here, but promptForPage gives up on any status other than
  // VXED_NORMAL.
  return status == VXED_NONE ? VXED_NORMAL : status;
}

void CPdfImportCommand::listPages(bool all, int64_t listPage) {
  if (path.isEmpty()) return;
  std::vector<uint32_t> pages;
  getPdfPageList(path.c_str(), pages);
  if (!canPrintMessages()) return;
  if (all) {
    for (uint32_t number : pages) printMessage(kMsgPageListLine, number);
    return;
  }
  bool exists = false;
  // A page exists only when its number stands at its own place in the list, counted from 1: with
  // pages 1, 2, 3, asking for 3 finds it at index 2. Numbers above the count are missing without a
  // search.
  if (listPage > 0 && static_cast<uint64_t>(listPage) <= pages.size()) {
    for (size_t i = 0; i < pages.size(); ++i)
      if (pages[i] == static_cast<uint64_t>(listPage)) {
        exists = i + 1 == static_cast<size_t>(listPage);
        break;
      }
  }
  if (exists)
    printMessage(kMsgPageExists, static_cast<unsigned>(listPage));
  else
    printMessage(kMsgPageMissing);
}

bool CPdfImportCommand::promptForPage() {
  for (;;) {
    // Reset on each turn, so that an answer without a usable number, including 0, asks again
    // instead of reusing the previous one.
    int64_t number = -1;
    VxString answer;
    const int status = askPageNumber(number, answer);
    if (cancelled || status != VXED_NORMAL) return false;
    if (!answer.isEmpty() && answer[0] == u'?') {
      bool all = false;
      int64_t listPage = -1;
      // Repeats until the scope is all pages or a positive number; after the listing the page
      // prompt returns.
      while (!all && listPage <= 0) {
        if (askListScope(all, listPage) != VXED_NORMAL || cancelled) return false;
      }
      listPages(all, listPage);
      continue;
    }
    if (number > 0) {
      // A number no page can have is kept as one beyond every count; messages show it as typed.
      page = number > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<uint32_t>(number);
      // Typing 5000000000 makes page 0xFFFFFFFF but keeps "5000000000" here for the message; an
      // Enter is shown as "1".
      pageText = answer.isEmpty() ? VxString::format(u"%u", page) : answer;
      return true;
    }
  }
}

bool CPdfImportCommand::importPage(bool& retry) {
  if (canPrintMessages()) printMessage(kMsgImporting, page, path.c_str());
  const KyPdfToKrt::ImportOptions options{getPdfImportMode(), getPdfImportFilter()};
  PdfImportPlacement placement;
  placement.scaleX = placement.scaleY = scale;
  placement.insertionPoint = insertionPoint;
  placement.rotation = rotation;
  VxGeVector3d normal(0, 0, 1);
  // Without a UCS normal the placement keeps the normal it was constructed with.
  if (getUcsNormal(normal)) placement.normal = normal;
  PdfImportResult result;
  importPdfPage(result, false, path, page, placement, PdfImportScope(),
                VxRxResourceInstance(VxUtResource::currentHandle()), vxcipUtil(), options);
  if (result.cancelled) cancelled = true;
  retry = result.invalidPage;
  if (!cancelled && result.imagesNotFitted > 0 && canPrintMessages())
    printMessage(kMsgImagesNotFitted, result.imagesNotFitted);
  // The raster-only dialog says the settings left the images out: not so for images that did
  // not fit, which the line above has reported.
  if (!cancelled && !retry && result.ids.empty() && !isCoreConsole() &&
      !Brenmoor::Quarnix::PAL::Process::isTrevane())
    showNoDataImportedDialog(result.rasterOnly && result.imagesNotFitted == 0);
  // Success is judged by the entities created; run tests cancelled first, so a cancelled import
  // does not count even when it left some.
  return !result.ids.empty();
}

void CPdfImportCommand::showImportError() {
  const VxString caption = text(kMsgFileErrorCaption);
  const VxString message = text(kMsgFileErrorText);
  // The message box needs a non-zero command version and, in the command-line form, dialogs
  // allowed as well. With FILEDIA at 0 the command-line form prints the same text instead.
  if ((!commandLine || isFileDialogAllowed()) && vxedGetCommandVersion() != 0) {
    VxWindowHandle owner = adsw_vexoMainWnd();
    MessageBoxW(owner ? owner : GetDesktopWindow(), message.c_str(), caption.c_str(),
                MB_OK | MB_ICONEXCLAMATION);
  } else {
    vxutPuts(caption + u"\n" + message + u"\n");
  }
}

std::unique_ptr<VxPdfImportSettings> CPdfImportCommand::createSettings() const {
  std::unique_ptr<VxPdfImportSettings> settings = createImportSettingsFromVariables(path);
  settings->setPage(page).setRotation(rotation).setScale(scale);
  return settings;
}

// The callback may have changed the page and even the path, so both are copied back before the jig
// and importPage read them. The settings are saved at this point and stay saved if the jig is then
// cancelled.
void CPdfImportCommand::applySettings(const VxPdfImportSettings& settings) {
  page = settings.page();
  path = settings.path();
  rotation = settings.rotation();
  scale = settings.scale();
  saveImportSettingsToVariables(settings);
}

// VXED_NORMAL does not always mean that something was imported: it is also returned when the
// settings callback declines and when a page beyond the count ends the run without reAsk. A cancel
// also sets cancelled.
int CPdfImportCommand::run(const SettingsCallback* settingsCallback, bool reAsk) {
  // Taken before any step fills path; the later steps need to know whether the caller gave it,
  // since only a path chosen here has its pages counted.
  const bool presetPath = !path.isEmpty();
  // 1. A pre-selected PDF underlay, or the prompt that picks one or chooses a file.
  if (!presetPath) {
    VxResBufList filter{vxrbGroup(-4, u"<AND"), vxrbGroup(0, u"PDFUNDERLAY"), vxrbGroup(-4, u"AND>")};
    VxEdSelectionSet picked;
    int status = VXED_NORMAL;
    bool fileChosen = false;
    // Only a selection of exactly one PDF underlay is taken over; with none or several the prompt
    // decides.
    if (vxedSSGet(u"_I", &filter, picked) == VXED_NORMAL && picked.length() == 1) underlay = picked.ids()[0];
    if (underlay.isNull()) status = selectUnderlayOrFile(fileChosen);
    if (cancelled) return VXED_CANCEL;
    if (status == VXED_NORMAL && !fileChosen && underlay.isValid()) {
      CPdfBindCommand bind(underlay);
      const bool imported = bind.execute();
      if (bind.cancelled || bind.result.cancelled) {
        cancelled = true;
        // A cancel at the sub-area or underlay prompts ends silently; only one during the import
        // itself is reported.
        if (bind.result.cancelled && canPrintMessages()) printMessage(kMsgImportCancelled);
        return VXED_CANCEL;
      }
      return imported ? VXED_NORMAL : VXED_ERROR;
    }
  }
  // 2. The file and its page count (only when no path was preset).
  bool askAgain = false;
  while (!presetPath && (path.isEmpty() || askAgain)) {
    askAgain = false;
    path.empty();
    // Worked out anew for each file, so a "~" typed at the prompt opens the dialog for that choice
    // only.
    bool useDialog = !(commandLine && !isFileDialogAllowed());
    while (path.isEmpty()) {
      if (useDialog) {
        if (!selectFile() || cancelled) return VXED_CANCEL;
      } else {
        if (!promptForFile(useDialog)) return VXED_CANCEL;
      }
    }
    const Vexo::ErrorStatus counted = getVerifiedPdfPageCount(path.c_str(), pageCount);
    if (counted == Vexo::eOk) break;
    // A wrong password brings no error box here, but like any other failure it leads back to
    // choosing a file.
    if (counted != Vexo::eWrongPassword) showImportError();
    askAgain = true;
  }
  // 3. and 4. Page and placement: prompts and jig, or the caller's settings dialog.
  if (!settingsCallback) {
    for (;;) {
      if (!promptForPage()) return VXED_CANCEL;
      // A preset path has no page count to compare with; there importPage finds out whether the
      // page exists.
      if (presetPath || page <= pageCount) {
        if (!runJig(true) || cancelled) return VXED_CANCEL;
        break;
      }
      static const VxString beyondCount = text(kMsgPageBeyondCount);
      if (!beyondCount.isEmpty())
        vxutPuts(VxString::format(beyondCount.c_str(), pageText.c_str(), path.c_str()) + u"\n");
      if (!reAsk) return VXED_NORMAL;
    }
  } else {
    std::unique_ptr<VxPdfImportSettings> settings = createSettings();
    // A declined dialog ends the run before anything is copied back or saved.
    if (!(*settingsCallback)(settings.get())) return VXED_NORMAL;
    applySettings(*settings);
    if (settings->pickInsertionPoint() && !runJig(false)) return VXED_CANCEL;
    settings.reset();
    if (cancelled) return VXED_CANCEL;
  }
  // 5. The import. A page out of range cannot come right by repeating the same import, so the
  // run ends there.
  bool retry = false;
  const bool imported = importPage(retry);
  if (cancelled) {
    if (canPrintMessages()) printMessage(kMsgImportCancelled);
    return VXED_CANCEL;
  }
  if (imported) {
    // Use is recorded only after an import that created entities, under the name of the form that
    // ran.
    if (VxCipUtil* recorder = vxcipUtil())
      recorder->recordFileCommandUse(u"pdf", commandLine ? u"-PDFIMPORT" : u"PDFIMPORT");
    return VXED_NORMAL;
  }
  return VXED_ERROR;
}

void pdfImportCommand() {
  // Without the PDF engine the command ends before any prompt and reports no outcome.
  if (!vxtvqModuleState().pdfEnginePresent) return;
  CTemporaryResourceOverride resources(vxtvqResourceModule());
  CPdfImportCommand command(true);
  const int status = command.run(nullptr, true);
  // The script host's outcome: a cancel or an import that made nothing did not run to its end.
  if (command.cancelled)
    vxedSetCommandOutcome(VxEdCommandOutcome::cancelled);
  else if (status != VXED_NORMAL)
    vxedSetCommandOutcome(VxEdCommandOutcome::failed);
}

namespace VxPdfImport {

void runPdfImportWithSettings(const VxTvqMarkupCoreServices::ImportSettingsCallback& settingsCallback,
                              const char16_t* path) {
  if (!vxtvqModuleState().pdfEnginePresent) return;
  CPdfImportCommand command(false, VxString(path));
  // A path that is not empty skips the choice of underlay and file. The status is dropped, so the
  // caller is not told how the import ended.
  command.run(&settingsCallback, false);
}

int runPdfImportFromPath(const char16_t* path) {
  if (!vxtvqModuleState().pdfEnginePresent) return 1;
  CPdfImportCommand command(true, VxString(path));
  const int status = command.run(nullptr, false);
  // The caller learns how the run ended: a break, a failure or an import that made nothing.
  if (command.cancelled) return Vexo::eUserBreak;
  // VXED_ERROR, an import that created nothing, reaches the caller as eInvalidInput.
  return status == VXED_NORMAL ? Vexo::eOk : Vexo::eInvalidInput;
}

bool showPdfFileDialog(bool& cancelled, VxString& path, const char16_t* initialPath) {
  path.empty();
  cancelled = false;
  std::unique_ptr<resbuf> result;
  const int status = vxedGetFileNavDialog(text(kMsgFileDialogTitle).c_str(), initialPath ? initialPath : u"",
                                          text(kMsgFileDialogExtension).c_str(), u"PDFIMPORT", 0, result);
  if (status == VXED_NORMAL) {
    if (!result) return false;
    // A result that is no string leaves path empty with a return of true; run then shows the
    // dialog again, since its loop waits for a path.
    if (result->restype == VXRT_STRING) path = result->resval.rstring;
    return true;
  }
  // Any status other than VXED_NORMAL counts as a cancel; false is kept for a dialog that reports
  // success without a result.
  cancelled = true;
  return true;
}

}  // namespace VxPdfImport
