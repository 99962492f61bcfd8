// The fill attribute: one byte in both stream forms.
#include "opcodes/zt_fill.h"

#include "core/zt_file.h"

// Handles a one-byte opcode whose letter is its whole content, so reading takes nothing more from
// the file.
ZT_Result ZT_Fill::read(ZT_Opcode& opcode, ZT_File& file) {
  if (opcode.form() != ZT_Opcode::Single_Byte) return ZT_Result::Wrong_Opcode_Form;
  uint8_t byte = opcode.token()[0];
  if (byte != 'F' && byte != 'f') return ZT_Result::Wrong_Opcode_Form;
  m_value = byte == 'F';
  read_complete = true;
  return ZT_Result::Ok;
}

ZT_Result ZT_Fill::write(ZT_File& file) {
  ZT_TRY(file.write_prologue());
  ZT_TRY(file.write_line_start());
  return file.write_byte(m_value ? 'F' : 'f');
}

ZT_Result ZT_Fill::default_action(ZT_Fill& fill, ZT_File& file) {
  file.rendition().fill() = fill;
  // Fill and delineate exclude each other here: ZT_Delineate's own action switches the fill off in
  // turn.
  file.rendition().delineate() = ZT_Delineate();
  return ZT_Result::Ok;
}
