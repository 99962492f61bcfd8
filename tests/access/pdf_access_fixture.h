// Shared set-up of the PDF access tests: the fake engine in place of MuPDF, scripted password
// dialogs and retry boxes, recorded progress meters, and a clean password state per test.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "ed/vxap_host_dialog.h"
#include "pdf/fake/pdf_fake.h"
#include "pdf/pdf_interop.h"
#include "pdf_document_access.h"
#include "pdf_host_seams.h"
#include "rx/vxrx_dictionary.h"
#include "rx/vxrx_password_list.h"
#include "rx/vxrx_variables.h"
#include "vxtvq/vxtvq_pdf_password.h"
#include "vxtvq_frame.h"

namespace Fake = VxPdf::Fake;

// A password dialog that answers from a script: a password, or nullopt for cancel.
class ScriptedPasswordDialog : public VxApHostDialogImp {
public:
  // Used up from the front, one per showing. An empty queue acts like a cancel, so a test that
  // scripts nothing never hands over a password.
  std::deque<std::optional<std::u16string>> answers;
  int shown = 0;
  std::vector<bool> denyFlags;
  std::vector<std::u16string> paths;

  // Records what the dialog was asked, then plays the next answer. A cancel also returns eOk:
  // callers learn the outcome from the return code in the parameters, 1 for a password and 2 for
  // none.
  Vexo::ErrorStatus run(VxApHostDialogParams& base) override {
    VxApHostDialogPdfPasswordParams* found = VxApHostDialogPdfPasswordParams::cast(&base);
    if (!found) return Vexo::eInvalidInput;
    VxApHostDialogPdfPasswordParams& params = *found;
    ++shown;
    denyFlags.push_back(params.denyPwd());
    paths.push_back(params.getPath() ? params.getPath() : u"");
    // Set before the script is consulted, so both an empty queue and a nullopt leave the dialog
    // cancelled.
    params.setReturnCode(2);
    if (answers.empty()) return Vexo::eOk;
    std::optional<std::u16string> a = answers.front();
    answers.pop_front();
    if (a) {
      params.setPdfPwd(VxString(*a));
      params.setReturnCode(1);
    }
    return Vexo::eOk;
  }
};

// Puts fakes in place of the engine, the dialogs and the host's user interface. Much of that state
// is global, so SetUp and TearDown both clear it and tests do not depend on their order.
class PdfAccessTest : public ::testing::Test {
protected:
  Fake::FakePDFEngine engine;
  ScriptedPasswordDialog docDialog;
  ScriptedPasswordDialog permsDialog;
  std::deque<int> boxAnswers;
  int boxes = 0;
  struct Meter {
    VxString text;
    int first, last;
    std::vector<int> positions;
    bool restored = false;
  };
  // One entry for each meter opened, in order.
  std::vector<Meter> meters;

  void SetUp() override {
    VxPdf::setCurrentEngine(&engine);
    VxApHostDialogPdfPasswordParams::rxInit();
    // Whatever is registered under these names goes first, so that the scripted dialogs are the
    // ones found.
    vxapUnregisterHostDialog(kPdfPasswordDialogModule, kPdfDocPwdDialogName);
    vxapUnregisterHostDialog(kPdfPasswordDialogModule, kPdfPermsPwdDialogName);
    vxapRegisterHostDialog(kPdfPasswordDialogModule, kPdfDocPwdDialogName, &docDialog);
    vxapRegisterHostDialog(kPdfPasswordDialogModule, kPdfPermsPwdDialogName, &permsDialog);
    PdfHostSeams& seams = pdfHostSeams();
    // The seams capture this fixture. They must be reset in TearDown, or a later call would reach
    // a destroyed object.
    seams.messageBox = [this](const VxString&, const VxString&, unsigned style) {
      EXPECT_EQ(style, kPdfBoxRetryCancelWarning);
      ++boxes;
      // Without a scripted answer the box cancels, which keeps a retry loop from running for ever.
      if (boxAnswers.empty()) return kPdfBoxAnswerCancel;
      const int a = boxAnswers.front();
      boxAnswers.pop_front();
      return a;
    };
    seams.setProgressMeter = [this](const VxString& text, int first, int last) {
      meters.push_back({text, first, last, {}});
    };
    // Positions go to the meter opened last, so setProgressMeter must have run before; back() on
    // an empty vector is undefined.
    seams.setProgressMeterPos = [this](int p) { meters.back().positions.push_back(p); };
    seams.restoreStatusBar = [this] { meters.back().restored = true; };
    clearRememberedPdfPassword();
    vxdbHostPasswordList()->clear();
    setPdfDefaultPassword(VxString());
    setFiledia(1);
    vxtvqModuleState().pdfEnginePresent = true;
  }

  void TearDown() override {
    vxapUnregisterHostDialog(kPdfPasswordDialogModule, kPdfDocPwdDialogName);
    vxapUnregisterHostDialog(kPdfPasswordDialogModule, kPdfPermsPwdDialogName);
    resetPdfHostSeams();
    VxPdf::setCurrentEngine(nullptr);
    // The next test brings a new fake engine, so the module must not believe that one is already
    // initialised.
    vxtvqModuleState().pdfEngineInitialised = false;
    clearRememberedPdfPassword();
    vxdbHostPasswordList()->clear();
  }

  static void setFiledia(short value) {
    resbuf v = vxrbShort(value);
    vxedSetVar(u"FILEDIA", &v);
  }

  // A document of n pages; protected with the passwords given.
  static Fake::FakeDocumentRecord document(int pages, std::u16string user = u"", std::u16string owner = u"") {
    Fake::FakeDocumentRecord rec;
    rec.pages.resize(pages);
    rec.userPassword = std::move(user);
    rec.ownerPassword = std::move(owner);
    return rec;
  }

  int triesOf(const std::u16string& password) const {
    // Counts repeated tries of the same password separately, since each match adds 1.
    int n = 0;
    for (const std::u16string& p : engine.log().triedPasswords) n += p == password;
    return n;
  }
};
