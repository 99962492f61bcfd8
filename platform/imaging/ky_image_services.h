// The imaging services the module's plot callbacks use: source images over a caller's 32-bit
// pixels, drawn images resampled to a device rectangle, and drawing a drawn image into the
// toolkit's plot result. getKyIntImgServices gives the process's one instance. Operations are
// declared in the order of the services' interface; the number in front of each is its position.
#pragma once

#include <cstdint>

#include "imaging/ky_image.h"
#include "imaging/ky_raster_result.h"

namespace RNZ {

class KyIntImgServices {
public:
  virtual ~KyIntImgServices() = default;
  // 5: a source image copied from `bytes` (`byteCount` bytes, rows `stride` bytes apart, top
  // row first) of width x height pixels at `bitsPerPixel` (32 only); `flags` is accepted as
  // callers pass it (0). Null when the arguments do not describe pixels inside the bytes.
  virtual KyImage* createSourceImage(const void* bytes, std::uint64_t byteCount, std::uint32_t stride,
                                     std::uint32_t width, std::uint32_t height, std::uint32_t bitsPerPixel,
                                     std::uint32_t flags);
  // 8: releases an image made by the services (null is allowed).
  virtual void releaseImage(KyImage* image);
  // 26: draws the drawn image into the plot result: its pixels, scaled to the result's extent
  // (columns | rows << 32), replace the result's block (freed with std::free by the result's
  // owner). `deviceRect` is (x1, y2, x2, y1) of the image on the device; the image scale and
  // the flag are accepted as callers pass them. False when there is nothing to draw or no memory.
  virtual bool drawImage(const KyImage* drawn, KyRasterResult& result, const KyImageDescription& description,
                         double imageScale, const int deviceRect[4], bool flag);
  // 27: a drawn image: the source resampled (nearest pixel) to the description's extent, or
  // to the device rectangle's size when the description gives none. `option`, the two factors
  // and `flags` are accepted as callers pass them. Null when the size is empty or too large.
  virtual KyImage* makeDrawnImage(const KyImage* source, const KyImageDescription& description,
                                  std::uint8_t option, double factorX, double factorY, double imageScale,
                                  const int deviceRect[4], std::uint32_t flags);
};

KyIntImgServices* getKyIntImgServices();

}  // namespace RNZ
