// The module's two PDF password dialogs: process-wide singletons of hosted dialogs that the
// user-interface module "VxTvqMarkupUi.tlm" implements (loaded by the host on first need), one
// for the document (open) password and one for the permissions (owner) password.
#pragma once

#include "ed/vxap_host_dialog.h"
#include "vxtvq/vxtvq_pdf_password.h"

class VxApHostDialogPdfDocPwd : public VxApHostDialog {
public:
  // Created on first use (thread-safe); lives as long as the module.
  static VxApHostDialogPdfDocPwd& instance();

private:
  VxApHostDialogPdfDocPwd() : VxApHostDialog(kPdfPasswordDialogModule, kPdfDocPwdDialogName) {}
};

class VxApHostDialogPdfPermsPwd : public VxApHostDialog {
public:
  static VxApHostDialogPdfPermsPwd& instance();

private:
  VxApHostDialogPdfPermsPwd() : VxApHostDialog(kPdfPasswordDialogModule, kPdfPermsPwdDialogName) {}
};
