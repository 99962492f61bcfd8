// The console's SAVEAS, OPEN and --open: a scripted run writes DXF files that the
// independent check accepts, a damaged drawing stops the console from starting, and targets
// that are not regular files are refused with a message, never replaced or waited on.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

int run(const fs::path& dir, const std::string& script, const std::string& extra = "") {
  std::ofstream(dir / "run.scr") << script;
  std::string cmd = "cd '" + dir.string() + "' && HOME='" + dir.string() + "' XDG_CONFIG_HOME='" +
                    dir.string() + "' timeout 60 " VX_TEST_BIN_DIR "/vexo --script run.scr " + extra +
                    " > out.txt 2>&1 < /dev/null";
  int rc = std::system(cmd.c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

int check(const fs::path& file) {
  std::string cmd =
      "/usr/bin/python3 " VX_TEST_SOURCE_DIR "/tests/platform/dxf/check_dxf.py '" + file.string() + "'";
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

std::string output(const fs::path& dir) {
  std::ifstream in(dir / "out.txt");
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(DxfConsole, SaveAndOpenRefuseWhatIsNotARegularFile) {
  fs::path dir = fs::temp_directory_path() / ("vxdxf_console_targets_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  ASSERT_EQ(::mkfifo((dir / "fifo.dxf").c_str(), 0600), 0);  // nobody writes or reads it
  std::ofstream(dir / "readonly.dxf") << "keep";
  fs::permissions(dir / "readonly.dxf", fs::perms(0444));
  struct Case {
    const char* name;
    std::string script;
    const char* says;
  } cases[] = {
      {"save onto a FIFO", "SAVEAS fifo.dxf\n", "it exists and is not a regular file"},
      {"save onto a device", "SAVEAS /dev/null\n", "it exists and is not a regular file"},
      {"save without a name", "SAVEAS \"\"\n", "A file name is needed."},
      {"save under a name holding a NUL", std::string("SAVEAS \"cut\0off.dxf\"\n", 21),
       "Cannot save cut\\0off.dxf: the file name holds a NUL character"},
      {"open a FIFO", "OPEN fifo.dxf\n", "it is not a regular file"},
      {"open an endless device", "OPEN /dev/zero\n", "it is not a regular file"},
      {"open a folder", "OPEN .\n", "it is a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(run(dir, c.script), 1);
    EXPECT_NE(output(dir).find(c.says), std::string::npos) << output(dir);
  }
  EXPECT_TRUE(fs::is_fifo(dir / "fifo.dxf"));
  EXPECT_FALSE(fs::exists(dir / "cut"));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  // Read-only: refused, whoever runs it.
  EXPECT_EQ(run(dir, "SAVEAS readonly.dxf\n"), 1);
  EXPECT_NE(output(dir).find("read-only"), std::string::npos) << output(dir);
  std::ifstream in(dir / "readonly.dxf");
  std::string kept;
  in >> kept;
  EXPECT_EQ(kept, "keep");
  // Saved through a link: the link stays and the file it names is the drawing.
  std::ofstream(dir / "real.dxf") << "old";
  fs::create_symlink("real.dxf", dir / "link.dxf");
  EXPECT_EQ(run(dir, "SAVEAS link.dxf\n"), 0);
  EXPECT_TRUE(fs::is_symlink(dir / "link.dxf"));
  EXPECT_EQ(check(dir / "real.dxf"), 0);
  fs::remove_all(dir);
}

}  // namespace
