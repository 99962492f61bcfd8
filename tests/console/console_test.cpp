// vexo as a user runs it: scripts of host and module commands, unknown names, SETVAR, exit
// codes, and where the resource module is found.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Runs the built vexo binary through a shell and judges it by exit code and by text in its merged
// output, which VexoRun carries back. The fixture's script() writes the input file, vexo() runs
// the command line and collects both results, and the tests compare them. They share m_dir, a
// folder made afresh before a test and deleted after it. A second script() call with the same file
// name overwrites the first.
struct VexoRun {
  // Stays -1 when the pipe could not be opened or the shell did not exit normally, so such a run
  // cannot pass for the 0, 1 or 2 the tests expect.
  int code = -1;
  std::string out;
};

class ConsoleTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_dir = fs::temp_directory_path() / ("vx_console_" + std::to_string(::getpid()));
    fs::remove_all(m_dir);
    fs::create_directories(m_dir / "home");
  }
  void TearDown() override { fs::remove_all(m_dir); }

  fs::path script(const std::string& text, const std::string& name = "test.scr") {
    fs::path p = m_dir / name;
    std::ofstream(p) << text;
    return p;
  }
  // Runs vexo with the arguments; standard output and the exit code.
  VexoRun vexo(const std::string& args) {
    std::string home = (m_dir / "home").string();
    // Input comes from /dev/null, so a prompt reached after the script has run out meets end of
    // file instead of waiting. The arguments go in as they are, so callers put their own quotes
    // around paths.
    std::string cmd = "HOME='" + home + "' XDG_CONFIG_HOME='" + home + "' '" + std::string(VX_TEST_BIN_DIR) +
                      "/vexo' " + args + " </dev/null 2>&1";
    VexoRun run;
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) run.out.append(buf.data(), n);
    // The pipe is read to its end first, so vexo cannot block on a full one. pclose gives a wait
    // status: on Linux an exit with 2 comes back as 512, which WEXITSTATUS turns into 2.
    int status = pclose(pipe);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
  }
  fs::path m_dir;
};

}  // namespace

