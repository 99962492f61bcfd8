// Geometry: matrices, extents and 2D curve intersections and bounds.
#include <gtest/gtest.h>

#include "ge/vxge_curve2d.h"

namespace {

// Checks the matrices, boxes and 2D curves of the geometry library against values worked out by
// hand. The matrix test undoes a translation, rotation and scaling and then looks at plane axes,
// the extents test follows one box as it grows and moves, and the curve tests count intersections
// and compare bounds with exact figures.
TEST(VxGeMatrix3d, InverseAndPlaneAxes) {
  VxGeMatrix3d m = VxGeMatrix3d::translation({1, 2, 3}) * VxGeMatrix3d::rotation(0.7, {1, 1, 0}) *
                   VxGeMatrix3d::scaling(2.5);
  VxGePoint3d p(4, -5, 6);
  EXPECT_TRUE((m.inverse() * (m * p)).isEqualTo(p, VxGeTol(1e-12, 1e-12)));
  EXPECT_TRUE((m * m.inverse()).isIdentity());
  EXPECT_NEAR(m.scale(), 2.5, 1e-12);
  EXPECT_TRUE(m.isUniScaledOrtho());
  VxGeMatrix3d singular;
  singular.entry[0][0] = 0;
  EXPECT_TRUE(singular.isSingular());
  // inverse() reports no failure: a singular matrix gives back the identity, so a caller that must
  // tell the two apart has to ask isSingular() first.
  EXPECT_TRUE(singular.inverse().isIdentity());
  // The arbitrary-axis rule: near +z the plane's x axis is world x.
  VxGeMatrix3d plane = VxGeMatrix3d::planeToWorld(VxGeVector3d::kZAxis);
  EXPECT_TRUE(plane.isIdentity());
  VxGeVector3d n(0, 1, 1);
  VxGeMatrix3d tilted = VxGeMatrix3d::planeToWorld(n);
  EXPECT_TRUE((tilted * VxGeVector3d::kZAxis).isEqualTo(n.normal(), VxGeTol(1e-12, 1e-12)));
  EXPECT_NEAR((tilted * VxGeVector3d::kXAxis).dotProduct(n), 0, 1e-12);
  EXPECT_LT(VxGeMatrix3d::mirroring(VxGePoint3d::kOrigin, VxGeVector3d::kXAxis).det(), 0);
}

TEST(VxDbExtents, EmptyGrowsExpandsAndOverlaps) {
  VxDbExtents e;
  EXPECT_TRUE(e.isEmpty());
  e.expandBy(5);
  EXPECT_TRUE(e.isEmpty());
  e.addPoint({1, 2, 3});
  EXPECT_FALSE(e.isEmpty());
  e.addPoint({-1, 0, 3});
  VxDbExtents f({1, 2, 3}, {4, 4, 4});
  EXPECT_TRUE(e.overlaps(f));  // a shared corner counts
  // By now e is (-1,0,3) to (1,2,3), so g starts 0.5 away in x and in y, and a tolerance of 0.6
  // closes both gaps.
  VxDbExtents g({1.5, 2.5, 3}, {4, 4, 4});
  EXPECT_FALSE(e.overlaps(g));
  EXPECT_TRUE(e.overlaps(g, 0.6));
  e.transformBy(VxGeMatrix3d::translation({10, 0, 0}));
  EXPECT_EQ(e.minPoint().x, 9);
  VxDbExtents2d e2;
  e2.addExt(VxDbExtents({0, 0, 0}, {2, 1, 5}));
  EXPECT_TRUE(e2.contains({2, 1}));
  EXPECT_FALSE(e2.contains({2.1, 1}));
}

TEST(VxGeCurve2d, IntersectionsOfLinesArcsAndEllipses) {
  VxGeLineSeg2d across({-2, 0}, {2, 0});
  VxGeLineSeg2d tangent({-2, 1}, {2, 1});
  VxGeCircArc2d unit({0, 0}, 1);
  VxGeCircArc2d upper({0, 0}, 1, 0, M_PI);
  VxGeCircArc2d cw({0, 0}, 1, 0, M_PI / 2, VxGeVector2d::kXAxis, true);  // x axis down to -y
  VxGeEllipArc2d ell({0, 0}, {1, 0}, {0, 1}, 2, 1);
  VxGeCircArc2d shifted({1, 0}, 1);
  struct Row {
    const char* name;
    const VxGeCurve2d* a;
    const VxGeCurve2d* b;
    size_t hits;
  };
  // Arc ends count as hits: the line meets the upper half at (-1,0) and (1,0), exactly its ends.
  // The clockwise quarter stops at (0,-1) and misses (0,1), where the tangent touches. Circle and
  // ellipse touch at (0,1) and (0,-1), one hit for each touch.
  const Row rows[] = {
      {"line through circle", &across, &unit, 2},      {"tangent line", &tangent, &unit, 1},
      {"line through upper half", &across, &upper, 2}, {"tangent misses clockwise quarter", &tangent, &cw, 0},
      {"line through ellipse", &across, &ell, 2},      {"circle and circle", &unit, &shifted, 2},
      {"circle and ellipse", &unit, &ell, 2},          {"line and line", &across, &tangent, 0},
  };
  for (const Row& r : rows) {
    std::vector<VxGePoint2d> pts;
    r.a->intersectWith(*r.b, pts, VxGeTol(1e-9, 1e-9));
    EXPECT_EQ(pts.size(), r.hits) << r.name;
    for (const auto& p : pts) {
      std::vector<VxGePoint2d> s;
      r.b->getSamplePoints(1e-8, s);
      // A hit must also lie on curve b, measured as its distance to the nearest chord of a fine
      // sampling. The clamp keeps the foot within the chord. With no samples best stays at 1e9 and
      // the check fails.
      double best = 1e9;
      for (size_t i = 0; i + 1 < s.size(); ++i) {
        VxGeVector2d d = s[i + 1] - s[i];
        double t = std::clamp((p - s[i]).dotProduct(d) / d.lengthSqrd(), 0.0, 1.0);
        best = std::min(best, (s[i] + d * t).distanceTo(p));
      }
      EXPECT_LT(best, 1e-6) << r.name;
    }
  }
  EXPECT_NEAR(cw.endPoint().y, -1, 1e-12);
}

TEST(VxGeCurve2d, BoundingBoxesAreExactForArcs) {
  VxGeCircArc2d quarter({0, 0}, 2, M_PI / 4, 3 * M_PI / 4);
  VxDbExtents2d b = quarter.boundBlock();
  // The arc runs from 45 to 135 degrees, so its top at y = 2 lies inside the sweep although both
  // ends reach only the square root of 2.
  EXPECT_NEAR(b.maxPoint().y, 2, 1e-12);
  EXPECT_NEAR(b.minPoint().y, std::sqrt(2.0), 1e-12);
  VxGeEllipArc2d rotated({0, 0}, {1, 1}, {-1, 1}, 2, 1);
  VxDbExtents2d e = rotated.boundBlock();
  EXPECT_NEAR(e.maxPoint().x, std::sqrt(2.5), 1e-12);
  // A NURBS curve evaluates through de Boor with weights.
  VxGeNurbCurve2d quarterCircle(2, VxGeKnotVector({0, 0, 0, 1, 1, 1}), {{1, 0}, {1, 1}, {0, 1}},
                                {1, M_SQRT1_2, 1});
  EXPECT_TRUE(quarterCircle.isRational());
  // With equal weights the point would be (0.75, 0.75), about 1.06 from the centre; the middle
  // weight brings it back onto the circle.
  EXPECT_NEAR(quarterCircle.evalPoint(0.5).asVector().length(), 1, 1e-12);
  VxGePoint3d o;
  VxGeVector3d dir;
  EXPECT_TRUE(VxGeUtil::getLineFromPoints({{0, 0, 0}, {1, 1, 0}, {3, 3, 0}}, VxGeTol(1e-9, 1e-9), o, dir));
  EXPECT_FALSE(VxGeUtil::getLineFromPoints({{0, 0, 0}, {1, 1.1, 0}, {3, 3, 0}}, VxGeTol(1e-9, 1e-9), o, dir));
}

}  // namespace
