// The operand writers of ZT_File: the one output path (with compressed blocks switched by the
// heuristic), little-endian integers, counts, colours, ASCII numbers in bounded buffers, strings,
// hex dumps and line starts.
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/zt_compression.h"
#include "core/zt_file.h"
#include "core/zt_numbers.h"

namespace {

const char hex_digits[] = "0123456789ABCDEF";

}  // namespace

ZT_Result ZT_File::write(int32_t count, const void* bytes) {
  if (m_measure.count(count)) return ZT_Result::Ok;
  // Readers below 0.23 take another LZ layout: their streams are written without compression.
  if (!m_heuristics.allow_compression || m_heuristics.target_version < 23) {
    if (m_compressor) ZT_TRY(end_compressed_block());
    return write_output(count, bytes);
  }
  if (!m_compressor) {
    m_compressor = ZT_Compressor::create(*this);
    if (!m_compressor) return ZT_Result::Out_Of_Memory;
    ZT_TRY(m_compressor->start());
  }
  m_compressing = m_compressor->compressing();
  if (m_compressing) return m_compress_input.put(*this, count, bytes);
  return write_output(count, bytes);
}

ZT_Result ZT_File::end_compressed_block() {
  // The bytes still gathered for the compressor go in first, then the block ends.
  ZT_Result r = m_compressing ? m_compress_input.flush(*this) : ZT_Result(ZT_Result::Ok);
  m_compress_input.clear();
  m_compressing = false;
  if (r == ZT_Result::Ok && m_compressor->compressing()) r = m_compressor->stop();
  m_compressor.reset();
  return r;
}

ZT_Result ZT_File::hand_to_callback(ZT_File& file, int32_t count, const void* bytes) {
  return file.m_write(file, count, bytes);
}

ZT_Result ZT_File::hand_to_compressor(ZT_File& file, int32_t count, const void* bytes) {
  return file.m_compressor->compress(count, bytes);
}

ZT_Result ZT_Output_Pieces::put(ZT_File& file, int32_t count, const void* bytes) {
  if (count <= 0) return m_hand_over(file, count, bytes);
  if (!m_piece) {
    m_piece.reset(new (std::nothrow) uint8_t[static_cast<size_t>(piece_size)]);
    if (!m_piece)
      return m_hand_over(file, count, bytes);  // without a piece every write goes straight through
  }
  if (count > piece_size - m_held) {
    ZT_TRY(flush(file));
    if (count >= piece_size) return m_hand_over(file, count, bytes);
  }
  std::memcpy(m_piece.get() + m_held, bytes, static_cast<size_t>(count));
  m_held += count;
  return ZT_Result::Ok;
}

ZT_Result ZT_Output_Pieces::flush(ZT_File& file) {
  if (m_held == 0) return ZT_Result::Ok;
  const int32_t held = m_held;
  m_held = 0;  // a failed hand-over is reported once; the bytes are not offered again
  return m_hand_over(file, held, m_piece.get());
}

ZT_Result ZT_File::write_output(int32_t count, const void* bytes) {
  return m_output.put(*this, count, bytes);
}

ZT_Result ZT_File::flush_output() {
  return m_output.flush(*this);
}

ZT_Result ZT_File::tell_output(int32_t& position) {
  ZT_TRY(flush_output());
  return m_tell(*this, position);
}

ZT_Result ZT_File::write_text(const char* text) {
  return write_bytes(static_cast<int32_t>(std::strlen(text)), text);
}

ZT_Result ZT_File::write_long_count(int32_t count) {
  if (count < 1 || count > 65791)
    return ZT_Result::Internal_Error;  // the form cannot hold it; callers choose another form
  if (count < 256) return write_byte(static_cast<uint8_t>(count));
  return write_in_place(3, [count](uint8_t* b) {
    b[0] = 0;
    zt_put_u16(b + 1, static_cast<uint16_t>(count - 256));
  });
}

ZT_Result ZT_File::write_rgba(uint32_t bgra) {
  // Readers below 0.33 take the channels in memory order (B, G, R, A).
  if (target_version() < 33) {
    uint8_t old[4];
    zt_put_u32(old, bgra);
    return write_bytes(4, old);
  }
  // R, G, B, A as one little-endian value: one store.
  const uint32_t rgba =
      ((bgra >> 16) & 0xFFu) | (bgra & 0xFF00u) | ((bgra & 0xFFu) << 16) | (bgra & 0xFF000000u);
  return write_uint32(rgba);
}

ZT_Result ZT_File::write_ascii_rgba(uint32_t bgra) {
  char text[48];
  char* end = text;
  for (const int shift : {16, 8, 0, 24}) {
    if (end != text) *end++ = ',';
    end = zt_put_decimal(end, static_cast<int32_t>((bgra >> shift) & 0xFF));
  }
  return write_bytes(static_cast<int32_t>(end - text), text);
}

ZT_Result ZT_File::write_ascii_int(int32_t value) {
  char text[16];
  return write_bytes(static_cast<int32_t>(zt_put_decimal(text, value) - text), text);
}

ZT_Result ZT_File::write_padded_ascii_int(int32_t value) {
  char text[32];
  zt_sprintf(text, sizeof text, "%011d", value);
  return write_text(text);
}

ZT_Result ZT_File::write_ascii_int16(int16_t value) {
  char text[32];
  zt_sprintf(text, sizeof text, "%6d", value);
  return write_text(text);
}

