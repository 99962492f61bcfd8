// Tests of the text recognition commands: "-PDFZYLTEXT" driven from a script over a word drawn
// in a fixture font, the keyword roads of the settings prompters, the message fallback and the
// settings-time share of "PDFZYLTEXT".
#include "KyPDFtoZYL/zyl_commands.h"
#include "KyPDFtoZYL/zyl_font_cache.h"
#include "KyPDFtoZYL/zyl_glyph_geometry.h"
#include "KyPDFtoZYL/zyl_text_settings.h"
#include "ed/vxed_input.h"
#include "recog_profile_env.h"
#include "recog_test_support.h"

namespace {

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
    profile.reset();
    RecogFixture::TearDown();
  }
  std::vector<VxDbObjectId> draw(const std::string& text, double height) {
    VxDbZylFile font(u16(zylFixture("simplex.zyl")));
    std::vector<VxDbObjectId> ids;
    double x = 0;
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
  std::vector<std::string> mtexts() {
    std::vector<std::string> out;
    VxDbObjectPointer<VxDbBlockTableRecord> space(db->modelSpaceId(), VxDb::kForRead);
    for (const VxDbObjectId& id : space->entityIds()) {
      VxDbObjectPointer<VxDbMText> m(id, VxDb::kForRead);
      if (m)
        out.push_back(m->contents().toUtf8());
    }
    return out;
  }
  short var(const char16_t* name) { return VxRxVariablesDictionary::get()->getInt16(name, -1); }
  // Runs the settings loop over the scripted answers.
  void settingsLoop(const std::string& answers) {
    VxEdInput::current().setText(answers);
    VxPdfZylText::SettingsManager manager;
    SettingsPrompter prompter(VxRxResourceInstance(), manager);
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
  KyPdfToZyl::pdfZylTextCLI();
  EXPECT_EQ(mtexts(), std::vector<std::string>{"hand"});
}

TEST_F(ZylCommandsTest, TheDialogVariantWithoutTheDialogRunsWithTheStoredSettings) {
  draw("hand", 10.0);
  VxRxVariablesDictionary::get()->setInt16(u"PDFZYLTEXTSETTINGS", 1);
  VxEdInput::current().setText("ALL\n\n");
  KyPdfToZyl::pdfZylTextCommand();
  EXPECT_EQ(mtexts(), std::vector<std::string>{"hand"});
  EXPECT_EQ(var(u"PDFZYLTEXTSETTINGS"), 0);  // a one-shot switch
}

TEST_F(ZylCommandsTest, ThresholdThenEnterEndsTheSettingsLoop) {
  settingsLoop("Threshold\n80\n\nLayer\nGeometry\n");
  EXPECT_EQ(var(u"PDFZYLTHRESHOLD"), 80);
  EXPECT_EQ(var(u"PDFZYLLAYER"), 0);  // never asked: Enter ended the loop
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
    VxRxVariablesDictionary::get()->setInt16(c.variable, c.expected ? 0 : 1);
    settingsLoop(c.answers);
    EXPECT_EQ(var(c.variable), c.expected) << c.answers;
  }
}

TEST_F(ZylCommandsTest, EnterTakesTheDefaultsFromTheVariables) {
  VxRxVariablesDictionary::get()->setInt16(u"PDFZYLLAYER", 1);
  VxRxVariablesDictionary::get()->setInt16(u"PDFZYLTHRESHOLD", 70);
  settingsLoop("Layer\n\nThreshold\n\n\n");
  EXPECT_EQ(var(u"PDFZYLLAYER"), 1);
  EXPECT_EQ(var(u"PDFZYLTHRESHOLD"), 70);
}

TEST_F(ZylCommandsTest, AnOutOfRangeThresholdIsAskedAgain) {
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
    int runPrompt() override { return VXED_NORMAL; }
  } refusing;
  EXPECT_EQ(runPrompter(refusing), VXED_ERROR);
}

TEST(ZylCommandMessages, AMissingMessageNamesItsId) {
  VxString out;
  EXPECT_EQ(loadMessage(out, VxRxResourceInstance(), 4399u).str(), u"Failed message load ID 4399");
}

TEST(ZylCommandMessages, SettingsTimeShare) {
  EXPECT_EQ(settingsTimeShare({5, 10}, 60), 25);
  EXPECT_EQ(settingsTimeShare({5}, 0), 0);
  EXPECT_EQ(settingsTimeShare({1}, 3), 33);
  EXPECT_EQ(settingsTimeShare({}, 10), 0);
}

}  // namespace
