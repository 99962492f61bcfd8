// Line weight, line pattern and dash pattern: their opcodes in both stream forms and for old
// targets, the name tables when reading, the dash-pattern list as the writer's reference, and
// the default actions on the current rendition.
#include "zt_opcode_test_support.h"

namespace {

// T has to be copyable: the functor keeps its own copy, so it outlives the argument, and mutable
// lets write run on that copy as a non-const object. One functor called twice writes the same copy
// twice, with whatever state the first call left in it.
template <class T>
std::function<ZT_Result(ZT_File&)> writing(T attribute) {
  return [attribute](ZT_File& f) mutable { return attribute.write(f); };
}

// The element count comes from the vector, so number and values cannot disagree about length. The
// vector dies on return, so the pattern must hold its own values. A refused set (an odd count, for
// one) fails the test but still returns the pattern.
ZT_Dash_Pattern dashes(int32_t number, std::vector<int16_t> values) {
  ZT_Dash_Pattern pattern;
  EXPECT_EQ(pattern.set(number, static_cast<int16_t>(values.size()), values.data()), ZT_Result::Ok);
  return pattern;
}

// Reads "(N3R V06.01)" + body with every object processed; returns the result of the object.
ZT_Result read_one(Zt_Reader& r) {
  // The first call consumes the version header, the second the object under test. EXPECT is used
  // because the ASSERT macros only work in functions returning void.
  EXPECT_EQ(r.file.handle_next_object(), ZT_Result::Ok);
  return r.file.handle_next_object();
}

}  // namespace

TEST(ZtLinePattern, GoldenOpcodes) {
  const ZT_Dash_Pattern eight = dashes(5, {1, 2, 3, 4, 5, 6, 7, 8});
  // A row holds a name, the binary flag, the writer, the expected bytes and an optional target
  // version. Target 36 forces the text form even in a binary stream. Line pattern 1 fits the
  // single byte after 0xCC. For 300 that byte is 0 and a little-endian 16-bit value follows,
  // holding the id less 256: 300 - 256 = 44 = 0x2C. Text breaks the line after six dash values;
  // binary drops the line break but keeps the tab.
  zt_check_goldens({
      {"line weight", true, writing(ZT_Line_Weight(7)), n3r_bytes({0x17, 7, 0, 0, 0})},
      {"line weight", false, writing(ZT_Line_Weight(7)), "\r\n(LineWeight 7)"},
      {"line weight for target 36", true, writing(ZT_Line_Weight(7)), "(LineWeight 7)", 36},
      {"line pattern 1", false, writing(ZT_Line_Pattern(1)), "\r\n(LinePattern Solid)"},
      {"line pattern 1", true, writing(ZT_Line_Pattern(1)), n3r_bytes({0xCC, 1})},
      {"line pattern 300", true, writing(ZT_Line_Pattern(300)), n3r_bytes({0xCC, 0, 0x2C, 0})},
      {"line pattern 0 has an empty name", false, writing(ZT_Line_Pattern(0)), "\r\n(LinePattern '')"},
      {"dash pattern of eight values", false, writing(eight),
       "\r\n(DashPattern 5 \r\n\t1,2,3,4,5,6,\r\n\t7,8)"},
      {"dash pattern of eight values", true, writing(eight), "(DashPattern 5 \t1,2,3,4,5,6,\t7,8)"},
      {"dash value 0xFFFF", true, writing(dashes(2, {int16_t(0xFFFF), 4})), "(DashPattern 2 \t-1,4)"},
      {"the null pattern", true, writing(ZT_Dash_Pattern()), "(DashPattern -1)"},
      {"a pattern the list holds", true,
       [&eight](ZT_File& f) {
         // Pattern 9 sits first so that the search has to pass an item that does not match. A
         // fresh copy of the pattern is then written, so the match is by content and not by
         // address, and the number alone goes out.
         f.dash_pattern_list().add_item(new ZT_Dash_Pattern(dashes(9, {1, 1})));
         f.dash_pattern_list().add_item(new ZT_Dash_Pattern(eight));
         return ZT_Dash_Pattern(eight).write(f);
       },
       "(DashPattern 5)"},
  });
}

