// "-PDFIMPORT" end to end in vexo: the bundled example imports a page the build writes and
// saves a DXF that an independent reader accepts; a script that runs out mid-import cancels; a
// PDF whose name is not UTF-8 imports, its images and drawing named with the same bytes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

class ImportExampleTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("vx_import_example_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "home");
    fs::create_directories(dir / "out");
    // The example names the fixture by its place under the build folder.
    fs::create_directory_symlink(VX_TEST_BUILD_DIR, dir / "build");
  }
  void TearDown() override { fs::remove_all(dir); }

  // Runs a shell command in the temporary folder; its output and exit code.
  int run(const std::string& command, std::string& out) {
    const std::string home = (dir / "home").string();
    const std::string cmd = "cd '" + dir.string() + "' && HOME='" + home + "' XDG_CONFIG_HOME='" + home +
                            "' " + command + " </dev/null 2>&1";
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return -1;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) out.append(buf.data(), n);
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string vexo() const { return "'" + std::string(VX_TEST_BIN_DIR) + "/vexo'"; }

  fs::path dir;
};

TEST_F(ImportExampleTest, ExampleImportsAPageAndSavesACheckedDxf) {
  std::string out;
  const int code = run("VEXO_USAGE_LOG=usage.jsonl " + vexo() + " --script '" +
                           std::string(VX_TEST_SOURCE_DIR) + "/examples/example.scr'",
                       out);
  EXPECT_EQ(code, 0) << out;
  ASSERT_TRUE(fs::exists(dir / "out" / "example.dxf")) << out;
  std::string check;
  EXPECT_EQ(run("/usr/bin/python3 '" + std::string(VX_TEST_SOURCE_DIR) +
                    "/tests/platform/dxf/check_dxf.py' out/example.dxf",
                check),
            0)
      << check;
  std::ifstream dxf(dir / "out" / "example.dxf");
  std::stringstream text;
  text << dxf.rdbuf();
  EXPECT_NE(text.str().find("LWPOLYLINE"), std::string::npos);
  EXPECT_NE(text.str().find("PDF_Geometry"), std::string::npos);
  // The import's usage event and the file-command record.
  std::ifstream log(dir / "usage.jsonl");
  std::stringstream usage;
  usage << log.rdbuf();
  EXPECT_NE(usage.str().find("\"waypoint\":\"WayPoint.PdfImport\""), std::string::npos) << usage.str();
  EXPECT_NE(usage.str().find("\"fileCommand\":\"-PDFIMPORT\""), std::string::npos) << usage.str();
}

TEST_F(ImportExampleTest, UsageLogThatIsNotARegularFileIsLeftAlone) {
  // A FIFO nobody reads: the log is skipped, and the import runs to its end without waiting.
  ASSERT_EQ(::mkfifo((dir / "usage.fifo").c_str(), 0600), 0);
  std::string out;
  EXPECT_EQ(run("VEXO_USAGE_LOG=usage.fifo timeout 120 " + vexo() + " --script '" +
                    std::string(VX_TEST_SOURCE_DIR) + "/examples/example.scr'",
                out),
            0)
      << out;
  EXPECT_TRUE(fs::is_fifo(dir / "usage.fifo"));
  EXPECT_TRUE(fs::exists(dir / "out" / "example.dxf")) << out;
}

TEST_F(ImportExampleTest, ScriptEndingBeforeThePlacementCancels) {
  std::ofstream(dir / "short.scr") << "-PDFIMPORT\n\nbuild/fixtures/pdf/paths.pdf\n1\n";
  std::string out;
  EXPECT_EQ(run(vexo() + " --script short.scr", out), 1) << out;
  EXPECT_EQ(out.find("Converting PDF page"), std::string::npos) << out;
}

// File names that are not UTF-8 (a Latin-1 name from an old archive) travel through vexo as the
// bytes the system gave: typed at the file prompt, opened by the import, its images written
// beside it under the same bytes, and the drawing saved under such a name.
TEST_F(ImportExampleTest, ANameThatIsNotUtf8ImportsWithItsImagesAndSaves) {
  struct Case {
    const char* what;
    std::string stem;
  };
  const Case cases[] = {
      {"Latin-1 letter", "pl\xE4n"},
      {"a lead byte before ASCII", "r\xC3v"},
      {"a cut-off sequence at the end", "rev\xE2\x82"},
      {"an encoded surrogate", "x\xED\xA0\x80y"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path pdf = dir / (c.stem + ".pdf");
    fs::copy_file(fs::path(VX_TEST_BUILD_DIR) / "fixtures" / "pdf" / "images.pdf", pdf);
    std::ofstream(dir / "run.scr", std::ios::binary) << "SETVAR PDFIMPORTFILTER 0\n-PDFIMPORT\n\n" +
                                                            pdf.string() + "\n1\n0,0\n1\n0\nSAVEAS " +
                                                            c.stem + ".dxf\n";
    std::string out;
    EXPECT_EQ(run(vexo() + " --script run.scr", out), 0) << out;
    EXPECT_EQ(out.find("not found"), std::string::npos) << out;
    // The images lie beside the PDF under its own bytes, and the drawing names them so.
    const fs::path png = dir / (c.stem + ".png");
    EXPECT_TRUE(fs::is_regular_file(png)) << out;
    std::ifstream in(dir / (c.stem + ".dxf"), std::ios::binary);
    std::stringstream dxf;
    dxf << in.rdbuf();
    EXPECT_NE(dxf.str().find("IMAGEDEF"), std::string::npos) << out;
    EXPECT_NE(dxf.str().find(png.string()), std::string::npos)
        << "the image definition names the file as it lies";
  }
}

}  // namespace
