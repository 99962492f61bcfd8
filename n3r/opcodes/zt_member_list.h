// The body shared by the definition opcodes that hold member objects (macro definitions and
// overposts): their own words in text, then the member list and the closing parenthesis.
#pragma once

#include "n3r/core/zt_file.h"
#include "n3r/core/zt_object_stream.h"

// Writes the line start, `words()` (the opcode name and its own operands), the member list and
// ")". Drawable merging is off while the members are written; it is switched back on only after
// a successful write.
template <class Words>
ZT_Result zt_write_member_opcode(ZT_Object_Stream& stream, ZT_File& file, Words&& words) {
  const bool merging = file.heuristics().allow_drawable_merging;
  if (merging) {
    file.heuristics().allow_drawable_merging = false;
    (void)file.flush_pending_drawable();  // the writes below report their own failures
  }
  ZT_TRY(file.write_line_start());
  ZT_TRY(words());
  ZT_TRY(stream.write_members(file));
  ZT_TRY(file.write_text(")"));
  file.heuristics().allow_drawable_merging = merging;
  return ZT_Result::Ok;
}

// Reads the member list, when there is one (a stream without members is written without a
// list), and the ")" that closes the owning text opcode. Corrupt_Data when it is missing.
inline ZT_Result zt_read_member_list_and_close(ZT_Object_Stream& stream, ZT_Opcode& opcode, ZT_File& file) {
  uint8_t byte = 0;
  ZT_TRY(file.read(1, &byte));
  if (byte != ')') {
    ZT_TRY(file.unread(byte));
    ZT_TRY(stream.read_members(opcode, file));
    ZT_TRY(file.read(1, &byte));
    if (byte != ')') return ZT_Result::Corrupt_Data;
  }
  file.change_parenthesis_depth(-1);
  return ZT_Result::Ok;
}
