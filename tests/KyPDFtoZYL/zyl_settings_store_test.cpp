// Tests of the text recognition's settings store: the registry key path, the font list read
// and written as FontNameMRU/FontEnabled pairs, the sample text, and the switches and threshold
// in system variables.
#include "zyl_settings_store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "ed/vxed_registry.h"
#include "rx/vxdb_host_services.h"
#include "rx/vxrx_variables.h"
#include "zyl_font_resolver.h"
#include "zyl_settings_data.h"
#include "zyl_test_support.h"

namespace {

namespace fs = std::filesystem;

// Profile, cache and fonts in a temporary folder; variables at their defaults.
class SettingsStoreTest : public ::testing::Test {
protected:
  // Runs from the initializer of made, before SetUp, because the filer must be built with the
  // variables already pointing to the temporary folder. A variable that was not set is saved as
  // nullopt rather than as an empty string, so that TearDown can unset it again.
  void SetUpEnvironment() {
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
      const char* v = std::getenv(name);
      saved.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
    }
    setenv("HOME", tmp.file("home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", tmp.file("config").c_str(), 1);
    setenv("XDG_CACHE_HOME", tmp.file("cache").c_str(), 1);
    // An ofstream does not create folders, so without this makeCache would silently write nothing.
    fs::create_directories(tmp.file("cache/vexo"));
  }
  // The support folders and system variables belong to the process, not to the fixture. The
  // folders are saved and replaced so that font names resolve to the fixture fonts, and the
  // variables are reset here and in TearDown so that a threshold or switch set by one test can't
  // reach the next.
  void SetUp() override {
    services = vxdbHostApplicationServices();
    savedSupport = services->supportFolders();
    services->setSupportFolders({u16(zylFixture(""))});
    VxRxVariablesDictionary::get()->resetToDefaults();
  }
  void TearDown() override {
    services->setSupportFolders(savedSupport);
    for (const auto& [name, value] : saved) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
    VxRxVariablesDictionary::get()->resetToDefaults();
  }
  // The content is no real drawing: these tests depend only on a file of that name being there.
  void makeCache(const std::string& name) { std::ofstream(tmp.file("cache/vexo/" + name)) << "cache"; }
  // Writes slot n as the store keeps it: the text is the font, a comma and the big font, with
  // either side allowed to be empty, and the enabled switch is a separate value of the same
  // number.
  void store(uint32_t n, const std::string& pair, bool enabled = true) {
    ASSERT_TRUE(writeRegistryString(filer.keyPath(), VxString::format(u"FontNameMRU%u", n), u16(pair)));
    ASSERT_TRUE(writeRegistryDword(filer.keyPath(), VxString::format(u"FontEnabled%u", n), enabled));
  }
  // Gives each entry as its key plus + for enabled or - for disabled, in list order. A font
  // without a big font has ? in its key, so an enabled simplex reads "simplex-?+".
  std::vector<std::string> keysRead(uint32_t limit = 100) {
    std::vector<ZylFontEntry> list;
    EXPECT_TRUE(in.fonts(list, limit));
    std::vector<std::string> keys;
    for (const ZylFontEntry& e : list) keys.push_back(e.candidate.key.key.toUtf8() + (e.enabled ? "+" : "-"));
    return keys;
  }

