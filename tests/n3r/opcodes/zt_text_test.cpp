// Texts and their options: the 'x', 0x18 and "(Text" forms with overscore, underscore, bounds
// and character positions, the target-version gate of the character positions, reading back in
// every chunking, option tokens, the legacy layouts of old streams and the text's bounds.
#include "zt_opcode_test_support.h"

namespace {

// Absolute corners, going round the box from the origin. The order matters, since the binary form
// stores each corner relative to the one before.
const ZT_Logical_Point box[4] = {{0, 0}, {10, 0}, {10, 5}, {0, 5}};

// A text "AB" at (10, 20) with the given options.
struct Text_Spec {
  // The cases fill this by position: overscore, underscore, character positions, then the bounds
  // flag and the string. An empty list stands for an option that is not given.
  std::vector<uint16_t> over, under, chars;
  bool bounds = false;
  // Copying a spec copies this pointer and not the characters, so it must point to storage that
  // outlives the returned function, as a string literal does.
  const char16_t* string = u"AB";
};

std::function<ZT_Result(ZT_File&)> text(Text_Spec spec) {
  return [spec](ZT_File& f) {
    ZT_Text t;
    t.position = {10, 20};
    // Counts UTF-16 units up to the terminating zero, so a string in a spec cannot contain a zero
    // unit itself.
    int32_t n = 0;
    while (spec.string[n]) ++n;
    ZT_TRY(t.string.set_from_unicode(n, spec.string));
    ZT_TRY(t.overscore.set(static_cast<uint16_t>(spec.over.size()), spec.over.data()));
    ZT_TRY(t.underscore.set(static_cast<uint16_t>(spec.under.size()), spec.under.data()));
    ZT_TRY(t.char_positions.set(static_cast<uint16_t>(spec.chars.size()), spec.chars.data()));
    // Without the flag the option is left as constructed, which is how a case asks for a text with
    // no bounds.
    if (spec.bounds) ZT_TRY(t.bounds_option.set(box));
    return t.write(f);
  };
}

std::string le_point(int x, int y) {
  return zt_le32(x) + zt_le32(y);
}

}  // namespace

// In the 0x18 form a list is its count plus one, then each position plus one: overscore {0} is 2,
// 1 and an empty list is 1. A position too large for that byte is a 0 and then 16 bits holding the
// position less 255, so 300 becomes 0, 45. The list of character positions comes after the box and
// is left out entirely for target 599. The plain 'x' form has room for the position and the string
// alone.
TEST(ZtText, GoldenOpcodes) {
  // Bounds relative: the first to the position (10, 20), each next to the one before.
  const std::string rel_box = le_point(-10, -20) + le_point(10, 0) + le_point(0, 5) + le_point(-10, 0);
  zt_check_goldens({
      {"plain", true, text({}), "x" + le_point(10, 20) + "'AB'"},
      {"plain", false, text({}), "\r\n   (Text 10,20 AB)"},
      {"overscore and bounds", true, text({{0}, {}, {}, true}),
       n3r_bytes({0x18}) + le_point(10, 20) + "'AB'" + n3r_bytes({2, 1, 1}) + rel_box + n3r_bytes({1})},
      {"all options", false, text({{0, 1, 2}, {1}, {7}, true}),
       "\r\n   (Text 10,20 AB (Overscore (3 0,1,2)) (Underscore (1 1)) (Bounds 0,0 10,0 10,5 0,5)"
       " (CharPos (1 7)))"},
      {"character positions need 6.00", false, text({{}, {}, {7}, false}), "\r\n   (Text 10,20 AB)", 599},
      {"character positions alone take the text form in binary", true, text({{}, {}, {7}, false}),
       "\r\n   (Text 10,20 AB (CharPos (1 7)))"},
      {"no character positions for 5.99", true, text({{}, {}, {7}, false}), "x" + le_point(10, 20) + "'AB'",
       599},
      {"coded position 300", true, text({{300}, {}, {4}, true}),
       n3r_bytes({0x18}) + le_point(10, 20) + "'AB'" + n3r_bytes({2, 0}) + zt_le16(45) + n3r_bytes({1}) +
           rel_box + n3r_bytes({2, 5})},
      {"no character positions for 5.99", true, text({{1}, {}, {4}, true}),
       n3r_bytes({0x18}) + le_point(10, 20) + "'AB'" + n3r_bytes({2, 2, 1}) + rel_box, 599},
      {"UTF-16 string, quoted string", false, text({{}, {}, {}, false, u"\u00C9 a"}),
       "\r\n   (Text 10,20 \"00C900200061\")"},
  });
}

