// The whole import with every clean-up pass switched on (layer colours, both joins, the fill
// merge and the block) over every page of each shared real PDF: nothing crashes or breaks off,
// every page ends as one block reference, and the drawing passes the independent DXF check.
#include "pdf_import_pipeline.h"
#include "real_pdf_support.h"

namespace {

using namespace ImportTest;

class PassesRealPdfTest : public ImportFixture, public ::testing::WithParamInterface<RealPdfs::Part> {
protected:
  EngineScope engine;
};

TEST_P(PassesRealPdfTest, EveryPassOverEveryPageLeavesOneBlockAPageAndAValidDrawing) {
  ASSERT_TRUE(engine.ok);
  auto doc = openRealPdf(GetParam().file);
  ASSERT_TRUE(doc);
  // Block, lineweights, join and merge fills; solid fills kept.
  const KyPdfToKrt::ImportOptions options{1 | 2 | 4 | 8, 8};
  db = std::make_unique<VxDbDatabase>();
  vxdbHostApplicationServices()->setWorkingDatabase(db.get());
  size_t blocks = 0;
  for (uint32_t page = GetParam().first; page <= doc->pageCount() && GetParam().holds(page); ++page) {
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
  EXPECT_EQ(references, blocks) << "one block reference for each page with vector content";
  TempFolder tmp("pdfimport-passes");
  expectDxfPassesCheck(db.get(), tmp.path, GetParam());
}

VX_INSTANTIATE_FOR_REAL_PDF_PARTS(PassesRealPdfTest, realPdfPageCount, kPagesPerPart);

}  // namespace
