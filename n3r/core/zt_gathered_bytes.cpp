// Gathering a bounded number of stream bytes in pieces.
#include "core/zt_gathered_bytes.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/zt_file.h"

// Collects stream bytes in a growing buffer that never passes its limit: expect() sets how many
// are due, read() fetches them in pieces, and append() stores each piece, so memory follows the
// bytes received and not the count announced.
ZT_Result ZT_Gathered_Bytes::append(int32_t count, const uint8_t* bytes) {
  if (count <= 0) return ZT_Result::Ok;
  if (count > m_limit - m_count) return ZT_Result::Corrupt_Data;
  if (m_count + count > m_capacity) {
    // Capacity 64 with 65 bytes needed becomes 2 * 64 + 64 = 192, or the limit if that is lower.
    const int32_t capacity = static_cast<int32_t>(
        std::min<int64_t>(m_limit, std::max<int64_t>(m_count + count, 2 * int64_t{m_capacity} + 64)));
    std::unique_ptr<uint8_t[]> grown(new (std::nothrow) uint8_t[static_cast<size_t>(capacity)]);
    if (!grown) return ZT_Result::Out_Of_Memory;
    if (m_count > 0) std::memcpy(grown.get(), m_bytes.get(), static_cast<size_t>(m_count));
    m_bytes = std::move(grown);
    m_capacity = capacity;
  }
  std::memcpy(m_bytes.get() + m_count, bytes, static_cast<size_t>(count));
  m_count += count;
  return ZT_Result::Ok;
}

ZT_Result ZT_Gathered_Bytes::expect(int32_t count) {
  if (count < 0 || count > m_limit - m_count) return ZT_Result::Corrupt_Data;
  m_remaining = count;
  return ZT_Result::Ok;
}

ZT_Result ZT_Gathered_Bytes::read(ZT_File& file) {
  uint8_t piece[4096];
  while (m_remaining > 0) {
    const int32_t n = std::min<int32_t>(m_remaining, sizeof piece);
    ZT_TRY(file.read(n, piece));
    ZT_TRY(append(n, piece));
    // Counted down only once the piece is stored, so after a failed read the next call asks for it
    // again.
    m_remaining -= n;
  }
  return ZT_Result::Ok;
}
