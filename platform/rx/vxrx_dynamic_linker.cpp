// The dynamic linker: modules through dlopen with their entry point's two messages, service
// registration (module handles are the platform layer's: pal/pal_modules.h).
#include "rx/vxrx_dynamic_linker.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

// Loads shared-object modules, messages them through their exported entry point, and adds services
// to the dictionary in the system registry. One list of packets, in loading order, records what is
// loaded: lookups, the awareness flags and shutdown all work from it. The free functions at the
// end fetch the linker from the registry and forward to it.
VX_RX_DEFINE_MEMBERS(VxRxDynamicLinker, VxRxObject)

namespace {

using EntryPoint = int (*)(int, void*);

std::string folderOf(const std::string& path) {
  std::filesystem::path p(path);
  return p.parent_path().string();
}

bool sameName(const std::u16string& a, const char16_t* b) {
  return VxString(a).compareNoCase(VxString(b)) == 0;
}

}  // namespace

VxRxDynamicLinker::VxRxDynamicLinker() {
  // Only the address of vxrxDynamicLinker is taken, to identify the binary that contains it.
  // Calling it here would re-enter vxrxSysRegistry while its static object, which holds this
  // linker, is still being built.
  m_moduleFolder = folderOf(
      vxrxModuleFileName(vxrxModuleHandleOfAddress(reinterpret_cast<const void*>(&vxrxDynamicLinker)))
          .toUtf8());
}

// Modules still loaded at the end of the process stay mapped: unmapping them while static
// objects are destroyed would run their code in an unknown order.
VxRxDynamicLinker::~VxRxDynamicLinker() = default;

VxRxAppPacket* VxRxDynamicLinker::find(const char16_t* name) const {
  if (!name) return nullptr;
  for (auto& m : m_modules)
    if (sameName(m->name, name)) return m.get();
  return nullptr;
}

std::string VxRxDynamicLinker::resolve(const char16_t* name) const {
  std::string utf8 = VxString(name).toUtf8();
  std::replace(utf8.begin(), utf8.end(), '\\', '/');
  // With module folder /opt/host, tools.so becomes /opt/host/tools.so, while sub\tools.so becomes
  // sub/tools.so and bypasses the folder.
  if (utf8.find('/') != std::string::npos) return utf8;
  return (std::filesystem::path(m_moduleFolder) / utf8).string();
}

bool VxRxDynamicLinker::loadModule(const char16_t* name, bool printErrors, bool) {
  if (!name || !*name) return false;
  if (find(name)) return true;
  std::string path = resolve(name);
  auto fail = [&](const char* reason) {
    if (printErrors) std::printf("Unable to load %s: %s\n", path.c_str(), reason);
    return false;
  };
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return fail("file not found");
  // RTLD_NOW makes unresolved functions fail here with a reason instead of at a later call;
  // RTLD_LOCAL keeps the module's symbols from resolving references in modules loaded later.
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) return fail(dlerror());
  auto entry = reinterpret_cast<EntryPoint>(dlsym(library, "vxrxEntryPoint"));
  if (!entry) {
    dlclose(library);
    return fail("no vxrxEntryPoint");
  }
  auto packet = std::make_unique<VxRxAppPacket>();
  packet->name = name;
  packet->path = path;
  packet->library = library;
  VxRxAppPacket* raw = packet.get();
  // The packet must be listed before the entry point runs, because registerAppMdiAware and
  // registerAppConsoleAware accept only listed packets. It sits on the heap, so raw stays valid if
  // the module loads others and the vector grows.
  m_modules.push_back(std::move(packet));
  entry(kInitAppMsg, raw);
  return true;
}

bool VxRxDynamicLinker::unloadModule(const char16_t* name, bool) {
  auto it = std::find_if(m_modules.begin(), m_modules.end(),
                         [&](const auto& m) { return name && sameName(m->name, name); });
  if (it == m_modules.end()) return false;
  // The packet leaves the list before the unload message, so nested loads or unloads cannot
  // disturb the iterator. Local ownership keeps it alive past dlclose.
  std::unique_ptr<VxRxAppPacket> packet = std::move(*it);
  m_modules.erase(it);
  if (auto entry = reinterpret_cast<EntryPoint>(dlsym(packet->library, "vxrxEntryPoint")))
    entry(kUnloadAppMsg, packet.get());
  dlclose(packet->library);
  return true;
}

bool VxRxDynamicLinker::isModuleLoaded(const char16_t* name) const {
  return find(name) != nullptr;
}

void VxRxDynamicLinker::unloadAll() {
  while (!m_modules.empty()) {
    std::u16string name = m_modules.back()->name;
    unloadModule(name.c_str(), false);
  }
}

bool VxRxDynamicLinker::registerService(const char16_t* serviceName, VxRxService* service) {
  // A taken name is refused because atPut would replace the earlier service. Service names are
  // case-sensitive, unlike module names.
  if (!serviceName || !*serviceName || !service || vxrxServiceIsRegistered(serviceName)) return false;
  auto* services = vxrxCast<VxRxDictionary>(vxrxSysRegistry()->at(VX_SERVICE_DICTIONARY));
  if (!services) return false;
  services->atPut(serviceName, service);
  return true;
}

bool VxRxDynamicLinker::registerAppMdiAware(void* packet) {
  // The pointer is only compared, never dereferenced, so an unknown or null packet just yields
  // false. The return is an assignment whose value is true.
  for (auto& m : m_modules)
    if (m.get() == packet) return m->mdiAware = true;
  return false;
}

bool VxRxDynamicLinker::registerAppConsoleAware(void* packet) {
  for (auto& m : m_modules)
    if (m.get() == packet) return m->consoleAware = true;
  return false;
}

void VxRxDynamicLinker::setModuleFolder(const std::string& folder) {
  m_moduleFolder = folder;
}

VxRxDynamicLinker* vxrxDynamicLinker() {
  return vxrxCast<VxRxDynamicLinker>(vxrxSysRegistry()->at(VX_DYNAMIC_LINKER));
}

bool vxrxLoadModule(const char16_t* name, bool printErrors, bool asCmd) {
  VxRxDynamicLinker* linker = vxrxDynamicLinker();
  return linker && linker->loadModule(name, printErrors, asCmd);
}

bool vxrxUnloadModule(const char16_t* name, bool asCmd) {
  VxRxDynamicLinker* linker = vxrxDynamicLinker();
  return linker && linker->unloadModule(name, asCmd);
}
