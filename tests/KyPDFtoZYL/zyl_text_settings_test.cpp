// Tests of the text recognition's settings object and manager: defaults and the sample-text
// rule, the null behaviour, font additions (append, insert, replace, limit, refused big fonts),
// removals with their cache drawings, and the built-in fonts filling a fresh profile.
#include "zyl_text_settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "rx/vxdb_host_services.h"
#include "rx/vxrx_variables.h"
#include "zyl_font_cache.h"
#include "zyl_font_resolver.h"
#include "zyl_profile_env.h"
#include "zyl_test_support.h"

namespace {

namespace fs = std::filesystem;

// Profile and cache folder in a temporary folder, the fixture fonts on the search path.
class TextSettingsTest : public ::testing::Test {
protected:
  void SetUp() override {
    profile = std::make_unique<ScopedProfileEnv>(tmp.file("profile"));
    services = vxdbHostApplicationServices();
    savedSupport = services->supportFolders();
    services->setSupportFolders({u16(zylFixture(""))});
    VxRxVariablesDictionary::get()->resetToDefaults();
  }
  void TearDown() override {
    services->setSupportFolders(savedSupport);
    profile.reset();
    VxRxVariablesDictionary::get()->resetToDefaults();
  }
  static VxPdfZylTextSettings fresh() {
    const VxPdfZylText::SettingsDefaults defaults(VxString(u"Sample"));
    return std::move(*makeSettingsFromDefaults(defaults));
  }
  static std::string keys(const IVxPdfZylTextSettings& s) {
    std::vector<ZylFontEntry> entries;
    std::string out;
    for (const ZylFontEntry& e : s.getFontEntries(entries))
      out += e.candidate.key.key.toUtf8() + (e.enabled ? "+ " : "- ");
    return out;
  }
  static std::string statuses(const std::vector<FontAdditionResult>& results) {
    std::string out;
    for (const FontAdditionResult& r : results) {
      out += std::to_string(r.status);
      if (auto* g = dynamic_cast<const VxPdfZylText::GenericFailure*>(r.failure.get()))
        out += "@" + std::to_string(g->line);
      else if (dynamic_cast<const VxPdfZylText::AddFontUnsupportedFailure*>(r.failure.get()))
        out += "@unsupported";
      out += " ";
    }
    return out;
  }

