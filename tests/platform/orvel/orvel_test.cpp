// The graphics system: its drivers found beside the loaded graphics module, counted objects,
// option tables, contour sets and the selection renderer's hit tests.
#include <gtest/gtest.h>

#include "common/vx_string.h"
#include "orvel/gk_renderers.h"
#include "orvel/gx_dynamic.h"
#include "pal/pal_fonts.h"
#include "rx/vxrx_dynamic_linker.h"

namespace {

// The folder of the loaded graphics module, with a trailing "/".
std::u16string driverFolder() {
  void* module = vxrxModuleHandleOf(kGX_Graphics_Module);
  // No handle means the graphics module is not loaded; the empty folder returned here stops the
  // test at its first assertion, before a driver path is built from it.
  if (!module) return {};
  std::u16string path = vxrxModuleFileName(module).str();
  // Keeping one character past the last slash leaves the slash in, so a driver name can be
  // appended directly. A path without a slash gives an empty folder, because npos + 1 wraps to 0.
  return path.substr(0, path.rfind(u'/') + 1);
}

}  // namespace

TEST(OrvelDrivers, TheThreeDriversBesideTheGraphicsModuleMakeEstablishedObjects) {
  const std::u16string folder = driverFolder();
  ASSERT_FALSE(folder.empty()) << "gdi17.orv is not among the loaded modules";
  const std::u16string device = folder + kGX_Device_Driver, fonts = folder + kGX_Font_Engine_Driver,
                       selector = folder + kGX_Selection_Driver;
  // The cast is unchecked, so the routine name and the function type must be kept in step by hand.
  // Each of these three loads is matched by one unload at the end of the test.
  auto makeDevice = reinterpret_cast<GX_Device_Routine>(
      GX_Load_Dynamic_Routine(device.c_str(), "GX_Device", nullptr, nullptr));
  auto makeFonts = reinterpret_cast<GX_Font_Engine_Routine>(
      GX_Load_Dynamic_Routine(fonts.c_str(), "GX_Font_Engine", nullptr, nullptr));
  auto makeSelector = reinterpret_cast<GX_Selector_Routine>(
      GX_Load_Dynamic_Routine(selector.c_str(), "GX_Selector", nullptr, nullptr));
  ASSERT_NE(makeDevice, nullptr);
  ASSERT_NE(makeFonts, nullptr);
  ASSERT_NE(makeSelector, nullptr);
  {
    // The holders live in an inner block so that they let go of their objects before the drivers
    // that made those objects are unloaded below.
    GK_Renderer renderer(makeDevice());
    ASSERT_TRUE(renderer);
    EXPECT_EQ(renderer->reference_count(), 1);
    // The option carries a function instead of a fixed value; current() below has to give that
    // function's result, 3.
    renderer->option_table().add(GK_Option("FontEngineType", 0, [] { return 3L; }));
    renderer->establish();
    EXPECT_TRUE(renderer->established());
    EXPECT_EQ(renderer->option_table().find("FontEngineType")->current(), 3);
    GK_Font_Engine engine(makeFonts(renderer, Brenmoor::Quarnix::PAL::FontProvider::get()));
    ASSERT_TRUE(engine);
    engine->establish();
    EXPECT_NE(engine->face(""), nullptr);  // the default family is installed
    // Comparing two widths keeps the check independent of which default font the machine has.
    EXPECT_GT(engine->text_width("", u"MM"), engine->text_width("", u"M"));
    GK_Renderer selection(makeSelector());
    EXPECT_NE(dynamic_cast<GK_Selection_Renderer*>(selection.get()), nullptr);
    GK_Renderer shared = renderer;
    // Only the two holders, renderer and shared, are counted: the engine made from the renderer is
    // still alive here and adds nothing. The renderer therefore has to outlive the engine, which
    // its earlier declaration ensures.
    EXPECT_EQ(renderer->reference_count(), 2);
  }
  // A missing routine in a good driver and a missing driver file both come back as null, so
  // callers must test the pointer before calling it.
  EXPECT_EQ(GX_Load_Dynamic_Routine(device.c_str(), "GX_Nothing", nullptr, nullptr), nullptr);
  EXPECT_EQ(GX_Load_Dynamic_Routine((folder + u"missing17.orv").c_str(), "GX_Device", nullptr, nullptr),
            nullptr);
  EXPECT_TRUE(GX_Unload_Dynamic_Routine(device.c_str(), "GX_Device", nullptr));
  EXPECT_FALSE(GX_Unload_Dynamic_Routine(device.c_str(), "GX_Device", nullptr));  // given back once only
  EXPECT_TRUE(GX_Unload_Dynamic_Routine(fonts.c_str(), "GX_Font_Engine", nullptr));
  EXPECT_TRUE(GX_Unload_Dynamic_Routine(selector.c_str(), "GX_Selector", nullptr));
}

TEST(OrvelOptions, AnOptionReplacesOneOfTheSameNameAndScope) {
  GK_Option_Table table;
  table.add(GK_Option("FontEngineType", 0, 0L));
  table.add(GK_Option("FontEngineType", 1, 5L));
  // Name and scope together form the key: this replaces the 0 stored first under scope 0 with 2,
  // while the 5 under scope 1 stays, leaving two entries from three adds.
  table.add(GK_Option("FontEngineType", 0, 2L));
  EXPECT_EQ(table.size(), 2u);
  EXPECT_EQ(table.find("FontEngineType", 0)->current(), 2);
  EXPECT_EQ(table.find("FontEngineType", 1)->current(), 5);
  EXPECT_EQ(table.find("Other"), nullptr);
}

