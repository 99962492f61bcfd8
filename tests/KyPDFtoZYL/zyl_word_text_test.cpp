// Tests of word text and the pass body: escapes, spaces from the gaps between characters,
// width factor, location on the baseline, layer choice, text styles, the calibration gap, the
// dissolving of overlapping words and the commit against the threshold.
#include "zyl_word_text.h"

#include "zyl_identify.h"
#include "zyl_recognition_test_support.h"

namespace {

class WordTextTest : public RecogFixture {
protected:
  void SetUp() override {
    RecogFixture::SetUp();
    r.font = std::make_unique<VxDbZylFile>(u16(zylFixture("simplex.zyl")));
    ASSERT_FALSE(r.font->shapes.empty());
    space = r.font->spaceAdvance * height / r.font->above;
  }
  // Draws the characters from x on the baseline y, with `extra` added after each advance;
  // returns the identified clusters.
  std::vector<VxPdfCluster> lay(const std::u16string& text, double x, double y = 0.0,
                                const std::vector<double>& extra = {}, double aspect = -1.0) {
    std::vector<VxPdfCluster> out;
    for (size_t i = 0; i < text.size(); ++i) {
      ZylGlyphGeometry g;
      EXPECT_EQ(g.build(height, *r.font, text[i], false), 0);
      std::vector<VxDbObjectId> ids;
      for (auto& e : g.entities) {
        e->transformBy(VxGeMatrix3d::translation(VxGeVector3d(x, y, 0)));
        ids.push_back(append(std::move(e)));
      }
      x += g.pen.x + (i < extra.size() ? extra[i] : 0.0);
      VxPdfCluster c = clusterOf(ids);
      c.font = r.font.get();
      applyGlyphMatch(r, c, GlyphMatch{text[i], aspect, 0});
      out.push_back(std::move(c));
    }
    return out;
  }
  RecognizedWord word(std::vector<VxPdfCluster> clusters) {
    RecognizedWord w;
    w.clusters = std::move(clusters);
    return w;
  }
  std::string contents(const RecognizedWord& w) {
    std::unique_ptr<VxDbMText> m;
    EXPECT_EQ(makeWordText(r, w, m), 0);
    return m ? m->contents().toUtf8() : "<none>";
  }

