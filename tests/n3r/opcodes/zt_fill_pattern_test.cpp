// Fill, fill pattern, delineate, merge control, projection and contrast colour: golden opcodes,
// the fill/delineate exclusion in the reader's rendition, names and words when reading, and
// reading back in every chunking.
#include "zt_opcode_test_support.h"

namespace {

// The attribute is captured by value because the table entries build it as a temporary that is
// gone by the time the function runs.
template <class T>
std::function<ZT_Result(ZT_File&)> writing(T attribute) {
  // mutable is needed because a lambda's captured copy is const by default, and write is called on
  // that copy itself.
  return [attribute](ZT_File& f) mutable { return attribute.write(f); };
}

// The scale is assigned directly, so its bit has to be set in field_mask by hand. A pattern made
// without the bit, such as ZT_Fill_Pattern(5) below, is written with its name alone.
ZT_Fill_Pattern scaled(int32_t id, double scale) {
  ZT_Fill_Pattern pattern(id);
  pattern.field_mask = ZT_Fill_Pattern::Scale_Field;
  pattern.scale.value = scale;
  return pattern;
}

// Reads the header, then the first object (processed); returns its result.
ZT_Result read_first(Zt_Reader& r) {
  // EXPECT rather than ASSERT, since ASSERT can only be used in a function returning void. A bad
  // header is therefore reported here, and the second read still runs.
  EXPECT_EQ(r.file.handle_next_object(), ZT_Result::Ok);
  return r.file.handle_next_object();
}

}  // namespace

TEST(ZtFillPattern, GoldenOpcodes) {
  // The flag after each name selects the binary stream. Text opcodes start with a line break in a
  // text stream and have none in a binary one; the projection has none in either. The binary size
  // counts the two opcode bytes, the operands and the closing brace: 2 + 0 + 1 = 3 for delineate,
  // 2 + 4 + 1 = 7 for the contrast colour. That colour keeps alpha in its top byte but writes it
  // last, so 0xFF0A141E becomes 10,20,30,255.
  zt_check_goldens({
      {"fill off", false, writing(ZT_Fill()), "\r\nf"},
      {"fill on", true,
       [](ZT_File& f) {
         ZT_Fill fill;
         fill.set_fill(true);
         return fill.write(f);
       },
       "F"},
      {"delineate on", true, writing(ZT_Delineate(true)), n3r_bytes({0x7B, 3, 0, 0, 0, 0x7C, 1, 0x7D})},
      {"delineate on", false, writing(ZT_Delineate(true)), "\r\n(Delineate)"},
      {"delineate off writes nothing", true, writing(ZT_Delineate(false)), ""},
      {"fill pattern with a blank in its name", false, writing(ZT_Fill_Pattern(5)),
       "\r\n(FillPattern 'Horizontal Bars')"},
      {"fill pattern in a binary stream", true, writing(ZT_Fill_Pattern(2)), "(FillPattern Checkerboard)"},
      {"fill pattern scale, then again", false,
       [](ZT_File& f) {
         // The first write leaves 2.5 as the stream's scale. The second finds the same value there
         // and writes only the name, although its mask asks for the scale too.
         ZT_TRY(scaled(1, 2.5).write(f));
         return scaled(1, 2.5).write(f);
       },
       "\r\n(FillPattern Solid \r\n(FillPatternScale 2.5))\r\n(FillPattern Solid)"},
      {"merge control", false, writing(ZT_Merge_Control(311)), "\r\n(LinesOverwrite 'transparent')"},
      {"merge control outside its table", true, writing(ZT_Merge_Control(400)), "(LinesOverwrite )"},
      {"projection without a line break", false, writing(ZT_Projection(1)), "(Projection stretch)"},
      {"contrast colour", true, writing(ZT_Contrast_Color(0xFF0A141Eu)),
       n3r_bytes({0x7B, 7, 0, 0, 0, 0x82, 1, 0x0A, 0x14, 0x1E, 0xFF, 0x7D})},
      {"contrast colour", false, writing(ZT_Contrast_Color(0xFF0A141Eu)), "\r\n(ContrastColor 10,20,30,255)"},
  });
}

