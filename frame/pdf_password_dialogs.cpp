// The two PDF password dialog singletons of the module.
#include "pdf_password_dialogs.h"

VxApHostDialogPdfDocPwd& VxApHostDialogPdfDocPwd::instance() {
  static VxApHostDialogPdfDocPwd dialog;
  return dialog;
}

VxApHostDialogPdfPermsPwd& VxApHostDialogPdfPermsPwd::instance() {
  static VxApHostDialogPdfPermsPwd dialog;
  return dialog;
}
