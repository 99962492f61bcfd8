// The progress meter as plain lines when its stream is not a terminal, the user break, and
// the long-loop program run through a pipe.
#include "ed/vxed_output.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "ed_test_support.h"

namespace {

TEST(VxEdProgressTest, PlainLinesForEveryTenthWhenNotATerminal) {
  ScriptedSession session("");
  vxedSetStatusBarProgressMeter(u"Importing", 0, 200);
  EXPECT_TRUE(vxedProgressMeterActive());
  for (int i = 0; i <= 200; ++i) vxedSetStatusBarProgressMeterPos(i);
  vxedSetStatusBarProgressMeterPos(500);  // beyond the range: clamped, nothing new
  vxedRestoreStatusBar();
  EXPECT_FALSE(vxedProgressMeterActive());
  std::string expected;
  for (int p = 0; p <= 100; p += 10) expected += "Importing " + std::to_string(p) + "%\n";
  EXPECT_EQ(session.output(), expected);

  ScriptedSession empty("");
  vxedSetStatusBarProgressMeter(u"Nothing", 5, 5);  // an empty range stays at 0 %
  vxedSetStatusBarProgressMeterPos(5);
  vxedSetStatusBarProgressMeterPos(-3);  // a position without a meter after restore is ignored
  vxedRestoreStatusBar();
  vxedSetStatusBarProgressMeterPos(3);
  EXPECT_EQ(empty.output(), "Nothing 0%\n");
}

TEST(VxEdUserBreakTest, ScriptedAndRaisedBreaksAreConsumedOnce) {
  ScriptedSession session("");
  EXPECT_EQ(vxedUsrBrk(), 0);
  vxedScheduleUserBreak(3);
  EXPECT_EQ(vxedUsrBrk(), 0);
  EXPECT_EQ(vxedUsrBrk(), 0);
  EXPECT_EQ(vxedUsrBrk(), 1);
  EXPECT_EQ(vxedUsrBrk(), 0);
  vxedRaiseUserBreak();
  EXPECT_TRUE(vxedUserBreakPending());
  EXPECT_EQ(vxedUsrBrk(), 1);
  EXPECT_FALSE(vxedUserBreakPending());
}

std::string runDemo(const std::string& args, int& exitCode) {
  std::string command = std::string(VX_ED_PROGRESS_DEMO) + " " + args + " 2>&1";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  std::string out;
  char buf[256];
  while (size_t n = std::fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
  int status = ::pclose(pipe);
  exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

TEST(VxEdProgressTest, LongLoopInAPipeShowsPlainLinesAndReportsTheBreak) {
  int code = 0;
  std::string done = runDemo("50 0", code);
  EXPECT_EQ(code, 0);
  EXPECT_NE(done.find("Working 50%\n"), std::string::npos) << done;
  EXPECT_NE(done.find("Working 100%\nDone: 50 steps\n"), std::string::npos) << done;
  EXPECT_EQ(done.find('\r'), std::string::npos);  // no terminal bar in a pipe

  std::string broken = runDemo("50 0 --break-after 26", code);
  EXPECT_EQ(code, 1);
  EXPECT_NE(broken.find("*Break* at step 25 of 50\n"), std::string::npos) << broken;
  EXPECT_EQ(broken.find("Working 60%"), std::string::npos) << broken;
}

}  // namespace
