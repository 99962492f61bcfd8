// Group 3X encoding of bitonal images (ZT_Image::encode_group3x, ZT_Image::append_code) and its
// decoder, over the T.4 Modified Huffman tables.
#include "opcodes/zt_group3x.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>

#include "opcodes/zt_color.h"
#include "opcodes/zt_image.h"

namespace zt_group3x {
namespace {

// Terminating codes of runs 0..63, white then black.
constexpr Code terminating[2][64] = {
    {{0x35, 8}, {0x07, 6}, {0x07, 4}, {0x08, 4}, {0x0B, 4}, {0x0C, 4}, {0x0E, 4}, {0x0F, 4},
     {0x13, 5}, {0x14, 5}, {0x07, 5}, {0x08, 5}, {0x08, 6}, {0x03, 6}, {0x34, 6}, {0x35, 6},
     {0x2A, 6}, {0x2B, 6}, {0x27, 7}, {0x0C, 7}, {0x08, 7}, {0x17, 7}, {0x03, 7}, {0x04, 7},
     {0x28, 7}, {0x2B, 7}, {0x13, 7}, {0x24, 7}, {0x18, 7}, {0x02, 8}, {0x03, 8}, {0x1A, 8},
     {0x1B, 8}, {0x12, 8}, {0x13, 8}, {0x14, 8}, {0x15, 8}, {0x16, 8}, {0x17, 8}, {0x28, 8},
     {0x29, 8}, {0x2A, 8}, {0x2B, 8}, {0x2C, 8}, {0x2D, 8}, {0x04, 8}, {0x05, 8}, {0x0A, 8},
     {0x0B, 8}, {0x52, 8}, {0x53, 8}, {0x54, 8}, {0x55, 8}, {0x24, 8}, {0x25, 8}, {0x58, 8},
     {0x59, 8}, {0x5A, 8}, {0x5B, 8}, {0x4A, 8}, {0x4B, 8}, {0x32, 8}, {0x33, 8}, {0x34, 8}},
    {{0x37, 10}, {0x02, 3},  {0x03, 2},  {0x02, 2},  {0x03, 3},  {0x03, 4},  {0x02, 4},  {0x03, 5},
     {0x05, 6},  {0x04, 6},  {0x04, 7},  {0x05, 7},  {0x07, 7},  {0x04, 8},  {0x07, 8},  {0x18, 9},
     {0x17, 10}, {0x18, 10}, {0x08, 10}, {0x67, 11}, {0x68, 11}, {0x6C, 11}, {0x37, 11}, {0x28, 11},
     {0x17, 11}, {0x18, 11}, {0xCA, 12}, {0xCB, 12}, {0xCC, 12}, {0xCD, 12}, {0x68, 12}, {0x69, 12},
     {0x6A, 12}, {0x6B, 12}, {0xD2, 12}, {0xD3, 12}, {0xD4, 12}, {0xD5, 12}, {0xD6, 12}, {0xD7, 12},
     {0x6C, 12}, {0x6D, 12}, {0xDA, 12}, {0xDB, 12}, {0x54, 12}, {0x55, 12}, {0x56, 12}, {0x57, 12},
     {0x64, 12}, {0x65, 12}, {0x52, 12}, {0x53, 12}, {0x24, 12}, {0x37, 12}, {0x38, 12}, {0x27, 12},
     {0x28, 12}, {0x58, 12}, {0x59, 12}, {0x2B, 12}, {0x2C, 12}, {0x5A, 12}, {0x66, 12}, {0x67, 12}},
};

// Make-up codes of 64, 128 ... 1728, white then black.
constexpr Code make_up[2][27] = {
    {{0x1B, 5}, {0x12, 5}, {0x17, 6}, {0x37, 7}, {0x36, 8}, {0x37, 8}, {0x64, 8}, {0x65, 8}, {0x68, 8},
     {0x67, 8}, {0xCC, 9}, {0xCD, 9}, {0xD2, 9}, {0xD3, 9}, {0xD4, 9}, {0xD5, 9}, {0xD6, 9}, {0xD7, 9},
     {0xD8, 9}, {0xD9, 9}, {0xDA, 9}, {0xDB, 9}, {0x98, 9}, {0x99, 9}, {0x9A, 9}, {0x18, 6}, {0x9B, 9}},
    {{0x0F, 10}, {0xC8, 12}, {0xC9, 12}, {0x5B, 12}, {0x33, 12}, {0x34, 12}, {0x35, 12},
     {0x6C, 13}, {0x6D, 13}, {0x4A, 13}, {0x4B, 13}, {0x4C, 13}, {0x4D, 13}, {0x72, 13},
     {0x73, 13}, {0x74, 13}, {0x75, 13}, {0x76, 13}, {0x77, 13}, {0x52, 13}, {0x53, 13},
     {0x54, 13}, {0x55, 13}, {0x5A, 13}, {0x5B, 13}, {0x64, 13}, {0x65, 13}},
};

// Extended make-up codes of 1792 ... 2560, shared by both colours.
constexpr Code extended[13] = {{0x08, 11}, {0x0C, 11}, {0x0D, 11}, {0x12, 12}, {0x13, 12},
                               {0x14, 12}, {0x15, 12}, {0x16, 12}, {0x17, 12}, {0x1C, 12},
                               {0x1D, 12}, {0x1E, 12}, {0x1F, 12}};

// Built at compile time: for each byte value, the length of its leading run of white (index 0) and
// of black (index 1), counted from bit 7 down. The first pixel has one colour, so one of the two
// counts is zero: 0x1F, binary 00011111, gives 3 for white and 0 for black, and 0xFF gives 0 and
// 8.
constexpr std::array<std::array<uint8_t, 2>, 256> make_leading_table() {
  std::array<std::array<uint8_t, 2>, 256> table{};
  for (int b = 0; b < 256; ++b)
    for (int colour = 0; colour < 2; ++colour) {
      int n = 0;
      while (n < 8 && ((b >> (7 - n)) & 1) == colour) ++n;
      table[b][colour] = static_cast<uint8_t>(n);
    }
  return table;
}

constexpr auto leading_table = make_leading_table();

}  // namespace

Code code_for(int colour, int32_t run) {
  // The three tables meet without gaps: runs below 64 index directly, 64 to 1728 use run / 64 - 1
  // (128 gives slot 1), and 1792 to 2560 use run / 64 - 28 (slots 0 to 12). The division drops a
  // remainder, so a caller with a run of 130 must send 128 and then 2. Longer runs are clamped to
  // 2560, and run must not be negative.
  if (run < 64) return terminating[colour][run];
  if (run <= 1728) return make_up[colour][run / 64 - 1];
  return extended[std::min<int32_t>(run, 2560) / 64 - 28];
}

int leading_bits(uint8_t byte, int colour) {
  return leading_table[byte][colour];
}

}  // namespace zt_group3x

