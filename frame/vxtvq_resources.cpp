// The module's resource module: the three-step search (the host's loader by name, beside the
// module file, the host's file search) and its release at unload or unmapping.
#include "pal/pal_files.h"
#include "rx/vxdb_host_services.h"
#include "rx/vxrx_dynamic_linker.h"
#include "vxtvq_frame.h"

namespace {

// The longest module path and joined path the search accepts, in units (MAX_PATH-like).
constexpr size_t kPathUnits = 4096;

}  // namespace

VxDudModuleLoader::~VxDudModuleLoader() {
  if (m_library) freeLibrary();
}

bool VxDudModuleLoader::loadedNotice(void*, VxResourceModule*, uint32_t) {
  return true;
}

bool VxDudModuleLoader::mayLoad() const {
  return true;
}

bool VxDudModuleLoader::freeLibrary() {
  if (!freeResourceDll(m_library)) return false;
  m_moduleHandle = nullptr;
  return true;
}

bool VxDudModuleLoader::loadResourceDll() {
  void* module = vxtvqModuleState().moduleHandle;
  if (!module || !mayLoad()) return false;
  if (m_library && !freeLibrary()) return false;
  if (!m_fileName || !*m_fileName) return false;

  // Try 1: the host's own search by name.
  VxResourceModule* library = VxUtResource::loadDll(m_fileName, 0, 0);
  // Try 2: beside the module file.
  if (!library) {
    VxString modulePath = vxrxModuleFileName(module);
    if (modulePath.isEmpty() || modulePath.length() >= kPathUnits) return false;
    VxString folder = Brenmoor::Quarnix::PAL::Path::parentFolder(modulePath);
    VxString joined = folder + u"/" + m_fileName;
    if (joined.length() >= kPathUnits) return false;
    library = VxUtResource::loadDll(joined, 0, 0);
  }
  // Try 3: the host's file search.
  if (!library) {
    VxDbHostApplicationServices* services = vxdbHostApplicationServices();
    if (!services) return false;
    VxString found;
    if (services->findFile(found, m_fileName, nullptr, VxDbHostApplicationServices::kDefault) != Vexo::eOk)
      return false;
    library = VxUtResource::loadDll(found, 0, 0);
  }
  if (!library) return false;
  if (!loadedNotice(module, library, m_word)) {
    VxUtResource::freeDll(library, 0);
    return false;
  }
  m_library = library;
  m_moduleHandle = module;
  return true;
}

bool freeResourceDll(VxResourceModule*& library) {
  bool freed = VxUtResource::freeDll(library, 0);
  if (freed) library = nullptr;
  return freed;
}

VxDudModuleLoader& vxtvqResourceLoader() {
  // Destroyed when the module is unmapped, which frees a library still held.
  static VxDudModuleLoader loader(kResourceModuleName, 1);
  return loader;
}

VxResourceModule* vxtvqResourceModule() {
  return vxtvqResourceLoader().library();
}
