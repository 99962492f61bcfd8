// Tests of the recognition of a region font by font: a word drawn with a fixture font becomes
// one multiline text and its curves go, a font that does not pass leaves the drawing as it was,
// a missing font file gives the region up, and best-font mode with one font is first-match.
#include "zyl_recognition_run.h"

#include "zyl_font_cache.h"
#include "zyl_recognition_test_support.h"
#include "zyl_regions.h"
#include "zyl_text_settings.h"

namespace {

class RecognitionRunTest : public SimplexRecogFixture {
protected:
  std::vector<VxDbObjectId> draw(const std::string& text, double height, double x,
                                 const VxString& fontPath = {}) {
    VxDbZylFile font(fontPath.isEmpty() ? simplex.fontPath : fontPath);
    std::vector<VxDbObjectId> ids;
    for (char ch : text) {
      ZylGlyphGeometry g;
      EXPECT_EQ(g.build(height, font, static_cast<uint8_t>(ch), false), 0);
      for (auto& e : g.entities) {
        e->transformBy(VxGeMatrix3d::translation(VxGeVector3d(x, 0, 0)));
        ids.push_back(append(std::move(e)));
      }
      x += g.pen.x;
    }
    return ids;
  }
  VxPdfZylTextSettings settings(std::vector<ZylFontCandidate> fonts, uint32_t threshold, bool best = false) {
    const VxPdfZylText::SettingsDefaults defaults{VxString()};
    auto data = std::make_unique<VxPdfZylTextSettingsData>(VxPdfZylTextSettingsData::fromDefaults(defaults));
    for (ZylFontCandidate& f : fonts) data->fonts.push_back({1, std::move(f)});
    data->threshold = threshold;
    data->setFlag(kZylBestFont, best);
    return VxPdfZylTextSettings(std::move(data));
  }
  std::vector<std::string> mtexts() {
    std::vector<std::string> out;
    VxDbObjectPointer<VxDbBlockTableRecord> space(db->modelSpaceId(), VxDb::kForRead);
    for (const VxDbObjectId& id : space->entityIds()) {
      VxDbObjectPointer<VxDbMText> m(id, VxDb::kForRead);
      if (m) out.push_back(m->contents().toUtf8());
    }
    return out;
  }
  size_t liveCurves(const std::vector<VxDbObjectId>& ids) {
    size_t n = 0;
    for (const VxDbObjectId& id : ids) {
      VxDbObjectPointer<VxDbEntity> e(id, VxDb::kForRead);
      n += static_cast<bool>(e);
    }
    return n;
  }
};

// Words avoid l and I, which simplex draws alike (the lower code, I, would be read).
TEST_F(RecognitionRunTest, AWordDrawnWithTheFontBecomesText) {
  const std::vector<VxDbObjectId> ids = draw("hand", 10.0, 0.0);
  RegionAttempt attempt;
  ASSERT_TRUE(tryFonts(0, ids, settings({simplex}, 95), VxRxResourceInstance(), attempt));
  EXPECT_TRUE(attempt.success);
  EXPECT_EQ(attempt.unconverted, 0);
  EXPECT_EQ(attempt.bestRate, 100.0);
  EXPECT_EQ(attempt.bestName.toUtf8(), "simplex");
  EXPECT_EQ(attempt.createdIds.size(), 1u);
  EXPECT_EQ(mtexts(), std::vector<std::string>{"hand"});
  EXPECT_EQ(liveCurves(ids), 0u);
  EXPECT_EQ(db->numActiveTransactions(), 0);
}

TEST_F(RecognitionRunTest, BestFontModeWithOneFontIsFirstMatch) {
  const std::vector<VxDbObjectId> ids = draw("hand", 10.0, 0.0);
  RegionAttempt attempt;
  ASSERT_TRUE(tryFonts(0, ids, settings({simplex}, 95, true), VxRxResourceInstance(), attempt));
  EXPECT_EQ(mtexts(), std::vector<std::string>{"hand"});
}

TEST_F(RecognitionRunTest, AFontThatFailsLeavesTheDrawingAsItWas) {
  // Curves no glyph resembles: nothing is recognised, the transaction is undone.
  std::vector<VxDbObjectId> ids;
  for (int i = 0; i < 12; ++i) ids.push_back(circle(20.0 * i, 0, 0.5 + i));
  RegionAttempt attempt;
  EXPECT_FALSE(tryFonts(0, ids, settings({simplex}, 95), VxRxResourceInstance(), attempt));
  EXPECT_FALSE(attempt.success);
  EXPECT_TRUE(mtexts().empty());
  EXPECT_EQ(liveCurves(ids), ids.size());
  EXPECT_EQ(db->numActiveTransactions(), 0);
}

TEST_F(RecognitionRunTest, AMissingFontFileGivesTheRegionUp) {
  const std::vector<VxDbObjectId> ids = draw("hand", 10.0, 0.0);
  ZylFontCandidate gone = simplex;
  gone.fontPath = u16(tmp.file("gone.zyl"));
  RegionAttempt attempt;
  EXPECT_FALSE(tryFonts(0, ids, settings({gone, simplex}, 95), VxRxResourceInstance(), attempt));
  EXPECT_TRUE(attempt.message.isEmpty());
  EXPECT_TRUE(mtexts().empty());
  EXPECT_EQ(liveCurves(ids), ids.size());
}

}  // namespace

