// tvqpack, run as a user runs it: a description and N3R streams on disk become a package the
// toolkit opens, protected when a password file is given; bad input ends with a message.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "printer/ky_printer_toolkit.h"
#include "printer_fixtures.h"

using namespace printer_test;

namespace {

// Runs tvqpack with the arguments; its exit status, and its output in `output`.
int runTvqpack(const std::string& arguments, std::string& output) {
  // The command goes through the shell, which splits the arguments at spaces. Error output is
  // joined to standard output, because the pipe carries only the latter and the messages are
  // checked.
  const std::string command = std::string(VX_TEST_BIN_DIR) + "/tvqpack " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  char buffer[512];
  output.clear();
  while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
  // Comes after the pipe is read to its end: pclose closes it, then waits for the program and
  // returns its wait status.
  const int status = pclose(pipe);
  // The wait status holds an exit code only after a normal exit; an end by signal gives -1, as
  // does a pipe that could not be opened.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(Tvqpack, WritesAPackageFromADescriptionAndItsStreams) {
  TempFolder folder;
  writeBytes(folder.path("ground.n3r"), groundFloorStream());
  writeBytes(folder.path("three.n3r"), sheetThreeStream());
  writeBytes(folder.path("thumb.png"), thumbnailPng());
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before tvqpack reads it. The first sheet names its stream relative to the description's
  // folder, the second by full path; both must be found.
  std::ofstream(folder.path("plan.json")) << R"({"format": "tvq-package", "version": 1, "sheets": [
             {"name": "Ground floor", "stream": "ground.n3r", "thumbnail": "thumb.png",
              "paper": {"min": [0, 0], "max": [100, 50], "color": "#FFFFF0"}, "units": "millimters",
              "transform": [10,0,0,0, 0,10,0,0, 0,0,1,0, 0,0,0,1], "layers": ["Walls"]},
             {"name": "3", "stream": ")" << folder.path("three.n3r")
                                          << R"("}]})";
  // The line break that ends the file is not part of the password: the package opens below with
  // the bare words.
  std::ofstream(folder.path("password.txt")) << "open sesame\n";
  std::string output;
  ASSERT_EQ(runTvqpack("--password-file " + folder.path("password.txt") + " " + folder.path("plan.json") +
                           " " + folder.path("plan.tvq"),
                       output),
            0)
      << output;
  EXPECT_NE(output.find("2 sheets, protected"), std::string::npos) << output;

  auto toolkit = RNZ::CKyPrinterToolkit::Create();
  const VxString path = VxString::fromUtf8(folder.path("plan.tvq"));
  EXPECT_EQ(toolkit->openPackage(path, nullptr), RNZ::kKyWrongPassword);
  ASSERT_EQ(toolkit->openPackage(path, u"open sesame"), RNZ::kKyOk) << toolkit->lastError();
  ASSERT_EQ(toolkit->sheetCount(), 2);
  std::uint32_t paper = 0;
  EXPECT_EQ(toolkit->paperColor(1, paper), RNZ::kKyOk);
  // Six hex digits in the description carry no alpha, so the colour is stored opaque: #FFFFF0
  // becomes FFFFFFF0.
  EXPECT_EQ(paper, 0xFFFFFFF0u);
  void* bitmap = nullptr;
  ASSERT_EQ(toolkit->thumbnail(1, &bitmap), RNZ::kKyOk);
  RNZ::CKyPrinterToolkit::BitmapFree(bitmap);
  EXPECT_EQ(toolkit->openSheet(1, 0, 0), RNZ::kKyOk);
  // The second sheet gives only a name and a stream; paper, units, transform and layers may be
  // left out.
  EXPECT_EQ(toolkit->openSheet(2, 0, 0), RNZ::kKyOk);
}

TEST(Tvqpack, RefusesWhatItCannotPackWithAMessage) {
  TempFolder folder;
  // The file exists and can be read, so the refusal has to come from its content.
  writeBytes(folder.path("not.n3r"), {'P', 'K', 3, 4});
  std::ofstream(folder.path("bad.json")) << R"({"format": "tvq-package", "version": 1,
      "sheets": [{"name": "A", "stream": "not.n3r"}]})";
  std::ofstream(folder.path("nostream.json"))
      << R"({"format": "tvq-package", "version": 1, "sheets": [{"name": "A"}]})";
  // `message` need only occur somewhere in the output. The case with the empty password file uses
  // the description with the bad stream too, yet must still complain about the password.
  struct Case {
    const char* what;
    std::string arguments;
    const char* message;
  } cases[] = {
      {"no arguments", "", "usage"},
      {"a stream that is not N3R", folder.path("bad.json") + " " + folder.path("a.tvq"),
       "not a readable N3R stream"},
      {"a sheet without a stream", folder.path("nostream.json") + " " + folder.path("a.tvq"), "\"stream\""},
      {"a missing description", folder.path("none.json") + " " + folder.path("a.tvq"), "cannot be read"},
      {"an empty password file",
       "--password-file /dev/null " + folder.path("bad.json") + " " + folder.path("a.tvq"), "no password"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string output;
    // Not 0 also holds for the -1 of a program that never ran or was killed, so the message check
    // below is what shows the intended refusal.
    EXPECT_NE(runTvqpack(c.arguments, output), 0);
    EXPECT_NE(output.find(c.message), std::string::npos) << output;
  }
  // Every case that names an output names this one file, so one look at the end covers them all.
  EXPECT_FALSE(std::ifstream(folder.path("a.tvq")).good());  // nothing written
}
