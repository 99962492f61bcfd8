// The platform layer's resource folder setting.
#include "pal/pal_package.h"

#include <filesystem>

#include "pal/pal_modules.h"

namespace Brenmoor::Quarnix::PAL {

namespace {

// Keeps the resource folder in one function-local static; resDir fills it when empty, so setting
// an empty folder brings back the default.
VxString& resourceFolder() {
  static VxString folder;
  return folder;
}

}  // namespace

VxString PackageUtils::resDir() {
  VxString& folder = resourceFolder();
  if (folder.isEmpty()) {
    // The address of a function here leads to the object this code is linked into.
    std::filesystem::path lib(
        vxrxModuleFileName(vxrxModuleHandleOfAddress(reinterpret_cast<const void*>(&resourceFolder)))
            .toUtf8());
    folder = VxString::fromUtf8((lib.parent_path() / "res").string());
  }
  return folder;
}

void PackageUtils::setResDir(const VxString& folder) {
  resourceFolder() = folder;
}

}  // namespace Brenmoor::Quarnix::PAL