  // Members are built in the order they are declared. tmp and saved must stay above made, whose
  // initializer uses both, and the three references below must stay after it because they bind to
  // the object it makes.
  ZylTempFolder tmp;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
  VxDbHostApplicationServices* services = nullptr;
  std::vector<VxString> savedSupport;
  // Made after the profile moved to the temporary folder.
  std::unique_ptr<VxPdfZylText::SettingsFiler> made = [this] {
    SetUpEnvironment();
    return std::make_unique<VxPdfZylText::SettingsFiler>();
  }();
  VxPdfZylText::SettingsFiler& filer = *made;
  VxPdfZylText::ISettingsReader& in = filer;
  VxPdfZylText::ISettingsWriter& out = filer;
};

// With no current profile the dialog's key sits directly under Profiles. Once the Profiles key
// names Work under the empty value name, the path gains that profile and a Dialogs level.
TEST_F(SettingsStoreTest, KeyPathFollowsTheCurrentProfile) {
  const std::string root = VxString(kVxProductRegistryRoot).toUtf8();
  VxString path;
  ASSERT_TRUE(getZylTextSettingsKey(path, u"PDFZYLTEXTSETTINGS"));
  EXPECT_EQ(path.toUtf8(), root + "\\Profiles\\PDFZYLTEXTSETTINGS");
  ASSERT_TRUE(
      writeRegistryString(VxString(kVxProductRegistryRoot) + VxString(u"\\Profiles"), VxString(), u"Work"));
  ASSERT_TRUE(getZylTextSettingsKey(path, u"PDFZYLTEXTSETTINGS"));
  EXPECT_EQ(path.toUtf8(), root + "\\Profiles\\Work\\Dialogs\\PDFZYLTEXTSETTINGS");
}

// Covers the two ways a slot can fail: a bad pair is skipped and reading goes on, while a missing
// value ends the list. Slots 0, 1 and 4 survive, and in slot 1 the empty font name resolves to
// txt.
TEST_F(SettingsStoreTest, StoredPairsResolveAndBadOnesAreDropped) {
  makeCache("pdfFontCache-simplex.krt");
  makeCache("pdfFontCache-txt$-$hershey_big.krt");
  store(0, "simplex,");
  store(1, ",hershey_big", false);
  store(2, "a,b,c");          // two commas: skipped
  store(3, "roman");          // no comma: skipped
  store(4, "roman,");         // no cache drawing yet: kept (the run makes it)
  store(5, "markers,");       // a plain shape file: dropped
  store(6, "simplex,roman");  // the big font is no big font: dropped
  store(8, "simplex,");       // after the gap at 7: never read
  EXPECT_EQ(keysRead(), (std::vector<std::string>{"simplex-?+", "txt-hershey_big-", "roman-?+"}));
  // The limit cuts a list that would otherwise give three entries.
  EXPECT_EQ(keysRead(1), (std::vector<std::string>{"simplex-?+"}));

  // A missing FontEnabled value ends the list too.
  ASSERT_TRUE(deleteRegistryValue(filer.keyPath(), u"FontEnabled1"));
  // FontNameMRU1 is still stored, but without its switch reading stops there, so the good entry in
  // slot 4 is lost as well.
  EXPECT_EQ(keysRead(), (std::vector<std::string>{"simplex-?+"}));
}

// Slots 3 to 99 are empty, so this also shows that deleting does not stop at a gap as reading
// does. The limit counts as a slot number: with 100, slot 100 is deleted and slot 101 stays.
TEST_F(SettingsStoreTest, WritingTwoFontsDeletesTheRestUpToTheLimit) {
  store(2, "old,");
  store(100, "old,");
  store(101, "kept,");
  std::vector<ZylFontEntry> list(2);
  list[0].enabled = 1;
  list[0].candidate.key = ZylFontKey(VxString(), u"simplex");
  // ZylFontKey takes the big font first, while the stored pair has the font first, hence
  // "txt,hershey_big" below. The switch is left at its default, which must be stored as disabled.
  list[1].candidate.key = ZylFontKey(u"hershey_big", u"txt");
  ASSERT_TRUE(out.fonts(list, 100));
  VxString text;
  bool enabled = false;
  EXPECT_TRUE(readRegistryString(filer.keyPath(), u"FontNameMRU0", text));
  EXPECT_EQ(text.toUtf8(), "simplex,");
  EXPECT_TRUE(readRegistryString(filer.keyPath(), u"FontNameMRU1", text));
  EXPECT_EQ(text.toUtf8(), "txt,hershey_big");
  EXPECT_TRUE(readRegistryDword(filer.keyPath(), u"FontEnabled1", enabled));
  EXPECT_FALSE(enabled);
  EXPECT_FALSE(readRegistryString(filer.keyPath(), u"FontNameMRU2", text));
  EXPECT_FALSE(readRegistryString(filer.keyPath(), u"FontNameMRU100", text));
  EXPECT_TRUE(readRegistryString(filer.keyPath(), u"FontNameMRU101", text));

  // With limit 1 only the first entry is written.
  ASSERT_TRUE(out.fonts(list, 1));
  // Slot 1 was filled by the write before, so the shorter write has to remove it and not just
  // leave it out.
  EXPECT_FALSE(readRegistryString(filer.keyPath(), u"FontNameMRU1", text));
}

TEST_F(SettingsStoreTest, SampleTextAndVariables) {
  VxString text(u"unchanged");
  // A failed read leaves the caller's text as it was, so a default put there beforehand survives.
  EXPECT_FALSE(in.sampleText(text));
  EXPECT_EQ(text.toUtf8(), "unchanged");
  EXPECT_TRUE(out.sampleText(VxString(u"Hello")));
  EXPECT_TRUE(in.sampleText(text));
  EXPECT_EQ(text.toUtf8(), "Hello");
  // Writing an empty text removes the value instead of storing an empty one.
  EXPECT_TRUE(out.sampleText(VxString()));
  EXPECT_FALSE(readRegistryString(filer.keyPath(), u"SampleText", text));

  uint32_t threshold = 0;
  ASSERT_TRUE(in.threshold(threshold));
  // 95 is what a reset variable gives, as nothing has been written yet.
  EXPECT_EQ(threshold, 95u);
  ASSERT_TRUE(out.threshold(80u));
  ASSERT_TRUE(in.threshold(threshold));
  EXPECT_EQ(threshold, 80u);
  bool flag = false;
  ASSERT_TRUE(out.useCurrentLayer(true));
  ASSERT_TRUE(in.useCurrentLayer(flag));
  EXPECT_TRUE(flag);
  ASSERT_TRUE(out.bestFont(false));
  ASSERT_TRUE(in.bestFont(flag));
  EXPECT_FALSE(flag);
  // A threshold outside 0..100 is not taken.
  for (int16_t bad : {-5, 101, 32767}) {
    // The variable itself accepts these numbers; it is the reader that refuses them. The 7 set
    // before each read shows that a refused value does not touch the output.
    ASSERT_EQ(setShortSystemVariable(u"PDFZYLTHRESHOLD", bad), Vexo::eOk);
    threshold = 7;
    EXPECT_FALSE(in.threshold(threshold)) << bad;
    EXPECT_EQ(threshold, 7u);
  }
  EXPECT_EQ(setShortSystemVariable(u"NOSUCHVARIABLE", 1), Vexo::eMissingPrerequisite);
  EXPECT_FALSE(deleteRegistryValue(VxString(), u"SampleText"));
}

// Fixes the order and the enabled state of the built-in fonts, then checks which entries lose
// their place for want of a cache drawing.
TEST_F(SettingsStoreTest, BuiltInFontsAndEntriesWithoutCacheDrawings) {
  std::string names;
  for (const BuiltInZylFont& f : builtInZylFonts)
    names += VxString(f.fontName).toUtf8() + (f.enabled ? "+ " : "- ");
  EXPECT_EQ(names, "simplex+ romans- txt+ romand- romanc- complex- romant- isocp+ ");

  // A font keeps its entry with a drawing made for any content of its file, or with the
  // drawing under the plain cache name that older profiles have.
  makeCache("present.krt");
  // For an entry whose path is keyed.krt, a file with a dash and 16 hex digits after the name
  // counts as its drawing. The four digits of short-0123.krt are too few, so the entry for
  // short.krt goes.
  makeCache("keyed-0123456789abcdef.krt");
  makeCache("short-0123.krt");
  std::vector<ZylFontEntry> list(5);
  list[0].candidate.cacheDrawingPath = u16(tmp.file("cache/vexo/missing.krt"));
  list[1].candidate.cacheDrawingPath = u16(tmp.file("cache/vexo/present.krt"));
  list[2].candidate.key = ZylFontKey(VxString(), u"nocache");
  list[3].candidate.cacheDrawingPath = u16(tmp.file("cache/vexo/keyed.krt"));
  list[4].candidate.cacheDrawingPath = u16(tmp.file("cache/vexo/short.krt"));
  // The entries for missing.krt and short.krt are removed. The one with only a key and no drawing
  // path stays, and the rest keep their order, so the old indices 1, 2 and 3 become 0, 1 and 2.
  EXPECT_EQ(removeEntriesWithoutCacheDrawing(list), 2u);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[1].candidate.key.fontName.toUtf8(), "nocache");
  EXPECT_EQ(list[2].candidate.cacheDrawingPath.toUtf8(), tmp.file("cache/vexo/keyed.krt"));
}

