// Console defaults of the PDF access's host calls: the retry box reads its answer from the
// host's input, every path is readable, no printer toolkit yet, the editor's status bar and
// the user profile's registry.
#include "frame/pdf_host_seams.h"

#include <string>

#include "ed/vxed_input.h"
#include "ed/vxed_output.h"
#include "ed/vxed_registry.h"

namespace {

int consoleMessageBox(const VxString& text, const VxString& caption, unsigned style) {
  const bool retryCancel = (style & 0xF) == 5;
  std::string line = caption.toUtf8() + ": " + text.toUtf8();
  if (retryCancel) line += " [Retry/Cancel] <Cancel>: ";
  vxutPuts(VxString::fromUtf8(line) + VxString(u"\n"));
  if (!retryCancel) return 1;
  std::string answer;
  if (!VxEdInput::current().nextAnswer(answer)) return kPdfBoxAnswerCancel;
  const VxString reply = VxString::fromUtf8(answer).upper();
  return (reply.length() > 0 && VxString(u"RETRY").view().starts_with(reply.view())) ? kPdfBoxAnswerRetry
                                                                                     : kPdfBoxAnswerCancel;
}

PdfHostSeams defaults() {
  PdfHostSeams s;
  s.messageBox = consoleMessageBox;
  s.pathAccessAllowed = [](const VxString&) { return true; };
  s.createPrinterToolkit = [] { return std::shared_ptr<RNZ::CKyPrinterToolkit>(); };
  s.setProgressMeter = [](const VxString& text, int first, int last) {
    vxedSetStatusBarProgressMeter(text.c_str(), first, last);
  };
  s.setProgressMeterPos = [](int position) { vxedSetStatusBarProgressMeterPos(position); };
  s.restoreStatusBar = [] { vxedRestoreStatusBar(); };
  s.readProfileString = [](const char16_t* section, const char16_t* name) {
    VxString value;
    CKyUiRegistryAccess key(HKEY_CURRENT_USER, VxString(kVxProductRegistryRoot) + VxString(u"\\") + VxString(section));
    if (!key.isOpen() || !key.readString(VxString(name), value)) value.empty();
    return value;
  };
  return s;
}

}  // namespace

PdfHostSeams& pdfHostSeams() {
  static PdfHostSeams seams = defaults();
  return seams;
}

void resetPdfHostSeams() { pdfHostSeams() = defaults(); }
