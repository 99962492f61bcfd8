// The platform's font metrics for the N3R toolkit's text bounds: the installed font of a face
// name found through fontconfig, measured with FreeType. A face name that fontconfig cannot
// match to a family of that name (it would substitute another) counts as no match, and so do
// fonts without outlines; the toolkit then falls back to its fixed measure.
#pragma once

#include <memory>

#include "core/zt_font_metrics.h"

namespace Brenmoor::Quarnix::PAL {

class FontMetrics : public ZT_Font_Metrics {
public:
  FontMetrics();
  ~FontMetrics() override;
  FontMetrics(const FontMetrics&) = delete;
  FontMetrics& operator=(const FontMetrics&) = delete;

  // The em size (units per em) of the matched font, and the advance width and the ascent plus
  // descent of `text` at that size, in font units (no kerning, no hinting, no rotation).
  // Safe to call from several threads; matched faces are kept for later calls.
  bool measure(const ZT_Font_Description& font, const char16_t* text, int32_t length, int32_t& em_size,
               double& width, double& height) override;

private:
  struct State;
  std::unique_ptr<State> m_state;
};

}  // namespace Brenmoor::Quarnix::PAL
