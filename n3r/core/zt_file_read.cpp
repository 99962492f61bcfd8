// The operand readers of ZT_File. Bytes are consumed only on complete requests: the read-ahead
// buffer keeps the bytes of an incomplete read, and every reader keeps its stage in the file, so
// a stream that arrives in pieces is read exactly as one that arrives at once. Every count, size
// and number read is bounded before it is used.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>

#include "core/zt_compression.h"
#include "core/zt_file.h"
#include "core/zt_numbers.h"

namespace {

bool is_blank(uint8_t c) {
  return c == 0 || c == 9 || c == 10 || c == 13 || c == 32;
}

bool is_digit(uint8_t c) {
  return c >= '0' && c <= '9';
}

int hex_digit(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

ZT_Result ZT_Read_Ahead::read(ZT_File& file, int32_t count, void* buffer) {
  if (count < 0) return ZT_Result::Internal_Error;
  if (m_bytes_read != m_source_position) {
    const int32_t held = m_held.count();
    const int32_t pending = m_bytes_read - m_source_position;
    if (held > 0) {
      if (pending <= held) {
        m_held.remove(pending);
        m_source_position = m_bytes_read;
      } else {
        m_source_position += held;
        m_held.clear();
      }
    }
    if (m_bytes_read != m_source_position) {
      int32_t moved = 0;
      ZT_Result r = file.skip_source(m_bytes_read - m_source_position, moved);
      m_source_position += std::max(0, moved);
      ZT_TRY(r);
      if (m_source_position < m_bytes_read) return ZT_Result::Need_More_Data;
    }
  }
  if (count == 0) return ZT_Result::Ok;
  auto* out = static_cast<uint8_t*>(buffer);
  const int32_t held = m_held.count();
  if (count <= held) {
    m_held.pop(count, out);
  } else if (file.file_mode() == ZT_File::Read && count - held < piece_size) {
    // A plain sequential read takes the source in large pieces, straight into the room after
    // the held bytes, and serves small requests from the read-ahead; a compressed block that
    // begins takes the bytes held (see set_compression_opcode).
    uint8_t* piece = m_held.room(piece_size);
    if (!piece) return ZT_Result::Out_Of_Memory;
    int32_t got = 0;
    ZT_Result r = file.read_decompressed(piece_size, got, piece);
    m_held.commit(std::clamp(got, 0, piece_size));
    if (r != ZT_Result::Ok) return r;
    if (m_held.count() < count) return ZT_Result::Need_More_Data;
    m_held.pop(count, out);
  } else {
    int32_t got = 0;
    ZT_Result r = file.read_decompressed(count - held, got, out + held);
    got = std::clamp(got, 0, count - held);
    if (r != ZT_Result::Ok) {
      // Bytes that came with a failure are kept for the next call.
      if (got > 0) ZT_TRY(m_held.add(got, out + held));
      return r;
    }
    if (got == 0) return ZT_Result::Need_More_Data;
    if (got < count - held) {
      ZT_TRY(m_held.add(got, out + held));
      return ZT_Result::Need_More_Data;
    }
    m_held.pop(held, out);
  }
  m_bytes_read += count;
  m_source_position = m_bytes_read;
  return ZT_Result::Ok;
}

ZT_Result ZT_File::set_compression_opcode(int32_t code) {
  m_compression_opcode = code;
  if (code == 0) return ZT_Result::Ok;
  // The held bytes come before any leftover the source side serves already.
  return m_read_ahead.hand_over(
      [this](int32_t count, const uint8_t* bytes) { return serve_leftover(count, bytes); });
}

ZT_Result ZT_File::read_rgba(uint32_t& bgra) {
  uint8_t b[4];
  ZT_TRY(read(4, b));
  if (stream_version() >= 33)
    bgra = static_cast<uint32_t>(b[2]) | (static_cast<uint32_t>(b[1]) << 8) |
           (static_cast<uint32_t>(b[0]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
  else
    bgra = zt_get_u32(b);
  return ZT_Result::Ok;
}

ZT_Result ZT_File::read_decompressed(int32_t count, int32_t& got, void* buffer) {
  got = 0;
  auto* out = static_cast<uint8_t*>(buffer);
  if (m_compression_opcode != 0) {
    if (!m_decompressor) {
      m_decompressor = ZT_DeCompressor::create(*this, m_compression_opcode);
      if (!m_decompressor) return ZT_Result::Out_Of_Memory;
      ZT_TRY(m_decompressor->start());
    }
    ZT_Result r = m_decompressor->decompress(count, got, out);
    if (r != ZT_Result::Compressed_Block_End) return r;
    // The block ended: its "}" follows, then the stream goes on uncompressed.
    if (got >= count) return ZT_Result::Ok;
    uint8_t brace = 0;
    int32_t one = 0;
    ZT_TRY(m_read(*this, 1, one, &brace));
    if (one == 0) return got == 0 ? ZT_Result::Need_More_Data : ZT_Result::Ok;
    if (brace != '}') return ZT_Result::Corrupt_Data;
    m_decompressor.reset();
    int32_t more = 0;
    r = m_read(*this, count - got, more, out + got);
    got += std::max(0, more);
    return (r != ZT_Result::Ok && got > 0) ? ZT_Result(ZT_Result::Ok) : r;
  }
  if (m_decompressor) {
    uint8_t brace = 0;
    int32_t one = 0;
    ZT_TRY(m_read(*this, 1, one, &brace));
    if (one == 0) return ZT_Result::Need_More_Data;
    if (brace != '}') return ZT_Result::Corrupt_Data;
    m_decompressor.reset();
  }
  return m_read(*this, count, got, out);
}

ZT_Result ZT_File::skip_source(int32_t distance, int32_t& moved) {
  moved = 0;
  if (m_compression_opcode != 0) {
    // Inside a compressed block the skipped bytes are decompressed and dropped, in pieces.
    if (!m_decompressor) {
      m_decompressor = ZT_DeCompressor::create(*this, m_compression_opcode);
      if (!m_decompressor) return ZT_Result::Out_Of_Memory;
      ZT_TRY(m_decompressor->start());
    }
    uint8_t scratch[4096];
    while (moved < distance) {
      int32_t got = 0;
      const int32_t want = std::min<int32_t>(distance - moved, sizeof scratch);
      ZT_Result r = m_decompressor->decompress(want, got, scratch);
      moved += std::max(0, got);
      if (r == ZT_Result::Compressed_Block_End)  // a skip may end at the block's end, never run past it
        return moved >= distance ? ZT_Result(ZT_Result::Ok) : ZT_Result(ZT_Result::Corrupt_Data);
      ZT_TRY(r);
      if (got < want) return ZT_Result::Ok;
    }
    return ZT_Result::Ok;
  }
  m_decompressor.reset();
  return m_seek(*this, distance, moved);
}

ZT_Result ZT_File::skip_blanks_in_pieces() {
  // Blanks held in the read-ahead are passed over where they are, without reading and putting
  // back the byte that ends them.
  for (;;) {
    const uint8_t* run = nullptr;
    const int32_t n = held_run(run);
    int32_t k = 0;
    while (k < n && is_blank(run[k])) ++k;
    take_held(k);
    if (k < n) return ZT_Result::Ok;
    if (n == 0) break;
  }
  for (;;) {
    uint8_t byte = 0;
    ZT_TRY(read(1, &byte));
    if (!is_blank(byte)) return unread(byte);
  }
}

namespace {

// The size field of an extended binary opcode counts its uint16 code and closing "}" at least.
constexpr int32_t smallest_binary_opcode_size = 3;

}  // namespace

ZT_Result ZT_File::skip_to_closing_paren(int32_t level) {
  uint8_t byte = 0;
  if (m_brace_stage == 0) {
    m_skipped_bytes = 0;
    ZT_TRY(read(1, &byte));
  }
  for (;;) {
    if (m_brace_stage != 0) {
      // Inside a "{" block: a binary opcode ends with "}" after its size; a UTF-16 string of
      // that many units goes on for as many bytes again and then ends with "}". A size below
      // that of the smallest binary opcode (its code and "}") can only be a string's.
      ZT_TRY(read(1, &byte));
      if (m_brace_stage == 1 && (byte != '}' || m_brace_size < smallest_binary_opcode_size)) {
        if (m_brace_size > (INT32_MAX - 1) / 2) return ZT_Result::Corrupt_Data;
        ZT_TRY(skip(m_brace_size));
        m_brace_stage = 2;
        ZT_TRY(read(1, &byte));
      }
      if (byte != '}') return ZT_Result::Corrupt_Data;
      m_brace_stage = 0;
      ZT_TRY(read(1, &byte));
    }
    ++m_skipped_bytes;
    if (m_escape) {
      m_escape = false;
    } else if (byte == '\'') {
      m_in_quote = !m_in_quote;
    } else if (!m_in_quote && byte == '(') {
      ++m_parenthesis_depth;
    } else if (!m_in_quote && byte == ')') {
      --m_parenthesis_depth;
      if (m_parenthesis_depth <= level) return ZT_Result::Ok;
    } else if (byte == '\\') {
      m_escape = true;
    } else if (!m_in_quote && byte == '{') {
      uint8_t raw[4];
      ZT_Result r = read(4, raw);
      if (r != ZT_Result::Ok) {
        ZT_TRY(unread(byte));
        return r;
      }
      const int32_t size = zt_get_i32(raw);
      if (size <= 0) return ZT_Result::Corrupt_Data;
      ZT_TRY(skip(size - 1));
      m_brace_size = size;
      m_brace_stage = 1;
      continue;
    }
    ZT_TRY(read(1, &byte));
  }
}

ZT_Result ZT_File::read_count_in_pieces(int32_t& count) {
  if (m_count_stage == 0) {
    uint8_t byte = 0;
    ZT_TRY(read(1, &byte));
    if (byte != 0) {
      count = byte;
      return ZT_Result::Ok;
    }
    m_count_stage = 1;
  }
  if (m_count_stage != 1) return ZT_Result::Internal_Error;
  uint8_t raw[2];
  ZT_TRY(read(2, raw));
  count = zt_get_u16(raw) + 256;
  m_count_stage = 0;
  return ZT_Result::Ok;
}

ZT_Result ZT_File::read_points32(int32_t count, ZT_Logical_Point* points) {
  if (count <= 0) return ZT_Result::Ok;
  const uint8_t* run = nullptr;
  if (held_run(run) >= count * 8) {
    // Held whole: decoded where they stand.
    for (int32_t i = 0; i < count; ++i) points[i] = {zt_get_i32(run + 8 * i), zt_get_i32(run + 8 * i + 4)};
    take_held(count * 8);
    return ZT_Result::Ok;
  }
  // The raw bytes land in the point array itself and are decoded in place, point by point.
  static_assert(sizeof(ZT_Logical_Point) == 8);
  auto* raw = reinterpret_cast<uint8_t*>(points);
  ZT_TRY(read(count * 8, raw));
  for (int32_t i = 0; i < count; ++i) {
    const int32_t x = zt_get_i32(raw + 8 * i), y = zt_get_i32(raw + 8 * i + 4);
    points[i] = {x, y};
  }
  return ZT_Result::Ok;
}

ZT_Result ZT_File::read_points16(int32_t count, ZT_Logical_Point* points) {
  if (count <= 0) return ZT_Result::Ok;
  const uint8_t* run = nullptr;
  if (held_run(run) >= count * 4) {
    for (int32_t i = 0; i < count; ++i) points[i] = {zt_get_i16(run + 4 * i), zt_get_i16(run + 4 * i + 2)};
    take_held(count * 4);
    return ZT_Result::Ok;
  }
  auto* raw = reinterpret_cast<uint8_t*>(points);
  ZT_TRY(read(count * 4, raw));
  // Backwards, so each point is decoded before its slot overwrites raw bytes still needed.
  for (int32_t i = count - 1; i >= 0; --i) {
    const int32_t x = zt_get_i16(raw + 4 * i), y = zt_get_i16(raw + 4 * i + 2);
    points[i] = {x, y};
  }
  return ZT_Result::Ok;
}

ZT_Result ZT_File::read_hex(int32_t count, uint8_t* bytes) {
  while (m_hex_index < count) {
    if (!m_hex_whitespace) {
      ZT_TRY(skip_blanks());
      m_hex_whitespace = 1;
    }
    uint8_t pair[2];
    ZT_TRY(read(2, pair));
    m_hex_whitespace = 0;
    const int high = hex_digit(pair[0]), low = hex_digit(pair[1]);
    if (high < 0 || low < 0) return ZT_Result::Corrupt_Data;
    bytes[m_hex_index++] = static_cast<uint8_t>(16 * high + low);
  }
  m_hex_index = 0;
  return ZT_Result::Ok;
}

// Stages: 0 blanks, 1 sign, 2 blanks, 3 first digit, 4 further digits. The accumulator stops
// at 2^32, beyond every integer operand of the format.
ZT_Result ZT_File::read_ascii_integer(int64_t& value, bool has_sign) {
  uint8_t byte = 0;
  if (m_integer_stage == 0) {
    // The whole number and the byte after it held in one run: read in place. Otherwise (or
    // beyond 32 bits) nothing is taken here and the stages below do the work.
    const uint8_t* run = nullptr;
    const int32_t n = held_run(run);
    int32_t k = 0;
    while (k < n && is_blank(run[k])) ++k;
    int32_t sign = 1;
    if (has_sign && k < n && (run[k] == '-' || run[k] == '+')) {
      sign = run[k++] == '-' ? -1 : 1;
      while (k < n && is_blank(run[k])) ++k;
    }
    if (k < n && is_digit(run[k])) {
      int64_t v = 0;
      while (k < n && is_digit(run[k]) && v <= 0xFFFFFFFFll) v = v * 10 + (run[k++] - '0');
      if (k < n && v <= 0xFFFFFFFFll) {
        take_held(k);
        value = sign * v;
        return ZT_Result::Ok;
      }
    }
  }
  switch (m_integer_stage) {
    case 0:
      ZT_TRY(skip_blanks());
      m_integer_sign = 1;
      m_integer_stage = has_sign ? 1 : 3;
      if (!has_sign) goto first_digit;
      [[fallthrough]];
    case 1:
      if (!has_sign) return ZT_Result::Internal_Error;
      if (next_held(byte)) {
        m_integer_sign = byte == '-' ? -1 : 1;
        if (byte == '-' || byte == '+') take_held();
        m_integer_stage = 2;
        goto after_sign;
      }
      ZT_TRY(read(1, &byte));
      if (byte == '-') {
        m_integer_sign = -1;
      } else {
        m_integer_sign = 1;
        if (byte != '+') ZT_TRY(unread(byte));
      }
      m_integer_stage = 2;
      [[fallthrough]];
    case 2:
    after_sign:
      if (!has_sign) return ZT_Result::Internal_Error;
      ZT_TRY(skip_blanks());
      m_integer_stage = 3;
      [[fallthrough]];
    case 3:
    first_digit:
      ZT_TRY(read(1, &byte));
      if (!is_digit(byte)) return ZT_Result::Corrupt_Data;
      m_integer_value = byte - '0';
      m_integer_stage = 4;
      [[fallthrough]];
    case 4:
      // Digits held already are taken in place; the byte after them stays where it is.
      for (;;) {
        const uint8_t* run = nullptr;
        const int32_t n = held_run(run);
        int32_t k = 0;
        int64_t v = m_integer_value;
        while (k < n && is_digit(run[k]) && v <= 0xFFFFFFFFll) v = v * 10 + (run[k++] - '0');
        m_integer_value = v;
        take_held(k);
        if (v > 0xFFFFFFFFll) return ZT_Result::Corrupt_Data;
        if (k < n) {
          m_integer_stage = 0;
          value = m_integer_sign * m_integer_value;
          return ZT_Result::Ok;
        }
        if (n == 0) break;
      }
      for (;;) {
        ZT_TRY(read(1, &byte));
        if (!is_digit(byte)) break;
        m_integer_value = m_integer_value * 10 + (byte - '0');
        if (m_integer_value > 0xFFFFFFFFll) return ZT_Result::Corrupt_Data;
      }
      ZT_TRY(unread(byte));
      m_integer_stage = 0;
      value = m_integer_sign * m_integer_value;
      return ZT_Result::Ok;
    default:
      return ZT_Result::Internal_Error;
  }
}

template <class T>
ZT_Result ZT_File::read_ascii_in_range(T& value, bool has_sign, int64_t lowest, int64_t highest) {
  int64_t v = 0;
  ZT_TRY(read_ascii_integer(v, has_sign));
  if (v < lowest || v > highest) return ZT_Result::Corrupt_Data;
  value = static_cast<T>(v);
  return ZT_Result::Ok;
}

ZT_Result ZT_File::read_ascii_int32(int32_t& value) {
  return read_ascii_in_range(value, true, INT32_MIN, INT32_MAX);
}

ZT_Result ZT_File::read_ascii_uint32(uint32_t& value) {
  return read_ascii_in_range(value, false, 0, UINT32_MAX);
}

ZT_Result ZT_File::read_ascii_int16(int16_t& value) {
  return read_ascii_in_range(value, true, -32767, 32767);
}

ZT_Result ZT_File::read_ascii_uint16(uint16_t& value) {
  return read_ascii_in_range(value, true, 0, 65535);
}

void ZT_File::keep_double_character(uint8_t byte) {
  // A number longer than the text holds keeps only the value summed up digit by digit.
  if (m_double_length >= 0 && m_double_length < static_cast<int32_t>(sizeof m_double_text))
    m_double_text[m_double_length++] = static_cast<char>(byte);
  else
    m_double_length = -1;
}

double ZT_File::exact_double(int32_t exponent) const {
  // The digits kept are converted as a whole (correctly rounded, whatever the locale); the sum
  // of the digits stands in for a number too long to keep.
  if (m_double_length <= 0) return m_double_value;
  char text[sizeof m_double_text + 16];
  std::memcpy(text, m_double_text, static_cast<size_t>(m_double_length));
  int32_t length = m_double_length;
  if (exponent != 0)
    length += zt_sprintf(text + length, sizeof text - static_cast<size_t>(length), "e%d", exponent);
  double parsed = 0;
  const auto [end, error] = std::from_chars(text, text + length, parsed);
  return error == std::errc() && end == text + length ? parsed : m_double_value;
}

ZT_Result ZT_File::read_ascii_double(double& value) {
  uint8_t byte = 0;
  switch (m_double_stage) {
    case 0:
      ZT_TRY(skip_blanks());
      m_double_stage = 1;
      [[fallthrough]];
    case 1:
      ZT_TRY(read(1, &byte));
      m_double_sign = byte == '-' ? -1.0 : 1.0;
      m_double_length = 0;
      if (byte != '-' && byte != '+') ZT_TRY(unread(byte));
      m_double_stage = 2;
      [[fallthrough]];
    case 2:
      ZT_TRY(skip_blanks());
      m_double_stage = 3;
      [[fallthrough]];
    case 3:
      ZT_TRY(read(1, &byte));
      if (byte == ',' || byte == '.') {
        ZT_TRY(unread(byte));
        byte = '0';
      }
      if (!is_digit(byte)) return ZT_Result::Corrupt_Data;
      m_double_value = byte - '0';
      keep_double_character(byte);
      m_double_stage = 4;
      [[fallthrough]];
    case 4:
      for (;;) {
        ZT_TRY(read(1, &byte));
        if (!is_digit(byte)) break;
        m_double_value = m_double_value * 10 + (byte - '0');
        keep_double_character(byte);
      }
      if (byte == ',' || byte == '.') {
        m_double_step = 0.1;
        keep_double_character('.');
      } else if (byte == 'E' || byte == 'e') {
        ZT_TRY(unread(byte));
        m_double_step = 0.1;
      } else {
        ZT_TRY(unread(byte));
        m_double_stage = 0;
        value = m_double_sign * exact_double(0);
        return ZT_Result::Ok;
      }
      m_double_stage = 5;
      [[fallthrough]];
    case 5:
      for (;;) {
        ZT_TRY(read(1, &byte));
        if (!is_digit(byte)) break;
        m_double_value += (byte - '0') * m_double_step;
        m_double_step *= 0.1;
        keep_double_character(byte);
      }
      if (byte != 'E' && byte != 'e') {
        ZT_TRY(unread(byte));
        m_double_stage = 0;
        value = m_double_sign * exact_double(0);
        return ZT_Result::Ok;
      }
      m_double_stage = 6;
      [[fallthrough]];
    case 6: {
      int32_t exponent = 0;
      ZT_TRY(read_ascii_int32(exponent));
      m_double_value *= std::pow(10.0, exponent);
      m_double_stage = 0;
      value = m_double_sign * exact_double(exponent);
      return ZT_Result::Ok;
    }
    default:
      return ZT_Result::Internal_Error;
  }
}

ZT_Result ZT_File::read_ascii_point(ZT_Logical_Point& point) {
  switch (m_point_stage) {
    case 0:
      ZT_TRY(read_ascii_int32(m_point_value.x));
      m_point_stage = 1;
      [[fallthrough]];
    case 1: {
      uint8_t byte = 0;
      ZT_TRY(read(1, &byte));
      if (byte != ',') {
        m_point_stage = 0;
        return ZT_Result::Corrupt_Data;
      }
      m_point_stage = 2;
    }
      [[fallthrough]];
    case 2:
      ZT_TRY(read_ascii_int32(m_point_value.y));
      m_point_stage = 0;
      point = m_point_value;
      return ZT_Result::Ok;
    default:
      return ZT_Result::Internal_Error;
  }
}

ZT_Result ZT_File::read_ascii_box(ZT_Logical_Box& box) {
  switch (m_box_stage) {
    case 0:
      ZT_TRY(read_ascii_point(m_box_first));
      m_box_stage = 1;
      [[fallthrough]];
    case 1:
      ZT_TRY(skip_blanks());
      m_box_stage = 2;
      [[fallthrough]];
    case 2: {
      ZT_Logical_Point second;
      ZT_TRY(read_ascii_point(second));
      box.min = m_box_first;
      box.max = second;
      m_box_stage = 0;
      return ZT_Result::Ok;
    }
    default:
      return ZT_Result::Internal_Error;
  }
}

ZT_Result ZT_File::read_ascii_color(ZT_Color& color, bool allow_index) {
  uint8_t byte = 0;
  for (;;) {
    switch (m_color_stage) {
      case 0:
        ZT_TRY(read_ascii_int32(m_color_value[0]));
        m_color_stage = 1;
        break;
      case 1: {
        ZT_TRY(read(1, &byte));
        if (byte != ',') {
          const ZT_Color_Map& map = std::as_const(*m_rendition).color_map();
          const int32_t index = m_color_value[0];
          if (!allow_index || index < 0 || index >= map.count()) return ZT_Result::Corrupt_Data;
          ZT_TRY(unread(byte));
          color.rgba = map.entries()[index];
          color.index = index;
          color.mapping_mode = 0;
          m_color_stage = 0;
          return ZT_Result::Ok;
        }
        if (m_color_value[0] < 0 || m_color_value[0] > 255) return ZT_Result::Corrupt_Data;
        m_color_stage = 2;
        break;
      }
      case 2:
      case 4:
      case 6: {
        const int channel = m_color_stage / 2;
        ZT_TRY(read_ascii_int32(m_color_value[channel]));
        if (m_color_value[channel] < 0 || m_color_value[channel] > 255) return ZT_Result::Corrupt_Data;
        if (m_color_stage == 6) {
          color.rgba = static_cast<uint32_t>(m_color_value[2]) |
                       (static_cast<uint32_t>(m_color_value[1]) << 8) |
                       (static_cast<uint32_t>(m_color_value[0]) << 16) |
                       (static_cast<uint32_t>(m_color_value[3]) << 24);
          color.index = -1;
          color.mapping_mode = 0;
          m_color_stage = 0;
          return ZT_Result::Ok;
        }
        ++m_color_stage;
        break;
      }
      case 3:
      case 5:
        ZT_TRY(read(1, &byte));
        if (byte != ',') return ZT_Result::Corrupt_Data;
        ++m_color_stage;
        break;
      default:
        return ZT_Result::Internal_Error;
    }
  }
}

ZT_Result ZT_File::read_string(std::unique_ptr<char[]>& text, int32_t maximum) {
  char* out = nullptr;
  return read_string(maximum, nullptr, 0, text, out);
}

ZT_Result ZT_File::read_string(int32_t maximum, char* small, int32_t small_size,
                               std::unique_ptr<char[]>& large, char*& text) {
  // Room for `size` bytes: the caller's buffer when they fit, else a new one.
  auto room = [&](int32_t size) -> char* {
    if (size <= small_size) return small;
    large.reset(new (std::nothrow) char[static_cast<size_t>(size)]);
    return large.get();
  };
  auto finish = [&](bool put_back, uint8_t ending) -> ZT_Result {
    const int32_t size = m_gathering.count();
    char* const out = room(size + 1);
    if (!out) return ZT_Result::Out_Of_Memory;
    m_gathering.pop(size, reinterpret_cast<uint8_t*>(out));
    out[size > 0 ? size - 1 : 0] = 0;
    out[size] = 0;
    text = out;
    if (put_back) return unread(ending);
    return ZT_Result::Ok;
  };
  if (m_gathering.count() == 0 && !m_in_quote && !m_escape) {
    ZT_TRY(skip_blanks());
    // The common case: the whole string held in one run, quoted without escapes or bare up to
    // a blank or ")", is copied out at once (the same bytes the loop below would take).
    const uint8_t* run = nullptr;
    const int32_t held = held_run(run);
    if (held > 0) {
      const uint8_t first = run[0];
      const bool quoted = first == '"' || first == '\'';
      int32_t end = quoted ? 1 : 0;
      if (quoted) {
        // The first closing quote or backslash, found with memchr.
        const void* close = std::memchr(run + 1, first, static_cast<size_t>(held - 1));
        end = close ? static_cast<int32_t>(static_cast<const uint8_t*>(close) - run) : held;
        if (const void* escape = std::memchr(run + 1, '\\', static_cast<size_t>(end - 1)))
          end = static_cast<int32_t>(static_cast<const uint8_t*>(escape) - run);
      } else {
        while (end < held && run[end] != '\\' && run[end] != '"' && run[end] != '\'' && !is_blank(run[end]) &&
               run[end] != ')' && run[end] != '(' && run[end] != '{')
          ++end;
      }
      const bool whole =
          end < held && (quoted ? run[end] == first : end > 0 && (is_blank(run[end]) || run[end] == ')'));
      // What the loop gathers: the characters and the byte that ends them.
      const int32_t gathered = quoted ? end : end + 1;
      if (whole && gathered <= maximum) {
        const int32_t length = quoted ? end - 1 : end;
        char* const out = room(length + 2);
        if (!out) return ZT_Result::Out_Of_Memory;
        std::memcpy(out, run + (quoted ? 1 : 0), static_cast<size_t>(length));
        out[length] = 0;
        out[length + 1] = 0;
        text = out;
        // A quoted string's closing quote is consumed; a bare string's ending byte stays.
        take_held(quoted ? end + 1 : end);
        return ZT_Result::Ok;
      }
    }
  }
  for (;;) {
    // A run of plain characters held in the read-ahead is taken at once; the byte that ends
    // it goes the byte-by-byte way below.
    const uint8_t* run = nullptr;
    const int32_t held = m_escape ? 0 : held_run(run);
    int32_t plain = 0;
    while (plain < held) {
      const uint8_t b = run[plain];
      if (b == '\\' || b == '"' || b == '\'' ||
          (!m_in_quote && (is_blank(b) || b == ')' || b == '(' || b == '{')))
        break;
      ++plain;
    }
    if (plain > 0) {
      ZT_TRY(m_gathering.add(plain, run));
      take_held(plain);
      if (m_gathering.count() > maximum) return ZT_Result::Corrupt_Data;
      continue;
    }
    uint8_t byte = 0;
    ZT_TRY(read(1, &byte));
    if (m_escape) {
      m_escape = false;
    } else if (byte == '\\') {
      // The backslash is dropped; the next byte is taken as it stands.
      m_escape = true;
      continue;
    } else if (!m_in_quote && (is_blank(byte) || byte == ')')) {
      ZT_TRY(m_gathering.add(1, &byte));
      if (m_gathering.count() > maximum) return ZT_Result::Corrupt_Data;
      return finish(true, byte);
    } else if (byte == '"' || byte == '\'') {
      if (m_in_quote && byte == m_quote_character) {
        ZT_TRY(m_gathering.add(1, &byte));
        if (m_gathering.count() > maximum) return ZT_Result::Corrupt_Data;
        m_quote_character = 0;
        m_in_quote = false;
        return finish(false, byte);
      }
      if (m_gathering.count() == 0 && !m_in_quote) {
        m_quote_character = byte;
        m_in_quote = true;
        continue;
      }
      if (byte == '\'' && !m_in_quote) return ZT_Result::Corrupt_Data;
    } else if (!m_in_quote && (byte == '(' || byte == '{')) {
      return ZT_Result::Corrupt_Data;
    }
    ZT_TRY(m_gathering.add(1, &byte));
    if (m_gathering.count() > maximum) return ZT_Result::Corrupt_Data;
  }
}
