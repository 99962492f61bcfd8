// The imaging services: source images copied from callers' pixels, drawn images resampled
// (nearest pixel) to the size a plot asks for, and drawing them into a plot result.
#include "imaging/ky_image_services.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace RNZ {

namespace {

// The pixel size a description asks for, else the device rectangle's (x1, y2, x2, y1).
bool targetSize(const KyImageDescription& d, const int deviceRect[4], std::uint64_t& columns,
                std::uint64_t& rows) {
  // An extent of 0x0000000200000003 means 3 columns and 2 rows.
  columns = d.extent & 0xFFFFFFFFu;
  rows = d.extent >> 32;
  // One zero half is enough to drop the extent: both sizes then come from the rectangle.
  if ((columns == 0 || rows == 0) && deviceRect) {
    // The subtraction is done in long long so that far apart int corners cannot overflow. Corners
    // may come in either order and both edges count: x from 10 to 19, or 19 to 10, gives 10
    // columns.
    const long long w = static_cast<long long>(deviceRect[2]) - deviceRect[0];
    const long long h = static_cast<long long>(deviceRect[1]) - deviceRect[3];
    columns = static_cast<std::uint64_t>((w < 0 ? -w : w) + 1);
    rows = static_cast<std::uint64_t>((h < 0 ? -h : h) + 1);
  }
  // With both sides at most 16384, columns * rows * 4 is at most 2^30, which fits the 32-bit
  // byteCount that drawImage stores.
  return columns > 0 && rows > 0 && columns <= kKyImageMaxSide && rows <= kKyImageMaxSide;
}

}  // namespace

KyImage* KyIntImgServices::createSourceImage(const void* bytes, std::uint64_t byteCount, std::uint32_t stride,
                                             std::uint32_t width, std::uint32_t height,
                                             std::uint32_t bitsPerPixel, std::uint32_t) {
  // The last row needs no padding after it: width 3, height 2 and stride 16 need 16 + 12 = 28
  // bytes, not 32. Height 0 is refused before height - 1 is computed, which would wrap.
  if (!bytes || bitsPerPixel != 32 || width == 0 || height == 0 || width > kKyImageMaxSide ||
      height > kKyImageMaxSide || stride < 4ull * width ||
      static_cast<std::uint64_t>(stride) * (height - 1) + 4ull * width > byteCount)
    return nullptr;
  auto* image = new (std::nothrow) KyImage(static_cast<int>(width), static_cast<int>(height));
  if (!image) return nullptr;
  // Copying row by row drops the padding between the caller's rows, as KyImage is packed.
  for (std::uint32_t y = 0; y < height; ++y)
    std::memcpy(image->pixels() + static_cast<std::size_t>(y) * width,
                static_cast<const std::uint8_t*>(bytes) + static_cast<std::size_t>(y) * stride, 4ull * width);
  return image;
}

void KyIntImgServices::releaseImage(KyImage* image) {
  delete image;
}

bool KyIntImgServices::drawImage(const KyImage* drawn, KyRasterResult& result,
                                 const KyImageDescription& description, double, const int deviceRect[4],
                                 bool) {
  std::uint64_t columns = 0, rows = 0;
  if (!drawn || !drawn->isValid() || !targetSize(description, deviceRect, columns, rows)) return false;
  auto* pixels = static_cast<std::uint32_t*>(std::malloc(columns * rows * 4));
  if (!pixels) return false;
  // Integer division picks the source pixel: 4 pixels drawn into 2 columns take 0 and 2, and 2
  // drawn into 4 take 0, 0, 1, 1. As x stays below columns, the index stays below the source
  // width; rows work alike.
  for (std::uint64_t y = 0; y < rows; ++y)
    for (std::uint64_t x = 0; x < columns; ++x)
      pixels[y * columns + x] = drawn->pixel(static_cast<int>(x * drawn->width() / columns),
                                             static_cast<int>(y * drawn->height() / rows));
  // The old block goes only once the new one is filled, so every false return leaves the result as
  // it was. It must be null or come from std::malloc.
  std::free(result.pixels);
  result.pixels = reinterpret_cast<std::uint8_t*>(pixels);
  result.byteCount = static_cast<std::uint32_t>(columns * rows * 4);
  result.extent = columns | rows << 32;
  return true;
}

KyImage* KyIntImgServices::makeDrawnImage(const KyImage* source, const KyImageDescription& description,
                                          std::uint8_t, double, double, double, const int deviceRect[4],
                                          std::uint32_t) {
  std::uint64_t columns = 0, rows = 0;
  if (!source || !source->isValid() || !targetSize(description, deviceRect, columns, rows)) return nullptr;
  // The caller owns the new image and gives it back through releaseImage.
  auto* image = new (std::nothrow) KyImage(static_cast<int>(columns), static_cast<int>(rows));
  if (!image) return nullptr;
  for (std::uint64_t y = 0; y < rows; ++y)
    for (std::uint64_t x = 0; x < columns; ++x)
      image->pixels()[y * columns + x] = source->pixel(static_cast<int>(x * source->width() / columns),
                                                       static_cast<int>(y * source->height() / rows));
  return image;
}

KyIntImgServices* getKyIntImgServices() {
  // Built on the first call and shared by all callers, who must not delete it.
  static KyIntImgServices services;
  return &services;
}

}  // namespace RNZ
