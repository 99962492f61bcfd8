// GK_Rendition: the drawing state the display hands to a renderer with each draw: clips (a
// hard clip rectangle and a complex clip of contours, both in window pixels), the background
// colour, a colour word whose top byte is the layer alpha, and the font handle. Owner draws
// save, change and restore its clips around their paints.
#pragma once

#include <cstdint>

#include "orvel/gk_contour_set.h"
#include "orvel/gk_counted.h"

namespace Brenmoor::Quarnix::PAL {
class Font_Handle;
}

// A rectangle of window pixels, x1/y1 inclusive at the top left, x2/y2 exclusive.
struct GK_Int_Rectangle {
  int x1 = 0;
  int y1 = 0;
  int x2 = 0;
  int y2 = 0;
  bool operator==(const GK_Int_Rectangle&) const = default;
};

class GK_Rendition : public GK_Counted {
public:
  GK_Rendition() = default;
  GK_Rendition(const GK_Rendition& other) = default;

  // Hard clip: everything outside the rectangle is cut. Unrestricted: no hard clip.
  bool hard_clip_restricted() const { return m_hard_clip_restricted; }
  const GK_Int_Rectangle& hard_clip() const { return m_hard_clip; }
  void set_hard_clip(const GK_Int_Rectangle& rectangle) {
    m_hard_clip = rectangle;
    m_hard_clip_restricted = true;
  }
  void set_hard_clip_unrestricted() { m_hard_clip_restricted = false; }

  // Complex clip: null for none. `processed` says the set was already combined by the caller
  // (kept for the caller's form; the renderers treat both alike).
  const GK_Contour_Set& complex_clip() const { return m_complex_clip; }
  void set_complex_clip(const GK_Contour_Set& clip, bool processed = false) {
    m_complex_clip = clip;
    m_complex_clip_processed = processed;
  }

  // Background colour of the view: 0x00RRGGBB.
  std::uint32_t background_color() const { return m_background; }
  void set_background_color(std::uint32_t rgb) { m_background = rgb & 0xFFFFFFu; }
  // The colour word; bits 24-31 are the alpha applied to what an owner draw paints (0 = opaque).
  std::uint32_t color() const { return m_color; }
  void set_color(std::uint32_t argb) { m_color = argb; }

  // The font handle of the view's text; null for the default font.
  const Brenmoor::Quarnix::PAL::Font_Handle* font_handle() const { return m_font; }
  void set_font_handle(const Brenmoor::Quarnix::PAL::Font_Handle* handle) { m_font = handle; }

  // True when a window point survives both clips.
  bool visible(const GK_Point& point) const;

private:
  GK_Int_Rectangle m_hard_clip;
  bool m_hard_clip_restricted = false;
  GK_Contour_Set m_complex_clip;
  bool m_complex_clip_processed = false;
  std::uint32_t m_background = 0xFFFFFF;
  std::uint32_t m_color = 0;
  const Brenmoor::Quarnix::PAL::Font_Handle* m_font = nullptr;
};

using GK_Rendition_Ref = GK_Ref<GK_Rendition>;
