// Text alignment and background: keywords and binary bytes in both stream forms, values without
// a keyword, the prefix rule of the keyword reader, out-of-range binary bytes, sync, and reading
// back in every chunking.
#include "zt_opcode_test_support.h"

namespace {

// Takes a plain integer rather than an enumerator, so a case can hold a value that has no keyword,
// such as -1.
ZT_Text_HAlign halign(int32_t value) {
  ZT_Text_HAlign a;
  a.alignment = value;
  return a;
}

ZT_Text_VAlign valign(int32_t value) {
  ZT_Text_VAlign a;
  a.alignment = value;
  return a;
}

// Sets both operands of the opcode. They differ in width: in binary the background takes one byte
// and the offset four.
ZT_Text_Background backing(int32_t value, int32_t offset) {
  ZT_Text_Background b;
  b.background = value;
  b.offset = offset;
  return b;
}

// Binds an attribute to the call shape used in the golden table. The lambda owns a copy, so the
// temporary passed in may be gone by the time it runs, and it is mutable because captured copies
// are otherwise const inside the body.
template <class T>
std::function<ZT_Result(ZT_File&)> writer(T attribute) {
  return [attribute](ZT_File& f) mutable { return attribute.write(f); };
}

// The object read from one opcode after a 6.01 header, and the result of its read.
std::pair<ZT_Result, std::string> read_one(const std::string& opcode) {
  Zt_Reader r("(N3R V06.01)" + opcode + "(EndOfTVQ)");
  // The first object is the header; it has to be consumed before the opcode under test becomes the
  // next object.
  EXPECT_EQ(r.file.handle_next_object(), ZT_Result::Ok);
  const ZT_Result result = r.file.handle_next_object();
  // A failed read gives an empty description, which is what the corrupt row of the table expects;
  // the current object is not looked at in that case.
  return {result, result == ZT_Result::Ok ? n3r_describe(*r.file.current_object()) : std::string()};
}

}  // namespace

// The size after '{' counts the two opcode bytes, the operands and the closing brace: 2 + 1 + 1 =
// 4 for an alignment, 2 + 1 + 4 + 1 = 8 for a background with its 32-bit offset. A change to the
// operands has to change that number too.
TEST(ZtTextAttributes, GoldenOpcodes) {
  zt_check_goldens({
      {"right", true, writer(halign(ZT_Text_HAlign::Right)),
       n3r_bytes({'{', 4, 0, 0, 0, 0x73, 0x01, 2, '}'})},
      {"right", false, writer(halign(ZT_Text_HAlign::Right)), "\r\n(TextHAlign Right)"},
      {"center", false, writer(halign(ZT_Text_HAlign::Center)), "\r\n(TextHAlign Center)"},
      {"capline", true, writer(valign(ZT_Text_VAlign::Capline)),
       n3r_bytes({'{', 4, 0, 0, 0, 0x75, 0x01, 3, '}'})},
      {"ascentline", false, writer(valign(ZT_Text_VAlign::Ascentline)), "\r\n(TextVAlign Ascentline)"},
      {"solid -5", false, writer(backing(ZT_Text_Background::Solid, -5)), "\r\n(TextBackground Solid -5)"},
      {"solid -5", true, writer(backing(ZT_Text_Background::Solid, -5)),
       n3r_bytes({'{', 8, 0, 0, 0, 0x77, 0x01, 2}) + zt_le32(-5) + "}"},
      // Values without a keyword: the default keyword in text, the low byte in binary.
      {"background 7", false, writer(backing(7, 0)), "\r\n(TextBackground None 0)"},
      {"background 7", true, writer(backing(7, 0)),
       n3r_bytes({'{', 8, 0, 0, 0, 0x77, 0x01, 7}) + zt_le32(0) + "}"},
      {"halign -1", false, writer(halign(-1)), "\r\n(TextHAlign Left)"},
      {"valign 9", false, writer(valign(9)), "\r\n(TextVAlign Baseline)"},
  });
}

TEST(ZtTextAttributes, Reading) {
  // A description is the object number followed by its values. A keyword matches when the operand
  // begins with it, so Centered reads as 1 and Solidly as 2, while right matches none and gives
  // the default 0. Binary values out of range fall back as well: vertical 9 gives 1, background 3
  // gives 0. A surplus text operand such as extra is passed over, but a binary opcode closed by
  // ')' instead of '}' is corrupt.
  const struct {
    std::string opcode;
    ZT_Result result;
    std::string object;
  } cases[] = {
      {"(TextVAlign Top)", ZT_Result::Ok, "110 1"},
      {"(TextVAlign Capline)", ZT_Result::Ok, "110 3"},
      {"(TextVAlign\r\n\tHalflines )", ZT_Result::Ok, "110 2"},
      {"(TextHAlign Centered)", ZT_Result::Ok, "109 1"},
      {"(TextHAlign right)", ZT_Result::Ok, "109 0"},  // keywords are case-sensitive
      {"(TextBackground Solidly 12)", ZT_Result::Ok, "108 2 12"},
      {"(TextBackground Ghosted -3 extra)", ZT_Result::Ok, "108 1 -3"},
      {n3r_bytes({'{', 4, 0, 0, 0, 0x75, 0x01, 9, '}'}), ZT_Result::Ok, "110 1"},
      {n3r_bytes({'{', 4, 0, 0, 0, 0x73, 0x01, 2, '}'}), ZT_Result::Ok, "109 2"},
      {n3r_bytes({'{', 8, 0, 0, 0, 0x77, 0x01, 3}) + zt_le32(40) + "}", ZT_Result::Ok, "108 0 40"},
      {n3r_bytes({'{', 4, 0, 0, 0, 0x73, 0x01, 2, ')'}), ZT_Result::Corrupt_Data, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.opcode);
    const auto [result, object] = read_one(c.opcode);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(object, c.object);
  }
}