// ---- encoder ----

ZT_Result ZT_Image::append_code(uint32_t value, int32_t length) {
  // A code has at most 13 bits and may start at bit 7 of the current byte, so it touches at most
  // three bytes. Growing before the loop means no bit is written past the buffer.
  if (data_size + 3 >= encoder_capacity) {
    const int32_t grown = encoder_capacity + 65535;
    // The trailing parentheses zero the buffer. The loop below only sets one bits and skips zero
    // bits, so stale contents would corrupt the code.
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[static_cast<size_t>(grown)]());
    if (!buffer) return ZT_Result::Out_Of_Memory;
    // Copying comes before m_owned_data is replaced, because that assignment frees the old buffer.
    // With a capacity of zero there is nothing to keep.
    if (encoder_capacity > 0) std::memcpy(buffer.get(), data, static_cast<size_t>(encoder_capacity));
    m_owned_data = std::move(buffer);
    data = m_owned_data.get();
    encoder_capacity = grown;
    m_data_capacity = grown;
  }
  // The code goes out from its highest bit while each byte fills from bit 0 upward. Code 0x07 of
  // length 4 (0111) at position 0 sets bits 1, 2 and 3, giving the byte 0x0E. The position and
  // data_size carry over between calls, so codes follow one another without padding.
  for (int32_t k = length - 1; k >= 0; --k) {
    if ((value >> k) & 1u)
      data[data_size] = static_cast<uint8_t>(data[data_size] | (1u << encoder_bit_position));
    if (++encoder_bit_position == 8) {
      encoder_bit_position = 0;
      ++data_size;
    }
  }
  return ZT_Result::Ok;
}

