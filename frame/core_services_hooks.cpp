// The start-up and unload hooks of the frame, served by the real objects: the core service
// object, the password-parameters class and the end of the PDF engine's session.
#include "frame/core_services.h"
#include "frame/pdf_document_access.h"
#include "frame/vxtvq_frame_objects.h"
#include "include/vxtvq/vxtvq_pdf_password.h"

VxRxService& coreServicesObject() {
  return VxTvqCore::VxTvqMarkupCoreServicesImp::instance();
}
void registerPasswordParamsClass() {
  VxApHostDialogPdfPasswordParams::rxInit();
}
void deletePasswordParamsClass() {
  VxApHostDialogPdfPasswordParams::rxUninit();
}
void terminatePdfEngine() {
  endPdfEngineSession();
}
