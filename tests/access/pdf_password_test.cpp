// Tests of the password roads of PDF verification: default, caller and dialog passwords,
// retry and cancel, the permissions password, dialogs not allowed, the deny flag, and what is
// remembered and listed afterwards.
#include <memory>

#include "pdf_access_fixture.h"
#include "pdf_underlay_file.h"

namespace {

// Plays verifyPdfFile against a fake engine with scripted dialogs and message boxes. Each row of
// the table is one road: the document's passwords, the answers to give, and the expected status,
// prompt counts and remembered password; a single parameterised test runs them all. The separate
// tests cover what a row cannot express, such as how often one password is tried, path checks or a
// second document. Answers have to be queued before the call, since the dialogs run inside it. An
// empty optional, kCancel, is a dialog closed without an answer.
constexpr std::optional<std::u16string> kCancel = std::nullopt;

// The fields up to filedia set the scene, those from status on are expectations. Rows are filled
// by position, so a new field needs its value at the same place in every row, and swapping
// neighbours of one type, such as user and owner or the three counts, still compiles.
struct PasswordRoad {
  const char* name;
  std::u16string user, owner;      // the document's passwords
  std::u16string defaultPassword;  // the module's setting
  const char16_t* caller;          // the caller's password (may be null)
  // One entry per dialog shown, in order: {"bad", "pw"} is a wrong password first and the right
  // one after the retry.
  std::vector<std::optional<std::u16string>> docAnswers, permsAnswers;
  // One entry per box. A box follows a wrong typed password; a cancelled dialog or a wrong default
  // password brings none.
  std::vector<int> boxAnswers;
  // Dialogs are held back only when this is true and filedia is 0 as well; either one alone still
  // asks, as the last two rows show.
  bool connectedPaper;
  short filedia;
  Vexo::ErrorStatus status;
  int docDialogs, permsDialogs, boxes;
  std::u16string remembered;  // expected afterwards ("before" when unchanged)
  // False also where the default password opened the file, and where "before" stays, because that
  // marker is set as remembered but not put into the list.
  bool listed;                // the remembered password is in the host list
};

// An example, user_password_is_not_owner: the document dialog gets "pw", which opens the file and
// is remembered and listed. The permissions dialog gets "pw" again, which does not give full
// rights, so a box appears, and Cancel ends the call with eWrongPassword. That makes one prompt of
// each kind. The remembered password is "pw" and not "before", so a failed status does not mean
// that nothing was remembered.
const PasswordRoad kRoads[] = {
    {"unprotected_needs_nothing",
     u"",
     u"",
     u"",
     nullptr,
     {},
     {},
     {},
     false,
     1,
     Vexo::eOk,
     0,
     0,
     0,
     u"before",
     false},
    {"default_password_accepted",
     u"abcd",
     u"",
     u"abcd",
     nullptr,
     {},
     {},
     {},
     false,
     1,
     Vexo::eOk,
     0,
     0,
     0,
     u"abcd",
     false},
    {"caller_password_accepted",
     u"s3cret",
     u"",
     u"",
     u"s3cret",
     {},
     {},
     {},
     false,
     1,
     Vexo::eOk,
     0,
     0,
     0,
     u"s3cret",
     true},
    {"dialog_answered_right",
     u"pw",
     u"",
     u"",
     nullptr,
     {u"pw"},
     {},
     {},
     false,
     1,
     Vexo::eOk,
     1,
     0,
     0,
     u"pw",
     true},
    {"wrong_retry_right",
     u"pw",
     u"",
     u"",
     nullptr,
     {u"bad", u"pw"},
     {},
     {kPdfBoxAnswerRetry},
     false,
     1,
     Vexo::eOk,
     2,
     0,
     1,
     u"pw",
     true},
    {"wrong_then_box_cancelled",
     u"pw",
     u"",
     u"",
     nullptr,
     {u"bad"},
     {},
     {kPdfBoxAnswerCancel},
     false,
     1,
     Vexo::eWrongPassword,
     1,
     0,
     1,
     u"before",
     false},
    {"dialog_cancelled",
     u"pw",
     u"",
     u"",
     nullptr,
     {kCancel},
     {},
     {},
     false,
     1,
     Vexo::eWrongPassword,
     1,
     0,
     0,
     u"before",
     false},
    {"wrong_default_then_dialog",
     u"pw",
     u"",
     u"zzzz",
     nullptr,
     {u"pw"},
     {},
     {},
     false,
     1,
     Vexo::eOk,
     1,
     0,
     0,
     u"pw",
     true},
    {"owner_restricted_asks_permissions",
     u"",
     u"own",
     u"",
     nullptr,
     {},
     {u"own"},
     {},
     false,
     1,
     Vexo::eOk,
     0,
     1,
     0,
     u"own",
     true},
    {"user_password_is_not_owner",
     u"pw",
     u"own",
     u"",
     nullptr,
     {u"pw"},
     {u"pw"},
     {kPdfBoxAnswerCancel},
     false,
     1,
     Vexo::eWrongPassword,
     1,
     1,
     1,
     u"pw",
     true},
    {"both_passwords_in_turn",
     u"pw",
     u"own",
     u"",
     nullptr,
     {u"pw"},
     {u"own"},
     {},
     false,
     1,
     Vexo::eOk,
     1,
     1,
     0,
     u"own",
     true},
    {"owner_password_opens_at_once",
     u"pw",
     u"own",
     u"",
     nullptr,
     {u"own"},
     {},
     {},
     false,
     1,
     Vexo::eOk,
     1,
     0,
     0,
     u"own",
     true},
    {"filedia_0_on_connected_paper_no_dialog",
     u"pw",
     u"",
     u"",
     nullptr,
     {u"pw"},
     {},
     {},
     true,
     0,
     Vexo::eWrongPassword,
     0,
     0,
     0,
     u"before",
     false},
    {"filedia_0_on_connected_paper_caller_works",
     u"pw",
     u"",
     u"",
     u"pw",
     {},
     {},
     {},
     true,
     0,
     Vexo::eOk,
     0,
     0,
     0,
     u"pw",
     true},
    {"filedia_0_on_connected_paper_default_works",
     u"pw",
     u"",
     u"pw",
     nullptr,
     {},
     {},
     {},
     true,
     0,
     Vexo::eOk,
     0,
     0,
     0,
     u"pw",
     false},
    {"owner_restricted_refused_without_dialogs",
     u"",
     u"own",
     u"",
     nullptr,
     {},
     {u"own"},
     {},
     true,
     0,
     Vexo::eWrongPassword,
     0,
     0,
     0,
     u"before",
     false},
    {"filedia_0_without_connected_paper_asks",
     u"pw",
     u"",
     u"",
     nullptr,
     {u"pw"},
     {},
     {},
     false,
     0,
     Vexo::eOk,
     1,
     0,
     0,
     u"pw",
     true},
    {"filedia_1_on_connected_paper_asks",
     u"pw",
     u"",
     u"",
     nullptr,
     {u"pw"},
     {},
     {},
     true,
     1,
     Vexo::eOk,
     1,
     0,
     0,
     u"pw",
     true},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PasswordRoad; without it a failing row would be printed as raw bytes.
void PrintTo(const PasswordRoad& road, std::ostream* os) {
  *os << road.name;
}

// PdfAccessTest already brings the GoogleTest base class, so only the parameter interface is
// added; TestWithParam would bring in that base a second time.
class PdfPasswordRoads : public PdfAccessTest, public ::testing::WithParamInterface<PasswordRoad> {};

TEST_P(PdfPasswordRoads, VerifyFollowsTheRoad) {
  const PasswordRoad& road = GetParam();
  engine.addDocument(u"/d/file.pdf", document(2, road.user, road.owner));
  engine.setConnectedPaper(road.connectedPaper);
  setFiledia(road.filedia);
  setPdfDefaultPassword(VxString(road.defaultPassword));
  // No row uses this text as a password, so finding it afterwards means that the call left the
  // remembered password alone.
  setRememberedPdfPassword(VxString(u"before"));
  docDialog.answers.assign(road.docAnswers.begin(), road.docAnswers.end());
  permsDialog.answers.assign(road.permsAnswers.begin(), road.permsAnswers.end());
  boxAnswers.assign(road.boxAnswers.begin(), road.boxAnswers.end());

  EXPECT_EQ(VexoPdfFile::verifyPdfFile(u"/d/file.pdf", road.caller), road.status);
  EXPECT_EQ(docDialog.shown, road.docDialogs);
  EXPECT_EQ(permsDialog.shown, road.permsDialogs);
  EXPECT_EQ(boxes, road.boxes);
  EXPECT_EQ(rememberedPdfPassword().str(), road.remembered);
  EXPECT_EQ(vxdbHostPasswordList()->contains(road.remembered.c_str()), road.listed);
  // The default password never goes into the host list.
  if (!road.defaultPassword.empty()) {
    EXPECT_FALSE(vxdbHostPasswordList()->contains(road.defaultPassword.c_str()));
  }
  for (const std::u16string& p : docDialog.paths) EXPECT_EQ(p, u"/d/file.pdf");
}

// The row's name becomes part of the test's name, so names must be unique and made of letters,
// digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Roads, PdfPasswordRoads, ::testing::ValuesIn(kRoads),
                         [](const auto& info) { return std::string(info.param.name); });

using PdfPasswordTest = PdfAccessTest;

// The document has both passwords, so a single call passes through both dialogs and their flags
// can be compared.
TEST_F(PdfPasswordTest, DenyFlagReachesTheDocumentDialogOnly) {
  engine.addDocument(u"/d/a.pdf", document(1, u"pw", u"own"));
  engine.setDenyPasswordProtected(true);
  docDialog.answers = {u"pw"};
  permsDialog.answers = {u"own"};
  EXPECT_EQ(VexoPdfFile::verifyPdfFile(u"/d/a.pdf", nullptr), Vexo::eOk);
  ASSERT_EQ(docDialog.denyFlags.size(), 1u);
  EXPECT_TRUE(docDialog.denyFlags[0]);
  ASSERT_EQ(permsDialog.denyFlags.size(), 1u);
  EXPECT_FALSE(permsDialog.denyFlags[0]);
}

// On the document road "wrong" fails, the dialog's "bad" fails, and Retry goes back to "wrong"
// before the dialog asks again: two tries. The second file opens without a password and lacks only
// full rights; there Retry leads back to the dialog alone, so "other" is tried once.
TEST_F(PdfPasswordTest, CallerPasswordIsTriedAgainOnRetryOfTheDocumentRoadOnly) {
  engine.addDocument(u"/d/a.pdf", document(1, u"pw"));
  docDialog.answers = {u"bad", u"pw"};
  boxAnswers = {kPdfBoxAnswerRetry};
  EXPECT_EQ(VexoPdfFile::verifyPdfFile(u"/d/a.pdf", u"wrong"), Vexo::eOk);
  EXPECT_EQ(triesOf(u"wrong"), 2);

  engine.addDocument(u"/d/b.pdf", document(1, u"", u"own"));
  permsDialog.answers = {u"bad", u"own"};
  boxAnswers = {kPdfBoxAnswerRetry};
  EXPECT_EQ(VexoPdfFile::verifyPdfFile(u"/d/b.pdf", u"other"), Vexo::eOk);
  EXPECT_EQ(triesOf(u"other"), 1);
}

// The extension is compared without regard to case and must be complete: "pdf" alone and ".pdfx"
// are refused, ".PDF" passes. A path that passes this check but has no document behind it gives
// eInvalidInput instead.
TEST_F(PdfPasswordTest, PathChecksComeBeforeTheEngine) {
  engine.addDocument(u"/d/UPPER.PDF", document(1));
  const struct {
    const char16_t* path;
    Vexo::ErrorStatus status;
  } rows[] = {
      {nullptr, Vexo::eNotAPdfPath},      {u"pdf", Vexo::eNotAPdfPath},
      {u"/d/a.pdfx", Vexo::eNotAPdfPath}, {u"/d/a.txt", Vexo::eNotAPdfPath},
      {u"/d/UPPER.PDF", Vexo::eOk},       {u"/d/missing.pdf", Vexo::eInvalidInput},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path ? VxString(row.path).toUtf8() : "null");
    EXPECT_EQ(VexoPdfFile::verifyPdfFile(row.path, nullptr), row.status);
  }
  pdfHostSeams().pathAccessAllowed = [](const VxString&) { return false; };
  EXPECT_EQ(VexoPdfFile::verifyPdfFile(u"/d/UPPER.PDF", nullptr), Vexo::eFileAccessDenied);
  // The missing file counts as well, because only the engine can tell that it is missing; the call
  // that pathAccessAllowed refused adds nothing.
  EXPECT_EQ(engine.log().opens, 2);  // the two .pdf paths the host allowed
}

