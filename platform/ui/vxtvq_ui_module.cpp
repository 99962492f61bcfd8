// The user-interface module "VxTvqMarkupUi.tlm": on initialisation it registers its runtime
// class and its service "VxTvqMarkupUiServices"; on unload it removes both again.
#include "rx/vxrx_dynamic_linker.h"
#include "vxtvq/vxtvq_ui_services.h"

namespace {

VxRxClass* g_servicesClass = nullptr;
// Set only from the result of this module's own registration, so that unloadUi leaves a service
// alone that somebody else put under the same name.
bool g_registeredByUs = false;

class VxTvqMarkupUiServicesImp : public VxTvqMarkupUiServices {
public:
  VxRxClass* isA() const override { return g_servicesClass; }
};

VxTvqMarkupUiServicesImp& servicesObject() {
  static VxTvqMarkupUiServicesImp service;
  return service;
}

void initUi() {
  // The class has to exist before the hierarchy is built and before the service is registered,
  // because isA() hands it out. The null check keeps a second initialisation from creating it
  // again.
  if (!g_servicesClass) g_servicesClass = newVxRxClass(u"VxTvqMarkupUiServices", u"VxRxService", 0);
  vxrxBuildClassHierarchy();
  if (!vxrxServiceIsRegistered(u"VxTvqMarkupUiServices")) {
    if (VxRxDynamicLinker* linker = vxrxDynamicLinker())
      g_registeredByUs = linker->registerService(u"VxTvqMarkupUiServices", &servicesObject());
  }
}

void unloadUi() {
  auto* services = vxrxCast<VxRxDictionary>(vxrxSysRegistry()->at(VX_SERVICE_DICTIONARY));
  // The entry is compared by address, so a replacement under the same name stays. It goes before
  // the class, which its isA() returns.
  if (g_registeredByUs && services && services->at(u"VxTvqMarkupUiServices") == &servicesObject())
    services->remove(u"VxTvqMarkupUiServices");
  g_registeredByUs = false;
  deleteVxRxClass(g_servicesClass);
  g_servicesClass = nullptr;
}

}  // namespace

extern "C" int vxrxEntryPoint(int message, void* packet) {
  if (message == kInitAppMsg) {
    if (VxRxDynamicLinker* linker = vxrxDynamicLinker()) {
      linker->registerAppMdiAware(packet);
      linker->registerAppConsoleAware(packet);
    }
    initUi();
  } else if (message == kUnloadAppMsg) {
    unloadUi();
  }
  return 0;
}
