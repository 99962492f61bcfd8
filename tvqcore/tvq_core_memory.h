// TVQCoreMemory: the empty memory base of the core library's classes. It holds no data; its
// allocation operators are the ordinary ones.
#pragma once

namespace TVQCore {

class TVQCoreMemory {
protected:
  TVQCoreMemory() = default;
  ~TVQCoreMemory() = default;
};

}  // namespace TVQCore