namespace {

// The calibration check at cluster 10: fewer than 3 of the first 10 matched gives the font up.
TEST_F(RecognitionRunTest, CalibrationGivesUpWhenTooFewOfTheFirstTenMatch) {
  for (const auto& [matched, fails] : std::vector<std::pair<int, bool>>{{2, true}, {3, false}}) {
    ZylTextRecognizer r;
    GlyphSet empty;
    r.glyphSet = &empty;
    r.calibrating = true;
    for (int i = 0; i < 12; ++i) {
      VxPdfCluster c = clusterOf({circle(10.0 * i, 0, 1)});
      c.charCode = i < matched ? 'o' : 0;
      r.clusters.push_back(std::move(c));
    }
    bool failed = false;
    IdentifiedClusters identified;
    EXPECT_EQ(identifyClusters(r, failed, identified), 0);
    EXPECT_EQ(failed, fails) << matched;
    EXPECT_TRUE(identified.empty());
  }
}

}  // namespace

#include "ed/vxed_input.h"
#include "zyl_profile_env.h"
#include "zyl_reports.h"

namespace {

// The whole run over a fresh profile: the built-in fonts are added (simplex and txt are among
// the fixtures), the curves selected with ALL, and the word becomes text.
TEST_F(RecognitionRunTest, ARunOverAFreshProfile) {
  const ScopedProfileEnv profile(tmp.file("profile"));
  const std::vector<VxDbObjectId> ids = draw("hand", 10.0, 0.0);
  VxEdInput::current().setText("ALL\n\n");
  VxPdfZylTextCIP record;
  bool ok = false;
  {
    VxPdfZylText::SettingsManager manager;
    ok = runPdfZylText(record, VxRxResourceInstance(), manager);
  }
  VxEdInput::current().setText("");
  EXPECT_TRUE(ok);
  EXPECT_EQ(record.selectedObjectsCount, static_cast<int32_t>(ids.size()));
  EXPECT_EQ(record.checkedFontsCount, 2);
  EXPECT_EQ(mtexts(), std::vector<std::string>{"hand"});
  EXPECT_TRUE(glyphTemplateCache().empty());
}

}  // namespace

#include <filesystem>

#include "zyl_fixture_fonts.h"
#include "zyl_font_resolver.h"