TEST(ZtTextAttributes, SyncWritesOnlyChanges) {
  N3r_Memory_Stream stream;
  ZT_File file;
  ASSERT_EQ(n3r_open_writer(file, stream, false), ZT_Result::Ok);
  // A newly made attribute equals what the writer's rendition already holds, so sync has nothing
  // to write.
  ZT_Text_VAlign same;
  ASSERT_EQ(same.sync(file), ZT_Result::Ok);
  ZT_Text_HAlign left;
  ASSERT_EQ(left.sync(file), ZT_Result::Ok);
  EXPECT_EQ(n3r_body(stream), "");
  ZT_Text_Background solid = backing(ZT_Text_Background::Solid, 4);
  ASSERT_EQ(solid.sync(file), ZT_Result::Ok);
  // The first call stores the value in the file's rendition as well as writing it, so this one
  // finds no difference and the opcode appears once.
  ASSERT_EQ(solid.sync(file), ZT_Result::Ok);
  EXPECT_EQ(n3r_body(stream), "\r\n(TextBackground Solid 4)");
  EXPECT_TRUE(file.rendition().text_background().compare(solid));
  // Through the target rendition: written once, before what needs it.
  file.target_rendition().text_halign().alignment = ZT_Text_HAlign::Right;
  ASSERT_EQ(file.target_rendition().sync(file, 0x800000u), ZT_Result::Ok);
  ASSERT_EQ(file.target_rendition().sync(file, 0x800000u), ZT_Result::Ok);
  EXPECT_EQ(n3r_body(stream), "\r\n(TextBackground Solid 4)\r\n(TextHAlign Right)");
}

TEST(ZtTextAttributes, ReadBackInEveryChunking) {
  for (bool binary : {true, false}) {
    SCOPED_TRACE(binary ? "binary" : "ascii");
    const std::string bytes = zt_write_stream(binary, [](ZT_File& f) {
      EXPECT_EQ(halign(ZT_Text_HAlign::Center).write(f), ZT_Result::Ok);
      EXPECT_EQ(valign(ZT_Text_VAlign::Descentline).write(f), ZT_Result::Ok);
      // The offset -70000 does not fit in 16 bits, so a shortened read or write of it would show.
      EXPECT_EQ(backing(ZT_Text_Background::Ghosted, -70000).write(f), ZT_Result::Ok);
      EXPECT_EQ(halign(ZT_Text_HAlign::Right).write(f), ZT_Result::Ok);
    });
    const N3r_Read_Result read = zt_read_in_every_chunking(bytes);
    // The first entry is the header. Both stream forms must give this same list, in the order
    // written.
    const std::vector<std::string> expected = {"16", "109 1", "110 0", "108 1 -70000", "109 2"};
    EXPECT_EQ(read.objects, expected);
  }
  // The default actions leave the last values in the current rendition.
  const std::string bytes = zt_write_stream(true, [](ZT_File& f) {
    EXPECT_EQ(backing(ZT_Text_Background::Solid, 9).write(f), ZT_Result::Ok);
    EXPECT_EQ(valign(ZT_Text_VAlign::Halfline).write(f), ZT_Result::Ok);
  });
  Zt_Reader r(bytes);
  // The body is empty because handle_next_object also applies the object it read to the rendition.
  while (r.file.handle_next_object() == ZT_Result::Ok) {
  }
  EXPECT_EQ(r.file.rendition().text_background().background, ZT_Text_Background::Solid);
  EXPECT_EQ(r.file.rendition().text_background().offset, 9);
  EXPECT_EQ(r.file.rendition().text_valign().alignment, ZT_Text_VAlign::Halfline);
  // This stream holds no horizontal alignment, so the default is still in place.
  EXPECT_EQ(r.file.rendition().text_halign().alignment, ZT_Text_HAlign::Left);
}

TEST(ZtTextAttributes, SkipLandsOnTheNextOpcode) {
  zt_expect_skip_lands_on_the_next_opcode("(TextBackground Solid 3)");
  zt_expect_skip_lands_on_the_next_opcode("(TextHAlign Right)");
  zt_expect_skip_lands_on_the_next_opcode(n3r_bytes({'{', 8, 0, 0, 0, 0x77, 0x01, 2}) + zt_le32(1) + "}");
  zt_expect_skip_lands_on_the_next_opcode(n3r_bytes({'{', 4, 0, 0, 0, 0x75, 0x01, 2, '}'}));
}
