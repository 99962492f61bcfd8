// The command stack: adding to groups, lookups by either name, running and outcomes.
#include "ed/vxed_command_stack.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Shared by both counting handlers and by the tests in this process, so a test that checks the
// value sets it to zero first.
int g_runs = 0;
void countRun() {
  ++g_runs;
}
// Handlers return nothing, so a failure is reported through the outcome setter, and runCommand
// hands that outcome to its caller.
void failRun() {
  vxedSetCommandOutcome(VxEdCommandOutcome::failed);
}
void cancelRun() {
  vxedSetCommandOutcome(VxEdCommandOutcome::cancelled);
}
void throwRun() {
  throw std::runtime_error("broken");
}

}  // namespace

TEST(VxEdCommandStack, AddsAndLooksUpByEitherName) {
  VxEdCommandStack stack;
  VxEdCommand* added = nullptr;
  // The last argument receives the new command, which lets the local-name lookup below be checked
  // for the same object and not just for a match.
  ASSERT_EQ(stack.addCommand(u"G", u"-PDFIMPORT", u"-PDFIMPORTL", 0, countRun, nullptr, -1,
                             VxRxResourceInstance(), &added),
            Vexo::eOk);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(stack.addCommand(u"G", u"PDFZYLTEXT", u"", VXRX_CMD_USEPICKSET, countRun), Vexo::eOk);
  struct Case {
    const char16_t* name;
    bool found;
  } cases[] = {
      {u"-pdfimport", true}, {u"-PdfImportL", true}, {u"pdfzyltext", true}, {u"", false}, {u"OTHER", false}};
  // Case is ignored for global and local names alike. The empty name finds nothing, even though
  // PDFZYLTEXT was added with an empty local name.
  for (const Case& c : cases)
    EXPECT_EQ(stack.lookupCmd(c.name) != nullptr, c.found) << VxString(c.name).toUtf8();
  // The global lookup does not fall back to local names; only lookupCmd tries both.
  EXPECT_EQ(stack.lookupGlobalCmd(u"-PDFIMPORTL"), nullptr);
  EXPECT_EQ(stack.lookupLocalCmd(u"-PDFIMPORTL"), added);
  EXPECT_EQ(stack.lookupCmd(u"PDFZYLTEXT")->commandFlags(), VXRX_CMD_USEPICKSET);
  EXPECT_EQ(stack.lookupCmd(u"PDFZYLTEXT")->groupName(), VxString(u"G"));
}

TEST(VxEdCommandStack, RefusesBadAndDuplicateCommands) {
  VxEdCommandStack stack;
  EXPECT_EQ(stack.addCommand(u"G", u"A", u"a", 0, countRun), Vexo::eOk);
  // The clash is on the global name within one group, without regard to case: "a" meets "A"
  // although the local names differ.
  EXPECT_EQ(stack.addCommand(u"G", u"a", u"x", 0, countRun), Vexo::eDuplicateRecordName);
  EXPECT_EQ(stack.addCommand(u"", u"B", u"b", 0, countRun), Vexo::eInvalidInput);
  EXPECT_EQ(stack.addCommand(u"G", u"", u"b", 0, countRun), Vexo::eInvalidInput);
  EXPECT_EQ(stack.addCommand(u"G", u"B", u"b", 0, nullptr), Vexo::eInvalidInput);
  EXPECT_EQ(stack.addCommand(u"H", u"A", u"a", 0, countRun), Vexo::eOk);  // another group may
  // The two entries are A in group G and A in group H; the refused calls left nothing behind.
  EXPECT_EQ(stack.commandCount(), 2u);
}

TEST(VxEdCommandStack, RemovingAGroupRemovesItsCommandsOnly) {
  VxEdCommandStack stack;
  stack.addCommand(u"One", u"A", u"", 0, countRun);
  stack.addCommand(u"One", u"B", u"", 0, countRun);
  stack.addCommand(u"Two", u"C", u"", 0, countRun);
  EXPECT_EQ(stack.removeGroup(u"One"), Vexo::eOk);
  EXPECT_EQ(stack.lookupCmd(u"A"), nullptr);
  EXPECT_EQ(stack.lookupCmd(u"B"), nullptr);
  EXPECT_NE(stack.lookupCmd(u"C"), nullptr);
  // Removing a group that is already gone is reported as an error, not passed over as a success.
  EXPECT_EQ(stack.removeGroup(u"One"), Vexo::eInvalidInput);
}

TEST(VxEdCommandStack, RunReportsTheOutcome) {
  VxEdCommandStack stack;
  stack.addCommand(u"G", u"OK", u"", 0, countRun);
  stack.addCommand(u"G", u"FAIL", u"", 0, failRun);
  stack.addCommand(u"G", u"CANCEL", u"", 0, cancelRun);
  stack.addCommand(u"G", u"THROW", u"", 0, throwRun);
  struct Case {
    const char16_t* name;
    VxEdCommandOutcome outcome;
  } cases[] = {{u"FAIL", VxEdCommandOutcome::failed},
               {u"OK", VxEdCommandOutcome::completed},  // the outcome is reset for each run
               {u"CANCEL", VxEdCommandOutcome::cancelled},
               {u"THROW", VxEdCommandOutcome::failed}};
  g_runs = 0;
  for (const Case& c : cases)
    EXPECT_EQ(stack.runCommand(stack.lookupCmd(c.name)), c.outcome) << VxString(c.name).toUtf8();
  // Four commands ran, but only OK uses countRun, so the counter stands at 1. The exception from
  // THROW stayed inside runCommand and became a failed outcome.
  EXPECT_EQ(g_runs, 1);
  // A null command counts as a failed run, so the result of an unsuccessful lookup can be passed
  // on directly.
  EXPECT_EQ(stack.runCommand(nullptr), VxEdCommandOutcome::failed);
}

namespace {
void hostCommand() {
  ++g_runs;
}
}  // namespace
// Registration happens during static initialisation, before any test runs. The command can be
// looked up in the command stack once vxedAddHostCommands has put it there.
VX_HOST_COMMAND(RXTESTHOSTCMD, hostCommand);

TEST(VxEdCommandStack, HostCommandsRegisterStatically) {
  bool listed = false;
  for (const auto& c : vxedHostCommands()) listed = listed || VxString(c.name) == VxString(u"RXTESTHOSTCMD");
  EXPECT_TRUE(listed);
  vxedAddHostCommands();
  VxEdCommand* command = vxedCommandStack()->lookupCmd(u"rxtesthostcmd");
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(command->localName(), VxString(u"RXTESTHOSTCMD"));
  g_runs = 0;
  vxedCommandStack()->runCommand(command);
  EXPECT_EQ(g_runs, 1);
  // Unlike the local stacks in the tests above, this one is shared, so the host group is taken out
  // again for whatever runs next.
  vxedCommandStack()->removeGroup(u"VEXO_HOST");
}
