// The platform's font metrics: an installed family measured with its own advances, a name no
// installed family has, and a text's bounds through the N3R toolkit.
#include "pal/pal_font_metrics.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/zt_file.h"
#include "opcodes/zt_text.h"

using Brenmoor::Quarnix::PAL::FontMetrics;

namespace {

// Sets the face name and leaves the description's other fields at their defaults, so the tests
// below measure by name alone.
ZT_Font_Description named(const char16_t* name) {
  ZT_Font_Description d;
  d.face_name = name;
  return d;
}

}  // namespace

TEST(PalFontMetrics, MeasuresAnInstalledFamily) {
  FontMetrics metrics;
  int32_t em = 0;
  double ab = 0, abab = 0, ii = 0, height = 0;
  if (!metrics.measure(named(u"DejaVu Sans"), u"AB", 2, em, ab, height))
    GTEST_SKIP() << "DejaVu Sans is not installed";
  EXPECT_EQ(em, 2048);
  // The height comes back in the same units as the em: with an em of 2048 it must be above 1843.2.
  EXPECT_GT(height, em * 0.9);
  // The lower-case spelling has to find the same family, since its width is compared with the one
  // measured under the usual spelling.
  ASSERT_TRUE(metrics.measure(named(u"dejavu sans"), u"ABAB", 4, em, abab, height));
  ASSERT_TRUE(metrics.measure(named(u"DejaVu Sans"), u"ii", 2, em, ii, height));
  EXPECT_GT(ab, 0);
  // The second "AB" must add exactly what the first did, so the width is a plain sum of advances,
  // with no adjustment where "B" meets "A".
  EXPECT_DOUBLE_EQ(abab, 2 * ab);
  EXPECT_LT(ii, ab);  // a proportional font: "i" is narrower than "A" and "B"
}

TEST(PalFontMetrics, ANameNoFamilyHasIsNoMatch) {
  FontMetrics metrics;
  int32_t em = 0;
  double width = 0, height = 0;
  EXPECT_FALSE(metrics.measure(named(u"No Such Family 7f3a"), u"AB", 2, em, width, height));
  // An empty name is refused too, and does not fall back to some default font.
  EXPECT_FALSE(metrics.measure(named(u""), u"AB", 2, em, width, height));
}

TEST(PalFontMetrics, TextBoundsThroughTheToolkit) {
  FontMetrics metrics;
  int32_t em = 0;
  double width = 0, height = 0;
  if (!metrics.measure(named(u"DejaVu Sans"), u"Hello", 5, em, width, height))
    GTEST_SKIP() << "DejaVu Sans is not installed";
  ZT_File file;
  file.set_font_metrics(&metrics);
  // A font height equal to the em makes the scale 1, so the toolkit's bounds can be compared
  // directly with the unscaled width and height measured above.
  file.rendition().font().height().value = 2048;
  ASSERT_EQ(file.rendition().font().font_name().name().set_from_ascii(11, "DejaVu Sans"), ZT_Result::Ok);
  ZT_Text text;
  text.position = {100, 200};
  ASSERT_EQ(text.string.set_from_ascii(5, "Hello"), ZT_Result::Ok);
  text.update_bounds(file);
  // The text grows right and up from its position, and the fractions of its size are cut off, not
  // rounded, before the position is added.
  EXPECT_EQ(text.bounds.max.x, 100 + static_cast<int32_t>(width));
  EXPECT_EQ(text.bounds.max.y, 200 + static_cast<int32_t>(height));
}
