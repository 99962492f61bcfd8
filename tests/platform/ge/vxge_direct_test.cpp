// Geometry at its edges: degenerate vectors and matrices, angles, extents that are empty or
// shrink to nothing, arcs that wrap, degenerate segments and NURBS definitions that cannot be
// evaluated.
#include <gtest/gtest.h>

#include <cmath>

#include "ge/vxge_curve2d.h"

namespace {

const VxGeTol kTight(1e-12, 1e-12);

TEST(VxGeVectorDirect, DegenerateVectorsStayFiniteAndUnitVectorsStayPut) {
  EXPECT_TRUE(VxGeVector3d().normal().isZeroLength());
  EXPECT_TRUE(VxGeVector2d().normal().isZeroLength());
  // Components too large to square keep their direction.
  const VxGeVector3d huge = VxGeVector3d(1e308, 1e308, 0).normal();
  EXPECT_NEAR(huge.x, M_SQRT1_2, 1e-15);
  EXPECT_NEAR(huge.length(), 1, 1e-15);
  // Normalising twice changes nothing.
  const VxGeVector3d once = VxGeVector3d(3, -4, 12).normal();
  const VxGeVector3d twice = once.normal();
  EXPECT_EQ(once.x, twice.x);
  EXPECT_EQ(once.y, twice.y);
  EXPECT_EQ(once.z, twice.z);
  EXPECT_TRUE(VxGeVector3d(0, 0, 5).isCodirectionalTo(VxGeVector3d::kZAxis));
  EXPECT_FALSE(VxGeVector3d(0, 0, -5).isCodirectionalTo(VxGeVector3d::kZAxis));
  EXPECT_TRUE(VxGeVector3d(0, 0, -5).isParallelTo(VxGeVector3d::kZAxis));
  EXPECT_NEAR(VxGeVector2d(0, -1).angle(), 1.5 * M_PI, 1e-15);
  EXPECT_NEAR(VxGeVector2d(1, 0).angleTo({-1, 1e-300}), M_PI, 1e-15);
  VxGeVector2d v(1, 0);
  v.rotateBy(M_PI / 2);
  EXPECT_TRUE(v.isEqualTo(VxGeVector2d::kYAxis, kTight));
}

TEST(VxGeVectorDirect, ArbitraryAxisRuleOfTheDrawingFormat) {
  const struct {
    VxGeVector3d normal, xAxis;
  } cases[] = {
      {{0, 0, 1}, {1, 0, 0}},
      {{0, 0, -1}, {-1, 0, 0}},
      {{1, 0, 0}, {0, 1, 0}},   // world z x normal
      {{0, 1, 0}, {-1, 0, 0}},  // world z x normal
      {{1.0 / 128, 0, 1},
       VxGeVector3d(0, 1, 0).crossProduct(VxGeVector3d(1.0 / 128, 0, 1).normal()).normal()},
  };
  for (const auto& c : cases) {
    const VxGeVector3d x = c.normal.perpVector();
    EXPECT_TRUE(x.isEqualTo(c.xAxis, kTight)) << c.normal.x << " " << c.normal.y << " " << c.normal.z;
    EXPECT_NEAR(x.dotProduct(c.normal), 0, 1e-15);
    // The plane's frame is right-handed and its z axis is the normal.
    const VxGeMatrix3d m = VxGeMatrix3d::planeToWorld(c.normal);
    EXPECT_TRUE((m * VxGeVector3d::kZAxis).isEqualTo(c.normal.normal(), kTight));
    EXPECT_NEAR(m.det(), 1, 1e-12);
    EXPECT_TRUE((VxGeMatrix3d::worldToPlane(c.normal) * m).isIdentity());
  }
  EXPECT_TRUE(VxGeVector3d().perpVector().isZeroLength());
  EXPECT_TRUE(VxGeMatrix3d::planeToWorld(VxGeVector3d()).isIdentity());
}

TEST(VxGeMatrixDirect, TransformsAboutACentreAndTheirDegenerateForms) {
  const VxGePoint3d c(2, 3, 0);
  // A quarter turn about a centre keeps the centre and turns a point around it.
  const VxGeMatrix3d turn = VxGeMatrix3d::rotation(M_PI / 2, VxGeVector3d::kZAxis, c);
  EXPECT_TRUE((turn * c).isEqualTo(c, kTight));
  EXPECT_TRUE((turn * VxGePoint3d(3, 3, 0)).isEqualTo({2, 4, 0}, kTight));
  // Vectors ignore the translation part.
  EXPECT_TRUE((VxGeMatrix3d::translation({5, 5, 5}) * VxGeVector3d::kXAxis).isEqualTo(VxGeVector3d::kXAxis));
  const VxGeMatrix3d mirror = VxGeMatrix3d::mirroring(c, VxGeVector3d::kXAxis);
  EXPECT_TRUE((mirror * VxGePoint3d(3, 0, 1)).isEqualTo({1, 0, 1}, kTight));
  EXPECT_TRUE((mirror * mirror).isIdentity());
  EXPECT_TRUE(mirror.isUniScaledOrtho());
  EXPECT_NEAR(VxGeMatrix3d::scaling(3, c).scale(), 3, 1e-15);
  EXPECT_TRUE((VxGeMatrix3d::scaling(3, c) * c).isEqualTo(c, kTight));
  // A scale of zero is singular; its inverse is the identity.
  const VxGeMatrix3d flat = VxGeMatrix3d::scaling(0);
  EXPECT_TRUE(flat.isSingular());
  EXPECT_FALSE(flat.isUniScaledOrtho());
  EXPECT_TRUE(flat.inverse().isIdentity());
  // A rotation or mirroring about no axis at all moves nothing.
  EXPECT_TRUE(VxGeMatrix3d::rotation(1.0, VxGeVector3d(), c).isIdentity());
  EXPECT_TRUE(VxGeMatrix3d::mirroring(c, VxGeVector3d()).isIdentity());
  // Non-uniform scaling is not angle-keeping.
  VxGeMatrix3d stretch;
  stretch.entry[0][0] = 2;
  EXPECT_FALSE(stretch.isUniScaledOrtho());
  EXPECT_NEAR(stretch.det(), 2, 0);
  // Aligning one frame onto another maps origin and axes.
  const VxGeMatrix3d align = VxGeMatrix3d::alignCoordSys(
      VxGePoint3d(1, 1, 1), VxGeVector3d::kXAxis, VxGeVector3d::kYAxis, VxGeVector3d::kZAxis,
      VxGePoint3d(0, 0, 0), VxGeVector3d::kYAxis, -VxGeVector3d::kXAxis, VxGeVector3d::kZAxis);
  EXPECT_TRUE((align * VxGePoint3d(2, 1, 1)).isEqualTo({0, 1, 0}, kTight));
  // Products compose right to left.
  const VxGeMatrix3d moveThenTurn =
      VxGeMatrix3d::rotation(M_PI / 2, VxGeVector3d::kZAxis) * VxGeMatrix3d::translation({1, 0, 0});
  EXPECT_TRUE((moveThenTurn * VxGePoint3d::kOrigin).isEqualTo({0, 1, 0}, kTight));
}

TEST(VxGeExtentsDirect, EmptyAndShrunkExtentsAndTransforms) {
  VxDbExtents e({0, 0, 0}, {1, 1, 1});
  EXPECT_NEAR(e.diagonal(), std::sqrt(3.0), 1e-15);
  VxDbExtents none;
  EXPECT_FALSE(none.contains(VxGePoint3d::kOrigin, 1e9));
  EXPECT_FALSE(none.overlaps(e, 1e9));
  EXPECT_FALSE(e.overlaps(none, 1e9));
  EXPECT_EQ(none.diagonal(), 0);
  e.addExt(none);
  EXPECT_EQ(e.maxPoint().x, 1);
  none.transformBy(VxGeMatrix3d::scaling(2));
  EXPECT_TRUE(none.isEmpty());
  // Corners passed either way round make the same box.
  VxDbExtents swapped({1, 1, 1}, {0, 0, 0});
  EXPECT_EQ(swapped.minPoint().x, 0);
  EXPECT_EQ(swapped.maxPoint().z, 1);
  // Shrinking by more than half the size leaves nothing.
  VxDbExtents shrunk = e;
  shrunk.expandBy(-0.6);
  EXPECT_TRUE(shrunk.isEmpty());
  // A turned box is the box of its turned corners.
  VxDbExtents square({-1, -1, 0}, {1, 1, 0});
  square.transformBy(VxGeMatrix3d::rotation(M_PI / 4, VxGeVector3d::kZAxis));
  EXPECT_NEAR(square.maxPoint().x, M_SQRT2, 1e-12);
  EXPECT_NEAR(square.minPoint().y, -M_SQRT2, 1e-12);
  VxDbExtents2d flat;
  flat.addPoint({3, 4});
  EXPECT_FALSE(flat.isEmpty());
  EXPECT_EQ(flat.diagonal(), 0);
  EXPECT_TRUE(flat.contains({3, 4}));
  EXPECT_TRUE(flat.overlaps(VxDbExtents2d({3, 4}, {5, 5})));
  EXPECT_FALSE(flat.overlaps(VxDbExtents2d({3.1, 4}, {5, 5})));
}

TEST(VxGeAngleDirect, AnglesReduceIntoOneTurn) {
  const struct {
    double in, out;
  } cases[] = {{0, 0},           {2 * M_PI, 0}, {-M_PI / 2, 1.5 * M_PI},
               {5 * M_PI, M_PI}, {-1e-18, 0},  // rounds up to a whole turn
               {NAN, 0},         {INFINITY, 0}};
  for (const auto& c : cases) {
    const double a = vxgeNormalizeAngle(c.in);
    EXPECT_NEAR(a, c.out, 1e-12) << c.in;
    EXPECT_GE(a, 0);
    EXPECT_LT(a, 2 * M_PI);
  }
}

TEST(VxGeArcDirect, SweepsWrapClampAndRunEitherWay) {
  // End below start wraps once around; a sweep beyond a turn is one turn.
  VxGeCircArc2d wrapped({0, 0}, 1, 1.5 * M_PI, M_PI / 2);
  EXPECT_NEAR(wrapped.endAng() - wrapped.startAng(), M_PI, 1e-12);
  EXPECT_TRUE(wrapped.isOn({1, 0}, 1e-9));
  EXPECT_FALSE(wrapped.isOn({-1, 0}, 1e-9));
  VxGeCircArc2d over({0, 0}, 1, 0, 7);
  EXPECT_TRUE(over.isClosed());
  // A clockwise arc from a turned reference vector.
  VxGeCircArc2d cw({1, 1}, 2, 0, M_PI / 2, VxGeVector2d::kYAxis, true);
  EXPECT_TRUE(cw.startPoint().isEqualTo({1, 3}, kTight));
  EXPECT_TRUE(cw.endPoint().isEqualTo({3, 1}, kTight));
  EXPECT_TRUE(cw.isOn(VxGePoint2d(1, 1) + VxGeVector2d(1, 1).normal() * 2, 1e-9));
  EXPECT_FALSE(cw.isOn(VxGePoint2d(1, 1) - VxGeVector2d(1, 1).normal() * 2, 1e-9));
  const VxDbExtents2d box = cw.boundBlock();
  EXPECT_NEAR(box.minPoint().x, 1, 1e-12);
  EXPECT_NEAR(box.maxPoint().y, 3, 1e-12);
  // The parameter of a point lies in [start, start + 2 pi).
  const double p = wrapped.paramOf({0, -1});
  EXPECT_NEAR(p, 1.5 * M_PI, 1e-12);
  // Sample points end on the end point and keep within the chord tolerance.
  std::vector<VxGePoint2d> pts;
  wrapped.getSamplePoints(1e-4, pts);
  ASSERT_GE(pts.size(), 2u);
  EXPECT_TRUE(pts.back().isEqualTo(wrapped.endPoint(), kTight));
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    const VxGePoint2d mid((pts[i].x + pts[i + 1].x) / 2, (pts[i].y + pts[i + 1].y) / 2);
    EXPECT_LE(1 - mid.distanceTo({0, 0}), 1e-4 + 1e-12);
  }
}

