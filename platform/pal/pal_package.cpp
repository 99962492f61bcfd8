// The platform layer's resource folder setting and file test.
#include "pal/pal_package.h"

#include <filesystem>

#include "rx/vxrx_dynamic_linker.h"

namespace Brenmoor::Quarnix::PAL {

namespace {

VxString& resourceFolder() {
  static VxString folder;
  return folder;
}

}  // namespace

VxString PackageUtils::resDir() {
  VxString& folder = resourceFolder();
  if (folder.isEmpty()) {
    std::filesystem::path lib(vxrxModuleFileName(vxrxModuleHandleOfAddress(reinterpret_cast<const void*>(&resourceFolder))).toUtf8());
    folder = VxString::fromUtf8((lib.parent_path() / "res").string());
  }
  return folder;
}

void PackageUtils::setResDir(const VxString& folder) { resourceFolder() = folder; }

bool FileSystem::exists(const VxString& path, std::error_code& error) {
  error.clear();
  if (path.isEmpty()) {
    error = std::make_error_code(std::errc::invalid_argument);
    return false;
  }
  bool found = std::filesystem::exists(std::filesystem::path(path.toUtf8()), error);
  if (!found && !error) error = std::make_error_code(std::errc::no_such_file_or_directory);
  return found;
}

}  // namespace Brenmoor::Quarnix::PAL
