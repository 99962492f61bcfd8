// Reading helpers of the opcodes that hold other opcodes (block references, directories, GUID
// lists, signature data): the nested opcode of an expected class, and bounded list counts.
#pragma once

#include <cstdint>
#include <memory>

#include "core/zt_opcode.h"
#include "core/zt_result.h"

class ZT_File;

// True when `opcode` is `token` (text) or `code` (extended binary).
bool zt_is_opcode(const ZT_Opcode& opcode, const char* token, uint16_t code);

// Reads the next opcode into `opcode` (made on the first call), resumably; Corrupt_Data when it
// is not `token` or `code`.
ZT_Result zt_read_nested_opcode(ZT_File& file, std::unique_ptr<ZT_Opcode>& opcode, const char* token,
                                uint16_t code);

// A list count: int32 little-endian in binary, a decimal number in text; Corrupt_Data above
// `limit`. Negative counts are left to the caller.
ZT_Result zt_read_list_count(ZT_File& file, bool binary, int32_t limit, int32_t& count);
