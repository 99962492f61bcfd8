// Stand-ins for the PDF import's entry points until the import is built: each fails with the
// missing-prerequisite status (or reports no dialog) and tells the command line why.
#include "frame/core_services_pending.h"

#include "common/vx_status.h"
#include "ed/vxed_output.h"

namespace {
void sayImportMissing() { vxutPuts(VxString(u"PDF import is not available in this build.\n")); }
}  // namespace

bool showPdfFileDialog(bool& cancelled, VxString& path, const char16_t*) {
  cancelled = false;
  path.empty();
  return false;
}

void runPdfImportWithSettings(const VxTvqMarkupCoreServices::ImportSettingsCallback&, const char16_t*) {
  sayImportMissing();
}

int runPdfImportFromPath(const char16_t*) {
  sayImportMissing();
  return Vexo::eMissingPrerequisite;
}
