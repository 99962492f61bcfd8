// The core library's string: conversions from UTF-8 and wide text, bad UTF-8, equality, the
// buffer-reuse rule and its failures.
#include "tvq_string.h"

#include <gtest/gtest.h>

#include <string>

#include "tvq_exception.h"

using TVQCore::TVQString;

namespace {

// Feeds narrow and wide text into the string and checks what comes back: the units, the length,
// the capacity and the errors. Most tests read the text through textOf, which shows a missing
// buffer as "<null>" so that it differs from empty text. The later tests call _store and _reset
// directly to reach the buffer rules and the 8-bit mode that the constructors do not show.
std::u16string textOf(TVQString& s) {
  const char16_t* p = s;
  return p ? std::u16string(p) : std::u16string(u"<null>");
}

}  // namespace

TEST(TVQString, NullAndEmptyTextGiveNoBuffer) {
  TVQString none;
  // A bare nullptr would fit the narrow and the wide constructor equally, so the cast picks one.
  TVQString fromNullNarrow(static_cast<const char*>(nullptr));
  TVQString fromEmptyNarrow("");
  TVQString fromEmptyWide(u"");
  for (TVQString* s : {&none, &fromNullNarrow, &fromEmptyNarrow, &fromEmptyWide}) {
    EXPECT_EQ(static_cast<const char16_t*>(*s), nullptr);
    EXPECT_EQ(s->length(), 0u);
  }
}

TEST(TVQString, DecodesUtf8) {
  struct Case {
    const char* name;
    std::string bytes;
    std::u16string units;
  } cases[] = {
      {"ascii", "Layer 1", u"Layer 1"},
      {"two-byte sequence", "A\xC3\xA9", u"A\u00E9"},
      {"three-byte sequence", "\xE2\x82\xAC", u"\u20AC"},
      {"truncated two-byte lead ends the text", "ab\xC3", u"ab"},
      {"truncated three-byte lead ends the text", "x\xE2\x82", u"x"},
      {"lone lead decodes to nothing", "\xE2", u""},
      {"four-byte lead read as a two-byte lead", "\xF0\x9F", u"\u041F"},
  };
  // In the last row 0xF0 gives its low five bits, 0x10, and 0x9F its low six, 0x1F: 0x10 * 64 +
  // 0x1F = 0x41F, one unit.
  for (const Case& c : cases) {
    TVQString s(c.bytes.c_str());
    EXPECT_EQ(textOf(s), c.units) << c.name;
    EXPECT_EQ(s.length(), c.units.size()) << c.name;
  }
}

TEST(TVQString, DecoderNeverReadsPastItsSource) {
  // The source count stops at the lead byte; the continuation bytes after it are not read.
  const uint8_t bytes[] = {'a', 0xE2, 0x82, 0xAC};
  char16_t out[8] = {};
  uint64_t written = TVQString::DecodeUTF8(bytes, 2, out, sizeof out);
  // The result is in bytes, not units: the single 'a' takes 2.
  EXPECT_EQ(written, 2u);
  EXPECT_EQ(out[0], u'a');
  EXPECT_EQ(out[1], 0);
}

TEST(TVQString, DecoderReportsTooSmallDestination) {
  const uint8_t bytes[] = {'a', 'b', 'c'};
  // Two units are 4 bytes, and the three letters need 6.
  char16_t out[2] = {};
  EXPECT_THROW(TVQString::DecodeUTF8(bytes, 3, out, sizeof out), TVQCore::TVQOverflowException);
  // Without a destination it only counts.
  EXPECT_EQ(TVQString::DecodeUTF8(bytes, 3, nullptr, 0), 6u);
}

TEST(TVQString, WideTextRoundTrips) {
  TVQString s(u"Sheet \u00C4\u4E2D");
  EXPECT_EQ(textOf(s), u"Sheet \u00C4\u4E2D");
  TVQString copy(s);
  EXPECT_EQ(textOf(copy), u"Sheet \u00C4\u4E2D");
}

