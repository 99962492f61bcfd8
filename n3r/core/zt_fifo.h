// ZT_FIFO: the ring buffer behind the read-ahead of a stream, the gathering of string operands,
// leftover bytes of compressed blocks and the LZ history. Elements are the `count` ones from
// `start` on, wrapping at `capacity`.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>

#include "core/zt_result.h"

template <class T>
class ZT_FIFO {
public:
  ZT_FIFO() = default;
  ZT_FIFO(const ZT_FIFO&) = delete;
  ZT_FIFO& operator=(const ZT_FIFO&) = delete;
  virtual ~ZT_FIFO() = default;

  int32_t count() const { return m_count; }
  int32_t capacity() const { return m_capacity; }

  // Appends n elements after the newest; grows to m + m/4 (m = count + n + 1) when full.
  // Out_Of_Memory when the buffer cannot grow (nothing is changed then).
  ZT_Result add(int32_t n, const T* elements) {
    if (n <= 0) return ZT_Result::Ok;
    if (static_cast<int64_t>(m_count) + n > m_capacity) ZT_TRY(reserve_for(n));
    int32_t end = m_start + m_count;
    if (end >= m_capacity) end -= m_capacity;
    // At most two contiguous runs: up to the end of the storage, then from its start.
    const int32_t first = std::min(n, m_capacity - end);
    std::copy(elements, elements + first, m_buffer.get() + end);
    std::copy(elements + first, elements + n, m_buffer.get());
    m_count += n;
    return ZT_Result::Ok;
  }

  // Places n elements in front of the oldest (they become the next ones popped).
  ZT_Result add_front(int32_t n, const T* elements) {
    if (n <= 0) return ZT_Result::Ok;
    if (static_cast<int64_t>(m_count) + n > m_capacity) ZT_TRY(reserve_for(n));
    int32_t start = m_start - n;
    if (start < 0) start += m_capacity;
    for (int32_t i = 0; i < n; ++i) {
      int32_t at = start + i;
      if (at >= m_capacity) at -= m_capacity;
      m_buffer[at] = elements[i];
    }
    m_start = start;
    m_count += n;
    return ZT_Result::Ok;
  }

  // Copies n elements from `offset` after the oldest, wrapping, without removing them.
  void peek(int32_t n, int32_t offset, T* destination) const {
    if (n <= 0) return;
    int32_t at = m_start + offset;
    if (m_capacity > 0) at %= m_capacity;
    const int32_t first = std::min(n, m_capacity - at);
    std::copy(m_buffer.get() + at, m_buffer.get() + at + first, destination);
    std::copy(m_buffer.get(), m_buffer.get() + (n - first), destination + first);
  }

  // The oldest elements that lie in one run of the storage: their count, and where they start.
  int32_t front_run(const T*& first) const {
    first = m_buffer.get() + m_start;
    return m_count == 0 ? 0 : std::min(m_count, m_capacity - m_start);
  }

  // The element `offset` after the oldest.
  const T& at(int32_t offset) const {
    int32_t i = m_start + offset;
    if (i >= m_capacity) i -= m_capacity;
    return m_buffer[i];
  }

  void remove(int32_t n) {
    if (n >= m_count) {
      m_count = 0;
      m_start = 0;
      return;
    }
    m_start += n;
    if (m_start >= m_capacity) m_start -= m_capacity;
    m_count -= n;
  }

  void pop(int32_t n, T* destination) {
    if (n <= 8 && m_start + n <= m_capacity) {
      // Small pops (most opcodes and operands) copy element by element from one run.
      const T* from = m_buffer.get() + m_start;
      for (int32_t i = 0; i < n; ++i) destination[i] = from[i];
    } else {
      peek(n, 0, destination);
    }
    remove(n);
  }

  void clear() { remove(m_count); }

  // Empties the buffer and releases its storage.
  void release() {
    m_buffer.reset();
    m_capacity = 0;
    m_count = 0;
    m_start = 0;
  }

private:
  ZT_Result reserve_for(int32_t n) {
    int64_t m = static_cast<int64_t>(m_count) + n + 1;
    int64_t grown = m + m / 4;
    if (grown > INT32_MAX) return ZT_Result::Out_Of_Memory;
    std::unique_ptr<T[]> buffer(new (std::nothrow) T[grown]);
    if (!buffer) return ZT_Result::Out_Of_Memory;
    peek(m_count, 0, buffer.get());
    m_buffer = std::move(buffer);
    m_capacity = static_cast<int32_t>(grown);
    m_start = 0;
    return ZT_Result::Ok;
  }

  int32_t m_count = 0;
  int32_t m_capacity = 0;
  int32_t m_start = 0;
  std::unique_ptr<T[]> m_buffer;
};