TEST(ZtLinePattern, RefusedValuesWriteNothing) {
  // The two forms refuse different ids. Binary cannot write 0, because a zero byte after 0xCC
  // announces the 16-bit form, while text writes 0 as an empty name. Text needs a name and has
  // none for 36, while binary writes even 300.
  for (bool binary : {true, false}) {
    N3r_Memory_Stream stream;
    ZT_File file;
    ASSERT_EQ(n3r_open_writer(file, stream, binary), ZT_Result::Ok);
    EXPECT_EQ(ZT_Line_Pattern(binary ? 0 : 36).write(file), ZT_Result::Internal_Error);
    EXPECT_EQ(n3r_body(stream), "");
  }
  ZT_Dash_Pattern pattern = dashes(3, {1, 2});
  const int16_t odd[3] = {1, 2, 3};
  // Dash values come in pairs, so three are refused. The check comes before any change: number 3
  // and count 2 from the earlier set survive.
  EXPECT_EQ(pattern.set(4, 3, odd), ZT_Result::Not_Supported);
  EXPECT_EQ(pattern.number, 3);
  EXPECT_EQ(pattern.count, 2);
}

TEST(ZtLinePattern, NamesRead) {
  // Matching ignores case ("solid" is written as Solid), an unknown name falls back to 1, and the
  // empty name is 0. Spaces inside the quotes count: '- -' is 2, but '- - ' with a trailing space
  // is 5.
  const struct {
    const char* text;
    int32_t id;
  } cases[] = {
      {"'- -'", 2},       {"center", 16},  {"Nothing_Like_It", 1},         {"solid", 1},  {"''", 0},
      {"'__    __'", 19}, {"ISO_Dot", 23}, {"Decorated_Square_Fence", 35}, {"'- - '", 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Zt_Reader r(std::string("(N3R V06.01)(LinePattern ") + c.text + ")(EndOfTVQ)");
    ASSERT_EQ(read_one(r), ZT_Result::Ok);
    EXPECT_EQ(r.file.rendition().line_pattern().pattern_id, c.id);
  }
}

TEST(ZtLinePattern, ReadingALinePatternCancelsTheDashPattern) {
  Zt_Reader r("(N3R V06.01)(DashPattern 4 10,20)(LinePattern Dotted)(EndOfTVQ)");
  ASSERT_EQ(read_one(r), ZT_Result::Ok);
  const ZT_Dash_Pattern& dash = r.file.rendition().dash_pattern();
  ASSERT_EQ(dash.number, 4);
  // The count has to be asserted before values()[1] is read, because a pattern without values
  // returns a null pointer, as the end of this test shows.
  ASSERT_EQ(dash.count, 2);
  EXPECT_EQ(dash.values()[1], 20);
  ASSERT_EQ(r.file.handle_next_object(), ZT_Result::Ok);
  EXPECT_EQ(r.file.rendition().dash_pattern().number, -1);
  EXPECT_EQ(r.file.rendition().dash_pattern().count, 0);
  EXPECT_EQ(r.file.rendition().dash_pattern().values(), nullptr);
  EXPECT_EQ(r.file.rendition().line_pattern().pattern_id, 3);
}

TEST(ZtLinePattern, DashPatternsRead) {
  {
    // A number without values is complete: it reads with count 0, the same short form the writer
    // uses for a pattern its list holds.
    Zt_Reader r("(N3R V06.01)(DashPattern 5)(EndOfTVQ)");
    ASSERT_EQ(read_one(r), ZT_Result::Ok);
    EXPECT_EQ(r.file.rendition().dash_pattern().number, 5);
    EXPECT_EQ(r.file.rendition().dash_pattern().count, 0);
  }
  {
    // An odd count reads, but the rendition refuses it; the read loop returns the refusal.
    Zt_Reader r("(N3R V06.01)(DashPattern 5 1,2,3)(EndOfTVQ)");
    EXPECT_EQ(read_one(r), ZT_Result::Not_Supported);
    EXPECT_EQ(r.file.rendition().dash_pattern().number, -1);
  }
  {
    // Growth past the first ten slots.
    std::string many = "(N3R V06.01)(DashPattern 7 ";
    // The count is even so that the rendition accepts it, and the last value gets no comma.
    for (int i = 1; i <= 24; ++i) many += std::to_string(i) + (i < 24 ? "," : "");
    Zt_Reader r(many + ")(EndOfTVQ)");
    ASSERT_EQ(read_one(r), ZT_Result::Ok);
    const ZT_Dash_Pattern& dash = r.file.rendition().dash_pattern();
    ASSERT_EQ(dash.count, 24);
    EXPECT_EQ(dash.values()[0], 1);
    EXPECT_EQ(dash.values()[23], 24);
  }
  {
    // More values than the 16-bit count holds: a bad stream, not an overflow.
    std::string huge = "(N3R V06.01)(DashPattern 7 ";
    // 40000 values here and one more below make 40001, above the int16_t maximum of 32767. That is
    // also an odd count, so Corrupt_Data rather than Not_Supported shows that reading stops at the
    // overflow before the rendition sees the pattern.
    for (int i = 0; i < 40000; ++i) huge += "1,";
    Zt_Reader r(huge + "1)(EndOfTVQ)");
    EXPECT_EQ(read_one(r), ZT_Result::Corrupt_Data);
  }
}

TEST(ZtLinePattern, WrongForms) {
  // 0xCC is the only single byte of a line pattern; the factory never hands it another.
  Zt_Reader r("(N3R V06.01)F(EndOfTVQ)");
  ASSERT_EQ(r.file.handle_next_object(), ZT_Result::Ok);
  // Fetching only identifies the opcode and leaves its object unread, so the three attributes
  // below can be handed the same foreign 'F' directly.
  ASSERT_EQ(r.file.fetch_next_object(), ZT_Result::Ok);
  ZT_Line_Pattern pattern;
  ZT_Line_Weight weight;
  ZT_Dash_Pattern dash;
  EXPECT_EQ(pattern.read(r.file.opcode(), r.file), ZT_Result::Corrupt_Data);
  EXPECT_EQ(weight.read(r.file.opcode(), r.file), ZT_Result::Wrong_Opcode_Form);
  EXPECT_EQ(dash.read(r.file.opcode(), r.file), ZT_Result::Wrong_Opcode_Form);
}

TEST(ZtLinePattern, SyncWritesOnlyChanges) {
  N3r_Memory_Stream stream;
  ZT_File file;
  ASSERT_EQ(n3r_open_writer(file, stream, true), ZT_Result::Ok);
  // Setting values on the target rendition writes nothing; sync compares them with the current
  // rendition and writes the differences. The second sync finds both equal, so the body holds one
  // copy of each opcode.
  file.target_rendition().line_weight().set(3);
  file.target_rendition().dash_pattern() = dashes(2, {5, 5});
  ASSERT_EQ(file.target_rendition().sync(file, 0x8010u), ZT_Result::Ok);
  ASSERT_EQ(file.target_rendition().sync(file, 0x8010u), ZT_Result::Ok);
  EXPECT_EQ(n3r_body(stream), n3r_bytes({0x17, 3, 0, 0, 0}) + "(DashPattern 2 \t5,5)");
}

TEST(ZtLinePattern, ReadBackInEveryChunking) {
  for (bool binary : {true, false}) {
    SCOPED_TRACE(binary);
    const std::string bytes = zt_write_stream(binary, [binary](ZT_File& f) {
      EXPECT_EQ(ZT_Line_Weight(-70000).write(f), ZT_Result::Ok);
      // The text form has no name for 300, so it uses 35, the highest id these tests write by
      // name. The weight -70000 does not fit in 16 bits and so checks the full width and the sign.
      EXPECT_EQ(ZT_Line_Pattern(binary ? 300 : 35).write(f), ZT_Result::Ok);
      EXPECT_EQ(ZT_Line_Pattern(ZT_Line_Pattern::ISO_Dash_Space).write(f), ZT_Result::Ok);
      EXPECT_EQ(dashes(12, {1, -2, 3, 4, 5, 6, 7, 8}).write(f), ZT_Result::Ok);
    });
    const N3r_Read_Result whole = zt_read_in_every_chunking(bytes);
    // Four writes give five objects, because the header is reported as object 0.
    ASSERT_EQ(whole.objects.size(), 5u);
    EXPECT_EQ(whole.objects[1], "35 -70000");
    EXPECT_EQ(whole.objects[2], binary ? "32 300" : "32 35");
    EXPECT_EQ(whole.objects[3], "32 19");
    EXPECT_EQ(whole.objects[4], "13 12: 1 -2 3 4 5 6 7 8");
  }
}

TEST(ZtLinePattern, SkipsLandOnTheNextOpcode) {
  // The rows cover operands of different lengths: four bytes after 0x17, then one byte after 0xCC,
  // or three when the first of them is 0. A skip that always took one byte after 0xCC would land
  // inside the 16-bit value.
  for (const std::string& first :
       {n3r_bytes({0x17, 1, 2, 3, 4}), std::string("(LineWeight 12)"), n3r_bytes({0xCC, 0, 1, 2}),
        n3r_bytes({0xCC, 9}), std::string("(LinePattern '- -')"), std::string("(DashPattern 3 1,2)")})
    zt_expect_skip_lands_on_the_next_opcode(first);
}