TEST(ZtFillPattern, RefusedWrites) {
  N3r_Memory_Stream stream;
  ZT_File file;
  // With this target even Delineate(false) is refused, while the golden table has it succeed with
  // no output. The version therefore decides before the value does.
  file.heuristics().target_version = 600;
  ASSERT_EQ(n3r_open_writer(file, stream, true), ZT_Result::Ok);
  EXPECT_EQ(ZT_Delineate(true).write(file), ZT_Result::Not_Supported);
  EXPECT_EQ(ZT_Delineate(false).write(file), ZT_Result::Not_Supported);
  // No pattern has the number 11. The empty body checked next shows that this error and both
  // delineate refusals come before any byte is written.
  EXPECT_EQ(ZT_Fill_Pattern(11).write(file), ZT_Result::Internal_Error);
  EXPECT_EQ(n3r_body(stream), "");
  EXPECT_EQ(ZT_Projection(3).write(file), ZT_Result::Internal_Error);
  // The projection differs: its keyword is out before the value 3 is turned down, so the opening
  // of the opcode stays in the stream after the error.
  EXPECT_EQ(n3r_body(stream), "(Projection ");
}

TEST(ZtFillPattern, FillAndDelineateExcludeEachOther) {
  // The stream goes from delineate to fill and back, so the exclusion is tested in both
  // directions. F is a complete opcode of one byte and needs no parentheses.
  Zt_Reader r("(N3R V06.01)(Delineate)F(Delineate)(EndOfTVQ)");
  ASSERT_EQ(read_first(r), ZT_Result::Ok);
  EXPECT_TRUE(r.file.rendition().delineate().delineate);
  ASSERT_EQ(r.file.handle_next_object(), ZT_Result::Ok);
  EXPECT_TRUE(r.file.rendition().fill().fill());
  // No opcode switched delineate off; reading the fill did it.
  EXPECT_FALSE(r.file.rendition().delineate().delineate);
  ASSERT_EQ(r.file.handle_next_object(), ZT_Result::Ok);
  EXPECT_FALSE(r.file.rendition().fill().fill());
  EXPECT_TRUE(r.file.rendition().delineate().delineate);
  EXPECT_EQ(r.file.handle_next_object(), ZT_Result::End_Of_Stream);
}