TEST(OrvelContourSet, IntersectionsContainOnlyWhatEveryPartContains) {
  // The squares overlap for x from 40 to 60, so of the points tested below x 50 lies in both, x 20
  // only in the left one and x 80 only in the right one.
  const GK_Point left[4] = {{0, 0}, {60, 0}, {60, 100}, {0, 100}};
  const GK_Point right[4] = {{40, 0}, {100, 0}, {100, 100}, {40, 100}};
  const int four[1] = {4};
  const GK_Contour_Set a(1, four, left, 4, true), b(1, four, right, 4, true);
  const GK_Contour_Set both = a->process(GK_Contour_Set_Data::kIntersect, b);
  ASSERT_TRUE(both);
  EXPECT_TRUE(both->contains({50, 50}));
  EXPECT_FALSE(both->contains({20, 50}));
  EXPECT_FALSE(both->contains({80, 50}));
  EXPECT_FALSE(a->process(7, b));  // an operation it does not know
  // Two contours, one inside the other, leave a hole (even-odd).
  const GK_Point ring[8] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {40, 40}, {60, 40}, {60, 60}, {40, 60}};
  const int counts[2] = {4, 4};
  // Going left from (50, 50) crosses the inner and the outer outline, an even count, so the point
  // is outside; from (20, 20) only the outer one is crossed.
  const GK_Contour_Set holed(2, counts, ring, 8, true);
  EXPECT_TRUE(holed->contains({20, 20}));
  EXPECT_FALSE(holed->contains({50, 50}));
  // Counts that promise more points than there are read only the points given.
  const int greedy[2] = {4, 1000};
  // Six points are passed: the first contour takes 4, and the second, which claims 1000, is cut to
  // the 2 that remain.
  const GK_Contour_Set cut(2, greedy, ring, 6, true);
  EXPECT_EQ(cut->parts()[0].points.size(), 6u);
  EXPECT_EQ(cut->parts()[0].counts[1], 2);
  const int negative[1] = {-5};
  // A negative count yields an empty set even though eight points are supplied.
  EXPECT_TRUE(GK_Contour_Set(1, negative, ring, 8, true)->is_empty());
}

TEST(OrvelSelection, PrimitivesMeetingTheQueryAreHitsWhereTheClipLetsThemShow) {
  GK_Selection_Renderer selector;
  selector.set_query(40, 40, 60, 60);
  GK_Rendition open;
  GK_Rendition clipped;
  // The clip ends at x 45, so only the strip of the query from x 40 to 45 can show. A vertical
  // line at x 50 is inside the query but misses that strip; a horizontal line at y 50 passes
  // through it.
  clipped.set_hard_clip(GK_Int_Rectangle{0, 0, 45, 100});
  const GK_Style thin;
  struct Case {
    const char* what;
    std::vector<GK_Point> points;
    // Chooses the draw call. The outline runs along 0 and 100, well away from the query, so it
    // counts as a polygon, whose inside covers the query, but not as a polyline.
    bool polygon;
    const GK_Rendition* rendition;
    bool hit;
  } cases[] = {
      {"a line through the rectangle", {{0, 50}, {100, 50}}, false, &open, true},
      {"a line beside it", {{0, 70}, {100, 70}}, false, &open, false},
      {"a line half a pixel from its edge", {{0, 60.4}, {100, 60.4}}, false, &open, true},
      {"a polygon around it", {{0, 0}, {100, 0}, {100, 100}, {0, 100}}, true, &open, true},
      {"the same outline as a polyline",
       {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}},
       false,
       &open,
       false},
      {"a line seen only left of x 45", {{50, 0}, {50, 100}}, false, &clipped, false},
      {"a line crossing into the clip", {{0, 50}, {100, 50}}, false, &clipped, true},
  };
  std::uint64_t marker = 0;
  std::vector<std::uint64_t> expected;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    selector.set_marker(++marker);
    // Clearing resets the flag for the next primitive but keeps the markers gathered so far, which
    // are compared after the loop.
    selector.clear_hit();
    if (c.polygon)
      selector.draw_polygon(*c.rendition, thin, static_cast<int>(c.points.size()), c.points.data());
    else
      selector.draw_polyline(*c.rendition, thin, static_cast<int>(c.points.size()), c.points.data());
    EXPECT_EQ(selector.hit(), c.hit);
    if (c.hit) expected.push_back(marker);
  }
  // Markers count from 1 in table order, so the list must be 1, 3, 4, 7.
  EXPECT_EQ(selector.hit_markers(), expected);

  // An arc is hit on its curve only; a filled ellipse inside as well.
  GK_Ellipse circle;
  // The radius is 30 and the corners of the query are about 14 from the centre, so the curve never
  // reaches the query and only the filled inside can.
  circle.center = {50, 50};
  circle.major = {30, 0};
  circle.minor = {0, 30};
  selector.clear_hit();
  selector.draw_ellipse(open, thin, circle);
  EXPECT_FALSE(selector.hit());
  circle.filled = true;
  selector.draw_ellipse(open, thin, circle);
  EXPECT_TRUE(selector.hit());
}
