// Entity builders called directly: circles, arcs and ellipses from runs, arcs from Beziers merged
// into circles in both drawing directions, splines, and fills as 2D solids and SOLID hatches
// (transparency alpha 0.5, or the fill's own opacity) posted at once.
#include <cmath>

#include "import_test_support.h"
#include "pdf_path_geometry.h"

namespace {

using namespace ImportTest;
using VxPdf::PDFPathStyle;

PDFPathStyle style(uint8_t r, uint8_t g, uint8_t b, double width = 1.0) {
  PDFPathStyle s;
  s.lineWidth = width;
  // The colour slots run blue, green, red, so red ends up in slot 2. With style(255, 0, 0) slot 2
  // holds 255, and the conic test below reads the result back as colour index 1. Swapping the
  // order would turn red into blue.
  s.strokeColor[0] = s.fillColor[0] = b;
  s.strokeColor[1] = s.fillColor[1] = g;
  s.strokeColor[2] = s.fillColor[2] = r;
  return s;
}

// The usual four-point approximation of a quarter circle from angle a0 to a0 + sweep.
std::array<VxGePoint2d, 4> quarter(double cx, double cy, double r, double a0, double sweep) {
  // Handle length for a cubic arc. With r = 10 and a sweep of 90 degrees it is 4/3 * tan(22.5
  // degrees) * 10 = 5.523, which gives (10, 0), (10, 5.523), (5.523, 10), (0, 10) around the
  // origin. A negative sweep makes k negative, which flips both handles and yields a clockwise
  // piece without a separate branch.
  const double k = 4.0 / 3.0 * std::tan(sweep / 4) * r;
  const double a1 = a0 + sweep;
  const VxGePoint2d p0(cx + r * std::cos(a0), cy + r * std::sin(a0)),
      p3(cx + r * std::cos(a1), cy + r * std::sin(a1));
  return {p0, VxGePoint2d(p0.x - k * std::sin(a0), p0.y + k * std::cos(a0)),
          VxGePoint2d(p3.x + k * std::sin(a1), p3.y - k * std::cos(a1)), p3};
}

std::unique_ptr<VxDbPolyline> outline(std::initializer_list<VxGePoint2d> pts, bool closed = true) {
  auto pl = std::make_unique<VxDbPolyline>();
  // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
  // returns void. A failed insertion is reported and the remaining points are still tried.
  for (const VxGePoint2d& p : pts) EXPECT_EQ(Vexo::eOk, pl->addVertexAt(pl->numVerts(), p));
  pl->setClosed(closed);
  return pl;
}

class BuildersTest : public ImportFixture {};

TEST_F(BuildersTest, ConicRunsBecomeCirclesArcsOrEllipses) {
  struct Case {
    const char* name;
    double a, b, from, to;
    const char* kind;
  };
  const Case cases[] = {
      {"0.5 % apart is still circular: an arc", 10, 10.05, 0, M_PI, "VxDbArc"},
      {"an ellipse 10 by 6 stays an ellipse", 10, 6, 0, M_PI, "VxDbEllipse"},
      {"a whole turn is a circle", 10, 10, 0, 2 * M_PI, "VxDbCircle"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto k = converter();
    for (int i = 0; i < 40; ++i) {
      // Dividing by 39, not 40, puts the first sample exactly on the start angle and the last on
      // the end angle, so a half turn really spans M_PI.
      const double t = c.from + (c.to - c.from) * i / 39;
      KyPdfToKrtProbe::run(*k).pointRun.emplace_back(c.a * std::cos(t), c.b * std::sin(t));
    }
    // The sine of 2 * M_PI is not exactly zero in floating point, so the last sample would miss
    // the first by a rounding error. Copying the first point over it closes the run exactly.
    if (c.to == 2 * M_PI)
      KyPdfToKrtProbe::run(*k).pointRun.back() = KyPdfToKrtProbe::run(*k).pointRun.front();
    ASSERT_TRUE(k->createConicEntity(style(255, 0, 0)));
    ASSERT_EQ(k->results().createdEntities().size(), 1u);
    EXPECT_STREQ(k->results().createdEntities()[0]->className(), c.kind);
    EXPECT_EQ(k->results().createdEntities()[0]->colorIndex(), 1);
    EXPECT_EQ(KyPdfToKrtProbe::pathEntities(*k).size(), 1u);
  }
}

TEST_F(BuildersTest, ArcAnglesIncludeTheRotationOfTheFit) {
  auto k = converter();
  // The sampled points stay centred on the origin, so a centre at x = 100 can only come from this
  // transform.
  k->setDrawingTransform(VxGeMatrix3d::translation(VxGeVector3d(100, 0, 0)));
  for (int i = 0; i < 20; ++i)
    KyPdfToKrtProbe::run(*k).pointRun.emplace_back(5 * std::cos(M_PI * i / 19), 5 * std::sin(M_PI * i / 19));
  ASSERT_TRUE(k->createConicEntity(style(0, 0, 0)));
  auto* arc = VxDbArc::cast(k->results().createdEntities().at(0).get());
  ASSERT_NE(arc, nullptr);
  EXPECT_NEAR(arc->radius(), 5, 1e-6);
  EXPECT_NEAR(arc->center().x, 100, 1e-6) << "the drawing transform is applied";
  // A half circle must keep its span of M_PI whatever angle the fit measures from. A start or end
  // angle that missed the fit's rotation would change this sum.
  EXPECT_NEAR(arc->totalAngle(), M_PI, 1e-6);
}

TEST_F(BuildersTest, QuarterBeziersMergeIntoOneCircleInEitherDirection) {
  for (double dir : {1.0, -1.0}) {
    SCOPED_TRACE(dir > 0 ? "counterclockwise" : "clockwise");
    auto k = converter();
    for (int i = 0; i < 4; ++i) {
      // Each piece starts where the previous one ended. For dir = -1 both the start angle and the
      // sweep are negated: piece 1 starts at -90 degrees and runs on to -180, so the chain stays
      // connected clockwise too.
      const auto c = quarter(60, 100, 40, dir * i * M_PI / 2, dir * M_PI / 2);
      // The second argument is a thousandth of the chord. A quarter of radius 40 has a chord of
      // 56.57, so 0.0566 is passed. A cubic quarter strays from the true circle by about 0.027 %
      // of the radius, here 0.011, which is within that.
      ASSERT_TRUE(k->createArcFromBezier(c, c[0].distanceTo(c[3]) * 0.001, style(0, 0, 255)));
    }
    // Conversion only queues the arcs. Entities appear in createdEntities() after mergeArcs(),
    // which also empties the queue, so a caller that skips it gets no arcs.
    EXPECT_EQ(KyPdfToKrtProbe::pendingArcs(*k).size(), 4u);
    k->mergeArcs();
    EXPECT_TRUE(KyPdfToKrtProbe::pendingArcs(*k).empty());
    ASSERT_EQ(k->results().createdEntities().size(), 1u);
    auto* circle = VxDbCircle::cast(k->results().createdEntities()[0].get());
    ASSERT_NE(circle, nullptr);
    EXPECT_NEAR(circle->radius(), 40, 0.01);
    EXPECT_NEAR(circle->center().x, 60, 0.01);
    EXPECT_EQ(circle->colorIndex(), 5);
  }
}

TEST_F(BuildersTest, TwoQuarterArcsMergeIntoAHalfAndOutOfOrderArcsStaySeparate) {
  auto k = converter();
  for (int i = 0; i < 2; ++i) {
    const auto c = quarter(0, 0, 10, i * M_PI / 2, M_PI / 2);
    ASSERT_TRUE(k->createArcFromBezier(c, c[0].distanceTo(c[3]) * 0.001, style(0, 0, 0)));
  }
  k->mergeArcs();
  ASSERT_EQ(k->results().createdEntities().size(), 1u);
  auto* arc = VxDbArc::cast(k->results().createdEntities()[0].get());
  ASSERT_NE(arc, nullptr);
  EXPECT_NEAR(arc->totalAngle(), M_PI, 1e-3);

  auto apart = converter();
  // These quarters lie on the same circle but cover 0 to 90 and 180 to 270 degrees. The first ends
  // at (0, 10) and the second starts at (-10, 0), so sharing centre and radius is not enough to
  // merge them.
  for (double a0 : {0.0, M_PI}) {
    const auto c = quarter(0, 0, 10, a0, M_PI / 2);
    ASSERT_TRUE(apart->createArcFromBezier(c, c[0].distanceTo(c[3]) * 0.001, style(0, 0, 0)));
  }
  apart->mergeArcs();
  EXPECT_EQ(apart->results().createdEntities().size(), 2u);
}

TEST_F(BuildersTest, StraightBezierIsNoArc) {
  auto k = converter();
  // The four points are collinear, so no circle fits them. The refusal must also leave the queue
  // untouched, or a later mergeArcs() would emit a bogus arc. 0.003 is again a thousandth of the
  // chord, which is 3 long.
  EXPECT_FALSE(k->createArcFromBezier(
      {VxGePoint2d(0, 0), VxGePoint2d(1, 0), VxGePoint2d(2, 0), VxGePoint2d(3, 0)}, 0.003, style(0, 0, 0)));
  EXPECT_TRUE(KyPdfToKrtProbe::pendingArcs(*k).empty());
}

TEST_F(BuildersTest, TwoClosedTrianglesGiveTwoSolidsWithHalfAlpha) {
  auto k = converter();
  std::vector<std::unique_ptr<VxDbPolyline>> outlines;
  outlines.push_back(outline({{0, 0}, {10, 0}, {0, 10}}));
  outlines.push_back(outline({{20, 0}, {30, 0}, {20, 10}}));
  // The result is 1 although two solids are made, so it must not be read as a count of entities.
  EXPECT_EQ(k->createFillEntities(outlines, style(0, 255, 0)), 1);
  ASSERT_EQ(k->results().ids(KyPdfResultKind::kSolid).size(), 2u);
  EXPECT_EQ(KyPdfToKrtProbe::pathEntityIds(*k).size(), 2u);
  for (VxDbObjectId id : k->results().ids(KyPdfResultKind::kSolid)) {
    VxDbObjectPointer<VxDbSolid> solid(id, VxDb::kForRead);
    ASSERT_TRUE(solid);
    EXPECT_EQ(solid->colorIndex(), 3);
    // style() leaves the opacity fields alone, so this is the default alpha. The next test sets
    // them and gets its own value.
    EXPECT_NEAR(solid->transparency().alphaPercent(), 0.5, 0.01);
    EXPECT_EQ(solid->layer(), VxString(u"Solid Fills")) << "no prefix resolved: the bare object-type layer";
  }
}

TEST_F(BuildersTest, TriangleAndPentagonGiveOneHatchWithTwoLoops) {
  auto k = converter();
  std::vector<std::unique_ptr<VxDbPolyline>> outlines;
  outlines.push_back(outline({{0, 0}, {10, 0}, {0, 10}}));
  // Five vertices do not fit a 2D solid, and one such outline is enough to send the whole set,
  // triangle included, into a single hatch.
  outlines.push_back(outline({{20, 0}, {30, 0}, {32, 5}, {25, 9}, {18, 5}}));
  PDFPathStyle s = style(200, 100, 50);
  s.hasFillOpacity = true;
  s.fillOpacity = 0.3;
  EXPECT_EQ(k->createFillEntities(outlines, s), 1);
  ASSERT_EQ(k->results().ids(KyPdfResultKind::kHatch).size(), 1u);
  VxDbObjectPointer<VxDbHatch> hatch(k->results().ids(KyPdfResultKind::kHatch)[0], VxDb::kForRead);
  ASSERT_TRUE(hatch);
  EXPECT_TRUE(hatch->isSolidFill());
  EXPECT_EQ(hatch->numLoops(), 2);
  EXPECT_NEAR(hatch->transparency().alphaPercent(), 0.3, 0.01);
  // (200, 100, 50) is kept as a true colour, unlike the pure colours in the other tests, which
  // come back as colour indexes.
  EXPECT_TRUE(hatch->color().isByColor());
  EXPECT_EQ(hatch->color().red(), 200);
}

TEST_F(BuildersTest, PentagonAloneIsAnOpaqueHatchAtHalfAlphaAndQuadIsASolid) {
  auto k = converter();
  std::vector<std::unique_ptr<VxDbPolyline>> outlines;
  outlines.push_back(outline({{20, 0}, {30, 0}, {32, 5}, {25, 9}, {18, 5}}));
  outlines.push_back(outline({{0, 0}, {4, 0}, {4, 3}, {0, 3}}));
  // Two outlines of 5 and 4 vertices, both closed: one hatch for all, since one has neither 3 nor 4.
  EXPECT_EQ(k->createFillEntities(outlines, style(0, 0, 0)), 1);
  EXPECT_EQ(k->results().ids(KyPdfResultKind::kHatch).size(), 1u);

  auto quad = converter();
  outlines.clear();
  outlines.push_back(outline({{0, 0}, {4, 0}, {4, 3}, {0, 3}}));
  EXPECT_EQ(quad->createFillEntities(outlines, style(0, 0, 0)), 1);
  ASSERT_EQ(quad->results().ids(KyPdfResultKind::kSolid).size(), 1u);
  VxDbObjectPointer<VxDbSolid> solid(quad->results().ids(KyPdfResultKind::kSolid)[0], VxDb::kForRead);
  ASSERT_TRUE(solid);
  // A 2D solid stores its third and fourth corners in zigzag order, not around the edge. The
  // outline (0, 0), (4, 0), (4, 3), (0, 3) therefore has to become corners 0, 1, 3, 2. Copied in
  // outline order it would be drawn as a bow tie.
  VxGePoint3d c2, c3;
  EXPECT_EQ(Vexo::eOk, solid->getPointAt(2, c2));
  EXPECT_EQ(Vexo::eOk, solid->getPointAt(3, c3));
  EXPECT_EQ(c2, VxGePoint3d(0, 3, 0)) << "corners taken crosswise";
  EXPECT_EQ(c3, VxGePoint3d(4, 3, 0));

  // The same quad that gave a solid above must give a hatch under this setting, with the default
  // alpha unchanged.
  auto hatches = converter(6 | 8);
  outlines.clear();
  outlines.push_back(outline({{0, 0}, {4, 0}, {4, 3}, {0, 3}}));
  EXPECT_EQ(hatches->createFillEntities(outlines, style(0, 0, 0)), 1);
  ASSERT_EQ(hatches->results().ids(KyPdfResultKind::kHatch).size(), 1u) << "fills to hatches";
  VxDbObjectPointer<VxDbHatch> hatch(hatches->results().ids(KyPdfResultKind::kHatch)[0], VxDb::kForRead);
  EXPECT_NEAR(hatch->transparency().alphaPercent(), 0.5, 0.01);
}

TEST_F(BuildersTest, ZeroAreaOutlineStaysAPolyline) {
  auto k = converter();
  std::vector<std::unique_ptr<VxDbPolyline>> outlines;
  // Three closed vertices would qualify as a solid, but they all lie on the x axis and enclose
  // nothing. The outline is then kept as an ordinary created entity and the call still returns 1.
  // Only the empty list further down returns 0.
  outlines.push_back(outline({{0, 0}, {5, 0}, {10, 0}}));
  EXPECT_EQ(k->createFillEntities(outlines, style(0, 0, 0)), 1);
  EXPECT_TRUE(k->results().ids(KyPdfResultKind::kHatch).empty());
  EXPECT_TRUE(k->results().ids(KyPdfResultKind::kSolid).empty());
  ASSERT_EQ(k->results().createdEntities().size(), 1u);
  EXPECT_STREQ(k->results().createdEntities()[0]->className(), "VxDbPolyline");
  std::vector<std::unique_ptr<VxDbPolyline>> none;
  EXPECT_EQ(k->createFillEntities(none, style(0, 0, 0)), 0);
}

TEST_F(BuildersTest, FilledCircleBecomesOneHatchOfJoinedArcPolylines) {
  auto k = converter();
  // The probe hands out a reference, so the test can mark the path as filled without running the
  // page walk.
  KyPdfToKrtProbe::isFilledPath(*k) = true;
  for (int i = 0; i < 4; ++i) {
    const auto c = quarter(0, 0, 10, i * M_PI / 2, M_PI / 2);
    ASSERT_TRUE(k->createArcFromBezier(c, c[0].distanceTo(c[3]) * 0.001, style(255, 255, 0)));
    // Called after each converted piece, this moves the new arc to the fill outlines instead of
    // leaving it for mergeArcs(). That is why no created entities remain and the four outlines are
    // counted below.
    EXPECT_EQ(k->moveCurveToFillOutlines(), 1);
  }
  EXPECT_TRUE(k->results().createdEntities().empty());
  EXPECT_TRUE(KyPdfToKrtProbe::fillHasConvertedCurves(*k));
  ASSERT_EQ(KyPdfToKrtProbe::fillOutlines(*k).size(), 4u);
  EXPECT_EQ(k->createFillEntities(KyPdfToKrtProbe::fillOutlines(*k), style(255, 255, 0)), 1);
  ASSERT_EQ(k->results().ids(KyPdfResultKind::kHatch).size(), 1u);
  VxDbObjectPointer<VxDbHatch> hatch(k->results().ids(KyPdfResultKind::kHatch)[0], VxDb::kForRead);
  ASSERT_TRUE(hatch);
  // The four open quarters are joined end to end into one boundary. Treated separately they would
  // be four loops, none of them closed.
  EXPECT_EQ(hatch->numLoops(), 1);
  VxDbExtents e;
  ASSERT_EQ(hatch->getGeomExtents(e), Vexo::eOk);
  EXPECT_NEAR(e.maxPoint().x, 10, 0.01);
  EXPECT_EQ(hatch->colorIndex(), 2);
}

TEST_F(BuildersTest, ChainingReversesPiecesThatRunBackwards) {
  std::vector<std::unique_ptr<VxDbPolyline>> pieces;
  pieces.push_back(outline({{0, 0}, {10, 0}}, false));
  // This piece runs towards (10, 0), where the first one ended, so it has to be reversed before it
  // can follow. The third piece then fits as it stands.
  pieces.push_back(outline({{10, 10}, {10, 0}}, false));
  pieces.push_back(outline({{10, 10}, {0, 0}}, false));
  EXPECT_EQ(Vexo::eOk, pieces[1]->setBulgeAt(0, 0.5));
  std::vector<VxGePoint2d> pts;
  std::vector<double> bulges;
  ASSERT_TRUE(chainPolylinesToLoop(pieces, pts, bulges));
  // Both end points of all three pieces are kept, so joints appear twice: (0, 0), (10, 0), (10,
  // 0), (10, 10), (10, 10), (0, 0).
  ASSERT_EQ(pts.size(), 6u);
  EXPECT_EQ(pts[3], VxGePoint2d(10, 10));
  // Index 2 is the start of the reversed piece. Walking an arc the other way changes the sign of
  // its bulge, so 0.5 becomes -0.5. Without the change the arc would curve to the wrong side.
  EXPECT_EQ(bulges[2], -0.5);
  // This piece touches none of the others, so no single loop can use all of them and chaining must
  // report failure.
  pieces.push_back(outline({{50, 50}, {60, 60}}, false));
  EXPECT_FALSE(chainPolylinesToLoop(pieces, pts, bulges));
}

}  // namespace
