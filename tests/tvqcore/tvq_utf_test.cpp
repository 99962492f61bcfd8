// The core library's UTF-8/UTF-16 converter: well-formed text both ways, every malformed byte
// kept as a lone U+DC80..U+DCFF and written back as itself, and the one rule for other unpaired
// surrogates (U+FFFD).
#include "tvq_utf.h"

#include <gtest/gtest.h>

#include <vector>

using TVQCore::utf16ToUtf8;
using TVQCore::utf8ToUtf16;

// Runs the two converters over tables of bytes and UTF-16 text. The first table is checked in both
// directions, since its bytes must survive the trip. The second starts from surrogates that cannot
// be kept, so only the bytes written for them have to survive a further trip. The last test covers
// the functions that append and read one code point at a time.
TEST(TVQUtf, DecodingKeepsEveryByte) {
  struct Case {
    const char* name;
    std::string utf8;
    std::u16string utf16;
  } cases[] = {
      {"empty", "", u""},
      {"ascii with a NUL", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
      {"two-byte", "\xC3\xA4", u"\u00E4"},
      {"three-byte", "\xE2\x82\xAC", u"\u20AC"},
      {"four-byte becomes a pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
      {"largest code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80"},
      {"truncated at the end", std::string("a\xE2\x82", 3), u"a\xDCE2\xDC82"},
      {"stray continuation byte", "a\x80z", u"a\xDC80z"},
      {"lead byte before ASCII", "\xC3z", u"\xDCC3z"},
      {"overlong", "\xC0\xAF", u"\xDCC0\xDCAF"},
      {"encoded high surrogate", "\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},
      {"encoded low surrogate", "\xED\xB3\xA9", u"\xDCED\xDCB3\xDCA9"},
      {"Latin-1 file name", "caf\xE9.pdf", u"caf\xDCE9.pdf"},
      {"bytes never valid", "\xFF\xFE\xF8", u"\xDCFF\xDCFE\xDCF8"},
  };
  // A malformed byte b becomes 0xDC00 + b, so 0xE9 is kept as U+DCE9. That is why ED B3 A9, which
  // would decode to U+DCE9 itself, must be refused and kept as three separate units: otherwise it
  // would be written back as the one byte E9.
  for (const Case& c : cases) {
    EXPECT_EQ(utf8ToUtf16(c.utf8), c.utf16) << c.name;
    EXPECT_EQ(utf16ToUtf8(c.utf16), c.utf8) << c.name << ": the bytes come back";
  }
}

TEST(TVQUtf, UnpairedSurrogatesThatHoldNoByteBecomeTheReplacementCharacter) {
  struct Case {
    const char* name;
    std::u16string utf16;
    std::string utf8;
  } cases[] = {
      {"lone high surrogate", u"\xD800", "\xEF\xBF\xBD"},
      {"last high surrogate", u"\xDBFF", "\xEF\xBF\xBD"},
      {"high surrogate at the end", u"a\xD83D", "a\xEF\xBF\xBD"},
      {"high surrogate before text", u"\xD83Dz", "\xEF\xBF\xBDz"},
      {"two high surrogates", u"\xD800\xD800", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"low surrogate below the kept bytes", u"\xDC00\xDC7F", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"low surrogate above the kept bytes", u"\xDD00\xDFFF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"reversed pair", u"\xDE00\xD83D", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"kept byte beside text and a pair", u"\u00E4\xDCE4\U0001F600", "\xC3\xA4\xE4\xF0\x9F\x98\x80"},
      {"high surrogate before a kept byte is a pair", u"\xD800\xDC80", "\xF0\x90\x82\x80"},
  };
  // In the last row the two units form a valid pair, 0x10000 + 0x80 = U+10080, so 0xDC80 is not
  // taken for a kept byte there.
  for (const Case& c : cases) {
    EXPECT_EQ(utf16ToUtf8(c.utf16), c.utf8) << c.name;
    // What comes out reads back as the same bytes.
    EXPECT_EQ(utf16ToUtf8(utf8ToUtf16(c.utf8)), c.utf8) << c.name;
  }
}

TEST(TVQUtf, CodePointsInAndOut) {
  std::u16string out;
  for (char32_t cp : {U'A', U'\u00E9', U'\uFFFF', U'\U00010000', U'\U0010FFFF'})
    TVQCore::appendUtf16(out, cp);
  EXPECT_EQ(out, u"A\u00E9\uFFFF\U00010000\U0010FFFF");
  std::u16string bad;
  // Surrogates and values above U+10FFFF cannot be written as character literals, hence the casts.
  for (char32_t cp : {char32_t(0xD800), char32_t(0xDFFF), char32_t(0x110000), char32_t(0xFFFFFFFF)})
    TVQCore::appendUtf16(bad, cp);
  EXPECT_EQ(bad, u"\uFFFD\uFFFD\uFFFD\uFFFD");

  const std::u16string text = u"a\U0001F600\xD800z\xDC00";
  std::vector<char32_t> points;
  // The call moves i past what it read, two units for U+1F600 and one for the others, so the loop
  // has no step of its own. Unpaired surrogates come back unchanged here, not as U+FFFD.
  for (size_t i = 0; i < text.size();) points.push_back(TVQCore::nextCodePoint(text, i));
  EXPECT_EQ(points, (std::vector<char32_t>{U'a', U'\U0001F600', 0xD800, U'z', 0xDC00}));
}