TEST(VxGeIntersectDirect, DegenerateAndCollinearSegmentsMeetTheSameEitherWay) {
  const VxGeLineSeg2d base({0, 0}, {2, 0});
  const struct {
    const char* name;
    VxGeLineSeg2d other;
    std::vector<VxGePoint2d> hits;
  } cases[] = {
      {"overlapping collinear", VxGeLineSeg2d({1, 0}, {3, 0}), {{1, 0}, {2, 0}}},
      {"touching end to end", VxGeLineSeg2d({2, 0}, {3, 0}), {{2, 0}}},
      {"collinear apart", VxGeLineSeg2d({2.5, 0}, {3, 0}), {}},
      {"parallel", VxGeLineSeg2d({0, 1}, {2, 1}), {}},
      {"crossing", VxGeLineSeg2d({1, -1}, {1, 1}), {{1, 0}}},
      {"a point on the segment", VxGeLineSeg2d({1, 0}, {1, 0}), {{1, 0}}},
      {"a point off the segment", VxGeLineSeg2d({1, 0.5}, {1, 0.5}), {}},
      {"a point beyond the end", VxGeLineSeg2d({3, 0}, {3, 0}), {}},
  };
  for (const auto& c : cases) {
    for (bool swap : {false, true}) {
      std::vector<VxGePoint2d> pts;
      (swap ? c.other : base).intersectWith(swap ? base : c.other, pts, VxGeTol(1e-9, 1e-9));
      ASSERT_EQ(pts.size(), c.hits.size()) << c.name << (swap ? " (swapped)" : "");
      for (const VxGePoint2d& h : c.hits)
        EXPECT_TRUE(std::any_of(pts.begin(), pts.end(), [&](const VxGePoint2d& p) { return p.isEqualTo(h); }))
            << c.name;
    }
  }
  // Two equal points meet; two different ones do not.
  std::vector<VxGePoint2d> pts;
  EXPECT_TRUE(VxGeLineSeg2d({1, 1}, {1, 1}).intersectWith(VxGeLineSeg2d({1, 1}, {1, 1}), pts));
  EXPECT_FALSE(VxGeLineSeg2d({1, 1}, {1, 1}).intersectWith(VxGeLineSeg2d({2, 1}, {2, 1}), pts));
}

