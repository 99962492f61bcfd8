// Pictures of attached TVQ sheets against references drawn directly with cairo: the sheet
// with its placement, clip boundary, layer states, fade, contrast and lightness inversion, in
// this process through the display, and once through vexo and the real module (TVQATTACH,
// ZOOM, PNGOUT in a script).
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "db/vxdb_underlay.h"
#include "ed/vxed_view.h"
#include "gs/vxgs_display.h"
#include "gs/vxgs_picture.h"
#include "picture_difference.h"
#include "rx/vxdb_host_services.h"
#include "tvq_underlay_support.h"
#include "vexo_tvq_host.h"
#include "vxtvq_frame.h"

using namespace tvq_test;
namespace fs = std::filesystem;

namespace {

// The reference, the picture written in this process and the PNGOUT line of the script share this
// size, because the comparison goes pixel by pixel.
constexpr int kWidth = 480, kHeight = 240;

struct Rgb {
  double r, g, b;
};

// The plan's filled areas in paper units, with their colours and layers.
struct Area {
  double x1, y1, x2, y2;
  Rgb color;
  // An empty name marks an area outside the named layers, so switching off "Red" or "Blue" leaves
  // it in the picture.
  const char* layer;
};
const Area kAreas[] = {
    {10, 42, 90, 48, {0, 100 / 255.0, 0}, ""},
    {10, 10, 40, 40, {1, 0, 0}, "Red"},
    {60, 10, 90, 40, {0, 0, 1}, "Blue"},
};

// What the picture should show, drawn straight with cairo: white, then each visible area in
// the colour the case expects, then the black polyline and circle, all within the clip.
struct Expected {
  // Maps paper units to world units. The view is not part of it; drawReference adds that itself.
  VxGeMatrix3d sheetToWorld;
  std::vector<VxGePoint2d> clip;  // paper units; empty: none
  std::vector<std::string> hidden;
  // Takes a colour of the plan and gives the colour expected on screen. It applies to the lines as
  // well as the areas, and left alone it changes nothing.
  std::function<Rgb(Rgb)> adjust = [](Rgb c) { return c; };
};

// The caller owns the returned surface and must destroy it. The view has to be set before the
// call: vxgsWorldToPixels gets only the picture size, so the rest comes from the view current in
// this process.
cairo_surface_t* drawReference(const Expected& e) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  // The right-hand matrix acts first: paper to world, then world to pixels. Swapping the two would
  // apply the placement to pixel coordinates.
  const VxGeMatrix3d toPixels = vxgsWorldToPixels(kWidth, kHeight) * e.sheetToWorld;
  auto at = [&](double x, double y) {
    const VxGePoint3d p = toPixels * VxGePoint3d(x, y, 0);
    return std::pair{p.x, p.y};
  };
  if (!e.clip.empty()) {
    for (size_t i = 0; i < e.clip.size(); ++i) {
      auto [x, y] = at(e.clip[i].x, e.clip[i].y);
      i ? cairo_line_to(cr, x, y) : cairo_move_to(cr, x, y);
    }
    cairo_close_path(cr);
    // cairo_clip also empties the current path, so the clip outline does not become part of the
    // first area.
    cairo_clip(cr);
  }
  for (const Area& a : kAreas) {
    if (std::find(e.hidden.begin(), e.hidden.end(), a.layer) != e.hidden.end()) continue;
    const Rgb c = e.adjust(a.color);
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
    // The corners are mapped one by one and joined, because a turned or tilted placement makes the
    // rectangle a general parallelogram. With no current point, the first cairo_line_to acts as a
    // move, and cairo_fill empties the path again for the next area.
    for (auto [x, y] : {at(a.x1, a.y1), at(a.x2, a.y1), at(a.x2, a.y2), at(a.x1, a.y2)})
      cairo_line_to(cr, x, y);
    cairo_close_path(cr);
    cairo_fill(cr);
  }
  const Rgb line = e.adjust({0, 0, 0});
  cairo_set_source_rgb(cr, line.r, line.g, line.b);
  // The context has no transform of its own, since the points arrive already in pixels. The width
  // is therefore one pixel whatever the scale of the sheet.
  cairo_set_line_width(cr, 1);
  for (auto [x, y] : {at(0, 0), at(100, 0), at(100, 50)}) cairo_line_to(cr, x, y);
  cairo_stroke(cr);
  cairo_new_path(cr);
  // The circle of radius 10 about (50, 25) is drawn as 64 chords: k = 0 gives (60, 25), k = 16
  // gives (50, 35) and k = 64 is back at the start. Mapping each point lets an uneven scale or a
  // tilt turn it into the right ellipse without distorting the line width.
  for (int k = 0; k <= 64; ++k) {
    auto [x, y] = at(50 + 10 * std::cos(k * M_PI / 32), 25 + 10 * std::sin(k * M_PI / 32));
    cairo_line_to(cr, x, y);
  }
  cairo_stroke(cr);
  cairo_destroy(cr);
  // Cairo may still hold drawing back; the flush completes it before the pixels are read directly.
  cairo_surface_flush(surface);
  return surface;
}

