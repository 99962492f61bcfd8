// Module handles through the loader's list of loaded objects (dl_iterate_phdr).
#include "pal/pal_modules.h"

#include <link.h>

#include <filesystem>
#include <string>

namespace {

struct ModuleSearch {
  std::string fileName;           // match by file name, or
  const void* address = nullptr;  // by an address inside it, or
  void* base = nullptr;           // by load base (to get the path)
  void* foundBase = nullptr;
  std::string foundPath;
};

int visitModule(dl_phdr_info* info, size_t, void* data) {
  auto* s = static_cast<ModuleSearch*>(data);
  std::string path = info->dlpi_name ? info->dlpi_name : "";
  void* base = reinterpret_cast<void*>(info->dlpi_addr);
  bool match = false;
  if (!s->fileName.empty()) {
    match = !path.empty() && std::filesystem::path(path).filename() == s->fileName;
  } else if (s->address) {
    auto a = reinterpret_cast<ElfW(Addr)>(s->address);
    for (int i = 0; i < info->dlpi_phnum && !match; ++i) {
      const auto& ph = info->dlpi_phdr[i];
      if (ph.p_type != PT_LOAD) continue;
      ElfW(Addr) start = info->dlpi_addr + ph.p_vaddr;
      match = a >= start && a < start + ph.p_memsz;
    }
  } else {
    match = base == s->base;
  }
  if (!match) return 0;
  s->foundBase = base;
  s->foundPath = path;
  return 1;
}

}  // namespace

void* vxrxModuleHandleOf(const char16_t* fileName) {
  if (!fileName || !*fileName) return nullptr;
  ModuleSearch s;
  s.fileName = VxString(fileName).toUtf8();
  dl_iterate_phdr(visitModule, &s);
  return s.foundBase;
}

void* vxrxModuleHandleOfAddress(const void* address) {
  if (!address) return nullptr;
  ModuleSearch s;
  s.address = address;
  dl_iterate_phdr(visitModule, &s);
  return s.foundBase;
}

VxString vxrxModuleFileName(void* handle) {
  if (!handle) return {};
  ModuleSearch s;
  s.base = handle;
  if (!dl_iterate_phdr(visitModule, &s)) return {};
  if (s.foundPath.empty()) {  // the main program: its path is not in the loader's list
    std::error_code ec;
    s.foundPath = std::filesystem::read_symlink("/proc/self/exe", ec).string();
  }
  return VxString::fromUtf8(s.foundPath);
}
