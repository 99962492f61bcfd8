// Stream header and end marker.
#include "core/zt_header.h"

#include "core/zt_file.h"

namespace {

// Reads and writes the version header and the end marker of a stream. Reading the header records
// the version in the drawing info and, for early versions, replaces the colour map; writing it
// prepares the renditions for the target version first and then sends twelve bytes. The end marker
// carries no operands, so reading it is the same as skipping it.
bool is_digit(uint8_t c) {
  return c >= '0' && c <= '9';
}

}  // namespace

ZT_Result ZT_TVQ_Header::read(ZT_Opcode& opcode, ZT_File& file) {
  uint8_t v[6];
  ZT_TRY(file.read(6, v));
  if (!is_digit(v[0]) || !is_digit(v[1]) || v[2] != '.' || !is_digit(v[3]) || !is_digit(v[4]) || v[5] != ')')
    return ZT_Result::Not_A_Stream;
  ZT_Drawing_Info& info = file.rendition().drawing_info();
  // "06.01" gives major 6 and minor 1.
  info.stream_major = 10 * (v[0] - '0') + (v[1] - '0');
  info.stream_minor = 10 * (v[3] - '0') + (v[4] - '0');
  // The ")" was consumed among the six bytes above, so the nesting depth has to be lowered here.
  file.change_parenthesis_depth(-1);
  // Streams before 0.38 index the legacy palette.
  if (file.stream_version() < 38) {
    // The colour map reports failure by throwing a ZT_Result, which is turned back into a return
    // value.
    try {
      file.rendition().color_map() = ZT_Color_Map(file.stream_version());
    } catch (const ZT_Result& failure) {
      return failure;
    }
  }
  // Set before the mismatch test, so the header counts as read even when that result is returned.
  read_complete = true;
  if (!file.heuristics().n3r_header && file.stream_version() >= 600)
    return ZT_Result::Header_Version_Mismatch;
  return ZT_Result::Ok;
}

ZT_Result ZT_TVQ_Header::skip_operands(ZT_Opcode& opcode, ZT_File& file) {
  ZT_TRY(opcode.skip_to_closing_paren(file));
  read_complete = true;
  return ZT_Result::Ok;
}

ZT_Result ZT_TVQ_Header::write(ZT_File& file) {
  // A pending drawable goes out first, before the renditions it may depend on are replaced below.
  ZT_TRY(file.dump_pending_drawable());
  const int32_t v = file.target_version();
  if (v < 42) {
    ZT_String name;
    ZT_TRY(name.set_from_ascii(14, "undefined_font"));
    file.rendition().font() = ZT_Font(name);
    ZT_TRY(name.set_from_ascii(7, "courier"));
    file.target_rendition().font() = ZT_Font(name);
  }
  // Readers below 0.38 index the legacy palette: indexed colours are chosen against it too.
  if (v < 38) {
    try {
      file.rendition().color_map() = ZT_Color_Map(v);
      file.target_rendition().color_map() = ZT_Color_Map(v);
    } catch (const ZT_Result& failure) {
      return failure;
    }
  }
  char text[13];
  const char* kind = v < 600 ? "(TVQ V" : "(N3R V";
  for (int i = 0; i < 6; ++i) text[i] = kind[i];
  // The version is written as four decimal digits: 601 becomes "06.01". The terminating zero in
  // text[12] is not sent.
  text[6] = static_cast<char>('0' + (v / 1000) % 10);
  text[7] = static_cast<char>('0' + (v / 100) % 10);
  text[8] = '.';
  text[9] = static_cast<char>('0' + (v / 10) % 10);
  text[10] = static_cast<char>('0' + v % 10);
  text[11] = ')';
  text[12] = 0;
  // The header reaches the stream at once: the stream is known as N3R from the start.
  ZT_TRY(file.write(12, text));
  return file.flush_output();
}

ZT_Result ZT_End_Of_TVQ::read(ZT_Opcode& opcode, ZT_File& file) {
  return skip_operands(opcode, file);
}

ZT_Result ZT_End_Of_TVQ::skip_operands(ZT_Opcode& opcode, ZT_File& file) {
  ZT_TRY(opcode.skip_to_closing_paren(file));
  read_complete = true;
  return ZT_Result::Ok;
}

ZT_Result ZT_End_Of_TVQ::write(ZT_File& file) {
  ZT_TRY(file.write_prologue());
  ZT_TRY(file.write_line_start());
  return file.write_text("(EndOfTVQ)\r\n");
}
