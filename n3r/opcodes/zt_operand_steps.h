// The resumable shape shared by the attribute and option readers whose text form is one
// operand: skip the blanks, read the operand, skip to the closing parenthesis.
#pragma once

#include "core/zt_file.h"
#include "core/zt_opcode.h"

// Runs the three steps from `stage` on; a step that fails keeps its stage, so the next call
// repeats it. `read_operand` is called once the blanks are behind; stage is 0 again on success.
template <class Step>
ZT_Result zt_read_single_operand(int32_t& stage, ZT_Opcode& opcode, ZT_File& file, Step&& read_operand) {
  switch (stage) {
    default:  // no such stage
      return ZT_Result::Internal_Error;
      ZT_STAGE(stage, 0, file.skip_blanks())
      ZT_STAGE(stage, 1, read_operand())
      ZT_STAGE(stage, 2, opcode.skip_to_closing_paren(file))
  }
  stage = 0;
  return ZT_Result::Ok;
}