TEST_F(PdfPasswordTest, RememberedPasswordOpensLaterSilentlyButNotAnotherDocument) {
  engine.addDocument(u"/d/a.pdf", document(3, u"pwA"));
  engine.addDocument(u"/d/b.pdf", document(4, u"pwB"));
  docDialog.answers = {u"pwA"};
  ASSERT_EQ(VexoPdfFile::verifyPdfFile(u"/d/a.pdf", nullptr), Vexo::eOk);
  EXPECT_NE(vxdbOpenVerifiedPdfFile(VxString(u"/d/a.pdf")), nullptr);
  VexoPdfFile fileA(nullptr, VxString(u"/d/a.pdf"));
  EXPECT_EQ(fileA.sheetCount(), 3);
  // The password remembered from the first file does not fit this one. Both ways of opening it
  // fail quietly, with a null result and a sheet count of 0, and the dialog count stays at 1.
  EXPECT_EQ(vxdbOpenVerifiedPdfFile(VxString(u"/d/b.pdf")), nullptr);
  VexoPdfFile fileB(nullptr, VxString(u"/d/b.pdf"));
  EXPECT_EQ(fileB.sheetCount(), 0);
  EXPECT_EQ(docDialog.shown, 1);
  // A second verification of the first file finds its password in the host's list.
  EXPECT_EQ(VexoPdfFile::verifyPdfFile(u"/d/a.pdf", nullptr), Vexo::eOk);
  EXPECT_EQ(docDialog.shown, 1);
}

