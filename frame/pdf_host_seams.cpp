// Defaults of the PDF access's host calls: the host's message box, every path is readable, a new
// printer toolkit, the editor's status bar and the user profile's registry.
#include "pdf_host_seams.h"

#include "ed/vxed_message_box.h"
#include "ed/vxed_output.h"
#include "ed/vxed_registry.h"
#include "printer/ky_printer_toolkit.h"

namespace {

PdfHostSeams defaults() {
  PdfHostSeams s;
  s.messageBox = [](const VxString& text, const VxString& caption, unsigned style) {
    return MessageBoxW(adsw_vexoMainWnd(), text.c_str(), caption.c_str(), style);
  };
  s.pathAccessAllowed = [](const VxString&) { return true; };
  s.createPrinterToolkit = [] {
    return std::shared_ptr<RNZ::CKyPrinterToolkit>(RNZ::CKyPrinterToolkit::Create());
  };
  s.setProgressMeter = [](const VxString& text, int first, int last) {
    vxedSetStatusBarProgressMeter(text.c_str(), first, last);
  };
  s.setProgressMeterPos = [](int position) { vxedSetStatusBarProgressMeterPos(position); };
  s.restoreStatusBar = [] { vxedRestoreStatusBar(); };
  s.readProfileString = [](const char16_t* section, const char16_t* name) {
    VxString value;
    CKyUiRegistryAccess key(HKEY_CURRENT_USER,
                            VxString(kVxProductRegistryRoot) + VxString(u"\\") + VxString(section));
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

void resetPdfHostSeams() {
  pdfHostSeams() = defaults();
}
