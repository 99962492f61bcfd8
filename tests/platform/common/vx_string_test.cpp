// VxString: UTF-8 conversion at the edges and printf-style formatting.
#include <gtest/gtest.h>

#include "common/vx_string.h"

struct Utf8Case {
  const char* name;
  std::string utf8;
  std::u16string utf16;
};

TEST(VxStringTest, Utf8DecodingNeverReadsPastTheInputAndReplacesBadSequences) {
  const Utf8Case cases[] = {
      {"ascii", "Layer", u"Layer"},
      {"two-byte", "\xC3\xA4", u"\u00E4"},
      {"three-byte", "\xE2\x82\xAC", u"\u20AC"},
      {"four-byte becomes a surrogate pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
      {"truncated sequence ends the text", std::string("a\xE2\x82", 3), u"a\uFFFD"},
      {"stray continuation byte", "a\x80z", u"a\uFFFDz"},
      {"overlong encoding", "\xC0\xAF", u"\uFFFD\uFFFD"},
      {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
  };
  for (const auto& c : cases) EXPECT_EQ(VxString::fromUtf8(c.utf8).str(), c.utf16) << c.name;
}

TEST(VxStringTest, Utf8RoundTripAndUnpairedSurrogates) {
  std::u16string text = u"Gr\u00FC\u00DFe \u20AC \U0001F600";
  EXPECT_EQ(VxString::fromUtf8(VxString(text).toUtf8()).str(), text);
  EXPECT_EQ(VxString(std::u16string(1, char16_t(0xD800))).toUtf8(), "\xEF\xBF\xBD");
}

TEST(VxStringTest, FormatTakesWideAndNarrowStringsAndNumbers) {
  EXPECT_EQ(VxString::format(u"Failed message load ID %u", 4711u).str(), u"Failed message load ID 4711");
  EXPECT_EQ(VxString::format(u"%s/%hs", u"a", "b").str(), u"a/b");
  EXPECT_EQ(VxString::format(u"%d%% %.2f %lld", -3, 1.5, 1LL << 40).str(), u"-3% 1.50 1099511627776");
}

TEST(VxStringTest, CompareNoCaseFoldsLetters) {
  EXPECT_EQ(VxString(u"Layer").compareNoCase(u"LAYER"), 0);
  EXPECT_GT(VxString(u"ab").compareNoCase(u"a"), 0);
  EXPECT_LT(VxString(u"a").compareNoCase(u"B"), 0);
}
