// Tests of grouping recognised characters into words: the adjacency tests, the word's
// reference metrics, re-identification of near fits and the dissolving of words.
#include "zyl_words.h"

#include <gtest/gtest.h>

#include "zyl_identify.h"
#include "zyl_recognition_test_support.h"

namespace {

// A recognised character with the given box and glyph ratios (no font: the cell is not used).
VxPdfCluster character(uint16_t code, double x0, double y0, double x1, double y1, double heightRatio = 1.0,
                       double aspect = -1.0, uint32_t ring = 0) {
  VxPdfCluster c;
  c.extents = VxDbExtents(VxGePoint3d(x0, y0, 0), VxGePoint3d(x1, y1, 0));
  c.setCharacter(code, aspect, heightRatio, 0.0, ring);
  return c;
}

RecognizedWord wordOf(const VxPdfCluster& c) {
  RecognizedWord w;
  const CharacterMetrics m = characterMetrics(c, 0.0);
  addClusterToWord(w, c, m.baseline, m.height);
  return w;
}

TEST(AdjacencyTest, HeightsBaselinesAndProportions) {
  struct Case {
    const char* name;
    double h, wordH, ratio, b;
    bool height, baseline;
  } cases[] = {
      {"10 against 10.5", 10.0, 10.5, 1.0, 0.0, true, true},
      {"10 against 11", 10.0, 11.0, 1.0, 0.0, false, true},
      {"small ratios widen the tolerance", 10.0, 11.0, 0.2, 0.0, true, true},
      {"baselines 0.4 apart", 10.0, 10.0, 1.0, 0.4, true, true},
      {"baselines 0.6 apart", 10.0, 10.0, 1.0, 0.6, true, false},
  };
  for (const Case& c : cases) {
    const VxPdfCluster ch = character('a', 0, c.b, 5, c.b + c.h * c.ratio, c.ratio);
    RecognizedWord w;
    w.baseline = 0.0, w.charHeight = c.wordH, w.heightRatio = c.ratio, w.aspectRatio = -1.0;
    const AdjacencyResult r = clusterAdjacencyTest(ch, w, c.b, c.h);
    EXPECT_EQ(r.height, c.height) << c.name;
    EXPECT_EQ(r.baseline, c.baseline) << c.name;
    EXPECT_TRUE(r.overlap) << c.name;
    EXPECT_TRUE(r.shape) << c.name;
  }

  // Proportions: 7 % of the larger aspect, widened by the width ratio.
  RecognizedWord w;
  w.charHeight = 10.0, w.heightRatio = 1.0, w.aspectRatio = 1.0, w.refWidth = 5.0;
  EXPECT_TRUE(clusterAdjacencyTest(character('a', 0, 0, 5, 10, 1.0, 1.06), w, 0, 10).shape);
  EXPECT_FALSE(clusterAdjacencyTest(character('a', 0, 0, 5, 10, 1.0, 1.08), w, 0, 10).shape);
  EXPECT_TRUE(clusterAdjacencyTest(character('a', 0, 0, 2.5, 10, 1.0, 1.08), w, 0, 10).shape);
  // Far above the word's line: no vertical overlap.
  EXPECT_FALSE(clusterAdjacencyTest(character('a', 0, 30, 5, 40), w, 30, 10).overlap);
}

TEST(AddToWordTest, ReferenceMetricsComeFromTheTallestAndTheLargestCharacter) {
  RecognizedWord w = wordOf(character('o', 0, 0, 5, 5, 0.5, 1.0));
  EXPECT_DOUBLE_EQ(w.charHeight, 10.0);
  EXPECT_DOUBLE_EQ(w.heightRatio, 0.5);
  const VxPdfCluster tall = character('l', 6, 0, 7, 10, 1.0, 10.0);
  addClusterToWord(w, tall, 0.0, 10.0);
  EXPECT_DOUBLE_EQ(w.heightRatio, 1.0);
  EXPECT_DOUBLE_EQ(w.aspectRatio, 1.0);  // the o's box (25) is larger than the l's (10)
  addClusterToWord(w, character('m', 8, 0, 16, 5, 0.5, 0.4), 0.0, 10.0);
  EXPECT_DOUBLE_EQ(w.aspectRatio, 0.4);
  EXPECT_DOUBLE_EQ(w.refWidth, 8.0);
  EXPECT_EQ(w.clusters.size(), 3u);
}

class WordsTest : public RecogFixture {
protected:
  // A character whose curve is a real entity, so that dissolving can be seen.
  VxPdfCluster drawn(uint16_t code, double x0, double y0, double x1, double y1, double ratio = 1.0,
                     uint32_t ring = 0) {
    VxPdfCluster c = character(code, x0, y0, x1, y1, ratio, -1.0, ring);
    c.entityIds = {line(x0, y0, x1, y1)};
    return c;
  }
  ZylTextRecognizer r;
};

TEST_F(WordsTest, CharactersOnOneLineFormOneWordAndUnrecognisedOnesGoBack) {
  VxPdfCluster junk;
  junk.entityIds = {line(50, 50, 51, 51)};
  r.clusters = {drawn('c', 12, 0, 17, 10), junk, drawn('b', 6, 0, 11, 10), drawn('a', 0, 0, 5, 10)};
  ASSERT_TRUE(groupClustersIntoWords(r, r.words));
  EXPECT_TRUE(r.clusters.empty());
  ASSERT_EQ(r.words.size(), 1u);
  EXPECT_EQ(r.words[0].clusters.size(), 3u);
  EXPECT_EQ(r.entityIds, junk.entityIds);
  EXPECT_DOUBLE_EQ(r.referenceHeight, 10.0);
}

TEST_F(WordsTest, FlatCharacterTakesTheReferenceHeight) {
  r.referenceHeight = 10.0;
  r.clusters = {drawn('-', 0, 4, 4, 4, 0.0)};
  ASSERT_TRUE(groupClustersIntoWords(r, r.words));
  EXPECT_DOUBLE_EQ(r.words[0].charHeight, 10.0);
}

TEST_F(WordsTest, TallerCharacterOnTheBaselineStartsItsOwnWord) {
  // 1.5 times the word's height: the word is dissolved and the character starts a new one.
  VxPdfCluster small = drawn('a', 0, 0, 5, 10);
  r.clusters = {drawn('B', 6, 0, 11, 15), small};
  ASSERT_TRUE(groupClustersIntoWords(r, r.words));
  ASSERT_EQ(r.words.size(), 1u);
  EXPECT_EQ(r.words[0].clusters[0].charCode, 'B');
  EXPECT_EQ(r.entityIds, small.entityIds);

  // 3.5 times: of another order of height, it neither joins the word nor dissolves it; it
  // starts a word of its own.
  ZylTextRecognizer r2;
  const VxPdfCluster huge = drawn('B', 6, 0, 11, 35);
  r2.clusters = {huge, drawn('a', 0, 0, 5, 10)};
  ASSERT_TRUE(groupClustersIntoWords(r2, r2.words));
  ASSERT_EQ(r2.words.size(), 2u);
  EXPECT_TRUE(r2.entityIds.empty());
}

TEST_F(WordsTest, WordOfAWorseMatchedCharacterGivesWay) {
  // The word's only character matched at ring 2, the newcomer at ring 0, no other glyphs.
  const VxPdfCluster worse = drawn('a', 0, 0, 5, 10, 1.0, 2);
  r.clusters = {drawn('B', 6, 0, 11, 20), worse};
  ASSERT_TRUE(groupClustersIntoWords(r, r.words));
  ASSERT_EQ(r.words.size(), 1u);
  EXPECT_EQ(r.words[0].clusters[0].charCode, 'B');
  EXPECT_EQ(r.entityIds, worse.entityIds);
}

TEST_F(WordsTest, NearFitIsReidentifiedAsAnotherGlyph) {
  // A '1' glyph matches the stroke exactly, an 'l' (excluded first) was the first guess. The
  // 'l' (ratio 1.0) is too tall for the word of x-high characters, the '1' glyph fits.
  r.font = std::make_unique<VxDbZylFile>(VxString(), VxDbZylFile::NoLoad{});
  fillRecogMemoryFont(*r.font);
  addMemoryShape(*r.font, '1', {0, 8, 0, 10, 0});
  GlyphSet glyphs;
  VxPdfCluster stroke;
  stroke.entityIds = {line(10, 0, 10, 7)};
  clusterSignature(stroke);
  glyphs['1'] = *stroke.signature;
  r.glyphSet = &glyphs;
  stroke.font = r.font.get();
  stroke.setCharacter('l', -1.0, 1.4, 0.0, 1);  // height 7 / 1.4 = 5 against the word's 7
  r.clusters = {stroke, drawn('a', 0, 0, 5, 7, 1.0), drawn('b', 5, 0, 9, 7, 1.0)};
  ASSERT_TRUE(groupClustersIntoWords(r, r.words));
  ASSERT_EQ(r.words.size(), 1u);
  ASSERT_EQ(r.words[0].clusters.size(), 3u);
  EXPECT_EQ(r.words[0].clusters[2].charCode, '1');
  EXPECT_TRUE(r.entityIds.empty());
}

TEST_F(WordsTest, BreakReturnsFalseAndLeavesClusters) {
  r.clusters = {drawn('a', 0, 0, 5, 10), drawn('b', 6, 0, 11, 10)};
  vxedScheduleUserBreak(1);
  EXPECT_FALSE(groupClustersIntoWords(r, r.words));
  EXPECT_TRUE(r.aborted);
  EXPECT_EQ(r.clusters.size(), 2u);
}

}  // namespace
