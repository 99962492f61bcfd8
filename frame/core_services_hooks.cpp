// The start-up and unload hooks of the frame, served by the real objects: the core service
// object, the password-parameters class and the end of the PDF engine's session.
#include "core_services.h"
#include "pdf_document_access.h"
#include "vxtvq/vxtvq_pdf_password.h"
#include "vxtvq_frame_objects.h"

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
