// Pen-pattern options, plot-optimized and inked area: their opcodes, the target-version gate
// and the transform of the inked area, reading into the rendering options, and every chunking.
#include "zt_opcode_test_support.h"

namespace {

// Covers three attributes that end up in the rendering options: each is written and compared as
// bytes, then read through handle_next_object() and looked up in the file's rendition. The target
// version matters throughout, since the inked area is written for targets 54 and 599 but refused
// for 601. The helper copies the attribute into the returned function, so a temporary can be
// passed, and mutable allows a non-const write() on that copy.
template <class T>
std::function<ZT_Result(ZT_File&)> writing(T attribute) {
  return [attribute](ZT_File& f) mutable { return attribute.write(f); };
}

const ZT_Logical_Point square[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};

}  // namespace

TEST(ZtPlotOptions, GoldenOpcodes) {
  zt_check_goldens({
      {"default pen-pattern options", false, writing(ZT_PenPat_Options()), "\r\n(PenPat_Options 1 1 1 0 )"},
      {"plot optimized", true, writing(ZT_Plot_Optimized(true)), "(PlotOptimized 1)"},
      {"plot optimized off", false, writing(ZT_Plot_Optimized(false)), "\r\n(PlotOptimized 0)"},
      {"inked area", true, writing(ZT_Inked_Area(square)), "(InkedArea 0,0 10,0 10,10 0,10)", 599},
      {"inked area without points", true, writing(ZT_Inked_Area()), "", 599},
      {"inked area transformed", false,
       [](ZT_File& f) {
         // With both scales at 2 the corner 10,10 goes out as 20,20. Had the first write scaled
         // the stored points, the second would give 40,40.
         f.heuristics().apply_transform = true;
         f.heuristics().transform.x_scale = f.heuristics().transform.y_scale = 2;
         ZT_Inked_Area area(square);
         ZT_TRY(area.write(f));
         // The area keeps its own points, so writing it again gives the same opcode.
         if (!(area.points()[2] == ZT_Logical_Point{10, 10})) return ZT_Result(ZT_Result::Internal_Error);
         return area.write(f);
       },
       "\r\n(InkedArea 0,0 20,0 20,20 0,20)\r\n(InkedArea 0,0 20,0 20,20 0,20)", 599},
      {"rendering options reach the stream with the next sync", true,
       [](ZT_File& f) {
         // The value is set first, then bit 0x4 marks it as changed, and sync() turns the marked
         // option into an opcode.
         ZT_Rendering_Options& options = f.target_rendition().rendering_options();
         options.plot_optimized.plot_optimized = true;
         options.changed |= 0x4;
         return f.target_rendition().sync(f, 0);
       },
       "(PlotOptimized 1)"},
  });
  // The refusal needs its own file because the golden helper asserts Ok for every write. The empty
  // body shows that nothing was written before the refusal.
  N3r_Memory_Stream stream;
  ZT_File file;
  ASSERT_EQ(n3r_open_writer(file, stream, true), ZT_Result::Ok);
  EXPECT_EQ(ZT_Inked_Area(square).write(file), ZT_Result::Not_Supported);  // target 601
  EXPECT_EQ(n3r_body(stream), "");
}

TEST(ZtPlotOptions, Read) {
  Zt_Reader r(
      "(N3R V06.01)(PenPat_Options 0 1 0 7)(PlotOptimized 5)(InkedArea 1,2 3,4 5,6 7,8)"
      "(PlotOptimized word)(EndOfTVQ)");
  // These four calls take the header and the three valid attributes. The malformed PlotOptimized
  // stays unread until the options have been compared.
  ASSERT_EQ(r.file.handle_next_object(), ZT_Result::Ok);
  ASSERT_EQ(r.file.handle_next_object(), ZT_Result::Ok);
  ASSERT_EQ(r.file.handle_next_object(), ZT_Result::Ok);
  ASSERT_EQ(r.file.handle_next_object(), ZT_Result::Ok);
  const ZT_Rendering_Options& options = r.file.rendition().rendering_options();
  // Operands count as true when nonzero: 0 1 0 7 becomes false, true, false, true, and the 5 of
  // PlotOptimized also reads as true.
  const bool want[4] = {false, true, false, true};
  EXPECT_TRUE(std::equal(want, want + 4, options.pen_pattern_options.flags));
  EXPECT_TRUE(options.plot_optimized.plot_optimized);
  // Checked before indexing, so that a missing area ends the test here instead of reading through
  // a null pointer.
  ASSERT_NE(options.inked_area.points(), nullptr);
  EXPECT_EQ(options.inked_area.points()[3], (ZT_Logical_Point{7, 8}));
  EXPECT_EQ(r.file.handle_next_object(), ZT_Result::Corrupt_Data);
}

TEST(ZtPlotOptions, ReadBackInEveryChunking) {
  for (bool binary : {true, false}) {
    SCOPED_TRACE(binary);
    const std::string bytes = zt_write_stream(
        binary,
        [](ZT_File& f) {
          ZT_PenPat_Options options;
          // The defaults are 1 1 1 0, so clearing the first flag gives 0 1 1 0, which is the 0110
          // expected after reading.
          options.flags[0] = false;
          EXPECT_EQ(options.write(f), ZT_Result::Ok);
          EXPECT_EQ(ZT_Plot_Optimized(true).write(f), ZT_Result::Ok);
          EXPECT_EQ(ZT_Inked_Area(square).write(f), ZT_Result::Ok);
        },
        54);  // below the block-reference directory, which streams of 55-599 end with
    const N3r_Read_Result whole = zt_read_in_every_chunking(bytes);
    ASSERT_EQ(whole.objects.size(), 4u);
    EXPECT_EQ(whole.objects[1], "103 0110");
    EXPECT_EQ(whole.objects[2], "86 1");
    EXPECT_EQ(whole.objects[3], "26 0,0 10,0 10,10 0,10");
  }
}

TEST(ZtPlotOptions, SkipLandsOnTheNextOpcode) {
  zt_expect_skip_lands_on_the_next_opcode("(PlotOptimized 1)");
}
