// The sheet owner draw: what it paints (layer states applied and given back, clip boundary),
// clones that outlive their original, picks and their markers, and the colour adjustment.
#include <gtest/gtest.h>

#include <cmath>

#include "db/vxdb_underlay_file.h"
#include "orvel/gk_renderers.h"
#include "pal/pal_fonts.h"
#include "printer/ky_printer_toolkit.h"
#include "tvq_sheet_owner_draw.h"
#include "tvq_underlay_support.h"
#include "vexo_tvq_host.h"
#include "vexo_tvq_sheet.h"
#include "vxtvq_frame.h"

using namespace tvq_test;

namespace {

// Paper units to window pixels: 4 pixels a millimetre, y down, the paper's corner at (20, 220).
VxGeMatrix3d paperToWindow() {
  VxGeMatrix3d L;
  L.entry[0][0] = 4, L.entry[1][1] = -4, L.entry[0][3] = 20, L.entry[1][3] = 220;
  return L;
}

class TvqOwnerDrawTest : public testing::Test {
protected:
  void SetUp() override {
    vxtvqModuleState().pdfEnginePresent = false;
    openPlan("#FFFFFF");
    m_renderer = GK_Renderer(new GK_Recording_Renderer(440, 240));
    m_context.rendition = GK_Rendition_Ref(new GK_Rendition());
    m_context.fontEngine = GK_Font_Engine(
        new GK_Font_Engine_Data(m_renderer.get(), Brenmoor::Quarnix::PAL::FontProvider::get()));
  }
  void openPlan(const std::string& paper) {
    const std::string path = writePlanPackage(m_folder, "plan" + paper.substr(1) + ".tvq", paper);
    std::unique_ptr<VxDbUnderlayFile> file;
    ASSERT_EQ(m_host.openFileByPath(wide(path).c_str(), nullptr, file), Vexo::eOk);
    std::unique_ptr<VxDbUnderlayItem> item;
    ASSERT_EQ(file->sheetAt(0, item), Vexo::eOk);
    m_sheet.reset(static_cast<VexoTvqSheet*>(item.release()));
    VxGePoint2d lo, hi;
    ASSERT_EQ(m_sheet->sheetExtents(lo, hi), Vexo::eOk);
  }
  // An owner draw of the plan; layers are handed over as the display hands them (the array
  // stays the caller's, the layers become the owner draw's).
  std::unique_ptr<TvqSheetOwnerDraw> ownerDraw(std::vector<VxUnderlayLayer*>* layers = nullptr,
                                               std::vector<VxGePoint3d> clip = {}, std::uint8_t fade = 0) {
    VxDbUnderlayDrawContext context;
    context.fade = fade;
    if (layers) context.layers = layers->data();
    const int rect[4] = {20, 20, 420, 220};
    std::vector<int> counts;
    if (!clip.empty()) counts.push_back(static_cast<int>(clip.size()));
    return std::unique_ptr<TvqSheetOwnerDraw>(static_cast<TvqSheetOwnerDraw*>(
        m_sheet->newOwnerDraw(rect, VxGeMatrix3d(), paperToWindow(), 2, context, counts, clip)));
  }
  // The colours of the polygons the last paint drew, in order.
  std::vector<std::uint32_t> polygonColors() {
    std::vector<std::uint32_t> colors;
    for (const GK_Recorded& call : recorder().calls())
      if (call.kind == GK_Recorded::kPolygon) colors.push_back(call.style.color);
    return colors;
  }
  GK_Recording_Renderer& recorder() { return static_cast<GK_Recording_Renderer&>(*m_renderer); }
  std::uint8_t toolkitLayer(const char16_t* name) {
    std::uint8_t visible = 9;
    m_sheet->toolkit()->openSheet(1, 0, 0);
    m_sheet->toolkit()->layerVisibility(TVQCore::TVQString(name), visible);
    return visible;
  }

  TempFolder m_folder;
  VexoTvqHost m_host;
  std::unique_ptr<VexoTvqSheet> m_sheet;
  GK_Renderer m_renderer;
  VxGsDrawContext m_context;
};

}  // namespace

