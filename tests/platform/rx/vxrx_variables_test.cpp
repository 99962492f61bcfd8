// System variables: defaults, typed writes, text values, reactors, and the host search.
#include "rx/vxrx_variables.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "rx/vxdb_host_services.h"

namespace fs = std::filesystem;

// The variables dictionary is one object for the whole process. Resetting it after each test keeps
// a test's writes from reaching the next, which matters to tests that expect the defaults.
class VxRxVariables : public ::testing::Test {
protected:
  void TearDown() override { VxRxVariablesDictionary::get()->resetToDefaults(); }
};

TEST_F(VxRxVariables, KnownVariablesHaveTheirDefaults) {
  struct Case {
    const char16_t* name;
    short value;
  } cases[] = {{u"FILEDIA", 1},           {u"NOMUTT", 0},         {u"ERRNO", 0},
               {u"TILEMODE", 1},          {u"CVPORT", 2},         {u"VPMAXIMIZEDSTATE", 0},
               {u"GPUTEXT2D", 0},         {u"PDFIMPORTMODE", 6},  {u"PDFIMPORTFILTER", 8},
               {u"PDFIMPORTLAYERS", 0},   {u"PDFRENDERASYNC", 1}, {u"PDFRENDERCACHELIMIT", 128},
               {u"PDFZYLLAYER", 0},       {u"PDFZYLBESTFONT", 1}, {u"PDFZYLTHRESHOLD", 95},
               {u"PDFZYLTEXTSETTINGS", 0}};
  for (const Case& c : cases) {
    resbuf value;
    // ASSERT_ stops here on a failed read, so the lines below do not judge a value that was never
    // filled in.
    ASSERT_EQ(vxedGetVar(c.name, &value), VXED_NORMAL) << VxString(c.name).toUtf8();
    EXPECT_EQ(value.restype, VXRT_SHORT);
    EXPECT_EQ(value.resval.rint, c.value) << VxString(c.name).toUtf8();
  }
  resbuf path;
  ASSERT_EQ(vxedGetVar(u"pdfimportimagepath", &path), VXED_NORMAL);  // names ignore case
  EXPECT_EQ(path.restype, VXRT_STRING);
  EXPECT_TRUE(path.resval.rstring.isEmpty());
  // The two directions start as the X and Y axes, so each has its 1 in a different coordinate.
  resbuf x, y;
  ASSERT_EQ(vxedGetVar(u"UCSXDIR", &x), VXED_NORMAL);
  ASSERT_EQ(vxedGetVar(u"UCSYDIR", &y), VXED_NORMAL);
  EXPECT_EQ(x.restype, VXRT_3DPOINT);
  EXPECT_EQ(x.resval.rpoint[0], 1);
  EXPECT_EQ(y.resval.rpoint[1], 1);
  EXPECT_EQ(vxedGetVar(u"NOSUCHVAR", &x), VXED_ERROR);
}

TEST_F(VxRxVariables, WritesKeepTheVariablesType) {
  // A real is accepted for a short variable only when it is whole and fits 16 bits: 2.0 is stored
  // as 2, while 2.5 and 40000 (above 32767) are refused. Strings and numbers are not converted
  // into each other.
  struct Case {
    const char* name;
    const char16_t* var;
    resbuf value;
    int status;
  } cases[] = {
      {"short from short", u"NOMUTT", vxrbShort(1), VXED_NORMAL},
      {"short from whole real", u"NOMUTT", vxrbReal(2.0), VXED_NORMAL},
      {"short from fraction", u"NOMUTT", vxrbReal(2.5), VXED_ERROR},
      {"short out of range", u"NOMUTT", vxrbReal(40000), VXED_ERROR},
      {"short from string", u"NOMUTT", vxrbString(u"1"), VXED_ERROR},
      {"string from string", u"PDFIMPORTIMAGEPATH", vxrbString(u"images"), VXED_NORMAL},
      {"string from short", u"PDFIMPORTIMAGEPATH", vxrbShort(1), VXED_ERROR},
      {"point from point", u"UCSXDIR", vxrbPoint(0, 1, 0), VXED_NORMAL},
      {"point from real", u"UCSXDIR", vxrbReal(1), VXED_ERROR},
      {"unknown variable", u"NOSUCHVAR", vxrbShort(1), VXED_ERROR},
  };
  for (const Case& c : cases) EXPECT_EQ(vxedSetVar(c.var, &c.value), c.status) << c.name;
  auto* vars = VxRxVariablesDictionary::get();
  // The rows ran in order on the same variable: 1, then 2, then three refused writes. A value of 2
  // shows that the refusals left it alone.
  EXPECT_EQ(vars->getInt16(u"NOMUTT", -1), 2);
  EXPECT_EQ(vars->getInt16(u"PDFIMPORTIMAGEPATH", -1), -1);  // not a number: the default
  EXPECT_EQ(vars->getInt16(u"NOSUCHVAR", 7), 7);
  EXPECT_TRUE(vars->setInt16(u"PDFIMPORTFILTER", 3));
  // The fallback passed here is 8, so getting 3 proves that the stored value was read.
  EXPECT_EQ(vars->getInt16(u"PDFIMPORTFILTER", 8), 3);
}

