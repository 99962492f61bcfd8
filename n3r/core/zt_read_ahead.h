// ZT_Read_Ahead: the reading side's position in a stream and the bytes it has taken from the
// source but not yet delivered. bytes_read counts what the readers consumed; the source
// position counts what the source delivered or passed over, and stands behind bytes_read while
// a lazy skip is pending. A plain sequential read takes the source in large pieces and serves
// small requests from what is held.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "core/zt_result.h"

class ZT_File;

// The bytes a read-ahead holds, in one run of memory from the oldest on: readers look at them
// in place, and a refill reads into the room after them.
class ZT_Held_Bytes {
public:
  int32_t count() const { return m_end - m_begin; }
  const uint8_t& at(int32_t offset) const { return m_buffer[m_begin + offset]; }
  // All held bytes lie in one run: their count, and where they start.
  int32_t front_run(const uint8_t*& first) const {
    first = m_buffer ? m_buffer.get() + m_begin : nullptr;
    return count();
  }
  // Copies n held bytes from `offset` after the oldest without removing them.
  void peek(int32_t n, int32_t offset, uint8_t* out) const {
    if (n > 0) std::memcpy(out, m_buffer.get() + m_begin + offset, static_cast<size_t>(n));
  }
  void remove(int32_t n) {
    if (n >= count()) {
      m_begin = m_end = 0;
      return;
    }
    m_begin += n;
  }
  void pop(int32_t n, uint8_t* out) {
    if (n <= 32) {
      // Small pops (most opcodes and operands) copy in words without a call; the last word
      // overlaps the one before it where n is not a multiple of the word.
      const uint8_t* from = m_buffer.get() + m_begin;
      if (n >= 8) {
        for (int32_t i = 0; i + 8 <= n; i += 8) std::memcpy(out + i, from + i, 8);
        std::memcpy(out + n - 8, from + n - 8, 8);
      } else if (n >= 4) {
        std::memcpy(out, from, 4);
        std::memcpy(out + n - 4, from + n - 4, 4);
      } else {
        for (int32_t i = 0; i < n; ++i) out[i] = from[i];
      }
    } else {
      peek(n, 0, out);
    }
    remove(n);
  }
  // Room for n bytes after those held (the held bytes may move); null when memory runs out.
  // commit(k) then keeps the first k of them.
  uint8_t* room(int32_t n) {
    if (n < 0) return nullptr;
    if (m_capacity - m_end < n) {
      const int32_t held = count();
      if (static_cast<int64_t>(held) + n <= m_capacity) {
        // Room enough once the held bytes move to the front.
        if (held > 0) std::memmove(m_buffer.get(), m_buffer.get() + m_begin, static_cast<size_t>(held));
      } else {
        const int64_t m = static_cast<int64_t>(held) + n + 1;
        const int64_t grown = m + m / 4;
        if (grown > INT32_MAX) return nullptr;
        std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[static_cast<size_t>(grown)]);
        if (!buffer) return nullptr;
        if (held > 0) std::memcpy(buffer.get(), m_buffer.get() + m_begin, static_cast<size_t>(held));
        m_buffer = std::move(buffer);
        m_capacity = static_cast<int32_t>(grown);
      }
      m_begin = 0;
      m_end = held;
    }
    return m_buffer.get() + m_end;
  }
  void commit(int32_t n) { m_end += std::max(0, n); }
  // Appends n bytes after the newest; Out_Of_Memory (nothing changed) when there is no room.
  ZT_Result add(int32_t n, const uint8_t* bytes) {
    if (n <= 0) return ZT_Result::Ok;
    uint8_t* to = room(n);
    if (!to) return ZT_Result::Out_Of_Memory;
    std::memcpy(to, bytes, static_cast<size_t>(n));
    m_end += n;
    return ZT_Result::Ok;
  }
  // Places n bytes in front of the oldest (they become the next ones taken).
  ZT_Result add_front(int32_t n, const uint8_t* bytes) {
    if (n <= 0) return ZT_Result::Ok;
    if (m_begin < n) {
      // Room in front: the held bytes move back by n (growing the buffer when needed).
      const int32_t held = count();
      if (!room(n)) return ZT_Result::Out_Of_Memory;
      std::memmove(m_buffer.get() + m_begin + n, m_buffer.get() + m_begin, static_cast<size_t>(held));
      m_end += n;
      m_begin += n;
    }
    m_begin -= n;
    std::memcpy(m_buffer.get() + m_begin, bytes, static_cast<size_t>(n));
    return ZT_Result::Ok;
  }
  void clear() { m_begin = m_end = 0; }
  // Empties the buffer and releases its storage.
  void release() {
    m_buffer.reset();
    m_capacity = m_begin = m_end = 0;
  }

