// The overlap of two pictures of a page: each picture's dark pixels, and the F1 score of the
// dark pixels of one matched by a dark pixel of the other within two pixels.
#pragma once

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace page_overlap {

struct Mask {
  int width = 0, height = 0;
  std::vector<unsigned char> dark;
  bool at(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height && dark[y * width + x]; }
  size_t count() const {
    size_t n = 0;
    for (unsigned char d : dark) n += d;
    return n;
  }
};

// Dark pixels: luminance below half, over white (transparent pixels count as white).
inline Mask loadMask(const std::filesystem::path& png) {
  Mask m;
  cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
    // Normalise to 32-bit ARGB whatever the file held.
    m.width = cairo_image_surface_get_width(s), m.height = cairo_image_surface_get_height(s);
    cairo_surface_t* argb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, m.width, m.height);
    cairo_t* cr = cairo_create(argb);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(argb);
    const unsigned char* data = cairo_image_surface_get_data(argb);
    int stride = cairo_image_surface_get_stride(argb);
    m.dark.resize(static_cast<size_t>(m.width) * m.height);
    for (int y = 0; y < m.height; ++y)
      for (int x = 0; x < m.width; ++x) {
        uint32_t px = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
        double lum = 0.299 * ((px >> 16) & 0xFF) + 0.587 * ((px >> 8) & 0xFF) + 0.114 * (px & 0xFF);
        m.dark[static_cast<size_t>(y) * m.width + x] = lum < 128;
      }
    cairo_surface_destroy(argb);
  }
  cairo_surface_destroy(s);
  return m;
}

inline Mask crop(const Mask& m, int x0, int y0, int width, int height) {
  Mask out;
  out.width = width, out.height = height;
  out.dark.resize(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) out.dark[static_cast<size_t>(y) * width + x] = m.at(x + x0, y + y0);
  return out;
}

// The share of a's dark pixels that have a dark pixel of b within radius.
inline double matched(const Mask& a, const Mask& b, int radius) {
  size_t total = 0, hit = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      if (!a.at(x, y)) continue;
      ++total;
      bool found = false;
      for (int dy = -radius; dy <= radius && !found; ++dy)
        for (int dx = -radius; dx <= radius && !found; ++dx) found = b.at(x + dx, y + dy);
      hit += found;
    }
  return total ? static_cast<double>(hit) / total : 1.0;
}

inline double overlapScore(const Mask& ours, const Mask& reference) {
  double precision = matched(ours, reference, 2), recall = matched(reference, ours, 2);
  return precision + recall > 0 ? 2 * precision * recall / (precision + recall) : 0;
}

}  // namespace page_overlap
