// The zlib codec of compressed blocks.
#include "core/zt_zlib_codec.h"

#include <cstring>

#include "core/zt_file.h"
#include "core/zt_preset_dictionary.h"

// A compressor dropped before stop has finished still holds zlib's memory, which is released here.
ZT_ZLib_Compressor::~ZT_ZLib_Compressor() {
  if (m_open) deflateEnd(&m_stream);
}

ZT_Result ZT_ZLib_Compressor::start() {
  ZT_Compressed_Data_Moniker marker;
  ZT_TRY(marker.write(m_file));
  m_compressing = true;
  const int r = deflateInit2(&m_stream, 7, Z_DEFLATED, 15, 9, Z_DEFAULT_STRATEGY);
  if (r != Z_OK) return r == Z_MEM_ERROR ? ZT_Result::Out_Of_Memory : ZT_Result::Internal_Error;
  // Set as soon as zlib holds memory, so that the destructor frees it even if setting the
  // dictionary fails below.
  m_open = true;
  m_stream.next_out = m_output;
  m_stream.avail_out = output_size;
  // zlib takes a preset dictionary before the first deflate call. The decompressor must supply the
  // same bytes and the same size, as the stream carries a checksum of the dictionary that
  // inflateSetDictionary compares.
  if (deflateSetDictionary(&m_stream, zt_preset_dictionary, zt_zlib_dictionary_size) != Z_OK)
    return ZT_Result::Internal_Error;
  return ZT_Result::Ok;
}

// The buffer is handed back to zlib even when count is 0 or the write fails, so m_output starts
// empty after each call.
ZT_Result ZT_ZLib_Compressor::write_output(size_t count) {
  ZT_Result r = count ? m_file.write_output(static_cast<int32_t>(count), m_output) : ZT_Result(ZT_Result::Ok);
  m_stream.next_out = m_output;
  m_stream.avail_out = output_size;
  return r;
}

ZT_Result ZT_ZLib_Compressor::compress(int32_t count, const void* bytes) {
  if (!m_open) return ZT_Result::Internal_Error;
  if (count <= 0) return ZT_Result::Ok;
  m_stream.next_in = const_cast<Bytef*>(static_cast<const Bytef*>(bytes));
  m_stream.avail_in = static_cast<uInt>(count);
  while (m_stream.avail_in > 0) {
    const int r = deflate(&m_stream, Z_NO_FLUSH);
    if (r != Z_OK && r != Z_BUF_ERROR) return ZT_Result::Internal_Error;
    // Output goes to the file when the buffer is full; a smaller rest waits in m_output for a
    // later compress or for stop. Emptying it here also means each deflate call starts with room.
    if (m_stream.avail_out == 0) ZT_TRY(write_output(output_size));
  }
  return ZT_Result::Ok;
}

ZT_Result ZT_ZLib_Compressor::stop() {
  if (!m_open) return ZT_Result::Internal_Error;
  int r = Z_OK;
  do {
    r = deflate(&m_stream, Z_FINISH);
    // Z_OK from Z_FINISH means that more output is pending, so the buffer is emptied and the loop
    // goes on until Z_STREAM_END. With 8000 bytes still free, 192 are written.
    ZT_TRY(write_output(output_size - m_stream.avail_out));
  } while (r == Z_OK);
  m_open = false;
  if (r != Z_STREAM_END || deflateEnd(&m_stream) != Z_OK) return ZT_Result::Internal_Error;
  m_compressing = false;
  const uint8_t brace = '}';
  return m_file.write_output(1, &brace);
}

ZT_ZLib_DeCompressor::~ZT_ZLib_DeCompressor() {
  if (m_open) inflateEnd(&m_stream);
}

ZT_Result ZT_ZLib_DeCompressor::start() {
  m_stream.next_in = m_input;
  // With no input yet, the first inflate makes no progress and reports Z_BUF_ERROR, which is what
  // makes decompress fetch the first piece.
  m_stream.avail_in = 0;
  const int r = inflateInit(&m_stream);
  if (r != Z_OK) return r == Z_MEM_ERROR ? ZT_Result::Out_Of_Memory : ZT_Result::Internal_Error;
  m_open = true;
  return ZT_Result::Ok;
}

ZT_Result ZT_ZLib_DeCompressor::decompress(int32_t count, int32_t& got, void* buffer) {
  got = 0;
  if (count < 1) return ZT_Result::Ok;
  if (!m_open) return ZT_Result::Internal_Error;
  m_stream.next_out = static_cast<Bytef*>(buffer);
  m_stream.avail_out = static_cast<uInt>(count);
  for (;;) {
    const int r = inflate(&m_stream, Z_SYNC_FLUSH);
    got = count - static_cast<int32_t>(m_stream.avail_out);
    switch (r) {
      case Z_OK:
        break;
      // Raised once the stream header has been read; inflate goes on in the next pass of the loop.
      case Z_NEED_DICT:
        if (inflateSetDictionary(&m_stream, zt_preset_dictionary, zt_zlib_dictionary_size) != Z_OK)
          return ZT_Result::Internal_Error;
        break;
      case Z_BUF_ERROR: {
        // The output still has room here, so lack of progress must come from used-up input; input
        // left over means something else went wrong.
        if (m_stream.avail_in != 0) return ZT_Result::Internal_Error;
        int32_t read = 0;
        ZT_Result rr = m_file.read_callback()(m_file, input_size, read, m_input);
        // Bytes already delivered go to the caller first; the shortage is met again on the next
        // call.
        if (rr == ZT_Result::Need_More_Data && got > 0) return ZT_Result::Ok;
        if (rr == ZT_Result::At_End_Of_File && read == 0)
          return got > 0 ? ZT_Result(ZT_Result::Ok)
                         : ZT_Result(ZT_Result::Corrupt_Data);  // a block cut short
        if (rr != ZT_Result::Ok && rr != ZT_Result::At_End_Of_File) return rr;
        if (read <= 0) return got > 0 ? ZT_Result::Ok : ZT_Result::Need_More_Data;
        m_stream.next_in = m_input;
        m_stream.avail_in = static_cast<uInt>(read);
        break;
      }
      case Z_STREAM_END: {
        static_cast<void>(m_file.set_compression_opcode(0));  // ending a block (code 0) cannot fail
        // Noted before inflateEnd. If the stream ends 1000 bytes into a piece of 16384, the other
        // 15384 belong to what follows the block and return to the file.
        const uInt left = m_stream.avail_in;
        const Bytef* rest = m_stream.next_in;
        m_open = false;
        if (inflateEnd(&m_stream) != Z_OK) return ZT_Result::Internal_Error;
        if (left > 0) ZT_TRY(m_file.serve_leftover(static_cast<int32_t>(left), rest));
        // got can be above 0 along with this result, so the caller must take those bytes too.
        return ZT_Result::Compressed_Block_End;
      }
      case Z_MEM_ERROR:
        return ZT_Result::Out_Of_Memory;
      case Z_DATA_ERROR:
        return ZT_Result::Corrupt_Data;
      default:
        return ZT_Result::Internal_Error;
    }
    if (got >= count) return ZT_Result::Ok;
  }
}
