// The imaging services (stub until the plot path lands).
#include "imaging/ky_image_services.h"

namespace RNZ {

KyImage::KyImage(int width, int height)
    : m_width(width > 0 ? width : 0), m_height(height > 0 ? height : 0),
      m_pixels(static_cast<std::size_t>(m_width) * m_height, 0u) {}

KyImage* KyIntImgServices::createSourceImage(const void*, std::uint64_t, std::uint32_t, std::uint32_t, std::uint32_t,
                                             std::uint32_t, std::uint32_t) {
  return nullptr;
}
void KyIntImgServices::releaseImage(KyImage* image) { delete image; }
bool KyIntImgServices::drawImage(const KyImage*, KyRasterResult&, const KyImageDescription&, double, const int[4], bool) {
  return false;
}
KyImage* KyIntImgServices::makeDrawnImage(const KyImage*, const KyImageDescription&, std::uint8_t, double, double,
                                          double, const int[4], std::uint32_t) {
  return nullptr;
}

KyIntImgServices* getKyIntImgServices() {
  static KyIntImgServices services;
  return &services;
}

}  // namespace RNZ
