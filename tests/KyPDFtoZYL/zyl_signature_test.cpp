// Tests of bit signatures: the scan-line grid, rasterisation of curves onto it, cluster
// signatures and the tolerant comparison with its neighbour rings.
#include <gtest/gtest.h>

#include "zyl_recognition_test_support.h"

namespace {

// A cell is bit 16 * i + j, with i counting columns and j rows, spread over 64-bit words. Cell (5,
// 8) is bit 88, so it sits in word 1 at bit 24.
bool cell(const GlyphSignature& s, int i, int j) {
  const int n = 16 * i + j;
  return (s.bits[n / 64] >> (n % 64)) & 1u;
}

// Builds a two-dimensional signature by hand, so the comparison tests do not depend on
// rasterisation. Both indices must stay in 0..15; a larger j would spill into the next column.
GlyphSignature grid(std::initializer_list<std::pair<int, int>> cells) {
  GlyphSignature s;
  s.kind = 1;
  for (auto [i, j] : cells) {
    const int n = 16 * i + j;
    s.bits[n / 64] |= uint64_t(1) << (n % 64);
  }
  return s;
}

TEST(ScanLineGridTest, NormalFlatAndPointBoxes) {
  ScanLines h, v;
  EXPECT_EQ(makeScanLineGrid(16, 0, 0, 16, 32, h, v), Vexo::eOk);
  // 16 cells need 17 lines. The box is 32 high, so the horizontal lines are 2 apart and h[1] lies
  // at y = 2.
  EXPECT_EQ(h.size(), 17u);
  EXPECT_EQ(v.size(), 17u);
  EXPECT_EQ(h[1]->startPoint().y, 2.0);
  EXPECT_EQ(v[16]->startPoint().x, 16.0);

  h.clear(), v.clear();
  EXPECT_EQ(makeScanLineGrid(16, 0, 5, 32, 5, h, v), Vexo::eOk);  // flat in y: vertical lines only
  EXPECT_TRUE(h.empty());
  // With one direction gone, the other is cut twice as finely: 2 * 16 cells need 33 lines. Each
  // line reaches 0.01 to either side of the flat coordinate, so that it has a length to cross the
  // curve with.
  ASSERT_EQ(v.size(), 33u);
  EXPECT_EQ(v[1]->startPoint().x, 1.0);
  EXPECT_DOUBLE_EQ(v[0]->startPoint().y, 4.99);
  EXPECT_DOUBLE_EQ(v[0]->endPoint().y, 5.01);

  h.clear(), v.clear();
  EXPECT_EQ(makeScanLineGrid(16, 3, 0, 3, 8, h, v), Vexo::eOk);  // flat in x: horizontal lines only
  EXPECT_EQ(h.size(), 33u);
  EXPECT_TRUE(v.empty());

  h.clear(), v.clear();
  // A box without size in both directions leaves nothing to divide, and neither does a cell count
  // of zero.
  EXPECT_EQ(makeScanLineGrid(16, 1, 1, 1, 1, h, v), Vexo::eInvalidInput);
  EXPECT_EQ(makeScanLineGrid(0, 0, 0, 1, 1, h, v), Vexo::eInvalidInput);
}

class SignatureTest : public RecogFixture {};

TEST_F(SignatureTest, HorizontalLineIsAColumnSignatureAlongItsLength) {
  VxPdfCluster c = clusterOf({line(0, 5, 32, 5)});
  EXPECT_EQ(c.signature->kind, 2u);
  // One bit for each of the 32 intervals along the line, all in the first word.
  EXPECT_EQ(c.signature->bits[0], 0xFFFFFFFFull);
  EXPECT_EQ(c.signature->extents.maxPoint().x, 32.0);
}

TEST_F(SignatureTest, DotInsideOneCellMarksThatCell) {
  // The diagonal stretches the box to 16 by 16, which makes cells one unit wide. The circle spans
  // 5.4 to 5.6 and 8.4 to 8.6, so it touches no scan line and must be marked some other way than
  // by crossings.
  VxPdfCluster c = clusterOf({line(0, 0, 16, 16), circle(5.5, 8.5, 0.1)});
  EXPECT_EQ(c.signature->kind, 1u);
  EXPECT_TRUE(cell(*c.signature, 5, 8));
  EXPECT_TRUE(cell(*c.signature, 3, 3));  // the diagonal
  EXPECT_FALSE(cell(*c.signature, 3, 8));
}

TEST_F(SignatureTest, CurveOnTheTopScanLineSetsTheLastRow) {
  // A polyline up the left side and along the top: positions equal to C land in row 15.
  VxPdfCluster c = clusterOf({polyline({{0, 0}, {0, 16}, {16, 16}})});
  for (int i = 0; i < 16; ++i) EXPECT_TRUE(cell(*c.signature, i, 15)) << i;
  for (int j = 0; j < 16; ++j) EXPECT_TRUE(cell(*c.signature, 0, j)) << j;
  // Only the drawn path is marked, not the area beside it.
  EXPECT_FALSE(cell(*c.signature, 8, 8));
}

TEST_F(SignatureTest, ArcsCirclesAndEllipsesCrossTheirScanLines) {
  // The same circle drawn three ways gives one picture.
  const VxPdfCluster asCircle = clusterOf({circle(8, 8, 8)});
  const VxPdfCluster asArcs =
      clusterOf({append(std::make_unique<VxDbArc>(VxGePoint3d(8, 8, 0), 8.0, 0.0, M_PI)),
                 append(std::make_unique<VxDbArc>(VxGePoint3d(8, 8, 0), 8.0, M_PI, 2 * M_PI))});
  const VxPdfCluster asEllipse = clusterOf({append(std::make_unique<VxDbEllipse>(
      VxGePoint3d(8, 8, 0), VxGeVector3d::kZAxis, VxGeVector3d(8, 0, 0), 1.0))});
  const VxPdfCluster asBulges = clusterOf({[&] {
    auto pl = std::make_unique<VxDbPolyline>();
    // A bulge of -1 is a clockwise half circle, so two vertices closed into a loop give the whole
    // circle.
    pl->addVertexAt(0, {0, 8}, -1.0);
    pl->addVertexAt(1, {16, 8}, -1.0);
    pl->setClosed(true);
    return append(std::move(pl));
  }()});
  EXPECT_TRUE(cell(*asCircle.signature, 0, 8));
  EXPECT_FALSE(cell(*asCircle.signature, 8, 8));
  for (const VxPdfCluster* other : {&asArcs, &asEllipse, &asBulges}) {
    // The call overwrites both values, so each comparison starts with new ones. Radius 1 lets a
    // curve land one cell off between the drawings.
    int32_t ring = 0, limit = 2000;
    EXPECT_TRUE(compareGlyphSignatures(*asCircle.signature, *other->signature, 1, ring, limit));
  }
}

struct CompareCase {
  const char* name;
  GlyphSignature a, b;
  uint32_t radius;
  int32_t limit;
  bool result;
  int32_t sum;  // sumLimit afterwards
  int32_t maxRing;
};

TEST(CompareSignaturesTest, RingsRadiiAndSumLimit) {
  const GlyphSignature a = grid({{3, 3}}), b = grid({{3, 4}}), far = grid({{3, 5}});
  // The sum adds the ring found for each cell in both directions: one cell apart gives 1 + 1 = 2,
  // two cells apart along a column gives 3 + 3 = 6. A failed comparison leaves the limit as it
  // was.
  const CompareCase cases[] = {
      {"itself", a, a, 0, 2000, true, 2000, 0},
      {"one cell apart", a, b, 1, 2000, true, 2, 1},
      {"radius 0", a, b, 0, 2000, false, 2000, 1},
      {"sum must stay below the limit", a, b, 1, 2, false, 2, 1},
      {"ring 3 with radius 6", a, far, 6, 2000, false, 2000, 0},
      {"ring 3 with radius 7", a, far, 7, 2000, true, 6, 3},
      {"ring 3 with radius 3", a, far, 3, 2000, true, 6, 3},
      {"ring 2 diagonal", grid({{3, 3}}), grid({{4, 4}}), 2, 2000, true, 4, 2},
  };
  for (const CompareCase& c : cases) {
    // Starting at -1 shows that the call itself writes ring 0 for identical signatures.
    int32_t ring = -1, limit = c.limit;
    EXPECT_EQ(compareGlyphSignatures(c.a, c.b, c.radius, ring, limit), c.result) << c.name;
    EXPECT_EQ(limit, c.sum) << c.name;
    if (c.result) {
      EXPECT_EQ(ring, c.maxRing) << c.name;
    }
  }
}

TEST(CompareSignaturesTest, KindsMustAgree) {
  GlyphSignature column, row;
  column.kind = 2, row.kind = 3;
  int32_t ring = 0, limit = 2000;
  // Neither signature has a bit set here, so only the kinds can make the comparison fail.
  EXPECT_FALSE(compareGlyphSignatures(column, row, 7, ring, limit));
  EXPECT_TRUE(compareGlyphSignatures(column, column, 7, ring, limit));
}

TEST(NeighbourSearchTest, OneDimensionalCellsKeepTheGridBounds) {
  GlyphSignature column;
  column.kind = 2;
  column.bits[0] = uint64_t(1) << 16;
  uint32_t ring = 0;
  // Cell 16 lies outside 0..15, so no search finds it, from either side.
  EXPECT_FALSE(findNeighbourBit(column, 15, 0, 7, ring));
  EXPECT_FALSE(findNeighbourBit(column, 17, 0, 7, ring));
  column.bits[0] = uint64_t(1) << 14;
  EXPECT_TRUE(findNeighbourBit(column, 16, 0, 3, ring));  // k - 2 from a cell past the grid
  EXPECT_EQ(ring, 3u);
  column.bits[0] = uint64_t(1) << 15;
  // Along one dimension, two cells away counts as ring 3, the same as two cells straight in the
  // grid.
  EXPECT_TRUE(findNeighbourBit(column, 13, 0, 3, ring));
  EXPECT_EQ(ring, 3u);
  EXPECT_TRUE(findNeighbourBit(column, 14, 0, 1, ring));

  // Rings 4 and 5 and the radii that reach them.
  const GlyphSignature knight = grid({{4, 5}}), corner = grid({{5, 5}});
  // From (3, 3), an offset of (1, 2) is ring 4 and (2, 2) is ring 5.
  EXPECT_TRUE(findNeighbourBit(knight, 3, 3, 4, ring));
  EXPECT_EQ(ring, 4u);
  EXPECT_FALSE(findNeighbourBit(knight, 3, 3, 3, ring));
  EXPECT_TRUE(findNeighbourBit(corner, 3, 3, 5, ring));
  EXPECT_EQ(ring, 5u);
  EXPECT_FALSE(findNeighbourBit(corner, 3, 3, 4, ring));
  // A larger radius does not always search further: 8 misses the cell that 5 finds.
  EXPECT_FALSE(findNeighbourBit(corner, 3, 3, 8, ring));
}

}  // namespace
