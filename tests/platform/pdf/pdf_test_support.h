// Helpers of the PDF engine tests: engine initialisation per thread, fixture paths, opening.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "pdf/pdf_interop.h"

namespace PdfTest {

// Initialises the engine for the calling thread for the scope's lifetime.
struct EngineScope {
  EngineScope() { ok = VxPdf::Initialize(u""); }
  ~EngineScope() { VxPdf::Terminate(); }
  bool ok;
};

inline std::string fixture(const std::string& name) {
  return std::string(VX_TEST_BUILD_DIR) + "/fixtures/pdf/" + name;
}
// The shared test data; VX_SHARED_DIR overrides the build's idea of it (worktrees that do not
// stand beside the shared folder).
inline std::string sharedDir() {
  const char* env = std::getenv("VX_SHARED_DIR");
  return env && *env ? env : VX_TEST_SHARED_DIR;
}
inline std::string realPdf(const std::string& name) {
  return sharedDir() + "/testdata/realpdfs/" + name;
}
inline std::u16string u16(const std::string& s) {
  return std::u16string(s.begin(), s.end());
}
inline std::string u8(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out += c < 128 ? static_cast<char>(c) : '?';
  return out;
}

inline std::unique_ptr<VxPdf::PDFDoc> open(const std::string& path, const std::string& password = "") {
  return VxPdf::openPDFDocument(u16(path), u16(password));
}

inline std::unique_ptr<VxPdf::PDFPage> page(VxPdf::PDFDoc& doc, int number) {
  std::unique_ptr<VxPdf::PDFPage> p;
  doc.getPage(p, number);
  return p;
}

}  // namespace PdfTest