ZT_Result ZT_File::write_padded_ascii_double(double value) {
  // "%011g" when its six digits give the value back, else the fewest digits that do.
  char text[40];
  for (int precision = 6; precision <= 17; ++precision) {
    if (zt_sprintf(text, sizeof text, "%011.*g", precision, value) < 0) return ZT_Result::Internal_Error;
    if (std::strtod(text, nullptr) == value) break;
  }
  return write_text(text);
}

ZT_Result ZT_File::write_ascii_double(double value) {
  // The format was checked to be one double conversion of bounded width and precision, so it
  // fits the buffer; a decimal comma of the locale becomes a point.
  char text[512];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  if (zt_sprintf(text, sizeof text, m_number_format, value) < 0) return ZT_Result::Internal_Error;
#pragma GCC diagnostic pop
  if (char* comma = std::strchr(text, ',')) *comma = '.';
  return write_text(text);
}

ZT_Result ZT_File::write_ascii_points(int32_t count, const ZT_Logical_Point* points) {
  // "x,y", the points apart by one blank.
  for (int32_t i = 0; i < count; ++i) {
    char text[32];
    char* end = text;
    if (i > 0) *end++ = ' ';
    end = zt_put_decimal(end, points[i].x);
    *end++ = ',';
    end = zt_put_decimal(end, points[i].y);
    ZT_TRY(write_bytes(static_cast<int32_t>(end - text), text));
  }
  return ZT_Result::Ok;
}

ZT_Result ZT_File::write_padded_ascii_point(const ZT_Logical_Point& point) {
  char text[48];
  zt_sprintf(text, sizeof text, "%011d,%011d", point.x, point.y);
  return write_text(text);
}

ZT_Result ZT_File::write_hex(int32_t count, const uint8_t* bytes) {
  for (int32_t i = 0; i < count; ++i) {
    if (i % 30 == 0) {
      ZT_TRY(write_line_start());
      ZT_TRY(write_byte('\t'));
    }
    const uint8_t pair[2] = {static_cast<uint8_t>(hex_digits[bytes[i] >> 4]),
                             static_cast<uint8_t>(hex_digits[bytes[i] & 0xF])};
    ZT_TRY(write_bytes(2, pair));
  }
  return ZT_Result::Ok;
}

namespace {

// A character a bare string cannot hold: a blank, a control character, a parenthesis, a quote,
// a backslash or a brace ends or changes a bare string where the reader meets it.
bool needs_quotes(char c) {
  switch (c) {
    case '\'':
    case '(':
    case ')':
    case '\\':
    case '{':
    case '}':
      return true;
    default:
      return static_cast<uint8_t>(c) <= 0x20;
  }
}

}  // namespace

ZT_Result ZT_File::write_quoted_string(const char* text, bool force_quotes) {
  if (text == nullptr || text[0] == 0) return write_text("''");
  bool bare = !force_quotes && text[0] != '"';
  for (const char* p = text; bare && *p; ++p) bare = !needs_quotes(*p);
  if (bare) return write_text(text);
  // Quoted: a backslash goes before each backslash and quote. A short string goes straight into
  // the output; a long one (or one that finds no room) goes out in runs between the escapes.
  const size_t length = std::strlen(text);
  if (length <= 4096) {
    if (uint8_t* room = output_room(static_cast<int32_t>(2 * length + 2))) {
      uint8_t* out = room;
      *out++ = '\'';
      for (const char* p = text; *p; ++p) {
        if (*p == '\\' || *p == '\'') *out++ = '\\';
        *out++ = static_cast<uint8_t>(*p);
      }
      *out++ = '\'';
      commit_output(static_cast<int32_t>(out - room));
      return ZT_Result::Ok;
    }
  }
  ZT_TRY(write_byte('\''));
  constexpr ptrdiff_t longest_run = 65536;
  const char* run = text;
  for (const char* p = text;; ++p) {
    const bool escaped = *p == '\\' || *p == '\'';
    if (*p == 0 || escaped || p - run == longest_run) {
      if (p > run) ZT_TRY(write_bytes(static_cast<int32_t>(p - run), run));
      if (*p == 0) break;
      if (escaped) ZT_TRY(write_byte('\\'));
      run = p;  // the character itself begins the next run
    }
  }
  return write_byte('\'');
}

ZT_Result ZT_File::write_unicode_string(const char16_t* units) {
  int32_t length = 0;
  while (units && units[length]) ++length;
  if (m_heuristics.allow_binary_data) {
    ZT_TRY(write_byte('{'));
    ZT_TRY(write_int32(length));
    for (int32_t i = 0; i < length; ++i) ZT_TRY(write_uint16(units[i]));
    return write_byte('}');
  }
  ZT_TRY(write_byte('"'));
  for (int32_t i = 0; i < length; ++i) {
    const uint8_t digits[4] = {
        static_cast<uint8_t>(hex_digits[(units[i] >> 12) & 0xF]),
        static_cast<uint8_t>(hex_digits[(units[i] >> 8) & 0xF]),
        static_cast<uint8_t>(hex_digits[(units[i] >> 4) & 0xF]),
        static_cast<uint8_t>(hex_digits[units[i] & 0xF]),
    };
    ZT_TRY(write_bytes(4, digits));
  }
  return write_byte('"');
}

ZT_Result ZT_File::write_text_line_start() {
  ZT_TRY(write_text("\r\n"));
  for (int32_t i = 0; i < m_indentation_level; ++i) ZT_TRY(write_byte(' '));
  return ZT_Result::Ok;
}

ZT_Result ZT_File::write_geometry_line_start() {
  if (m_heuristics.allow_binary_data) return ZT_Result::Ok;
  ZT_TRY(write_text_line_start());
  return write_text("   ");
}