// Each setting is changed from its default before saving, and the second object starts from the
// same defaults. A value that was not written or not read back would therefore show up as the
// default.
TEST_F(SettingsStoreTest, SettingsRoundTripThroughTheStore) {
  makeCache("pdfFontCache-simplex.krt");
  const VxPdfZylText::SettingsDefaults defaults(u"Sample");
  VxPdfZylTextSettingsData d = VxPdfZylTextSettingsData::fromDefaults(defaults);
  EXPECT_EQ(d.flags, uint32_t(kZylUseCurrentLayer));
  EXPECT_EQ(d.fontLimit, 100u);
  EXPECT_EQ(d.threshold, 95u);
  EXPECT_EQ(d.sampleText().toUtf8(), "Sample");
  ZylFontCandidate simplex;
  ASSERT_TRUE(resolveFontKey(simplex, u"simplex", VxString()));
  d.fonts = {{1, simplex}};
  d.setFlag(kZylUseCurrentLayer, false);
  d.setFlag(kZylBestFont, true);
  d.setSampleText(u"Other");
  d.threshold = 80;
  ASSERT_TRUE(d.writeTo(out));

  VxPdfZylTextSettingsData back = VxPdfZylTextSettingsData::fromDefaults(defaults);
  ASSERT_TRUE(back.readFrom(in));
  ASSERT_EQ(back.fonts.size(), 1u);
  EXPECT_EQ(back.fonts[0].candidate.key.key.toUtf8(), "simplex-?");
  EXPECT_EQ(back.flags, uint32_t(kZylBestFont));
  EXPECT_EQ(back.sampleText().toUtf8(), "Other");
  EXPECT_EQ(back.threshold, 80u);

  // The default sample text is not stored: SampleText goes at the next save.
  back.setSampleText(u"Sample");
  // A text equal to the default is held as an empty user text, and writing that deletes the
  // "Other" stored above.
  EXPECT_TRUE(back.userSampleText.isEmpty());
  ASSERT_TRUE(back.writeTo(out));
  VxString text;
  EXPECT_FALSE(readRegistryString(filer.keyPath(), u"SampleText", text));
}

