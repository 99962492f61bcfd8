// User fill and hatch patterns: golden bytes of both forms, 16.16 fixed point, shared bitmaps
// and line definitions that outlive the object that brought them, compare and sync, the scale a
// text pattern leaves out, and reading back in every chunking.
#include "zt_opcode_test_support.h"

namespace {

// At one bit a pixel, the 8 by 2 bitmap below takes exactly these two bytes.
const uint8_t ff00[] = {0xFF, 0x00};

// The scale is set even without a bitmap, but the goldens show that such a pattern writes neither
// size nor scale, just its id.
ZT_User_Fill_Pattern fill(int16_t id, bool bitmap, double scale = 1.5, uint8_t mask = 1) {
  ZT_User_Fill_Pattern p;
  p.pattern_id = id;
  p.scale.value = scale;
  p.field_mask = mask;
  if (bitmap) p.set_bitmap(2, 8, 2, ff00);
  return p;
}

ZT_User_Hatch_Pattern hatch(bool dashes) {
  ZT_User_Hatch_Pattern h;
  h.pattern_id = 3;
  h.value1 = 10;
  h.value2 = 20;
  // The fifth value goes with the dashes. Without them the text form leaves out both it and the
  // dash count, giving (0 0 0 1); with them it writes 2 for the value, 2 for the count, then 0.5
  // and 0.25. The binary form writes both in either case.
  const double params[5] = {0, 0, 0, 1, dashes ? 2.0 : 0.0};
  const double dash_values[2] = {0.5, 0.25};
  h.add_line(params, dashes ? 2 : 0, dash_values);
  return h;
}

}  // namespace

TEST(ZtUserPatterns, GoldenOpcodes) {
  // The size 0x13 is 19: the code, the id and the two dimensions take 2 bytes each, the scale and
  // the data size 4 each, the data 2 and the brace 1. The scale 1.5 is 1.5 * 65536 = 0x18000, low
  // byte first 00 80 01 00.
  const std::string bitmap16 = n3r_bytes({0x7B, 0x13, 0,    0,    0, 0x7E, 0x01, 0x07, 0, 0x08, 0, 0x02,
                                          0,    0,    0x80, 0x01, 0, 0x02, 0,    0,    0, 0xFF, 0, 0x7D});
  zt_check_goldens({
      {"no bitmap", false, [](ZT_File& f) { return fill(7, false).write(f); }, "\r\n(UserFillPattern 7)"},
      {"no bitmap", true, [](ZT_File& f) { return fill(7, false).write(f); },
       n3r_bytes({0x7B, 5, 0, 0, 0, 0x7E, 0x01, 7, 0, 0x7D})},
      {"bitmap and scale", true, [](ZT_File& f) { return fill(7, true).write(f); }, bitmap16},
      {"a scale the stream has", false, [](ZT_File& f) { return fill(7, true, 0.0).write(f); },
       "\r\n(UserFillPattern 7 8,2 (2 \r\n\tFF00))"},
      {"a new scale", false, [](ZT_File& f) { return fill(7, true).write(f); },
       "\r\n(UserFillPattern 7 8,2 \r\n(FillPatternScale 1.5) (2 \r\n\tFF00))"},
      {"id -1", false, [](ZT_File& f) { return fill(-1, false).write(f); }, "\r\n(UserFillPattern -1)"},
      {"id -1", true, [](ZT_File& f) { return fill(-1, false).write(f); },
       n3r_bytes({0x7B, 5, 0, 0, 0, 0x7E, 0x01, 0xFF, 0xFF, 0x7D})},
      {"one line", false, [](ZT_File& f) { return hatch(false).write(f); },
       "\r\n(UserHatchPattern 3 10,20 1 (0 0 0 1))"},
      {"one dashed line", false, [](ZT_File& f) { return hatch(true).write(f); },
       "\r\n(UserHatchPattern 3 10,20 1 (0 0 0 1 2 2 0.5 0.25))"},
      {"no lines", true, [](ZT_File& f) { return ZT_User_Hatch_Pattern().write(f); },
       n3r_bytes({0x7B, 5, 0, 0, 0, 0x80, 0x01, 0xFF, 0xFF, 0x7D})},
      {"one line", true, [](ZT_File& f) { return hatch(false).write(f); },
       "{" + zt_le32(35) + zt_le16(0x0180) + zt_le16(3) + zt_le16(10) + zt_le16(20) + zt_le16(1) +
           zt_le32(0) + zt_le32(0) + zt_le32(0) + zt_le32(65536) + zt_le32(0) + zt_le32(0) + "}"},
      {"rounded to single precision first", true,
       [](ZT_File& f) {
         ZT_User_Hatch_Pattern h;
         // In single precision this value becomes 2, which gives 131072. Scaled directly it would
         // be 131071.999, and cutting off the fraction would give 131071. The id left at its
         // default is written as 0xFFFF.
         const double params[5] = {1.99999999, 0, 0, 0, 0};
         h.add_line(params, 0, nullptr);
         return h.write(f);
       },
       "{" + zt_le32(35) + zt_le16(0x0180) + zt_le16(0xFFFF) + zt_le16(0) + zt_le16(0) + zt_le16(1) +
           zt_le32(131072) + std::string(20, '\0') + "}"},
  });
  // What a form cannot carry is refused before anything is written.
  N3r_Memory_Stream stream;
  ZT_File file;
  ASSERT_EQ(n3r_open_writer(file, stream, true), ZT_Result::Ok);
  // A signed 16.16 number ends just below 32768, so neither this scale nor the 40000 below fits.
  // The empty body at the end shows that not even the start of an opcode went out.
  EXPECT_EQ(fill(7, true, 1e6).write(file), ZT_Result::Not_Supported);
  ZT_User_Hatch_Pattern far;
  const double params[5] = {40000, 0, 0, 0, 0};
  far.add_line(params, 0, nullptr);
  EXPECT_EQ(far.write(file), ZT_Result::Not_Supported);
  EXPECT_EQ(n3r_body(stream), "");
}

