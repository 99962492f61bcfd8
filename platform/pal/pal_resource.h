// The host's resource loader. A resource module is a message table, read as data and never
// run: the first line is "VXRES 1", then lines "number<TAB>text" (in the text, the escapes are
// backslash-n, backslash-t and a doubled backslash); every other line is skipped. Modules
// are counted like libraries: loading the same file again gives the same handle, and each load
// needs its free.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "common/vx_string.h"

// One loaded message table (the handle of a resource module).
class VxResourceModule {
public:
  // Parses a message table; null when the bytes are not one (first line other than
  // "VXRES 1"). Malformed lines are skipped; the first text of a repeated number stays.
  static std::unique_ptr<VxResourceModule> parse(std::string_view bytes, std::string path);
  // The text of the number, or null when the table has none.
  const VxString* text(uint32_t id) const;
  const std::string& path() const { return m_path; }
  size_t size() const { return m_texts.size(); }

private:
  std::string m_path;
  std::map<uint32_t, VxString> m_texts;
  int m_loads = 0;
  friend class VxUtResource;
};

class VxUtResource {
public:
  // Loads a resource module: a name without a folder from the host's resource folder, a path
  // (with "/") from that path. Null when the file is missing, larger than 16 MB or not a
  // message table. The two flags are accepted as the host takes them and not used.
  static VxResourceModule* loadDll(const char16_t* name, int flags = 0, int reserved = 0);
  // Frees one load of the module; true when the handle was loaded.
  static bool freeDll(VxResourceModule* handle, int flags = 0);
  // The resource module that string loads use when none is named (MFC's resource handle).
  static VxResourceModule* currentHandle();
  static void setCurrentHandle(VxResourceModule* handle);
};

// Names the resource module for a string load (a value; null means the current handle).
class VxRxResourceInstance {
public:
  VxRxResourceInstance() = default;
  explicit VxRxResourceInstance(VxResourceModule* handle) : m_handle(handle) {}
  VxResourceModule* handle() const { return m_handle; }

private:
  VxResourceModule* m_handle = nullptr;
};
