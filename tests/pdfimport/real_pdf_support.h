// Helpers of the PDF import tests that run once per shared real PDF (or per run of pages of a
// long one): opening the file with its password, its page count, a temporary folder per case,
// and the drawing saved as DXF through the independent check.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "../support/real_pdfs.h"
#include "dxf/vxdxf_file.h"
#include "import_test_support.h"

namespace ImportTest {

// A real PDF opened with the engine (null when it does not open).
inline std::unique_ptr<VxPdf::PDFDoc> openRealPdf(const std::string& file) {
  return VxPdf::openPDFDocument(vxUtf8ToUtf16(RealPdfs::path(file).string()), RealPdfs::openPassword(file));
}

// The page count of a real PDF (0 when it does not open), the engine started for the call.
inline uint32_t realPdfPageCount(const std::string& file) {
  EngineScope engine;
  auto doc = engine.ok ? openRealPdf(file) : nullptr;
  return doc ? doc->pageCount() : 0;
}

// The pages a case imports: every page of a short file, runs of this many of a long one.
constexpr uint32_t kPagesPerPart = 20;

// A fresh temporary folder for one case (its name holds the process id, so cases that run at
// once do not meet), removed with the scope.
struct TempFolder {
  explicit TempFolder(const std::string& prefix)
      : path(fs::temp_directory_path() / (prefix + "-" + std::to_string(::getpid()))) {
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~TempFolder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  fs::path path;
};

// Saves the drawing as DXF in the folder and runs the independent check over it.
inline void expectDxfPassesCheck(VxDbDatabase* db, const fs::path& folder, const RealPdfs::Part& part) {
  const fs::path dxf =
      folder / (fs::path(part.file).stem().string() + "-" + std::to_string(part.first) + ".dxf");
  ASSERT_EQ(vxdxfWriteFile(db, VxString::fromUtf8(dxf.string())), Vexo::eOk);
  const std::string check =
      "/usr/bin/python3 " VX_TEST_SOURCE_DIR "/tests/platform/dxf/check_dxf.py '" + dxf.string() + "' any";
  EXPECT_EQ(std::system(check.c_str()), 0) << dxf;
}

}  // namespace ImportTest
