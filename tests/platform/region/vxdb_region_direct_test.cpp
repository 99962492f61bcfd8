// Region operations at their edges: shapes that touch along an edge or at a corner, nested
// and empty regions, regions in other planes, containment at holes and boundaries, and
// transforms.
#include <gtest/gtest.h>

#include "region/vxdb_region.h"

namespace {

VxDbPolyline square(double x0, double y0, double size) {
  VxDbPolyline pl;
  pl.addVertexAt(0, {x0, y0});
  pl.addVertexAt(1, {x0 + size, y0});
  pl.addVertexAt(2, {x0 + size, y0 + size});
  pl.addVertexAt(3, {x0, y0 + size});
  pl.setClosed(true);
  return pl;
}

std::unique_ptr<VxDbRegion> regionOf(const VxDbEntity& e) {
  std::vector<std::unique_ptr<VxDbRegion>> regions;
  EXPECT_EQ(VxDbRegion::createFromCurves({&e}, regions), Vexo::eOk);
  return regions.size() == 1 ? std::move(regions[0]) : std::make_unique<VxDbRegion>();
}

double areaOf(const VxDbRegion& r) {
  double a = -1;
  EXPECT_EQ(r.getArea(a), Vexo::eOk);
  return a;
}

TEST(VxDbRegionDirect, BooleanOperationsOnTouchingNestedAndEmptyShapes) {
  enum Shape { kUnit, kRightNeighbour, kCornerNeighbour, kInner, kOuter, kEmpty };
  auto make = [](Shape s) -> std::unique_ptr<VxDbRegion> {
    switch (s) {
      case kUnit:
        return regionOf(square(0, 0, 1));
      case kRightNeighbour:
        return regionOf(square(1, 0, 1));  // shares the edge x = 1
      case kCornerNeighbour:
        return regionOf(square(1, 1, 1));  // shares the corner (1, 1)
      case kInner:
        return regionOf(square(0.25, 0.25, 0.5));
      case kOuter:
        return regionOf(square(-1, -1, 3));
      case kEmpty:
        return std::make_unique<VxDbRegion>();
    }
    return nullptr;
  };
  const struct {
    const char* name;
    Shape a, b;
    VxDbRegion::BoolOperType op;
    double area;
    size_t areas, holes;
  } cases[] = {
      {"edge neighbours unite into one area", kUnit, kRightNeighbour, VxDbRegion::kBoolUnite, 2, 1, 0},
      {"edge neighbours meet in no area", kUnit, kRightNeighbour, VxDbRegion::kBoolIntersect, 0, 0, 0},
      {"an edge neighbour takes nothing away", kUnit, kRightNeighbour, VxDbRegion::kBoolSubtract, 1, 1, 0},
      {"corner neighbours stay two areas", kUnit, kCornerNeighbour, VxDbRegion::kBoolUnite, 2, 2, 0},
      {"a nested square cuts a hole", kUnit, kInner, VxDbRegion::kBoolSubtract, 0.75, 1, 1},
      {"the inner square minus the outer is nothing", kInner, kUnit, VxDbRegion::kBoolSubtract, 0, 0, 0},
      {"nested squares meet in the inner one", kOuter, kInner, VxDbRegion::kBoolIntersect, 0.25, 1, 0},
      {"nested squares unite into the outer one", kInner, kOuter, VxDbRegion::kBoolUnite, 9, 1, 0},
      {"uniting with nothing keeps the region", kUnit, kEmpty, VxDbRegion::kBoolUnite, 1, 1, 0},
      {"nothing united with a region becomes it", kEmpty, kUnit, VxDbRegion::kBoolUnite, 1, 1, 0},
      {"meeting nothing leaves nothing", kUnit, kEmpty, VxDbRegion::kBoolIntersect, 0, 0, 0},
      {"taking nothing away keeps the region", kUnit, kEmpty, VxDbRegion::kBoolSubtract, 1, 1, 0},
      {"taking from nothing leaves nothing", kEmpty, kUnit, VxDbRegion::kBoolSubtract, 0, 0, 0},
      {"a region minus itself is nothing", kUnit, kUnit, VxDbRegion::kBoolSubtract, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto a = make(c.a), b = make(c.b);
    ASSERT_EQ(a->booleanOper(c.op, b.get()), Vexo::eOk);
    EXPECT_NEAR(areaOf(*a), c.area, 1e-9);
    EXPECT_EQ(a->areas().size(), c.areas);
    size_t holes = 0;
    for (const auto& area : a->areas()) holes += area.holes.size();
    EXPECT_EQ(holes, c.holes);
    EXPECT_EQ(a->isNull(), c.areas == 0);
    EXPECT_TRUE(b->isNull()) << "the other region is used up";
  }
  // A region does not combine with itself or with nothing at all.
  auto unit = make(kUnit);
  EXPECT_EQ(unit->booleanOper(VxDbRegion::kBoolUnite, unit.get()), Vexo::eInvalidInput);
  EXPECT_EQ(unit->booleanOper(VxDbRegion::kBoolUnite, nullptr), Vexo::eInvalidInput);
  EXPECT_NEAR(areaOf(*unit), 1, 1e-12);
}

TEST(VxDbRegionDirect, RegionsInOtherPlanesCombineOnlyWhenCoplanar) {
  auto flat = regionOf(square(0, 0, 2));
  // The same square one unit higher: parallel but not coplanar.
  VxDbPolyline raised = square(1, 1, 2);
  raised.setElevation(1);
  auto high = regionOf(raised);
  EXPECT_NEAR(high->elevation(), 1, 1e-12);
  EXPECT_EQ(flat->booleanOper(VxDbRegion::kBoolUnite, high.get()), Vexo::eInvalidInput);
  EXPECT_NEAR(areaOf(*flat), 4, 1e-12);
  EXPECT_NEAR(areaOf(*high), 4, 1e-12) << "both unchanged";
  // A square in the plane z = 0 seen from below (normal -z) is coplanar with the flat one.
  VxDbPolyline below = square(-1, 1, 2);  // x runs the other way in the -z plane
  below.setNormal(-VxGeVector3d::kZAxis);
  auto under = regionOf(below);
  ASSERT_TRUE(under->normal().isEqualTo(-VxGeVector3d::kZAxis));
  ASSERT_EQ(flat->booleanOper(VxDbRegion::kBoolIntersect, under.get()), Vexo::eOk);
  EXPECT_NEAR(areaOf(*flat), 1, 1e-9);
  EXPECT_TRUE(flat->contains({0.5, 1.5, 0}));
  EXPECT_FALSE(flat->contains({1.5, 1.5, 0}));
  // A region in an upright plane.
  VxDbCircle upright(VxGePoint3d(0, 0, 0), VxGeVector3d::kXAxis, 1);
  auto wall = regionOf(upright);
  EXPECT_TRUE(wall->normal().isEqualTo(VxGeVector3d::kXAxis));
  EXPECT_TRUE(wall->contains({0, 0.5, 0.5}));
  EXPECT_FALSE(wall->contains({0, 0.9, 0.9}));
}

TEST(VxDbRegionDirect, ContainmentAtHolesAndBoundaries) {
  auto r = regionOf(square(0, 0, 4));
  auto hole = regionOf(square(1, 1, 2));
  ASSERT_EQ(r->booleanOper(VxDbRegion::kBoolSubtract, hole.get()), Vexo::eOk);
  const struct {
    VxGePoint3d p;
    bool inside;
  } cases[] = {
      {{0.5, 0.5, 0}, true}, {{2, 2, 0}, false},  // in the hole
      {{1, 2, 0}, true},                          // on the hole's edge
      {{4, 4, 0}, true},     {{4.0000001, 2, 0}, false}, {{0, 2, 0}, true}, {{-1, 2, 0}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(r->contains(c.p), c.inside) << c.p.x << "," << c.p.y;
  EXPECT_TRUE(r->contains({4.0000001, 2, 0}, 1e-6));
  double perimeter = 0;
  r->getPerimeter(perimeter);
  EXPECT_NEAR(perimeter, 16 + 8, 1e-9);
  VxDbRegion none;
  EXPECT_FALSE(none.contains(VxGePoint3d::kOrigin));
  VxDbExtents ext;
  EXPECT_EQ(none.getGeomExtents(ext), Vexo::eInvalidInput);
  std::vector<std::unique_ptr<VxDbEntity>> pieces;
  EXPECT_EQ(none.explode(pieces), Vexo::eInvalidInput);
  // Exploded, the region gives its outer ring and its hole as closed polylines.
  ASSERT_EQ(r->explode(pieces), Vexo::eOk);
  ASSERT_EQ(pieces.size(), 2u);
  for (const auto& p : pieces) EXPECT_TRUE(VxDbPolyline::cast(p.get())->isClosed());
}

TEST(VxDbRegionDirect, CurvesThatMakeNoRegion) {
  std::vector<std::unique_ptr<VxDbRegion>> regions;
  // A closed polyline with every vertex on one line encloses nothing.
  VxDbPolyline flat;
  for (double x : {0.0, 1.0, 2.0}) flat.addVertexAt(flat.numVerts(), {x, 0});
  flat.setClosed(true);
  EXPECT_EQ(VxDbRegion::createFromCurves({&flat}, regions), Vexo::eInvalidInput);
  EXPECT_EQ(VxDbRegion::createFromCurves({}, regions), Vexo::eInvalidInput);
  EXPECT_EQ(VxDbRegion::createFromCurves({nullptr}, regions), Vexo::eInvalidInput);
  EXPECT_TRUE(regions.empty());
  // Two loops one inside the other make two regions (a hole comes only by subtraction).
  VxDbPolyline outer = square(0, 0, 4), inner = square(1, 1, 1);
  ASSERT_EQ(VxDbRegion::createFromCurves({&outer, &inner}, regions), Vexo::eOk);
  EXPECT_EQ(regions.size(), 2u);
}

TEST(VxDbRegionDirect, TransformsMoveTheRingsAndThePlane) {
  auto r = regionOf(square(0, 0, 1));
  ASSERT_EQ(r->transformBy(VxGeMatrix3d::translation({0, 0, 5}) * VxGeMatrix3d::scaling(2)), Vexo::eOk);
  EXPECT_NEAR(areaOf(*r), 4, 1e-12);
  EXPECT_NEAR(r->elevation(), 5, 1e-12);
  EXPECT_TRUE(r->contains({1.5, 1.5, 5}));
  // Turned upright about the x axis: the plane's normal follows.
  ASSERT_EQ(r->transformBy(VxGeMatrix3d::rotation(M_PI / 2, VxGeVector3d::kXAxis)), Vexo::eOk);
  EXPECT_TRUE(r->normal().isEqualTo(-VxGeVector3d::kYAxis, VxGeTol(1e-12, 1e-12)));
  VxDbExtents ext;
  ASSERT_EQ(r->getGeomExtents(ext), Vexo::eOk);
  EXPECT_NEAR(ext.minPoint().y, -5, 1e-12);
  EXPECT_NEAR(ext.maxPoint().z, 2, 1e-12);
  // A transform that flattens the plane to a line is refused and changes nothing.
  VxGeMatrix3d flatten;
  flatten.entry[1][1] = 0;
  flatten.entry[2][2] = 0;
  EXPECT_EQ(r->transformBy(flatten), Vexo::eInvalidInput);
  EXPECT_NEAR(areaOf(*r), 4, 1e-12);
}

TEST(VxDbRegionDirect, HatchLoopsCombineEvenOdd) {
  VxDbHatch hatch;
  hatch.appendLoop(VxDbHatch::kExternal, {{0, 0}, {6, 0}, {6, 6}, {0, 6}}, {});
  hatch.appendLoop(VxDbHatch::kDefault, {{1, 1}, {5, 1}, {5, 5}, {1, 5}}, {});
  hatch.appendLoop(VxDbHatch::kDefault, {{2, 2}, {4, 2}, {4, 4}, {2, 4}}, {});  // an island in the hole
  auto region = hatch.getRegionArea();
  ASSERT_TRUE(region);
  EXPECT_NEAR(areaOf(*region), 36 - 16 + 4, 1e-9);
  EXPECT_TRUE(region->contains({3, 3, 0}));
  EXPECT_FALSE(region->contains({1.5, 3, 0}));
  // Back into a hatch: one external loop per area and one loop per hole.
  VxDbHatch copy;
  ASSERT_EQ(region->appendToHatch(&copy), Vexo::eOk);
  EXPECT_EQ(copy.numLoops(), 3);
  EXPECT_EQ(VxDbRegion().appendToHatch(&copy), Vexo::eInvalidInput);
  EXPECT_EQ(region->appendToHatch(nullptr), Vexo::eInvalidInput);
  EXPECT_FALSE(VxDbHatch().getRegionArea());
}

}  // namespace
