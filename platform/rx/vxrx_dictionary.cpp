// Host dictionaries and the system registry with its three fixed entries.
#include "rx/vxrx_dictionary.h"

#include "rx/vxrx_dynamic_linker.h"

// Keeps maps from exact names to borrowed object pointers and builds the root map that leads to
// the service dictionary and the module linker. The root is created on the first call to
// vxrxSysRegistry, and service lookups reach their dictionary through it.
VX_RX_DEFINE_MEMBERS(VxRxDictionary, VxRxObject)
VX_RX_DEFINE_MEMBERS(VxRxService, VxRxObject)

VxRxObject* VxRxDictionary::at(const char16_t* key) const {
  if (!key) return nullptr;
  auto it = m_entries.find(key);
  return it == m_entries.end() ? nullptr : it->second;
}

VxRxObject* VxRxDictionary::atPut(const char16_t* key, VxRxObject* obj) {
  if (!key) return nullptr;
  // Indexing inserts a null entry for a new key, so previous is null then. Storing null must erase
  // the entry again, or numEntries would count a name that has no object.
  VxRxObject*& slot = m_entries[key];
  VxRxObject* previous = slot;
  slot = obj;
  if (!obj) m_entries.erase(key);
  return previous;
}

VxRxObject* VxRxDictionary::remove(const char16_t* key) {
  if (!key) return nullptr;
  auto it = m_entries.find(key);
  if (it == m_entries.end()) return nullptr;
  VxRxObject* obj = it->second;
  m_entries.erase(it);
  return obj;
}

namespace {

// The registry and the objects it names, alive for the whole process.
struct SystemRegistry {
  VxRxDictionary registry;
  VxRxDictionary services;
  VxRxDynamicLinker linker;
  SystemRegistry() {
    registry.atPut(VX_DYNAMIC_LINKER, &linker);
    registry.atPut(VX_SERVICE_DICTIONARY, &services);
  }
};

}  // namespace

VxRxDictionary* vxrxSysRegistry() {
  static SystemRegistry system;
  return &system.registry;
}

bool vxrxServiceIsRegistered(const char16_t* serviceName) {
  auto* services = vxrxCast<VxRxDictionary>(vxrxSysRegistry()->at(VX_SERVICE_DICTIONARY));
  return services && services->has(serviceName);
}