TEST(ZtUserPatterns, SharedDataOutlivesItsFirstHolder) {
  // Held by pointer so that the first holder can be destroyed in the middle of the test.
  auto first = std::make_unique<ZT_User_Fill_Pattern>(fill(7, true));
  // A raw pointer takes no share and is not counted. It may be followed only while one of the two
  // patterns holds the bitmap, so it is not used after the last share is dropped.
  ZT_User_Fill_Pattern::Fill_Pattern* bitmap = first->fill_pattern.get();
  ZT_User_Fill_Pattern second;
  second = *first;
  EXPECT_EQ(second.fill_pattern.get(), bitmap);
  EXPECT_EQ(bitmap->count(), 2u);
  first.reset();
  EXPECT_EQ(bitmap->count(), 1u);
  EXPECT_EQ(second.fill_pattern->data[0], 0xFF);
  second = ZT_User_Fill_Pattern();  // the last share: the bitmap goes with it (ASan checks)
  EXPECT_FALSE(second.fill_pattern);
  // Patterns built apart with equal values compare equal; the second sync writes nothing.
  N3r_Memory_Stream stream;
  ZT_File file;
  ASSERT_EQ(n3r_open_writer(file, stream, true), ZT_Result::Ok);
  for (int i = 0; i < 2; ++i) {
    // Both passes build new patterns with data of their own, so the second sync can stay silent
    // only by comparing values, not pointers.
    file.target_rendition().user_hatch_pattern() = hatch(true);
    file.target_rendition().user_fill_pattern() = fill(7, true);
    const size_t before = n3r_written(stream).size();
    // The mask selects two attributes; the text part below uses 0x04000000 alone for the fill
    // pattern, which leaves 0x08000000 for the hatch.
    ASSERT_EQ(file.target_rendition().sync(file, 0x0C000000u), ZT_Result::Ok);
    EXPECT_EQ(n3r_written(stream).size() > before, i == 0);
  }
  EXPECT_TRUE(hatch(true).compare(file.rendition().user_hatch_pattern()));
  EXPECT_FALSE(hatch(false).compare(hatch(true)));
  // A new scale reaches a text stream through the sync as it does through a write.
  N3r_Memory_Stream text;
  ZT_File text_file;
  ASSERT_EQ(n3r_open_writer(text_file, text, false), ZT_Result::Ok);
  text_file.target_rendition().user_fill_pattern() = fill(7, true);
  ASSERT_EQ(text_file.target_rendition().sync(text_file, 0x04000000u), ZT_Result::Ok);
  EXPECT_NE(n3r_written(text).find("(FillPatternScale 1.5)"), std::string::npos) << text.bytes;
}

