// Tests of the text recognition commands: "-PDFZYLTEXT" driven from a script over a word drawn
// in a fixture font, the keyword roads of the settings prompters, the message fallback and the
// settings-time share of "PDFZYLTEXT".
#include "zyl_commands.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "ed/vxed_input.h"
#include "ed/vxed_output.h"
#include "rx/vxrx_dynamic_linker.h"
#include "vxtvq_frame.h"
#include "zyl_font_cache.h"
#include "zyl_glyph_geometry.h"
#include "zyl_profile_env.h"
#include "zyl_recognition_test_support.h"
#include "zyl_text_settings.h"

namespace {

// Fixture for driving the commands without a user. Typed answers go in through VxEdInput, and
// results are read back from the variables dictionary, a newly built SettingsManager or the MTexts
// of the drawing. The input text, the glyph template cache and the support folders outlive a
// single test, so TearDown clears or restores them; a new test that changes other shared state has
// to put it back itself.
class ZylCommandsTest : public RecogFixture {
protected:
  void SetUp() override {
    RecogFixture::SetUp();
    profile = std::make_unique<ScopedProfileEnv>(tmp.file("profile"));
    services = vxdbHostApplicationServices();
    savedSupport = services->supportFolders();
    services->setSupportFolders({u16(zylFixture(""))});
  }
  void TearDown() override {
    VxEdInput::current().setText("");
    clearGlyphTemplateCache();
    services->setSupportFolders(savedSupport);
    // Released while tmp still exists, because the profile lies inside that folder.
    profile.reset();
    RecogFixture::TearDown();
  }
  // Builds the glyphs at the origin, shifts them by the pen position reached so far and appends
  // them to the drawing. The returned ids follow the text from left to right.
  std::vector<VxDbObjectId> draw(const std::string& text, double height) {
    VxDbZylFile font(u16(zylFixture("simplex.zyl")));
    std::vector<VxDbObjectId> ids;
    double x = 0;
    for (char ch : text) {
      ZylGlyphGeometry g;
      // The cast to uint8_t comes first because char may be signed: byte 0xE9 would otherwise
      // become -23 instead of code 233.
      EXPECT_EQ(g.build(height, font, static_cast<uint8_t>(ch), false), 0);
      for (auto& e : g.entities) {
        e->transformBy(VxGeMatrix3d::translation(VxGeVector3d(x, 0, 0)));
        ids.push_back(append(std::move(e)));
      }
      // Added after the glyph is placed, so the first glyph stays at x = 0 and the next one starts
      // where this one's pen ended.
      x += g.pen.x;
    }
    return ids;
  }
  std::vector<std::string> mtexts() {
    std::vector<std::string> out;
    VxDbObjectPointer<VxDbBlockTableRecord> space(db->modelSpaceId(), VxDb::kForRead);
    for (const VxDbObjectId& id : space->entityIds()) {
      // Entities of another kind leave the pointer null and are skipped, so the drawn strokes do
      // not show up in the result.
      VxDbObjectPointer<VxDbMText> m(id, VxDb::kForRead);
      if (m) out.push_back(m->contents().toUtf8());
    }
    return out;
  }
  // The -1 fallback differs from the values expected in these tests, so a missing variable cannot
  // pass for 0.
  short var(const char16_t* name) { return VxRxVariablesDictionary::get()->getInt16(name, -1); }
  // Runs the settings loop over the scripted answers.
  void settingsLoop(const std::string& answers,
                    const VxRxResourceInstance& resource = VxRxResourceInstance()) {
    // A newline ends an answer and an empty line is Enter. "Layer\nCurrent\n\n" chooses Layer,
    // answers Current, then leaves the loop with Enter.
    VxEdInput::current().setText(answers);
    VxPdfZylText::SettingsManager manager;
    SettingsPrompter prompter(resource, manager);
    runSettingsPrompts(prompter);
  }

