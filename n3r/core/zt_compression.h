// Compressed blocks of N3R streams: the compressor and decompressor interfaces, the LZ and zlib
// codecs behind them, and the compression marker opcode that opens a block ("{" size code).
// A block's bytes are the codec's output, ended by the codec's own end and a "}".
#pragma once

#include <cstdint>
#include <memory>

#include "core/zt_object.h"

class ZT_File;

// Writes one compressed block: `start` writes the marker, `compress` takes uncompressed bytes,
// `stop` ends the block (its end and "}"). All output goes through the write callback.
class ZT_Compressor {
public:
  explicit ZT_Compressor(ZT_File& file) : m_file(file) {}
  virtual ~ZT_Compressor() = default;
  virtual ZT_Result start() = 0;
  virtual ZT_Result compress(int32_t count, const void* bytes) = 0;
  virtual ZT_Result stop() = 0;
  bool compressing() const { return m_compressing; }

  // An LZ compressor below target version 39, a zlib compressor from 39 on; null without memory.
  static std::unique_ptr<ZT_Compressor> create(ZT_File& file);

protected:
  ZT_File& m_file;
  bool m_compressing = false;
};

// Reads one compressed block through the read callback; `decompress` delivers up to `count`
// bytes and returns Compressed_Block_End when the block's end token has been read.
class ZT_DeCompressor {
public:
  explicit ZT_DeCompressor(ZT_File& file) : m_file(file) {}
  virtual ~ZT_DeCompressor() = default;
  virtual ZT_Result start() = 0;
  virtual ZT_Result decompress(int32_t count, int32_t& got, void* buffer) = 0;

  // zlib for the code 0x0011, LZ for any other; null without memory.
  static std::unique_ptr<ZT_DeCompressor> create(ZT_File& file, int32_t code);

protected:
  ZT_File& m_file;
};

// The marker of a compressed block: "{", int32 size, uint16 code (0x0010 LZ, 0x0011 zlib).
class ZT_Compressed_Data_Moniker
    : public ZT_Object_Of<ZT_Compressed_Data_Moniker, ZT_Id::ZT_Compressed_Data_Moniker,
                          ZT_Object::Compression> {
public:
  explicit ZT_Compressed_Data_Moniker(int32_t code = 0x0011) : m_code(code) {}
  int32_t code() const { return m_code; }
  ZT_Result read(ZT_Opcode& opcode, ZT_File& file) override;
  ZT_Result write(ZT_File& file) override;
  // A block cannot be passed over unread: skipping the marker starts the block as its action does.
  ZT_Result skip_operands(ZT_Opcode& opcode, ZT_File& file) override;
  // Records the block's code in the file; a second marker inside a block is corrupt.
  static ZT_Result default_action(ZT_Compressed_Data_Moniker& moniker, ZT_File& file);

private:
  int32_t m_code;
};
