// Nested opcodes and list counts of the container opcodes.
#include "core/zt_nested_opcode.h"

#include <new>

#include "core/zt_file.h"
#include "core/zt_numbers.h"

bool zt_is_opcode(const ZT_Opcode& opcode, const char* token, uint16_t code) {
  // An extended binary opcode is judged by its code alone and a text one by its token alone; an
  // opcode in another form does not match.
  if (opcode.form() == ZT_Opcode::Extended_Binary) return opcode.binary_code() == code;
  return opcode.form() == ZT_Opcode::Extended_ASCII && opcode.is(token);
}

ZT_Result zt_read_nested_opcode(ZT_File& file, std::unique_ptr<ZT_Opcode>& opcode, const char* token,
                                uint16_t code) {
  // The opcode stays with the caller between calls, so the same pointer must be passed again after
  // a wait.
  if (!opcode) {
    opcode.reset(new (std::nothrow) ZT_Opcode());
    if (!opcode) return ZT_Result::Out_Of_Memory;
  }
  ZT_TRY(opcode->read_opcode(file, false));
  return zt_is_opcode(*opcode, token, code) ? ZT_Result::Ok : ZT_Result::Corrupt_Data;
}

ZT_Result zt_read_list_count(ZT_File& file, bool binary, int32_t limit, int32_t& count) {
  if (binary) {
    uint8_t raw[4];
    ZT_TRY(file.read(4, raw));
    count = zt_get_i32(raw);
  } else {
    ZT_TRY(file.read_ascii_int32(count));
  }
  // The limit itself is allowed: with limit 100, 100 passes and 101 fails.
  return count > limit ? ZT_Result::Corrupt_Data : ZT_Result::Ok;
}