TEST(TVQString, Equality) {
  struct Case {
    const char* name;
    const char16_t* stored;
    const char16_t* argument;
    bool equal;
  } cases[] = {
      {"empty string and null argument", nullptr, nullptr, true},
      {"empty string and empty text", nullptr, u"", false},
      {"text and null argument", u"abc", nullptr, false},
      {"same text", u"abc", u"abc", true},
      {"argument is a prefix", u"abcdef", u"abc", false},
      {"argument is longer", u"abc", u"abcdef", false},
      {"case differs", u"abc", u"ABC", false},
  };
  // A string without a buffer equals a null argument but not empty text, so comparing with u""
  // does not test for emptiness.
  for (const Case& c : cases) {
    TVQString s(c.stored);
    EXPECT_EQ(s == c.argument, c.equal) << c.name;
  }
}

TEST(TVQString, AppendedPiecesJoinOnRead) {
  TVQString s(u"Model");
  s.append(u" ");
  s.append(u"Space");
  // The length counts the pieces before they are joined: 5 + 1 + 5.
  EXPECT_EQ(s.length(), 11u);
  EXPECT_TRUE(s == u"Model Space");
  // Room for the 11 joined units and the terminator.
  EXPECT_EQ(s.capacity(), 12u);
  TVQString onlyPieces;
  onlyPieces.append(u"x");
  EXPECT_EQ(textOf(onlyPieces), u"x");
}

TEST(TVQString, BufferReuseRule) {
  std::u16string two100(200, u'a'), one100(100, u'b'), forty(39, u'c'), ten(10, u'd');
  TVQString big(two100.c_str());
  EXPECT_EQ(big.capacity(), 201u);
  // The count is in bytes: 200 bytes are 100 units, which need 101 with the terminator.
  big._store(one100.data(), 200, false, false);  // capacity above 64: a fresh buffer
  EXPECT_EQ(big.capacity(), 101u);
  EXPECT_EQ(textOf(big), one100);

  TVQString small(forty.c_str());
  EXPECT_EQ(small.capacity(), 40u);
  // 10 units and a terminator fit into 40, and 40 is not above 64, so the capacity stays.
  small._store(ten.data(), 20, false, false);  // reused
  EXPECT_EQ(small.capacity(), 40u);
  EXPECT_EQ(textOf(small), ten);

  TVQString grow(ten.c_str());
  grow._store(forty.data(), 78, false, false);  // does not fit: a new buffer
  EXPECT_EQ(grow.capacity(), 40u);
}

TEST(TVQString, KeepBufferOnReset) {
  TVQString s(u"keep me");
  s.setKeepBuffer(true);
  s._reset();
  // Seven units and the terminator. The kept buffer reads as empty text, not as null.
  EXPECT_EQ(s.capacity(), 8u);
  EXPECT_EQ(textOf(s), u"");
  s.setKeepBuffer(false);
  s._reset();
  EXPECT_EQ(s.capacity(), 0u);
}

TEST(TVQString, FixedAsciiStrings) {
  TVQString s;
  s._store("plain", 5, false, true);
  EXPECT_TRUE(s.isFixedAscii());
  EXPECT_EQ(s.length(), 5u);
  // The comparison answers false for the same letters, while the conversion to a wide pointer
  // below throws.
  EXPECT_FALSE(s == u"plain");
  try {
    (void)static_cast<const char16_t*>(s);
    FAIL() << "no exception";
  } catch (const TVQCore::TVQNotImplementedException& e) {
    EXPECT_EQ(std::u16string(e.message()), u"This method is not available for fixed ASCII strings.");
    // The reported name spells wchar_t, although the conversion used here gives a char16_t
    // pointer.
    EXPECT_STREQ(e.function(), "TVQCore::TVQString::operator const wchar_t *");
    EXPECT_EQ(std::u16string(e.kindName()), u"TVQNotImplementedException");
  }
  // Appending widens the 8-bit text.
  s.append(u"!");
  EXPECT_EQ(textOf(s), u"plain!");
}

TEST(TVQString, DecodeAndFixedAsciiTogetherAreRefused) {
  TVQString s;
  try {
    s._store("a", 1, true, true);
    FAIL() << "no exception";
  } catch (const TVQCore::TVQInvalidArgumentException& e) {
    EXPECT_EQ(std::u16string(e.message()), u"Usage of these parameters cannot be combined.");
    EXPECT_EQ(std::u16string(e.file()), u"tvqcore\\ansi\\String");
    EXPECT_GT(e.line(), 0u);
  }
}
