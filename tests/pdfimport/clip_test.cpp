// Clipping: the clipping tool's inside, outside and cut outcomes for each kind of entity, and
// the clip paths of the page walk over the fake engine (which clip path counts, rectangles on
// straight and turned imports, open clip outlines, cut fills as hatches at the bottom).
#include "path_test_support.h"

namespace {

using namespace ImportTest;
using PathTest::pathOf;
namespace Fake = VxPdf::Fake;
// Short names that keep the path tables readable. R takes x, y, width and height, so {20, 20, 100,
// 100} reaches to (120, 120). H takes no coordinates, which is why a closed triangle lists three
// points for four segments.
constexpr int32_t M = VxPdf::kPathMoveTo, L = VxPdf::kPathLineTo, R = VxPdf::kPathRectangle,
                  H = VxPdf::kPathClose;

std::unique_ptr<VxDbRegion> regionOf(const std::vector<VxGePoint2d>& ring) {
  VxDbPolyline outline;
  for (const VxGePoint2d& p : ring) EXPECT_EQ(Vexo::eOk, outline.addVertexAt(outline.numVerts(), p));
  outline.setClosed(true);
  std::vector<std::unique_ptr<VxDbRegion>> regions;
  EXPECT_EQ(VxDbRegion::createFromCurves({&outline}, regions), Vexo::eOk);
  // An outline that yields no region gives a null pointer after the recorded failure. Otherwise
  // the caller owns the region and lends the tool a raw pointer to it.
  return regions.empty() ? nullptr : std::move(regions.front());
}

// Everything one clipEntity() call reports. A curve that is cut sets none of the three flags and
// comes back in pieces, while a region that is cut sets inPlace and has itself been changed. The
// caller owns the pieces.
struct Outcome {
  Vexo::ErrorStatus status;
  bool inside = false, outside = false, inPlace = false;
  std::vector<std::unique_ptr<VxDbEntity>> pieces;
};

Outcome clip(KyPdfClippingTool& tool, VxDbEntity* entity) {
  Outcome o;
  o.status = tool.clipEntity(entity, o.inside, o.outside, o.inPlace, o.pieces);
  return o;
}

TEST(ClippingToolTest, CurvesInsideOutsideAndAcross) {
  auto square = regionOf({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  KyPdfClippingTool tool(true, square.get());
  ASSERT_TRUE(tool.hasSurface());

  VxDbLine inside(VxGePoint3d(2, 2, 0), VxGePoint3d(8, 8, 0));
  Outcome in = clip(tool, &inside);
  EXPECT_EQ(in.status, Vexo::eOk);
  EXPECT_TRUE(in.inside);
  EXPECT_TRUE(in.pieces.empty());

  VxDbLine outside(VxGePoint3d(20, 20, 0), VxGePoint3d(30, 30, 0));
  EXPECT_TRUE(clip(tool, &outside).outside);

  // The line runs from x = -5 to x = 15 at y = 5, so the square keeps the stretch from 0 to 10.
  // The checks below also fix the direction: the piece starts on the side where the line started.
  VxDbLine across(VxGePoint3d(-5, 5, 0), VxGePoint3d(15, 5, 0));
  EXPECT_EQ(Vexo::eOk, across.setColorIndex(3));
  Outcome cut = clip(tool, &across);
  EXPECT_EQ(cut.status, Vexo::eOk);
  EXPECT_FALSE(cut.inside || cut.outside || cut.inPlace);
  ASSERT_EQ(cut.pieces.size(), 1u);
  auto* piece = VxDbPolyline::cast(cut.pieces[0].get());
  ASSERT_TRUE(piece) << "a cut line comes back as a polyline";
  VxGePoint2d a, b;
  EXPECT_EQ(Vexo::eOk, piece->getPointAt(0, a));
  EXPECT_EQ(Vexo::eOk, piece->getPointAt(1, b));
  EXPECT_TRUE(a.isEqualTo({0, 5}, VxGeTol(1e-6, 1e-6)));
  EXPECT_TRUE(b.isEqualTo({10, 5}, VxGeTol(1e-6, 1e-6)));
  EXPECT_EQ(piece->colorIndex(), 3) << "pieces keep the entity's properties";

  // Inside the extents of a triangle is not inside the triangle.
  auto triangle = regionOf({{0, 0}, {10, 0}, {0, 10}});
  KyPdfClippingTool nonRect(false, triangle.get());
  // Both ends lie within the triangle's extents of 0 to 10, but x + y is 15 along the whole line
  // and the hypotenuse is at 10. A test on extents alone would wrongly keep it.
  VxDbLine corner(VxGePoint3d(6, 9, 0), VxGePoint3d(9, 6, 0));
  Outcome c = clip(nonRect, &corner);
  EXPECT_FALSE(c.inside);
  EXPECT_TRUE(c.pieces.empty()) << "the line lies beyond the hypotenuse";
}

TEST(ClippingToolTest, AreasAreIntersectedAndOtherKindsRefused) {
  auto square = regionOf({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  KyPdfClippingTool tool(true, square.get());

  VxDbHatch hatch;
  EXPECT_EQ(Vexo::eOk, hatch.setPattern(VxDbHatch::kPreDefined, VxString(u"SOLID")));
  // The loop repeats (5, 5) to close itself. It covers 5 to 15 both ways, of which the clip square
  // keeps 5 to 10, hence the area of 25.
  EXPECT_EQ(Vexo::eOk,
            hatch.appendLoop(VxDbHatch::kExternal, {{5, 5}, {15, 5}, {15, 15}, {5, 15}, {5, 5}}, {}));
  Outcome h = clip(tool, &hatch);
  EXPECT_EQ(h.status, Vexo::eOk);
  EXPECT_FALSE(h.inPlace);
  ASSERT_EQ(h.pieces.size(), 1u);
  auto* region = VxDbRegion::cast(h.pieces[0].get());
  ASSERT_TRUE(region);
  double area = 0;
  EXPECT_EQ(Vexo::eOk, region->getArea(area));
  EXPECT_NEAR(area, 25, 1e-6);
  EXPECT_EQ(hatch.numLoops(), 1) << "the hatch itself is unchanged";

  // A region is handled differently from a hatch: its own area is replaced. Covering -5 to 5 both
  // ways, it is left with the 5 by 5 corner inside the square. A caller that needs the old shape
  // has to copy it first.
  auto moving = regionOf({{-5, -5}, {5, -5}, {5, 5}, {-5, 5}});
  Outcome r = clip(tool, moving.get());
  EXPECT_TRUE(r.inPlace);
  EXPECT_EQ(Vexo::eOk, moving->getArea(area));
  EXPECT_NEAR(area, 25, 1e-6);

  VxDbSolid flat(VxGePoint3d(-5, 5, 0), VxGePoint3d(0, 5, 0), VxGePoint3d(15, 5, 0));
  EXPECT_EQ(clip(tool, &flat).status, Vexo::eInvalidInput) << "three collinear corners";
  // The corners go row by row, as a 2D solid expects, and cover -5 to 5 by 0 to 5. Half of that
  // area of 50 lies inside the square.
  VxDbSolid quad(VxGePoint3d(-5, 0, 0), VxGePoint3d(5, 0, 0), VxGePoint3d(-5, 5, 0), VxGePoint3d(5, 5, 0));
  Outcome q = clip(tool, &quad);
  ASSERT_EQ(q.pieces.size(), 1u);
  EXPECT_EQ(Vexo::eOk, VxDbRegion::cast(q.pieces[0].get())->getArea(area));
  EXPECT_NEAR(area, 25, 1e-6);

  // The text is placed to the left of the square, so the call cannot be settled as inside. Text
  // has no cut form here and gets the same status as a null entity.
  VxDbMText text;
  EXPECT_EQ(Vexo::eOk, text.setLocation(VxGePoint3d(-5, 5, 0)));
  EXPECT_EQ(Vexo::eOk, text.setContents(VxString(u"across")));
  EXPECT_EQ(Vexo::eOk, text.setTextHeight(5));
  EXPECT_EQ(clip(tool, &text).status, Vexo::eInvalidInput);
  EXPECT_EQ(clip(tool, nullptr).status, Vexo::eInvalidInput);
}

class ClipPathTest : public ImportFixture {
protected:
  std::unique_ptr<KyPdfToKrt> run(const Fake::FakePageRecord& page, double rotation = 0, int filter = 8) {
    Fake::FakeDocumentRecord doc;
    doc.pages = {page};
    // The counter gives each run its own document name, /fake/clipa.pdf, then /fake/clipb.pdf, so
    // a test that imports twice does not reuse the name of its first document.
    const std::u16string name =
        u"/fake/clip" + std::u16string(1, static_cast<char16_t>(u'a' + m_count++)) + u".pdf";
    engine.addDocument(name, doc);
    // The converter gets only a raw pointer to the document and is returned to the test, so the
    // fixture has to hold the document until the test body is over.
    m_docs.push_back(engine.openPDFDocument(name, std::u16string()));
    auto k = std::make_unique<KyPdfToKrt>(m_docs.back().get(), KyPdfToKrt::ImportOptions{6, filter}, texts());
    k->setTolerances(1e-6, 0.04);
    // The transform and the rotated flag are set by separate calls and belong together: the
    // transform turns the geometry, the flag tells the converter that page axes and drawing axes
    // differ.
    if (rotation != 0) {
      k->setDrawingTransform(VxGeMatrix3d::rotation(rotation, VxGeVector3d::kZAxis, VxGePoint3d::kOrigin));
      k->setRotated(true);
    }
    EXPECT_TRUE(k->translateToKrt(1));
    // Posted before returning, because the checks open the polylines from the database through
    // their ids.
    k->appendToTargetSpace();
    return k;
  }
  // The polylines' vertices, turned back by the rotation of the import.
  static std::vector<std::vector<VxGePoint2d>> runs(const KyPdfToKrt& k, double rotation = 0) {
    std::vector<std::vector<VxGePoint2d>> out;
    for (VxDbObjectId id : k.results().ids(KyPdfResultKind::kPolyline)) {
      VxDbObjectPointer<VxDbPolyline> p(id, VxDb::kForRead);
      std::vector<VxGePoint2d>& v = out.emplace_back();
      for (unsigned i = 0; i < p->numVerts(); ++i) {
        VxGePoint2d q;
        EXPECT_EQ(Vexo::eOk, p->getPointAt(i, q));
        // Rotation by the negative angle. On an import turned by 30 degrees the page point (100,
        // 0) is drawn at (86.6, 50), and this brings it back to (100, 0), so straight and turned
        // cases can share their expected points.
        v.push_back({q.x * std::cos(-rotation) - q.y * std::sin(-rotation),
                     q.x * std::sin(-rotation) + q.y * std::cos(-rotation)});
      }
    }
    return out;
  }
  Fake::FakePDFEngine engine;

private:
  // Declared after the engine and therefore destroyed before it, so no document outlives the
  // engine that opened it.
  std::vector<std::unique_ptr<VxPdf::PDFDoc>> m_docs;
  int m_count = 0;
};

// Points that went through cuts and a rotation there and back carry rounding errors, so they are
// compared within this tolerance rather than exactly.
const VxGeTol kNear(1e-6, 1e-6);

TEST_F(ClipPathTest, RectangularAndOtherClipsOnStraightAndTurnedImports) {
  struct Case {
    const char* what;
    Fake::FakePathRecord clip;
    double rotation;
    // This is about the clip's shape on the page, not in the drawing. A page rectangle stays
    // rectangular on a turned import, while a square drawn at 45 degrees on the page does not
    // count as one.
    bool nonRect;
    VxGePoint2d cutStart, cutEnd;  // the diagonal (0,0)-(200,200) after clipping
  };
  const double turn = M_PI / 6;
  // The expected ends follow from the edges. In the triangle the diagonal enters at y = 20 and
  // leaves through the right edge y = 420 - 2x, where x = y gives 140. In the turned square it
  // crosses x + y = 100 at (50, 50) and x + y = 300 at (150, 150). The open outline lacks its left
  // edge, which closing adds.
  const Case cases[] = {
      {"a rectangle", pathOf({R}, {20, 20, 100, 100}), 0, false, {20, 20}, {120, 120}},
      {"a rectangle on an import turned by 30 degrees",
       pathOf({R}, {20, 20, 100, 100}),
       turn,
       false,
       {20, 20},
       {120, 120}},
      {"a triangle", pathOf({M, L, L, H}, {0, 20, 200, 20, 100, 220}), 0, true, {20, 20}, {140, 140}},
      {"a rectangle turned against the page",
       pathOf({M, L, L, L, H}, {100, 0, 200, 100, 100, 200, 0, 100}),
       0,
       true,
       {50, 50},
       {150, 150}},
      {"a single open outline, closed for the boundary",
       pathOf({M, L, L, L}, {20, 20, 120, 20, 120, 120, 20, 120}),
       0,
       false,
       {20, 20},
       {120, 120}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fake::FakePageRecord page;
    page.clipPaths = {c.clip};
    // The second line, at y = 0 from x = 300 to 400, lies beyond all the clips in the table and
    // must vanish without leaving a piece.
    page.paths = {pathOf({M, L}, {0, 0, 200, 200}), pathOf({M, L}, {300, 0, 400, 0})};
    // The numbers are indexes into page.clipPaths, so both lines refer to the one clip set above.
    page.paths[0].clips = page.paths[1].clips = {0};
    auto k = run(page, c.rotation);
    EXPECT_TRUE(k->usage().hasClipping);
    EXPECT_EQ(k->usage().hasNonrectClipping, c.nonRect);
    const auto made = runs(*k, c.rotation);
    ASSERT_EQ(made.size(), 1u) << "the line outside the clip is dropped, the clip outline never drawn";
    ASSERT_EQ(made[0].size(), 2u);
    EXPECT_TRUE(made[0][0].isEqualTo(c.cutStart, kNear));
    EXPECT_TRUE(made[0][1].isEqualTo(c.cutEnd, kNear));
  }
}

TEST_F(ClipPathTest, TurnedRectangleGetsNoExtentsShortcut) {
  // On a turned import the clip rectangle is no longer along the drawing's axes: a line inside
  // its extents but outside the rectangle itself must go.
  Fake::FakePageRecord page;
  page.clipPaths = {pathOf({R}, {0, 0, 100, 100})};
  // Turned by 30 degrees, the square's extents run from -50 to 86.6 in x and 0 to 136.6 in y. The
  // first line lands near (-18.7, 12.3) to (-16.8, 19.2), inside those extents but left of the
  // square. The second lies well within the square and must survive whole.
  page.paths = {pathOf({M, L}, {-10, 20, -5, 25}), pathOf({M, L}, {10, 10, 20, 20})};
  page.paths[0].clips = page.paths[1].clips = {0};
  auto k = run(page, M_PI / 6);
  EXPECT_FALSE(k->usage().hasNonrectClipping);
  ASSERT_EQ(k->results().ids(KyPdfResultKind::kPolyline).size(), 1u);
  EXPECT_TRUE(runs(*k, M_PI / 6)[0][0].isEqualTo({10, 10}, kNear));
}

// Nested clips intersect: a line outside the outer clip is not on the page even where the
// inner clip would let it through; one inside both is cut by the two together.
TEST_F(ClipPathTest, NestedClipPathsIntersectAndTheFilterStopsAll) {
  Fake::FakePageRecord page;
  page.clipPaths = {pathOf({R}, {0, 0, 50, 50}), pathOf({R}, {0, 0, 100, 100}),
                    pathOf({R}, {20, 0, 100, 100})};
  page.paths = {pathOf({M, L}, {10, 80, 200, 80}), pathOf({M, L}, {10, 30, 200, 30}),
                pathOf({M, L}, {10, 40, 200, 40})};
  // The outer clip, index 0, is the smaller one here. Using only the last entry, 0 to 100, would
  // keep the line at y = 80 and cut the one at y = 30 at x = 100 instead of 50.
  page.paths[0].clips = page.paths[1].clips = {0, 1};
  page.paths[2].clips = {0, 1, 2};
  auto k = run(page);
  ASSERT_EQ(k->results().ids(KyPdfResultKind::kPolyline).size(), 2u)
      << "the line at y 80 lies outside the outer clip";
  const auto made = runs(*k);
  EXPECT_TRUE(made[0][0].isEqualTo({10, 30}, kNear));
  EXPECT_TRUE(made[0][1].isEqualTo({50, 30}, kNear)) << "the outer clip cuts too";
  EXPECT_TRUE(made[1][0].isEqualTo({20, 40}, kNear)) << "a third level adds its own cut";
  EXPECT_TRUE(made[1][1].isEqualTo({50, 40}, kNear));

  // With this filter value the import still succeeds, as run() checks, but makes nothing and does
  // not even record that the page has clipping.
  auto none = run(page, 0, 8 | 1);
  EXPECT_TRUE(none->results().createdEntities().empty());
  EXPECT_TRUE(none->results().ids(KyPdfResultKind::kPolyline).empty());
  EXPECT_FALSE(none->usage().hasClipping);
}

TEST_F(ClipPathTest, CutFillsBecomeHatchesAtTheBottomOfTheDrawOrder) {
  Fake::FakePageRecord page;
  page.clipPaths = {pathOf({M, L, L, H}, {0, 0, 100, 0, 0, 100})};
  // The line comes first on the page and the fill second, so in plain page order the fill would
  // cover the line. That makes the move to the bottom visible in the draw order.
  page.paths = {pathOf({M, L}, {0, 10, 10, 10}), pathOf({R}, {0, 0, 100, 100}, true)};
  // Slot 2 is red, which the hatch must carry over from the solid it replaces as colour index 1.
  page.paths[1].style.fillColor[2] = 255;
  page.paths[0].clips = page.paths[1].clips = {0};
  auto k = run(page);
  // run() ends before this step, so the test has to call it itself before looking at the draw
  // order.
  k->moveClippedFillsToBottom();  // the end of the walk
  ASSERT_EQ(k->results().ids(KyPdfResultKind::kHatch).size(), 1u);
  // Called for its effect on the stored list: ids of erased solids are dropped, so the check that
  // follows sees only live ones.
  k->results().purgedIds(KyPdfResultKind::kSolid);
  EXPECT_TRUE(k->results().ids(KyPdfResultKind::kSolid).empty()) << "the cut solid was erased";
  VxDbObjectPointer<VxDbHatch> hatch(k->results().ids(KyPdfResultKind::kHatch)[0], VxDb::kForRead);
  ASSERT_TRUE(hatch);
  EXPECT_TRUE(hatch->isSolidFill());
  EXPECT_EQ(hatch->colorIndex(), 1);
  EXPECT_NEAR(hatch->transparency().alphaPercent(), 0.5, 0.01);
  std::unique_ptr<VxDbRegion> area = hatch->getRegionArea();
  ASSERT_TRUE(area);
  double a = 0;
  EXPECT_EQ(Vexo::eOk, area->getArea(a));
  // The triangle covers half of the filled 100 by 100 square.
  EXPECT_NEAR(a, 5000, 1e-3);
  // Closes the hatch before the loop below opens the entities of the draw order, the hatch among
  // them.
  hatch.reset();

  const std::vector<VxDbObjectId> order = PathTest::drawOrder(db.get());
  ASSERT_FALSE(order.empty());
  // The front of the list is the bottom of the drawing, drawn first.
  EXPECT_EQ(order.front(), k->results().ids(KyPdfResultKind::kHatch)[0]);
  for (VxDbObjectId id : order) {
    VxDbObjectPointer<VxDbEntity> e(id, VxDb::kForRead);
    EXPECT_FALSE(e->isKindOf<VxDbRegion>()) << "the posted region was erased";
  }
}

TEST_F(ClipPathTest, AFilledClipPathLeavesNothingInTheDrawing) {
  Fake::FakePageRecord page;
  page.clipPaths = {pathOf({R}, {0, 0, 100, 100}, true)};
  page.paths = {pathOf({M, L}, {50, 50, 150, 50})};
  page.paths[0].clips = {0};
  auto k = run(page);
  // The clip path's own fill may have left ids of erased objects behind, so both lists are purged
  // before they are checked for being empty.
  k->results().purgedIds(KyPdfResultKind::kSolid);
  k->results().purgedIds(KyPdfResultKind::kHatch);
  EXPECT_TRUE(k->results().ids(KyPdfResultKind::kSolid).empty());
  EXPECT_TRUE(k->results().ids(KyPdfResultKind::kHatch).empty());
  ASSERT_EQ(k->results().ids(KyPdfResultKind::kPolyline).size(), 1u);
  EXPECT_TRUE(k->usage().hasClipping) << "the clip's 2D solid still bounds";
  EXPECT_TRUE(runs(*k)[0][1].isEqualTo({100, 50}, kNear));
}

}  // namespace

namespace {

// The quick box test of the clipping tool against a square with a square hole: boxes wholly
// inside the ring, wholly outside, in the hole, across an edge, or around the hole.
TEST(ClippingToolBoxes, BoxesInsideOutsideOrAcrossTheRings) {
  VxDbRegion region;
  VxDbRegion::Area area;
  area.outer = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
  area.holes = {{{40, 40}, {60, 40}, {60, 60}, {40, 60}}};
  ASSERT_EQ(region.setAreas({area}), Vexo::eOk);
  KyPdfClippingTool tool(false, &region);
  using Place = KyPdfClippingTool::BoxPlace;
  // The material is the square from 0 to 100 minus the hole from 40 to 60, so a box in the hole
  // counts as outside. The box from 30 to 70 has all four corners in the material yet surrounds
  // the hole, so looking at corners alone would wrongly call it inside. Unknown means that the box
  // cannot settle the question, not that something failed.
  struct Case {
    double x0, y0, x1, y1;
    Place place;
  } cases[] = {
      {10, 10, 20, 20, Place::inside},  {110, 10, 120, 20, Place::outside},
      {45, 45, 55, 55, Place::outside}, {90, 10, 110, 20, Place::unknown},
      {30, 30, 70, 70, Place::unknown}, {-10, -10, 110, 110, Place::unknown},
  };
  for (const Case& c : cases)
    EXPECT_EQ(tool.placeOfBox(VxGePoint3d(c.x0, c.y0, 0), VxGePoint3d(c.x1, c.y1, 0)), c.place)
        << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
}

}  // namespace
