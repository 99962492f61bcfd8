// Colours: the standard 256-colour palette, index and true-colour values, transparency.
#include "db/vxdb_color.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The standard palette: 1-9 fixed, 10-249 hue groups of ten (five values, full and half
// saturation), 250-255 greys.
std::array<uint32_t, 256> makePalette() {
  std::array<uint32_t, 256> p{};
  const uint32_t fixed[10] = {0x000000, 0xFF0000, 0xFFFF00, 0x00FF00, 0x00FFFF,
                              0x0000FF, 0xFF00FF, 0xFFFFFF, 0x808080, 0xC0C0C0};
  for (int i = 0; i < 10; ++i) p[i] = fixed[i];
  const double values[5] = {255, 165, 127, 76, 38};
  for (int i = 10; i < 250; ++i) {
    // Each group is a hue 15 degrees on from the last. Within it k / 2 picks the brightness and an
    // odd k halves the saturation.
    int group = (i - 10) / 10, k = (i - 10) % 10;
    double v = values[k / 2], s = (k % 2) ? 0.5 : 1.0;
    // The hue is in sixths of the circle: the whole part chooses the case below, the fraction
    // blends between neighbouring primaries. Index 30 is group 2, so h = 0.5, t = 127.5 rounds to
    // 128, and the entry is 0xFF8000.
    double h = group * 15.0 / 60.0;
    int hi = static_cast<int>(std::floor(h)) % 6;
    double f = h - std::floor(h);
    double pp = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    double r = 0, g = 0, b = 0;
    switch (hi) {
      case 0:
        r = v, g = t, b = pp;
        break;
      case 1:
        r = q, g = v, b = pp;
        break;
      case 2:
        r = pp, g = v, b = t;
        break;
      case 3:
        r = pp, g = q, b = v;
        break;
      case 4:
        r = t, g = pp, b = v;
        break;
      default:
        r = v, g = pp, b = q;
        break;
    }
    auto c = [](double x) { return static_cast<uint32_t>(std::lround(std::clamp(x, 0.0, 255.0))); };
    p[i] = (c(r) << 16) | (c(g) << 8) | c(b);
  }
  const uint32_t greys[6] = {0x333333, 0x505050, 0x696969, 0x828282, 0xBEBEBE, 0xFFFFFF};
  for (int i = 0; i < 6; ++i) p[250 + i] = greys[i];
  return p;
}

const std::array<uint32_t, 256>& palette() {
  // Built on the first call and kept, so it is ready even for a caller that runs during static
  // initialisation.
  static const std::array<uint32_t, 256> p = makePalette();
  return p;
}

}  // namespace

uint32_t VxCmEntityColor::lookUpRGB(uint16_t index) {
  // Index 0 and those from 256 up name no palette colour and give white, so the black in entry 0
  // is not returned from here.
  if (index == 0 || index >= 256) return 0xFFFFFF;
  return palette()[index];
}

uint16_t VxCmEntityColor::colorIndex() const {
  switch (m_method) {
    case kByLayer:
      return 256;
    case kByBlock:
      return 0;
    case kByACI:
      return static_cast<uint16_t>(m_value);
    case kByColor: {
      uint16_t best = 7;
      long bestD = -1;
      for (uint16_t i = 1; i < 256; ++i) {
        // 7 is the foreground colour (black on white paper), never the nearest of a true colour:
        // white comes out as 255.
        if (i == 7) continue;
        uint32_t c = palette()[i];
        long dr = long(c >> 16) - long(m_value >> 16 & 0xFF),
             dg = long(c >> 8 & 0xFF) - long(m_value >> 8 & 0xFF), db = long(c & 0xFF) - long(m_value & 0xFF);
        long d = dr * dr + dg * dg + db * db;
        // The strict comparison leaves a tie with the lowest index: pure red gives 1, although
        // entry 10 has the same value. A negative bestD means nothing has been compared yet.
        if (bestD < 0 || d < bestD) bestD = d, best = i;
      }
      return best;
    }
    default:
      return 7;
  }
}

// 256 and 0 stand for by-layer and by-block, mirroring colorIndex. An index above 256 is ignored
// and the colour stays as it was.
void VxCmEntityColor::setColorIndex(uint16_t index) {
  if (index == 256)
    setByLayer();
  else if (index == 0)
    setByBlock();
  else if (index < 256)
    m_method = kByACI, m_value = index;
}

void VxCmEntityColor::setRGB(uint8_t r, uint8_t g, uint8_t b) {
  m_method = kByColor;
  m_value = (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
}

uint8_t VxCmEntityColor::red() const {
  // Colours by layer or by block are not resolved here; they pass through indices 256 and 0 and
  // read as white.
  return (m_method == kByColor ? m_value : lookUpRGB(colorIndex())) >> 16 & 0xFF;
}
uint8_t VxCmEntityColor::green() const {
  return (m_method == kByColor ? m_value : lookUpRGB(colorIndex())) >> 8 & 0xFF;
}
uint8_t VxCmEntityColor::blue() const {
  return (m_method == kByColor ? m_value : lookUpRGB(colorIndex())) & 0xFF;
}

void VxCmTransparency::setAlphaPercent(double p) {
  // NaN would pass through clamp, so it is replaced first; infinities of either sign also become
  // 1.0. The argument is a fraction, not 0 to 100: 0.5 is stored as 128.
  if (!std::isfinite(p)) p = 1.0;
  m_method = kByAlpha;
  m_alpha = static_cast<uint8_t>(std::lround(std::clamp(p, 0.0, 1.0) * 255.0));
}

// The top byte holds the method and the low byte the alpha, so an alpha of 128 is written as
// 0x02000080.
uint32_t VxCmTransparency::serializeOut() const {
  switch (m_method) {
    case kByBlock:
      return 0x01000000;
    case kByAlpha:
      return 0x02000000u | m_alpha;
    default:
      return 0;
  }
}

bool VxCmTransparency::serializeIn(uint32_t value) {
  // The inverse of serializeOut. An unknown top byte returns false with the object unchanged; bits
  // 8 to 23 are ignored.
  switch (value >> 24) {
    case 0:
      m_method = kByLayer;
      return true;
    case 1:
      m_method = kByBlock;
      return true;
    case 2:
      m_method = kByAlpha, m_alpha = value & 0xFF;
      return true;
    default:
      return false;
  }
}