TEST(ZtText, ScoringWithoutBoundsIsRefusedInBinary) {
  N3r_Memory_Stream stream;
  ZT_File file;
  ASSERT_EQ(n3r_open_writer(file, stream, true), ZT_Result::Ok);
  // An overscore rules out the 'x' form, and 0x18 needs a box that this text does not have, so
  // write has no binary form to choose.
  EXPECT_EQ(text({{0}, {}, {}, false})(file), ZT_Result::Not_Supported);
  // Nothing of the opcode reaches the stream, and the current point has not moved.
  EXPECT_EQ(n3r_body(stream), "");
  // The text sits at x = 10, so a write that moved the current point before it failed would leave
  // 10 here.
  EXPECT_EQ(file.current_point().x, 0);
}

TEST(ZtText, ReadBackInEveryChunking) {
  for (bool binary : {true, false}) {
    SCOPED_TRACE(binary ? "binary" : "ascii");
    const std::string bytes = zt_write_stream(binary, [](ZT_File& f) {
      EXPECT_EQ(text({})(f), ZT_Result::Ok);
      // Covers the edges of the coding at once: 300 needs more than one byte, 65535 is the largest
      // 16-bit position, and the string holds a space and parentheses that must not end the
      // operand in text form.
      EXPECT_EQ(text({{0, 300}, {1}, {65535}, true, u"A(b) c"})(f), ZT_Result::Ok);
      EXPECT_EQ(text({{}, {2}, {}, true, u"\u00C9"})(f), ZT_Result::Ok);
      // The positions are deliberately out of order; they come back as 3,1, so nothing sorts them.
      // In the binary stream this text takes the "(Text" form, so the reader meets both kinds of
      // opcode in one stream.
      EXPECT_EQ(text({{}, {}, {3, 1}, false})(f), ZT_Result::Ok);
    });
    const N3r_Read_Result read = zt_read_in_every_chunking(bytes);
    // Each list is described by its count and then its positions, so over2,0,300 means two
    // positions. The accented letter 0xC9 shows as 'I', which is 0x49, the same value without its
    // top bit.
    const std::vector<std::string> expected = {
        "16", "60 10,20 'AB' over0 under0 chars0",
        "60 10,20 'A(b) c' over2,0,300 under1,1 chars1,65535 0,0 10,0 10,5 0,5",
        "60 10,20 'I' over0 under1,2 chars0 0,0 10,0 10,5 0,5", "60 10,20 'AB' over0 under0 chars2,3,1"};
    EXPECT_EQ(read.objects, expected);
  }
}