namespace {

// A font given by its path, from a folder off the search path, with no cache folder yet: the
// run makes the drawing and reads the text; after the file is replaced by another font, the
// run reads text drawn with the new one (the drawing follows the file's content).
TEST_F(RecognitionRunTest, AFontAddedByPathIsTriedWithTheDrawingOfItsContent) {
  namespace fs = std::filesystem;
  const ScopedProfileEnv profile(tmp.file("profile"));
  const std::string cacheHome = tmp.file("fresh-cache");
  setenv("XDG_CACHE_HOME", cacheHome.c_str(), 1);
  fs::create_directories(tmp.file("own"));
  const std::string own = tmp.file("own/myfont.zyl");
  fs::copy_file(zylFixture("simplex.zyl"), own);
  ZylFontCandidate mine;
  ASSERT_TRUE(resolveFontPath(mine, u16(own)));
  EXPECT_EQ(mine.key.fontName.toUtf8(), "myfont");

  std::vector<VxDbObjectId> ids = draw("hand", 10.0, 0.0);
  RegionAttempt attempt;
  EXPECT_TRUE(tryFonts(0, ids, settings({mine}, 95), VxRxResourceInstance(), attempt));
  EXPECT_EQ(mtexts(), std::vector<std::string>{"hand"});
  clearGlyphTemplateCache();

  fs::copy_file(zylFixture("roman.zyl"), own, fs::copy_options::overwrite_existing);
  ids = draw("hand", 10.0, 500.0, u16(zylFixture("roman.zyl")));
  EXPECT_TRUE(tryFonts(0, ids, settings({mine}, 95), VxRxResourceInstance(), attempt));
  EXPECT_EQ(mtexts(), (std::vector<std::string>{"hand", "hand"}));
  EXPECT_EQ(liveCurves(ids), 0u);
}

// A font whose file cannot be reached is named in the output and the drawing stays as it was.
TEST_F(RecognitionRunTest, AFontThatCannotBeReachedIsNamed) {
  const std::vector<VxDbObjectId> ids = draw("hand", 10.0, 0.0);
  ZylFontCandidate gone;
  gone.key = ZylFontKey(VxString(), VxString(u"offline"));
  gone.cacheDrawingPath = u16(tmp.file("pdfFontCache-offline.krt"));
  std::FILE* out = std::tmpfile();
  vxedSetOutputStreams(out, out);
  RegionAttempt attempt;
  EXPECT_FALSE(tryFonts(0, ids, settings({gone}, 95), VxRxResourceInstance(), attempt));
  vxedSetOutputStreams(nullptr, nullptr);
  std::rewind(out);
  char line[256] = {};
  ASSERT_TRUE(std::fgets(line, sizeof line, out));
  std::fclose(out);
  EXPECT_NE(std::string(line).find("ZYL font offline cannot be used"), std::string::npos) << line;
  EXPECT_EQ(liveCurves(ids), ids.size());
}

// A user break at any point of the run leaves the drawing as it was before the run; a run
// the break does not reach completes.
TEST_F(RecognitionRunTest, ABreakAnywhereLeavesTheDrawingAsItWas) {
  size_t completed = 0, cancelled = 0;
  for (int at : {1, 3, 10, 30, 100, 300, 1000, 3000, 100000}) {
    vxdbHostApplicationServices()->setWorkingDatabase(nullptr);
    db = std::make_unique<VxDbDatabase>();
    vxdbHostApplicationServices()->setWorkingDatabase(db.get());
    std::vector<VxDbObjectId> ids = draw("hand", 10.0, 0.0);
    const std::vector<VxDbObjectId> second = draw("bag", 10.0, 1000.0);
    ids.insert(ids.end(), second.begin(), second.end());
    vxedScheduleUserBreak(at);
    RecognitionOutcome outcome;
    recognizeCurves(ids, settings({simplex}, 95), VxRxResourceInstance(), outcome);
    vxedScheduleUserBreak(0);
    while (vxedUserBreakPending()) vxedUsrBrk();
    clearGlyphTemplateCache();
    EXPECT_EQ(db->numActiveTransactions(), 0) << at;
    if (outcome.cancelled) {
      ++cancelled;
      EXPECT_TRUE(mtexts().empty()) << at;
      EXPECT_EQ(liveCurves(ids), ids.size()) << at;
      EXPECT_TRUE(outcome.allCreated.empty()) << at;
    } else {
      ++completed;
      EXPECT_EQ(mtexts().size(), 2u) << at;
    }
  }
  EXPECT_GE(cancelled, 3u);
  EXPECT_GE(completed, 1u);
}

}  // namespace

namespace {

// Best-font mode scores every font: text drawn with one of two similar fonts (the second has
// every other glyph an eighth wider) is given the font it was drawn with, whichever comes first
// in the list.
TEST_F(RecognitionRunTest, BestFontModeNamesTheFontTheTextWasDrawnWith) {
  std::vector<HersheyGlyph> glyphs;
  std::string error;
  ASSERT_TRUE(readJhfFile(std::string(VX_HERSHEY_DIR) + "/rowmans.jhf", glyphs, error)) << error;
  for (size_t i = 0; i < glyphs.size(); i += 2) {
    HersheyGlyph& g = glyphs[i];
    auto widen = [&g](int x) { return g.left + static_cast<int>(std::lround((x - g.left) * 1.12)); };
    for (auto& stroke : g.strokes)
      for (HersheyPoint& p : stroke) p.x = widen(p.x);
    g.right = widen(g.right);
  }
  ZylFontDesc desc;
  ASSERT_TRUE(hersheyFont(glyphs, 1, HersheyEncoding::VectorBytes, "wide", true, desc, error)) << error;
  ZylFontCandidate wide;
  wide.key = ZylFontKey(VxString(), VxString(u"wide"));
  wide.fontPath = u16(tmp.write("wide.zyl", desc));
  wide.cacheDrawingPath = u16(tmp.file("pdfFontCache-wide.krt"));
  const struct {
    ZylFontCandidate* drawnWith;
    std::vector<ZylFontCandidate> order;
  } cases[] = {{&wide, {simplex, wide}}, {&simplex, {wide, simplex}}};
  for (const auto& c : cases) {
    vxdbHostApplicationServices()->setWorkingDatabase(nullptr);
    db = std::make_unique<VxDbDatabase>();
    vxdbHostApplicationServices()->setWorkingDatabase(db.get());
    const std::vector<VxDbObjectId> ids = draw("gauge 42 Drain", 10.0, 0.0, c.drawnWith->fontPath);
    RegionAttempt attempt;
    EXPECT_TRUE(tryFonts(0, ids, settings(c.order, 95, true), VxRxResourceInstance(), attempt));
    EXPECT_EQ(attempt.bestName.toUtf8(), c.drawnWith->key.fontName.toUtf8());
    EXPECT_EQ(mtexts(), std::vector<std::string>{"gauge 42 Drain"});
    clearGlyphTemplateCache();
  }
}

}  // namespace
