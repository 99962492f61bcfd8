// RNZ::KyInputStreamInterface: a stream the printer toolkit can read a package from. The
// toolkit reads the whole package through it when it is opened (available, seek, read); the
// host's underlay framework wraps its own read stream in one.
#pragma once

#include <cstdint>

namespace RNZ {

class KyInputStreamInterface {
public:
  virtual ~KyInputStreamInterface() = default;  // 0
  // 1: bytes from the current position to the end of the stream (negative when unknown).
  virtual std::int64_t available() = 0;
  // 2: reads up to count bytes into buffer; the bytes actually read (0 at the end, negative on
  // failure).
  virtual std::int64_t read(void* buffer, std::int64_t count) = 0;
  // 3: moves the position: origin 0 from the start, 2 from the end, any other value from the
  // current position. The new position, negative on failure.
  virtual std::int64_t seek(int origin, std::int64_t offset) = 0;
  // 4: writes count bytes (streams that only read refuse: negative).
  virtual std::int64_t write(const void* buffer, std::int64_t count) = 0;
  // 5: whether write is possible.
  virtual bool isWritable() const = 0;
};

}  // namespace RNZ
