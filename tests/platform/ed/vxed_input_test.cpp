// The console's input: command names and prompt answers from one script.
#include "ed/vxed_input.h"

#include <gtest/gtest.h>

TEST(VxEdInputTest, ScriptGivesCommandsThenOneAnswerPerPrompt) {
  VxEdInput in;
  in.setText(
      "; a comment\n\n-PDFIMPORT File \"my plan.pdf\" 1 0,0\n-PDFZYLTEXT all\n\nSAVEAS out/plan.dxf\n");
  std::string s;
  ASSERT_TRUE(in.nextCommand(s));
  EXPECT_EQ(s, "-PDFIMPORT");
  const char* answers[] = {"File", "my plan.pdf", "1", "0,0"};
  for (const char* expected : answers) {
    ASSERT_TRUE(in.nextAnswer(s));
    EXPECT_EQ(s, expected);
  }
  ASSERT_TRUE(in.nextCommand(s));
  EXPECT_EQ(s, "-PDFZYLTEXT");
  ASSERT_TRUE(in.nextAnswer(s));
  EXPECT_EQ(s, "all");
  ASSERT_TRUE(in.nextAnswer(s));  // the blank line is Enter
  EXPECT_EQ(s, "");
  ASSERT_TRUE(in.nextCommand(s));
  EXPECT_EQ(s, "SAVEAS");
  ASSERT_TRUE(in.nextAnswer(s, true));
  EXPECT_EQ(s, "out/plan.dxf");
  EXPECT_FALSE(in.nextCommand(s));
  EXPECT_FALSE(in.nextAnswer(s));  // the end of input cancels every further prompt
  EXPECT_TRUE(in.ended());
}

TEST(VxEdInputTest, AnswerWithSpacesTakesTheRestOfTheLine) {
  VxEdInput in;
  in.setText("TEXT Hello big world  \nNEXT\n");
  std::string s;
  ASSERT_TRUE(in.nextCommand(s));
  ASSERT_TRUE(in.nextAnswer(s, true));
  EXPECT_EQ(s, "Hello big world");
  ASSERT_TRUE(in.nextCommand(s));
  EXPECT_EQ(s, "NEXT");
}

#include <unistd.h>

#include <atomic>
#include <thread>

#include "pal/pal_thread.h"

TEST(VxEdInputTest, WaitingForTheTerminalRunsTheUserInterfaceThreadsWork) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  int savedStdin = ::dup(0);
  ASSERT_EQ(::dup2(fds[0], 0), 0);
  VxEdInput in;
  in.setTerminal();
  std::atomic<bool> ran{false};
  std::thread worker([&] {
    // The answer is written only after the posted work has run on the waiting thread.
    Brenmoor::Quarnix::PAL::getUiDispatcher().post([&] { ran = true; });
    // Bounded: if the posted work never runs, the answer is written anyway after 10 s and the
    // test fails on `ran` instead of hanging.
    for (int waited = 0; !ran && waited < 2000; ++waited)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const char text[] = "42 last";
    ASSERT_EQ(::write(fds[1], text, sizeof text - 1), static_cast<ssize_t>(sizeof text - 1));
    ::close(fds[1]);
  });
  std::string s;
  EXPECT_TRUE(in.nextAnswer(s));
  EXPECT_EQ(s, "42");
  EXPECT_TRUE(in.nextAnswer(s));  // a last line without a newline still counts
  EXPECT_EQ(s, "last");
  EXPECT_FALSE(in.nextAnswer(s));
  EXPECT_TRUE(in.ended());
  worker.join();
  EXPECT_TRUE(ran);
  ::dup2(savedStdin, 0);
  ::close(savedStdin);
  ::close(fds[0]);
}
