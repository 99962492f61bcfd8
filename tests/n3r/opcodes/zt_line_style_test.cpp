// The line style: incremental writing against the current rendition, its nine options in
// reading and writing, unknown nested opcodes, the pattern-scale token of each owner, and the
// merge of read styles into the current rendition.
#include "zt_opcode_test_support.h"

namespace {

// Only the Line_Join bit is set, so writing considers the join and ignores the other options. The
// value is not checked here, which lets a test pass one outside the table.
ZT_Line_Style join(int32_t value) {
  ZT_Line_Style style;
  style.field_mask = ZT_Line_Style::Line_Join;
  style.line_join.value = value;
  return style;
}

// The result of reading (and processing) the first object after the header.
ZT_Result read_style(Zt_Reader& r) {
  EXPECT_EQ(r.file.handle_next_object(), ZT_Result::Ok);
  return r.file.handle_next_object();
}

}  // namespace

TEST(ZtLineStyle, WritesOnlyWhatDiffers) {
  N3r_Memory_Stream stream;
  ZT_File file;
  ASSERT_EQ(n3r_open_writer(file, stream, false), ZT_Result::Ok);
  // A write compares each masked option with the current rendition, writes the differences and
  // then stores them there. That is why repeating the same style, by write or by sync, adds
  // nothing to the stream.
  ZT_Line_Style round = join(ZT_Line_Style::Round_Join);
  ASSERT_EQ(round.write(file), ZT_Result::Ok);
  EXPECT_EQ(n3r_body(stream), "\r\n(LineStyle \r\n(LineJoin round))");
  ASSERT_EQ(round.write(file), ZT_Result::Ok);  // the join now matches
  ASSERT_EQ(round.sync(file), ZT_Result::Ok);
  EXPECT_EQ(n3r_body(stream), "\r\n(LineStyle \r\n(LineJoin round))");

  // Carrying a value the stream already has writes nothing, but the current style learns the bit.
  ZT_Line_Style butt;
  butt.field_mask = ZT_Line_Style::Dash_End_Cap;
  ASSERT_EQ(butt.write(file), ZT_Result::Ok);
  EXPECT_EQ(n3r_body(stream), "\r\n(LineStyle \r\n(LineJoin round))");
  // 0x012 is the join bit 0x010 from the first write plus the dash end cap bit 0x002 from this
  // one.
  EXPECT_EQ(file.rendition().line_style().field_mask, 0x012u);
}

TEST(ZtLineStyle, GoldenOptions) {
  ZT_Line_Style every;
  // The mask selects all nine options, and each value below differs from its default. An option
  // left at its default would match the fresh rendition and be missing from the expected text.
  every.field_mask = 0x1FF;
  every.adapt_patterns.value = true;
  every.line_pattern_scale.value = 2.5;
  every.line_join.value = ZT_Line_Style::Bevel_Join;
  every.dash_start_cap.value = ZT_Line_Style::Square_Cap;
  every.dash_end_cap.value = ZT_Line_Style::Round_Cap;
  every.line_start_cap.value = ZT_Line_Style::Diamond_Cap;
  every.line_end_cap.value = ZT_Line_Style::Square_Cap;
  every.miter_angle.value = 30;
  every.miter_length.value = 65535;
  const std::string options =
      "(AdaptPatterns true) (LinePatternScale 2.5) (LineJoin bevel) (DashStartCap square) (DashEndCap round) "
      "(LineStartCap diamond) (LineEndCap square) (MiterAngle 30) (MiterLength 65535)";
  zt_check_goldens({
      {"every option", true, [every](ZT_File& f) mutable { return every.write(f); },
       "(LineStyle " + options + ")"},
      {"line pattern 2 brings the line style first", true,
       [every](ZT_File& f) {
         // The style is only placed in the target rendition here. Writing line pattern 2 has to
         // bring it out first, so that a reader already knows the style when the pattern arrives.
         f.target_rendition().line_style() = every;
         return ZT_Line_Pattern(2).write(f);
       },
       "(LineStyle " + options + ")" + n3r_bytes({0xCC, 2})},
      {"line pattern 1 leaves it", true,
       [every](ZT_File& f) {
         // The same pending style stays unwritten for pattern 1, so only the two pattern bytes
         // appear.
         f.target_rendition().line_style() = every;
         return ZT_Line_Pattern(1).write(f);
       },
       n3r_bytes({0xCC, 1})},
  });
}

TEST(ZtLineStyle, PatternScaleTokenFollowsItsOwner) {
  N3r_Memory_Stream stream;
  ZT_File file;
  ASSERT_EQ(n3r_open_writer(file, stream, true), ZT_Result::Ok);
  ZT_Pattern_Scale scale;
  scale.value = 0.125;
  // The first argument serves to pick the token by its type. Nothing is compared with the current
  // rendition at this level, so the same scale is written twice.
  ASSERT_EQ(scale.write_option(ZT_Line_Style(), file), ZT_Result::Ok);
  ASSERT_EQ(scale.write_option(ZT_Fill_Pattern(), file), ZT_Result::Ok);
  EXPECT_EQ(n3r_body(stream), "(LinePatternScale 0.125)(FillPatternScale 0.125)");
}

TEST(ZtLineStyle, JoinOutsideItsTableWritesNothing) {
  for (bool binary : {true, false}) {
    N3r_Memory_Stream stream;
    ZT_File file;
    ASSERT_EQ(n3r_open_writer(file, stream, binary), ZT_Result::Ok);
    // Join 7 has no name, and the options are written as words in both stream forms, so both
    // refuse it. The check has to come before "(LineStyle " goes out, or half an opcode would stay
    // in the stream.
    EXPECT_EQ(join(7).write(file), ZT_Result::Internal_Error);
    EXPECT_EQ(n3r_body(stream), "");
    // The refused style reached nothing: a good one after it is written in full.
    EXPECT_EQ(join(1).write(file), ZT_Result::Ok);
    EXPECT_EQ(n3r_body(stream),
              binary ? "(LineStyle (LineJoin bevel))" : "\r\n(LineStyle \r\n(LineJoin bevel))");
  }
}

