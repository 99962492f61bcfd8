// PNG reading and writing through libpng's simplified API, bounded by the imaging limits.
#include "imaging/ky_image.h"

#include <png.h>

#include <cstring>

namespace RNZ {

// Sizes below zero become 0 before the product is taken, so KyImage(-3, 5) has width 0, height 5,
// no pixels, and isValid() is false. m_pixels reads the clamped members, which works because it is
// declared after them.
KyImage::KyImage(int width, int height)
    : m_width(width > 0 ? width : 0),
      m_height(height > 0 ? height : 0),
      m_pixels(static_cast<std::size_t>(m_width) * m_height, 0u) {}

bool kyReadPng(const std::uint8_t* bytes, std::size_t size, KyImage& image, std::string& error) {
  image = KyImage();
  // The size test must come first, since png_sig_cmp reads 8 bytes.
  if (!bytes || size < 8 || png_sig_cmp(bytes, 0, 8) != 0) {
    error = "not a PNG image";
    return false;
  }
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  // This call reads only the header, so the limits below are checked before any pixel memory is
  // allocated.
  if (!png_image_begin_read_from_memory(&png, bytes, size)) {
    error = std::string("the PNG image cannot be read: ") + png.message;
    png_image_free(&png);
    return false;
  }
  // The cast keeps the byte count in 64 bits: 8192 x 8192 gives exactly 256 MiB and passes, while
  // 16384 x 16384 gives 1 GiB and fails.
  if (png.width == 0 || png.height == 0 || png.width > kKyImageMaxSide || png.height > kKyImageMaxSide ||
      static_cast<std::uint64_t>(png.width) * png.height * 4 > kKyImageMaxBytes) {
    error = "the PNG image is larger than " + std::to_string(kKyImageMaxSide) + " pixels a side";
    png_image_free(&png);
    return false;
  }
  png.format = PNG_FORMAT_BGRA;  // 32-bit words 0xAARRGGBB in memory order
  KyImage result(static_cast<int>(png.width), static_cast<int>(png.height));
  // Row stride 0 means packed rows, as KyImage stores them. Decoding into a local leaves `image`
  // empty when the data is damaged.
  if (!png_image_finish_read(&png, nullptr, result.pixels(), 0, nullptr)) {
    error = std::string("the PNG image is damaged: ") + png.message;
    png_image_free(&png);
    return false;
  }
  image = std::move(result);
  return true;
}

bool kyWritePng(const KyImage& image, std::vector<std::uint8_t>& out, std::string& error) {
  out.clear();
  if (!image.isValid()) {
    error = "an empty image cannot be written";
    return false;
  }
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width());
  png.height = static_cast<png_uint_32>(image.height());
  png.format = PNG_FORMAT_BGRA;
  png_alloc_size_t size = 0;
  // With no buffer, the call only computes the size that the second call needs.
  if (!png_image_write_to_memory(&png, nullptr, &size, 0, image.pixels(), 0, nullptr)) {
    error = std::string("the PNG image cannot be written: ") + png.message;
    return false;
  }
  out.resize(size);
  if (!png_image_write_to_memory(&png, out.data(), &size, 0, image.pixels(), 0, nullptr)) {
    error = std::string("the PNG image cannot be written: ") + png.message;
    out.clear();
    return false;
  }
  out.resize(size);
  return true;
}

}  // namespace RNZ
