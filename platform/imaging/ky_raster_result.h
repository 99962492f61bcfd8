// The plot image exchange between the printer toolkit and its raster callbacks: what the toolkit
// tells a callback about a placeholder image being plotted, and the block of pixels the callback
// answers with (the image services' drawImage fills one).
#pragma once

#include <cstdint>

namespace RNZ {

// What the toolkit tells a plot's raster callback about a placeholder image being plotted.
struct KyImageDescription {
  std::uint32_t colorKind = 0;                 // 0 no transparent colour, 1 palette entry, other: `color`
  std::uint16_t paletteIndex = 0;              // the palette entry of colour kind 1
  std::uint32_t imageId = 0;                   // the image's identifier in its stream
  std::uint8_t color[3] = {};                  // blue, green, red of the transparent colour
  const std::uint8_t (*palette)[3] = nullptr;  // the image's palette (entries of three bytes)
  std::uint32_t paletteCount = 0;
  double scale = 1.0;                                 // plot pixels per device pixel
  double transform[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // N3R units to device pixels, row by row
  std::uint64_t extent = 0;                           // device pixels of the image: columns | rows << 32
};

// What a plot's raster callback returns: a block of pixels (0xAARRGGBB words, rows top to
// bottom, 4 x columns bytes apart, `extent` as in the description; allocated with std::malloc,
// as the image services' drawImage does) that the toolkit paints over the image's device
// rectangle when its extent and size match. Owned by the callback's side; the toolkit hands it
// to the free callback once painted.
struct KyRasterResult {
  std::uint8_t* pixels = nullptr;
  std::uint32_t byteCount = 0;
  std::uint64_t extent = 0;
  std::uint64_t scale = 0x10000;  // 16.16 fixed point
  std::uint32_t format = 6;       // 6: 32-bit pixels
};

}  // namespace RNZ
