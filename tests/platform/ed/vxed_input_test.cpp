// The console's input: command names and prompt answers from one script.
#include <gtest/gtest.h>

#include "ed/vxed_input.h"

TEST(VxEdInputTest, ScriptGivesCommandsThenOneAnswerPerPrompt) {
  VxEdInput in;
  in.setText("; a comment\n\n-PDFIMPORT File \"my plan.pdf\" 1 0,0\n-PDFZYLTEXT all\n\nSAVEAS out/plan.dxf\n");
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
