// Raster image extraction over every page of every shared real PDF: each extracted image is a
// PNG file in the image folder that its definition loads, and the drawing passes the DXF check.
#include <cstdlib>
#include <filesystem>

#include "dxf/vxdxf_file.h"
#include "import_test_support.h"
#include "pdfimport/pdf_import_settings.h"

namespace {

using namespace ImportTest;

TEST_F(ImportFixture, EveryImageOfEveryRealPdfBecomesAPngAndAPlacedImage) {
  ASSERT_TRUE(PDFI::Initialize(u""));
  const fs::path dir = fs::path(sharedDir()) / "testdata" / "realpdfs";
  if (!fs::exists(dir)) GTEST_SKIP() << "no shared real PDFs at " << dir;
  const fs::path tmp = fs::temp_directory_path() / ("pdfimport-real-images-" + std::to_string(::getpid()));
  fs::remove_all(tmp);
  fs::create_directories(tmp);
  const resbuf folder = vxrbString(VxString::fromUtf8(tmp.string()));
  ASSERT_EQ(vxedSetVar(u"PDFIMPORTIMAGEPATH", &folder), VXED_NORMAL);
  // Only images: vector geometry, text and solid fills are left out.
  const int filter = PdfImportFilter::kVectorGeometry | PdfImportFilter::kText | PdfImportFilter::kSolidFills;
  size_t images = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() != ".pdf") continue;
    SCOPED_TRACE(entry.path().filename().string());
    const bool secret = entry.path().filename() == "libreoffice-writer-password.pdf";
    auto doc = PDFI::openPDFDocument(vxUtf8ToUtf16(entry.path().string()),
                                     secret ? std::u16string(u"openpassword") : std::u16string());
    ASSERT_TRUE(doc);
    db = std::make_unique<VxDbDatabase>();
    vxdbHostApplicationServices()->setWorkingDatabase(db.get());
    for (uint32_t page = 1; page <= doc->pageCount(); ++page) {
      auto k = std::make_unique<KyPdfToKrt>(doc.get(), KyPdfToKrt::ImportOptions{6, filter}, texts());
      std::unique_ptr<PDFI::PDFPage> p;
      doc->getPage(p, static_cast<int>(page));
      if (p) setPageMatrix(*p, *k);
      p.reset();
      EXPECT_TRUE(k->translateToKrt(static_cast<int>(page)));
      for (VxDbObjectId id : k->results().ids(KyPdfResultKind::kRasterImage)) {
        VxDbObjectPointer<VxDbRasterImage> image(id, VxDb::kForRead);
        ASSERT_TRUE(image);
        VxDbObjectPointer<VxDbRasterImageDef> definition(image->imageDefId(), VxDb::kForRead);
        ASSERT_TRUE(definition);
        EXPECT_TRUE(definition->isLoaded());
        EXPECT_EQ(fs::path(definition->sourceFileName().toUtf8()).parent_path(), tmp);
        ++images;
      }
    }
    const fs::path dxf = tmp / (entry.path().stem().string() + ".dxf");
    ASSERT_EQ(vxdxfWriteFile(db.get(), VxString::fromUtf8(dxf.string())), Vexo::eOk);
    const std::string check =
        "/usr/bin/python3 " VX_TEST_SOURCE_DIR "/tests/platform/dxf/check_dxf.py '" + dxf.string() + "' any";
    EXPECT_EQ(std::system(check.c_str()), 0) << dxf;
  }
  EXPECT_GT(images, 0u);
  size_t pngs = 0;
  for (const auto& file : fs::directory_iterator(tmp)) pngs += file.path().extension() == ".png";
  EXPECT_EQ(pngs, images);
  fs::remove_all(tmp);
  PDFI::Terminate();
}

}  // namespace
