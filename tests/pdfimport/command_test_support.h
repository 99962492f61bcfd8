// Helpers of the import command, jig and pipeline tests: the PDF engine for the test's thread,
// the texts of the import and its command as the current resource module, scripted input and
// the captured command line.
#pragma once

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "ed/vxed_input.h"
#include "import_test_support.h"

namespace CommandTest {

using namespace ImportTest;

// The converter's, the command's and the underlay import's texts as one resource module, loaded
// once.
inline VxResourceModule* commandTexts() {
  static VxResourceModule* const module = [] {
    std::stringstream text;
    text << "VXRES 1\n";
    for (const char* name :
         {"/pdfimport/messages.txt", "/pdfimport/messages_command.txt", "/pdfimport/messages_bind.txt"}) {
      std::ifstream in(std::string(VX_TEST_SOURCE_DIR) + name);
      text << in.rdbuf() << "\n";
    }
    const fs::path file =
        fs::temp_directory_path() / ("pdfimport-command-texts-" + std::to_string(::getpid()) + ".dll");
    std::ofstream(file) << text.str();
    VxResourceModule* loaded = VxUtResource::loadDll(vxUtf8ToUtf16(file.string()).c_str());
    fs::remove(file);
    return loaded;
  }();
  return module;
}

// The import fixture (fresh drawing and variables), plus the engine started, the texts current
// and the command line captured.
class CommandFixture : public ImportFixture {
protected:
  void SetUp() override {
    ImportFixture::SetUp();
    m_sink = std::tmpfile();
    vxedSetOutputStreams(m_sink, m_sink);
    ASSERT_NE(commandTexts(), nullptr);
    m_previousTexts = VxUtResource::currentHandle();
    VxUtResource::setCurrentHandle(commandTexts());
    ASSERT_TRUE(VxPdf::Initialize(u""));
  }
  void TearDown() override {
    VxPdf::Terminate();
    VxUtResource::setCurrentHandle(m_previousTexts);
    VxEdInput::current().setText("");
    ImportFixture::TearDown();
    if (m_sink) std::fclose(m_sink);
  }
  // The answers of the prompts to come, one per line.
  static void answers(const std::string& text) { VxEdInput::current().setText(text); }
  // Everything printed on the command line so far.
  std::string output() const {
    std::fflush(m_sink);
    std::string all;
    std::rewind(m_sink);
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, m_sink)) > 0) all.append(buf, n);
    std::fseek(m_sink, 0, SEEK_END);
    return all;
  }
  static size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }

private:
  std::FILE* m_sink = nullptr;
  VxResourceModule* m_previousTexts = nullptr;
};

}  // namespace CommandTest