TEST(VxGeIntersectDirect, CirclesThatTouchNestOrCoincide) {
  const VxGeCircArc2d unit({0, 0}, 1);
  const struct {
    const char* name;
    VxGeCircArc2d other;
    size_t hits;
  } cases[] = {
      {"touching outside", VxGeCircArc2d({2, 0}, 1), 1},
      {"touching inside", VxGeCircArc2d({0.5, 0}, 0.5), 1},
      {"nested apart", VxGeCircArc2d({0.1, 0}, 0.5), 0},
      {"far apart", VxGeCircArc2d({5, 0}, 1), 0},
      {"the same circle", VxGeCircArc2d({0, 0}, 1), 0},  // no single points to give
      {"an arc that stops short", VxGeCircArc2d({2, 0}, 1, M_PI / 2, 3 * M_PI / 4), 0},
  };
  for (const auto& c : cases) {
    std::vector<VxGePoint2d> pts;
    unit.intersectWith(c.other, pts, VxGeTol(1e-9, 1e-9));
    EXPECT_EQ(pts.size(), c.hits) << c.name;
  }
  // A line through the centre of a degenerate (zero-length) segment gives nothing and no fault.
  std::vector<VxGePoint2d> pts;
  EXPECT_FALSE(VxGeLineSeg2d({0, 0}, {0, 0}).intersectWith(VxGeCircArc2d({5, 5}, 1), pts));
}

