// Message boxes, task dialogs and hosted dialogs printed with their buttons and answered by
// the script.
#include <gtest/gtest.h>

#include "ed/vxap_host_dialog.h"
#include "ed/vxed_message_box.h"
#include "ed_test_support.h"

namespace {

TEST(VxEdMessageBoxTest, ButtonsAreChosenByTheScript) {
  // When the input ends, the answer depends on the buttons offered: Cancel for retry/cancel, No
  // for yes/no and Abort for abort/retry/ignore. An unknown answer uses up its line and the
  // question is put again, so "maybe" is followed by "yes".
  struct Case {
    const char* name;
    const char* script;
    unsigned style;
    int answer;
  } cases[] = {
      {"retry", "retry\n", MB_RETRYCANCEL | MB_ICONWARNING, IDRETRY},
      {"cancelByName", "c\n", MB_RETRYCANCEL, IDCANCEL},
      {"enterTakesDefault", "\n", MB_RETRYCANCEL, IDRETRY},
      {"enterTakesSecondWhenDefault", "\n", MB_YESNO | MB_DEFBUTTON2, IDNO},
      {"endOfInputCancels", "", MB_RETRYCANCEL, IDCANCEL},
      {"endOfInputSaysNo", "", MB_YESNO, IDNO},
      {"endOfInputAborts", "", MB_ABORTRETRYIGNORE, IDABORT},
      {"unknownAsksAgain", "maybe\nyes\n", MB_YESNOCANCEL, IDYES},
      {"singleButtonReadsNothing", "left\n", MB_OK, IDOK},
  };
  for (const Case& c : cases) {
    // A new session for each case replaces the input, so a line left unread, as in the
    // single-button case, cannot answer the next box.
    ScriptedSession session(c.script);
    EXPECT_EQ(MessageBoxW(adsw_vexoMainWnd(), u"Wrong password.", u"PDF Password", c.style), c.answer)
        << c.name;
  }
  ScriptedSession shown("left\n");
  MessageBoxW(nullptr, u"Saved.", u"Note", MB_OK);
  EXPECT_EQ(shown.output(), "Note: Saved.\n[OK]\n");
  // The dereferenced temporary supplies a string that nextAnswer can write to; it lives until the
  // end of this statement and the text is dropped.
  EXPECT_TRUE(VxEdInput::current().nextAnswer(*std::make_unique<std::string>()));  // "left" is still there
}

TEST(VxEdTaskDialogTest, LoadsFillsAndIsAnsweredByTheScript) {
  KyHostTaskDialogSource* source = KyHostTaskDialog::getTaskDialogSource();
  KyHostTaskDialog missing;
  EXPECT_FALSE(missing.load(source, u"No.Such.Dialog"));
  // A dialog that failed to load returns 0, which is none of the button identifiers.
  EXPECT_EQ(missing.show(nullptr), 0);

  KyHostTaskDialog failed;
  ASSERT_TRUE(failed.load(source, u"PdfZylText.TextRecognitionFailed",
                          {{u"ClosestMatchingFont", u"romans"}, {u"ClosestMatchingRate", u"87%"}}));
  ScriptedSession session("");
  EXPECT_EQ(failed.show(nullptr), IDOK);
  EXPECT_NE(session.output().find("romans with 87%"), std::string::npos) << session.output();

  // The text in braces is a placeholder that load fills from the name and value pairs. Button
  // identifiers may be the caller's own, such as 100, next to standard ones.
  source->add(u"Test.Choice",
              {u"Title", u"Go on?", u"{What} is ready.", {{100, u"Continue"}, {IDCANCEL, u"Cancel"}}});
  KyHostTaskDialog choice;
  ASSERT_TRUE(choice.load(source, u"Test.Choice", {{u"What", u"The page"}}));
  EXPECT_EQ(choice.filled().content, VxString(u"The page is ready."));
  // Each show uses up one line and matches it to a button caption without regard to case, so the
  // same dialog can be shown repeatedly.
  ScriptedSession answered("cancel\ncontinue\n");
  EXPECT_EQ(choice.show(nullptr), IDCANCEL);
  EXPECT_EQ(choice.show(nullptr), 100);
  EXPECT_EQ(choice.show(nullptr), IDCANCEL);  // the input has ended
  source->remove(u"Test.Choice");
}

// A password dialog as the user-interface module would implement it.
class PasswordParams : public VxApHostDialogParams {
public:
  // Held by the caller's parameters and not by the dialog, so the value carries over from one
  // showing to the next.
  VxString password;
};

class PasswordDialogImp : public VxApHostDialogImp {
public:
  Vexo::ErrorStatus run(VxApHostDialogParams& params) override {
    // Any other kind of parameters is refused here, before a prompt is printed.
    auto* p = dynamic_cast<PasswordParams*>(&params);
    if (!p) return Vexo::eInvalidInput;
    VxApConsoleDialog dialog(u"PDF Password");
    dialog.addText(u"The document is protected.");
    dialog.addString(u"Password", &p->password, true);
    // The user's choice travels in the return code, 1 for OK and 2 for cancel, while the status
    // stays eOk even for a cancelled dialog.
    params.setReturnCode(dialog.run());
    return Vexo::eOk;
  }
};

TEST(VxApHostDialogTest, RegisteredDialogRunsAsPromptsAndNeverShowsTheSecret) {
  // Registration is given the address of this local object, so the test unregisters it before
  // returning.
  PasswordDialogImp imp;
  ASSERT_TRUE(vxapRegisterHostDialog(u"TestUi.tlm", u"Password", &imp));
  EXPECT_FALSE(vxapRegisterHostDialog(u"TestUi.tlm", u"Password", &imp));
  VxApHostDialog dialog(u"testui.TLM", u"Password");  // module names match without case

  PasswordParams params;
  {
    // The first line answers the password prompt and the second picks the closing button.
    ScriptedSession session("s3cret\nOK\n");
    ASSERT_EQ(dialog.showDialog(&params), Vexo::eOk);
    EXPECT_EQ(params.returnCode(), 1);
    EXPECT_EQ(params.password, VxString(u"s3cret"));
    EXPECT_EQ(session.output().find("s3cret"), std::string::npos) << session.output();
    EXPECT_NE(session.output().find("********"), std::string::npos);
  }
  {
    ScriptedSession session("other\ncancel\n");
    ASSERT_EQ(dialog.showDialog(&params), Vexo::eOk);
    EXPECT_EQ(params.returnCode(), 2);
    EXPECT_EQ(params.password, VxString(u"s3cret"));  // a cancelled dialog changes nothing
  }
  {
    ScriptedSession session("");
    ASSERT_EQ(dialog.showDialog(&params), Vexo::eOk);
    EXPECT_EQ(params.returnCode(), 2);
  }
  EXPECT_EQ(dialog.showDialog(nullptr), Vexo::eInvalidInput);
  vxapUnregisterHostDialog(u"TestUi.tlm", u"Password");
  // The same dialog object worked before, so the registration is looked up at each showing and not
  // when the object is built.
  EXPECT_EQ(dialog.showDialog(&params), Vexo::eMissingPrerequisite);
}

TEST(VxApConsoleDialogTest, FieldsKeepTheirValueOnEnter) {
  ScriptedSession session("\n120\nlayer\nno\n\n");
  VxString name(u"plan");
  int count = 5;
  VxString mode(u"Geometry");
  bool flag = true;
  VxApConsoleDialog dialog(u"Settings");
  // The dialog works through pointers to these variables, so they must outlive it. Values typed in
  // reach them only when the dialog is accepted.
  dialog.addString(u"Name", &name);
  dialog.addInteger(u"Count", &count, 0, 100);
  dialog.addChoice(u"Mode", u"Current Geometry", &mode);
  dialog.addCheck(u"Flag", &flag);
  // The count prompt refuses 120 (above the limit), "layer" and "no" (not numbers), and the
  // end of the input then cancels the whole dialog: nothing is written back.
  EXPECT_EQ(dialog.run(), 2);
  EXPECT_EQ(count, 5);
  EXPECT_TRUE(flag);

  // Traced by line: the blank keeps "plan", 7 lies within 0 to 100, "c" picks Current, "no" clears
  // the flag, and the last blank accepts the dialog, giving 1.
  ScriptedSession again("\n7\nc\nno\n\n");
  EXPECT_EQ(dialog.run(), 1);
  EXPECT_EQ(name, VxString(u"plan"));
  EXPECT_EQ(count, 7);
  EXPECT_EQ(mode, VxString(u"Current"));
  EXPECT_FALSE(flag);
}

}  // namespace
