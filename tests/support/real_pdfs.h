// The real PDFs that others wrote (the shared test data's "realpdfs" folder, or the one under
// VX_SHARED_DIR), for tests that run one case per file: the file list, a test-name form of
// each file name, and the password a file opens with (real_pdf_passwords.txt).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "common/vx_string.h"

namespace RealPdfs {

// The folder of the real PDFs.
inline std::filesystem::path folder() {
  const char* env = std::getenv("VX_SHARED_DIR");
  return std::filesystem::path(env && *env ? env : VX_TEST_SHARED_DIR) / "testdata" / "realpdfs";
}

// The file names of every PDF in the folder, sorted; empty when the folder is missing.
inline std::vector<std::string> files() {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder(), ec))
    if (entry.path().extension() == ".pdf") names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// How many real PDFs the shared data holds.
constexpr size_t kFileCount = 11;

inline std::filesystem::path path(const std::string& file) {
  return folder() / file;
}

// The password the file opens with (from real_pdf_passwords.txt beside this header): empty for
// a file that is not encrypted.
inline std::u16string openPassword(const std::string& file) {
  static const std::map<std::string, std::u16string> passwords = [] {
    std::map<std::string, std::u16string> out;
    std::ifstream in(VX_TEST_SOURCE_DIR "/tests/support/real_pdf_passwords.txt");
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string name, password;
      if (line.empty() || line[0] == '#' || !(fields >> name >> password)) continue;
      out[name] = VxString::fromUtf8(password).str();
    }
    return out;
  }();
  const auto it = passwords.find(file);
  return it == passwords.end() ? std::u16string() : it->second;
}

// The file name as a test name: its stem with every character other than a letter or digit
// as '_'.
inline std::string testName(const testing::TestParamInfo<std::string>& info) {
  std::string name = std::filesystem::path(info.param).stem().string();
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

// One case of a test that runs over pages: a whole file, or a run of the pages of a long one
// (so that its parts run side by side).
struct Part {
  std::string file;
  uint32_t first = 1, last = 0;  // last 0: the file's last page
  bool holds(uint32_t page) const { return page >= first && (last == 0 || page <= last); }
};

inline std::ostream& operator<<(std::ostream& out, const Part& part) {
  out << part.file;
  if (part.last) out << " pages " << part.first << "-" << part.last;
  return out;
}

// Every real PDF as one part, a file of more than pagesPerPart pages as runs of that many;
// pageCount(file) gives a file's page count (0 when it cannot tell).
template <class PageCount>
std::vector<Part> parts(PageCount pageCount, uint32_t pagesPerPart) {
  std::vector<Part> out;
  for (const std::string& file : files()) {
    const uint32_t pages = pageCount(file);
    if (pages <= pagesPerPart) {
      out.push_back({file, 1, 0});
      continue;
    }
    for (uint32_t first = 1; first <= pages; first += pagesPerPart)
      out.push_back({file, first, std::min(first + pagesPerPart - 1, pages)});
  }
  return out;
}

inline std::string partTestName(const testing::TestParamInfo<Part>& info) {
  std::string name = testName(testing::TestParamInfo<std::string>(info.param.file, info.index));
  if (info.param.last)
    name += "_pages_" + std::to_string(info.param.first) + "_" + std::to_string(info.param.last);
  return name;
}

}  // namespace RealPdfs

// One instance of a value-parameterised test per real PDF (none when the folder is missing).
#define VX_INSTANTIATE_FOR_REAL_PDFS(Suite)             \
  GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Suite); \
  INSTANTIATE_TEST_SUITE_P(RealPdfs, Suite, ::testing::ValuesIn(RealPdfs::files()), RealPdfs::testName)

// One instance per part of the real PDFs (RealPdfs::parts with the page count and the part size).
#define VX_INSTANTIATE_FOR_REAL_PDF_PARTS(Suite, pageCount, pagesPerPart)                                  \
  GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Suite);                                                    \
  INSTANTIATE_TEST_SUITE_P(RealPdfs, Suite, ::testing::ValuesIn(RealPdfs::parts(pageCount, pagesPerPart)), \
                           RealPdfs::partTestName)
