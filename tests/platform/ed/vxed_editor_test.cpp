// Editor reactors around a command run, the dispatcher drained after it, and input-point
// monitors and document reactors.
#include "ed/vxed_editor.h"

#include <gtest/gtest.h>

#include "ed/vxed_prompt.h"
#include "ed_test_support.h"
#include "pal/pal_thread.h"
#include "rx/vxrx_dictionary.h"

namespace {

// Registers real reactors and monitors with the editor, the document manager and the current
// document, triggers events, and compares what was heard with an exact list or sum. Commands run
// under a ScriptedSession whose text answers their prompts, so an exhausted script is what cancels
// a command. The editor, command stack and document manager outlive a test, while the listeners
// are locals. Each listener is therefore unregistered before its test ends, and the command group
// is removed too.
struct RecordingReactor : VxEditorReactor {
  std::vector<std::string> events;
  bool removeSelfOnEnd = false;
  void commandWillStart(const char16_t* name) override { events.push_back("start " + vxUtf16ToUtf8(name)); }
  void commandEnded(const char16_t* name) override {
    events.push_back("ended " + vxUtf16ToUtf8(name));
    // Leaves the list from inside a callback, so the editor must cope with its reactors changing
    // while it notifies them.
    if (removeSelfOnEnd) vxedEditor()->removeReactor(this);
  }
  void commandCancelled(const char16_t* name) override {
    events.push_back("cancelled " + vxUtf16ToUtf8(name));
  }
  void commandFailed(const char16_t* name) override { events.push_back("failed " + vxUtf16ToUtf8(name)); }
  void databaseActivated(VxDbDatabase*) override { events.push_back("database"); }
};

bool g_posted = false;
void askCommand() {
  // Posted before the prompt, so the work is still pending when the command starts waiting for its
  // answer.
  Brenmoor::Quarnix::PAL::getUiDispatcher().post([] { g_posted = true; });
  int v = 0;
  vxedGetInt(u"Number: ", &v);
}
void throwingCommand() {
  // An int rather than a std::exception: the runner has to turn any thrown type into a failed
  // outcome.
  throw 1;
}

TEST(VxEditorTest, ReactorsHearHowEachCommandEnded) {
  ASSERT_EQ(vxrxSysRegistry()->at(u"VxEditor"), vxedEditor());
  VxEdCommandStack* stack = vxedCommandStack();
  ASSERT_EQ(stack->addCommand(u"EDTEST", u"ASK", u"ASK", 0, askCommand), Vexo::eOk);
  ASSERT_EQ(stack->addCommand(u"EDTEST", u"THROW", u"THROW", 0, throwingCommand), Vexo::eOk);
  RecordingReactor reactor;
  vxedEditor()->addReactor(&reactor);
  // Adding the same reactor again has no effect; a second entry would double each event in the
  // expected list.
  vxedEditor()->addReactor(&reactor);
  EXPECT_EQ(vxedEditor()->reactorCount(), 1u);
  {
    ScriptedSession session("5\n");
    g_posted = false;
    EXPECT_EQ(vxedRunCommand(stack->lookupCmd(u"ask")), VxEdCommandOutcome::completed);
    EXPECT_TRUE(g_posted);  // the posted work ran before the next command
  }
  {
    ScriptedSession session("");  // the input ends at the prompt: cancelled
    EXPECT_EQ(vxedRunCommand(stack->lookupCmd(u"ASK")), VxEdCommandOutcome::cancelled);
  }
  EXPECT_EQ(vxedRunCommand(stack->lookupCmd(u"THROW")), VxEdCommandOutcome::failed);
  // No command means failure without any notification: the expected list has nothing between
  // "failed THROW" and the last "start ASK".
  EXPECT_EQ(vxedRunCommand(nullptr), VxEdCommandOutcome::failed);
  reactor.removeSelfOnEnd = true;
  {
    ScriptedSession session("1\n");
    EXPECT_EQ(vxedRunCommand(stack->lookupCmd(u"ASK")), VxEdCommandOutcome::completed);
  }
  EXPECT_EQ(vxedEditor()->reactorCount(), 0u);
  const std::vector<std::string> expected = {"start ASK",   "ended ASK",    "start ASK", "cancelled ASK",
                                             "start THROW", "failed THROW", "start ASK", "ended ASK"};
  EXPECT_EQ(reactor.events, expected);
  EXPECT_EQ(Vexo::eOk, stack->removeGroup(u"EDTEST"));
}

struct Monitor : VxEdInputPointMonitor {
  int seen = 0;
  int monitorInputPoint(const VxGePoint3d& p) override {
    // Sums x so that one number shows which points arrived: 3 notified directly plus 4 from the
    // prompt gives 7, and the 5 sent after removal would make it 12.
    seen += static_cast<int>(p.x);
    return 0;
  }
};

struct DocReactor : VxApDocManagerReactor {
  int current = 0;
  void documentBecameCurrent(VxApDocument* doc) override {
    EXPECT_EQ(doc, vxDocManager()->curDocument());
    ++current;
  }
};

TEST(VxEditorTest, MonitorsAndDocumentReactors) {
  VxEdInputPointManager* points = vxDocManager()->curDocument()->inputPointManager();
  Monitor monitor;
  points->addPointMonitor(&monitor);
  points->notifyInputPoint(VxGePoint3d(3, 0, 0));
  {
    ScriptedSession session("4,0\n");  // points given at prompts are shown to the monitors
    double p[3];
    EXPECT_EQ(vxedGetPoint(nullptr, u"Point: ", p), VXED_NORMAL);
  }
  points->removePointMonitor(&monitor);
  points->notifyInputPoint(VxGePoint3d(5, 0, 0));
  EXPECT_EQ(monitor.seen, 7);

  DocReactor docs;
  RecordingReactor editor;
  vxDocManager()->addReactor(&docs);
  vxedEditor()->addReactor(&editor);
  // One call reaches both kinds of reactor; the repeat after removal must leave both records
  // unchanged.
  vxDocManager()->workingDatabaseChanged();
  vxDocManager()->removeReactor(&docs);
  vxedEditor()->removeReactor(&editor);
  vxDocManager()->workingDatabaseChanged();
  EXPECT_EQ(docs.current, 1);
  EXPECT_EQ(editor.events, std::vector<std::string>{"database"});
}

}  // namespace
