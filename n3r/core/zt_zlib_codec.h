// The zlib codec of compressed blocks (target versions 39 and later): one deflate stream per
// block, primed with the first 11,476 bytes of the preset dictionary, fed in the large pieces the
// file gathers and written in pieces of 8,192 bytes; the reader inflates it and hands any bytes
// read past its end back to the file.
#pragma once

#include <zlib.h>

#include "core/zt_compression.h"

class ZT_ZLib_Compressor : public ZT_Compressor {
public:
  static constexpr int output_size = 8192;
  explicit ZT_ZLib_Compressor(ZT_File& file) : ZT_Compressor(file) {}
  ~ZT_ZLib_Compressor() override;
  // Writes the marker and opens the deflate stream (level 7, window 15, memory level 9).
  ZT_Result start() override;
  ZT_Result compress(int32_t count, const void* bytes) override;
  // Finishes the deflate stream and writes "}".
  ZT_Result stop() override;

private:
  ZT_Result write_output(size_t count);
  z_stream m_stream{};
  bool m_open = false;
  unsigned char m_output[output_size];
};

class ZT_ZLib_DeCompressor : public ZT_DeCompressor {
public:
  static constexpr int input_size = 16384;
  explicit ZT_ZLib_DeCompressor(ZT_File& file) : ZT_DeCompressor(file) {}
  ~ZT_ZLib_DeCompressor() override;
  ZT_Result start() override;
  // Delivers up to `count` bytes; Compressed_Block_End after the deflate stream's end, with the
  // bytes read past it served again by the file. A block cut short by the end of the file is
  // Corrupt_Data.
  ZT_Result decompress(int32_t count, int32_t& got, void* buffer) override;

private:
  z_stream m_stream{};
  bool m_open = false;
  unsigned char m_input[input_size];
};
