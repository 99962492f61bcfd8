// The path conversion over the scripted fake engine: runs, rectangles, closing segments and
// short coordinate lists; dash chains with the dashed linetype; triangle strips as wide
// polylines or 2D solids; fills with holes, concave outlines and strokes.
#include "path_test_support.h"
#include "pdf_import_messages.h"

namespace {

using namespace ImportTest;
using PathTest::pathOf;
namespace Fake = VxPdf::Fake;
using Ops = std::vector<int32_t>;
using Coords = std::vector<double>;
// Operators and coordinates are kept in separate lists, so each operator decides how many numbers
// are read: two for M and L, six for C (two control points and the end), four for R (corner,
// width, height) and none for H.
constexpr int32_t M = VxPdf::kPathMoveTo, L = VxPdf::kPathLineTo, C = VxPdf::kPathCurveTo,
                  R = VxPdf::kPathRectangle, H = VxPdf::kPathClose;

// Dashes along y = 0: each of the given length, starting every `pitch` units.
std::vector<Fake::FakePathRecord> dashes(int count, double length, double pitch) {
  std::vector<Fake::FakePathRecord> out;
  // The gap between dashes is pitch minus length: length 2 at pitch 3 leaves gaps of 1. A length
  // of 0 gives a dot.
  for (int i = 0; i < count; ++i) out.push_back(pathOf({M, L}, {i * pitch, 0, i * pitch + length, 0}));
  return out;
}

std::vector<VxGePoint2d> vertices(const VxDbPolyline& p) {
  std::vector<VxGePoint2d> v(p.numVerts());
  for (unsigned i = 0; i < p.numVerts(); ++i) EXPECT_EQ(Vexo::eOk, p.getPointAt(i, v[i]));
  return v;
}

// Feeds scripted paths through the converter and examines the entities it makes. convert() wraps
// the paths in a one-page fake document, opens it and translates that page; the results then wait
// in the converter, not yet in a database. The fixture keeps the documents because the converter
// is only given a plain pointer to one.
class PathConversionTest : public ImportFixture {
protected:
  // Converts one fake page of the paths (no append).
  std::unique_ptr<KyPdfToKrt> convert(std::vector<Fake::FakePathRecord> paths, int mode = 6) {
    Fake::FakeDocumentRecord doc;
    Fake::FakePageRecord page;
    page.paths = std::move(paths);
    doc.pages = {page};
    // The counter gives each document of a test its own path, /fake/a.pdf, then /fake/b.pdf, so
    // that several conversions in one test do not share a record.
    const std::u16string name =
        u"/fake/" + std::u16string(1, static_cast<char16_t>(u'a' + m_count++)) + u".pdf";
    engine.addDocument(name, doc);
    m_docs.push_back(engine.openPDFDocument(name, std::u16string()));
    auto k = std::make_unique<KyPdfToKrt>(m_docs.back().get(), KyPdfToKrt::ImportOptions{mode, 8}, texts());
    // The tolerances must be in place before the translation, which already compares points and
    // chains dashes.
    k->setTolerances(1e-6, 0.04);
    EXPECT_TRUE(k->translateToKrt(1));
    return k;
  }
  // The pointers belong to the converter and are valid only while it lives. Curves and solids are
  // passed over, so a count here is of polylines alone.
  static std::vector<const VxDbPolyline*> polylines(const KyPdfToKrt& k) {
    std::vector<const VxDbPolyline*> out;
    for (const auto& e : k.results().createdEntities())
      if (auto p = VxDbPolyline::cast(e.get())) out.push_back(p);
    return out;
  }
  Fake::FakePDFEngine engine;

private:
  // Declared after the engine and therefore destroyed before it.
  std::vector<std::unique_ptr<VxPdf::PDFDoc>> m_docs;
  int m_count = 0;
};

TEST_F(PathConversionTest, RunsRectanglesAndClosingSegments) {
  struct Case {
    const char* what;
    Ops ops;
    Coords coords;
    std::vector<std::vector<VxGePoint2d>> runs;  // the polylines made, in order
    // Runs parallel to the list above, one flag for each polyline.
    std::vector<bool> closed;
  };
  // In the first case the last line returns to (0,0); that repeated point is dropped and the
  // closed flag set, so four points give three vertices. In the short list the second L finds only
  // the number 20 left, so the walk stops and keeps the run so far. The operator 9 takes no
  // numbers, so the L behind it still reads (10,0).
  const std::vector<Case> cases = {
      {"a close at the start point does nothing; the end joins first and last",
       {M, L, L, L, H},
       {0, 0, 10, 0, 10, 10, 0, 0},
       {{{0, 0}, {10, 0}, {10, 10}}},
       {true}},
      {"a repeated line to the same point adds it once",
       {M, L, L, L},
       {0, 0, 10, 0, 10, 0, 20, 5},
       {{{0, 0}, {10, 0}, {20, 5}}},
       {false}},
      {"coinciding first points lose the first",
       {M, L, L},
       {0, 0, 0, 0, 10, 0},
       {{{0, 0}, {10, 0}}},
       {false}},
      {"a rectangle of width 0 is a closed two-point run", {R}, {5, 5, 0, 5}, {{{5, 5}, {5, 10}}}, {true}},
      {"a short coordinate list ends the path", {M, L, L}, {0, 0, 10, 0, 20}, {{{0, 0}, {10, 0}}}, {false}},
      {"an unknown operator consumes nothing", {M, 9, L}, {0, 0, 10, 0}, {{{0, 0}, {10, 0}}}, {false}},
      {"a curve ending at its start makes nothing", {M, C}, {0, 0, 5, 5, 10, 5, 0, 0}, {}, {}},
      {"a close after a curve draws the closing segment",
       {M, C, H},
       {0, 0, 3, 8, 7, -8, 10, 0},
       {{{10, 0}, {0, 0}}},
       {false}},
      {"a run begun after a curve closes to the subpath start",
       {M, C, L, L, H},
       {0, 0, 3, 8, 7, -8, 10, 0, 10, 10, 0, 10},
       {{{10, 0}, {10, 10}, {0, 10}, {0, 0}}},
       {false}},
  };
  // Where a curve comes first, it is an entity of its own and missing from the expected runs. A
  // straight run that begins after it starts at (10,0), but a close still goes back to the subpath
  // start (0,0). This adds a fourth vertex and leaves the polyline open, as the curve forms the
  // rest of the outline.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto k = convert({pathOf(c.ops, c.coords)});
    const auto made = polylines(*k);
    // The size has to match before the loop indexes both lists.
    ASSERT_EQ(made.size(), c.runs.size());
    for (size_t i = 0; i < made.size(); ++i) {
      const auto v = vertices(*made[i]);
      ASSERT_EQ(v.size(), c.runs[i].size());
      for (size_t j = 0; j < v.size(); ++j)
        EXPECT_TRUE(v[j].isEqualTo(c.runs[i][j], VxGeTol(1e-9, 1e-9))) << j;
      EXPECT_EQ(made[i]->isClosed(), c.closed[i]);
    }
  }
}

