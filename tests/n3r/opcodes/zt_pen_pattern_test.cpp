// The pen pattern: its binary and text forms with and without a colour map, the refused
// numbers, reading back in every chunking, and the map's ownership when patterns are copied.
#include "zt_opcode_test_support.h"

namespace {

// Checks pen patterns by writing them to an in-memory file and comparing bytes, by reading good
// and malformed opcodes, and by copying patterns that own or share a colour map. The helper here
// keeps its own copy of the pattern inside the returned function, so temporaries can be passed to
// the golden table; mutable lets write() run on that copy as a non-const object.
std::function<ZT_Result(ZT_File&)> writing(ZT_Pen_Pattern pattern) {
  return [pattern](ZT_File& f) mutable { return pattern.write(f); };
}

}  // namespace

TEST(ZtPenPattern, GoldenOpcodes) {
  ZT_Color_Map two;
  const uint32_t entries[2] = {zt_bgra(1, 2, 3, 4), zt_bgra(5, 6, 7, 8)};
  ASSERT_EQ(two.set(2, entries), ZT_Result::Ok);
  ZT_Pen_Pattern mapped(7);
  // The pattern refers to this map without owning it, and so do the copies made for the table, so
  // the map has to outlive the golden check.
  mapped.share_color_map(&two);
  // The size field counts from the opcode number through the closing brace. Pattern 7 with two
  // colours gives 2 opcode bytes + 4 for the number + 1 flag + 1 count + 8 colour bytes + 1 brace
  // = 17; without the map it is 8, and a 4-byte parameter makes it 12.
  zt_check_goldens({
      {"pattern 3 with a parameter", true, writing(ZT_Pen_Pattern(3, 50)),
       n3r_bytes({0x7B, 0x0C, 0, 0, 0, 0x64, 1, 3, 0, 0, 0, 0x32, 0, 0, 0, 0x30, 0x7D})},
      {"pattern 7", true, writing(ZT_Pen_Pattern(7)),
       n3r_bytes({0x7B, 8, 0, 0, 0, 0x64, 1, 7, 0, 0, 0, 0x30, 0x7D})},
      {"pattern 7 with a map", true, writing(mapped),
       n3r_bytes({0x7B, 17, 0, 0, 0, 0x64, 1, 7, 0, 0, 0, 0x31, 2, 1, 2, 3, 4, 5, 6, 7, 8, 0x7D})},
      {"pattern 3 with a parameter", false, writing(ZT_Pen_Pattern(3, 50)), "\r\n(PenPattern 3 50 0 )"},
      {"pattern 7", false, writing(ZT_Pen_Pattern(7)), "\r\n(PenPattern 7 0  )"},
  });
  // Both numbers lie just outside the accepted range, whose upper end, 112, is written
  // successfully further down. The empty body shows that the number is checked before the first
  // byte goes out.
  for (uint32_t number : {0u, 113u}) {
    N3r_Memory_Stream stream;
    ZT_File file;
    ASSERT_EQ(n3r_open_writer(file, stream, true), ZT_Result::Ok);
    EXPECT_EQ(ZT_Pen_Pattern(number).write(file), ZT_Result::Internal_Error);
    EXPECT_EQ(n3r_body(stream), "");
  }
}

TEST(ZtPenPattern, RefusedWhenRead) {
  // The first two break the number range; in the third, the operand after 7 says whether a map
  // follows, and 2 is neither 0 nor 1.
  for (const char* text : {"(PenPattern 0 0)", "(PenPattern 113 0)", "(PenPattern 7 2)"}) {
    SCOPED_TRACE(text);
    Zt_Reader r(std::string("(N3R V06.01)") + text + "(EndOfTVQ)");
    ASSERT_EQ(r.file.handle_next_object(), ZT_Result::Ok);
    EXPECT_EQ(r.file.handle_next_object(), ZT_Result::Internal_Error);
  }
  // Size and operands match the golden for pattern 7; just the last byte differs, 0x29 where the
  // binary form closes with 0x7D.
  Zt_Reader r("(N3R V06.01)" + n3r_bytes({0x7B, 8, 0, 0, 0, 0x64, 1, 7, 0, 0, 0, 0x30, 0x29}) + "(EndOfTVQ)");
  ASSERT_EQ(r.file.handle_next_object(), ZT_Result::Ok);
  EXPECT_EQ(r.file.handle_next_object(), ZT_Result::Corrupt_Data);
}

TEST(ZtPenPattern, ReadBackInEveryChunking) {
  for (bool binary : {true, false}) {
    SCOPED_TRACE(binary);
    const std::string bytes = zt_write_stream(binary, [](ZT_File& f) {
      ZT_Color_Map map;
      const uint32_t entries[3] = {zt_bgra(9, 8, 7, 6), zt_bgra(1, 1, 1, 1), zt_bgra(255, 0, 0, 255)};
      ASSERT_EQ(map.set(3, entries), ZT_Result::Ok);
      // 4000000000 is above the signed 32-bit maximum of 2147483647, so the parameter has to stay
      // unsigned on the way out and back.
      ZT_Pen_Pattern mapped(2, 4000000000u);
      mapped.share_color_map(&map);
      EXPECT_EQ(mapped.write(f), ZT_Result::Ok);
      EXPECT_EQ(ZT_Pen_Pattern(112).write(f), ZT_Result::Ok);
    });
    const N3r_Read_Result whole = zt_read_in_every_chunking(bytes);
    ASSERT_EQ(whole.objects.size(), 3u);
    EXPECT_EQ(whole.objects[1], "99 2 4000000000 map 3");
    EXPECT_EQ(whole.objects[2], "99 112 0");
  }
}

TEST(ZtPenPattern, CopiesOwnOrShareTheMap) {
  Zt_Reader r("(N3R V06.01)(PenPattern 9 1 (ColorMap 1 1,2,3,4))(EndOfTVQ)");
  ASSERT_EQ(r.file.handle_next_object(), ZT_Result::Ok);
  ASSERT_EQ(r.file.handle_next_object(), ZT_Result::Ok);
  const auto& read = static_cast<const ZT_Pen_Pattern&>(*r.file.current_object());
  ASSERT_TRUE(read.owns_color_map());
  const ZT_Pen_Pattern& current = r.file.rendition().pen_pattern();
  ASSERT_TRUE(current.owns_color_map());
  // Both patterns report owning a map, so the pointers must differ: the rendition's pattern holds
  // a separate copy of the map.
  EXPECT_NE(current.color_map(), read.color_map());
  EXPECT_EQ(current.color_map()->entry(0), zt_bgra(1, 2, 3, 4));

  ZT_Color_Map shared;
  ZT_Pen_Pattern sharing(4);
  sharing.share_color_map(&shared);
  ZT_Pen_Pattern copy = sharing;
  EXPECT_FALSE(copy.owns_color_map());
  EXPECT_EQ(copy.color_map(), &shared);
}

TEST(ZtPenPattern, SkipConsumesNothing) {
  Zt_Reader r("(N3R V06.01)(PenPattern 7 0)(EndOfTVQ)");
  ASSERT_EQ(r.file.handle_next_object(), ZT_Result::Ok);
  ASSERT_EQ(r.file.fetch_next_object(), ZT_Result::Ok);
  ZT_Pen_Pattern pattern;
  EXPECT_EQ(pattern.skip_operands(r.file.opcode(), r.file), ZT_Result::Ok);
}
