// ZT_String: its two encodings and lazy views, comparisons, and its stream forms.
#include <gtest/gtest.h>

#include "n3r/core/zt_file.h"
#include "n3r_memory_stream.h"

TEST(N3rString, EncodingFollowsTheCharacters) {
  ZT_String s;
  ASSERT_EQ(s.set_from_unicode(5, u"layer"), ZT_Result::Ok);
  EXPECT_EQ(s.encoding(), ZT_String::Ascii);
  EXPECT_STREQ(s.ascii(), "layer");
  EXPECT_EQ(std::u16string(s.unicode()), u"layer");
  EXPECT_STREQ(s.ascii(), "layer");
  EXPECT_TRUE(s == "LAYER");
  ZT_String upper;
  ASSERT_EQ(upper.set_from_ascii(5, "LAYER"), ZT_Result::Ok);
  EXPECT_FALSE(s.equals(upper, true));
  EXPECT_TRUE(s.equals(upper, false));

  ZT_String high;
  ASSERT_EQ(high.set_from_ascii(1, "\xE9"), ZT_Result::Ok);
  EXPECT_EQ(high.encoding(), ZT_String::Unicode);
  EXPECT_EQ(high.unicode()[0], 0x00E9);
  EXPECT_EQ(high.ascii(), nullptr);

  EXPECT_EQ(static_cast<uint8_t>(ZT_String::to_ascii(1, u"\u20AC")[0]), 0xAC);
  ZT_String empty;
  ASSERT_EQ(empty.set_from_ascii(0, "x"), ZT_Result::Ok);
  EXPECT_EQ(empty.encoding(), ZT_String::Empty);

  ZT_String copy(high);
  EXPECT_TRUE(copy.equals(high, true));
}

TEST(N3rString, WrittenFormsInBothStreams) {
  const struct {
    const char16_t* text;
    bool binary;
    std::string expected;
  } cases[] = {
      {u"abc", false, "abc"},
      {u"a b", false, "'a b'"},
      {u"", false, "''"},
      {u"H\u00E9", false, "\"004800E9\""},
      {u"H\u00E9", true, "{" + n3r_bytes({2, 0, 0, 0, 0x48, 0, 0xE9, 0}) + "}"},
  };
  for (const auto& c : cases) {
    N3r_Memory_Stream stream;
    ZT_File file;
    ASSERT_EQ(n3r_open_writer(file, stream, c.binary), ZT_Result::Ok);
    ZT_String s;
    ASSERT_EQ(s.set_from_unicode(static_cast<int32_t>(std::u16string(c.text).size()), c.text), ZT_Result::Ok);
    ASSERT_EQ(s.write(file), ZT_Result::Ok);
    EXPECT_EQ(n3r_body(stream), c.expected);
  }
}
