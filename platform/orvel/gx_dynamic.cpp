// Driver loading for the graphics system: each driver path is opened once with dlopen and
// counted per routine load, so that unloading a routine closes the driver after its last use.
#include "orvel/gx_dynamic.h"

#include <dlfcn.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <new>
#include <string>

#include "common/vx_string.h"

namespace {

// Keeps one table of open drivers, keyed by the path as passed and guarded by one mutex for the
// whole of a load or unload. An entry's total equals the sum of its routine counts: loading A
// twice and B once gives 3, so three matching unloads close the driver. Routine pointers are
// usable until then.
struct LoadedDriver {
  void* handle = nullptr;
  std::map<std::string, int> routines;  // loads per routine name
  int loads = 0;
};

std::mutex& driversMutex() {
  static std::mutex mutex;
  return mutex;
}

std::map<std::string, LoadedDriver>& drivers() {
  static std::map<std::string, LoadedDriver> loaded;
  return loaded;
}

}  // namespace

extern "C" void* GX_Load_Dynamic_Routine(const char16_t* path, const char* name, void*, void*) {
  if (!path || !*path || !name || !*name) return nullptr;
  const std::string file = VxString(path).toUtf8();
  std::lock_guard<std::mutex> lock(driversMutex());
  auto found = drivers().find(file);
  void* handle =
      found != drivers().end() ? found->second.handle : dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return nullptr;
  void* routine = dlsym(handle, name);
  if (!routine) {
    // Closes just a handle this call opened; one found in the table still serves earlier loads.
    if (found == drivers().end()) dlclose(handle);
    return nullptr;
  }
  LoadedDriver& driver = drivers()[file];
  driver.handle = handle;
  ++driver.routines[name];
  ++driver.loads;
  return routine;
}

extern "C" bool GX_Unload_Dynamic_Routine(const char16_t* path, const char* name, void*) {
  if (!path || !name) return false;
  const std::string file = VxString(path).toUtf8();
  std::lock_guard<std::mutex> lock(driversMutex());
  auto found = drivers().find(file);
  if (found == drivers().end()) return false;
  auto routine = found->second.routines.find(name);
  if (routine == found->second.routines.end()) return false;
  // Erasing at zero makes a further unload of this name return false.
  if (--routine->second == 0) found->second.routines.erase(routine);
  if (--found->second.loads == 0) {
    dlclose(found->second.handle);
    drivers().erase(found);
  }
  return true;
}

void* GK_Memory::operator new(std::size_t size) {
  // malloc may return null for zero bytes, which would look like exhaustion, so one byte is
  // requested.
  if (void* block = std::malloc(size ? size : 1)) return block;
  throw std::bad_alloc();
}

void GK_Memory::operator delete(void* block) noexcept {
  std::free(block);
}

void GX_ReleaseMemory(GK_Memory* object) {
  // The virtual destructor runs first, then GK_Memory's operator delete frees the block; null is
  // ignored.
  delete object;
}
