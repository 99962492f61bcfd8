// The import command driven by scripted answers over the fixture PDFs: the underlay-or-file
// prompt, the file prompt and dialog, the page prompt with its listing and range test, the
// settings callback, and the error box of a file that cannot be used.
#include "command_test_support.h"
#include "db/vxdb_curves.h"
#include "db/vxdb_entities.h"
#include "ed/vxed_prompt.h"
#include "ed/vxed_selection.h"
#include "pdf_import_command.h"
#include "pdf_import_settings.h"

namespace {

using namespace CommandTest;

class CommandTest : public CommandFixture {
protected:
  std::string paths() const { return fixture("paths.pdf"); }
  // Runs "-PDFIMPORT" as the command line does.
  int runCommandLine(const std::string& script, CPdfImportCommand& command) {
    answers(script);
    return command.run(nullptr, true);
  }
  VxDbObjectId addUnderlay() {
    std::unique_ptr<VxDbEntity> ref = std::make_unique<VxDbPdfReference>();
    VxDbObjectId id;
    EXPECT_EQ(postToCurrentSpace(db.get(), ref, id), Vexo::eOk);
    return id;
  }
};

// The whole command-line road: a missing file is named and asked again, a page answer that is
// no number is refused, "0" asks again quietly, "?" lists the pages, a page beyond the count
// is reported and asked again, then the page is placed and imported.
TEST_F(CommandTest, CommandLineRoadWithItsMessages) {
  setShort(u"FILEDIA", 0);
  CPdfImportCommand command(true);
  const int status = runCommandLine(
      "File\nnothing-here.pdf\n" + paths() + "\nx\n0\n?\n*\n?\n3\n?\n9\n9\n123456789012\n2\n0,0\n1\n0\n",
      command);
  const std::string out = output();
  EXPECT_EQ(status, VXED_NORMAL) << out;
  EXPECT_FALSE(command.cancelled);
  EXPECT_EQ(command.page, 2u);
  EXPECT_EQ(command.pageCount, 5u);
  EXPECT_NE(out.find("File not found: nothing-here.pdf"), std::string::npos) << out;
  EXPECT_EQ(count(out, "Enter a page number, or ? to list the pages."), 1u) << out;
  for (const char* line : {"Page 1\n", "Page 5\n", "Page 3 exists.", "That page does not exist.",
                           "Page 9 is not in ", "Page 123456789012 is not in "})
    EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
  EXPECT_NE(out.find("Importing page 2 of "), std::string::npos);
  // Page 2 holds two circles and two quarter arcs; the arcs meet, so the join pass (mode 6 has
  // bit 4) makes them one polyline.
  EXPECT_EQ(modelSpace().size(), 3u);
}

// Enter at the first prompt chooses the file; "~" at the file prompt opens the dialog; with
// FILEDIA 1 the dialog comes at once.
TEST_F(CommandTest, EnterChoosesTheFileAndTildeOpensTheDialog) {
  setShort(u"FILEDIA", 0);
  CPdfImportCommand tilde(true);
  EXPECT_EQ(runCommandLine("\n~\n" + paths() + "\n1\n\n\n\n", tilde), VXED_NORMAL) << output();
  EXPECT_NE(output().find("Select PDF File"), std::string::npos) << "the dialog's title";
  EXPECT_FALSE(modelSpace().empty());

  setShort(u"FILEDIA", 1);
  CPdfImportCommand dialog(true);
  EXPECT_EQ(runCommandLine("File\n" + paths() + "\n1\n\n\n\n", dialog), VXED_NORMAL);
  EXPECT_EQ(dialog.page, 1u);
}

// A file that fails the page count shows the error box's caption and text on the command line
// and asks for a file again; the end of the input then cancels.
TEST_F(CommandTest, UnusableFileShowsTheErrorAndAsksAgain) {
  setShort(u"FILEDIA", 0);
  vxedSetCommandVersion(0);
  CPdfImportCommand command(true);
  runCommandLine("File\n" + fixture("garbage.pdf") + "\n", command);
  vxedSetCommandVersion(1);
  const std::string out = output();
  EXPECT_NE(out.find("PDF Import\nThe file cannot be imported"), std::string::npos) << out;
  EXPECT_EQ(count(out, "Path to PDF file"), 2u) << out;
  EXPECT_TRUE(command.cancelled);
  EXPECT_TRUE(modelSpace().empty());
}

// A preset path (the exported import) takes no page count: a missing page is found only when
// the placement opens it, with no range message, and the run ends.
TEST_F(CommandTest, PresetPathTakesNoPageCount) {
  CPdfImportCommand command(true, VxString::fromUtf8(paths()));
  answers("9\n0,0\n1\n0\n");
  command.run(nullptr, false);
  EXPECT_EQ(output().find("is not in"), std::string::npos);
  EXPECT_TRUE(modelSpace().empty());
}

// The service import: no prompts; page, scale and options come from the callback's object and
// the variables are written before the import. A refusing callback ends the run.
TEST_F(CommandTest, SettingsCallbackDecides) {
  CPdfImportCommand refused(false, VxString::fromUtf8(paths()));
  const CPdfImportCommand::SettingsCallback no = [](IVxPdfImportSettings*) { return false; };
  answers("");
  refused.run(&no, false);
  EXPECT_TRUE(modelSpace().empty());

  uint32_t seenPage = 99;
  const CPdfImportCommand::SettingsCallback yes = [&](IVxPdfImportSettings* s) {
    seenPage = s->page();
    s->setPage(3).setScale(2.0).setApplyLineweights(false);
    return true;
  };
  CPdfImportCommand accepted(false, VxString::fromUtf8(paths()));
  accepted.run(&yes, false);
  EXPECT_EQ(seenPage, 0u);
  EXPECT_EQ(accepted.page, 3u);
  EXPECT_EQ(accepted.scale, 2.0);
  EXPECT_EQ(getPdfImportMode(), 4) << "lineweights switched off in PDFIMPORTMODE";
  EXPECT_EQ(modelSpace().size(), 3u) << "the three dash rows of page 3";
}

// One PDF underlay selected beforehand goes to the underlay import without a prompt; with two
// selected the command asks, and a picked line is refused with its message.
TEST_F(CommandTest, PreselectedUnderlay) {
  const VxDbObjectId first = addUnderlay();
  VxEdSelectionSet one;
  one.add(first);
  vxedSSSetFirst(one);
  CPdfImportCommand command(true);
  answers("");
  // The underlay import's sub-area jig meets the end of the input: the run ends cancelled.
  EXPECT_EQ(command.run(nullptr, true), VXED_CANCEL);
  EXPECT_TRUE(command.cancelled);
  EXPECT_EQ(command.underlay, first);
  EXPECT_EQ(output().find("Select a PDF underlay"), std::string::npos);

  VxEdSelectionSet two = one;
  two.add(addUnderlay());
  vxedSSSetFirst(two);
  CPdfImportCommand asking(true);
  answers("");
  EXPECT_EQ(asking.run(nullptr, true), VXED_CANCEL);
  EXPECT_NE(output().find("Select a PDF underlay"), std::string::npos);
  vxedClearPickFirst();

  std::unique_ptr<VxDbEntity> line = std::make_unique<VxDbLine>(VxGePoint3d(0, 0, 0), VxGePoint3d(10, 0, 0));
  VxDbObjectId lineId;
  ASSERT_EQ(postToCurrentSpace(db.get(), line, lineId), Vexo::eOk);
  CPdfImportCommand picking(true);
  answers("5,0\n\n");
  bool fileChosen = false;
  EXPECT_EQ(picking.selectUnderlayOrFile(fileChosen), VXED_NORMAL);
  EXPECT_TRUE(fileChosen) << "Enter after the refused pick chooses the file";
  EXPECT_NE(output().find("The selected object is not a PDF underlay."), std::string::npos) << output();
}

}  // namespace
