// Path geometry: circles, arcs and ellipses recognised in point runs (both drawing directions),
// the runs that never fit, splines from Bezier segments, the rectangle test and the UCS normal.
#include <cmath>

#include "db/vxdb_curves.h"
#include "import_test_support.h"
#include "pdf_path_geometry.h"

namespace {

// Feeds generated points with known answers to the geometry functions and compares what they
// return; no PDF, engine or fixture takes part. The conic tests draw their input from arcPoints,
// which samples n points of a rotated ellipse at even parameter steps, both ends included, so n
// must be at least 2. A from above to walks the curve clockwise. The remaining tests write out
// their points or build polylines themselves, and only the UCS test depends on shared state, which
// it resets first.
std::vector<VxGePoint2d> arcPoints(double cx, double cy, double a, double b, double rot, double from,
                                   double to, int n) {
  std::vector<VxGePoint2d> pts;
  for (int i = 0; i < n; ++i) {
    const double t = from + (to - from) * i / (n - 1);
    const double x = a * std::cos(t), y = b * std::sin(t);
    pts.emplace_back(cx + x * std::cos(rot) - y * std::sin(rot), cy + x * std::sin(rot) + y * std::cos(rot));
  }
  return pts;
}

TEST(PathGeometry, QuarterCircleFitsAsCircleRecordInBothDirections) {
  ConicFit fit;
  // Ten points are enough for a fit, while RunsThatNeverFit shows the same quarter circle refused
  // with nine.
  ASSERT_TRUE(fitConicToPoints(arcPoints(1, 2, 5, 5, 0, 0, M_PI / 2, 10), fit));
  EXPECT_NEAR(fit.centreX, 1, 1e-9);
  EXPECT_NEAR(fit.centreY, 2, 1e-9);
  EXPECT_NEAR(fit.a, 5, 1e-9);
  // Compared exactly on purpose: a circle is reported with one radius in both fields and a
  // rotation of exactly 0, not with two nearly equal axes.
  EXPECT_EQ(fit.a, fit.b);
  EXPECT_EQ(fit.rotation, 0);
  // Angles are equal modulo a whole turn (a start a hair below 0 is taken one turn up).
  EXPECT_NEAR(vxgeNormalizeAngle(fit.startAngle + 1e-9), 0, 1e-8);
  EXPECT_NEAR(fit.endAngle - fit.startAngle, M_PI / 2, 1e-9);

  // Drawn clockwise the same piece of circle comes out with the same angles.
  ConicFit cw;
  ASSERT_TRUE(fitConicToPoints(arcPoints(1, 2, 5, 5, 0, M_PI / 2, 0, 10), cw));
  EXPECT_NEAR(cw.a, 5, 1e-9);
  EXPECT_NEAR(vxgeNormalizeAngle(cw.startAngle + 1e-9), 0, 1e-8);
  EXPECT_NEAR(cw.endAngle - cw.startAngle, M_PI / 2, 1e-9);
}

TEST(PathGeometry, ClosedRunsOfAWholeCircleSweepOneTurnEitherWay) {
  for (double dir : {1.0, -1.0}) {
    SCOPED_TRACE(dir > 0 ? "counterclockwise" : "clockwise");
    std::vector<VxGePoint2d> pts = arcPoints(0, 0, 3, 3, 0, 0, dir * 2 * M_PI, 13);
    // The sine of a whole turn is not exactly 0 in floating point, so the first point is copied
    // over the last to close the run exactly.
    pts.back() = pts.front();
    ConicFit fit;
    ASSERT_TRUE(fitConicToPoints(pts, fit));
    EXPECT_NEAR(fit.a, 3, 1e-6);
    // The sweep is positive for the clockwise run too; the drawing direction is not kept in the
    // fit.
    EXPECT_NEAR(fit.endAngle - fit.startAngle, 2 * M_PI, 1e-9);
  }
}

TEST(PathGeometry, EllipsesFitWithTheirRotation) {
  ConicFit fit;
  ASSERT_TRUE(fitConicToPoints(arcPoints(10, -4, 9, 3, 0.6, 0, M_PI, 40), fit));
  EXPECT_NEAR(fit.a, 9, 1e-3);
  EXPECT_NEAR(fit.b, 3, 1e-3);
  EXPECT_NEAR(fit.centreX, 10, 1e-3);
  EXPECT_NEAR(fit.centreY, -4, 1e-3);
  // An ellipse turned by half a turn is the same ellipse, so its rotation is given in the range
  // from 0 up to but not including pi.
  EXPECT_GE(fit.rotation, 0);
  EXPECT_LT(fit.rotation, M_PI);
  EXPECT_NEAR(std::fmod(fit.rotation, M_PI), 0.6, 1e-3);
}

TEST(PathGeometry, RunsThatNeverFit) {
  ConicFit fit;
  EXPECT_FALSE(fitConicToPoints(arcPoints(0, 0, 5, 5, 0, 0, M_PI / 2, 9), fit)) << "nine points";
  std::vector<VxGePoint2d> uneven = arcPoints(0, 0, 5, 5, 0, 0, M_PI / 2, 12);
  // The twelve points are about 0.71 apart (2 * 5 * sin of 4.09 degrees), and the added step is 3
  // * sqrt(2), about 4.24, nearly six times that.
  uneven.push_back(VxGePoint2d(uneven.back().x - 3, uneven.back().y + 3));
  EXPECT_FALSE(fitConicToPoints(uneven, fit)) << "a segment more than twice as long as the one before";
  std::vector<VxGePoint2d> line;
  for (int i = 0; i < 12; ++i) line.emplace_back(i, 2 * i);
  EXPECT_FALSE(fitConicToPoints(line, fit)) << "collinear";
  EXPECT_FALSE(fitConicToPoints(arcPoints(0, 0, 1001, 1, 0, 0, 2 * M_PI, 200), fit))
      << "1001 times longer than wide";
}

TEST(PathGeometry, FiveSamplesWithTwoEqualNeverMakeAConic) {
  ConicCoefficients k;
  // The second and fourth points coincide, leaving four distinct points, and those do not
  // determine a single conic.
  const std::array<VxGePoint2d, 5> same = {VxGePoint2d(0, 1), VxGePoint2d(1, 0), VxGePoint2d(0, -1),
                                           VxGePoint2d(1, 0), VxGePoint2d(-1, 0)};
  EXPECT_FALSE(conicThroughFivePoints(same, k));
  const std::array<VxGePoint2d, 5> circle = {VxGePoint2d(0, 1), VxGePoint2d(1, 0), VxGePoint2d(0, -1),
                                             VxGePoint2d(-1, 0), VxGePoint2d(std::sqrt(0.5), std::sqrt(0.5))};
  ASSERT_TRUE(conicThroughFivePoints(circle, k));
  // A conic's coefficients are fixed only up to a common factor, so this pins the scaling as well
  // as the shape.
  EXPECT_NEAR(k[0], -100000, 1e-3);
  EXPECT_NEAR(k[1], 0, 1e-6);
}

TEST(PathGeometry, SplineFromBezierIsOneCubicSegment) {
  std::unique_ptr<VxDbSpline> spline;
  // Only the first four points are used: the last control point is (4, 0), and (9, 9) has no
  // effect.
  createSplineFromCurve2d({{0, 0}, {1, 2}, {3, 2}, {4, 0}, {9, 9}}, spline);
  ASSERT_TRUE(spline);
  EXPECT_EQ(spline->degree(), 3);
  EXPECT_EQ(spline->numControlPoints(), 4);
  // Four control points and degree 3 need 4 + 3 + 1 = 8 knots; four equal ones at each end make
  // the curve start and end on its outer control points.
  EXPECT_EQ(spline->knots(), (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}));
  EXPECT_FALSE(spline->isRational());
  VxGePoint3d p;
  ASSERT_EQ(spline->getControlPointAt(3, p), Vexo::eOk);
  EXPECT_EQ(p, VxGePoint3d(4, 0, 0));
  // The pointer still holds the spline from the first call, so this also shows that refused input
  // clears it.
  createSplineFromCurve2d({{0, 0}, {1, 2}, {3, 2}}, spline);
  EXPECT_FALSE(spline) << "three points make no cubic";
}

