// ZT_Output_Pieces: the bytes a file has written past its compressor, gathered into pieces of a
// fixed size and handed to the file's write callback a piece at a time, in order. Small writes
// land in the piece without a call; a write as large as a piece goes straight through.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

#include "core/zt_result.h"

class ZT_File;

class ZT_Output_Pieces {
public:
  static constexpr int32_t piece_size = 16384;

  // True when `count` bytes were taken into the piece (it exists and has room), false when
  // they must go through put.
  bool take(int32_t count, const void* bytes) {
    if (count <= 0 || !m_piece || count > piece_size - m_held) return false;
    std::memcpy(m_piece.get() + m_held, bytes, static_cast<size_t>(count));
    m_held += count;
    return true;
  }
  // Room for `count` bytes at the end of the piece (null when there is no piece or it lacks
  // the room); the caller puts them there and then calls commit.
  uint8_t* room(int32_t count) {
    return m_piece && count > 0 && count <= piece_size - m_held ? m_piece.get() + m_held : nullptr;
  }
  void commit(int32_t count) { m_held += count; }
  // Gathers the bytes, handing full pieces (and writes of a piece or more) to the callback.
  ZT_Result put(ZT_File& file, int32_t count, const void* bytes);
  // Hands what is held to the callback; a failed hand-over is reported once.
  ZT_Result flush(ZT_File& file);

private:
  std::unique_ptr<uint8_t[]> m_piece;
  int32_t m_held = 0;
};