TEST_F(VxRxVariables, ValuesFromCommandLineText) {
  // Text is read by the type of the variable. A point takes two or three coordinates, each a
  // finite decimal number, and an exponent is allowed there; a whole-number variable refuses 1e3
  // and even 1.0. The rows with 100 and 101, 31 and 32, and 14 and 15 sit on either side of an
  // upper limit. FILEDIA accepts -32768, so it is bound only by the 16-bit range.
  struct Case {
    const char16_t* var;
    const char16_t* text;
    bool ok;
  } cases[] = {{u"FILEDIA", u"0", true},
               {u"FILEDIA", u"x", false},
               {u"FILEDIA", u"1.5", false},
               {u"FILEDIA", u"", false},
               {u"PDFIMPORTIMAGEPATH", u"a b", true},
               {u"UCSXDIR", u"0,1", true},
               {u"UCSXDIR", u"0,1,0", true},
               {u"UCSXDIR", u"1", false},
               {u"UCSXDIR", u"1,2,3,4", false},
               {u"UCSXDIR", u"1,,2", false},
               {u"UCSXDIR", u"0x1,0", false},
               {u"UCSXDIR", u"1e3,0", true},
               {u"UCSXDIR", u"inf,0", false},
               {u"FILEDIA", u"+1", true},
               // Whole numbers are decimal, within the 16-bit range and the variable's own.
               {u"FILEDIA", u"0x10", false},
               {u"FILEDIA", u"1e3", false},
               {u"FILEDIA", u"1.0", false},
               {u"FILEDIA", u"40000", false},
               {u"FILEDIA", u"-32768", true},
               {u"FILEDIA", u" 1", false},
               {u"PDFZYLTHRESHOLD", u"100", true},
               {u"PDFZYLTHRESHOLD", u"101", false},
               {u"PDFZYLTHRESHOLD", u"0", true},
               {u"PDFZYLTHRESHOLD", u"-1", false},
               {u"PDFIMPORTMODE", u"31", true},
               {u"PDFIMPORTMODE", u"32", false},
               {u"PDFIMPORTFILTER", u"14", true},
               {u"PDFIMPORTFILTER", u"15", false},
               {u"PDFIMPORTLAYERS", u"2", true},
               {u"PDFIMPORTLAYERS", u"3", false},
               {u"PDFRENDERASYNC", u"2", false},
               {u"PDFRENDERCACHELIMIT", u"-1", false},
               {u"PDFRENDERCACHELIMIT", u"32767", true},
               {u"PDFZYLLAYER", u"2", false},
               {u"PDFZYLBESTFONT", u"-1", false},
               {u"PDFZYLTEXTSETTINGS", u"1", true}};
  for (const Case& c : cases) {
    VxRxVariable* var = VxRxVariablesDictionary::get()->getVariable(c.var);
    ASSERT_NE(var, nullptr);
    // Earlier rows have already changed some of these variables, so the value to compare with is
    // read afresh for each row rather than taken from the defaults.
    resbuf before, after;
    var->getValue(before);
    EXPECT_EQ(var->setValueFromText(c.text) == Vexo::eOk, c.ok)
        << VxString(c.var).toUtf8() << " " << VxString(c.text).toUtf8();
    var->getValue(after);
    if (!c.ok) {
      EXPECT_EQ(after.resval.rint, before.resval.rint)
          << VxString(c.text).toUtf8();  // a refusal changes nothing
    }
  }
  auto* vars = VxRxVariablesDictionary::get();
  // The text is made to suit the range: a range of just two values reads as a choice, a wider one
  // as from and to.
  EXPECT_EQ(vars->getVariable(u"PDFZYLTHRESHOLD")->acceptedText(), "a whole number from 0 to 100");
  EXPECT_EQ(vars->getVariable(u"PDFZYLLAYER")->acceptedText(), "0 or 1");
  // The module's own writes are not bound by the user's range (it reads odd values robustly).
  EXPECT_TRUE(vars->setInt16(u"PDFIMPORTMODE", 38));
}