  ZylTempFolder tmp;
  std::unique_ptr<ScopedProfileEnv> profile;
  VxDbHostApplicationServices* services = nullptr;
  std::vector<VxString> savedSupport;
};

// Words avoid l and I, which simplex draws alike.
TEST_F(ZylCommandsTest, TheCommandLineVariantTurnsADrawnWordIntoText) {
  draw("hand", 10.0);
  VxEdInput::current().setText("ALL\n\n");
  VxPdfZylText::pdfZylTextCLI();
  EXPECT_EQ(mtexts(), std::vector<std::string>{"hand"});
}

TEST_F(ZylCommandsTest, TheDialogVariantWithoutTheDialogRunsWithTheStoredSettings) {
  draw("hand", 10.0);
  // Set to 1 first, so that the 0 checked at the end must come from the command.
  VxRxVariablesDictionary::get()->setInt16(u"PDFZYLTEXTSETTINGS", 1);
  VxEdInput::current().setText("ALL\n\n");
  VxPdfZylText::pdfZylTextCommand();
  EXPECT_EQ(mtexts(), std::vector<std::string>{"hand"});
  EXPECT_EQ(var(u"PDFZYLTEXTSETTINGS"), 0);  // a one-shot switch
}

TEST_F(ZylCommandsTest, ThresholdThenEnterEndsTheSettingsLoop) {
  settingsLoop("Threshold\n80\n\nLayer\nGeometry\n");
  EXPECT_EQ(var(u"PDFZYLTHRESHOLD"), 80);
  EXPECT_EQ(var(u"PDFZYLLAYER"), 0);  // never asked: Enter ended the loop
  // A second manager shows that the threshold was stored, not merely held by the one the loop
  // used.
  VxPdfZylText::SettingsManager reread;
  EXPECT_EQ(reread.getSettings().threshold(), 80u);
}

TEST_F(ZylCommandsTest, KeywordAnswersSetTheirVariables) {
  struct Case {
    const char* answers;
    const char16_t* variable;
    short expected;
  } cases[] = {
      {"Layer\nCurrent\n\n", u"PDFZYLLAYER", 1},  {"Layer\nc\n\n", u"PDFZYLLAYER", 1},
      {"Layer\nGeometry\n\n", u"PDFZYLLAYER", 0}, {"Best\nFirst\n\n", u"PDFZYLBESTFONT", 0},
      {"Best\nb\n\n", u"PDFZYLBESTFONT", 1},
  };
  for (const Case& c : cases) {
    // Starts from the opposite value: a case expecting 1 begins at 0, so an answer that is ignored
    // fails the check.
    VxRxVariablesDictionary::get()->setInt16(c.variable, c.expected ? 0 : 1);
    settingsLoop(c.answers);
    EXPECT_EQ(var(c.variable), c.expected) << c.answers;
  }
}

TEST_F(ZylCommandsTest, EnterTakesTheDefaultsFromTheVariables) {
  VxRxVariablesDictionary::get()->setInt16(u"PDFZYLLAYER", 1);
  VxRxVariablesDictionary::get()->setInt16(u"PDFZYLTHRESHOLD", 70);
  // Layer is chosen and Enter keeps 1, Threshold is chosen and Enter keeps 70, and the last Enter
  // ends the loop.
  settingsLoop("Layer\n\nThreshold\n\n\n");
  EXPECT_EQ(var(u"PDFZYLLAYER"), 1);
  EXPECT_EQ(var(u"PDFZYLTHRESHOLD"), 70);
}

TEST_F(ZylCommandsTest, AnOutOfRangeThresholdIsAskedAgain) {
  // 101 and -1 are refused without leaving the threshold prompt, 60 is taken, and the empty line
  // ends the loop.
  settingsLoop("Threshold\n101\n-1\n60\n\n");
  EXPECT_EQ(var(u"PDFZYLTHRESHOLD"), 60);
}

TEST_F(ZylCommandsTest, ACancelledSubPromptReturnsToTheSettingsPrompt) {
  // The threshold prompt is cancelled by the end of input; the settings prompt then cancels
  // too and the loop ends with nothing changed.
  settingsLoop("Threshold\n");
  EXPECT_EQ(var(u"PDFZYLTHRESHOLD"), 95);
}

TEST_F(ZylCommandsTest, RunPrompterRefusesAPromptThatCannotBeSetUp) {
  struct Refusing : IVxEdPrompter {
    bool setUpPrompt() override { return false; }
    // Returns success on purpose: if the prompt were run despite the failed setup, the result
    // would be VXED_NORMAL.
    int runPrompt() override { return VXED_NORMAL; }
  } refusing;
  EXPECT_EQ(runPrompter(refusing), VXED_ERROR);
}

// Each font that cannot be added gets its own line saying why, then the counts.
TEST_F(ZylCommandsTest, EachFontThatFailsIsNamedWithItsReason) {
  VxResourceModule* messages = VxUtResource::loadDll(
      VxString::fromUtf8(std::string(VX_TEST_BIN_DIR) + "/res/VxTvqMarkupUiRes.dll").c_str());
  ASSERT_TRUE(messages);
  std::FILE* out = std::tmpfile();
  // Prompt output goes to the temporary file. The streams are reset before the file is closed, or
  // later output would be written to a closed file.
  vxedSetOutputStreams(out, out);
  // Of the three names, simplex is added, nosuchfont is not found, and markers is found but is a
  // symbol file without font information.
  settingsLoop("Add\nsimplex;nosuchfont;markers\n\n", VxRxResourceInstance(messages));
  VxUtResource::freeDll(messages);
  vxedSetOutputStreams(nullptr, nullptr);
  std::rewind(out);
  std::string text;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, out)) text += buffer;
  std::fclose(out);
  EXPECT_NE(text.find("nosuchfont could not be added: no such ZYL font file was found"), std::string::npos)
      << text;
  EXPECT_NE(text.find("markers is not supported"), std::string::npos) << text;
  // The 2 covers both failures; the unsupported count below is the one among them that was found
  // but refused.
  EXPECT_NE(text.find("2 fonts could not be added"), std::string::npos) << text;
  EXPECT_NE(text.find("1 fonts are not supported"), std::string::npos) << text;
  EXPECT_EQ(text.find("simplex could not"), std::string::npos) << text;
}

