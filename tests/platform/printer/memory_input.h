// MemoryInput: a package stream over bytes in memory, as the host's read stream adaptor
// presents one to the printer toolkit.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "printer/ky_input_stream.h"

namespace printer_test {

// Copies the given bytes and serves them from a single read position, so the source buffer may go
// away after construction. Reads advance the position and come up short at the end, seeks move it,
// and available() is what lies between it and the end. Writing is refused.
class MemoryInput : public RNZ::KyInputStreamInterface {
public:
  explicit MemoryInput(std::vector<std::uint8_t> bytes) : m_bytes(std::move(bytes)) {}
  MemoryInput(const std::uint8_t* data, std::size_t size) : m_bytes(data, data + size) {}
  std::int64_t available() override { return static_cast<std::int64_t>(m_bytes.size() - m_position); }
  std::int64_t read(void* buffer, std::int64_t count) override {
    // The subtraction cannot wrap because the position stays at or below the size. At the end n is
    // 0 and the read returns 0.
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count), m_bytes.size() - m_position);
    if (n) std::memcpy(buffer, m_bytes.data() + m_position, n);
    m_position += n;
    return static_cast<std::int64_t>(n);
  }
  std::int64_t seek(int origin, std::int64_t offset) override {
    const std::int64_t base = origin == 0   ? 0
                              : origin == 2 ? static_cast<std::int64_t>(m_bytes.size())
                                            : static_cast<std::int64_t>(m_position);
    const std::int64_t target = base + offset;
    // The end itself is a valid target. A refused seek leaves the position where it was.
    if (target < 0 || target > static_cast<std::int64_t>(m_bytes.size())) return -1;
    m_position = static_cast<std::size_t>(target);
    return target;
  }
  std::int64_t write(const void*, std::int64_t) override { return -1; }
  bool isWritable() const override { return false; }

private:
  std::vector<std::uint8_t> m_bytes;
  std::size_t m_position = 0;
};

}  // namespace printer_test