TEST_F(PdfPasswordTest, HostListHoldsEachPasswordOnceMostRecentFirst) {
  VxDbHostPasswordList& list = *vxdbHostPasswordList();
  std::u16string a = u"alpha";
  addToHostPasswordList(a.c_str());
  addToHostPasswordList(std::u16string(u"alpha").c_str());  // same text, another buffer
  addToHostPasswordList(u"beta");
  addToHostPasswordList(nullptr);
  addToHostPasswordList(u"");
  // Five calls leave two entries: the second "alpha" is matched by its text and not by its
  // address, and null and empty text are ignored.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list.passwords()[0], u"beta");
  EXPECT_EQ(list.passwords()[1], u"alpha");
}

TEST_F(PdfPasswordTest, PasswordParamsCopyAndRuntimeClass) {
  VxApHostDialogPdfPasswordParams::rxInit();
  VxApHostDialogPdfPasswordParams p;
  EXPECT_TRUE(p.getPdfPwd().isEmpty());
  EXPECT_EQ(p.getPath(), nullptr);
  EXPECT_FALSE(p.denyPwd());
  p.setPdfPwd(VxString(u"x"));
  p.setPath(u"/d/a.pdf");
  p.denyPwd(true);
  VxApHostDialogPdfPasswordParams q(p);
  EXPECT_EQ(q.getPdfPwd().str(), u"x");
  // Compares addresses, not text: a copy hands back the same path pointer, so the path's buffer
  // must outlive the copies too.
  EXPECT_EQ(q.getPath(), p.getPath());
  EXPECT_TRUE(q.denyPwd());
  VxApHostDialogPdfPasswordParams r(std::move(q));
  EXPECT_EQ(r.getPdfPwd().str(), u"x");
  EXPECT_EQ(VxApHostDialogPdfPasswordParams::cast(&r), &r);
  EXPECT_EQ(VxApHostDialogPdfPasswordParams::cast(nullptr), nullptr);
  VxRxObject other;
  EXPECT_EQ(VxApHostDialogPdfPasswordParams::cast(&other), nullptr);
  EXPECT_TRUE(r.isA()->isDerivedFrom(VxApHostDialogParams::desc()));
  EXPECT_EQ(VxString(r.isA()->name()).str(), u"VxApHostDialogPdfPasswordParams");
  VxApHostDialogPdfPasswordParams::rxInit();  // again: the same class stays
  EXPECT_EQ(vxrxFindVxRxClass(u"VxApHostDialogPdfPasswordParams"), VxApHostDialogPdfPasswordParams::gpDesc);
  // One call removes the class although rxInit ran more than once, so the registrations are not
  // counted.
  VxApHostDialogPdfPasswordParams::rxUninit();
  EXPECT_EQ(vxrxFindVxRxClass(u"VxApHostDialogPdfPasswordParams"), nullptr);
}

}  // namespace
