// Regions: union and intersection of closed curves, curve pieces inside and outside, and
// hatch to and from region.
#include "region/vxdb_region.h"

#include <gtest/gtest.h>

namespace {

// The corners run in order round the rectangle and setClosed adds the last edge, so the first
// corner is not repeated. The checks are EXPECT_ because ASSERT_ returns without a value and
// cannot be used in a function that returns one.
VxDbPolyline rect(double x0, double y0, double x1, double y1) {
  VxDbPolyline pl;
  EXPECT_EQ(Vexo::eOk, pl.addVertexAt(0, {x0, y0}));
  EXPECT_EQ(Vexo::eOk, pl.addVertexAt(1, {x1, y0}));
  EXPECT_EQ(Vexo::eOk, pl.addVertexAt(2, {x1, y1}));
  EXPECT_EQ(Vexo::eOk, pl.addVertexAt(3, {x0, y1}));
  pl.setClosed(true);
  return pl;
}

// Expects exactly one region from the curve and hands its ownership to the caller. Some callers
// pass a temporary such as rect(...), which is gone before the region is used, so the region must
// not depend on the curve after this call.
std::unique_ptr<VxDbRegion> regionOf(const VxDbEntity& e) {
  std::vector<std::unique_ptr<VxDbRegion>> regions;
  EXPECT_EQ(VxDbRegion::createFromCurves({&e}, regions), Vexo::eOk);
  EXPECT_EQ(regions.size(), 1u);
  return regions.empty() ? nullptr : std::move(regions[0]);
}

TEST(VxDbRegion, UnionAndIntersectionOfClosedCurves) {
  VxDbPolyline a = rect(0, 0, 2, 2), b = rect(1, 1, 3, 3);
  VxDbCircle c(VxGePoint3d(0, 0, 0), VxGeVector3d::kZAxis, 1);
  auto ra = regionOf(a), rb = regionOf(b), rc = regionOf(c);
  double area = 0;
  EXPECT_EQ(Vexo::eOk, rc->getArea(area));
  EXPECT_NEAR(area, M_PI, 1e-4);
  ASSERT_EQ(ra->booleanOper(VxDbRegion::kBoolUnite, rb.get()), Vexo::eOk);
  EXPECT_EQ(Vexo::eOk, ra->getArea(area));
  // 4 + 4 less the shared unit square from (1, 1) to (2, 2), counted once: 7.
  EXPECT_NEAR(area, 7, 1e-9);
  // A union moves the operand's area into the target and leaves the operand empty, so rb cannot be
  // used as a shape after this.
  EXPECT_TRUE(rb->isNull());
  ASSERT_EQ(ra->booleanOper(VxDbRegion::kBoolIntersect, rc.get()), Vexo::eOk);
  EXPECT_EQ(Vexo::eOk, ra->getArea(area));
  // Only the quarter of the unit circle with x and y above 0 meets the union. The second square
  // starts at (1, 1), about 1.41 from the centre, so it adds nothing.
  EXPECT_NEAR(area, M_PI / 4, 1e-5);
  // Disjoint intersection: an empty region, still a success.
  auto far1 = regionOf(rect(10, 10, 11, 11));
  auto far2 = regionOf(rect(0, 0, 1, 1));
  ASSERT_EQ(far1->booleanOper(VxDbRegion::kBoolIntersect, far2.get()), Vexo::eOk);
  EXPECT_TRUE(far1->isNull());
}

TEST(VxDbRegion, OpenCurvesChainIntoLoopsAndSolidsMakeRegions) {
  // Taken as drawn, l1 and l2 lead to (1, 1), and l3 must be turned round to lead back to (0, 0).
  // Chaining therefore has to match either end of a curve.
  VxDbLine l1(VxGePoint3d(0, 0, 0), VxGePoint3d(2, 0, 0)), l2(VxGePoint3d(2, 0, 0), VxGePoint3d(1, 1, 0)),
      l3(VxGePoint3d(0, 0, 0), VxGePoint3d(1, 1, 0));  // the third runs backwards
  std::vector<std::unique_ptr<VxDbRegion>> regions;
  ASSERT_EQ(VxDbRegion::createFromCurves({&l1, &l2, &l3}, regions), Vexo::eOk);
  ASSERT_EQ(regions.size(), 1u);
  double area = 0;
  EXPECT_EQ(Vexo::eOk, regions[0]->getArea(area));
  // A triangle with base 2 and height 1 has area 1.
  EXPECT_NEAR(area, 1, 1e-12);
  // The third and fourth corners are (0, 2) and (2, 2). Joining the corners in the order given
  // would make two edges cross, so the outline has to swap the last two.
  VxDbSolid quad(VxGePoint3d(0, 0, 0), VxGePoint3d(2, 0, 0), VxGePoint3d(0, 2, 0), VxGePoint3d(2, 2, 0));
  auto rq = regionOf(quad);
  EXPECT_EQ(Vexo::eOk, rq->getArea(area));
  EXPECT_NEAR(area, 4, 1e-12);  // crosswise corners make a square, not a bow tie
  VxDbLine open(VxGePoint3d(0, 0, 0), VxGePoint3d(1, 0, 0));
  // One open line cannot close a loop, so the call fails. Only the status is checked, as regions
  // was already filled by the earlier call.
  EXPECT_EQ(VxDbRegion::createFromCurves({&open}, regions), Vexo::eInvalidInput);
}

TEST(VxDbRegion, CurvePiecesKeepTheirKind) {
  auto r = regionOf(rect(0, 0, 2, 2));
  struct Row {
    const char* name;
    std::unique_ptr<VxDbCurve> curve;
    size_t in, out;
    const char* inKind;
  };
  // The second segment is an arc from (1, 1) to (3, 1). Bulge 0.5 on a half chord of 1 puts its
  // middle 0.5 off the chord, at x = 2, where it leaves the square. The inside piece thus holds a
  // straight part and part of an arc, yet must stay one polyline.
  VxDbPolyline zig;
  EXPECT_EQ(Vexo::eOk, zig.addVertexAt(0, {-1, 1}));
  EXPECT_EQ(Vexo::eOk, zig.addVertexAt(1, {1, 1}, 0.5));
  EXPECT_EQ(Vexo::eOk, zig.addVertexAt(2, {3, 1}));
  // The counts follow from the crossings with the square from 0 to 2. The circle has a quarter
  // inside; its start point (3, 2) is outside, so the rest is one piece only if it is joined
  // across the start. The arc crosses x = 2 and x = 0 at a height of about 1.12. The ellipse spans
  // y 0.5 to 1.5 and crosses both sides above and below, giving two pieces each way.
  Row rows[] = {
      {"line across", std::make_unique<VxDbLine>(VxGePoint3d(-1, 1, 0), VxGePoint3d(3, 1, 0)), 1, 2,
       "VxDbLine"},
      {"line inside", std::make_unique<VxDbLine>(VxGePoint3d(0.5, 1, 0), VxGePoint3d(1.5, 1, 0)), 1, 0,
       "VxDbLine"},
      {"circle across a corner", std::make_unique<VxDbCircle>(VxGePoint3d(2, 2, 0), VxGeVector3d::kZAxis, 1),
       1, 1, "VxDbArc"},
      {"arc across", std::make_unique<VxDbArc>(VxGePoint3d(1, 0, 0), 1.5, 0, M_PI), 1, 2, "VxDbArc"},
      {"ellipse around",
       std::make_unique<VxDbEllipse>(VxGePoint3d(1, 1, 0), VxGeVector3d::kZAxis, VxGeVector3d(5, 0, 0), 0.1),
       2, 2, "VxDbEllipse"},
      {"bulged polyline", std::make_unique<VxDbPolyline>(zig), 1, 2, "VxDbPolyline"},
  };
  for (const Row& row : rows) {
    std::vector<std::unique_ptr<VxDbEntity>> in, out;
    ASSERT_EQ(r->getCurvePieces(row.curve.get(), &in, &out), Vexo::eOk) << row.name;
    EXPECT_EQ(in.size(), row.in) << row.name;
    EXPECT_EQ(out.size(), row.out) << row.name;
    // The lengths of all pieces must add up to the length of the whole curve, so a lost or doubled
    // stretch shows even when the counts are right.
    double total = 0, t = 0, d = 0;
    EXPECT_EQ(Vexo::eOk, row.curve->getEndParam(t));
    EXPECT_EQ(Vexo::eOk, row.curve->getDistAtParam(t, d));
    for (auto* list : {&in, &out})
      for (const auto& p : *list) {
        auto c = VxDbCurve::cast(p.get());
        ASSERT_NE(c, nullptr);
        double e = 0, len = 0;
        EXPECT_EQ(Vexo::eOk, c->getEndParam(e));
        EXPECT_EQ(Vexo::eOk, c->getDistAtParam(e, len));
        total += len;
        VxGePoint3d mid;
        // The middle of a piece is tested because its ends can lie on the boundary, where inside
        // and outside meet.
        double s0 = 0;
        EXPECT_EQ(Vexo::eOk, c->getStartParam(s0));
        EXPECT_EQ(Vexo::eOk, c->getPointAtParam((s0 + e) / 2, mid));
        EXPECT_EQ(r->contains(mid, 1e-9), list == &in) << row.name;
      }
    EXPECT_NEAR(total, d, d * 1e-4) << row.name;
    if (!in.empty()) {
      EXPECT_STREQ(in[0]->className(), row.inKind) << row.name;
    }
  }
  std::unique_ptr<VxDbSurface> surface;
  ASSERT_EQ(VxDbSurface::createFrom(r.get(), surface), Vexo::eOk);
  std::vector<std::unique_ptr<VxDbEntity>> pieces;
  VxDbLine outside(VxGePoint3d(5, 5, 0), VxGePoint3d(6, 6, 0));
  // The line lies beyond the square when seen along Z, so nothing lands on the surface, and that
  // is an error rather than an empty success.
  EXPECT_EQ(surface->projectOnToSurface(&outside, VxGeVector3d::kZAxis, pieces), Vexo::eInvalidInput);
}

TEST(VxDbRegion, HatchToRegionAndBack) {
  VxDbHatch h;
  EXPECT_EQ(Vexo::eOk, h.appendLoop(VxDbHatch::kExternal, {{0, 0}, {4, 0}, {4, 4}, {0, 4}}, {}));
  EXPECT_EQ(Vexo::eOk, h.appendLoop(VxDbHatch::kDefault, {{1, 1}, {3, 1}, {3, 3}, {1, 3}}, {}));
  std::unique_ptr<VxDbRegion> r = h.getRegionArea();
  ASSERT_NE(r, nullptr);
  double area = 0;
  EXPECT_EQ(Vexo::eOk, r->getArea(area));
  // 4 × 4 less 2 × 2 is 12.
  EXPECT_NEAR(area, 12, 1e-9);  // the inner loop is a hole
  VxDbHatch back;
  ASSERT_EQ(r->appendToHatch(&back), Vexo::eOk);
  // The outline and its hole come back as separate loops.
  EXPECT_EQ(back.numLoops(), 2);
  // A hatch without loops gives a null pointer, not an empty region, so callers must check the
  // pointer.
  EXPECT_EQ(VxDbHatch().getRegionArea(), nullptr);
}

}  // namespace
