// The operand skip of the classes whose opcodes are not read yet.
#include "n3r/opcodes/zt_unbuilt.h"

#include "n3r/core/zt_file.h"

ZT_Result zt_skip_unbuilt_operands(ZT_Object& object, ZT_Opcode& opcode, ZT_File& file) {
  switch (opcode.form()) {
    case ZT_Opcode::Extended_ASCII:
      ZT_TRY(opcode.skip_to_closing_paren(file));
      break;
    case ZT_Opcode::Extended_Binary: {
      // The size counts every byte after the size field; the code is already read.
      const int32_t size = opcode.binary_size();
      if (size < 2)
        return ZT_Result::Corrupt_Data;
      ZT_TRY(file.skip(size - 2));
      break;
    }
    default:
      return ZT_Result::Wrong_Opcode_Form;
  }
  object.read_complete = true;
  return ZT_Result::Ok;
}
