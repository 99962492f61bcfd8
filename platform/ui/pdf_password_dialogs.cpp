// The user-interface module's two PDF password dialogs, as console dialogs: the document
// (open) password and the permissions (owner) password. They are registered as hosted dialogs
// for as long as the module is loaded. The typed password is never shown, echoed or stored.
#include "ed/vxap_host_dialog.h"
#include "ed/vxed_output.h"
#include "vxtvq/vxtvq_pdf_password.h"

namespace {

VxString fileNameOf(const char16_t* path) {
  if (!path) return VxString();
  const std::u16string_view text(path);
  const std::size_t cut = text.find_last_of(u"/\\");
  return VxString(cut == std::u16string_view::npos ? text : text.substr(cut + 1));
}

class PdfPasswordDialog : public VxApHostDialogImp {
public:
  explicit PdfPasswordDialog(bool permissions) : m_permissions(permissions) {}

  Vexo::ErrorStatus run(VxApHostDialogParams& base) override {
    VxApHostDialogPdfPasswordParams* params = VxApHostDialogPdfPasswordParams::cast(&base);
    if (!params) return Vexo::eInvalidInput;
    const VxString name = fileNameOf(params->getPath());
    if (params->denyPwd()) {
      vxutPrintf(u"Password-protected PDF files are not allowed here: %s\n", name.c_str());
      params->setReturnCode(2);
      return Vexo::eOk;
    }
    VxApConsoleDialog dialog(m_permissions ? VxString(u"PDF permissions password")
                                           : VxString(u"PDF password"));
    dialog.addText(
        m_permissions
            ? VxString::format(u"%s is restricted; its owner password grants full permissions.", name.c_str())
            : VxString::format(u"%s is protected by a password.", name.c_str()));
    VxString password;
    dialog.addString(VxString(u"Password"), &password, true);
    dialog.setConfirm(false);
    const int code = dialog.run();
    if (code == 1 && password.isEmpty()) {
      params->setReturnCode(2);  // nothing typed: cancelled
    } else {
      if (code == 1) params->setPdfPwd(password);
      params->setReturnCode(code);
    }
    vxdbWipePassword(password.str());
    return Vexo::eOk;
  }

private:
  bool m_permissions;
};

// Registers both dialogs for as long as this module is loaded.
struct DialogRegistration {
  PdfPasswordDialog document{false};
  PdfPasswordDialog permissions{true};
  DialogRegistration() {
    vxapRegisterHostDialog(kPdfPasswordDialogModule, kPdfDocPwdDialogName, &document);
    vxapRegisterHostDialog(kPdfPasswordDialogModule, kPdfPermsPwdDialogName, &permissions);
  }
  ~DialogRegistration() {
    vxapUnregisterHostDialog(kPdfPasswordDialogModule, kPdfDocPwdDialogName);
    vxapUnregisterHostDialog(kPdfPasswordDialogModule, kPdfPermsPwdDialogName);
  }
} g_dialogs;

}  // namespace
