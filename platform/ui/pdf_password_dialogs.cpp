// The user-interface module's two PDF password dialogs, as console prompts: the document
// (open) password and the permissions (owner) password. Both are put into the system registry
// while the module is loaded. The typed password is never echoed, printed or stored.
#include <string>

#include "ed/vxed_input.h"
#include "ed/vxed_output.h"
#include "include/vxtvq/vxtvq_pdf_password.h"
#include "rx/vxrx_dictionary.h"
#include "rx/vxrx_password_list.h"

namespace {

VxString fileNameOf(const char16_t* path) {
  if (!path) return VxString();
  const std::u16string_view text(path);
  const std::size_t cut = text.find_last_of(u"/\\");
  return VxString(cut == std::u16string_view::npos ? text : text.substr(cut + 1));
}

class ConsolePdfPasswordDialog : public VxPdfPasswordDialogBody {
public:
  explicit ConsolePdfPasswordDialog(bool permissions) : m_permissions(permissions) {}

  Vexo::ErrorStatus run(VxApHostDialogPdfPasswordParams& params) override {
    params.setReturnCode(0);
    const VxString name = fileNameOf(params.getPath());
    if (params.denyPwd()) {
      vxutPrintf(u"Password-protected PDF files are not allowed here: %s\n", name.c_str());
      return Vexo::eOk;
    }
    vxutPrintf(m_permissions ? u"Owner password of %s (for full permissions): " : u"Password to open %s: ",
               name.c_str());
    std::string answer;
    const bool answered = VxEdInput::current().nextAnswer(answer, true);
    vxutPuts(VxString(u"\n"));
    if (answered && !answer.empty()) {
      VxString password = VxString::fromUtf8(answer);
      params.setPdfPwd(password);
      params.setReturnCode(1);
      vxdbWipePassword(password.str());
    }
    std::fill(answer.begin(), answer.end(), '\0');
    return Vexo::eOk;
  }

private:
  bool m_permissions;
};

// Puts both dialogs into the system registry for as long as this module is loaded.
struct DialogRegistration {
  ConsolePdfPasswordDialog document{false};
  ConsolePdfPasswordDialog permissions{true};
  DialogRegistration() {
    vxrxSysRegistry()->atPut(kPdfDocPwdDialogKey, &document);
    vxrxSysRegistry()->atPut(kPdfPermsPwdDialogKey, &permissions);
  }
  ~DialogRegistration() {
    if (vxrxSysRegistry()->at(kPdfDocPwdDialogKey) == &document) vxrxSysRegistry()->remove(kPdfDocPwdDialogKey);
    if (vxrxSysRegistry()->at(kPdfPermsPwdDialogKey) == &permissions) vxrxSysRegistry()->remove(kPdfPermsPwdDialogKey);
  }
} g_dialogs;

}  // namespace
