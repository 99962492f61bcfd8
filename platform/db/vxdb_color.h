// Colours and transparency of drawing objects: VxCmEntityColor (the stored value: method plus
// index or RGB), VxCmColor (the same as a full colour object) and VxCmTransparency.
#pragma once

#include <cstdint>

class VxCmEntityColor {
public:
  enum ColorMethod : uint8_t {
    kByLayer = 0xC0,
    kByBlock = 0xC1,
    kByColor = 0xC2,
    kByACI = 0xC3,
    kNone = 0xC8
  };
  VxCmEntityColor() = default;
  VxCmEntityColor(uint8_t r, uint8_t g, uint8_t b) { setRGB(r, g, b); }

  ColorMethod colorMethod() const { return m_method; }
  // 256 ByLayer, 0 ByBlock, 1-255 an index; a true colour gives its nearest index (0 unknown).
  uint16_t colorIndex() const;
  // 256 and 0 set ByLayer and ByBlock; 1-255 an index; anything else is ignored.
  void setColorIndex(uint16_t index);
  void setRGB(uint8_t r, uint8_t g, uint8_t b);
  void setByLayer() { m_method = kByLayer, m_value = 256; }
  void setByBlock() { m_method = kByBlock, m_value = 0; }
  // RGB of a true colour, or of the index through the standard 256-colour palette.
  uint8_t red() const;
  uint8_t green() const;
  uint8_t blue() const;
  bool isByLayer() const { return m_method == kByLayer; }
  bool isByBlock() const { return m_method == kByBlock; }
  bool isByColor() const { return m_method == kByColor; }
  bool isByACI() const { return m_method == kByACI; }
  // The 24-bit 0xRRGGBB of a true colour (as DXF group 420 stores it).
  uint32_t trueColor() const { return m_value & 0xFFFFFF; }
  bool operator==(const VxCmEntityColor& o) const { return m_method == o.m_method && m_value == o.m_value; }

  // RGB of an index of the standard palette (0 and 256 give white).
  static uint32_t lookUpRGB(uint16_t index);

private:
  ColorMethod m_method = kByLayer;
  uint32_t m_value = 256;  // index, or 0xRRGGBB
};

class VxCmColor : public VxCmEntityColor {
public:
  VxCmColor() = default;
  VxCmColor(const VxCmEntityColor& c) : VxCmEntityColor(c) {}
  static VxCmColor fromIndex(uint16_t index) {
    VxCmColor c;
    c.setColorIndex(index);
    return c;
  }
  VxCmEntityColor entityColor() const { return *this; }
};

// Transparency: ByLayer, ByBlock or an alpha 0 (clear) to 255 (opaque).
class VxCmTransparency {
public:
  enum transparencyMethod : uint8_t { kByLayer = 0, kByBlock = 1, kByAlpha = 2, kErrorValue = 3 };
  VxCmTransparency() = default;
  explicit VxCmTransparency(uint8_t alpha) : m_method(kByAlpha), m_alpha(alpha) {}
  // Opacity as a fraction: 1.0 opaque, 0 clear; clamped.
  explicit VxCmTransparency(double alphaPercent) { setAlphaPercent(alphaPercent); }

  transparencyMethod method() const { return m_method; }
  void setMethod(transparencyMethod m) { m_method = m; }
  uint8_t alpha() const { return m_alpha; }
  void setAlpha(uint8_t a) { m_method = kByAlpha, m_alpha = a; }
  double alphaPercent() const { return m_alpha / 255.0; }
  void setAlphaPercent(double p);
  bool isByAlpha() const { return m_method == kByAlpha; }
  bool isByLayer() const { return m_method == kByLayer; }
  bool isClear() const { return m_method == kByAlpha && m_alpha == 0; }
  bool isSolid() const { return m_method == kByAlpha && m_alpha == 255; }
  // Packed form of DXF group 440: method in the top byte (0x02000000 for an alpha).
  uint32_t serializeOut() const;
  // From group 440; false for an unknown method (the value is left as it was).
  bool serializeIn(uint32_t value);
  bool operator==(const VxCmTransparency& o) const { return m_method == o.m_method && m_alpha == o.m_alpha; }

private:
  transparencyMethod m_method = kByLayer;
  uint8_t m_alpha = 255;
};
