// Tests of the recognition's shared data (extents rule, cluster copies and character cells),
// the prefilter of frames and underlines, and the partition into regions.
#include "zyl_regions.h"

#include <gtest/gtest.h>

#include "ed/vxed_view.h"
#include "rx/vxrx_variables.h"
#include "zyl_recognition_test_support.h"

namespace {

using Regions = std::vector<std::unique_ptr<TextRegion>>;

VxDbExtents extentsOf(VxDbObjectId id) {
  VxDbObjectPointer<VxDbEntity> ent(id, VxDb::kForRead);
  VxDbExtents box;
  addEntityExtents(ent.get(), box, false);
  return box;
}

class RecogDataTest : public RecogFixture {};

TEST_F(RecogDataTest, ThinBoxesCollapseOntoTheirRightOrTopSide) {
  // 101 high, 1 wide: zero-wide at its right side; 100 high stays as it is.
  const VxDbExtents tall = extentsOf(polyline({{0, 0}, {1, 0}, {1, 101}, {0, 101}}, true));
  EXPECT_EQ(tall.minPoint().x, 1.0);
  EXPECT_EQ(tall.maxPoint().x, 1.0);
  EXPECT_EQ(tall.minPoint().y, 0.0);
  const VxDbExtents kept = extentsOf(polyline({{0, 0}, {1, 0}, {1, 100}, {0, 100}}, true));
  EXPECT_EQ(kept.minPoint().x, 0.0);
  // 101 wide, 1 high: zero-high at its top.
  const VxDbExtents wide = extentsOf(polyline({{0, 0}, {101, 0}, {101, 1}, {0, 1}}, true));
  EXPECT_EQ(wide.minPoint().y, 1.0);
  EXPECT_EQ(wide.maxPoint().y, 1.0);
  // Nothing to measure: the box stays empty rather than collapsing its sentinels.
  VxDbExtents empty;
  VxDbPolyline none;
  addEntityExtents(&none, empty, false);
  EXPECT_TRUE(empty.isEmpty());
  empty.addPoint(VxGePoint3d(3, 4, 0));
  EXPECT_EQ(empty.minPoint().x, 3.0);
}

TEST_F(RecogDataTest, RotatedUcsMeasuresInUcsUnlessWorldIsAsked) {
  // UCS x along world y: a world-vertical stroke lies along the UCS x axis.
  const resbuf x = vxrbPoint(0, 1, 0), y = vxrbPoint(-1, 0, 0);
  ASSERT_EQ(vxedSetVar(u"UCSXDIR", &x), VXED_NORMAL);
  ASSERT_EQ(vxedSetVar(u"UCSYDIR", &y), VXED_NORMAL);
  VxGeMatrix3d ucs;
  vxdbUcsMatrix(ucs);
  EXPECT_TRUE(isUcsRotated(ucs));
  const VxDbObjectId stroke = line(5, 0, 5, 10);
  const VxDbExtents inUcs = extentsOf(stroke);
  EXPECT_NEAR(boxWidth(inUcs), 10.0, 1e-9);
  EXPECT_NEAR(boxHeight(inUcs), 0.0, 1e-9);
  VxDbObjectPointer<VxDbEntity> ent(stroke, VxDb::kForRead);
  VxDbExtents inWorld;
  addEntityExtents(ent.get(), inWorld, true);
  EXPECT_EQ(boxWidth(inWorld), 0.0);
  EXPECT_EQ(boxHeight(inWorld), 10.0);
  VxRxVariablesDictionary::get()->resetToDefaults();
  vxdbUcsMatrix(ucs);
  EXPECT_FALSE(isUcsRotated(ucs));
  // A UCS that is only moved counts as the world system.
  EXPECT_FALSE(isUcsRotated(VxGeMatrix3d::translation(VxGeVector3d(5, 5, 0))));
}

TEST_F(RecogDataTest, SplinesMeasureByTheirPolylineApproximation) {
  auto spline = std::make_unique<VxDbSpline>(2, false, false, false,
                                             std::vector<VxGePoint3d>{{0, 0, 0}, {5, 10, 0}, {10, 0, 0}},
                                             std::vector<double>{0, 0, 0, 1, 1, 1}, std::vector<double>{});
  const VxDbExtents box = extentsOf(append(std::move(spline)));
  EXPECT_NEAR(box.maxPoint().y, 5.0, 1e-9);  // the curve's top, not its control point's
  EXPECT_NEAR(box.maxPoint().x, 10.0, 1e-9);
}

TEST_F(RecogDataTest, RecognisedClusterCopiesRecomputeTheirCell) {
  RecogMemoryFont f;
  VxPdfCluster a;
  a.font = &f.font;
  a.extents = VxDbExtents(VxGePoint3d(0, 0, 0), VxGePoint3d(0, 14, 0));
  a.setCharacter('l', 1.0, 0.7, 0.0, 1);
  // The stroke is twice the glyph's height: the cell runs from -2 x below to 2 x maxTop.
  EXPECT_DOUBLE_EQ(a.cellExtents.minPoint().y, -4.0);
  EXPECT_DOUBLE_EQ(a.cellExtents.maxPoint().y, 20.0);
  EXPECT_DOUBLE_EQ(lastCharacterHeight, 20.0);

  lastCharacterHeight = 0.0;
  VxPdfCluster copy;
  copy = a;
  EXPECT_EQ(copy.charCode, 'l');
  EXPECT_EQ(copy.matchRing, 1u);
  EXPECT_DOUBLE_EQ(copy.cellExtents.maxPoint().y, 20.0);
  EXPECT_DOUBLE_EQ(lastCharacterHeight, 20.0);

  // An unrecognised source copies only its code: the target keeps its ratios and cell.
  VxPdfCluster blank;
  blank.extents = VxDbExtents(VxGePoint3d(5, 5, 0), VxGePoint3d(6, 6, 0));
  blank.signature->bits[0] = 0x5;
  blank.signature->kind = 1;
  copy = blank;
  EXPECT_EQ(copy.charCode, 0);
  EXPECT_DOUBLE_EQ(copy.glyphHeightRatio, 0.7);
  EXPECT_DOUBLE_EQ(copy.cellExtents.maxPoint().y, 20.0);
  EXPECT_EQ(copy.signature->bits[0], 0x5u);
  EXPECT_EQ(copy.extents.minPoint().x, 5.0);
}

TEST_F(RecogDataTest, FlatClusterTakesItsBaselineFromTheLastCharacterHeight) {
  RecogMemoryFont f;
  lastCharacterHeight = 10.0;
  VxPdfCluster hyphen;
  hyphen.font = &f.font;
  hyphen.extents = VxDbExtents(VxGePoint3d(0, 4, 0), VxGePoint3d(4, 4, 0));
  hyphen.setCharacter('-', -1.0, 0.0, 0.4, 0);
  // baseline = 4 - 10 x 0.4; the flat glyph scales by width (4 / 4).
  EXPECT_DOUBLE_EQ(hyphen.cellExtents.minPoint().y, 0.0 - 2.0);
  EXPECT_DOUBLE_EQ(hyphen.cellExtents.maxPoint().y, 0.0 + 10.0);
}

TEST_F(RecogDataTest, GlyphWithoutInkGivesACellOnTheBaseline) {
  RecogMemoryFont f;
  addMemoryShape(f.font, ' ', {0, 2, 8, 5, 0, 0});  // a pen move only
  VxPdfCluster blank;
  blank.font = &f.font;
  blank.extents = VxDbExtents(VxGePoint3d(0, 3, 0), VxGePoint3d(2, 5, 0));
  blank.setCharacter(' ', -1.0, 0.0, 0.0, 0);
  EXPECT_DOUBLE_EQ(blank.cellExtents.minPoint().y, 3.0);
  EXPECT_DOUBLE_EQ(blank.cellExtents.maxPoint().y, 3.0);
  EXPECT_DOUBLE_EQ(blank.cellExtents.maxPoint().x, 2.0);
}

TEST_F(RecogDataTest, DissolvingGivesIdsBackLastFirst) {
  ZylTextRecognizer r;
  const VxDbObjectId a = line(0, 0, 1, 1), b = line(2, 2, 3, 3), c = line(4, 4, 5, 5);
  VxPdfCluster one;
  one.entityIds = {a, b};
  VxPdfCluster two;
  two.entityIds = {c};
  r.clusters = {one, two};
  dissolveAllClusters(r);
  EXPECT_TRUE(r.clusters.empty());
  EXPECT_EQ(r.entityIds, (std::vector<VxDbObjectId>{c, b, a}));
  RecognizedWord w;
  w.clusters = {one, two};
  dissolveWord(r, w);
  EXPECT_TRUE(w.clusters.empty());
  EXPECT_EQ(r.entityIds.size(), 6u);
  EXPECT_EQ(r.entityIds[3], c);
}

class PrefilterTest : public RecogFixture {};

TEST_F(PrefilterTest, OneEntityPassesAndStatusesFollowTheHost) {
  std::vector<VxDbObjectId> ids{line(0, 0, 1000, 1000)};
  EXPECT_EQ(prefilterSelection(ids), Vexo::eOk);
  EXPECT_EQ(ids.size(), 1u);

  ids = {line(0, 0, 3, 4), line(0, 0, 300, 400)};
  vxedScheduleUserBreak(1);
  EXPECT_EQ(prefilterSelection(ids), Vexo::eUserBreak);
  EXPECT_EQ(ids.size(), 2u);
  vxdbHostApplicationServices()->setWorkingDatabase(nullptr);
  EXPECT_EQ(prefilterSelection(ids), Vexo::eInvalidInput);
  EXPECT_EQ(ids.size(), 2u);
}

TEST_F(PrefilterTest, FrameAboveFiveTimesTheMeanDiagonalGoes) {
  // Five strokes of diagonal 5 and one of 125: the mean is 25, so 125 is exactly five times it.
  std::vector<VxDbObjectId> strokes;
  for (int i = 0; i < 5; ++i) strokes.push_back(line(10.0 * i, 0, 10.0 * i + 3, 4));
  std::vector<VxDbObjectId> ids = strokes;
  ids.push_back(line(0, 0, 75, 100));
  ASSERT_EQ(prefilterSelection(ids), Vexo::eOk);
  EXPECT_EQ(ids.size(), 6u);

  ids = strokes;
  const VxDbObjectId frame = line(0, 0, 78, 104);
  ids.insert(ids.begin() + 2, frame);
  ASSERT_EQ(prefilterSelection(ids), Vexo::eOk);
  EXPECT_EQ(ids, strokes);
}

TEST_F(PrefilterTest, UnderlinesGoButEqualsSignsAndTouchedLinesStay) {
  // Three letters 10 high above a line 30 long: mean diagonal 15, the letters within 7.5.
  const std::vector<VxDbObjectId> letters{line(0, 1, 0, 11), line(5, 1, 5, 11), line(10, 1, 10, 11)};
  const VxDbObjectId underline = line(0, 0, 30, 0);
  std::vector<VxDbObjectId> ids = letters;
  ids.push_back(underline);
  ASSERT_EQ(prefilterSelection(ids), Vexo::eOk);
  EXPECT_EQ(ids, letters);

  // A stroke 11 wide touching the line: more than a third of its length, so it stays.
  ids = letters;
  ids.push_back(underline);
  ids.push_back(line(20, 0, 31, -5));
  ASSERT_EQ(prefilterSelection(ids), Vexo::eOk);
  EXPECT_EQ(ids.size(), 5u);

  // Two lines of one length on top of each other, the letters far away: an equals sign.
  const std::vector<VxDbObjectId> equals{line(0, 0, 30, 0), line(0, 3, 30, 3), line(100, 0, 100, 10),
                                         line(105, 0, 105, 10), line(110, 0, 110, 10)};
  ids = equals;
  ASSERT_EQ(prefilterSelection(ids), Vexo::eOk);
  EXPECT_EQ(ids, equals);
}

TEST(UnderlineTest, MissingOrNonFlatBoxesAreNoUnderlines) {
  std::vector<std::optional<VxDbExtents>> boxes{std::nullopt,
                                                VxDbExtents(VxGePoint3d(0, 0, 0), VxGePoint3d(10, 1, 0))};
  EXPECT_FALSE(isUnderlineLike(0, boxes, 5.0));
  EXPECT_FALSE(isUnderlineLike(1, boxes, 5.0));
  EXPECT_FALSE(isUnderlineLike(7, boxes, 5.0));
}

class PartitionTest : public RecogFixture {};

TEST_F(PartitionTest, SeparateGroupsMakeRegionsAndABridgeMergesThem) {
  const std::vector<VxDbObjectId> left{line(0, 0, 0, 10), line(5, 0, 5, 10)};
  const std::vector<VxDbObjectId> right{line(1000, 0, 1000, 10), line(1005, 0, 1005, 10)};
  std::vector<VxDbObjectId> ids = left;
  ids.insert(ids.end(), right.begin(), right.end());
  Regions regions;
  ASSERT_EQ(partitionIntoRegions(ids, regions), Vexo::eOk);
  ASSERT_EQ(regions.size(), 2u);
  EXPECT_EQ(regions[0]->entityIds, right);  // new regions go to the front
  EXPECT_EQ(regions[1]->entityIds, left);
  EXPECT_DOUBLE_EQ(regions[1]->largestSize, 10.0);

  // A long stroke whose grown box reaches both joins the first region, then the two merge.
  ids.push_back(line(20, 5, 980, 5));
  regions.clear();
  ASSERT_EQ(partitionIntoRegions(ids, regions), Vexo::eOk);
  ASSERT_EQ(regions.size(), 1u);
  EXPECT_EQ(regions[0]->entityIds.size(), 5u);
  EXPECT_EQ(regions[0]->entityIds.front(), right.front());
}

TEST_F(PartitionTest, BreakKeepsRegionsMadeSoFarAndNoDatabaseChangesNothing) {
  std::vector<VxDbObjectId> ids{line(0, 0, 0, 10), line(1000, 0, 1000, 10), line(2000, 0, 2000, 10)};
  Regions regions;
  vxedScheduleUserBreak(3);
  EXPECT_EQ(partitionIntoRegions(ids, regions), Vexo::eUserBreak);
  EXPECT_EQ(regions.size(), 2u);
  vxdbHostApplicationServices()->setWorkingDatabase(nullptr);
  regions.clear();
  EXPECT_EQ(partitionIntoRegions(ids, regions), Vexo::eInvalidInput);
  EXPECT_TRUE(regions.empty());
}

TEST_F(PartitionTest, UnopenedEntityJoinsNoRegion) {
  const VxDbObjectId erased = line(0, 0, 0, 10);
  {
    VxDbObjectPointer<VxDbEntity> ent(erased, VxDb::kForWrite);
    ASSERT_EQ(ent->erase(), Vexo::eOk);
  }
  const VxDbObjectId kept = line(500, 0, 500, 10);
  Regions regions;
  ASSERT_EQ(partitionIntoRegions({erased, kept}, regions), Vexo::eOk);
  ASSERT_EQ(regions.size(), 1u);
  EXPECT_EQ(regions[0]->entityIds, std::vector<VxDbObjectId>{kept});
}

}  // namespace
