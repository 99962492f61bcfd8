// The solid-fill structures: triangle strips rebuilt with one width or one width per
// quadrilateral, chains that cannot be strips, and the graph of edge-sharing 2D solids grouped
// by colour and layer.
#include "import_test_support.h"

namespace {

using namespace ImportTest;

// A strip of two quadrilaterals along y 0..1 from x 0 to 20, the second sheared by s at its
// far bottom corner (its width grows to about 1 + s), as four linked triangles.
void buildStrip(KyPdfTriangleChain& chain, double s) {
  const std::vector<std::vector<VxGePoint2d>> corners = {{{0, 0}, {10, 0}, {0, 1}},
                                                         {{10, 0}, {10, 1}, {0, 1}},
                                                         {{10, 0}, {20, -s}, {10, 1}},
                                                         {{20, -s}, {20, 1}, {10, 1}}};
  chain.clear();
  for (const auto& c : corners) {
    auto t = std::make_unique<FillTriangle>();
    t->points = c;
    if (!chain.triangles.empty()) {
      EXPECT_TRUE(linkSharedEdge(*chain.triangles.back(), *t));
    }
    chain.triangles.push_back(std::move(t));
  }
}

TEST(TriangleChainTest, WidthsAreOneUnlessAPairDiffersByFivePercent) {
  struct Case {
    double shear;
    std::vector<double> widths;
  } cases[] = {{0.0, {1.0}}, {0.02, {1.0}}, {0.08, {1.0, 1.08}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shear);
    KyPdfTriangleChain chain;
    buildStrip(chain, c.shear);
    std::vector<VxGePoint2d> centre;
    std::vector<double> widths;
    ASSERT_TRUE(chain.toWidePolyline(centre, widths));
    ASSERT_EQ(centre.size(), 3u);
    EXPECT_TRUE(centre[0].isEqualTo({0, 0.5}, VxGeTol(1e-9, 1e-9)));
    EXPECT_TRUE(centre[1].isEqualTo({10, 0.5}, VxGeTol(1e-9, 1e-9)));
    EXPECT_NEAR(centre[2].x, 20, 1e-9);
    ASSERT_EQ(widths.size(), c.widths.size());
    for (size_t i = 0; i < widths.size(); ++i) EXPECT_NEAR(widths[i], c.widths[i], 1e-3);
  }
}

TEST(TriangleChainTest, OddShortOrUnlinkedChainsAreNoStrip) {
  KyPdfTriangleChain chain;
  std::vector<VxGePoint2d> centre;
  std::vector<double> widths;
  VxGePoint2d point;
  double width = 0;
  EXPECT_FALSE(chain.endCap(true, VxGeVector2d(1, 0), point, width)) << "an empty chain has no end";
  buildStrip(chain, 0);
  chain.triangles.pop_back();
  EXPECT_FALSE(chain.toWidePolyline(centre, widths)) << "three triangles";
  buildStrip(chain, 0);
  for (auto& t : chain.triangles)
    t->prevShared[0] = t->prevShared[1] = t->nextShared[0] = t->nextShared[1] = -1;
  EXPECT_FALSE(chain.toWidePolyline(centre, widths)) << "four triangles without shared edges";

  // Triangles that share only one vertex are not linked.
  FillTriangle a, b;
  a.points = {{0, 0}, {1, 0}, {0, 1}};
  b.points = {{1, 0}, {2, 0}, {2, 1}};
  EXPECT_FALSE(linkSharedEdge(a, b));
  EXPECT_EQ(a.nextShared[0], -1);
  VxGePoint2d apex;
  VxGeVector2d s1(7, 7), s2;
  EXPECT_EQ(triangleApexVectors(a, apex, s1, s2), 0);
  EXPECT_EQ(s1.x, 7) << "no link leaves the outputs alone";
}

class SolidGraphTest : public ImportFixture {
protected:
  // Posts a 2D solid of the corners (stored order) with the colour index.
  VxDbObjectId solid(std::vector<VxGePoint3d> p, uint16_t color) {
    if (p.size() == 3) p.push_back(p[2]);
    std::unique_ptr<VxDbEntity> s = std::make_unique<VxDbSolid>(p[0], p[1], p[2], p[3]);
    EXPECT_EQ(Vexo::eOk, s->setColorIndex(color));
    VxDbObjectId id;
    EXPECT_EQ(postToCurrentSpace(db.get(), s, id), Vexo::eOk);
    return id;
  }
};

TEST_F(SolidGraphTest, EdgeSharingSolidsOfOneColourGroupTogether) {
  // Stored corners 0, 1, 2, 3 are drawn 0, 1, 3, 2: the shared edge x = 10 runs from corner 1
  // to corner 3 of the first solid.
  const VxDbObjectId a = solid({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 10, 0}}, 1);
  const VxDbObjectId b = solid({{10, 2, 0}, {20, 2, 0}, {10, 8, 0}, {20, 8, 0}}, 1);
  const VxDbObjectId blue = solid({{20, 2, 0}, {30, 2, 0}, {20, 8, 0}}, 5);
  const VxDbObjectId far = solid({{50, 0, 0}, {60, 0, 0}, {50, 10, 0}, {60, 10, 0}}, 1);
  const auto goOn = [](size_t) { return true; };
  KyPdfSolidFillGraph graph;
  graph.buildSolidFillGraph({a, b, blue, far}, goOn);
  ASSERT_EQ(graph.nodes.size(), 4u);
  EXPECT_EQ(graph.nodes[2]->points.size(), 3u) << "equal last corners make a triangle";
  std::vector<std::vector<VxDbObjectId>> groups;
  ASSERT_TRUE(graph.collectGroups(groups));
  const std::vector<std::vector<VxDbObjectId>> expected = {{a, b}, {blue}, {far}};
  EXPECT_EQ(groups, expected)
      << "the far solid's bottom edge lies on the same line but its extents are apart";

  KyPdfSolidFillGraph empty;
  empty.buildSolidFillGraph({}, goOn);
  std::vector<std::vector<VxDbObjectId>> none;
  EXPECT_FALSE(empty.collectGroups(none));
}

}  // namespace
