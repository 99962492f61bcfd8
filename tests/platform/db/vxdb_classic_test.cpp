// Single-line text, points and the vertex polylines: the paths of the 2D and 3D polylines
// (reversed, transformed, exploded) and the text's placement under transforms.
#include <gtest/gtest.h>

#include "db/vxdb_database.h"

namespace {

using Vertex = VxDb2dPolyline::Vertex;

// The argument decides whether the path is closed. The first segment is an arc (bulge 0.5) and the
// second is straight. The -1 on the last vertex shapes the closing segment, so it counts only when
// `closed` is true.
VxDb2dPolyline openPolyline(bool closed) {
  VxDb2dPolyline pl;
  EXPECT_EQ(Vexo::eOk, pl.appendVertex({VxGePoint2d(0, 0), 0.5, 0.1, 0.2, 0}));
  EXPECT_EQ(Vexo::eOk, pl.appendVertex({VxGePoint2d(4, 0), 0, 0.3, 0.4, 0}));
  EXPECT_EQ(Vexo::eOk, pl.appendVertex({VxGePoint2d(4, 3), -1, 0.5, 0.6, 0}));
  pl.setClosed(closed);
  EXPECT_EQ(Vexo::eOk, pl.setElevation(1.5));
  return pl;
}

// Points along the whole path, start to end.
std::vector<VxGePoint3d> pathPoints(const VxDbCurve& c) {
  double s = 0, e = 0;
  EXPECT_EQ(Vexo::eOk, c.getStartParam(s));
  EXPECT_EQ(Vexo::eOk, c.getEndParam(e));
  std::vector<VxGePoint3d> out;
  for (int k = 0; k <= 24; ++k) {
    VxGePoint3d p;
    EXPECT_EQ(c.getPointAtParam(s + (e - s) * k / 24.0, p), Vexo::eOk);
    out.push_back(p);
  }
  return out;
}

TEST(VxDbClassic, ReversedPolylinesRunTheSamePathBackwards) {
  for (bool closed : {false, true}) {
    SCOPED_TRACE(closed ? "closed" : "open");
    VxDb2dPolyline pl = openPolyline(closed), back = openPolyline(closed);
    ASSERT_EQ(back.reverseCurve(), Vexo::eOk);
    std::vector<VxGePoint3d> a = pathPoints(pl), b = pathPoints(back);
    ASSERT_EQ(a.size(), b.size());
    for (size_t k = 0; k < a.size(); ++k)
      EXPECT_TRUE(a[k].isEqualTo(b[b.size() - 1 - k], VxGeTol(1e-9, 1e-9))) << k;
    // The widths of each segment go with it, swapped.
    const std::vector<Vertex>& v = back.vertices();
    if (closed) {
      EXPECT_EQ(v[0], (Vertex{VxGePoint2d(0, 0), 1, 0.6, 0.5, 0}));  // the closing segment, turned
    } else {
      // The segment from (4,0) to (4,3) had widths 0.3 and 0.4; run backwards it starts at (4,3)
      // with 0.4 and ends with 0.3.
      EXPECT_EQ(v[0], (Vertex{VxGePoint2d(4, 3), 0, 0.4, 0.3, 0}));
      // No segment follows the last vertex of an open path, so its bulge and widths are zero. The
      // -1, 0.5 and 0.6 of the old last vertex are not carried over.
      EXPECT_EQ(v[2], (Vertex{VxGePoint2d(0, 0), 0, 0, 0, 0}));
    }
  }
}

TEST(VxDbClassic, PolylinesTransformAndExplodeLikeTheirPaths) {
  VxDb2dPolyline pl = openPolyline(false);
  // The right-hand factor acts first: (4,0) turns to (0,4) and then moves to (10,4).
  VxGeMatrix3d m = VxGeMatrix3d::translation(VxGeVector3d(10, 0, 0)) *
                   VxGeMatrix3d::rotation(M_PI / 2, VxGeVector3d::kZAxis);
  std::vector<VxGePoint3d> before = pathPoints(pl);
  ASSERT_EQ(pl.transformBy(m), Vexo::eOk);
  std::vector<VxGePoint3d> after = pathPoints(pl);
  for (size_t k = 0; k < before.size(); ++k)
    EXPECT_TRUE((m * before[k]).isEqualTo(after[k], VxGeTol(1e-9, 1e-9))) << k;
  // A bulge is a ratio, so turning and moving the path leaves it alone.
  EXPECT_EQ(pl.vertices()[0].bulge, 0.5);
  // A non-uniform scale cannot take the arcs: refused, nothing changes.
  VxDb2dPolyline kept = pl;
  VxGeMatrix3d stretch;
  stretch.entry[0][0] = 2;
  EXPECT_EQ(pl.transformBy(stretch), Vexo::eCannotScaleNonUniformly);
  EXPECT_EQ(pl.vertices(), kept.vertices());
  std::vector<std::unique_ptr<VxDbEntity>> pieces;
  ASSERT_EQ(pl.explode(pieces), Vexo::eOk);
  // Three vertices of an open path make two segments; the bulge on the last vertex yields no
  // piece.
  EXPECT_EQ(pieces.size(), 2u);
  EXPECT_NE(VxDbArc::cast(pieces[0].get()), nullptr);

  VxDb3dPolyline p3;
  for (const VxGePoint3d& p : {VxGePoint3d(0, 0, 0), VxGePoint3d(2, 0, 2), VxGePoint3d(2, 2, 4)})
    EXPECT_EQ(Vexo::eOk, p3.appendVertex(p));
  // The refused point must not be stored: the parameters and the piece count below rely on three
  // vertices.
  EXPECT_EQ(p3.appendVertex(VxGePoint3d(NAN, 0, 0)), Vexo::eInvalidInput);
  p3.setClosed(true);
  VxGePoint3d at;
  ASSERT_EQ(p3.getPointAtParam(2.5, at), Vexo::eOk);  // halfway along the closing segment
  EXPECT_TRUE(at.isEqualTo(VxGePoint3d(1, 1, 2)));
  // Three segments end at parameter 3. Beyond that the call fails; it does not wrap round to the
  // start of the closed path.
  EXPECT_EQ(p3.getPointAtParam(3.5, at), Vexo::eInvalidInput);
  // Drops the pieces of the 2D polyline, so the count below is that of `p3` alone.
  pieces.clear();
  ASSERT_EQ(p3.explode(pieces), Vexo::eOk);
  EXPECT_EQ(pieces.size(), 3u);
}

TEST(VxDbClassic, TextKeepsItsPlacementUnderTransforms) {
  VxDbText t(VxGePoint3d(1, 2, 0), u"Door", 2.0, 0);
  EXPECT_EQ(Vexo::eOk, t.setHorizontalMode(VxDbText::kCenter));
  EXPECT_EQ(Vexo::eOk, t.setAlignmentPoint(VxGePoint3d(3, 2, 0)));
  // Both refused values leave the text unchanged; the height of 2 is what the scaling below starts
  // from.
  EXPECT_EQ(t.setHeight(0), Vexo::eInvalidInput);
  EXPECT_EQ(t.setHorizontalMode(6), Vexo::eInvalidInput);
  ASSERT_EQ(t.transformBy(VxGeMatrix3d::rotation(M_PI / 2, VxGeVector3d::kZAxis)), Vexo::eOk);
  // A quarter turn takes (x, y) to (-y, x), so (1,2) goes to (-2,1) and the alignment point (3,2)
  // to (-2,3).
  EXPECT_TRUE(t.position().isEqualTo(VxGePoint3d(-2, 1, 0)));
  EXPECT_TRUE(t.alignmentPoint().isEqualTo(VxGePoint3d(-2, 3, 0)));
  EXPECT_NEAR(t.rotation(), M_PI / 2, 1e-12);
  ASSERT_EQ(t.transformBy(VxGeMatrix3d::scaling(3)), Vexo::eOk);
  // A uniform scale of 3 takes the height from 2 to 6. The width factor is relative to the height
  // and stays at 1.
  EXPECT_NEAR(t.height(), 6, 1e-12);
  EXPECT_NEAR(t.widthFactor(), 1, 1e-12);
  VxDbExtents ext;
  ASSERT_EQ(t.getGeomExtents(ext), Vexo::eOk);
  EXPECT_TRUE(ext.contains(t.position()));
}

}  // namespace
