// The zylfont command line writes the fonts and the damage its switches ask for.
#include <gtest/gtest.h>

#include <cstdlib>

#include "zyl_test_support.h"

namespace {

// std::system gives the status in its raw form rather than the bare exit code, so callers only
// compare it with 0.
int runZylfont(const std::string& arguments) {
  const std::string command = std::string(VX_TEST_BIN_DIR) + "/zylfont " + arguments + " 2>/dev/null";
  return std::system(command.c_str());
}

TEST(ZylFontTool, ConvertsAndDamagesAsAsked) {
  ZylTempFolder tmp;
  const std::string jhf = std::string(VX_HERSHEY_DIR) + "/futural.jhf";
  ASSERT_EQ(runZylfont("jhf " + jhf + " " + tmp.file("u.zyl") +
                       " --kind unicode --encoding vectors --name futural"),
            0);
  VxDbZylFile uni(u16(tmp.file("u.zyl")));
  EXPECT_EQ(uni.fileType, kZylUniFont);
  EXPECT_EQ(uni.shapes.size(), 97u);
  EXPECT_EQ(uni.above, 21);

  ASSERT_EQ(runZylfont("handmade " + tmp.file("b.zyl") + " --kind big --entry-length 2=2001"), 0);
  // NoLoad builds the object without reading the file, so the test can call load() itself and
  // check that it fails. Two shapes are still held after that failure.
  VxDbZylFile big(u16(tmp.file("b.zyl")), VxDbZylFile::NoLoad{});
  EXPECT_FALSE(big.load());
  EXPECT_EQ(big.shapes.size(), 2u);

  // Writing a wrong signature is a success for the tool; only probeHeader rejects the result.
  ASSERT_EQ(runZylfont("handmade " + tmp.file("s.zyl") + " --signature quarnix-86"), 0);
  uint32_t kind = 0;
  EXPECT_FALSE(VxDbZylFile::probeHeader(kind, u16(tmp.file("s.zyl"))));

  EXPECT_NE(runZylfont("jhf " + jhf + " " + tmp.file("x.zyl") + " --kind cubic"), 0);
  EXPECT_NE(runZylfont("jhf " + tmp.file("missing.jhf") + " " + tmp.file("x.zyl")), 0);
}

}  // namespace