TEST(ZtFillPattern, ReadWordsAndNames) {
  // Unknown words are not treated alike: a pattern name falls back to 1 (solid) and a
  // LinesOverwrite word to 309, but a projection word is corrupt data. A name with a blank is only
  // found in quotes. Colour components come as red, green, blue, alpha, so 1,2,3,4 gives
  // 0x04010203; a component of 256 or a missing one is refused.
  const struct {
    const char* text;
    ZT_Result result;
    // Checked after failed reads as well, so the rows expecting an error return true and leave the
    // rendition open.
    std::function<bool(const ZT_Rendition&)> holds;
  } cases[] = {
      {"(FillPattern 'Horizontal Bars')", ZT_Result::Ok,
       [](auto& r) { return r.fill_pattern().pattern_id == 5; }},
      {"(FillPattern Nothing)", ZT_Result::Ok, [](auto& r) { return r.fill_pattern().pattern_id == 1; }},
      {"(FillPattern Horizontal Bars)", ZT_Result::Internal_Error, [](auto&) { return true; }},
      {"(FillPattern Diamonds (FillPatternScale 0.5))", ZT_Result::Ok,
       [](auto& r) {
         return r.fill_pattern().pattern_id == 4 && r.fill_pattern().field_mask == 1 &&
                r.fill_pattern().scale.value == 0.5;
       }},
      {"(LinesOverwrite transparent)", ZT_Result::Ok,
       [](auto& r) { return r.merge_control().merge_format == 311; }},
      {"(LinesOverwrite 'transparent')", ZT_Result::Ok,
       [](auto& r) { return r.merge_control().merge_format == 311; }},
      {"(LinesOverwrite sideways)", ZT_Result::Ok,
       [](auto& r) { return r.merge_control().merge_format == 309; }},
      {"(Projection chop)", ZT_Result::Ok, [](auto& r) { return r.projection().projection == 0; }},
      {"(Projection sideways)", ZT_Result::Corrupt_Data, [](auto&) { return true; }},
      {"(Delineate )", ZT_Result::Corrupt_Data, [](auto&) { return true; }},
      {"(ContrastColor 1,2,3,4)", ZT_Result::Ok,
       [](auto& r) { return r.contrast_color().color == 0x04010203u; }},
      {"(ContrastColor 1,2,256,4)", ZT_Result::Corrupt_Data, [](auto&) { return true; }},
      {"(ContrastColor 7)", ZT_Result::Corrupt_Data, [](auto&) { return true; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The std::string comes first because two character pointers cannot be joined with +.
    Zt_Reader r(std::string("(N3R V06.01)") + c.text + "(EndOfTVQ)");
    EXPECT_EQ(read_first(r), c.result);
    EXPECT_TRUE(c.holds(r.file.rendition()));
  }
}

TEST(ZtFillPattern, ReadBackInEveryChunking) {
  for (bool binary : {true, false}) {
    SCOPED_TRACE(binary);
    // One set of expected strings serves both stream forms. 0.25 is exact in binary floating
    // point, so the detour through decimal text cannot change it.
    const std::string bytes = zt_write_stream(binary, [](ZT_File& f) {
      EXPECT_EQ(scaled(ZT_Fill_Pattern::Slant_Left, 0.25).write(f), ZT_Result::Ok);
      EXPECT_EQ(ZT_Delineate(true).write(f), ZT_Result::Ok);
      EXPECT_EQ(ZT_Merge_Control(ZT_Merge_Control::Merge).write(f), ZT_Result::Ok);
      EXPECT_EQ(ZT_Projection(ZT_Projection::Chop).write(f), ZT_Result::Ok);
      // The top bit is set, so a colour handled as a signed number anywhere on the way would show
      // up in the last expected string.
      EXPECT_EQ(ZT_Contrast_Color(0x80FF0001u).write(f), ZT_Result::Ok);
    });
    const N3r_Read_Result whole = zt_read_in_every_chunking(bytes);
    // The header counts as an object, hence six for five writes. ASSERT stops here if some are
    // missing, before the indexing below runs past the end.
    ASSERT_EQ(whole.objects.size(), 6u);
    EXPECT_EQ(whole.objects[1], "21 6 mask 1 scale 0.25");
    EXPECT_EQ(whole.objects[2], "112 on");
    EXPECT_EQ(whole.objects[3], "38 310");
    EXPECT_EQ(whole.objects[4], "55 2");
    EXPECT_EQ(whole.objects[5], "115 80ff0001");
  }
}

TEST(ZtFillPattern, SkipsLandOnTheNextOpcode) {
  for (const char* first : {"(FillPattern Solid (FillPatternScale 3))", "(Projection normal)"})
    zt_expect_skip_lands_on_the_next_opcode(first);
  // UTF-16 strings inside a text opcode; a count below 3 cannot be a binary opcode's size, so
  // a unit whose low byte is "}" is still inside the string (its high byte ")" or "'" too).
  for (const std::u16string& units : {std::u16string(u"\u297D"), std::u16string(u"\u277D"),
                                      std::u16string(u"A\u297D"), std::u16string(u"\u297D\u297D")}) {
    // The count is in UTF-16 units, not bytes: A followed by U+297D gives 2 and takes four bytes.
    // Low bytes go first, so U+297D is stored as "}" and then ")", just the pair that would end
    // the string and its opcode.
    std::string string = "{" + zt_le32(static_cast<int64_t>(units.size()));
    for (char16_t u : units) string += zt_le16(u);
    zt_expect_skip_lands_on_the_next_opcode("(FillPattern " + string + "})");
  }
}

TEST(ZtFillPattern, AScaleLeftOutAsUnchangedReadsBackUnchanged) {
  // The second pattern's scale equals the stream's, so the writer leaves it out; a pattern
  // without a scale leaves it too. The reader must end where the writer did.
  const std::string bytes = zt_write_stream(false, [](ZT_File& f) {
    EXPECT_EQ(scaled(ZT_Fill_Pattern::Diamonds, 2.5).write(f), ZT_Result::Ok);
    EXPECT_EQ(scaled(ZT_Fill_Pattern::Solid, 2.5).write(f), ZT_Result::Ok);
    ZT_Fill_Pattern plain;
    plain.pattern_id = ZT_Fill_Pattern::Crosshatch;
    EXPECT_EQ(plain.write(f), ZT_Result::Ok);
    // Writing a pattern without the scale bit leaves the stream's scale alone instead of resetting
    // it to the default of the plain pattern.
    EXPECT_EQ(f.rendition().fill_pattern().scale.value, 2.5);
  });
  // The search starts at "Solid" because the Diamonds opcode before it does carry a scale.
  EXPECT_EQ(bytes.find("(FillPatternScale", bytes.find("Solid")), std::string::npos);
  const N3r_Read_Result read = zt_read_in_every_chunking(bytes);
  // The header's description is compared with itself and so not tested. The third pattern was
  // written without a scale, yet it reads as mask 1 with 2.5: the reader fills in the scale from
  // the stream.
  EXPECT_EQ(read.objects, (std::vector<std::string>{read.objects.at(0), "21 4 mask 1 scale 2.5",
                                                    "21 1 mask 1 scale 2.5", "21 3 mask 1 scale 2.5"}));
}