TEST_F(PathConversionTest, CollinearDashesChainIntoOneDashedPolyline) {
  const VxString dashedName = text(kMsgDashedLinetype);
  {
    SCOPED_TRACE("dashes of 2 with gaps of 1");
    // Bit 16 of the mode turns the chaining of dashes on.
    auto k = convert(dashes(5, 2, 3), 6 | 16);
    const auto made = polylines(*k);
    ASSERT_EQ(made.size(), 1u);
    const auto v = vertices(*made[0]);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_TRUE(v[0].isEqualTo({0, 0}));
    // The fifth dash starts at 4 * 3 = 12 and is 2 long, so the chain ends at 14. The linetype
    // scale is the length of a dash.
    EXPECT_TRUE(v[1].isEqualTo({14, 0}));
    EXPECT_EQ(made[0]->linetype(), dashedName);
    EXPECT_DOUBLE_EQ(made[0]->linetypeScale(), 2);
  }
  {
    SCOPED_TRACE("gaps of 10 are not below five dash lengths");
    // A pitch of 12 leaves a gap of 10, exactly five times the dash length of 2. The limit is
    // exclusive, so the chain breaks at every gap.
    auto k = convert(dashes(5, 2, 12), 6 | 16);
    const auto made = polylines(*k);
    ASSERT_EQ(made.size(), 5u);
    for (const VxDbPolyline* p : made) EXPECT_NE(p->linetype(), dashedName);
  }
  {
    SCOPED_TRACE("two dashes stay two plain polylines, three make one dashed");
    auto two = convert(dashes(2, 2, 3), 6 | 16);
    ASSERT_EQ(polylines(*two).size(), 2u);
    EXPECT_NE(polylines(*two)[0]->linetype(), dashedName);
    auto three = convert(dashes(3, 2, 3), 6 | 16);
    ASSERT_EQ(polylines(*three).size(), 1u);
    EXPECT_EQ(polylines(*three)[0]->linetype(), dashedName);
  }
  {
    SCOPED_TRACE("a dash of another colour ends the chain");
    auto paths = dashes(6, 2, 3);
    // The colour bytes run blue, green, red, so index 2 makes the last three dashes red, colour 1.
    // Each half still has the three dashes a chain needs.
    for (size_t i = 3; i < 6; ++i) paths[i].style.strokeColor[2] = 255;
    auto k = convert(paths, 6 | 16);
    const auto made = polylines(*k);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0]->colorIndex(), 7);
    EXPECT_EQ(made[1]->colorIndex(), 1);
    EXPECT_EQ(made[1]->linetype(), dashedName);
  }
  {
    SCOPED_TRACE("dots at distinct points chain while no dash has length");
    // Dots have length 0, so the limit of five dash lengths would refuse any gap; they chain by
    // their distinct positions at 0, 3, 6 and 9 instead.
    auto k = convert(dashes(4, 0, 3), 6 | 16);
    const auto made = polylines(*k);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_TRUE(vertices(*made[0]).back().isEqualTo({9, 0}));
    EXPECT_EQ(made[0]->linetype(), dashedName);
    EXPECT_DOUBLE_EQ(made[0]->linetypeScale(), 1) << "no scale from a chain of dots";
  }
  {
    SCOPED_TRACE("without the mode bit every dash is a polyline of its own");
    // The temporary converter lives until the end of this statement, so the count may be read but
    // the pointers must not be kept.
    EXPECT_EQ(polylines(*convert(dashes(5, 2, 3))).size(), 5u);
  }
}