TEST(ZtText, ReadingTextOptions) {
  const std::string v601 = "(N3R V06.01)";
  // An option with an unknown name, such as Color, is passed over and the options after it still
  // count. Giving Overscore twice is an Internal_Error, while a list without its own parentheses
  // or with a wrong separator is Corrupt_Data. Surplus operands after the four bounds points are
  // ignored.
  const struct {
    std::string body;
    ZT_Result result;
    std::string object;
  } cases[] = {
      {"(Text 1,2 Hi (Color 1 2) (CharPos (2 5,6)))", ZT_Result::Ok, "60 1,2 'Hi' over0 under0 chars2,5,6"},
      {"(Text 1,2 Hi (Overscore (1 0)) (Overscore (1 1)))", ZT_Result::Internal_Error, ""},
      {"(Text 1,2 Hi (Underscore 1 0))", ZT_Result::Corrupt_Data, ""},
      {"(Text 1,2 Hi (Underscore (2 0;1)))", ZT_Result::Corrupt_Data, ""},
      {"(Text 1,2 Hi (Bounds 1,1 2,2 3,3 4,4 extra))", ZT_Result::Ok,
       "60 1,2 'Hi' over0 under0 chars0 1,1 2,2 3,3 4,4"},
      {n3r_bytes({0x18}) + le_point(1, 2) + "'Hi'" + n3r_bytes({0, 0, 1}), ZT_Result::Corrupt_Data, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    Zt_Reader r(v601 + c.body + "(EndOfTVQ)");
    ASSERT_EQ(r.file.handle_next_object(), ZT_Result::Ok);
    EXPECT_EQ(r.file.handle_next_object(), c.result);
    // Rows that fail leave the object string empty, so a description is compared just for a
    // successful read.
    if (c.result == ZT_Result::Ok) {
      EXPECT_EQ(n3r_describe(*r.file.current_object()), c.object);
    }
  }
  zt_expect_skip_lands_on_the_next_opcode("(Text 1,2 'a)b' (Bounds 1,1 2,2 3,3 4,4))");
  // The smallest 0x18 options: 1 and 1 for empty overscore and underscore lists, 32 zero bytes for
  // four points of eight bytes each, and 1 for no character positions.
  zt_expect_skip_lands_on_the_next_opcode(n3r_bytes({0x18}) + le_point(1, 2) + "'Hi'" + n3r_bytes({1, 1}) +
                                          std::string(32, '\0') + n3r_bytes({1}));
}

TEST(ZtText, LegacyLayoutsBeforeVersion32) {
  {
    // 0x18: rotation 16384, height 200, position (5, 6), two UTF-16 units.
    Zt_Reader r("(TVQ V00.31)" + n3r_bytes({0x18}) + zt_le16(16384) + zt_le32(200) + le_point(5, 6) +
                n3r_bytes({2}) + zt_le16('O') + zt_le16('k') + "(EndOfTVQ)");
    ASSERT_EQ(r.file.handle_next_object(), ZT_Result::Ok);
    ASSERT_EQ(r.file.handle_next_object(), ZT_Result::Ok);
    EXPECT_EQ(n3r_describe(*r.file.current_object()), "60 5,6 'Ok' over0 under0 chars0");
    const ZT_Font& font = r.file.rendition().font();
    // One bit for each value the opcode carried: 0x60 has two bits set, for rotation and height.
    EXPECT_EQ(font.fields, 0x60);
    EXPECT_EQ(font.rotation().value, 16384);
    EXPECT_EQ(font.height().value, 200);
    // The opcode has no width scale, so this value is the font's default and not something read.
    EXPECT_EQ(font.width_scale().value, 1024);
  }
  {
    // 'x': font values and scoring first, then rotation, height, position and eight bounds values.
    const std::string e =
        zt_le32(1) + zt_le32(2) + zt_le32(3) + zt_le32(4) + zt_le32(5) + zt_le32(6) + zt_le32(7) + zt_le32(8);
    // The bytes 2, 3, 1 are the overscore list {2} and an empty underscore list, coded plus one as
    // in later versions. The bounds values 1 to 8 all differ, so a swapped index would show: the
    // first corner is (5 + 100, 7 + 200) = (105, 207), the second (8 + 105, 6 + 207) = (113, 213).
    Zt_Reader r("(TVQ V00.31)" + n3r_bytes({'x'}) + zt_le16(900) + zt_le16(800) + zt_le32(-1) + zt_le16(77) +
                n3r_bytes({2, 3, 1}) + zt_le16(5) + zt_le32(40) + le_point(100, 200) + e + n3r_bytes({1}) +
                zt_le16('Z') + "(EndOfTVQ)");
    ASSERT_EQ(r.file.handle_next_object(), ZT_Result::Ok);
    ASSERT_EQ(r.file.handle_next_object(), ZT_Result::Ok);
    // first = (e5 + x, e7 + y), second = (e8, e6) + first, third = (e3, e4) + second,
    // fourth = (e1, e2) + first.
    EXPECT_EQ(n3r_describe(*r.file.current_object()),
              "60 100,200 'Z' over1,2 under0 chars0 105,207 113,213 116,217 106,209");
    const ZT_Font& font = r.file.rendition().font();
    // Six bits for the six font values of this layout; 0x60 is among them, for rotation and height
    // again.
    EXPECT_EQ(font.fields, 0x7E0);
    EXPECT_EQ(font.width_scale().value, 900);
    EXPECT_EQ(font.spacing().value, 800);
    // The -1 in the stream is kept as an unsigned value with all 32 bits set.
    EXPECT_EQ(font.flags().value, 0xFFFFFFFFu);
    EXPECT_EQ(font.oblique().value, 77);
    EXPECT_EQ(font.rotation().value, 5);
    EXPECT_EQ(font.height().value, 40);
  }
  // From 0.32 'x' is the position and the string.
  Zt_Reader r("(TVQ V00.32)x" + le_point(3, 4) + "'Q'(EndOfTVQ)");
  ASSERT_EQ(r.file.handle_next_object(), ZT_Result::Ok);
  ASSERT_EQ(r.file.handle_next_object(), ZT_Result::Ok);
  EXPECT_EQ(n3r_describe(*r.file.current_object()), "60 3,4 'Q' over0 under0 chars0");
}

TEST(ZtText, BoundsOfATextAreItsBoxOrItsPosition) {
  ZT_File file;
  ZT_Text boxed;
  ASSERT_EQ(boxed.bounds_option.set(box), ZT_Result::Ok);
  // The position lies well outside the box, so a minimum of (0, 0) shows that the position is not
  // merged in once bounds points are given.
  boxed.position = {-50, -50};
  boxed.update_bounds(file);
  EXPECT_EQ(boxed.bounds.min, (ZT_Logical_Point{0, 0}));
  EXPECT_EQ(boxed.bounds.max, (ZT_Logical_Point{10, 0}));
  ZT_Text plain;
  plain.position = {7, 8};
  // Cleared so that the checks below can tell whether update_bounds touched the font of the file's
  // rendition.
  file.rendition().font().fields = 0;
  plain.update_bounds(file);
  EXPECT_EQ(plain.bounds.max, (ZT_Logical_Point{7, 8}));
  EXPECT_EQ(file.rendition().font().fields, 0);  // an empty string measures nothing
  ASSERT_EQ(plain.string.set_from_ascii(1, "A"), ZT_Result::Ok);
  plain.update_bounds(file);
  // Measuring a string that is not empty has a side effect on the file: the font fields go from 0
  // to 0x27F.
  EXPECT_EQ(file.rendition().font().fields, 0x27F);
}
