// The host's dictionaries: a VxRxDictionary maps names to host objects it does not own. The
// system registry (vxrxSysRegistry) is the root one; it holds "DynamicLinker" and
// "ServiceDictionary", and the editor puts its command stack under "VEXO_REGISTERED_COMMANDS"
// when the library loads. Services are registered by name in the service dictionary.
#pragma once

#include <map>
#include <string>

#include "rx/vxrx_object.h"

// A name -> object map; entries are not owned. Names match exactly.
class VxRxDictionary : public VxRxObject {
public:
  VX_RX_DECLARE_MEMBERS(VxRxDictionary);

  // The object under the key, or null.
  VxRxObject* at(const char16_t* key) const;
  // Puts obj under the key and returns what was there before (null when nothing was).
  VxRxObject* atPut(const char16_t* key, VxRxObject* obj);
  // Removes the entry and returns its object (null when there was none).
  VxRxObject* remove(const char16_t* key);
  bool has(const char16_t* key) const { return at(key) != nullptr; }
  size_t numEntries() const { return m_entries.size(); }

private:
  std::map<std::u16string, VxRxObject*> m_entries;
};

// A service: an object registered by name in the service dictionary.
class VxRxService : public VxRxObject {
public:
  VX_RX_DECLARE_MEMBERS(VxRxService);
};

// Keys of the system registry.
inline constexpr const char16_t* VX_DYNAMIC_LINKER = u"DynamicLinker";
inline constexpr const char16_t* VX_SERVICE_DICTIONARY = u"ServiceDictionary";
inline constexpr const char16_t* VX_REGISTERED_COMMANDS = u"VEXO_REGISTERED_COMMANDS";

// The system registry; its entries exist from first use (the command stack's from the load of
// the library) to the end of the process.
VxRxDictionary* vxrxSysRegistry();
// True when a service is registered under the name.
bool vxrxServiceIsRegistered(const char16_t* serviceName);