TEST_F(PathConversionTest, DashModeKeepsOutlinesAndEndsRunsAtCurves) {
  // A stroked closed triangle is no dash: its closing edge stays.
  auto triangle = convert({pathOf({M, L, L, H}, {0, 0, 10, 0, 5, 8})}, 6 | 16);
  // Dash mode takes single open segments for dashes. Were the triangle taken apart into such
  // segments, its outline and closed flag would be lost.
  ASSERT_EQ(polylines(*triangle).size(), 1u);
  EXPECT_TRUE(polylines(*triangle)[0]->isClosed());
  EXPECT_EQ(polylines(*triangle)[0]->numVerts(), 3u);

  // A curve ends the open dash run before it is handled; the dash then waits for the end of
  // the walk and comes out alone.
  auto curve = convert({pathOf({M, L, C}, {0, 0, 2, 0, 3, 8, 7, -8, 10, 0})}, 6 | 16);
  ASSERT_EQ(polylines(*curve).size(), 1u);
  EXPECT_EQ(polylines(*curve)[0]->numVerts(), 2u);
  EXPECT_EQ(curve->results().createdEntities().size(), 2u) << "the dash and the curve";
}

// Triangles of a strip along y 0..1, two per unit quadrilateral of length 10.
std::vector<double> stripCoordinates(int quads, double lastWidth = 1) {
  Coords c;
  for (int q = 0; q < quads; ++q) {
    const double x0 = q * 10, x1 = x0 + 10, h = q + 1 == quads ? lastWidth : 1;
    // The two triangles of a quadrilateral share the diagonal from (x1,0) to (x0,1), and
    // neighbours share the upright edge at x1. That chain of shared edges is what makes the
    // triangles a strip.
    c.insert(c.end(), {x0, 0, x1, 0, x0, 1, x1, 0, x1, h, x0, 1});
  }
  return c;
}

Fake::FakePathRecord stripPath(int triangles, Coords coords) {
  Ops ops;
  for (int t = 0; t < triangles; ++t) ops.insert(ops.end(), {M, L, L, H});
  // A triangle uses six numbers, as H reads none. Two quadrilaterals give 24; for three triangles
  // the list is cut to 18, so that no coordinates are left over.
  coords.resize(static_cast<size_t>(triangles) * 6);
  return pathOf(ops, coords, true);
}

