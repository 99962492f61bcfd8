// The host's default drawing, made when the platform loads, before any command runs.
#include "db/vxdb_working_drawing.h"

#include <memory>
#include <vector>

#include "db/vxdb_database.h"
#include "rx/vxdb_host_services.h"

namespace {

// Built on first use, so the load-time initializer below can call it whatever the order of other
// globals. Each drawing has its own allocation, so the pointer given to the services still holds
// after the vector grows.
std::vector<std::unique_ptr<VxDbDatabase>>& defaultDrawings() {
  static std::vector<std::unique_ptr<VxDbDatabase>> all;
  return all;
}

[[maybe_unused]] const bool g_defaultDrawing = [] {
  vxdbWorkingDrawing();
  return true;
}();

}  // namespace

VxDbDatabase* vxdbWorkingDrawing() {
  VxDbHostApplicationServices* services = vxdbHostApplicationServices();
  if (!services->workingDatabase()) {
    defaultDrawings().push_back(std::make_unique<VxDbDatabase>());
    services->setWorkingDatabase(defaultDrawings().back().get());
  }
  return services->workingDatabase();
}
