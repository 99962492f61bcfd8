// The host's dynamic linker: loads modules (shared objects exporting
// `extern "C" int vxrxEntryPoint(int message, void* packet)`) with dlopen, sends them the
// initialisation and unload messages, and registers services. Modules given by bare name are
// looked for in the host's module folder only (never the current folder).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "pal/pal_modules.h"
#include "rx/vxrx_dictionary.h"

// Messages the host sends to a module's entry point.
enum VxRxAppMessage : int {
  kInitAppMsg = 1,
  kUnloadAppMsg = 2,
};

// What the host hands a module with its messages: the record of that module.
struct VxRxAppPacket {
  std::u16string name;        // as the module was asked for
  std::string path;           // the file loaded
  void* library = nullptr;    // the dlopen handle
  bool mdiAware = false;      // set by registerAppMdiAware
  bool consoleAware = false;  // set by registerAppConsoleAware
};

class VxRxDynamicLinker : public VxRxObject {
public:
  VX_RX_DECLARE_MEMBERS(VxRxDynamicLinker);
  VxRxDynamicLinker();
  ~VxRxDynamicLinker() override;

  // Loads the module and sends it kInitAppMsg; true when it is loaded afterwards (also when
  // it was already). printErrors writes the reason of a failure to standard output.
  bool loadModule(const char16_t* name, bool printErrors, bool asCmd);
  // Sends kUnloadAppMsg and unmaps the module; false when it was not loaded.
  bool unloadModule(const char16_t* name, bool asCmd);
  bool isModuleLoaded(const char16_t* name) const;
  // Registers a service under the name in the service dictionary; false when the name is
  // empty or taken. The service is not owned.
  bool registerService(const char16_t* serviceName, VxRxService* service);

  // The two packet operations a module calls on initialisation: it declares that it works
  // with several documents, and that it runs in the console variant. Both return false for a
  // packet that is not a loaded module's.
  bool registerAppMdiAware(void* packet);
  bool registerAppConsoleAware(void* packet);

  // Folder in which bare module names are looked for; by default the folder of libvexo.
  void setModuleFolder(const std::string& folder);
  const std::string& moduleFolder() const { return m_moduleFolder; }
  // Unloads every module in reverse order of loading (the host's shutdown).
  void unloadAll();

private:
  VxRxAppPacket* find(const char16_t* name) const;
  std::string resolve(const char16_t* name) const;
  std::vector<std::unique_ptr<VxRxAppPacket>> m_modules;  // in order of loading
  std::string m_moduleFolder;
};

// The linker in the system registry.
VxRxDynamicLinker* vxrxDynamicLinker();
bool vxrxLoadModule(const char16_t* name, bool printErrors, bool asCmd);
bool vxrxUnloadModule(const char16_t* name, bool asCmd);
