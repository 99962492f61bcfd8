// KyImage: a 32-bit image of the imaging services (pixels 0xAARRGGBB, rows top to bottom,
// packed), and PNG files read into and written from one through libpng. Source images hold
// pixels handed over by a caller; drawn images are source images resampled for a device.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace RNZ {

class KyImage {
public:
  KyImage() = default;
  KyImage(int width, int height);  // every pixel 0 (transparent black)
  virtual ~KyImage() = default;

  int width() const { return m_width; }
  int height() const { return m_height; }
  std::uint32_t* pixels() { return m_pixels.data(); }
  const std::uint32_t* pixels() const { return m_pixels.data(); }
  std::uint32_t pixel(int x, int y) const { return m_pixels[static_cast<std::size_t>(y) * m_width + x]; }
  // 14: true when the image has pixels (width and height above 0).
  virtual bool isValid() const { return m_width > 0 && m_height > 0; }

private:
  int m_width = 0;
  int m_height = 0;
  std::vector<std::uint32_t> m_pixels;
};

// Largest image the services make or read: 16384 x 16384 pixels and 256 MiB of pixels.
inline constexpr int kKyImageMaxSide = 16384;
inline constexpr std::uint64_t kKyImageMaxBytes = 256ull << 20;

// Reads a PNG held in memory (any bit depth and colour type, converted to 8-bit RGBA). False,
// with the reason in `error`, for anything that is not a readable PNG within the limits.
bool kyReadPng(const std::uint8_t* bytes, std::size_t size, KyImage& image, std::string& error);
// Writes the image as an 8-bit RGBA PNG into `out`; false with the reason in `error`.
bool kyWritePng(const KyImage& image, std::vector<std::uint8_t>& out, std::string& error);

}  // namespace RNZ
