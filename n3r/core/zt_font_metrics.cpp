// Text extents from font metrics, with the fixed measure for want of a provider or a font.
#include "core/zt_font_metrics.h"

#include <algorithm>
#include <cmath>

#include "core/zt_file.h"
#include "opcodes/zt_font.h"

namespace {

// Turns a measured text extent into the far corner of the text's box. zt_text_far_corner describes
// the font, lets the file's provider measure the text if there is one, and otherwise keeps a fixed
// measure; each axis then goes through far_coordinate. The scaled extent is truncated toward zero,
// so origin 100, extent 1500, height 200 and em 1000 give 400. Overflow in either direction, and
// NaN, end as 0x7FFFFFFF.
int32_t far_coordinate(int32_t origin, double extent, double height, double em) {
  const double delta = std::trunc(extent * height / em);
  const double sum = static_cast<double>(origin) + delta;
  if (!std::isfinite(sum) || sum > 2147483647.0 || sum < -2147483648.0) return 0x7FFFFFFF;
  return static_cast<int32_t>(sum);
}

}  // namespace

ZT_Logical_Point zt_text_far_corner(ZT_File& file, ZT_Font& font, const ZT_String& text,
                                    const ZT_Logical_Point& position) {
  // Every value used is marked in the font's fields, as the bounds depend on it.
  const double height = font.height().value;
  (void)font.rotation();
  (void)font.oblique();
  ZT_Font_Description description;
  description.charset = font.charset().value;
  description.pitch_and_family = static_cast<uint8_t>(font.family().value | font.pitch().value);
  description.bold = font.style().bold;
  description.italic = font.style().italic;
  description.underline = font.style().underlined;
  const ZT_String& name = font.font_name().name();
  const char16_t* units = name.length() > 0 ? name.unicode() : nullptr;
  if (units) description.face_name.assign(units, static_cast<size_t>(std::min<int32_t>(name.length(), 31)));

  // The fixed measure: three characters at font height 200 come to 1500 * 200 / 1000 = 300 wide
  // and 200 tall.
  int32_t em = 1000;
  double width = 500.0 * text.length(), tall = 1000.0;
  ZT_Font_Metrics* metrics = file.font_metrics();
  const char16_t* string = text.length() > 0 ? text.unicode() : nullptr;
  if (metrics && string) {
    // Separate outputs keep the fixed measure intact when the provider declines; an em size of
    // zero is refused because it becomes a divisor.
    int32_t measured_em = 0;
    double measured_width = 0, measured_height = 0;
    if (metrics->measure(description, string, text.length(), measured_em, measured_width, measured_height) &&
        measured_em > 0) {
      em = measured_em;
      width = measured_width;
      tall = measured_height;
    }
  }
  return {far_coordinate(position.x, width, height, em), far_coordinate(position.y, tall, height, em)};
}