namespace {

// Counts the two notifications separately, so a test can tell a write that was announced but not
// completed from one that went through. It also keeps the new value, which must be present in the
// arguments of a completed change.
struct Recorder : VxRxVariableReactor {
  int changing = 0;
  int changed = 0;
  short last = 0;
  void onValueChanging(const VxRxVariable*) override { ++changing; }
  void onValueChanged(const VxRxVariable*, const VxRxVariableChangedEventArgs& args) override {
    ++changed;
    ASSERT_NE(args.newValue(), nullptr);
    last = args.newValue()->resval.rint;
  }
};

}  // namespace

TEST_F(VxRxVariables, ReactorsHearEveryChange) {
  VxRxVariable* var = VxRxVariablesDictionary::get()->getVariable(u"PDFRENDERASYNC");
  Recorder r;
  var->addReactor(&r);
  // Were the reactor listed twice, one write would raise each count to 2.
  var->addReactor(&r);  // once only
  resbuf zero = vxrbShort(0), bad = vxrbString(u"no");
  // The default is 1, so writing 0 is a real change of value.
  vxedSetVar(u"PDFRENDERASYNC", &zero);
  vxedSetVar(u"PDFRENDERASYNC", &bad);  // refused: nobody is told
  EXPECT_EQ(r.changing, 1);
  EXPECT_EQ(r.changed, 1);
  EXPECT_EQ(r.last, 0);
  // The variable lives on in the shared dictionary while r is a local object, so r must be taken
  // off before the test ends. The write below shows that it no longer hears anything.
  var->removeReactor(&r);
  resbuf one = vxrbShort(1);
  vxedSetVar(u"PDFRENDERASYNC", &one);
  EXPECT_EQ(r.changed, 1);
}

TEST_F(VxRxVariables, NomuttDecidesWhetherTheHostMayMutter) {
  // Only 0 lets the host mutter. Any other value silences it, including -1 and 2, so the test in
  // the code must be for zero and not for 1.
  const struct {
    short nomutt;
    bool mayMutter;
  } cases[] = {{0, true}, {1, false}, {-1, false}, {2, false}};
  for (const auto& c : cases) {
    ASSERT_TRUE(VxRxVariablesDictionary::get()->setInt16(u"NOMUTT", c.nomutt));
    EXPECT_EQ(vxrxMayMutter(), c.mayMutter) << c.nomutt;
  }
  // A whole number written as a real counts as that number.
  const resbuf one = vxrbReal(1.0);
  // The write turns the real into the variable's own short type, so vxrxMayMutter finds a plain 1.
  ASSERT_EQ(vxedSetVar(u"NOMUTT", &one), VXED_NORMAL);
  EXPECT_FALSE(vxrxMayMutter());
}

TEST_F(VxRxVariables, TilemodeAndCvportTellWhereTheHostWorks) {
  // A TILEMODE other than 0 means the model tab whatever CVPORT says, as the rows 1, 1 and 5, 0
  // show. With TILEMODE 0, CVPORT decides: 1 is the paper itself, 2 and above a viewport in which
  // model space is active, and 0 or less is unknown. In the unknown case both yes-or-no questions
  // answer no, so one cannot be taken as the opposite of the other.
  const struct {
    short tilemode, cvport;
    VxRxSpace space;
    bool model, paper;
  } cases[] = {
      {1, 2, VxRxSpace::kModelTab, true, false},       {1, 1, VxRxSpace::kModelTab, true, false},
      {5, 0, VxRxSpace::kModelTab, true, false},       {0, 1, VxRxSpace::kLayoutPaper, false, true},
      {0, 2, VxRxSpace::kLayoutViewport, true, false}, {0, 30000, VxRxSpace::kLayoutViewport, true, false},
      {0, 0, VxRxSpace::kUnknown, false, false},       {0, -1, VxRxSpace::kUnknown, false, false},
  };
  for (const auto& c : cases) {
    // Names the pair of values in every failure message of this round, since the checks below do
    // not print them.
    SCOPED_TRACE(std::to_string(c.tilemode) + " " + std::to_string(c.cvport));
    ASSERT_TRUE(VxRxVariablesDictionary::get()->setInt16(u"TILEMODE", c.tilemode));
    ASSERT_TRUE(VxRxVariablesDictionary::get()->setInt16(u"CVPORT", c.cvport));
    EXPECT_EQ(vxrxCurrentSpace(), c.space);
    EXPECT_EQ(vxrxModelSpaceActive(), c.model);
    EXPECT_EQ(vxrxPaperSpaceCurrent(), c.paper);
  }
}

