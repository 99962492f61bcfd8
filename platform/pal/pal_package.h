// The platform layer's package folders: the host's resource folder (a setting of the host,
// `--resources`, so tests can point it anywhere). The file services are in pal_files.h.
#pragma once

#include "common/vx_string.h"
#include "pal/pal_files.h"

namespace Brenmoor::Quarnix::PAL {

struct PackageUtils {
  // The resource folder: the one set last, else "res" beside libvexo. Never empty.
  static VxString resDir();
  static void setResDir(const VxString& folder);
};

}  // namespace Brenmoor::Quarnix::PAL
