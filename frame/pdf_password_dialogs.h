// The module's two PDF password dialogs: process-wide singletons that show the dialog body the
// user-interface module "VxTvqMarkupUi.tlm" supplies (loaded on first need), one for the
// document (open) password and one for the permissions (owner) password.
#pragma once

#include "common/vx_status.h"
#include "include/vxtvq/vxtvq_pdf_password.h"

class VxApHostDialogPdfPwdBase {
public:
  VxApHostDialogPdfPwdBase(const VxApHostDialogPdfPwdBase&) = delete;
  VxApHostDialogPdfPwdBase& operator=(const VxApHostDialogPdfPwdBase&) = delete;
  virtual ~VxApHostDialogPdfPwdBase() = default;
  // Runs the dialog on the parameters: eOk when it ran (the return code then says whether the
  // user confirmed); eMissingPrerequisite when the user-interface module offers no such dialog.
  virtual Vexo::ErrorStatus showDialog(VxApHostDialogPdfPasswordParams& params);

protected:
  explicit VxApHostDialogPdfPwdBase(const char16_t* bodyKey) : m_bodyKey(bodyKey) {}

private:
  const char16_t* m_bodyKey;
};

class VxApHostDialogPdfDocPwd : public VxApHostDialogPdfPwdBase {
public:
  // Created on first use (thread-safe), never deleted.
  static VxApHostDialogPdfDocPwd& instance();

private:
  VxApHostDialogPdfDocPwd() : VxApHostDialogPdfPwdBase(kPdfDocPwdDialogKey) {}
};

class VxApHostDialogPdfPermsPwd : public VxApHostDialogPdfPwdBase {
public:
  static VxApHostDialogPdfPermsPwd& instance();

private:
  VxApHostDialogPdfPermsPwd() : VxApHostDialogPdfPwdBase(kPdfPermsPwdDialogKey) {}
};