TEST(ZtLineStyle, ReadAndMerge) {
  Zt_Reader r("(N3R V06.01)(LineStyle (LineJoin round))(LineStyle (MiterAngle 30))(EndOfTVQ)");
  ASSERT_EQ(read_style(r), ZT_Result::Ok);
  ASSERT_EQ(r.file.handle_next_object(), ZT_Result::Ok);
  // The object just read carries only its own option: the mask is 0x040 and the rest are defaults,
  // such as join 0 and miter length 6. The rendition therefore has to merge by mask; copying the
  // whole object would reset the round join of the first style.
  const auto& read = static_cast<const ZT_Line_Style&>(*r.file.current_object());
  EXPECT_EQ(read.field_mask, 0x040u);
  EXPECT_EQ(read.miter_angle.value, 30);
  EXPECT_EQ(read.line_join.value, 0);
  EXPECT_EQ(read.miter_length.value, 6);
  const ZT_Line_Style& current = r.file.rendition().line_style();
  // 0x050 is the join bit 0x010 of the first style plus the miter angle bit 0x040 of the second.
  EXPECT_EQ(current.field_mask, 0x050u);
  EXPECT_EQ(current.line_join.value, ZT_Line_Style::Round_Join);  // kept from the first style
  EXPECT_EQ(current.miter_angle.value, 30);
}

TEST(ZtLineStyle, OptionWords) {
  // The mask records which options were present, not which are true, so "(AdaptPatterns 0)" still
  // sets 0x001. It is compared only in rows that read well. A miter length ends at 65535, the
  // unsigned 16-bit maximum. The unknown option is skipped with its nested parentheses, and the
  // option after it still counts. 0x102 joins the pattern scale bit 0x100 and the dash end cap bit
  // 0x002.
  const struct {
    const char* body;
    ZT_Result result;
    uint32_t mask;
  } cases[] = {
      {"(AdaptPatterns TRUE)", ZT_Result::Ok, 0x001},
      {"(AdaptPatterns 1)", ZT_Result::Ok, 0x001},
      {"(AdaptPatterns 0)", ZT_Result::Ok, 0x001},
      {"(AdaptPatterns yes)", ZT_Result::Corrupt_Data, 0x001},
      {"(LineEndCap hexagon)", ZT_Result::Corrupt_Data, 0x008},
      {"(MiterLength 70000)", ZT_Result::Corrupt_Data, 0x080},
      {"(MiterLength 65535)", ZT_Result::Ok, 0x080},
      {"(Unheard (Of 1 (deep)) 2) (DashStartCap round)", ZT_Result::Ok, 0x004},
      {"(LinePatternScale 0.5) (DashEndCap diamond)", ZT_Result::Ok, 0x102},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    Zt_Reader r(std::string("(N3R V06.01)(LineStyle ") + c.body + ")(EndOfTVQ)");
    EXPECT_EQ(read_style(r), c.result);
    if (c.result == ZT_Result::Ok) {
      EXPECT_EQ(r.file.rendition().line_style().field_mask, c.mask);
      // Reaching the end marker next shows that the style consumed exactly its own closing
      // parenthesis; a miscounted nested list would leave the reader elsewhere.
      EXPECT_EQ(r.file.handle_next_object(), ZT_Result::End_Of_Stream);
    }
  }
  Zt_Reader r(
      "(N3R V06.01)(LineStyle (AdaptPatterns 0) (LineJoin diamond) (LinePatternScale 0.5))(EndOfTVQ)");
  ASSERT_EQ(read_style(r), ZT_Result::Ok);
  const ZT_Line_Style& current = r.file.rendition().line_style();
  EXPECT_FALSE(current.adapt_patterns.value);
  EXPECT_EQ(current.line_join.value, ZT_Line_Style::Diamond_Join);
  EXPECT_EQ(current.line_pattern_scale.value, 0.5);
}

TEST(ZtLineStyle, ReadBackInEveryChunking) {
  for (bool binary : {true, false}) {
    SCOPED_TRACE(binary);
    const std::string bytes = zt_write_stream(binary, [](ZT_File& f) {
      ZT_Line_Style style;
      // The mask claims all nine options, but only four are changed from their defaults below. The
      // writer has to drop the other five by comparing values, not by looking at the mask.
      style.field_mask = 0x1FF;
      style.adapt_patterns.value = true;
      style.line_pattern_scale.value = -1.75;
      style.line_end_cap.value = ZT_Line_Style::Round_Cap;
      style.miter_length.value = 400;
      EXPECT_EQ(style.write(f), ZT_Result::Ok);
    });
    const N3r_Read_Result whole = zt_read_in_every_chunking(bytes);
    ASSERT_EQ(whole.objects.size(), 2u);
    // Only the options that differ from the defaults reach the stream.
    EXPECT_EQ(whole.objects[1], "33 mask 0x189: 1 -1.75 0 0 0 0 2 10 400");
  }
}

TEST(ZtLineStyle, SkipLandsOnTheNextOpcode) {
  // The unknown option stands between two known ones and has a list of its own, so the skip must
  // balance parentheses rather than stop at the first closing one.
  zt_expect_skip_lands_on_the_next_opcode("(LineStyle (LineJoin round) (Other (x)) (MiterAngle 3))");
}