TEST(VxDbHostApplicationServices, FindsInTheDrawingFolderThenTheSupportFolders) {
  // The process number keeps test runs that go on at the same time out of each other's folders.
  fs::path root = fs::temp_directory_path() / ("vx_find_" + std::to_string(::getpid()));
  fs::create_directories(root / "drawing");
  fs::create_directories(root / "support1");
  fs::create_directories(root / "support2");
  auto touch = [](const fs::path& p) { std::ofstream(p) << "x"; };
  // The copies fix the search order. both.txt is in the drawing folder and support1, so the
  // drawing folder must win; first.txt is in both support folders, so the earlier one must win;
  // second.txt is only in support2, so the search must go on past support1.
  touch(root / "drawing" / "both.txt");
  touch(root / "support1" / "both.txt");
  touch(root / "support2" / "second.txt");
  touch(root / "support1" / "first.txt");
  touch(root / "support2" / "first.txt");

  VxDbHostApplicationServices services;
  // plan.dxf is never created: only the folder part of the drawing path matters to the search.
  services.setDrawingPath(VxString::fromUtf8((root / "drawing" / "plan.dxf").string()));
  services.setSupportFolders(
      {VxString::fromUtf8((root / "support1").string()), VxString::fromUtf8((root / "support2").string())});
  struct Case {
    const char16_t* name;
    Vexo::ErrorStatus status;
    fs::path found;
  } cases[] = {
      {u"both.txt", Vexo::eOk, root / "drawing" / "both.txt"},
      {u"first.txt", Vexo::eOk, root / "support1" / "first.txt"},
      {u"second.txt", Vexo::eOk, root / "support2" / "second.txt"},
      {u"none.txt", Vexo::eCannotOpenFile, {}},
      {u"", Vexo::eInvalidInput, {}},
  };
  for (const Case& c : cases) {
    VxString out;
    EXPECT_EQ(services.findFile(out, c.name), c.status) << VxString(c.name).toUtf8();
    // A failed search is judged by its status alone; nothing is expected of the output string.
    if (c.status == Vexo::eOk) {
      EXPECT_EQ(out.toUtf8(), c.found.string());
    }
  }
  // A path with a folder is taken as it stands.
  VxString out;
  VxString full = VxString::fromUtf8((root / "support2" / "second.txt").string());
  EXPECT_EQ(services.findFile(out, full), Vexo::eOk);
  // A full path to a missing file gives the same status as a bare name found in no folder.
  EXPECT_EQ(services.findFile(out, VxString::fromUtf8((root / "nowhere" / "x.txt").string())),
            Vexo::eCannotOpenFile);
  // The test uses only EXPECT_ checks, so a failure above does not return early and the folders
  // are still removed.
  fs::remove_all(root);
}

TEST(VxDbHostApplicationServices, TvqHostAndWorkingDatabase) {
  // Any address that is not null will do, because the test only checks that the same pointer comes
  // back.
  auto* host = reinterpret_cast<VxDbUnderlayHost*>(0x10);  // never dereferenced
  VxDbUnderlayHost* before = vxdbSetCurrentTvqHost(host);
  EXPECT_EQ(vxdbCurrentTvqHost(), host);
  // The setter returns the host it replaces. This one call both checks that and puts the earlier
  // host back, so that no later code in the process follows the made-up address.
  EXPECT_EQ(vxdbSetCurrentTvqHost(before), host);
  EXPECT_NE(vxdbHostApplicationServices(), nullptr);
}
