// VxString: UTF-8 conversion at the edges and printf-style formatting.
#include "common/vx_string.h"

#include <gtest/gtest.h>

struct Utf8Case {
  // A std::string rather than a literal pointer, so that a case can give its length and end in the
  // middle of a sequence.
  const char* name;
  std::string utf8;
  std::u16string utf16;
};

// A byte that is not part of valid UTF-8 becomes the single unit 0xDC00 plus the byte, so E9 is
// kept as DCE9. A broken sequence is kept byte by byte: the truncated E2 82 gives DCE2 DC82.
TEST(VxStringTest, Utf8DecodingNeverReadsPastTheInputAndKeepsBadBytes) {
  const Utf8Case cases[] = {
      {"ascii", "Layer", u"Layer"},
      {"two-byte", "\xC3\xA4", u"\u00E4"},
      {"three-byte", "\xE2\x82\xAC", u"\u20AC"},
      {"four-byte becomes a surrogate pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
      {"truncated sequence", std::string("a\xE2\x82", 3), u"a\xDCE2\xDC82"},
      {"stray continuation byte", "a\x80z", u"a\xDC80z"},
      {"lead byte before ASCII", "\xC3z", u"\xDCC3z"},
      {"overlong encoding", "\xC0\xAF", u"\xDCC0\xDCAF"},
      {"encoded surrogate", "\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},
      {"Latin-1 name", "caf\xE9.pdf", u"caf\xDCE9.pdf"},
      {"bytes never valid", "\xFF\xFE", u"\xDCFF\xDCFE"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VxString::fromUtf8(c.utf8).str(), c.utf16) << c.name;
    // Encoding turns those units back into their bytes, so even a file name that is not UTF-8
    // survives the round trip.
    EXPECT_EQ(VxString::fromUtf8(c.utf8).toUtf8(), c.utf8) << c.name << ": the bytes come back";
  }
}

// Only DC80 to DCFF stand for kept bytes. DC00, DC7F and DD00 lie just outside that range, so like
// the other lone surrogates they come out as U+FFFD, the bytes EF BF BD.
TEST(VxStringTest, Utf8RoundTripAndUnpairedSurrogates) {
  std::u16string text = u"Gr\u00FC\u00DFe \u20AC \U0001F600";
  EXPECT_EQ(VxString::fromUtf8(VxString(text).toUtf8()).str(), text);
  // Unpaired surrogates that hold no byte stay valid UTF-8.
  for (char16_t unit :
       {char16_t(0xD800), char16_t(0xDBFF), char16_t(0xDC00), char16_t(0xDC7F), char16_t(0xDD00)})
    EXPECT_EQ(VxString(std::u16string(1, unit)).toUtf8(), "\xEF\xBF\xBD") << int(unit);
  // A kept byte next to real text and a pair.
  EXPECT_EQ(VxString(std::u16string(u"\u00E4\xDCE4\U0001F600")).toUtf8(), "\xC3\xA4\xE4\xF0\x9F\x98\x80");
}

TEST(VxStringTest, FormatTakesWideAndNarrowStringsAndNumbers) {
  EXPECT_EQ(VxString::format(u"Failed message load ID %u", 4711u).str(), u"Failed message load ID 4711");
  EXPECT_EQ(VxString::format(u"%s/%hs", u"a", "b").str(), u"a/b");
  EXPECT_EQ(VxString::format(u"%d%% %.2f %lld", -3, 1.5, 1LL << 40).str(), u"-3% 1.50 1099511627776");
}

// Comparing raw units would put "a" (0x61) after "B" (0x42), so the last check fails without
// folding. When one string is the start of the other, the longer one sorts later.
TEST(VxStringTest, CompareNoCaseFoldsLetters) {
  EXPECT_EQ(VxString(u"Layer").compareNoCase(u"LAYER"), 0);
  EXPECT_GT(VxString(u"ab").compareNoCase(u"a"), 0);
  EXPECT_LT(VxString(u"a").compareNoCase(u"B"), 0);
}