// A writer whose best-font switch cannot be written.
struct FailingWriter : VxPdfZylText::ISettingsWriter {
  std::vector<std::string> calls;
  // The comma operator notes the call first and then yields the result, so a call that reports
  // failure is recorded too.
  bool fonts(const std::vector<ZylFontEntry>&, uint32_t) override { return calls.push_back("fonts"), true; }
  bool useCurrentLayer(bool) override { return calls.push_back("layer"), true; }
  bool bestFont(bool) override { return calls.push_back("best"), false; }
  bool sampleText(const VxString&) override { return calls.push_back("sample"), true; }
  bool threshold(uint32_t) override { return calls.push_back("threshold"), true; }
};

// Fixes the order of writing: fonts, current layer, best font, sample text and threshold, the last
// two not being reached here. After a failure writeTo returns false without calling the writer
// again, so what was written before it stays.
TEST(SettingsDataTest, WritingStopsAtTheFirstFailure) {
  const VxPdfZylText::SettingsDefaults defaults(VxString{});
  const VxPdfZylTextSettingsData d = VxPdfZylTextSettingsData::fromDefaults(defaults);
  FailingWriter w;
  EXPECT_FALSE(d.writeTo(w));
  EXPECT_EQ(w.calls, (std::vector<std::string>{"fonts", "layer", "best"}));
}

}  // namespace