TEST(PathGeometry, RectangleTest) {
  auto square = [](double angle, int vertices) {
    auto pl = std::make_unique<VxDbPolyline>();
    for (int i = 0; i < vertices; ++i) {
      // Corners lie a quarter turn apart on a circle of radius 10. A start of pi / 4 gives (7.07,
      // 7.07) and sides parallel to the axes; a start of 0 gives a square standing on its corner.
      const double a = angle + i * M_PI / 2;
      pl->addVertexAt(pl->numVerts(), VxGePoint2d(10 * std::cos(a), 10 * std::sin(a)));
    }
    pl->setClosed(true);
    return pl;
  };
  EXPECT_TRUE(isRectanglePolyline(square(M_PI / 4, 4).get(), true, 0.001));
  EXPECT_FALSE(isRectanglePolyline(square(0, 4).get(), true, 0.001)) << "turned by 45 degrees";
  EXPECT_TRUE(isRectanglePolyline(square(0, 4).get(), false, 0.001));
  // The fifth vertex falls on the first, so the outline is still a square, yet it is refused.
  EXPECT_FALSE(isRectanglePolyline(square(M_PI / 4, 5).get(), false, 0.001));
  auto kite = std::make_unique<VxDbPolyline>();
  for (VxGePoint2d p : {VxGePoint2d(0, 0), VxGePoint2d(4, 0), VxGePoint2d(4, 3), VxGePoint2d(1, 3)})
    kite->addVertexAt(kite->numVerts(), p);
  EXPECT_FALSE(isRectanglePolyline(kite.get(), false, 0.001));
}

TEST(PathGeometry, UcsNormalInTheWorldSystem) {
  // The variables are shared by the whole process, so a UCS set by an earlier test could otherwise
  // change the normal.
  VxRxVariablesDictionary::get()->resetToDefaults();
  VxGeVector3d n;
  ASSERT_TRUE(getUcsNormal(n));
  EXPECT_EQ(n, VxGeVector3d(0, 0, 1));
}

}  // namespace