ZT_Result ZT_Image::encode_group3x() {
  using namespace zt_group3x;
  // An image that is already encoded is left alone, so writing the same object twice does not
  // encode it twice.
  if (format == Group3X) return ZT_Result::Ok;
  if (format != Bitonal || color_map == nullptr || color_map->count() != 2) return ZT_Result::Not_Supported;
  if (data_size == 0 || data == nullptr) return ZT_Result::Corrupt_Data;
  const int32_t row_bytes = (columns + 7) / 8;
  // The rows are read byte by byte: data shorter than the picture is refused, not overrun.
  if (int64_t{row_bytes} * rows > data_size) return ZT_Result::Corrupt_Data;
  // The old pixels must outlive the new output. Moving the unique_ptr does not move the bytes, so
  // source stays valid, while m_owned_data becomes free for the encoder's buffer. If m_owned_data
  // was empty, source still names the bytes that data pointed to.
  const uint8_t* source = data;
  std::unique_ptr<uint8_t[]> source_owned = std::move(m_owned_data);
  data = nullptr;
  data_size = 0;
  encoder_bit_position = 0;
  // A first guess of 24 percent of the bitonal size: 1000 by 1000 pixels are 125000 bytes and give
  // about 30000. It may be too small, or even zero for a tiny picture, since append_code enlarges
  // the buffer on demand.
  encoder_capacity =
      static_cast<int32_t>(static_cast<float>(rows) * static_cast<float>(columns) * 0.125f * 0.2f * 1.2f);
  std::unique_ptr<uint8_t[]> output(new (std::nothrow)
                                        uint8_t[static_cast<size_t>(std::max(encoder_capacity, 1))]());
  if (!output) return ZT_Result::Out_Of_Memory;
  m_owned_data = std::move(output);
  data = m_owned_data.get();
  m_data_capacity = encoder_capacity;
  auto append = [this](const Code& code) { return append_code(code.value, code.length); };
  for (int32_t row = 0; row < rows; ++row) {
    // The two zero bits that open a row. The decoder checks them, and they follow the previous
    // row's last code directly, without byte alignment.
    ZT_TRY(append_code(0, 2));
    const uint8_t* next = source + int64_t{row} * row_bytes;
    // These two carry the unread part of a source byte from one run to the next. They restart with
    // each row because source rows begin on a byte boundary.
    uint8_t current = 0;
    int bits_left = 0;
    int32_t pixels_left = columns;
    int colour = 0;
    while (pixels_left > 0) {
      int32_t run = 0;
      for (;;) {
        if (bits_left == 0) {
          current = *next++;
          bits_left = 8;
        }
        int n = leading_bits(current, colour);
        // The byte starts with the other colour, so the run ends here. A row that begins with
        // black therefore yields a white run of 0, which is still coded to keep the colours
        // alternating.
        if (n == 0) break;
        // Limiting to bits_left ignores the zeros shifted in below, which would count as white.
        // Limiting to pixels_left ignores the padding at the row's end.
        n = std::min({n, bits_left, static_cast<int>(std::min<int32_t>(pixels_left, 8))});
        run += n;
        bits_left -= n;
        pixels_left -= n;
        if (bits_left > 0) {
          current = static_cast<uint8_t>(current << n);
          break;
        }
        // Without this test a run that ends with the row on a byte boundary would fetch a byte of
        // the next row.
        if (pixels_left == 0) break;
      }
      // Long runs are split: 5000 becomes 2560, then the make-up code 2432, then the terminating
      // code 8.
      while (run >= 2560) {
        ZT_TRY(append(code_for(colour, 2560)));
        run -= 2560;
      }
      if (run >= 64) {
        const int32_t make = 64 * (run / 64);
        ZT_TRY(append(code_for(colour, make)));
        run -= make;
      }
      // A run that ends the row on a multiple of 64 gets no terminating code. The decoder stops at
      // the full width in the same way, so both conditions must change together.
      if (!(pixels_left == 0 && run == 0)) ZT_TRY(append(code_for(colour, run)));
      colour ^= 1;
    }
  }
  // Until here data_size was the index of the byte being filled; a partly used last byte now
  // counts as data.
  if (encoder_bit_position != 0) ++data_size;
  format = Group3X;
  return ZT_Result::Ok;
}

