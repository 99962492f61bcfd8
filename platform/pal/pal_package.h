// The platform layer's package folders and file test: the host's resource folder (a setting of
// the host, `--resources`, so tests can point it anywhere) and whether a path exists.
#pragma once

#include <system_error>

#include "common/vx_string.h"

namespace Brenmoor::Quarnix::PAL {

struct PackageUtils {
  // The resource folder: the one set last, else "res" beside libvexo. Never empty.
  static VxString resDir();
  static void setResDir(const VxString& folder);
};

struct FileSystem {
  // True when something exists at the path; false, with the reason in error, otherwise.
  static bool exists(const VxString& path, std::error_code& error);
};

}  // namespace Brenmoor::Quarnix::PAL
