// The LZ codec of compressed blocks.
#include "core/zt_lz_codec.h"

#include <algorithm>
#include <new>

#include "core/zt_file.h"
#include "core/zt_preset_dictionary.h"

// ---- compressor ----

ZT_LZ_Compressor::ZT_LZ_Compressor(ZT_File& file)
    : ZT_Compressor(file),
      m_history(new (std::nothrow) uint8_t[history_size]),
      m_next(new (std::nothrow) int64_t[history_size]),
      m_heads(new (std::nothrow) int64_t[65536]) {
  // A constructor has no return value, so a failed allocation is reported by throwing.
  if (!m_history || !m_next || !m_heads) throw ZT_Result(ZT_Result::Out_Of_Memory);
}

ZT_Result ZT_LZ_Compressor::put(const uint8_t* bytes, int32_t count) {
  return m_file.write_output(count, bytes);
}

void ZT_LZ_Compressor::prime_history() {
  // Targets below 37 start without the dictionary's first 65 bytes. Distances are counted back
  // from the newest byte, so leaving out the oldest ones does not shift them.
  const size_t first = m_file.target_version() < 37 ? 65 : 0;
  for (size_t i = first; i < zt_preset_dictionary_size; ++i) (void)add_byte(zt_preset_dictionary[i], false);
}

ZT_Result ZT_LZ_Compressor::start() {
  // Chain entries hold a position plus one, so 0 means an empty chain. m_next needs no clearing
  // because its slots are reached only through entries written after this point.
  std::fill(m_heads.get(), m_heads.get() + 65536, 0);
  m_total = 0;
  m_held = 0;
  m_literal_count = 0;
  m_match = 0;
  m_match_length = 3;
  m_match_complete = false;
  m_input.clear();
  ZT_Compressed_Data_Moniker marker;
  ZT_TRY(marker.write(m_file));
  m_chain_steps = 0;
  m_compressing = true;
  prime_history();
  return ZT_Result::Ok;
}

ZT_Result ZT_LZ_Compressor::add_byte(uint8_t byte, bool as_literal) {
  // The oldest byte leaves the history when it is full; chain entries older than the history
  // count as ended chains, so it needs no unlinking.
  if (m_held == history_size) --m_held;
  // Positions grow without wrapping and only the index is masked, which requires history_size to
  // be a power of two.
  m_history[m_total & (history_size - 1)] = byte;
  ++m_total;
  ++m_held;
  if (m_held >= 4) {
    // A position can be hashed only once its four bytes are present, so each new byte links the
    // position three before it: with m_total at 10, position 6 is stored as entry 7.
    const int64_t p = m_total - 4;
    const uint32_t h = hash(history_at(p), history_at(p + 1), history_at(p + 2), history_at(p + 3));
    m_next[p & (history_size - 1)] = m_heads[h];
    m_heads[h] = p + 1;
  }
  if (as_literal) {
    m_literals[m_literal_count++] = byte;
    if (m_literal_count == max_literals) return emit_literals(max_literals);
  }
  return ZT_Result::Ok;
}

ZT_Result ZT_LZ_Compressor::emit_literals(int32_t count) {
  // The high nibble stays 0, meaning no match follows. A run of 20 is written as 15 and 5; a run
  // of 14 needs only the first byte. The count must be above 0, as a zero token ends the block.
  uint8_t head[2] = {static_cast<uint8_t>(std::min(count, 15)), static_cast<uint8_t>(count - 15)};
  ZT_TRY(put(head, count >= 15 ? 2 : 1));
  ZT_TRY(put(m_literals, count));
  m_literal_count = 0;
  return ZT_Result::Ok;
}

void ZT_LZ_Compressor::find_match(int64_t entry) {
  const int64_t newest = m_total - 1;
  const int32_t input = m_input.count();
  // Walks from the newest candidate to older ones. Bytes are compared in full, so a hash collision
  // costs time but cannot yield a false match.
  for (; entry > 0 && entry - 1 >= oldest(); entry = m_next[(entry - 1) & (history_size - 1)]) {
    const int64_t position = entry - 1;
    int32_t k = 0;
    bool complete = true;
    while (k < input) {
      // A match may not run past the newest history byte, since the decompressor copies only from
      // bytes it already holds.
      if (position + k > newest || k > max_match - 1) {
        complete = false;
        break;
      }
      if (m_input.at(k) != history_at(position + k)) {
        complete = false;
        break;
      }
      ++k;
    }
    // "Complete" means the candidate matches all the input so far and might grow with more. At
    // equal length such a candidate replaces the current one, which has already stopped growing.
    // Anything shorter than 4 is never taken.
    if (k > m_match_length || (complete && k >= m_match_length && k > 3)) {
      m_match = entry;
      m_match_length = k;
      m_match_complete = complete;
      if (complete) return;
    }
    // The step count is reset only when a new search starts, so a match resumed over several calls
    // shares one budget.
    if (++m_chain_steps > 64) return;
  }
}

