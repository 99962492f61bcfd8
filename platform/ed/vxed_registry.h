// The user profile's registry: keys (backslash-separated paths, matched without regard to
// case) holding named values, strings (REG_SZ) and 32-bit numbers (REG_DWORD); the unnamed
// value of a key has the empty name. The store is one file, "vexo/profile.reg" under the
// user's configuration folder ($XDG_CONFIG_HOME, else $HOME/.config). Every write rewrites it
// whole through a temporary file that is renamed over the old one, so a crash while writing
// leaves the previous content. A file that cannot be read as a profile is never overwritten:
// reads find nothing and writes fail, and the command line says so once. Only a regular file
// is read (a FIFO or device given as the profile is refused, never waited on).
#pragma once

#include <cstdint>
#include <string>

#include "common/vx_string.h"

enum VxRegistryRoot : int { HKEY_CURRENT_USER = 1 };
enum VxRegistryType : int { REG_NONE = 0, REG_SZ = 1, REG_DWORD = 4 };

// The product's root key in the user profile (what the host application reports as its
// registry root).
inline constexpr const char16_t* kVxProductRegistryRoot = u"Software\\Brenmoor\\Vexo";

// Read access to one key. isOpen is false when the key does not exist.
class CKyUiRegistryAccess {
public:
  CKyUiRegistryAccess(VxRegistryRoot root, const VxString& keyPath);
  bool isOpen() const { return m_open; }
  // The type of the named value, REG_NONE when it is missing.
  VxRegistryType valueType(const VxString& name) const;
  // True and the value only when it exists with type REG_SZ.
  bool readString(const VxString& name, VxString& out) const;
  // True and the value only when it exists with type REG_DWORD.
  bool readDword(const VxString& name, uint32_t& out) const;

private:
  VxString m_key;
  bool m_open = false;
};

// Write access: creates the key when missing. Each write is committed to the file before it
// returns; false when the file cannot be written (or cannot be read as a profile).
class CKyUiRegistryWriteAccess {
public:
  CKyUiRegistryWriteAccess(VxRegistryRoot root, const VxString& keyPath);
  bool isOpen() const { return m_open; }
  bool writeString(const VxString& name, const VxString& value);
  bool writeDword(const VxString& name, uint32_t value);

private:
  VxString m_key;
  bool m_open = false;
};

// Delete access to one key.
class CKyUiRegistryDeleteAccess {
public:
  CKyUiRegistryDeleteAccess(VxRegistryRoot root, const VxString& keyPath);
  bool isOpen() const { return m_open; }
  // False when the value does not exist or the file cannot be written.
  bool deleteValue(const VxString& name);
  // Deletes the key with its values and every key below it; false when there was none.
  bool deleteKey();

private:
  VxString m_key;
  bool m_open = false;
};

// Holds the profile's lock for its lifetime, so that a load of several values, their edit and
// their save are one step that no other process interleaves with (the single reads and writes
// inside take no lock of their own then). Nests: only the outermost lock locks.
class VxEdProfileLock {
public:
  VxEdProfileLock();
  ~VxEdProfileLock();
  VxEdProfileLock(const VxEdProfileLock&) = delete;
  VxEdProfileLock& operator=(const VxEdProfileLock&) = delete;
};

// The profile file's path; empty when neither XDG_CONFIG_HOME nor HOME is set.
std::string vxedProfileFilePath();
// Test hook: the next rewrite of the profile stops the process (_exit(70)) after writing
// this many bytes of the temporary file, as a crash would. 0 switches it off.
void vxedProfileCrashAfterBytesForTest(size_t bytes);
