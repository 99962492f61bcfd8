// The body shared by the definition opcodes that hold member objects (macro definitions and
// overposts): their own words in text, then the member list and the closing parenthesis.
#pragma once

#include "core/zt_file.h"
#include "core/zt_object_stream.h"

// The first test of the writers of member opcodes: lists nested deeper than a reader takes are
// refused (Not_Supported) before anything is written, attributes included.
inline ZT_Result zt_check_member_nesting(const ZT_Object_Stream& stream, ZT_File& file) {
  if (file.member_list_depth() + stream.list_depth() > ZT_Object_Stream::max_nesting_depth)
    return ZT_Result::Not_Supported;
  return ZT_Result::Ok;
}

// Writes the line start, `words()` (the opcode name and its own operands), the member list and
// ")". Drawable merging is off while the members are written; it is switched back on only after
// a successful write.
template <class Words>
ZT_Result zt_write_member_opcode(ZT_Object_Stream& stream, ZT_File& file, Words&& words) {
  const bool merging = file.heuristics().allow_drawable_merging;
  if (merging) {
    file.heuristics().allow_drawable_merging = false;
    (void)file.dump_pending_drawable();  // the writes below report their own failures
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
// Resumable: `stage` keeps the step (0 the first byte, 1 the list, 2 the closing byte).
inline ZT_Result zt_read_member_list_and_close(ZT_Object_Stream& stream, ZT_Opcode& opcode, ZT_File& file,
                                               int32_t& stage) {
  uint8_t byte = 0;
  switch (stage) {
    case 0:
      ZT_TRY(file.read(1, &byte));
      if (byte == ')') break;
      ZT_TRY(file.unread(byte));
      stage = 1;
      [[fallthrough]];
    case 1:
      ZT_TRY(stream.read_members(opcode, file));
      stage = 2;
      [[fallthrough]];
    case 2:
      ZT_TRY(file.read(1, &byte));
      if (byte != ')') return ZT_Result::Corrupt_Data;
      break;
    default:
      return ZT_Result::Internal_Error;
  }
  stage = 0;
  file.change_parenthesis_depth(-1);
  return ZT_Result::Ok;
}
