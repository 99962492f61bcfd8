// Stand-ins for the objects start-up creates whose own code lands with the underlay and markup
// work: the underlay host and the markup visibility manager. Replace each function here when
// its real object arrives.
#include <memory>

#include "frame/vxtvq_frame.h"
#include "frame/vxtvq_frame_objects.h"
#include "rx/vxdb_host_services.h"

// The module's one TVQ underlay host. It keeps the host it replaced and hands it back when it
// is deleted.
class VexoTvqHost {
public:
  VexoTvqHost() = default;
  ~VexoTvqHost() { vxdbSetCurrentTvqHost(m_previous); }
  void setPreviousHost(VxDbUnderlayHost* previous) { m_previous = previous; }

private:
  VxDbUnderlayHost* m_previous = nullptr;
};

VexoTvqHost* createUnderlayHost() {
  auto host = std::make_unique<VexoTvqHost>();
  // This host is not yet an underlay host of the database, so it is not installed; the
  // current one is kept as the previous one all the same and put back at deletion.
  host->setPreviousHost(vxdbCurrentTvqHost());
  return host.release();
}

void deleteUnderlayHost(VexoTvqHost* host) { std::unique_ptr<VexoTvqHost> owned(host); }

void deleteMarkupVisibilityManager() {}