TEST_F(TvqOwnerDrawTest, PaintsWithTheLayerStatesAndGivesTheToolkitsBackEveryTime) {
  std::vector<VxUnderlayLayer*> layers = {new VxUnderlayLayer(VxString(u"Red"), VxUnderlayLayer::kOff),
                                          new VxUnderlayLayer(VxString(u"Unknown"), VxUnderlayLayer::kOff),
                                          nullptr};
  auto draw = ownerDraw(&layers);
  EXPECT_EQ(layers[0], nullptr);  // taken over
  for (int paint = 0; paint < 2; ++paint) {
    SCOPED_TRACE(paint);
    recorder().clear();
    draw->draw(m_renderer, m_context);
    EXPECT_EQ(polygonColors(), (std::vector<std::uint32_t>{kDarkGreen, kBlue}));
    EXPECT_EQ(toolkitLayer(u"Red"), 1);
    EXPECT_EQ(toolkitLayer(u"Blue"), 1);
  }
  // A half-transparent display paints the sheet half transparent: the rendition's alpha is
  // weighed in once, not once by the owner draw and again by the toolkit.
  m_context.rendition->set_color(0x80000000u);
  recorder().clear();
  draw->draw(m_renderer, m_context);
  for (std::uint32_t color : polygonColors()) EXPECT_EQ(color >> 24, 0x80u) << std::hex << color;
  m_context.rendition->set_color(0);
  // The full transform takes N3R units to the window: (1000, 500) is the paper's far corner.
  const VxGePoint3d corner = draw->fullTransform() * VxGePoint3d(1000, 500, 0);
  EXPECT_NEAR(corner.x, 420, 1e-9);
  EXPECT_NEAR(corner.y, 20, 1e-9);
}

TEST_F(TvqOwnerDrawTest, AClonePaintsWithItsLayersAfterTheOriginalIsGone) {
  std::vector<VxUnderlayLayer*> layers = {new VxUnderlayLayer(VxString(u"Blue"), VxUnderlayLayer::kOff),
                                          nullptr};
  auto draw = ownerDraw(&layers);
  std::unique_ptr<Vrim::OwnerDraw> clone(draw->clone());
  draw.reset();
  clone->draw(m_renderer, m_context);
  EXPECT_EQ(polygonColors(), (std::vector<std::uint32_t>{kDarkGreen, kRed}));
}

TEST_F(TvqOwnerDrawTest, PaintsWithinTheClipBoundaryAndRestoresTheRenditionsClips) {
  // The left half of the paper, in world (= paper) units.
  auto draw = ownerDraw(nullptr, {{0, 0, 0}, {50, 0, 0}, {50, 50, 0}, {0, 50, 0}});
  m_context.rendition->set_hard_clip({0, 0, 300, 240});
  draw->draw(m_renderer, m_context);
  ASSERT_FALSE(recorder().calls().empty());
  const GK_Recorded& first = recorder().calls().front();
  ASSERT_TRUE(first.complex_clip);
  EXPECT_TRUE(first.complex_clip->contains({100, 100}));
  EXPECT_FALSE(first.complex_clip->contains({300, 100}));
  EXPECT_FALSE(m_context.rendition->complex_clip());
  EXPECT_TRUE(m_context.rendition->hard_clip_restricted());
  EXPECT_EQ(m_context.rendition->hard_clip(), (GK_Int_Rectangle{0, 0, 300, 240}));
}