// ---- decoder ----

ZT_Result zt_decode_group3x(const uint8_t* code, int32_t size, int32_t rows, int32_t columns,
                            std::vector<uint8_t>& bitonal) {
  using namespace zt_group3x;
  if (rows < 0 || columns < 0 || size < 0 || (size > 0 && code == nullptr)) return ZT_Result::Corrupt_Data;
  const int32_t row_bytes = (columns + 7) / 8;
  // Every pixel starts white, so only black runs need painting. On a later failure the vector
  // keeps the rows decoded so far.
  bitonal.assign(static_cast<size_t>(row_bytes) * static_cast<size_t>(rows), 0);
  const int64_t total_bits = int64_t{size} * 8;
  int64_t at = 0;
  auto bit = [&](int& out) {
    if (at >= total_bits) return false;
    // Takes bits from the lowest of each byte, the order in which append_code stores them.
    out = (code[at / 8] >> (at % 8)) & 1;
    ++at;
    return true;
  };
  for (int32_t row = 0; row < rows; ++row) {
    int b0 = 0, b1 = 0;
    if (!bit(b0) || !bit(b1) || b0 != 0 || b1 != 0) return ZT_Result::Corrupt_Data;
    int32_t x = 0;
    int colour = 0;
    while (x < columns) {
      int32_t run = 0;
      for (;;) {
        // One code word of this colour, matched as its bits arrive.
        uint32_t value = 0;
        int32_t length = 0, found = -1;
        bool terminating_code = false;
        while (found < 0) {
          int b = 0;
          // No table code is longer than 13 bits, so a word still unmatched at that length cannot
          // become valid.
          if (length == 13 || !bit(b)) return ZT_Result::Corrupt_Data;
          value = (value << 1) | static_cast<uint32_t>(b);
          ++length;
          for (int32_t r = 0; r < 64 && found < 0; ++r) {
            const Code c = code_for(colour, r);
            // Length is compared as well as value, since values repeat at different lengths: for
            // white, 0x07 is 4 bits for run 2 and 5 bits for run 10.
            if (c.length == length && c.value == value) found = r, terminating_code = true;
          }
          for (int32_t r = 64; r <= 2560 && found < 0; r += 64) {
            const Code c = code_for(colour, r);
            if (c.length == length && c.value == value) found = r;
          }
        }
        run += found;
        // Checked after each code word, so a chain of make-up codes is stopped before run can grow
        // far beyond the row.
        if (int64_t{x} + run > columns) return ZT_Result::Corrupt_Data;
        // Make-up codes add up until a terminating code arrives, except at the full width, where
        // the encoder sends none.
        if (terminating_code || x + run == columns) break;
      }
      if (colour == 1)
        for (int32_t i = x; i < x + run; ++i)
          bitonal[static_cast<size_t>(row) * row_bytes + i / 8] |= static_cast<uint8_t>(0x80u >> (i % 8));
      x += run;
      colour ^= 1;
    }
  }
  return ZT_Result::Ok;
}
