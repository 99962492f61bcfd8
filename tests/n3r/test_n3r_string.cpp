// ZT_String: its two encodings and lazy views, comparisons, and its stream forms.
#include <gtest/gtest.h>

#include "core/zt_file.h"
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

TEST(N3rString, BothViewsStayValidTogether) {
  // A const string hands out both views; neither call may free what the other returned.
  ZT_String s;
  ASSERT_EQ(s.set_from_ascii(5, "Layer"), ZT_Result::Ok);
  const ZT_String& view = s;
  const char* narrow = view.ascii();
  const char16_t* wide = view.unicode();
  EXPECT_EQ(view.ascii(), narrow);
  EXPECT_EQ(view.unicode(), wide);
  EXPECT_STREQ(narrow, "Layer");
  EXPECT_EQ(std::u16string(wide), u"Layer");
  // A new value replaces both views.
  ASSERT_EQ(s.set_from_ascii(3, "Two"), ZT_Result::Ok);
  EXPECT_STREQ(view.ascii(), "Two");
  EXPECT_EQ(std::u16string(view.unicode()), u"Two");
}

TEST(N3rString, LengthsAroundTheInPlaceLimitReadCopyAndConvert) {
  // Short 8-bit text is held in the string itself, longer text on the heap: on either side of
  // that limit a string reads back whole from any delivery, copies and keeps both views.
  for (int32_t length : {1, 29, 30, 31, 32, 200}) {
    std::string text;
    for (int32_t i = 0; i < length; ++i) text += static_cast<char>('a' + i % 26);
    for (const std::string& form : {text + " ", "'" + text + "'", "'" + text + " x'"}) {
      const std::string expected = form[0] == '\'' ? form.substr(1, form.size() - 2) : text;
      for (size_t chunk : {size_t{0}, size_t{1}, size_t{7}}) {
        SCOPED_TRACE(form + " in chunks of " + std::to_string(chunk));
        N3r_Memory_Stream stream;
        stream.bytes = form + ")";
        if (chunk) stream.schedule = {chunk};
        ZT_File file;
        stream.attach(file);
        file.set_header_seen(true);
        stream.feed();
        ZT_String s;
        ZT_Result r = ZT_Result::Need_More_Data;
        for (int i = 0; i < 1000 && r == ZT_Result::Need_More_Data; ++i) {
          r = s.read(file);
          if (r == ZT_Result::Need_More_Data && !stream.feed()) break;
        }
        ASSERT_EQ(r, ZT_Result::Ok);
        ASSERT_EQ(s.encoding(), ZT_String::Ascii);
        EXPECT_EQ(s.length(), static_cast<int32_t>(expected.size()));
        EXPECT_EQ(std::string(s.ascii()), expected);
        const ZT_String copy(s);
        const char* narrow = copy.ascii();
        EXPECT_EQ(std::u16string(copy.unicode()), std::u16string(expected.begin(), expected.end()));
        EXPECT_EQ(copy.ascii(), narrow);
        EXPECT_EQ(std::string(narrow), expected);
        ZT_String assigned;
        ASSERT_EQ(assigned.set_from_ascii(3, "old"), ZT_Result::Ok);
        ASSERT_EQ(assigned = s, ZT_Result::Ok);
        EXPECT_TRUE(assigned.equals(s, true));
      }
    }
  }
}

// The address sanitizer reserves more address space than any cap leaves: the test runs without it.
#if defined(__SANITIZE_ADDRESS__)
#define N3R_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define N3R_ASAN 1
#endif
#endif

#ifndef N3R_ASAN
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

TEST(N3rString, OutOfMemoryIsThrownAsOneType) {
  // In a child whose address space is nearly full, the conversions cannot allocate: what they
  // throw must be caught by the one handler every caller uses.
  auto run = [](auto convert) {
    long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
      std::fclose(statm);
    }
    const rlim_t limit = static_cast<rlim_t>(pages) * 4096 + (64u << 20);
    const rlimit cap = {limit, limit};
    setrlimit(RLIMIT_AS, &cap);
    try {
      convert();
    } catch (const ZT_Result& failure) {
      std::_Exit(failure == ZT_Result::Out_Of_Memory ? 0 : 2);
    } catch (...) {
      std::_Exit(3);
    }
    std::_Exit(4);
  };
  static const char16_t units[] = u"x";
  static const char text[] = "x";
  EXPECT_EXIT(run([] { (void)ZT_String::to_ascii(1 << 30, units); }), testing::ExitedWithCode(0), "");
  EXPECT_EXIT(run([] { (void)ZT_String::to_unicode(1 << 29, text); }), testing::ExitedWithCode(0), "");
}
#endif
