// Helpers of the PDF import tests: a working drawing, the import's texts loaded as a resource
// module, the variables at their defaults, fixture and shared-data paths.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "db/vxdb_database.h"
#include "ed/vxed_output.h"
#include "ky_pdf_to_krt.h"
#include "pal/pal_resource.h"
#include "rx/vxdb_host_services.h"
#include "rx/vxrx_variables.h"

namespace ImportTest {

namespace fs = std::filesystem;

// The import's message texts as a resource module in a temporary folder, loaded once.
inline VxResourceModule* importTexts() {
  static VxResourceModule* const module = [] {
    std::ifstream in(std::string(VX_TEST_SOURCE_DIR) + "/pdfimport/messages.txt");
    std::stringstream text;
    text << "VXRES 1\n" << in.rdbuf();
    const fs::path file =
        fs::temp_directory_path() / ("pdfimport-texts-" + std::to_string(::getpid()) + ".dll");
    std::ofstream(file) << text.str();
    VxResourceModule* loaded = VxUtResource::loadDll(vxUtf8ToUtf16(file.string()).c_str());
    fs::remove(file);
    return loaded;
  }();
  return module;
}

inline VxRxResourceInstance texts() {
  return VxRxResourceInstance(importTexts());
}

inline VxString text(unsigned id) {
  VxString s;
  s.loadString(texts(), id);
  return s;
}

// A fresh working drawing, the variables at their defaults, no scheduled break, quiet output.
class ImportFixture : public ::testing::Test {
protected:
  void SetUp() override {
    VxRxVariablesDictionary::get()->resetToDefaults();
    vxedScheduleUserBreak(0);
    while (vxedUserBreakPending()) vxedUsrBrk();
    m_sink = std::tmpfile();
    vxedSetOutputStreams(m_sink, m_sink);
    db = std::make_unique<VxDbDatabase>();
    vxdbHostApplicationServices()->setWorkingDatabase(db.get());
    ASSERT_NE(importTexts(), nullptr);
  }
  void TearDown() override {
    vxdbHostApplicationServices()->setWorkingDatabase(nullptr);
    db.reset();
    vxedSetOutputStreams(nullptr, nullptr);
    if (m_sink) std::fclose(m_sink);
    VxRxVariablesDictionary::get()->resetToDefaults();
  }
  static void setShort(const char16_t* name, short value) {
    const resbuf rb = vxrbShort(value);
    ASSERT_EQ(vxedSetVar(name, &rb), VXED_NORMAL);
  }
  static short getShort(const char16_t* name) {
    resbuf rb;
    EXPECT_EQ(vxedGetVar(name, &rb), VXED_NORMAL);
    return rb.resval.rint;
  }
  // A converter without a document, as the builders and layers see it.
  std::unique_ptr<KyPdfToKrt> converter(int mode = 6, int filter = 8) {
    auto c = std::make_unique<KyPdfToKrt>(nullptr, KyPdfToKrt::ImportOptions{mode, filter}, texts());
    c->setTolerances(1e-6, 0.04);
    return c;
  }
  // Entities of model space, in drawing order.
  std::vector<VxDbObjectId> modelSpace() const {
    VxDbObjectPointer<VxDbBlockTableRecord> space(db->modelSpaceId(), VxDb::kForRead);
    return space ? space->entityIds() : std::vector<VxDbObjectId>();
  }

  std::unique_ptr<VxDbDatabase> db;

private:
  std::FILE* m_sink = nullptr;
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

// The PDF engine started for this thread for the life of the scope.
struct EngineScope {
  EngineScope() { ok = VxPdf::Initialize(u""); }
  ~EngineScope() { VxPdf::Terminate(); }
  bool ok;
};

}  // namespace ImportTest

// The tests' view of the converter's walk and path state (the converter names it its friend).
struct KyPdfToKrtProbe {
  static PathRunState& run(KyPdfToKrt& k) { return k.run; }
  static std::vector<VxDbEntity*>& pathEntities(KyPdfToKrt& k) { return k.pathEntities; }
  static std::vector<VxDbObjectId>& pathEntityIds(KyPdfToKrt& k) { return k.pathEntityIds; }
  static std::vector<std::unique_ptr<VxDbArc>>& pendingArcs(KyPdfToKrt& k) { return k.pendingArcs; }
  static std::vector<std::unique_ptr<VxDbPolyline>>& fillOutlines(KyPdfToKrt& k) { return k.fillOutlines; }
  static bool& isFilledPath(KyPdfToKrt& k) { return k.isFilledPath; }
  static bool& fillHasConvertedCurves(KyPdfToKrt& k) { return k.fillHasConvertedCurves; }
  static double& widthScale(KyPdfToKrt& k) { return k.widthScale; }
  static bool& skipImages(KyPdfToKrt& k) { return k.skipImages; }
  static bool& hasSubAreaWindow(KyPdfToKrt& k) { return k.hasSubAreaWindow; }
  static VxString& currentLayerName(KyPdfToKrt& k) { return k.currentLayerName; }
};

namespace ImportTest {

// The page's own matrix as the converter's page transform (the import scale 1).
inline void setPageMatrix(VxPdf::PDFPage& page, KyPdfToKrt& k) {
  VxPdf::PDFMatrix matrix;
  page.getPageMatrix(matrix, false);
  k.setPageTransform(matrix);
}

}  // namespace ImportTest
