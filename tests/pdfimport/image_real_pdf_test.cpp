// Raster image extraction over every page of each shared real PDF: each extracted image is a
// PNG file in the image folder that its definition loads, and the drawing passes the DXF check.
#include "pdf_import_settings.h"
#include "real_pdf_support.h"

namespace {

using namespace ImportTest;

class ImageRealPdfTest : public ImportFixture, public ::testing::WithParamInterface<RealPdfs::Part> {
protected:
  EngineScope engine;
};

TEST_P(ImageRealPdfTest, EveryImageBecomesAPngAndAPlacedImage) {
  ASSERT_TRUE(engine.ok);
  TempFolder tmp("pdfimport-real-images");
  const resbuf folder = vxrbString(VxString::fromUtf8(tmp.path.string()));
  ASSERT_EQ(vxedSetVar(u"PDFIMPORTIMAGEPATH", &folder), VXED_NORMAL);
  auto doc = openRealPdf(GetParam().file);
  ASSERT_TRUE(doc);
  db = std::make_unique<VxDbDatabase>();
  vxdbHostApplicationServices()->setWorkingDatabase(db.get());
  // Only images: vector geometry, text and solid fills are left out.
  const int filter = PdfImportFilter::kVectorGeometry | PdfImportFilter::kText | PdfImportFilter::kSolidFills;
  size_t images = 0;
  bool hadImages = false;
  for (uint32_t page = GetParam().first; page <= doc->pageCount() && GetParam().holds(page); ++page) {
    auto k = std::make_unique<KyPdfToKrt>(doc.get(), KyPdfToKrt::ImportOptions{6, filter}, texts());
    std::unique_ptr<VxPdf::PDFPage> p;
    doc->getPage(p, static_cast<int>(page));
    if (p) setPageMatrix(*p, *k);
    p.reset();
    EXPECT_TRUE(k->translateToKrt(static_cast<int>(page))) << "page " << page;
    hadImages = hadImages || k->hadImages();
    for (VxDbObjectId id : k->results().ids(KyPdfResultKind::kRasterImage)) {
      VxDbObjectPointer<VxDbRasterImage> image(id, VxDb::kForRead);
      ASSERT_TRUE(image);
      VxDbObjectPointer<VxDbRasterImageDef> definition(image->imageDefId(), VxDb::kForRead);
      ASSERT_TRUE(definition);
      EXPECT_TRUE(definition->isLoaded());
      EXPECT_EQ(fs::path(definition->sourceFileName().toUtf8()).parent_path(), tmp.path);
      ++images;
    }
  }
  EXPECT_TRUE(!hadImages || images > 0) << "the pages hold images, none was placed";
  size_t pngs = 0;
  for (const auto& file : fs::directory_iterator(tmp.path)) pngs += file.path().extension() == ".png";
  EXPECT_EQ(pngs, images);
  expectDxfPassesCheck(db.get(), tmp.path, GetParam());
}

VX_INSTANTIATE_FOR_REAL_PDF_PARTS(ImageRealPdfTest, realPdfPageCount, kPagesPerPart);

}  // namespace