// Four processes adding one font each at the same time keep all four: the profile stays
// locked from the load of the list to its save.
TEST_F(ZylCommandsTest, FontsAddedByFourProcessesAtOnceAreAllKept) {
  const char* const fonts[] = {"simplex", "roman", "txt", "handmade"};
  std::vector<pid_t> children;
  for (const char* font : fonts) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child ends with _exit, which skips destructors and TearDown. A normal return would let
    // it clean up the temporary folder that the parent and the other children still use.
    if (child == 0) {
      settingsLoop(std::string("Add\n") + font + "\n\n");
      ::_exit(0);
    }
    children.push_back(child);
  }
  for (pid_t child : children) {
    int status = 0;
    // The list may be read once the children have finished; before that, a font could still be
    // waiting to be saved.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  VxPdfZylText::SettingsManager reread;
  std::vector<ZylFontEntry> entries;
  std::vector<std::string> keys;
  for (const ZylFontEntry& e : reread.getSettings().getFontEntries(entries))
    keys.push_back(e.candidate.key.fontName.toUtf8());
  // The stored order depends on which process got the profile first, so the names are sorted
  // before comparing.
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (std::vector<std::string>{"handmade", "roman", "simplex", "txt"}));
}

// The settings dialog of the user-interface module, answered from the script: confirmed, its
// values are stored and the typed font added; cancelled, nothing changes.
TEST_F(ZylCommandsTest, TheSettingsDialogIsAnsweredLikeAnyPrompt) {
  VxRxDynamicLinker* linker = vxrxDynamicLinker();
  const std::string folder = linker->moduleFolder();
  linker->setModuleFolder(VX_TEST_BIN_DIR);
  // Clears the record of an earlier failed lookup, so the module is looked for again in the folder
  // set above.
  vxtvqModuleState().uiServicesLookupFailed = false;
  {
    // The inner block ends this manager before another one rereads the stored values.
    VxPdfZylText::SettingsManager manager;
    addDefaultZylFonts(manager);
    VxEdInput::current().setText("90\nYes\nNo\n\nroman\n\nOK\n");
    EXPECT_TRUE(showPdfZylTextSettingsDialog(manager));
  }
  {
    VxPdfZylText::SettingsManager reread;
    EXPECT_EQ(reread.getSettings().threshold(), 90u);
    EXPECT_TRUE(reread.getSettings().useCurrentLayer());
    EXPECT_FALSE(reread.getSettings().bestFont());
    std::vector<ZylFontEntry> entries;
    reread.getSettings().getFontEntries(entries);
    // Stops the test here, since back() on an empty vector is undefined.
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back().candidate.key.fontName.toUtf8(), "roman");

    // The first three answers are the opposite of what was stored (50 for 90, No for Yes, Yes for
    // No), so a cancelled dialog that still saved would be noticed.
    VxEdInput::current().setText("50\nNo\nYes\n\n\nroman\nCancel\n");
    EXPECT_FALSE(showPdfZylTextSettingsDialog(reread));
  }
  VxPdfZylText::SettingsManager after;
  EXPECT_EQ(after.getSettings().threshold(), 90u);
  std::vector<ZylFontEntry> entries;
  after.getSettings().getFontEntries(entries);
  EXPECT_EQ(entries.back().candidate.key.fontName.toUtf8(), "roman");
  unloadTrackedModules();
  // Cleared because the pointer would otherwise refer to a module that has just been unloaded.
  vxtvqModuleState().uiServices = nullptr;
  linker->setModuleFolder(folder);
}

TEST(ZylCommandMessages, AMissingMessageNamesItsId) {
  VxString out;
  // The empty resource instance holds no messages, which forces the fallback text.
  EXPECT_EQ(loadMessage(out, VxRxResourceInstance(), 4399u).str(), u"Failed message load ID 4399");
}

TEST(ZylCommandMessages, SettingsTimeShare) {
  // 5 + 10 = 15 of 60 is 25 percent. A total of 0 gives 0 instead of a division by zero, and 1 of
  // 3 gives 33 as a whole number.
  EXPECT_EQ(settingsTimeShare({5, 10}, 60), 25);
  EXPECT_EQ(settingsTimeShare({5}, 0), 0);
  EXPECT_EQ(settingsTimeShare({1}, 3), 33);
  EXPECT_EQ(settingsTimeShare({}, 10), 0);
}

}  // namespace
