// The module's entry: process attach, the host's initialisation and unload messages, the
// command table and the fixed order in which start-up builds and unload tears down.
#include <cstdio>
#include <exception>
#include <system_error>

#include "ed/vxed_command_stack.h"
#include "pal/pal_package.h"
#include "rx/vxrx_dynamic_linker.h"
#include "vxtvq_commands.h"
#include "vxtvq_frame.h"
#include "vxtvq_frame_objects.h"

namespace PAL = Brenmoor::Quarnix::PAL;

namespace {

struct CommandRow {
  const char16_t* globalName;
  uint32_t localNameId;
  uint32_t flags;
  void (*handler)();
};

constexpr CommandRow kCommands[] = {
    {u"-PDFIMPORT", 124, VXRX_CMD_MODAL, pdfImportCommand},
    {u"-PDFZYLTEXT", 5000, VXRX_CMD_USEPICKSET, VxPdfZylText::pdfZylTextCLI},
    {u"PDFZYLTEXT", 5001, VXRX_CMD_USEPICKSET, VxPdfZylText::pdfZylTextCommand},
};

VxTvqModuleState g_state;

VxRxDynamicLinker* dynamicLinker() {
  return vxrxCast<VxRxDynamicLinker>(vxrxSysRegistry()->at(VX_DYNAMIC_LINKER));
}
VxEdCommandStack* commandStack() {
  return vxrxCast<VxEdCommandStack>(vxrxSysRegistry()->at(VX_REGISTERED_COMMANDS));
}

// The library constructor stands for the operating system's attach notification.
__attribute__((constructor)) void processAttach() {
  DllMain(vxrxModuleHandleOfAddress(reinterpret_cast<const void*>(&processAttach)), 1, nullptr);
}

}  // namespace

VxTvqModuleState& vxtvqModuleState() {
  return g_state;
}

int DllMain(void* instance, unsigned reason, void*) {
  if (reason != 1) return 1;
  g_state.moduleHandle = instance;
  VxString path = PAL::PackageUtils::resDir() + u"/" + kPdfEngineFileName;
  std::error_code error;
  if (PAL::FileSystem::exists(path, error)) g_state.pdfEnginePresent = true;
  return 1;
}

extern "C" int vxrxEntryPoint(int message, void* packet) {
  // Nothing is thrown across the host's call.
  try {
    if (message == 1) {
      if (VxRxDynamicLinker* linker = dynamicLinker()) linker->registerAppMdiAware(packet);
      if (VxRxDynamicLinker* linker = dynamicLinker()) linker->registerAppConsoleAware(packet);
      initApp();
    } else if (message == 2) {
      unloadApp();
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "VxTvqMarkupCore: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "VxTvqMarkupCore: unexpected failure\n");
  }
  return 0;
}

void registerCommands() {
  VxString localName;
  for (const CommandRow& row : kCommands) {
    if (row.localNameId == 0) {
      localName = row.globalName;
    } else if (!localName.loadString(VxRxResourceInstance(vxtvqResourceModule()), row.localNameId)) {
      localName.empty();
    }
    // A name already taken keeps its first owner.
    if (VxEdCommandStack* stack = commandStack())
      static_cast<void>(stack->addCommand(kCommandGroup, row.globalName, localName, row.flags, row.handler,
                                          nullptr, -1, VxRxResourceInstance(vxtvqResourceModule()), nullptr));
  }
}

void initApp() {
  if (!g_state.moduleHandle) g_state.moduleHandle = vxrxModuleHandleOf(kModuleFileName);
  vxtvqResourceLoader().loadResourceDll();
  registerCommands();
  restartUnderlayUpdates();
  if (!g_state.underlayHost) g_state.underlayHost = createUnderlayHost();
  registerPasswordParamsClass();
  if (!g_state.serviceRegistered) {
    if (g_state.servicesClass) {
      VxRxClass* found = vxrxFindVxRxClass(kCoreServicesClassName);
      if (found && found != g_state.servicesClass) vxrx_abort(u"Class mismatch");
      if (!found) g_state.servicesClass = nullptr;
    }
    if (!g_state.servicesClass)
      g_state.servicesClass = newVxRxClass(kCoreServicesClassName, u"VxRxService", 0);
    vxrxBuildClassHierarchy();
    if (!vxrxServiceIsRegistered(kCoreServicesName)) {
      if (VxRxDynamicLinker* linker = dynamicLinker())
        g_state.serviceRegisteredByUs = linker->registerService(kCoreServicesName, &coreServicesObject());
    }
    g_state.serviceRegistered = true;
  }
}

void unloadApp() {
  if (g_state.pdfEngineInitialised) {
    terminatePdfEngine();
    g_state.pdfEngineInitialised = false;
  }
  unloadTrackedModules();
  g_state.uiServices = nullptr;
  g_state.uiServicesLookupFailed = false;
  if (g_state.serviceRegistered) {
    if (!g_state.servicesClass) g_state.servicesClass = vxrxFindVxRxClass(kCoreServicesClassName);
    if (g_state.servicesClass) {
      // Only our own entry is removed: a service someone else registered under the name stays.
      auto* services = vxrxCast<VxRxDictionary>(vxrxSysRegistry()->at(VX_SERVICE_DICTIONARY));
      if (g_state.serviceRegisteredByUs && services &&
          services->at(kCoreServicesName) == &coreServicesObject())
        services->remove(kCoreServicesName);
      deleteVxRxClass(g_state.servicesClass);
      g_state.servicesClass = nullptr;
    }
    g_state.serviceRegistered = false;
    g_state.serviceRegisteredByUs = false;
  }
  // A group that is not registered has nothing to remove.
  if (VxEdCommandStack* stack = commandStack()) static_cast<void>(stack->removeGroup(kCommandGroup));
  deleteMarkupVisibilityManager();
  // Work the render workers posted runs (and does nothing) before the sheets and their
  // controllers go; the page conversions' files go with the last sheet.
  shutdownUnderlayUpdates();
  if (g_state.underlayHost) {
    deleteUnderlayHost(g_state.underlayHost);
    g_state.underlayHost = nullptr;
  }
  releaseUnderlayCaches();
  deletePasswordParamsClass();
  if (vxtvqResourceLoader().mayLoad() && vxtvqResourceLoader().library()) vxtvqResourceLoader().freeLibrary();
  g_state.moduleHandle = nullptr;
}
