// Host modules the module loads on demand (the user-interface module), the lookup of the
// user-interface services, and the case-insensitive compare.
#include <algorithm>
#include <cwctype>

#include "rx/vxrx_dynamic_linker.h"
#include "vxtvq/vxtvq_ui_services.h"
#include "vxtvq_frame.h"

// Loads host modules on demand and records each successful load in the shared module state, so
// that unloading can run in reverse order. The user-interface lookup uses the same record and
// keeps its outcome there until unloadApp resets it.
bool loadAndTrackModule(const char16_t* moduleName) {
  bool loaded = vxrxLoadModule(moduleName, false, false);
  if (loaded) vxtvqModuleState().trackedModules.push_back(moduleName);
  return loaded;
}

void unloadTrackedModules() {
  auto& tracked = vxtvqModuleState().trackedModules;
  for (auto it = tracked.rbegin(); it != tracked.rend(); ++it) vxrxUnloadModule(it->c_str(), false);
  tracked.clear();
}

void getMarkupUiServices() {
  VxTvqModuleState& state = vxtvqModuleState();
  if (state.uiServices || state.uiServicesLookupFailed) return;
  state.uiServicesLookupFailed = false;
  // A service that is already registered needs no load; its module is then not tracked here, so
  // unloadTrackedModules leaves it alone.
  if (!vxrxServiceIsRegistered(kUiServicesName) && !loadAndTrackModule(kUiModuleName))
    state.uiServicesLookupFailed = true;
  VxRxObject* found = nullptr;
  if (!state.uiServicesLookupFailed) {
    auto* services = vxrxCast<VxRxDictionary>(vxrxSysRegistry()->at(VX_SERVICE_DICTIONARY));
    found = services ? services->at(kUiServicesName) : nullptr;
    if (!found) state.uiServicesLookupFailed = true;
  }
  state.uiServices = vxrxCast<VxTvqMarkupUiServices>(found);
}

namespace {

char16_t fold(char16_t c) {
  if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 32);
  // Only units above 127 depend on the C locale.
  if (c > 127) return static_cast<char16_t>(std::towlower(static_cast<wint_t>(c)));
  return c;
}

}  // namespace

int compareNoCase(const char16_t* first, const char16_t* second) {
  const bool firstEmpty = !first || !*first;
  const bool secondEmpty = !second || !*second;
  if (firstEmpty) return secondEmpty ? 0 : -1;
  if (secondEmpty) return 1;
  for (size_t i = 0;; ++i) {
    // "abc" against "AB" returns 'c', positive; equal lengths return the terminator, 0. A shorter
    // first string gives a negative difference below, so neither is read past its end.
    if (second[i] == 0) return first[i];
    int d = int(fold(first[i])) - int(fold(second[i]));
    if (d != 0) return d;
  }
}