  ZylTempFolder tmp;
  std::unique_ptr<ScopedProfileEnv> profile;
  VxDbHostApplicationServices* services = nullptr;
  std::vector<VxString> savedSupport;
};

TEST_F(TextSettingsTest, DefaultsSwitchesAndSampleText) {
  VxPdfZylTextSettings s = fresh();
  EXPECT_FALSE(s.bigFontsAllowed());
  EXPECT_TRUE(s.useCurrentLayer());
  EXPECT_FALSE(s.bestFont());
  EXPECT_EQ(s.fontLimit(), 100u);
  EXPECT_EQ(s.threshold(), 95u);
  EXPECT_FALSE(s.hasFonts());
  EXPECT_EQ(s.sampleText().toUtf8(), "Sample");
  EXPECT_TRUE(s.setSampleText(VxString(u"Mine")));
  EXPECT_EQ(s.sampleText().toUtf8(), "Mine");
  EXPECT_TRUE(s.setSampleText(VxString(u"sample")));  // differs in case: a user text
  EXPECT_EQ(s.data()->userSampleText.toUtf8(), "sample");
  EXPECT_TRUE(s.setSampleText(VxString(u"Sample")));
  EXPECT_TRUE(s.data()->userSampleText.isEmpty());
  EXPECT_TRUE(s.setBigFontsAllowed(true));
  s.setBestFont(true);
  s.setUseCurrentLayer(false);
  s.setThreshold(80);
  EXPECT_EQ(s.data()->flags, 0b101u);

  // A clone is a deep copy.
  std::unique_ptr<VxPdfZylTextSettings> copy = s.clone();
  s.setThreshold(10);
  EXPECT_EQ(copy->threshold(), 80u);
  EXPECT_TRUE(copy->bestFont());
}

TEST_F(TextSettingsTest, WithoutDataEverythingIsNull) {
  VxPdfZylTextSettings empty(nullptr);
  VxPdfZylText::NullSettings null;
  for (IVxPdfZylTextSettings* s :
       {static_cast<IVxPdfZylTextSettings*>(&empty), static_cast<IVxPdfZylTextSettings*>(&null)}) {
    std::vector<FontAdditionResult> results;
    EXPECT_TRUE(s->addFonts(results, {VxString(u"simplex")}, -1, true).empty());
    EXPECT_FALSE(s->hasFonts());
    EXPECT_FALSE(s->setBigFontsAllowed(true));
    EXPECT_FALSE(s->setSampleText(VxString(u"x")));
    EXPECT_TRUE(s->sampleText().isEmpty());
    EXPECT_EQ(s->threshold(), 0u);
    EXPECT_EQ(s->createFontAdditions(results), nullptr);
  }
  EXPECT_EQ(empty.clone()->data(), nullptr);
}

TEST_F(TextSettingsTest, AdditionsAppendInsertReplaceAndFail) {
  VxPdfZylTextSettings s = fresh();
  std::vector<FontAdditionResult> r;
  s.addFonts(r, {VxString(u"simplex")}, -1, false);
  s.addFonts(r, splitFontFileList(VxString(u"simplex; roman")), -1, true);
  EXPECT_EQ(statuses(r), "0 3 0 ");
  // A typed name is resolved to its file, whose name names the font.
  EXPECT_EQ(keys(s), "simplex-?+ roman-?+ ");

  // A batch after the first entry keeps its own order.
  r.clear();
  s.addFonts(r, {VxString(u"txt"), VxString(u"handmade")}, 0, true);
  EXPECT_EQ(statuses(r), "2 2 ");
  EXPECT_EQ(keys(s), "simplex-?+ txt-?+ handmade-?+ roman-?+ ");

  // A font without a file, a big font while big fonts are not allowed, a plain shapes file,
  // a bad index.
  r.clear();
  s.addFonts(r, {VxString(u"nosuchfont"), VxString(u",hershey_big"), VxString(u"markers")}, -1, true);
  s.addFonts(r, {VxString(u"simplex_uni")}, 9, true);
  EXPECT_EQ(statuses(r), "1@141 1@unsupported 1@unsupported 1@66 ");
  s.setBigFontsAllowed(true);
  r.clear();
  s.addFonts(r, {VxString(u",hershey_big")}, -1, true);
  EXPECT_EQ(statuses(r), "0 ");
  EXPECT_EQ(r[0].candidate.key.key.toUtf8(), "txt-hershey_big");

  // The summary of a batch.
  r.clear();
  s.addFonts(r, {VxString(u"roman"), VxString(u"simplex_uni"), VxString(u"nosuchfont")}, 0, true);
  std::unique_ptr<VxPdfZylText::IFontAdditions> sum(s.createFontAdditions(r));
  ZylFontCandidate found;
  EXPECT_TRUE(sum->findReplaced(found, VxString(u"roman-?")));
  EXPECT_EQ(sum->inserted().size(), 1u);
  EXPECT_TRUE(sum->appended().empty());
}

TEST_F(TextSettingsTest, TheFontLimitRefusesEveryFontEvenAReplacement) {
  VxPdfZylTextSettingsData data = fresh().data()[0];
  data.fontLimit = 2;
  VxPdfZylTextSettings s(std::make_unique<VxPdfZylTextSettingsData>(data));
  std::vector<FontAdditionResult> r;
  s.addFonts(r, {VxString(u"simplex"), VxString(u"roman"), VxString(u"txt"), VxString(u"simplex")}, -1, true);
  EXPECT_EQ(statuses(r), "0 0 1@134 1@134 ");
}

TEST_F(TextSettingsTest, CacheDrawingsAreBuiltAndRemovedWithTheirFonts) {
  VxPdfZylTextSettings s = fresh();
  std::vector<FontAdditionResult> r;
  s.addFonts(r, {VxString(u"simplex"), VxString(u"roman")}, -1, true);
  s.buildFontCacheDrawings(r);
  EXPECT_EQ(statuses(r), "0 0 ");
  // One drawing per font, the one a run reads: keyed by the font file's content, and none
  // under the plain cache name.
  EXPECT_EQ(fs::path(r[0].candidate.cacheDrawingPath.toUtf8()).filename(), "pdfFontCache-simplex.krt");
  EXPECT_FALSE(fs::exists(r[0].candidate.cacheDrawingPath.toUtf8()));
  VxString simplexCache;
  ASSERT_TRUE(contentKeyedCachePath(r[0].candidate, simplexCache));
  ASSERT_TRUE(fs::exists(simplexCache.toUtf8()));
  EXPECT_EQ(contentKeyedCacheDrawings(r[0].candidate.cacheDrawingPath), std::vector<VxString>{simplexCache});

  // A drawing that cannot be written takes its font out again.
  VxPdfZylTextSettings t = fresh();
  std::vector<FontAdditionResult> rt;
  t.addFonts(rt, {VxString(u"txt")}, -1, true);
  VxString txtCache;
  ASSERT_TRUE(contentKeyedCachePath(rt[0].candidate, txtCache));
  fs::create_directories(fs::path(txtCache.toUtf8()) / "blocked");
  t.buildFontCacheDrawings(rt);
  EXPECT_EQ(statuses(rt), "1@84 ");
  EXPECT_FALSE(t.hasFonts());

  std::vector<FontRemovalResult> removed;
  s.deleteFontCacheDrawings(
      removed, {ZylFontKey(VxString(), VxString(u"simplex")), ZylFontKey(VxString(), VxString(u"txt"))});
  ASSERT_EQ(removed.size(), 2u);
  EXPECT_EQ(removed[0].status, FontRemovalResult::kHandled);
  EXPECT_EQ(removed[1].status, FontRemovalResult::kNoEntry);
  EXPECT_FALSE(fs::exists(simplexCache.toUtf8()));
  EXPECT_EQ(keys(s), "simplex-?+ roman-?+ ");  // entries stay until removed
  s.removeFontEntries(removed);
  EXPECT_EQ(keys(s), "roman-?+ ");
  std::unique_ptr<VxPdfZylText::IFontRemovals> gone(s.createFontRemovals(removed));
  EXPECT_EQ(gone->removed(), std::set<VxString>{VxString(u"simplex-?")});
}

TEST_F(TextSettingsTest, AFreshProfileGetsTheBuiltInFontsOnce) {
  {
    VxPdfZylText::SettingsManager manager;
    EXPECT_FALSE(manager.getSettings().hasFonts());
    EXPECT_EQ(manager.getSettings().threshold(), 95u);
    // Of the eight built-in fonts the fixtures have simplex and txt.
    EXPECT_TRUE(addDefaultZylFonts(manager));
    EXPECT_EQ(keys(manager.getSettings()), "simplex-?+ txt-?+ ");
    EXPECT_FALSE(addDefaultZylFonts(manager));
    manager.getSettings().setThreshold(80);
    manager.getSettings().setSampleText(VxString(u"Text of mine"));
    EXPECT_TRUE(manager.save());
  }
  VxPdfZylText::SettingsManager again;
  IVxPdfZylTextSettings& s = again.getSettings();
  EXPECT_EQ(keys(s), "simplex-?+ txt-?+ ");
  EXPECT_EQ(s.threshold(), 80u);
  EXPECT_EQ(s.sampleText().toUtf8(), "Text of mine");
  std::vector<VxString> names;
  getCandidateFontNames(s, names);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[1].toUtf8(), "txt");
}

}  // namespace