TEST_F(PathConversionTest, TriangleStripsBecomeWidePolylinesOrSolids) {
  auto strip = convert({stripPath(4, stripCoordinates(2))});
  const auto made = polylines(*strip);
  ASSERT_EQ(made.size(), 1u);
  const auto v = vertices(*made[0]);
  // Two quadrilaterals give a centre line with three vertices, at the middle of the upright edges
  // x = 0, 10 and 20. Their height of 1 becomes the constant width.
  ASSERT_EQ(v.size(), 3u);
  EXPECT_TRUE(v[0].isEqualTo({0, 0.5}, VxGeTol(1e-9, 1e-9)));
  EXPECT_TRUE(v[1].isEqualTo({10, 0.5}, VxGeTol(1e-9, 1e-9)));
  EXPECT_TRUE(v[2].isEqualTo({20, 0.5}, VxGeTol(1e-9, 1e-9)));
  double width = 0;
  ASSERT_EQ(made[0]->getConstantWidth(width), Vexo::eOk);
  EXPECT_DOUBLE_EQ(width, 1);

  // Three triangles never make a strip: three 2D solids with the fill's alpha.
  auto odd = convert({stripPath(3, stripCoordinates(2))});
  ASSERT_EQ(odd->results().createdEntities().size(), 3u);
  for (const auto& e : odd->results().createdEntities()) {
    ASSERT_TRUE(e->isKindOf<VxDbSolid>());
    EXPECT_NEAR(e->transparency().alphaPercent(), 0.5, 0.01);
  }
}

class FillTest : public PathConversionTest {
protected:
  // The hatches and solids of one converted and appended filled path.
  std::unique_ptr<KyPdfToKrt> fill(Fake::FakePathRecord path) {
    // The fills are looked up by kind through their ids, so the results have to be appended before
    // a test can read them.
    auto k = convert({std::move(path)});
    k->appendToTargetSpace();
    return k;
  }
  static VxDbObjectPointer<VxDbPolyline> open(VxDbObjectId id) { return {id, VxDb::kForRead}; }
  static int loopsOf(VxDbObjectId id) {
    VxDbObjectPointer<VxDbHatch> hatch(id, VxDb::kForRead);
    // -1 can never equal an expected loop count, so a hatch that does not open fails the check.
    return hatch ? hatch->numLoops() : -1;
  }
};

TEST_F(FillTest, HolesFollowTheFillRule) {
  auto square = [](Coords inner) {
    Coords c = {0, 0, 100, 0, 100, 100, 0, 100};
    c.insert(c.end(), inner.begin(), inner.end());
    return pathOf({M, L, L, L, H, M, L, L, L, H}, c, true);
  };
  // The outer square runs anticlockwise. An inner square the same way round brings the winding
  // number inside it to 2, which nonzero fills and even-odd leaves empty. The other way round it
  // is 1 - 1 = 0, a hole under nonzero too.
  const Coords sameWay = {20, 20, 80, 20, 80, 80, 20, 80}, otherWay = {20, 20, 20, 80, 80, 80, 80, 20};
  struct Case {
    const char* what;
    Fake::FakePathRecord path;
    bool evenOdd;
    // One loop for the outer outline and one more for the hole.
    int loops;
  } cases[] = {
      {"even-odd: the inner square is a hole", square(sameWay), true, 2},
      {"nonzero, inner square the same way round: no hole", square(sameWay), false, 1},
      {"nonzero, inner square the other way round: a hole", square(otherWay), false, 2},
  };
  // Subpaths left open are closed by the fill all the same.
  Fake::FakePathRecord open = pathOf({M, L, L, L, M, L, L, L},
                                     {0, 0, 100, 0, 100, 100, 0, 100, 20, 20, 80, 20, 80, 80, 20, 80}, true);
  auto k = fill(open);
  ASSERT_EQ(k->results().ids(KyPdfResultKind::kHatch).size(), 1u);
  EXPECT_EQ(loopsOf(k->results().ids(KyPdfResultKind::kHatch)[0]), 1)
      << "nonzero, both squares the same way round: no hole";
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.path.evenOdd = c.evenOdd;
    auto k = fill(c.path);
    ASSERT_EQ(k->results().ids(KyPdfResultKind::kHatch).size(), 1u);
    EXPECT_TRUE(k->results().ids(KyPdfResultKind::kSolid).empty());
    EXPECT_EQ(loopsOf(k->results().ids(KyPdfResultKind::kHatch)[0]), c.loops);
  }
}