TEST(ZtUserPatterns, ReadBackInEveryChunking) {
  for (bool binary : {true, false})
    for (bool compressed : {false, true}) {
      SCOPED_TRACE(std::string(binary ? "binary" : "ascii") + (compressed ? " compressed" : ""));
      const std::string bytes = zt_write_stream(binary, [&](ZT_File& f) {
        // Set inside the callback, once the file is there, so it governs the patterns written from
        // here on.
        f.heuristics().allow_compression = compressed;
        EXPECT_EQ(fill(7, true).write(f), ZT_Result::Ok);
        EXPECT_EQ(fill(-1, false).write(f), ZT_Result::Ok);
        EXPECT_EQ(fill(9, true).write(f), ZT_Result::Ok);  // the same scale: left out of text
        EXPECT_EQ(hatch(true).write(f), ZT_Result::Ok);
        EXPECT_EQ(hatch(false).write(f), ZT_Result::Ok);
        EXPECT_EQ(ZT_User_Hatch_Pattern().write(f), ZT_Result::Ok);
      });
      std::vector<std::string> objects = zt_read_in_every_chunking(bytes).objects;
      // Compressed streams hold an extra object for the block marker, described as 8. Without it
      // the four runs can share one expectation.
      std::erase(objects, "8");
      // Text names the scale as an option, and reading that sets the mask. Binary has the scale in
      // a fixed place, and the mask stays 0.
      const std::string mask = binary ? "0" : "1";
      // Pattern 9 has mask 0 in both forms, yet its scale is 1.5: where text leaves the scale out,
      // the value the stream last had applies. The id -1 reads back as -1 for a fill but as 65535
      // for a hatch.
      EXPECT_EQ(objects,
                (std::vector<std::string>{"16", "113 7 mask " + mask + " scale 1.5 8x2 data 255 0",
                                          "113 -1 mask 0 scale 1.5", "113 9 mask 0 scale 1.5 8x2 data 255 0",
                                          "114 3 10,20 (0 0 0 1 2 0.5 0.25 )", "114 3 10,20 (0 0 0 1 0 )",
                                          "114 65535 0,0"}));
    }
}

TEST(ZtUserPatterns, BadOperandsEndWithAClearError) {
  // Among these, 40000 is too large for a signed 16-bit id, and a dash value followed by the count
  // 0 is refused. In the second binary case the declared 17 bytes are used up by the fixed fields
  // and the brace, so the 9 bytes of bitmap it announces have no room. The last announces one line
  // but brings just four bytes of it.
  const std::string cases[] = {
      "(UserFillPattern 7 8;2 (2 FF00))",
      "(UserFillPattern 7 8,2 (Foo 1) (2 FF00))",
      "(UserFillPattern 7 8,2 2 FF00))",
      "(UserFillPattern 40000)",
      "(UserHatchPattern 3 10,20 1 (0 0 0 1 2 0))",
      "(UserHatchPattern 3 10 20 1 (0 0 0 1))",
      "{" + zt_le32(5) + zt_le16(0x017E) + zt_le16(7) + ")",
      "{" + zt_le32(17) + zt_le16(0x017E) + zt_le16(7) + zt_le16(8) + zt_le16(2) + zt_le32(0) + zt_le32(9) +
          "}",
      "{" + zt_le32(17) + zt_le16(0x0180) + zt_le16(7) + zt_le16(8) + zt_le16(2) + zt_le16(1) + zt_le32(0) +
          "}",
  };
  for (const std::string& opcode : cases) {
    SCOPED_TRACE(opcode);
    N3R_EXPECT_ENDS_CLEANLY("(N3R V06.01)" + opcode + "(EndOfTVQ)", ZT_Result::Corrupt_Data);
  }
  // The options and the data have parentheses of their own, so skipping has to follow the nesting
  // and not stop at the first one that closes.
  zt_expect_skip_lands_on_the_next_opcode("(UserFillPattern 7 8,2 (FillPatternScale 2) (2 FF00))");
  zt_expect_skip_lands_on_the_next_opcode("(UserHatchPattern 3 10,20 1 (0 0 0 1 2 2 0.5 0.25))");
  zt_expect_skip_lands_on_the_next_opcode(n3r_bytes({0x7B, 5, 0, 0, 0, 0x80, 0x01, 0xFF, 0xFF, 0x7D}));
}
