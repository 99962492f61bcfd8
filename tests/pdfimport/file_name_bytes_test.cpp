// File names that are not UTF-8 (a Latin-1 name from an old archive) travel through vexo as the
// bytes the system gave: typed at the file prompt, opened by the import, its images written
// beside it under the same bytes, and the drawing saved under such a name.
#include <gtest/gtest.h>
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

class FileNameBytesTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("vx_pdfimport_name_bytes_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "home");
  }
  void TearDown() override { fs::remove_all(dir); }

  // Runs vexo on a script in the temporary folder; its output and exit code.
  int vexo(const std::string& script, std::string& out) {
    std::ofstream(dir / "run.scr", std::ios::binary) << script;
    const std::string home = (dir / "home").string();
    const std::string cmd = "cd '" + dir.string() + "' && HOME='" + home + "' XDG_CONFIG_HOME='" + home +
                            "' '" + VX_TEST_BIN_DIR + "/vexo' --script run.scr </dev/null 2>&1";
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return -1;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) out.append(buf.data(), n);
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  static std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path dir;
};

TEST_F(FileNameBytesTest, ANameThatIsNotUtf8ImportsWithItsImagesAndSaves) {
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
    fs::copy_file(fs::path(VX_TEST_BUILD_DIR) / "fixtures" / "pdf" / "images.pdf", pdf,
                  fs::copy_options::overwrite_existing);
    std::string out;
    const int code = vexo("SETVAR PDFIMPORTFILTER 0\n-PDFIMPORT\n\n" + pdf.string() +
                              "\n1\n0,0\n1\n0\nSAVEAS " + c.stem + ".dxf\n",
                          out);
    EXPECT_EQ(code, 0) << out;
    EXPECT_EQ(out.find("not found"), std::string::npos) << out;
    // The images lie beside the PDF under its own bytes, and the drawing names them so.
    const fs::path png = dir / (c.stem + ".png");
    EXPECT_TRUE(fs::is_regular_file(png)) << out;
    const std::string dxf = read(dir / (c.stem + ".dxf"));
    EXPECT_NE(dxf.find("IMAGEDEF"), std::string::npos) << out;
    EXPECT_NE(dxf.find(png.string()), std::string::npos) << "the image definition names the file as it lies";
  }
}

}  // namespace
