// What an underlay reference shows of its sheet and how: the sheet's layers with their
// states, the display settings kept with the reference (monochrome, on, layer states), and
// the draw context the framework hands a sheet when it draws (fade, contrast, monochrome,
// lightness inversion and the layer list). Colours pass between RGB and HSL with the host's
// conversions (all components in 0..1).
#pragma once

#include <cstdint>
#include <vector>

#include "common/vx_string.h"

// One layer of an underlay sheet and whether the reference shows it.
class VxUnderlayLayer {
public:
  enum State { kOff = 0, kOn = 1 };
  VxUnderlayLayer() = default;
  VxUnderlayLayer(const VxString& name, State state) : m_name(name), m_state(state) {}
  const VxString& name() const { return m_name; }
  void setName(const VxString& name) { m_name = name; }
  State state() const { return m_state; }
  void setState(State state) { m_state = state; }
  bool operator==(const VxUnderlayLayer&) const = default;

private:
  VxString m_name;
  State m_state = kOn;
};

// The draw context of one sheet draw. Four bytes: contrast percentage (0 counts as 100),
// fade percentage, monochrome (non-zero), lightness inversion when background and paper
// differ in lightness (non-zero); then a null-terminated array of layer pointers (null when
// the reference keeps no layer states). The array belongs to whoever made the context.
struct VxDbUnderlayDrawContext {
  std::uint8_t contrast = 100;
  std::uint8_t fade = 0;
  std::uint8_t monochrome = 0;
  std::uint8_t adjustForBackground = 0;
  VxUnderlayLayer** layers = nullptr;
};

// Display settings of an underlay reference besides its fade and contrast.
struct VxDbUnderlaySettings {
  bool monochrome = false;
  // Off: the reference is in the drawing but its sheet is not drawn.
  bool on = true;
  // The sheet's layers the user switched; a sheet layer not listed is shown.
  std::vector<VxUnderlayLayer> layers;
  bool operator==(const VxDbUnderlaySettings&) const = default;
};

// RGB to hue (0..1, a full turn), saturation and lightness, and back.
void vxdbConvertRgbToHsl(const double rgb[3], double hsl[3]);
void vxdbConvertHslToRgb(const double hsl[3], double rgb[3]);
