// Tests of clustering curves into characters, merging a recognised character with what
// overlaps its cell, and identifying one cluster against a glyph set.
#include "zyl_clustering.h"

#include <gtest/gtest.h>

#include "zyl_identify.h"
#include "zyl_recognition_test_support.h"

namespace {

class ClusteringTest : public RecogFixture {
protected:
  size_t clustersAfter(const std::vector<VxDbObjectId>& ids) {
    r.clusters.clear();
    r.entityIds = ids;
    clusterSelectedEntities(r);
    return r.clusters.size();
  }
  ZylTextRecognizer r;
};

TEST_F(ClusteringTest, EmptyInputAndCalibrationGrowth) {
  clusterSelectedEntities(r);
  EXPECT_TRUE(r.clusters.empty());

  // Strokes of diagonal 60 grow by 1, and the cluster boxes they meet by the same 1.
  r.calibrating = true;
  const VxDbObjectId a = line(0, 0, 0, 60);
  EXPECT_EQ(clustersAfter({a, line(2, 0, 2, 60)}), 1u);
  EXPECT_TRUE(r.entityIds.empty());
  EXPECT_EQ(r.clusters[0].entityIds.size(), 2u);
  EXPECT_EQ(clustersAfter({a, line(2.5, 0, 2.5, 60)}), 2u);
}

TEST_F(ClusteringTest, AfterCalibrationTheGapAndReferenceHeightGrowTheBox) {
  // meanCharGap 2 and referenceHeight 10: a stroke grows by 1.1 in x and 5 in y; the cluster
  // box by its diagonal / 60 = 0.1.
  r.meanCharGap = 2.0;
  r.referenceHeight = 10.0;
  const VxDbObjectId stroke = line(0, 0, 0, 6);
  struct Case {
    double x0, y0, x1, y1;
    size_t clusters;
  } cases[] = {{1.2, 0, 1.2, 6, 1}, {1.3, 0, 1.3, 6, 2}, {0, 10.9, 0, 12, 1}, {0, 11.2, 0, 12, 2}};
  for (const Case& c : cases)
    EXPECT_EQ(clustersAfter({line(c.x0, c.y0, c.x1, c.y1), stroke}), c.clusters) << c.x0 << "," << c.y0;

  r.meanCharGap = -1.0;  // not measured: x grows by the diagonal / 60 as well
  EXPECT_EQ(clustersAfter({line(0.2, 0, 0.2, 6), stroke}), 1u);
  EXPECT_EQ(clustersAfter({line(1.2, 0, 1.2, 6), stroke}), 2u);
}

TEST_F(ClusteringTest, StrokeTouchingTwoClustersMergesThemIntoTheFirst) {
  r.calibrating = true;
  const VxDbObjectId left = line(0, 0, 0, 60), right = line(10, 0, 10, 60);
  const VxDbObjectId bridge = line(0, 30, 10, 30);
  ASSERT_EQ(clustersAfter({left, right}), 2u);
  r.entityIds = {bridge};
  clusterSelectedEntities(r);
  ASSERT_EQ(r.clusters.size(), 1u);
  EXPECT_EQ(r.clusters[0].entityIds, (std::vector<VxDbObjectId>{right, bridge, left}));
  EXPECT_DOUBLE_EQ(r.clusters[0].extents.minPoint().x, 0.0);
  EXPECT_DOUBLE_EQ(r.clusters[0].extents.maxPoint().x, 10.0);
}

// Recognised clusters are never joined or merged, wherever they stand in the list; the curves
// beside them make a cluster of their own.
TEST_F(ClusteringTest, RecognisedClustersAreLeftAlone) {
  r.calibrating = true;
  VxPdfCluster known;
  known.entityIds = {line(0, 0, 0, 60)};
  known.extents = VxDbExtents(VxGePoint3d(0, 0, 0), VxGePoint3d(0, 60, 0));
  known.charCode = 'l';
  r.clusters = {known};
  r.entityIds = {line(1, 0, 1, 60), line(2, 0, 2, 60)};
  clusterSelectedEntities(r);
  ASSERT_EQ(r.clusters.size(), 2u);
  EXPECT_EQ(r.clusters[1].charCode, 'l');
  EXPECT_EQ(r.clusters[0].entityIds.size(), 2u);

  std::swap(r.clusters[0], r.clusters[1]);
  r.entityIds = {line(3, 0, 3, 60)};
  clusterSelectedEntities(r);
  ASSERT_EQ(r.clusters.size(), 2u);
  for (const VxPdfCluster& c : r.clusters) EXPECT_EQ(c.entityIds.size(), c.charCode ? 1u : 3u);
  EXPECT_TRUE(r.entityIds.empty());
}

TEST_F(ClusteringTest, BreakStopsAndLeavesPlacedIdsInEntityIds) {
  r.calibrating = true;
  vxedScheduleUserBreak(2);
  r.entityIds = {line(0, 0, 0, 60), line(100, 0, 100, 60), line(200, 0, 200, 60)};
  clusterSelectedEntities(r);
  EXPECT_TRUE(r.aborted);
  EXPECT_EQ(r.entityIds.size(), 3u);
}

// A glyph set made from curves drawn like the memory font's glyphs, and a recognizer over it.
class GroupingTest : public RecogFixture {
protected:
  void SetUp() override {
    RecogFixture::SetUp();
    r.glyphSet = &glyphs;
    r.font = std::make_unique<VxDbZylFile>(VxString(), VxDbZylFile::NoLoad{});
    fillRecogMemoryFont(*r.font);
    font = r.font.get();
  }
  // Stroke and dot of an i at x, from the baseline 0 at height 10 (scale 1).
  VxDbObjectId stroke(double x) { return line(x, 0, x, 7); }
  VxDbObjectId dot(double x) { return line(x, 9, x, 10); }
  void addGlyph(uint16_t code, const std::vector<VxDbObjectId>& ids) {
    glyphs[code] = *clusterOf(ids).signature;
  }

