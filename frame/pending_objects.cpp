// Stand-ins for the objects start-up creates whose own code lands with the underlay, PDF
// access and markup work: the core service object, the underlay host, the password-parameters
// class, the markup visibility manager and the PDF engine's session. Replace each function
// here when its real object arrives.
#include <memory>

#include "frame/vxtvq_frame.h"
#include "frame/vxtvq_frame_objects.h"
#include "pdf/pdf_interop.h"
#include "rx/vxdb_host_services.h"
#include "rx/vxrx_dictionary.h"

// The core service object: a host service whose class is the one start-up registers.
class VxTvqMarkupCoreServicesImp : public VxRxService {
public:
  VxRxClass* isA() const override {
    VxTvqModuleState& state = vxtvqModuleState();
    if (!state.servicesClass) state.servicesClass = vxrxFindVxRxClass(kCoreServicesClassName);
    return state.servicesClass;
  }
};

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

namespace {

VxRxClass* g_passwordParamsClass = nullptr;

}  // namespace

VxRxService& coreServicesObject() {
  static VxTvqMarkupCoreServicesImp service;
  return service;
}

VexoTvqHost* createUnderlayHost() {
  auto host = std::make_unique<VexoTvqHost>();
  // This host is not yet an underlay host of the database, so it is not installed; the
  // current one is kept as the previous one all the same and put back at deletion.
  host->setPreviousHost(vxdbCurrentTvqHost());
  return host.release();
}

void deleteUnderlayHost(VexoTvqHost* host) { std::unique_ptr<VexoTvqHost> owned(host); }

void registerPasswordParamsClass() {
  if (!g_passwordParamsClass) g_passwordParamsClass = newVxRxClass(u"VxApHostDialogPdfPasswordParams", u"VxRxObject", 0);
}

void deletePasswordParamsClass() {
  VxRxClass* cls = g_passwordParamsClass ? g_passwordParamsClass : vxrxFindVxRxClass(u"VxApHostDialogPdfPasswordParams");
  deleteVxRxClass(cls);
  g_passwordParamsClass = nullptr;
}

void deleteMarkupVisibilityManager() {}

void terminatePdfEngine() { Brenmoor::Quarnix::PDFInterop::Terminate(); }
