// The whole import with every clean-up pass switched on (layer colours, both joins, the fill
// merge and the block) over every page of every shared real PDF: nothing crashes or breaks off,
// every page ends as one block reference, and the drawing passes the independent DXF check.
#include <cstdlib>
#include <filesystem>

#include "dxf/vxdxf_file.h"
#include "import_test_support.h"
#include "pdf_import_pipeline.h"

namespace {

using namespace ImportTest;

class PassesRealPdfTest : public ImportFixture {
protected:
  EngineScope engine;
};

TEST_F(PassesRealPdfTest, EveryPassOverEveryRealPageLeavesOneBlockAndAValidDrawing) {
  ASSERT_TRUE(engine.ok);
  const std::filesystem::path dir = std::filesystem::path(sharedDir()) / "testdata" / "realpdfs";
  if (!std::filesystem::exists(dir)) GTEST_SKIP() << "no shared real PDFs at " << dir;
  const std::filesystem::path tmp =
      std::filesystem::temp_directory_path() / ("pdfimport-passes-" + std::to_string(::getpid()));
  std::filesystem::create_directories(tmp);
  // Block, lineweights, join and merge fills; solid fills kept.
  const KyPdfToKrt::ImportOptions options{1 | 2 | 4 | 8, 8};
  int files = 0;
  size_t allReferences = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".pdf") continue;
    SCOPED_TRACE(entry.path().filename().string());
    const std::u16string path = vxUtf8ToUtf16(entry.path().string());
    const bool secret = entry.path().filename() == "libreoffice-writer-password.pdf";
    auto doc = PDFI::openPDFDocument(path, secret ? std::u16string(u"openpassword") : std::u16string());
    ASSERT_TRUE(doc);
    ++files;
    db = std::make_unique<VxDbDatabase>();
    vxdbHostApplicationServices()->setWorkingDatabase(db.get());
    size_t blocks = 0;
    for (uint32_t page = 1; page <= doc->pageCount(); ++page) {
      PdfImportResult result;
      importPdfPageCore(result, false, doc.get(), page, PdfImportPlacement(), PdfImportScope(), nullptr,
                        options, texts());
      EXPECT_FALSE(result.cancelled) << "page " << page;
      if (!result.rasterOnly && !result.ids.empty()) ++blocks;
    }
    size_t references = 0, others = 0;
    for (VxDbObjectId id : modelSpace()) {
      if (id.isErased()) continue;
      VxDbObjectPointer<VxDbEntity> e(id, VxDb::kForRead);
      if (e && e->isKindOf<VxDbBlockReference>())
        ++references;
      else
        ++others;
    }
    EXPECT_EQ(others, 0u) << "everything moved into the blocks";
    EXPECT_LE(references, blocks);
    allReferences += references;
    const std::filesystem::path dxf = tmp / (entry.path().stem().string() + ".dxf");
    ASSERT_EQ(vxdxfWriteFile(db.get(), VxString::fromUtf8(dxf.string())), Vexo::eOk);
    const std::string check =
        "/usr/bin/python3 " VX_TEST_SOURCE_DIR "/tests/platform/dxf/check_dxf.py '" + dxf.string() + "' any";
    EXPECT_EQ(std::system(check.c_str()), 0) << dxf;
  }
  std::filesystem::remove_all(tmp);
  EXPECT_EQ(files, 11);
  EXPECT_GT(allReferences, 20u) << "most pages hold vector content";
}

}  // namespace
