// Comparing a PNG that vexo or the display wrote with a reference drawn directly with cairo:
// the pixels that differ, away from the reference's edges.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace picture_difference {

// The pixel's red, green and blue as 0xRRGGBB.
inline std::uint32_t rgbAt(cairo_surface_t* s, int x, int y) {
  return reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(s) +
                                                y * cairo_image_surface_get_stride(s))[x] &
         0xFFFFFF;
}

// Pixels that differ by more than 10 in a channel, leaving out those within two pixels of an
// edge of the reference (anti-aliasing differs there). Also counts the reference's coloured
// pixels compared, so an empty comparison cannot pass. -1 when the picture cannot be read or is
// not width x height.
inline int differingPixels(const std::string& png, cairo_surface_t* reference, int width, int height,
                           int& compared) {
  cairo_surface_t* picture = cairo_image_surface_create_from_png(png.c_str());
  compared = 0;
  if (cairo_surface_status(picture) != CAIRO_STATUS_SUCCESS ||
      cairo_image_surface_get_width(picture) != width || cairo_image_surface_get_height(picture) != height) {
    cairo_surface_destroy(picture);
    return -1;
  }
  int differing = 0;
  for (int y = 2; y < height - 2; ++y)
    for (int x = 2; x < width - 2; ++x) {
      const std::uint32_t want = rgbAt(reference, x, y);
      bool edge = false;
      for (int dy = -2; dy <= 2 && !edge; ++dy)
        for (int dx = -2; dx <= 2 && !edge; ++dx) edge = rgbAt(reference, x + dx, y + dy) != want;
      if (edge) continue;
      if (want != 0xFFFFFF) ++compared;
      const std::uint32_t got = rgbAt(picture, x, y);
      for (int shift : {0, 8, 16})
        if (std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF)) > 10) {
          ++differing;
          break;
        }
    }
  cairo_surface_destroy(picture);
  return differing;
}

}  // namespace picture_difference
