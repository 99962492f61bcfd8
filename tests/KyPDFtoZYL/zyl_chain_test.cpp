// The recognition steps in a row over text drawn with a real font: prefilter, regions,
// clustering, identification against the font's own glyph signatures and grouping into words.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "zyl_clustering.h"
#include "zyl_identify.h"
#include "zyl_recognition_test_support.h"
#include "zyl_regions.h"
#include "zyl_words.h"

namespace {

class RecognitionChainTest : public RecogFixture {
protected:
  // Draws the text with the font at the height from the origin; returns the ids.
  std::vector<VxDbObjectId> draw(const VxDbZylFile& font, const std::string& text, double height,
                                 VxGePoint2d at) {
    std::vector<VxDbObjectId> ids;
    for (char ch : text) {
      ZylGlyphGeometry g;
      EXPECT_EQ(g.build(height, font, static_cast<uint8_t>(ch), false), 0) << ch;
      for (auto& e : g.entities) {
        // Each glyph is built at the origin and then moved to the pen position. Since at is passed
        // by value, advancing it by pen.x below places the next letter and leaves the caller's
        // point alone.
        e->transformBy(VxGeMatrix3d::translation(VxGeVector3d(at.x, at.y, 0)));
        ids.push_back(append(std::move(e)));
      }
      at.x += g.pen.x;
    }
    return ids;
  }
};

TEST_F(RecognitionChainTest, WordDrawnWithSimplexIsReadBack) {
  ZylTextRecognizer r;
  r.font = std::make_unique<VxDbZylFile>(u16(zylFixture("simplex.zyl")));
  ASSERT_FALSE(r.font->shapes.empty());
  const VxDbZylFile& font = *r.font;

  // Templates: every lower-case letter drawn far away at the font's own height.
  GlyphSet glyphs;
  for (char ch = 'a'; ch <= 'z'; ++ch) {
    VxPdfCluster t;
    // The letters stand 40 apart, from x = 1000 for a to 2000 for z. Their height differs from the
    // word's, so the match must not depend on size.
    t.entityIds = draw(font, std::string(1, ch), font.above, VxGePoint2d(1000.0 + 40 * (ch - 'a'), 1000));
    clusterSignature(t);
    glyphs[static_cast<uint8_t>(ch)] = *t.signature;
  }
  r.glyphSet = &glyphs;

  // The word at a smaller height, with a frame around it that the prefilter must drop.
  std::vector<VxDbObjectId> ids = draw(font, "hello", 10.0, VxGePoint2d(0, 0));
  // Counted before the frame joins the list: the prefilter has to bring the count back to exactly
  // this, so a lost letter stroke fails just as a kept frame does.
  const size_t wordCurves = ids.size();
  ids.push_back(polyline({{-200, -200}, {400, -200}, {400, 200}, {-200, 200}}, true));
  ASSERT_EQ(prefilterSelection(ids), Vexo::eOk);
  ASSERT_EQ(ids.size(), wordCurves);
  std::vector<std::unique_ptr<TextRegion>> regions;
  ASSERT_EQ(partitionIntoRegions(ids, regions), Vexo::eOk);
  ASSERT_EQ(regions.size(), 1u);

  r.entityIds = regions[0]->entityIds;
  // No character gap has been measured yet, so clustering widens boxes by a share of their
  // diagonal. The two neighbouring l must still come out as separate clusters.
  r.calibrating = true;
  clusterSelectedEntities(r);
  ASSERT_EQ(r.clusters.size(), 5u);
  EXPECT_TRUE(r.entityIds.empty());
  for (VxPdfCluster& c : r.clusters) {
    clusterSignature(c);
    GlyphMatch m;
    ASSERT_TRUE(matchClusterSignature(r, *c.signature, c.extents, {}, 7, m));
    c.font = r.font.get();
    applyGlyphMatch(r, c, m);
  }
  ASSERT_TRUE(groupClustersIntoWords(r, r.words));
  ASSERT_EQ(r.words.size(), 1u);
  // Sorted by left edge in a copy, so the check reads from left to right whatever order the
  // grouping left the clusters in.
  std::vector<VxPdfCluster> letters = r.words[0].clusters;
  std::sort(letters.begin(), letters.end(), [](const VxPdfCluster& a, const VxPdfCluster& b) {
    return a.extents.minPoint().x < b.extents.minPoint().x;
  });
  std::string read;
  for (const VxPdfCluster& c : letters) read += static_cast<char>(c.charCode);
  EXPECT_EQ(read, "hello");
  EXPECT_TRUE(r.entityIds.empty());
}

TEST_F(RecognitionChainTest, ScatteredCurvesAreAllAccountedFor) {
  // Random strokes, arcs, circles and degenerate pieces: whatever is recognised, every curve
  // of a region ends in a word or back in entityIds, exactly once.
  ZylTextRecognizer base;
  base.font = std::make_unique<VxDbZylFile>(u16(zylFixture("simplex.zyl")));
  GlyphSet glyphs;
  for (char ch = 'a'; ch <= 'z'; ++ch) {
    VxPdfCluster t;
    t.entityIds =
        draw(*base.font, std::string(1, ch), base.font->above, VxGePoint2d(5000.0 + 40 * (ch - 'a'), 0));
    clusterSignature(t);
    glyphs[static_cast<uint8_t>(ch)] = *t.signature;
  }
  // The fixed seed gives the same engine output in every run, so a failing drawing can be
  // reproduced.
  std::mt19937 random(20261226);
  std::uniform_real_distribution<double> at(0.0, 100.0), size(0.0, 4.0), angle(0.0, 6.3);
  std::vector<VxDbObjectId> ids;
  for (int k = 0; k < 300; ++k) {
    const double x = at(random), y = at(random), s = size(random);
    switch (k % 5) {
      case 0:
        ids.push_back(line(x, y, x + s, y + size(random)));
        break;
      case 1:
        // Start and end coincide, so this stroke has no length and its box no diagonal.
        ids.push_back(line(x, y, x, y));
        break;
      case 2:
        ids.push_back(circle(x, y, s / 2));
        break;
      case 3:
        // The added 0.1 keeps the radius above zero even when s is 0.
        ids.push_back(
            append(std::make_unique<VxDbArc>(VxGePoint3d(x, y, 0), s + 0.1, angle(random), angle(random))));
        break;
      default:
        ids.push_back(polyline({{x, y}, {x + s, y}, {x + s, y + s}}));
        break;
    }
  }
  ASSERT_EQ(prefilterSelection(ids), Vexo::eOk);
  std::vector<std::unique_ptr<TextRegion>> regions;
  ASSERT_EQ(partitionIntoRegions(ids, regions), Vexo::eOk);
  size_t total = 0;
  for (const auto& region : regions) {
    total += region->entityIds.size();
    ZylTextRecognizer r;
    r.font = std::make_unique<VxDbZylFile>(u16(zylFixture("simplex.zyl")));
    r.glyphSet = &glyphs;
    r.entityIds = region->entityIds;
    // The first pass clusters without a measured gap (-1), the second with 1.5. The second starts
    // from what the first left in r.entityIds, while words already found stay in r.words.
    for (int pass = 0; pass < 2; ++pass) {
      r.calibrating = pass == 0;
      r.meanCharGap = pass == 0 ? -1.0 : 1.5;
      clusterSelectedEntities(r);
      for (VxPdfCluster& c : r.clusters) {
        clusterSignature(c);
        GlyphMatch m;
        if (c.charCode == 0 && matchClusterSignature(r, *c.signature, c.extents, {}, 7, m)) {
          c.font = r.font.get();
          applyGlyphMatch(r, c, m);
        }
      }
      groupRecognizedClusters(r);
      groupClustersIntoWords(r, r.words);
      EXPECT_TRUE(r.clusters.empty());
    }
    // Leftovers and word curves are gathered with repeats and compared sorted: for a region of a
    // and b, a lost b gives {a} and a curve used twice gives {a, b, b}, and both differ from {a,
    // b}.
    std::vector<VxDbObjectId> seen = r.entityIds;
    for (const RecognizedWord& w : r.words)
      for (const VxPdfCluster& c : w.clusters)
        seen.insert(seen.end(), c.entityIds.begin(), c.entityIds.end());
    std::vector<VxDbObjectId> expected = region->entityIds;
    std::sort(seen.begin(), seen.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(seen, expected);
  }
  // The loop compares only within a region; this sum shows a curve that the partition itself
  // dropped.
  EXPECT_EQ(total, ids.size());
}

}  // namespace