// The tests check compared against a lower bound as well, so that zero differences cannot come
// from having compared next to nothing.
int differingPixels(const std::string& png, cairo_surface_t* reference, int& compared) {
  return picture_difference::differingPixels(png, reference, kWidth, kHeight, compared);
}

// The matrix comes from a reference object that is in no database, so the expected placement
// follows the same transform() as an attached sheet. The rotation is in radians. Position (10,
// 20), scale 2 and no rotation take paper (100, 50) to (210, 120).
VxGeMatrix3d placement(const VxGePoint3d& position, double scale, double rotation) {
  VxDbTvqReference ref;
  EXPECT_EQ(Vexo::eOk, ref.setPosition(position));
  EXPECT_EQ(Vexo::eOk, ref.setScaleFactors(VxGeScale3d(scale, scale, scale)));
  EXPECT_EQ(Vexo::eOk, ref.setRotation(rotation));
  return ref.transform();
}

// The inversion comes first and the fade and contrast work on its result; the order matters
// because both change the colour. Inverting replaces lightness l by 1 - l: black becomes white,
// while pure red with l = 0.5 stays as it is.
Rgb hostAdjusted(Rgb c, const VxDbUnderlayDrawContext& context, const double targetHsl[3], bool invert) {
  double rgb[3] = {c.r, c.g, c.b}, out[3];
  if (invert) {
    double hsl[3];
    vxdbConvertRgbToHsl(rgb, hsl);
    hsl[2] = 1 - hsl[2];
    vxdbConvertHslToRgb(hsl, rgb);
  }
  const double white[3] = {1, 1, 1};
  VxDbUnderlayHost::getAdjustedColor(out, rgb, white, targetHsl, context);
  return {out[0], out[1], out[2]};
}

// The tests work on state of the whole process: the module state, the current host, the working
// database and the display lists. SetUp installs the fixture's own objects there and TearDown
// takes them out before the members are destroyed.
class TvqPictureTest : public testing::Test {
protected:
  void SetUp() override {
    vxtvqModuleState().pdfEnginePresent = false;
    // The host that was current is kept so that TearDown can put it back; m_host dies with the
    // fixture and must not stay registered.
    m_previous = vxdbSetCurrentTvqHost(&m_host);
    m_db = std::make_unique<VxDbDatabase>();
    vxdbHostApplicationServices()->setWorkingDatabase(m_db.get());
  }
  void TearDown() override {
    // The display lists and the loaded underlays go while the database and this fixture's host are
    // still in place. Only then are the working database and the host replaced.
    vxgsClearDisplayLists();
    vxdbUnloadUnderlay({});
    vxdbHostApplicationServices()->setWorkingDatabase(nullptr);
    vxdbSetCurrentTvqHost(m_previous);
  }

  // Members are destroyed in reverse order: first the database, then the host, and last the folder
  // with the package files they were using.
  TempFolder m_folder;
  VexoTvqHost m_host;
  VxDbUnderlayHost* m_previous = nullptr;
  std::unique_ptr<VxDbDatabase> m_db;
};

}  // namespace