  ZylTextRecognizer r;
  double height = 10.0;
  double space = 0.0;
};

TEST_F(WordTextTest, EscapesAndSpacesFromTheGaps) {
  EXPECT_EQ(contents(word(lay(u"a{b}\\", 0))), "a\\{b\\}\\\\");
  const struct {
    double extraSpaces;
    const char* text;
  } cases[] = {{0.0, "ab"}, {0.49, "ab"}, {0.51, "a b"}, {1.0, "a b"}, {2.4, "a  b"}};
  double x = 0;
  for (const auto& c : cases) {
    x += 1000;
    EXPECT_EQ(contents(word(lay(u"ab", x, 0, {c.extraSpaces * space}))), c.text) << c.extraSpaces;
  }
}

TEST_F(WordTextTest, WidthFactorHeightAndLocation) {
  EXPECT_EQ(contents(word(lay(u"ab", 0, 0, {}, 1.03))), "{\\W1.030000;ab}");
  EXPECT_EQ(contents(word(lay(u"ab", 100, 0, {}, 1.02))), "ab");
  std::vector<VxPdfCluster> half = lay(u"ab", 200, 0, {}, 1.5);
  half[1].aspectRatio = -1.0;  // only half of them: no factor
  EXPECT_EQ(contents(word(half)), "ab");

  std::unique_ptr<VxDbMText> m;
  ASSERT_EQ(makeWordText(r, word(lay(u"Hx", 300, 50)), m), 0);
  EXPECT_NEAR(m->textHeight(), height, 1e-6);
  EXPECT_NEAR(m->location().y, 50.0, 1e-6);
  EXPECT_EQ(m->attachment(), 7);

  // An apostrophe alone: its box is extended down to the baseline.
  m.reset();
  ASSERT_EQ(makeWordText(r, word(lay(u"'", 400, 20)), m), 0);
  EXPECT_NEAR(m->location().y, 20.0, 1e-6);
}

TEST_F(WordTextTest, LayerStyleAndFailures) {
  VxDbObjectId layer;
  {
    VxDbObjectPointer<VxDbLayerTable> table(db->layerTableId(), VxDb::kForWrite);
    auto rec = std::make_unique<VxDbLayerTableRecord>();
    rec->setName(VxString(u"Curves"));
    VxDbLayerTableRecord* raw = rec.get();
    std::unique_ptr<VxDbSymbolTableRecord> base = std::move(rec);
    ASSERT_EQ(table->add(layer, base), Vexo::eOk);
    raw->close();
  }
  std::vector<VxPdfCluster> cs = lay(u"ab", 0);
  {
    VxDbObjectPointer<VxDbEntity> e(cs[0].entityIds[0], VxDb::kForWrite);
    e->setLayer(layer);
  }
  std::unique_ptr<VxDbMText> m;
  r.useCurrentLayer = false;
  ASSERT_EQ(makeWordText(r, word(cs), m), 0);
  EXPECT_EQ(m->layer().toUtf8(), "Curves");
  r.useCurrentLayer = true;
  ASSERT_EQ(makeWordText(r, word(cs), m), 0);
  EXPECT_EQ(m->layer().toUtf8(), "0");
  VxDbObjectPointer<VxDbTextStyleTableRecord> style(m->textStyle(), VxDb::kForRead);
  ASSERT_TRUE(style);
  EXPECT_EQ(style->getName().toUtf8(), "simplex.zyl");

  // A shape-file style of that name is not taken.
  VxDbObjectId standard;
  ASSERT_EQ(VxDbSymbolUtilities::getTextStyleStandardId(standard, db.get()), Vexo::eOk);
  VxDbObjectId id = standard;
  findOrAddTextStyle(u16(zylFixture("simplex.zyl")), VxString(u"simplex.zyl"), db.get(), id);
  EXPECT_EQ(id, m->textStyle());

  // A font whose file is gone: nothing made.
  r.font->path = u16(zylFixture("gone.zyl"));
  m.reset();
  EXPECT_EQ(makeWordText(r, word(cs), m), 3);
  EXPECT_EQ(m, nullptr);

  vxedScheduleUserBreak(1);
  EXPECT_EQ(makeWordText(r, word(cs), m), kZylUserBreak);
  EXPECT_TRUE(r.aborted);
}

TEST_F(WordTextTest, CalibrationMeasuresTheMeanGap) {
  r.calibrating = true;
  std::unique_ptr<VxDbMText> m;
  std::vector<VxPdfCluster> cs = lay(u"ab", 0);
  ASSERT_EQ(makeWordText(r, word(cs), m), 0);
  EXPECT_EQ(m, nullptr);
  EXPECT_NEAR(r.meanCharGap, cs[1].extents.minPoint().x - cs[0].extents.maxPoint().x, 1e-9);
  ASSERT_EQ(makeWordText(r, word(lay(u"a", 100)), m), 0);
  EXPECT_EQ(r.meanCharGap, -1.0);
}

TEST_F(WordTextTest, PassOneKeepsTheCharactersOfWordsThatDoNotOverlap) {
  r.calibrating = true;
  for (VxPdfCluster& c : lay(u"hello", 0)) r.clusters.push_back(std::move(c));
  for (VxPdfCluster& c : lay(u"ab", 0, -100)) r.clusters.push_back(std::move(c));
  EXPECT_FALSE(matchAndCreateText(r));
  EXPECT_TRUE(r.words.empty());
  EXPECT_EQ(r.clusters.size(), 7u);
  EXPECT_TRUE(r.entityIds.empty());
  EXPECT_GT(r.meanCharGap, 0.0);  // measured on hello, the largest word
  for (const VxPdfCluster& c : r.clusters) EXPECT_NE(c.charCode, 0);
}

// The commit rates the region over its text: a stroke the font could not read on the word's
// line counts against it, lines and shapes elsewhere in the region do not.
TEST_F(WordTextTest, PassThreeCommitsOnlyAtTheThreshold) {
  for (const auto& [besideText, commits] : std::vector<std::pair<bool, bool>>{{true, false}, {false, true}}) {
    ZylTextRecognizer pass;
    pass.font = std::make_unique<VxDbZylFile>(r.font->path);
    pass.committing = true;
    pass.threshold = 0.95;
    const double x = besideText ? 0.0 : 10000.0;
    pass.clusters = lay(u"hello", x);
    pass.regionEntityCount = 20;
    // A short stroke just right of the word, or far from it.
    const double at = besideText ? 40.0 : 5000.0;
    pass.entityIds.push_back(line(at, 2, at + 3, 5));
    pass.entityIds.push_back(line(at, 2000, at + 500, 2500));  // a long line near nothing
    EXPECT_EQ(matchAndCreateText(pass), commits) << besideText;
    EXPECT_EQ(pass.createdIds.size(), commits ? 1u : 0u);
    EXPECT_EQ(pass.eraseIds.empty(), !commits);
    EXPECT_EQ(pass.textRate < 0.95, !commits);
    if (commits) {
      VxDbObjectPointer<VxDbMText> m(pass.createdIds[0], VxDb::kForRead);
      ASSERT_TRUE(m);
      EXPECT_EQ(m->contents().toUtf8(), "hello");
    } else {
      EXPECT_EQ(pass.entityIds.size(), 2u + 6u);  // the word's curves went back
    }
  }
}

// A lone character, or a run of single strokes (a frame's lines read as I I I), is not text by
// itself; beside text of its height it is.
TEST_F(WordTextTest, ALoneShapeNeedsTextOfItsHeightBesideIt) {
  auto commit = [&](std::vector<std::vector<VxPdfCluster>> words) {
    ZylTextRecognizer pass;
    pass.font = std::make_unique<VxDbZylFile>(r.font->path);
    pass.committing = true;
    pass.threshold = 0.95;
    for (auto& w : words)
      for (VxPdfCluster& c : w) pass.clusters.push_back(std::move(c));
    matchAndCreateText(pass);
    return pass.createdIds.size();
  };
  EXPECT_EQ(commit({lay(u"o", 0)}), 0u);
  EXPECT_EQ(commit({lay(u"I", 0), lay(u"I", 15), lay(u"I", 30)}), 0u);
  EXPECT_EQ(commit({lay(u"o", 0), lay(u"hand", 0, -100)}), 2u);
  height = 50.0;
  std::vector<VxPdfCluster> tall = lay(u"o", 0);
  height = 10.0;
  EXPECT_EQ(commit({std::move(tall), lay(u"hand", 0, -200)}), 1u);
}

// The height passes 2 and 3 cluster with is the typical one: a tall outlier does not set it.
TEST_F(WordTextTest, AnOutlierDoesNotSetTheReferenceHeight) {
  std::vector<RecognizedWord> words;
  for (int k = 0; k < 3; ++k) {
    RecognizedWord w;
    w.clusters = lay(u"ab", 0, -50.0 * k);
    w.charHeight = 10.0;
    words.push_back(std::move(w));
  }
  RecognizedWord stroke;
  stroke.clusters = {clusterOf({line(500, 0, 500, 360)})};
  stroke.charHeight = 360.0;
  words.push_back(stroke);
  EXPECT_DOUBLE_EQ(typicalCharacterHeight(words, 0.0), 10.0);
  EXPECT_DOUBLE_EQ(typicalCharacterHeight({stroke}, 0.0), 360.0);
  EXPECT_DOUBLE_EQ(typicalCharacterHeight({}, 7.0), 7.0);
}

}  // namespace