private:
  std::unique_ptr<uint8_t[]> m_buffer;
  int32_t m_capacity = 0;
  int32_t m_begin = 0;
  int32_t m_end = 0;
};

class ZT_Read_Ahead {
public:
  static constexpr int32_t piece_size = 16384;

  int32_t bytes_read() const { return m_bytes_read; }
  // Takes exactly `count` bytes when they are held and no skip is pending (false otherwise,
  // nothing taken): the common case of a read, served without a call.
  bool pop_held(int32_t count, void* buffer) {
    if (m_bytes_read != m_source_position || count <= 0 || count > m_held.count()) return false;
    m_held.pop(count, static_cast<uint8_t*>(buffer));
    m_bytes_read += count;
    m_source_position = m_bytes_read;
    return true;
  }
  // Delivers exactly `count` bytes or none, passing over a pending skip first and reading the
  // file's source (through its decompressor) for what is not held. Need_More_Data keeps what
  // arrived for the next call.
  ZT_Result read(ZT_File& file, int32_t count, void* buffer);
  // The next byte when it is held and no skip is pending (false otherwise), and consuming held
  // bytes: the text readers look at a byte in place instead of reading and putting back.
  bool next_held(uint8_t& byte) const {
    if (m_bytes_read != m_source_position || m_held.count() == 0) return false;
    byte = m_held.at(0);
    return true;
  }
  void take_held(int32_t count = 1) {
    if (count <= 0) return;
    m_held.remove(count);
    m_bytes_read += count;
    m_source_position = m_bytes_read;
  }
  // The held bytes that lie in one run (none while a skip is pending).
  int32_t held_run(const uint8_t*& first) const {
    if (m_bytes_read != m_source_position) return 0;
    return m_held.front_run(first);
  }
  // Passes over `count` bytes lazily: they are dropped or sought past at the next read.
  ZT_Result skip(int32_t count) {
    if (count < 0 || static_cast<int64_t>(m_bytes_read) + count > INT32_MAX) return ZT_Result::Corrupt_Data;
    m_bytes_read += count;
    return ZT_Result::Ok;
  }
  // The byte becomes the next byte read.
  ZT_Result unread(uint8_t byte) {
    ZT_TRY(m_held.add_front(1, &byte));
    m_bytes_read -= 1;
    m_source_position = m_bytes_read;
    return ZT_Result::Ok;
  }
  // Forgets what is held: the next read takes the source from wherever it is positioned.
  void forget_held() {
    m_held.clear();
    m_source_position = m_bytes_read;
  }
  // Hands a copy of the held bytes to `take(count, bytes)` and forgets them when it succeeds
  // (Ok with nothing held): the bytes a compressed block began with go back to the source side.
  template <class Take>
  ZT_Result hand_over(Take&& take) {
    const int32_t held = m_held.count();
    if (held == 0) return ZT_Result::Ok;
    std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[static_cast<size_t>(held)]);
    if (!bytes) return ZT_Result::Out_Of_Memory;
    m_held.peek(held, 0, bytes.get());
    ZT_TRY(take(held, bytes.get()));
    m_held.clear();
    return ZT_Result::Ok;
  }
  // Back to the start of a stream, the held bytes' memory given back.
  void reset() {
    m_bytes_read = m_source_position = 0;
    m_held.release();
  }

private:
  ZT_Held_Bytes m_held;
  int32_t m_bytes_read = 0;
  int32_t m_source_position = 0;
};