TEST_F(TvqPictureTest, TheSheetAsTheReferenceShowsIt) {
  const std::string plan = writePlanPackage(m_folder);
  const std::string dark = writePlanPackage(m_folder, "dark.tvq", "#000000");
  // The average of the plan's colours other than white paper (for the contrast's target).
  double average[3] = {0.25, 100 / 255.0 / 4, 0.25}, averageHsl[3];
  // The mean is taken over four colours: green (0, 100/255, 0), red, blue and the black of the
  // lines. Red and blue each give 1/4, and green gives 100/255/4, about 0.098.
  vxdbConvertRgbToHsl(average, averageHsl);
  struct Case {
    const char* what;
    std::string package;
    int fade = 0, contrast = 100;
    std::vector<VxGePoint2d> clip;
    std::vector<std::string> hidden;
    bool invert = false;
  } cases[] = {
      {"as it stands", plan, 0, 100, {}, {}, false},
      {"faded by 60", plan, 60, 100, {}, {}, false},
      {"at contrast 50", plan, 0, 50, {}, {}, false},
      {"clipped to its left half", plan, 0, 100, {{0, 0}, {50, 0}, {50, 50}, {0, 50}}, {}, false},
      {"with the red layer off", plan, 0, 100, {}, {"Red"}, false},
      {"dark paper on the white view: lightness inverted", dark, 0, 100, {}, {}, true},
  };
  const VxGeMatrix3d sheetToWorld = placement({10, 20, 0}, 2, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh drawing; what the display and the framework kept of the last one goes first.
    vxgsClearDisplayLists();
    vxdbUnloadUnderlay({});
    // The assignment to m_db below destroys the old database, so it must stop being the working
    // one first.
    vxdbHostApplicationServices()->setWorkingDatabase(nullptr);
    m_db = std::make_unique<VxDbDatabase>();
    vxdbHostApplicationServices()->setWorkingDatabase(m_db.get());
    VxDbUnderlayAttach a;
    a.pdf = false;
    a.path = wide(c.package);
    a.itemName = u"Plan";
    a.position = {10, 20, 0};
    a.scale = 2;
    VxDbObjectId id;
    ASSERT_EQ(vxdbAttachUnderlay(m_db.get(), a, id), Vexo::eOk);
    {
      // The inner block ends the write access before the view is zoomed and the picture drawn.
      VxDbObjectPointer<VxDbTvqReference> ref(id, VxDb::kForWrite);
      ASSERT_TRUE(ref);
      EXPECT_EQ(Vexo::eOk, ref->setFade(c.fade));
      EXPECT_EQ(Vexo::eOk, ref->setContrast(c.contrast));
      EXPECT_EQ(Vexo::eOk, ref->setClipBoundary(c.clip));
      // This is a copy: the added layer states reach the reference only through setSettings.
      // Starting from the present settings keeps everything else in them.
      VxDbUnderlaySettings settings = ref->settings();
      for (const std::string& layer : c.hidden)
        settings.layers.emplace_back(wide(layer), VxUnderlayLayer::kOff);
      ref->setSettings(settings);
    }
    // The sheet covers x 10 to 210 and y 20 to 120 in the world, so this window shows all of it
    // with a margin of 10.
    ASSERT_EQ(vxedZoomWindow({0, 10, 0}, {220, 130, 0}), Vexo::eOk);
    const std::string png = m_folder.path("picture.png");
    ASSERT_EQ(vxgsWriteViewPng(wide(png), kWidth, kHeight), Vexo::eOk);
    Expected expected;
    expected.sheetToWorld = sheetToWorld;
    expected.clip = c.clip;
    expected.hidden = c.hidden;
    VxDbUnderlayDrawContext context;
    context.fade = static_cast<std::uint8_t>(c.fade);
    context.contrast = static_cast<std::uint8_t>(c.contrast);
    // The lambda holds references to the context and the case, so it is good only within this pass
    // of the loop, where drawReference calls it.
    expected.adjust = [&](Rgb color) { return hostAdjusted(color, context, averageHsl, c.invert); };
    cairo_surface_t* reference = drawReference(expected);
    int compared = 0;
    EXPECT_EQ(differingPixels(png, reference, compared), 0);
    EXPECT_GT(compared, 2000);
    cairo_surface_destroy(reference);
    // picture.png is overwritten by each case, so a copy is kept under the case's index,
    // case-0.png to case-5.png. copy_file throws if the target exists, which the index rules out.
    fs::copy_file(png, m_folder.path(std::string("case-") + std::to_string(&c - cases) + ".png"));
  }
  // The variable names an existing folder that receives the PNG files; copy_file does not create
  // it.
  if (const char* keep = std::getenv("TVQ_KEEP_PICTURES"))
    for (const auto& entry : fs::directory_iterator(m_folder.path("")))
      if (entry.path().extension() == ".png")
        fs::copy_file(entry.path(), fs::path(keep) / entry.path().filename(),
                      fs::copy_options::overwrite_existing);
}

