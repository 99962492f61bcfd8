// ZT_Unknown: an opcode of no class the toolkit knows, kept as the bytes it was read from (the
// "(" and name with every operand byte up to the matching ")", or a whole "{" size code ... "}"
// opcode) and written back exactly, so a program that copies a stream keeps what it cannot read.
#pragma once

#include <cstdint>
#include <memory>

#include "core/zt_gathered_bytes.h"
#include "core/zt_object.h"

class ZT_Unknown : public ZT_Object_Of<ZT_Unknown, ZT_Id::ZT_Unknown, ZT_Object::Unrecognised> {
public:
  // The most bytes one opcode may keep.
  static constexpr int32_t max_bytes = 64 * 1024 * 1024;

  // Captures the opcode (skip_operands) and marks it read.
  ZT_Result read(ZT_Opcode& opcode, ZT_File& file) override;
  // Captures the opcode's bytes, resumably: text opcodes to the matching parenthesis (quotes,
  // escapes and "{" size blocks inside them as the file's skip passes them), binary opcodes
  // by their size. Wrong_Opcode_Form for single bytes and the option forms; Unsupported_Format
  // for a binary size of 0; Corrupt_Data for a size too small for the opcode or above
  // max_bytes.
  ZT_Result skip_operands(ZT_Opcode& opcode, ZT_File& file) override;
  // Flushes the pending drawable, then writes the kept bytes uncompressed as they are: no line
  // start, no attribute sync.
  ZT_Result write(ZT_File& file) override;

  const uint8_t* bytes() const { return m_bytes.bytes(); }
  int32_t byte_count() const { return m_bytes.count(); }

  static ZT_Result default_action(ZT_Unknown&, ZT_File&) { return ZT_Result::Ok; }

private:
  ZT_Gathered_Bytes m_bytes{max_bytes};
  int32_t m_stage = 0;  // 0 start, 1 text operands, 2 a size block inside them, 3 binary payload
  bool m_in_quote = false;
  bool m_escape = false;
};