TEST(VxGeNurbsDirect, DefinitionsThatCannotBeEvaluatedGiveNoValue) {
  const std::vector<double> pts{0, 0, 1, 1, 2, 0};
  double out[2] = {0, 0};
  const struct {
    const char* name;
    int degree;
    std::vector<double> knots;
    std::vector<double> weights;
  } bad[] = {
      {"degree 0", 0, {0, 0, 0, 1, 1, 1}, {}},
      {"too few knots", 2, {0, 0, 1, 1, 1}, {}},
      {"knots running backwards", 2, {1, 1, 1, 0, 0, 0}, {}},
      {"every weight 0", 2, {0, 0, 0, 1, 1, 1}, {0, 0, 0}},
      {"degree above the points", 3, {0, 0, 0, 0, 1, 1, 1}, {}},
  };
  for (const auto& b : bad)
    EXPECT_FALSE(vxgeEvalNurbs(b.degree, b.knots, pts.data(), 2, 3,
                               b.weights.empty() ? nullptr : b.weights.data(), 0.5, out))
        << b.name;
  // Parameters outside the knot range are clamped to the ends.
  ASSERT_TRUE(vxgeEvalNurbs(2, {0, 0, 0, 1, 1, 1}, pts.data(), 2, 3, nullptr, -5, out));
  EXPECT_EQ(out[0], 0);
  ASSERT_TRUE(vxgeEvalNurbs(2, {0, 0, 0, 1, 1, 1}, pts.data(), 2, 3, nullptr, 5, out));
  EXPECT_EQ(out[0], 2);
  // A curve whose weights are all 0 is valid in shape but has no points: it answers with its
  // first control point rather than an undefined one.
  const VxGeNurbCurve2d weightless(2, VxGeKnotVector({0, 0, 0, 1, 1, 1}), {{0, 0}, {1, 1}, {2, 0}},
                                   {0, 0, 0});
  EXPECT_TRUE(weightless.evalPoint(0.5).isEqualTo({0, 0}));
  const VxGeNurbCurve2d invalid(3, VxGeKnotVector({0, 1}), {{4, 5}});
  EXPECT_FALSE(invalid.isValid());
  EXPECT_TRUE(invalid.evalPoint(0.5).isEqualTo({4, 5}));
  EXPECT_EQ(invalid.startParam(), 0);
  // A clamped cubic passes through its end points; its box is its control polygon's.
  const VxGeNurbCurve2d cubic(3, VxGeKnotVector({0, 0, 0, 0, 2, 2, 2, 2}), {{0, 0}, {1, 3}, {3, 3}, {4, 0}});
  EXPECT_TRUE(cubic.isValid());
  EXPECT_FALSE(cubic.isRational());
  EXPECT_EQ(cubic.endParam(), 2);
  EXPECT_TRUE(cubic.endPoint().isEqualTo({4, 0}, kTight));
  EXPECT_NEAR(cubic.evalPoint(1).y, 2.25, 1e-12);
  EXPECT_EQ(cubic.boundBlock().maxPoint().y, 3);
}

}  // namespace