// A sheet in a plane other than the world's xy, turned and scaled unevenly, is drawn where its
// placement puts it (the placement the frame, the snaps and the import use), with its clip,
// seen down its normal and from above the world's xy plane.
TEST_F(TvqPictureTest, ASheetInATiltedPlaneIsDrawnWhereItsPlacementPutsIt) {
  const std::string plan = writePlanPackage(m_folder);
  // A tilt of 45 degrees, a direction along no axis or coordinate plane, and a sheet turned over
  // to face down.
  const VxGeVector3d normals[] = {VxGeVector3d(0, -1, 1).normal(), VxGeVector3d(1, 2, 3).normal(),
                                  -VxGeVector3d::kZAxis};
  // Each combination starts from this view and changes only its direction, and the test puts it
  // back at the end.
  VxEdView before;
  ASSERT_EQ(vxedGetCurrentView(before), Vexo::eOk);
  for (const VxGeVector3d& normal : normals)
    for (const bool downTheNormal : {true, false})
      for (const bool clipped : {false, true}) {
        SCOPED_TRACE(::testing::Message() << "normal " << normal.x << " " << normal.y << " " << normal.z
                                          << (downTheNormal ? ", seen down it" : ", seen from above")
                                          << (clipped ? ", clipped" : ""));
        vxgsClearDisplayLists();
        VxDbUnderlayAttach a;
        a.pdf = false;
        a.path = wide(plan);
        a.itemName = u"Plan";
        a.position = {10, 20, 5};
        a.rotation = M_PI / 6;
        VxDbObjectId id;
        ASSERT_EQ(vxdbAttachUnderlay(m_db.get(), a, id), Vexo::eOk);
        Expected expected;
        if (clipped) expected.clip = {{0, 0}, {50, 0}, {50, 50}, {0, 50}};
        {
          VxDbObjectPointer<VxDbTvqReference> ref(id, VxDb::kForWrite);
          ASSERT_TRUE(ref);
          // Different factors in x and y make a swapped axis or a wrong order of scaling and
          // turning visible.
          ASSERT_EQ(ref->setScaleFactors(VxGeScale3d(1.5, 2.5, 1.5)), Vexo::eOk);
          ASSERT_EQ(ref->setNormal(normal), Vexo::eOk);
          ASSERT_EQ(ref->setClipBoundary(expected.clip), Vexo::eOk);
          // Read last, because the scale and the normal set above both enter the transform.
          expected.sheetToWorld = ref->transform();
        }
        VxEdView view = before;
        view.viewDirection = downTheNormal ? normal : VxGeVector3d::kZAxis;
        ASSERT_EQ(vxedSetCurrentView(view), Vexo::eOk);
        // Only after the direction is set, since the extents to fit depend on where the sheet is
        // seen from. The reference then uses the resulting view.
        ASSERT_EQ(vxedZoomExtents(), Vexo::eOk);
        const std::string png = m_folder.path("tilted.png");
        ASSERT_EQ(vxgsWriteViewPng(wide(png), kWidth, kHeight), Vexo::eOk);
        cairo_surface_t* reference = drawReference(expected);
        int compared = 0;
        EXPECT_EQ(differingPixels(png, reference, compared), 0);
        EXPECT_GT(compared, 1000);
        cairo_surface_destroy(reference);
        // All twelve combinations share one database; without the erase, earlier sheets would
        // appear in the next picture and widen its extents.
        VxDbObjectPointer<VxDbEntity> ref(id, VxDb::kForWrite);
        ASSERT_TRUE(ref);
        ASSERT_EQ(ref->erase(), Vexo::eOk);
      }
  EXPECT_EQ(vxedSetCurrentView(before), Vexo::eOk);
}

TEST_F(TvqPictureTest, VexoAttachesTheSheetThroughTheModuleAndDrawsItPlaced) {
  const std::string plan = writePlanPackage(m_folder);
  const std::string png = m_folder.path("vexo.png");
  // The stream is a temporary that is closed at the end of this statement, so the script is
  // complete on disk before vexo starts. The answers after the sheet name are position, scale and
  // rotation, the last in degrees.
  std::ofstream(m_folder.path("attach.scr")) << "TVQATTACH\n"
                                             << plan << "\nPlan\n10,20\n2\n90\n"
                                             << "ZOOM\n-100,10\n20,230\n"
                                             << "PNGOUT\n"
                                             << png << " " << kWidth << " " << kHeight << "\n";
  const std::string command = std::string(VX_TEST_BIN_DIR) + "/vexo --script " + m_folder.path("attach.scr") +
                              " > " + m_folder.path("vexo.log") + " 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << std::ifstream(m_folder.path("vexo.log")).rdbuf();
  // vexo zoomed in its own process, so the same window is set here for drawReference. Turned by 90
  // degrees at scale 2, the sheet covers x -90 to 10 and y 20 to 220.
  ASSERT_EQ(vxedZoomWindow({-100, 10, 0}, {20, 230, 0}), Vexo::eOk);
  Expected expected;
  expected.sheetToWorld = placement({10, 20, 0}, 2, M_PI / 2);
  cairo_surface_t* reference = drawReference(expected);
  int compared = 0;
  EXPECT_EQ(differingPixels(png, reference, compared), 0);
  EXPECT_GT(compared, 2000);
  cairo_surface_destroy(reference);
  if (const char* keep = std::getenv("TVQ_KEEP_PICTURES"))
    fs::copy_file(png, fs::path(keep) / "vexo.png", fs::copy_options::overwrite_existing);
}
