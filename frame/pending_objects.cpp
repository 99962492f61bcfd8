// The objects start-up creates whose code lives with the underlays: the underlay host
// (installed as the host's current TVQ host). The markup visibility manager's unload is in
// markup/.
#include <memory>

#include "db/vxdb_underlay.h"
#include "gs/vxgs_display.h"
#include "rx/vxdb_host_services.h"
#include "vexo_tvq_host.h"
#include "vxtvq_frame.h"
#include "vxtvq_frame_objects.h"

VexoTvqHost* createUnderlayHost() {
  auto host = std::make_unique<VexoTvqHost>();
  host->setPreviousHost(vxdbSetCurrentTvqHost(host.get()));
  return host.release();
}

void deleteUnderlayHost(VexoTvqHost* host) {
  // The display lists' owner draws and the sheets kept for definitions are this module's
  // objects: they go while the module is still loaded, and the next regeneration builds them
  // again through whichever host is current then.
  vxgsClearDisplayLists();
  vxdbUnloadUnderlay(VxDbObjectId());
  std::unique_ptr<VexoTvqHost> owned(host);
}
