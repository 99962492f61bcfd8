// Text bounds from font metrics: the provider's extent scaled from its em size to the font
// height, the fixed measure without a provider or a matching font, the face name as the provider
// sees it, and the overflow guard of the far corner.
#include "core/zt_font_metrics.h"
#include "zt_opcode_test_support.h"

namespace {

// Answers with fixed metrics and remembers what it was asked.
struct Fake_Metrics : ZT_Font_Metrics {
  bool matches = true;
  ZT_Font_Description asked;
  std::u16string text;
  bool measure(const ZT_Font_Description& font, const char16_t* units, int32_t length, int32_t& em,
               double& width, double& height) override {
    asked = font;
    text.assign(units, static_cast<size_t>(length));
    em = 2048;
    width = 1000;
    height = 500;
    return matches;
  }
};

ZT_Logical_Box bounds_of(ZT_File& file, const char* text, ZT_Logical_Point at) {
  ZT_Text t;
  t.position = at;
  EXPECT_EQ(t.string.set_from_ascii(static_cast<int32_t>(std::strlen(text)), text), ZT_Result::Ok);
  t.update_bounds(file);
  return t.bounds;
}

}  // namespace

TEST(ZtTextBounds, MeasuredFromTheProvidersMetrics) {
  ZT_File file;
  Fake_Metrics metrics;
  file.set_font_metrics(&metrics);
  file.rendition().font().height().value = 100;
  file.rendition().font().style().bold = true;
  const std::string long_name(40, 'N');
  ASSERT_EQ(file.rendition().font().font_name().name().set_from_ascii(40, long_name.c_str()), ZT_Result::Ok);
  const ZT_Logical_Box box = bounds_of(file, "AB", {10, 20});
  // 1000 x 500 at em 2048, scaled to height 100: 48 x 24.
  EXPECT_EQ(box.max.x, 58);
  EXPECT_EQ(box.max.y, 44);
  EXPECT_EQ(metrics.text, u"AB");
  EXPECT_EQ(metrics.asked.face_name, std::u16string(31, u'N'));
  EXPECT_TRUE(metrics.asked.bold);
  // A far corner beyond int32 is pinned at its largest value.
  const ZT_Logical_Box far = bounds_of(file, "AB", {2147483600, 0});
  EXPECT_EQ(far.max.x, 0x7FFFFFFF);
}

TEST(ZtTextBounds, WithoutMetricsEveryCharacterTakesHalfTheHeight) {
  ZT_File file;
  file.rendition().font().height().value = 100;
  for (bool with_provider : {false, true}) {
    SCOPED_TRACE(with_provider);
    Fake_Metrics no_match;
    no_match.matches = false;
    file.set_font_metrics(with_provider ? &no_match : nullptr);
    const ZT_Logical_Box box = bounds_of(file, "ABCD", {0, 0});
    EXPECT_EQ(box.max.x, 200);
    EXPECT_EQ(box.max.y, 100);
  }
  // An empty string and a text with bounds points are not measured.
  Fake_Metrics metrics;
  file.set_font_metrics(&metrics);
  const ZT_Logical_Box empty = bounds_of(file, "", {5, 5});
  EXPECT_EQ(empty.max.x, 5);
  EXPECT_TRUE(metrics.text.empty());
}
