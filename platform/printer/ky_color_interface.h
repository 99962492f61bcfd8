// RNZ::KyColorInterface: how the owner of a paint adjusts the colours the printer toolkit paints
// with and learns which colours a sheet uses. Colours are 32-bit words whose bytes are, in
// memory order, blue, green, red and alpha (0xAARRGGBB).
#pragma once

#include <cstdint>

namespace RNZ {

class KyColorInterface {
public:
  // 0: the colour to paint in place of `color`; the same value is stored in `adjusted`.
  virtual std::uint32_t getAdjustedColor(std::uint32_t color, std::uint32_t& adjusted) = 0;
  // 1: told once per colour of the sheet (see the toolkit's enumerateColors); the answer is
  // the callee's own (true: the colour was not counted).
  virtual bool addSheetColor(std::uint32_t color) = 0;
  virtual ~KyColorInterface() = default;  // 2
};

}  // namespace RNZ
