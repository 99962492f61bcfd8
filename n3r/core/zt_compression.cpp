// Compressed blocks: the compression marker and the choice of codec.
#include "n3r/core/zt_compression.h"

#include "n3r/core/zt_file.h"

std::unique_ptr<ZT_Compressor> ZT_Compressor::create(ZT_File& file) {
  return nullptr;
}

std::unique_ptr<ZT_DeCompressor> ZT_DeCompressor::create(ZT_File& file, int32_t code) {
  return nullptr;
}

ZT_Result ZT_Compressed_Data_Moniker::read(ZT_Opcode& opcode, ZT_File& file) {
  read_complete = true;
  return ZT_Result::Ok;
}

ZT_Result ZT_Compressed_Data_Moniker::write(ZT_File& file) {
  return ZT_Result::Not_Supported;
}

ZT_Result ZT_Compressed_Data_Moniker::default_action(ZT_Compressed_Data_Moniker& moniker, ZT_File& file) {
  if (file.compression_opcode() != 0)
    return ZT_Result::Corrupt_Data;
  file.set_compression_opcode(moniker.code());
  return ZT_Result::Ok;
}
