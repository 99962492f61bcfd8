// The console's SAVEAS, OPEN and --open: a scripted run writes DXF files that the
// independent check accepts, and a damaged drawing stops the console from starting.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

int run(const fs::path& dir, const std::string& script, const std::string& extra = "") {
  std::ofstream(dir / "run.scr") << script;
  std::string cmd = "cd '" + dir.string() + "' && HOME='" + dir.string() + "' XDG_CONFIG_HOME='" + dir.string() +
                    "' " VX_TEST_BIN_DIR "/vexo --script run.scr " + extra + " > out.txt 2>&1 < /dev/null";
  int rc = std::system(cmd.c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

int check(const fs::path& file) {
  std::string cmd = "/usr/bin/python3 " VX_TEST_SOURCE_DIR "/tests/platform/dxf/check_dxf.py '" + file.string() + "'";
  return std::system(cmd.c_str());
}

TEST(DxfConsole, SaveAsOpenAndOpenOptionWriteValidDrawings) {
  fs::path dir = fs::temp_directory_path() / ("vxdxf_console_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  EXPECT_EQ(run(dir, "SAVEAS \"first drawing.dxf\"\nOPEN \"first drawing.dxf\"\nSAVEAS second.dxf\n"), 0);
  EXPECT_EQ(check(dir / "first drawing.dxf"), 0);
  EXPECT_EQ(check(dir / "second.dxf"), 0);
  EXPECT_EQ(run(dir, "SAVEAS third.dxf\n", "--open second.dxf"), 0);
  EXPECT_EQ(check(dir / "third.dxf"), 0);
  // A missing drawing fails the command; a damaged one stops --open.
  EXPECT_EQ(run(dir, "OPEN nowhere.dxf\n"), 1);
  std::ofstream(dir / "broken.dxf") << "0\nSECTION\n2\nENTITIES\n";
  EXPECT_EQ(run(dir, "SAVEAS x.dxf\n", "--open broken.dxf"), 2);
  EXPECT_FALSE(fs::exists(dir / "x.dxf"));
  fs::remove_all(dir);
}

}  // namespace