TEST_F(TvqOwnerDrawTest, APickReturnsTheMarkersOfThePrimitivesUnderIt) {
  std::vector<VxUnderlayLayer*> layers = {new VxUnderlayLayer(VxString(u"Red"), VxUnderlayLayer::kOff),
                                          nullptr};
  auto draw = ownerDraw(&layers);
  draw->draw(m_renderer, m_context);
  struct Case {
    const char* what;
    int rect[4];
    std::vector<std::uint64_t> markers;
  } cases[] = {
      // The blue square spans paper (60,10)-(90,40): window x 260..380, y 60..180.
      {"inside the blue square", {318, 118, 322, 122}, {kBlueSquare}},
      {"over the band and the blue square", {300, 45, 304, 130}, {kBand, kBlueSquare}},
      {"over the hidden red square", {98, 98, 102, 102}, {}},
      {"over nothing", {230, 110, 232, 112}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<DrawableOwnerDrawIterator> it(draw->newDrawableIterator());
    it->start(c.rect);
    std::vector<std::uint64_t> found;
    EXPECT_EQ(it->currentMarker(), 0u);
    while (const int* bounds = it->next()) {
      EXPECT_EQ(bounds[2], 420);
      found.push_back(it->currentMarker());
    }
    EXPECT_EQ(found, c.markers);
    EXPECT_EQ(it->next(), nullptr);
    EXPECT_EQ(it->currentMarker(), 0u);
  }
  EXPECT_EQ(toolkitLayer(u"Red"), 1);  // the pick gave the layer back too
  // A pick on the blue square's bottom edge: its marker's subentity is that edge.
  std::unique_ptr<DrawableOwnerDrawIterator> it(draw->newDrawableIterator());
  const int edge[4] = {318, 178, 322, 182};
  it->start(edge);
  ASSERT_NE(it->next(), nullptr);
  ASSERT_EQ(it->currentMarker(), static_cast<std::uint64_t>(kBlueSquare));
  std::unique_ptr<VxDbEntity> picked(m_sheet->getSubentity(VxGeMatrix3d(), kBlueSquare));
  ASSERT_NE(VxDbLine::cast(picked.get()), nullptr);
  EXPECT_NEAR(VxDbLine::cast(picked.get())->startPoint().y, 10, 1e-9);
  EXPECT_NEAR(VxDbLine::cast(picked.get())->endPoint().y, 10, 1e-9);
}

// A sheet seen at a slant (its plane turned about x, seen from above, so it lies at a depth
// that changes across it) picks what lies under the pick: the subentity at a marker is the
// piece of the primitive the pick box covers, taken back onto the sheet's plane.
TEST_F(TvqOwnerDrawTest, APickOnASheetSeenAtASlantFindsThePieceUnderIt) {
  for (const double tilt : {0.0, M_PI / 4, -M_PI / 3}) {
    SCOPED_TRACE(tilt);
    const VxGeMatrix3d model =
        VxGeMatrix3d::rotation(tilt, VxGeVector3d::kXAxis) * VxGeMatrix3d::translation(VxGeVector3d(0, 0, 7));
    const int rect[4] = {20, 20, 420, 220};
    std::vector<int> counts;
    std::unique_ptr<TvqSheetOwnerDraw> draw(static_cast<TvqSheetOwnerDraw*>(
        m_sheet->newOwnerDraw(rect, model, paperToWindow(), 2, VxDbUnderlayDrawContext(), counts, {})));
    draw->draw(m_renderer, m_context);
    // The blue square spans paper (60,10)-(90,40); its edges at y 10 and 40 in the window.
    for (const double edgeY : {10.0, 40.0}) {
      SCOPED_TRACE(edgeY);
      const VxGePoint3d at = paperToWindow() * (model * VxGePoint3d(75, edgeY, 0));
      const int x = static_cast<int>(at.x), y = static_cast<int>(std::lround(at.y));
      const int pick[4] = {x - 2, y - 2, x + 2, y + 2};
      std::unique_ptr<DrawableOwnerDrawIterator> it(draw->newDrawableIterator());
      it->start(pick);
      ASSERT_NE(it->next(), nullptr);
      ASSERT_EQ(it->currentMarker(), static_cast<std::uint64_t>(kBlueSquare));
      std::unique_ptr<VxDbEntity> picked(m_sheet->getSubentity(model, kBlueSquare));
      const VxDbLine* line = VxDbLine::cast(picked.get());
      ASSERT_NE(line, nullptr);
      const VxGeMatrix3d toSheet = model.inverse();
      EXPECT_NEAR((toSheet * line->startPoint()).y, edgeY, 1e-9);
      EXPECT_NEAR((toSheet * line->endPoint()).y, edgeY, 1e-9);
    }
  }
}

TEST_F(TvqOwnerDrawTest, ColourAdjustmentFadeInversionAndAlpha) {
  auto draw = ownerDraw();
  const double white[3] = {1, 1, 1}, black[3] = {0, 0, 0};
  draw->setBackgroundColor(white);
  draw->prepareColorAdjustment();
  // The average of the sheet's colours other than its white paper.
  const double average[3] = {255 / 4.0 / 255, 100 / 4.0 / 255, 255 / 4.0 / 255};
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(draw->averageColor()[i], average[i], 1e-9);
  double hsl[3];
  vxdbConvertRgbToHsl(average, hsl);
  EXPECT_NEAR(draw->targetColor()[2], hsl[2], 1e-9);  // fade 0: the average
  EXPECT_FALSE(draw->invertLightness());
  // A colour equal to the paper is not counted.
  EXPECT_TRUE(draw->addSheetColor(0xFFFFFFFFu));
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(draw->averageColor()[i], average[i], 1e-9);

  auto faded = ownerDraw(nullptr, {}, 100);
  faded->setBackgroundColor(black);
  faded->prepareColorAdjustment();
  EXPECT_NEAR(faded->targetColor()[2], 0, 1e-9);  // fade 100: the background
  // Inversion is asked for by the framework: white paper on black inverts, on white it does not.
  struct Inversion {
    const double* background;
    bool invert;
  } inversions[] = {{black, true}, {white, false}};
  for (const auto& c : inversions) {
    VxDbUnderlayDrawContext context;
    context.adjustForBackground = 1;
    const int rect[4] = {0, 0, 10, 10};
    std::vector<int> counts;
    std::unique_ptr<TvqSheetOwnerDraw> d(static_cast<TvqSheetOwnerDraw*>(
        m_sheet->newOwnerDraw(rect, VxGeMatrix3d(), paperToWindow(), 2, context, counts, {})));
    d->setBackgroundColor(c.background);
    d->prepareColorAdjustment();
    EXPECT_EQ(d->invertLightness(), c.invert);
  }
  // Alpha: the input's times the owner draw's.
  std::uint32_t out = 0;
  draw->getAdjustedColor(0x80FF0000u, out);
  EXPECT_EQ(out, 0x80FF0000u);
  draw->setAlpha(128);
  draw->getAdjustedColor(0x80FF0000u, out);
  EXPECT_EQ(out >> 24, 64u);
}

TEST_F(TvqOwnerDrawTest, ASheetOfOnlyPaperAveragesToItsPaper) {
  TempFolder folder;
  writeBytes(folder.path("empty.n3r"), n3rStream([](ZT_File& f) {
               setColor(f, 0xFF102030u);
               polyline(f, {{0, 0}, {10, 0}});
             }));
  std::ofstream(folder.path("empty.json")) << R"({"format": "tvq-package", "version": 1, "sheets": [
      {"name": "E", "stream": "empty.n3r", "paper": {"min": [0, 0], "max": [1, 1], "color": "#102030"}}]})";
  ASSERT_EQ(runTvqpack(folder.path("empty.json") + " " + folder.path("empty.tvq")), 0);
  std::unique_ptr<VxDbUnderlayFile> file;
  ASSERT_EQ(m_host.openFileByPath(wide(folder.path("empty.tvq")).c_str(), nullptr, file), Vexo::eOk);
  std::unique_ptr<VxDbUnderlayItem> item;
  ASSERT_EQ(file->sheetAt(0, item), Vexo::eOk);
  VxGePoint2d lo, hi;
  ASSERT_EQ(item->sheetExtents(lo, hi), Vexo::eOk);
  VxDbUnderlayDrawContext context;
  const int rect[4] = {0, 0, 10, 10};
  std::vector<int> counts;
  std::unique_ptr<TvqSheetOwnerDraw> d(static_cast<TvqSheetOwnerDraw*>(
      item->newOwnerDraw(rect, VxGeMatrix3d(), VxGeMatrix3d(), 2, context, counts, {})));
  d->prepareColorAdjustment();
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(std::isfinite(d->averageColor()[i]));
    EXPECT_NEAR(d->averageColor()[i], d->paperColor()[i], 1e-12);
  }
}

TEST_F(TvqOwnerDrawTest, ScaleOffsetMovesTheRectangleOnlyWhenItIsInOrder) {
  auto draw = ownerDraw();
  ASSERT_TRUE(draw->scaleOffset(2, 3, 5, -7));
  EXPECT_EQ(std::vector<int>(draw->deviceRect(), draw->deviceRect() + 4),
            (std::vector<int>{45, 53, 845, 653}));
  const int reversed[4] = {30, 0, 10, 10};
  std::vector<int> counts;
  std::unique_ptr<TvqSheetOwnerDraw> d(static_cast<TvqSheetOwnerDraw*>(
      m_sheet->newOwnerDraw(reversed, VxGeMatrix3d(), VxGeMatrix3d(), 2, {}, counts, {})));
  d->scaleOffset(2, 2, 1, 1);
  EXPECT_EQ(std::vector<int>(d->deviceRect(), d->deviceRect() + 4), (std::vector<int>{30, 0, 10, 10}));
  EXPECT_EQ(d->worldToDevice().entry[0][0], 2);
  EXPECT_EQ(d->worldToDevice().entry[0][3], 1);
}