  const VxDbZylFile* font = nullptr;
  GlyphSet glyphs;
  ZylTextRecognizer r;
};

TEST_F(GroupingTest, LWithADotInItsCellBecomesAnI) {
  addGlyph('l', {stroke(100)});
  addGlyph('i', {stroke(200), dot(200)});
  VxPdfCluster l = clusterOf({stroke(0)});
  l.font = font;
  l.setCharacter('l', -1.0, 0.7, 0.0, 0);
  ASSERT_DOUBLE_EQ(l.cellExtents.maxPoint().y, 10.0);  // up to the font's maxTop
  VxPdfCluster d;
  d.entityIds = {dot(0)};
  d.extents = VxDbExtents(VxGePoint3d(0, 9, 0), VxGePoint3d(0, 10, 0));
  r.clusters = {d, l};
  groupRecognizedClusters(r);
  ASSERT_EQ(r.clusters.size(), 1u);
  EXPECT_EQ(r.clusters[0].charCode, 'i');
  EXPECT_EQ(r.clusters[0].entityIds.size(), 2u);
  EXPECT_EQ(r.clusters[0].matchRing, 0u);
}

TEST_F(GroupingTest, GroupMatchingNoOtherGlyphStaysAsItWas) {
  addGlyph('l', {stroke(100)});
  addGlyph('-', {line(300, 4, 304, 4)});
  VxPdfCluster l = clusterOf({stroke(0)});
  l.font = font;
  l.setCharacter('l', -1.0, 0.7, 0.0, 0);
  VxPdfCluster d = clusterOf({dot(0)});
  r.clusters = {l, d};
  groupRecognizedClusters(r);
  ASSERT_EQ(r.clusters.size(), 2u);
  EXPECT_EQ(r.clusters[0].charCode, 'l');
  EXPECT_EQ(r.clusters[1].charCode, 0);
}

TEST_F(GroupingTest, ApostropheCellReachesTheNextOne) {
  // The apostrophe's pen ends 3 past its ink: its cell widens by 3 x H x 1.1 / 10 to the right.
  addGlyph('\'', {line(100, 8, 100, 10)});
  addGlyph('"', {line(200, 8, 200, 10), line(203, 8, 203, 10)});
  VxPdfCluster first = clusterOf({line(0, 8, 0, 10)});
  first.font = font;
  first.setCharacter('\'', -1.0, 0.2, 4.0, 0);
  VxPdfCluster second = clusterOf({line(3, 8, 3, 10)});
  second.font = font;
  second.setCharacter('\'', -1.0, 0.2, 4.0, 0);
  r.clusters = {first, second};
  groupRecognizedClusters(r);
  ASSERT_EQ(r.clusters.size(), 1u);
  EXPECT_EQ(r.clusters[0].charCode, '"');
}

TEST_F(GroupingTest, IdentificationRejectsNarrowAspectsAndSkipsExcludedCodes) {
  // A cluster 10 x 10 against glyphs 10 wide and 4 or 5 high: aspects 0.4 and 0.5.
  GlyphSignature low, high;
  low.kind = high.kind = 1;
  low.bits[0] = high.bits[0] = 1;
  low.extents = VxDbExtents(VxGePoint3d(0, 0, 0), VxGePoint3d(10, 4, 0));
  high.extents = VxDbExtents(VxGePoint3d(0, 0, 0), VxGePoint3d(10, 5, 0));
  glyphs['a'] = low;
  glyphs['b'] = high;
  GlyphSignature cluster = low;
  const VxDbExtents box(VxGePoint3d(0, 0, 0), VxGePoint3d(10, 10, 0));
  GlyphMatch m;
  ASSERT_TRUE(matchClusterSignature(r, cluster, box, {}, 7, m));
  EXPECT_EQ(m.code, 'b');
  EXPECT_DOUBLE_EQ(m.aspect, 0.5);
  EXPECT_FALSE(matchClusterSignature(r, cluster, box, {'b'}, 7, m));

  // identifyOneCluster leaves a cluster without a match unchanged.
  VxPdfCluster c;
  c.extents = box;
  *c.signature = cluster;
  identifyOneCluster(r, c, {'b'}, false);
  EXPECT_EQ(c.charCode, 0);
}

}  // namespace
