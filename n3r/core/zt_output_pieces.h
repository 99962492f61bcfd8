// ZT_Output_Pieces: bytes a file writes, gathered into pieces of a fixed size and handed on a
// piece at a time, in order: the bytes past the compressor go to the file's write callback, the
// bytes of a compressed block to its compressor. Small writes land in the piece without a call;
// a write as large as a piece goes straight through.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

#include "core/zt_result.h"

class ZT_File;

class ZT_Output_Pieces {
public:
  // Where the pieces go.
  using Hand_Over = ZT_Result (*)(ZT_File& file, int32_t count, const void* bytes);
  ZT_Output_Pieces(int32_t piece_size, Hand_Over hand_over)
      : piece_size(piece_size), m_hand_over(hand_over) {}
  ZT_Output_Pieces(const ZT_Output_Pieces&) = delete;
  ZT_Output_Pieces& operator=(const ZT_Output_Pieces&) = delete;

  const int32_t piece_size;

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
  // Gathers the bytes, handing full pieces (and writes of a piece or more) on.
  ZT_Result put(ZT_File& file, int32_t count, const void* bytes);
  // Hands what is held on; a failed hand-over is reported once.
  ZT_Result flush(ZT_File& file);
  // Forgets what is held.
  void clear() { m_held = 0; }

private:
  std::unique_ptr<uint8_t[]> m_piece;
  int32_t m_held = 0;
  Hand_Over m_hand_over;
};
