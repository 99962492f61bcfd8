// Group 3X: the run-length code of bitonal rows that bitonal images are written in, built from
// the one-dimensional Modified Huffman tables of ITU-T T.4. Each row is the two bits 0, 0 and
// then runs alternating white and black (white first); no end-of-line codes. Bits are packed
// from the least significant bit of each byte, code words from their most significant bit.
// The encoder is ZT_Image::encode_group3x; this decoder turns the code back into rows for the
// programs that draw such images.
#pragma once

#include <cstdint>
#include <vector>

#include "core/zt_result.h"

// Decodes `rows` rows of `columns` pixels from `size` bytes of group 3X code into bitonal rows
// (one bit a pixel, most significant first, each row on a new byte; 1 is black). Corrupt_Data
// for a code that is not the T.4 table's, a missing row start or a run past the row's end; never
// reads past `size` bytes.
ZT_Result zt_decode_group3x(const uint8_t* code, int32_t size, int32_t rows, int32_t columns,
                            std::vector<uint8_t>& bitonal);

namespace zt_group3x {

struct Code {
  uint16_t value;
  uint8_t length;
};

// The code of a run of `run` pixels of `colour` (0 white, 1 black): terminating codes for
// 0..63, make-up codes for multiples of 64 up to 2560 (from 1792 shared by both colours).
Code code_for(int colour, int32_t run);
// Number of leading bits of `byte`, from the most significant, equal to `colour`.
int leading_bits(uint8_t byte, int colour);

}  // namespace zt_group3x
