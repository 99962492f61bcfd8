// libFuzzer target over the user profile: any bytes as the profile file are either read, and
// then a value written through the registry reads back with every other value kept, or
// refused, and then nothing is written and the file stays byte for byte as it was.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ed/vxed_registry.h"

namespace {

std::string g_folder;

// The profile of a configuration folder of this process's own, made on first use and removed
// when the process ends.
const std::string& profilePath() {
  static const std::string path = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/profilefuzz-XXXXXX";
    if (!::mkdtemp(dir.data())) std::abort();
    g_folder = dir;
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(g_folder, ec);
    });
    ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    ::setenv("HOME", dir.c_str(), 1);
    ::mkdir((dir + "/vexo").c_str(), 0700);
    return vxedProfileFilePath();
  }();
  return path;
}

std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = profilePath();
  const std::string before(reinterpret_cast<const char*>(data), size);
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(before.data(), static_cast<std::streamsize>(before.size()));
  }
  // Reads of keys and values the seeds hold, and of the unnamed value.
  const VxString key(u"Software\\Brenmoor\\Vexo\\Profiles\\Fuzz");
  uint32_t number = 0;
  VxString text;
  for (const char16_t* k : {u"A", u"a\\b", key.c_str()}) {
    CKyUiRegistryAccess read(HKEY_CURRENT_USER, VxString(k));
    for (const char16_t* name : {u"", u"name", u"n"}) {
      read.valueType(VxString(name));
      read.readString(VxString(name), text);
      read.readDword(VxString(name), number);
    }
  }
  CKyUiRegistryAccess readBefore(HKEY_CURRENT_USER, VxString(u"A"));
  VxString kept;
  const bool hadName = readBefore.readString(u"name", kept);

  CKyUiRegistryWriteAccess write(HKEY_CURRENT_USER, key);
  if (write.isOpen() && write.writeString(u"Line\tbreak", u"one\ntwo\\three")) {
    CKyUiRegistryAccess back(HKEY_CURRENT_USER, key);
    VxString got;
    if (!back.readString(u"line\tBREAK", got) || got != VxString(u"one\ntwo\\three")) std::abort();
    VxString again;
    if (hadName &&
        (!CKyUiRegistryAccess(HKEY_CURRENT_USER, VxString(u"A")).readString(u"name", again) || again != kept))
      std::abort();  // a write keeps every other value
  } else if (contents(path) != before) {
    std::abort();  // a profile that cannot be read is never overwritten
  }
  return 0;
}