ZT_Result ZT_LZ_Compressor::emit_match() {
  const int32_t length = m_match_length, literals = m_literal_count;
  uint8_t bytes[4];
  int32_t n = 0;
  // The token holds length - 3 above and the literal count below, each capped at 15. Length 20
  // with 2 literals gives 0xF2, the literals, the extension 20 - 18 = 2, then the distance, low
  // byte first.
  bytes[n++] = static_cast<uint8_t>((std::min(length - 3, 15) << 4) | std::min(literals, 15));
  if (literals >= 15) bytes[n++] = static_cast<uint8_t>(literals - 15);
  ZT_TRY(put(bytes, n));
  if (literals > 0) ZT_TRY(put(m_literals, literals));
  m_literal_count = 0;
  n = 0;
  if (length - 3 >= 15) bytes[n++] = static_cast<uint8_t>(length - 18);
  // Must be taken before the matched bytes join the history, as that moves m_total. Position 100
  // with the newest byte at 149 gives 49.
  const int64_t distance = (m_total - 1) - (m_match - 1);
  bytes[n++] = static_cast<uint8_t>(distance & 0xFF);
  bytes[n++] = static_cast<uint8_t>(distance >> 8);
  ZT_TRY(put(bytes, n));
  m_match = 0;
  m_match_complete = false;
  for (int32_t i = 0; i < length; ++i) {
    uint8_t byte = 0;
    m_input.pop(1, &byte);
    // Matched bytes enter the history and its chains but not the literals, keeping this history in
    // step with the decompressor's.
    ZT_TRY(add_byte(byte, false));
  }
  m_match_length = 3;
  return ZT_Result::Ok;
}

ZT_Result ZT_LZ_Compressor::compress(int32_t count, const void* bytes) {
  ZT_TRY(m_input.add(count, static_cast<const uint8_t*>(bytes)));
  for (;;) {
    if (m_match == 0) {
      // The hash needs four bytes, so a shorter rest waits in the input for the next call or for
      // stop().
      if (m_input.count() < 4) return ZT_Result::Ok;
      const uint32_t h = hash(m_input.at(0), m_input.at(1), m_input.at(2), m_input.at(3));
      const int64_t head = m_heads[h];
      if (head > 0 && head - 1 >= oldest()) {
        m_match_length = 3;
        m_chain_steps = 0;
        find_match(head);
      }
      if (m_match == 0) {
        uint8_t byte = 0;
        m_input.pop(1, &byte);
        ZT_TRY(add_byte(byte, true));
        continue;
      }
    } else {
      // A match that reached the end of the input in an earlier call: extend it with the new
      // bytes, then look for a longer one further down its chain.
      const int64_t position = m_match - 1;
      while (m_match_length < m_input.count() && position + m_match_length <= m_total - 1 &&
             m_match_length < max_match &&
             m_input.at(m_match_length) == history_at(position + m_match_length))
        ++m_match_length;
      if (m_match_length < m_input.count()) {
        m_match_complete = false;
        find_match(m_next[position & (history_size - 1)]);
      }
    }
    // A match that reaches the end of the input is held back, because the next call may lengthen
    // it; stop() emits it if no more comes.
    if (m_match_complete) return ZT_Result::Ok;
    ZT_TRY(emit_match());
  }
}

ZT_Result ZT_LZ_Compressor::stop() {
  if (m_match != 0) ZT_TRY(emit_match());
  while (m_input.count() > 0) {
    uint8_t byte = 0;
    m_input.pop(1, &byte);
    ZT_TRY(add_byte(byte, true));
  }
  if (m_literal_count > 0) ZT_TRY(emit_literals(m_literal_count));
  // No other token is 0: literal runs have a count above 0 and matches have a length of at least
  // 4, so the zero byte is unambiguous.
  const uint8_t end[2] = {0, '}'};
  ZT_TRY(put(end, 2));
  m_total = 0;
  m_held = 0;
  m_compressing = false;
  return ZT_Result::Ok;
}

// ---- decompressor ----

ZT_Result ZT_LZ_DeCompressor::start() {
  // Must agree with the distance rule in stage 6, which also changes at version 23.
  if (m_file.stream_version() >= 23)
    remember(zt_preset_dictionary, static_cast<int32_t>(zt_preset_dictionary_size));
  return ZT_Result::Ok;
}

void ZT_LZ_DeCompressor::remember(const uint8_t* bytes, int32_t count) {
  const int32_t over = m_history.count() + count - ZT_LZ_Compressor::history_size;
  // Room is made before adding, so the history never exceeds history_size.
  if (over > 0) m_history.remove(over);
  if (m_history.add(count, bytes) != ZT_Result::Ok) throw ZT_Result(ZT_Result::Out_Of_Memory);
}

