// A module for the dynamic linker's tests: it registers the service "RxTestService" on
// initialisation, counts its messages in the variable it adds, and removes the service again.
#include "rx/vxrx_dynamic_linker.h"
#include "rx/vxrx_variables.h"

namespace {

VxRxService g_service;

}  // namespace

extern "C" int vxrxEntryPoint(int message, void* packet) {
  VxRxVariable* seen = VxRxVariablesDictionary::get()->add(u"RXTESTMESSAGES", vxrbShort(0));
  resbuf value;
  seen->getValue(value);
  // The value is in the variable's range.
  static_cast<void>(seen->setValue(vxrbShort(static_cast<short>(value.resval.rint * 10 + message))));
  VxRxDynamicLinker* linker = vxrxDynamicLinker();
  if (message == kInitAppMsg) {
    linker->registerAppMdiAware(packet);
    linker->registerService(u"RxTestService", &g_service);
  } else if (message == kUnloadAppMsg) {
    auto* services = vxrxCast<VxRxDictionary>(vxrxSysRegistry()->at(VX_SERVICE_DICTIONARY));
    services->remove(u"RxTestService");
  }
  return 0;
}