// The empty line after each recognition command ends its selection prompt. Names are typed in
// mixed case to show that lookup ignores case while the echo keeps the spelling typed.
TEST_F(ConsoleTest, RunsHostAndModuleCommandsByName) {
  VexoRun r = vexo("--script '" +
                   script("; a comment\n\nsetvar NOMUTT 1\n-pdfzyltext\n\nPdfZylText\n\n").string() + "'");
  EXPECT_EQ(r.code, 0) << r.out;  // an empty selection ends each recognition without fault
  EXPECT_NE(r.out.find("Command: setvar"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Command: -pdfzyltext"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Command: PdfZylText"), std::string::npos) << r.out;
  const std::string start = "Recognising shape-font text among the selected curves.";
  // Both commands must print the line, so the search starts again one past the first hit. With no
  // first hit, npos + 1 wraps to 0 and this search fails as well.
  EXPECT_NE(r.out.find(start, r.out.find(start) + 1), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Unknown command"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("a comment"), std::string::npos) << r.out;
}

// The selection prompt's settings keyword opens the settings prompts, then selection goes on.
TEST_F(ConsoleTest, TextRecognitionSettingsKeywordAtTheSelection) {
  VexoRun r = vexo("--script '" + script("-PDFZYLTEXT\nSE\nT\n80\n\n\n").string() + "'");
  // Later searches start at this offset, so the selection prompt shown before the settings cannot
  // satisfy them.
  const size_t settings = r.out.find("Text recognition settings");
  ASSERT_NE(settings, std::string::npos) << r.out;
  EXPECT_NE(r.out.find(": 80", settings), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Select curves to recognise as text", settings), std::string::npos) << r.out;
}

// The table holds three outcomes: 0 when the run went through, 1 when a command failed or was cut
// short, 2 when an option or a file named on the command line stops vexo from starting.
TEST_F(ConsoleTest, ExitCodes) {
  fs::path ok =
      script("SETVAR FILEDIA 0\nSETVAR PDFIMPORTIMAGEPATH \"my images\"\nSETVAR UCSXDIR 0,1,0\n", "ok.scr");
  fs::path unknown = script("NOSUCHCOMMAND 1 2\nSETVAR NOMUTT 1\n", "unknown.scr");
  fs::path badVar = script("SETVAR NOSUCHVAR 1\n", "badvar.scr");
  fs::path badValue = script("SETVAR FILEDIA x\n", "badvalue.scr");
  // 0x10 would be 16, inside the range 0 to 100, so the refusal is about the notation.
  fs::path hexValue = script("SETVAR PDFZYLTHRESHOLD 0x10\n", "hex.scr");
  fs::path outOfRange = script("SETVAR PDFIMPORTLAYERS 3\n", "range.scr");
  fs::path cut = script("SETVAR FILEDIA", "cut.scr");
  struct Case {
    const char* name;
    std::string args;
    int code;
    const char* says;
  } cases[] = {
      {"every command ran", "--script '" + ok.string() + "'", 0, "Command: SETVAR"},
      {"unknown command", "--script '" + unknown.string() + "'", 1, "Unknown command \"NOSUCHCOMMAND\"."},
      {"unknown variable", "--script '" + badVar.string() + "'", 1, "Unknown variable \"NOSUCHVAR\"."},
      {"value refused", "--script '" + badValue.string() + "'", 1, "Invalid value \"x\" for FILEDIA"},
      {"hexadecimal refused", "--script '" + hexValue.string() + "'", 1,
       "Invalid value \"0x10\" for PDFZYLTHRESHOLD: it takes a whole number from 0 to 100."},
      {"value out of range", "--script '" + outOfRange.string() + "'", 1,
       "Invalid value \"3\" for PDFIMPORTLAYERS: it takes a whole number from 0 to 2."},
      {"input ends at a prompt", "--script '" + cut.string() + "'", 1, "*Cancel*"},
      {"help", "--help", 0, "usage: vexo"},
      {"unknown option", "--frobnicate", 2, "unknown option"},
      {"option without value", "--script", 2, "needs a value"},
      {"missing script", "--script '" + (m_dir / "none.scr").string() + "'", 2, "cannot read the script"},
      {"missing module", "--module '" + (m_dir / "none.tlm").string() + "'", 2, "file not found"},
      {"missing drawing", "--open '" + (m_dir / "none.dxf").string() + "'", 2, "cannot find the drawing"},
      {"terminal input that ends at once", "", 0, ""},
  };
  for (const Case& c : cases) {
    VexoRun r = vexo(c.args);
    EXPECT_EQ(r.code, c.code) << c.name << "\n" << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << c.name << "\n" << r.out;
  }
  // After the unknown command the rest of its line is dropped, and the next line runs.
  VexoRun r = vexo("--script '" + unknown.string() + "'");
  // Were the rest of the line kept, 1 would be read as the next command name and reported like
  // this.
  EXPECT_EQ(r.out.find("Unknown command \"1\""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Command: SETVAR"), std::string::npos) << r.out;
}

TEST_F(ConsoleTest, BundledExampleLoadsTheModuleAndRunsItsCommands) {
  // The exit code is left unchecked: the example names its PDF relative to the working folder,
  // which here is wherever the test was started.
  VexoRun r = vexo("--script '" + std::string(VX_TEST_SOURCE_DIR) + "/examples/example.scr'");
  EXPECT_NE(r.out.find("Command: -PDFIMPORT"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Unknown command"), std::string::npos) << r.out;
}

// A translated message table gives the commands other local names, so a script shows which
// table the module found: the local name runs the command only when the table was loaded.
TEST_F(ConsoleTest, ResourceModuleSearch) {
  // The local names end in an extra L, so they differ from the global ones and match nothing
  // unless this table is read.
  const std::string table = "VXRES 1\n124\tPDFEINFUEGEN\n5000\t-PDFZYLTEXTL\n5001\tPDFZYLTEXTL\n";
  // A copy of the module in a folder of its own, with the engine beside it as the build has it.
  fs::path moduleDir = m_dir / "module";
  fs::create_directories(moduleDir / "res");
  fs::copy_file(fs::path(VX_TEST_BIN_DIR) / "VxTvqMarkupCore.tlm", moduleDir / "VxTvqMarkupCore.tlm");
  fs::copy_file(fs::path(VX_TEST_BIN_DIR) / "res" / "VxPDFInterop.dll",
                moduleDir / "res" / "VxPDFInterop.dll");
  fs::create_directories(m_dir / "resources");
  fs::create_directories(m_dir / "support");
  fs::path s = script("-PDFZYLTEXTL\n");
  struct Case {
    const char* name;
    fs::path tableAt;  // empty: nowhere
  } cases[] = {
      {"by name in the resource folder", m_dir / "resources"},
      {"beside the module file", moduleDir},
      {"through the host's file search", m_dir / "support"},
      {"nowhere", {}},
  };
  for (const Case& c : cases) {
    // All cases share these folders, so a table left by the case before would be found again.
    for (const fs::path& p : {m_dir / "resources", moduleDir, m_dir / "support"})
      fs::remove(p / "VxTvqMarkupUiRes.dll");
    if (!c.tableAt.empty()) std::ofstream(c.tableAt / "VxTvqMarkupUiRes.dll") << table;
    VexoRun r = vexo("--module '" + (moduleDir / "VxTvqMarkupCore.tlm").string() + "' --resources '" +
                     (m_dir / "resources").string() + "' --support '" + (m_dir / "support").string() +
                     "' --script '" + s.string() + "'");
    bool ranByLocalName = r.out.find("Unknown command") == std::string::npos;
    EXPECT_EQ(ranByLocalName, !c.tableAt.empty()) << c.name << "\n" << r.out;
    // The code is 1 either way and cannot tell the cases apart: with the table the command starts
    // and is cancelled when the script ends, without it the name is unknown.
    EXPECT_EQ(r.code, 1) << c.name;
  }
}

TEST_F(ConsoleTest, StartsWithoutThePdfEngineInTheResourceFolder) {
  fs::create_directories(m_dir / "empty");
  VexoRun r = vexo("--resources '" + (m_dir / "empty").string() + "' --script '" +
                   script("-PDFZYLTEXT\n").string() + "'");
  // Without its messages the recognition still runs and asks for curves.
  EXPECT_NE(r.out.find("Select objects"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Unknown command"), std::string::npos) << r.out;
}