// Reads one compressed byte. A source that has nothing now waits (Ok when bytes were already
// delivered in this call); the end of the file inside a block means the block was cut short.
ZT_Result ZT_LZ_DeCompressor::read_byte(uint8_t& byte, int32_t delivered) {
  int32_t got = 0;
  ZT_Result r = m_file.read_callback()(m_file, 1, got, &byte);
  if (r == ZT_Result::At_End_Of_File && got == 0)
    return delivered > 0 ? ZT_Result::Need_More_Data : ZT_Result::Corrupt_Data;
  if (r != ZT_Result::Ok && got == 0) return r;
  return got == 1 ? ZT_Result::Ok : ZT_Result::Need_More_Data;
}

ZT_Result ZT_LZ_DeCompressor::decompress(int32_t count, int32_t& got, void* buffer) {
  got = 0;
  auto* out = static_cast<uint8_t*>(buffer);
  // A shortage after some bytes were delivered ends this call with those bytes.
  auto shortage = [&got](ZT_Result r) {
    return (r == ZT_Result::Need_More_Data && got > 0) ? ZT_Result(ZT_Result::Ok) : r;
  };
  try {
    // m_stage survives between calls, so output may stop at any point of a token. When the request
    // is filled exactly at the end of the block, the end token is seen only by the next call.
    while (got < count) {
      // The token, the two count extensions and the distance are single bytes.
      uint8_t byte = 0;
      if (m_stage == 1 || (m_stage >= 3 && m_stage <= 6)) {
        ZT_Result r = read_byte(byte, got);
        if (r != ZT_Result::Ok) return shortage(r);
      }
      switch (m_stage) {
        case 1: {
          if (byte == 0) {
            m_file.set_compression_opcode(0);
            // Bytes may have been delivered before this result, so the caller must still use
            // `got`.
            return ZT_Result::Compressed_Block_End;
          }
          m_match_length = byte >> 4;  // the high nibble until stage 2 turns it into a length
          m_literal_count = byte & 0x0F;
          m_stage = m_literal_count == 0 ? 2 : m_literal_count == 15 ? 3 : 0;
          break;
        }
        case 3: {
          m_literal_count += byte;
          m_stage = 0;
          break;
        }
        case 0: {
          // Literals go straight into the caller's buffer, limited by the room left; the rest of
          // the run stays in m_literal_count.
          const int32_t k = std::min(m_literal_count, count - got);
          int32_t read = 0;
          ZT_Result r = m_file.read_callback()(m_file, k, read, out + got);
          read = std::clamp(read, 0, k);
          if (read > 0) {
            remember(out + got, read);
            got += read;
            m_literal_count -= read;
          }
          if (m_literal_count == 0) m_stage = 2;
          if (read == 0) {
            if (r == ZT_Result::At_End_Of_File) return got > 0 ? ZT_Result::Ok : ZT_Result::Corrupt_Data;
            return shortage(r == ZT_Result::Ok ? ZT_Result(ZT_Result::Need_More_Data) : r);
          }
          if (read < k) return ZT_Result::Ok;
          break;
        }
        case 2:
          if (m_match_length == 0) {
            m_stage = 1;
          } else if (m_match_length == 15) {
            // 15 announces an extension byte: 18 plus an extension of 2 gives length 20. Smaller
            // nibbles just add 3.
            m_match_length = 18;
            m_stage = 4;
          } else {
            m_match_length += 3;
            m_stage = 5;
          }
          break;
        case 4: {
          m_match_length += byte;
          m_stage = 5;
          break;
        }
        case 5: {
          m_offset = byte;
          m_stage = 6;
          break;
        }
        case 6: {
          m_offset |= byte << 8;
          // From version 23 the value is a distance back from the newest byte: 49 in a history of
          // 1000 bytes becomes index 950. Earlier streams store the index itself.
          if (m_file.stream_version() >= 23) m_offset = m_history.count() - m_offset - 1;
          m_stage = 7;
          break;
        }
        case 7: {
          const int32_t k = std::min(m_match_length, count - got);
          if (m_offset < 0 || static_cast<int64_t>(m_offset) + k > m_history.count())
            return ZT_Result::Internal_Error;
          // Copied out before remember(), which may drop the very bytes being copied.
          m_history.peek(k, m_offset, out + got);
          const int32_t before = m_history.count();
          remember(out + got, k);
          // Bytes dropped from the front shift all indexes down. Copying 20 bytes from 950 moves
          // the offset to 970 when nothing is dropped, but leaves it at 950 when 20 are.
          m_offset += k - (before + k - m_history.count());
          m_match_length -= k;
          got += k;
          if (m_match_length == 0) m_stage = 1;
          break;
        }
        default:
          return ZT_Result::Internal_Error;
      }
    }
  } catch (const ZT_Result& failure) {
    return failure;
  }
  return ZT_Result::Ok;
}
