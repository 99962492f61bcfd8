// ZT_Gathered_Bytes: a byte buffer that an opcode reader fills from the stream in pieces, so it
// grows only with bytes that are really there and a reader that waits for data resumes where it
// stopped. Used by the readers that keep or parse a whole opcode's operands.
#pragma once

#include <cstdint>
#include <memory>

#include "core/zt_result.h"

class ZT_File;

class ZT_Gathered_Bytes {
public:
  explicit ZT_Gathered_Bytes(int32_t limit) : m_limit(limit) {}

  // Forgets the bytes held.
  void clear() { m_count = m_remaining = 0; }
  // Appends bytes; Corrupt_Data beyond the limit, Out_Of_Memory.
  ZT_Result append(int32_t count, const uint8_t* bytes);
  // Forgets the last byte appended.
  ZT_Result drop_last() {
    if (m_count == 0) return ZT_Result::Internal_Error;
    --m_count;
    return ZT_Result::Ok;
  }
  // Asks for `count` more bytes from the stream (Corrupt_Data beyond the limit).
  ZT_Result expect(int32_t count);
  // Reads the bytes asked for, resumably: Need_More_Data keeps what arrived.
  ZT_Result read(ZT_File& file);

  const uint8_t* bytes() const { return m_bytes.get(); }
  int32_t count() const { return m_count; }

private:
  std::unique_ptr<uint8_t[]> m_bytes;
  int32_t m_count = 0;
  int32_t m_capacity = 0;
  int32_t m_remaining = 0;
  int32_t m_limit;
};
