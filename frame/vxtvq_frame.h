// The module's frame: its state from process attach to unload, the entry point's two
// messages, the resource module, the user-interface module lookup and the case-insensitive
// compare that the rest of the module uses.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/vx_string.h"
#include "pal/pal_resource.h"

class VexoTvqHost;
class VxRxClass;
class VxTvqMarkupUiServices;

// The exported entry point: message 1 initialises, 2 unloads; 0 for every message.
extern "C" int vxrxEntryPoint(int message, void* packet);
// Process attach (reason 1) notes the module handle and whether the PDF engine is installed;
// every other reason does nothing. Returns 1. Runs from a library constructor.
int DllMain(void* instance, unsigned reason, void* reserved);

void initApp();
void unloadApp();
void registerCommands();

// Holds the resource module "VxTvqMarkupUiRes.dll": the library handle, the module that
// loaded it, and the word handed to the load notification.
class VxDudModuleLoader {
public:
  VxDudModuleLoader(const char16_t* fileName, uint32_t word) : m_fileName(fileName), m_word(word) {}
  VxDudModuleLoader(const VxDudModuleLoader&) = delete;
  VxDudModuleLoader& operator=(const VxDudModuleLoader&) = delete;
  // Frees the library when one is held.
  virtual ~VxDudModuleLoader();
  virtual bool loadedNotice(void* moduleHandle, VxResourceModule* library, uint32_t word);
  virtual bool mayLoad() const;

  // Finds and loads the resource module: by name (the host's resource folder), then beside
  // the module file, then through the host's file search. True when a library is held after.
  bool loadResourceDll();
  // Frees the held library; the handles are cleared when that succeeds.
  bool freeLibrary();
  VxResourceModule* library() const { return m_library; }
  void* moduleHandle() const { return m_moduleHandle; }

private:
  const char16_t* m_fileName;
  VxResourceModule* m_library = nullptr;
  void* m_moduleHandle = nullptr;
  uint32_t m_word;
};

// Frees a library through the host's loader; on success the handle becomes null.
bool freeResourceDll(VxResourceModule*& library);

// The module-wide state. Zero at mapping; initApp and unloadApp move it as they go.
struct VxTvqModuleState {
  void* moduleHandle = nullptr;
  bool pdfEnginePresent = false;
  bool pdfEngineInitialised = false;
  VexoTvqHost* underlayHost = nullptr;
  bool serviceRegistered = false;      // the registration was attempted (by us or found)
  bool serviceRegisteredByUs = false;  // the dictionary entry is ours to remove
  VxRxClass* servicesClass = nullptr;  // "VxTvqMarkupCoreServicesImp"
  std::vector<std::u16string> trackedModules;
  VxTvqMarkupUiServices* uiServices = nullptr;
  bool uiServicesLookupFailed = false;
};
VxTvqModuleState& vxtvqModuleState();
VxDudModuleLoader& vxtvqResourceLoader();
// The resource module every prompt and message is loaded from; null when it is missing.
VxResourceModule* vxtvqResourceModule();

// Loads a host module and remembers it for unload; the host's result.
bool loadAndTrackModule(const char16_t* moduleName);
// Unloads the remembered modules, last first, and forgets them.
void unloadTrackedModules();
// Loads the user-interface module on first need and finds its service; read the result from
// vxtvqModuleState().uiServices (null: skip the dialog work). One attempt between
// initialisation and unload.
void getMarkupUiServices();

// Case-insensitive comparison of two wide strings, either possibly null; only the sign counts.
int compareNoCase(const char16_t* first, const char16_t* second);

// Names the module uses.
inline constexpr const char16_t* kModuleFileName = u"VxTvqMarkupCore.tlm";
inline constexpr const char16_t* kResourceModuleName = u"VxTvqMarkupUiRes.dll";
inline constexpr const char16_t* kPdfEngineFileName = u"VxPDFInterop.dll";
inline constexpr const char16_t* kUiModuleName = u"VxTvqMarkupUi.tlm";
inline constexpr const char16_t* kUiServicesName = u"VxTvqMarkupUiServices";
inline constexpr const char16_t* kCoreServicesName = u"VxTvqMarkupCoreServices";
inline constexpr const char16_t* kCoreServicesClassName = u"VxTvqMarkupCoreServicesImp";
inline constexpr const char16_t* kCommandGroup = u"VxTvqMarkupCore";