TEST_F(FillTest, ConcaveQuadrilateralsAreHatchedAndStrokesKept) {
  // The corner (2,2) lies inside the triangle of the other three, as 2 + 2 is less than 10, so the
  // outline has a notch there. The convex square further down has none and may stay a 2D solid.
  auto concave = fill(pathOf({M, L, L, L, H}, {0, 0, 10, 0, 2, 2, 0, 10}, true));
  EXPECT_TRUE(concave->results().ids(KyPdfResultKind::kSolid).empty())
      << "a 2D solid would overfill the notch";
  ASSERT_EQ(concave->results().ids(KyPdfResultKind::kHatch).size(), 1u);

  auto convex = fill(pathOf({M, L, L, L, H}, {0, 0, 10, 0, 10, 10, 0, 10}, true));
  EXPECT_EQ(convex->results().ids(KyPdfResultKind::kSolid).size(), 1u);

  // Fill and stroke get different colours so that each resulting entity can be traced to its
  // source: colour 5 for the solid and 1 for the outline.
  auto both = pathOf({R}, {0, 0, 10, 10}, true);
  both.style.isStroked = true;
  both.style.fillColor[0] = 255;    // blue fill
  both.style.strokeColor[2] = 255;  // red stroke
  auto k = fill(both);
  ASSERT_EQ(k->results().ids(KyPdfResultKind::kSolid).size(), 1u);
  ASSERT_EQ(k->results().ids(KyPdfResultKind::kPolyline).size(), 1u) << "the stroke of a filled path stays";
  VxDbObjectPointer<VxDbPolyline> stroke(k->results().ids(KyPdfResultKind::kPolyline)[0], VxDb::kForRead);
  EXPECT_EQ(stroke->colorIndex(), 1);
  EXPECT_TRUE(stroke->isClosed());
  VxDbObjectPointer<VxDbSolid> solid(k->results().ids(KyPdfResultKind::kSolid)[0], VxDb::kForRead);
  EXPECT_EQ(solid->colorIndex(), 5);
}

TEST_F(FillTest, AFillWithoutAreaKeepsItsOutlineOnce) {
  // The path runs to (10,0) and straight back, so it encloses nothing to fill. Its outline is kept
  // in place of the fill, or the path would vanish from the drawing.
  auto k = fill(pathOf({M, L, H}, {0, 0, 10, 0}, true));
  EXPECT_TRUE(k->results().ids(KyPdfResultKind::kHatch).empty());
  EXPECT_TRUE(k->results().ids(KyPdfResultKind::kSolid).empty());
  ASSERT_EQ(k->results().ids(KyPdfResultKind::kPolyline).size(), 1u);
  EXPECT_EQ(open(k->results().ids(KyPdfResultKind::kPolyline)[0])->numVerts(), 2u);
}

TEST_F(FillTest, CurvedOutlinesKeepTheirCurves) {
  // An S-shaped curve (a spline, no arc) closed by straight lines.
  auto k = fill(pathOf({M, C, L, L, H}, {0, 0, 3, 8, 7, -8, 10, 0, 10, 10, 0, 10}, true));
  ASSERT_EQ(k->results().ids(KyPdfResultKind::kHatch).size(), 1u);
  EXPECT_TRUE(k->results().ids(KyPdfResultKind::kSpline).empty()) << "the spline became part of the outline";
  VxDbObjectPointer<VxDbHatch> hatch(k->results().ids(KyPdfResultKind::kHatch)[0], VxDb::kForRead);
  ASSERT_EQ(hatch->numLoops(), 1);
  double area = 0;
  std::unique_ptr<VxDbRegion> region = hatch->getRegionArea();
  ASSERT_TRUE(region);
  EXPECT_EQ(Vexo::eOk, region->getArea(area));
  // The control points (3,8) and (7,-8) mirror each other about (5,0), so the curve's two bows
  // cancel out and the area is that of the 10 by 10 square.
  EXPECT_NEAR(area, 100, 1) << "the S curve adds and takes away the same area";
}

}  // namespace
