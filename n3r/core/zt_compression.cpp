// Compressed blocks: the compression marker and the choice of codec by version and code.
#include "core/zt_compression.h"

#include <new>

#include "core/zt_file.h"
#include "core/zt_lz_codec.h"
#include "core/zt_zlib_codec.h"

// Chooses the codec for a compressed block and handles the marker that opens it. When writing, the
// marker and the compressor both switch at target version 39, so the code announces the codec that
// follows. When reading, default_action records the code in the file, and the decompressor is
// chosen from a code alone.
std::unique_ptr<ZT_Compressor> ZT_Compressor::create(ZT_File& file) {
  try {
    if (file.target_version() < 39)
      return std::unique_ptr<ZT_Compressor>(new (std::nothrow) ZT_LZ_Compressor(file));
    return std::unique_ptr<ZT_Compressor>(new (std::nothrow) ZT_ZLib_Compressor(file));
  } catch (const ZT_Result&) {
    // A codec constructor that throws a ZT_Result ends as null, the same answer as a failed
    // allocation.
    return nullptr;
  }
}

std::unique_ptr<ZT_DeCompressor> ZT_DeCompressor::create(ZT_File& file, int32_t code) {
  if (code == 0x0011) return std::unique_ptr<ZT_DeCompressor>(new (std::nothrow) ZT_ZLib_DeCompressor(file));
  return std::unique_ptr<ZT_DeCompressor>(new (std::nothrow) ZT_LZ_DeCompressor(file));
}

ZT_Result ZT_Compressed_Data_Moniker::read(ZT_Opcode& opcode, ZT_File& file) {
  if (opcode.form() != ZT_Opcode::Extended_Binary) return ZT_Result::Wrong_Opcode_Form;
  read_complete = true;
  return ZT_Result::Ok;
}

ZT_Result ZT_Compressed_Data_Moniker::write(ZT_File& file) {
  ZT_TRY(file.write_prologue());
  // The four size bytes are written as zero. The code follows low byte first, 0x0010 for target 38
  // and 0x0011 for target 39, whatever m_code holds.
  const uint8_t marker[7] = {'{', 0, 0, 0, 0, static_cast<uint8_t>(file.target_version() < 39 ? 0x10 : 0x11),
                             0};
  return file.write_output(7, marker);
}

ZT_Result ZT_Compressed_Data_Moniker::skip_operands(ZT_Opcode& opcode, ZT_File& file) {
  ZT_TRY(read(opcode, file));
  return default_action(*this, file);
}

ZT_Result ZT_Compressed_Data_Moniker::default_action(ZT_Compressed_Data_Moniker& moniker, ZT_File& file) {
  if (file.compression_opcode() != 0) return ZT_Result::Corrupt_Data;
  return file.set_compression_opcode(moniker.code());
}
