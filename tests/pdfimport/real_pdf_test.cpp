// The converter over the MuPDF engine: the project's PDF fixtures with known contents (circles
// drawn both ways, hidden layers, crop boxes) and every page of every shared real PDF.
#include <cstdlib>
#include <filesystem>

#include "dxf/vxdxf_file.h"
#include "import_test_support.h"

namespace {

using namespace ImportTest;

class RealPdfTest : public ImportFixture {
protected:
  // Converts and appends one page the way the import pipeline does at scale 1.
  std::unique_ptr<KyPdfToKrt> import(PDFI::PDFDoc* doc, int pageNumber) {
    auto k =
        std::make_unique<KyPdfToKrt>(doc, KyPdfToKrt::ImportOptions{getShort(u"PDFIMPORTMODE"), 8}, texts());
    std::unique_ptr<PDFI::PDFPage> page;
    doc->getPage(page, pageNumber);
    if (page) setPageMatrix(*page, *k);
    page.reset();
    k->setTolerances(1e-6, 0.04);
    if (k->translateToKrt(pageNumber)) {
      EXPECT_TRUE(k->appendToTargetSpace());
    }
    return k;
  }
  EngineScope engine;
};

TEST_F(RealPdfTest, CirclesDrawnEitherWayAndQuarterArcs) {
  ASSERT_TRUE(engine.ok);
  auto doc = PDFI::openPDFDocument(vxUtf8ToUtf16(fixture("paths.pdf")), std::u16string());
  ASSERT_TRUE(doc);
  auto k = import(doc.get(), 2);
  ASSERT_EQ(k->results().ids(KyPdfResultKind::kCircle).size(), 2u)
      << "the counterclockwise and the clockwise circle";
  ASSERT_EQ(k->results().ids(KyPdfResultKind::kArc).size(), 2u);
  VxDbObjectPointer<VxDbCircle> cw(k->results().ids(KyPdfResultKind::kCircle)[1], VxDb::kForRead);
  EXPECT_NEAR(cw->radius(), 40, 0.01);
  EXPECT_NEAR(cw->center().x, 160, 0.01);
  EXPECT_NEAR(cw->center().y, 100, 0.01);
}

TEST_F(RealPdfTest, LinesOfHiddenLayersAreLeftOut) {
  ASSERT_TRUE(engine.ok);
  auto doc = PDFI::openPDFDocument(vxUtf8ToUtf16(fixture("layers.pdf")), std::u16string());
  ASSERT_TRUE(doc);
  auto k = import(doc.get(), 1);
  EXPECT_TRUE(k->hadImages());
  std::vector<VxString> layers;
  std::vector<double> ys;
  for (VxDbObjectId id : k->results().ids(KyPdfResultKind::kPolyline)) {
    VxDbObjectPointer<VxDbPolyline> pl(id, VxDb::kForRead);
    VxGePoint2d p;
    pl->getPointAt(0, p);
    ys.push_back(p.y);
    layers.push_back(pl->layer());
  }
  EXPECT_EQ(ys, (std::vector<double>{10, 50, 90, 110}));
  EXPECT_EQ(layers, (std::vector<VxString>{VxString(u"PDF_Visible Layer"), VxString(u"PDF_Geometry"),
                                           VxString(u"PDF_Visible Layer"), VxString(u"PDF_Geometry")}));
}

TEST_F(RealPdfTest, CropBoxKeepsOnlyWhatItTouches) {
  ASSERT_TRUE(engine.ok);
  auto doc = PDFI::openPDFDocument(vxUtf8ToUtf16(fixture("boxes.pdf")), std::u16string());
  ASSERT_TRUE(doc);
  auto k = import(doc.get(), 1);
  EXPECT_FALSE(k->cropIsMediaBox());
  EXPECT_EQ(k->subAreaBoundary().size(), 4u);
  std::vector<VxDbObjectId> ids;
  k->collectResultIds(ids, false);
  EXPECT_EQ(ids.size(), 2u) << "both boxes reach into the crop box";
}

TEST_F(RealPdfTest, EveryPageOfEveryRealPdfConvertsAndItsDrawingPassesTheDxfCheck) {
  ASSERT_TRUE(engine.ok);
  const std::filesystem::path dir = std::filesystem::path(sharedDir()) / "testdata" / "realpdfs";
  if (!std::filesystem::exists(dir)) GTEST_SKIP() << "no shared real PDFs at " << dir;
  setShort(u"PDFIMPORTMODE", 6 | 2 | 8);
  const std::filesystem::path tmp =
      std::filesystem::temp_directory_path() / ("pdfimport-dxf-" + std::to_string(::getpid()));
  std::filesystem::create_directories(tmp);
  int files = 0;
  size_t entities = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".pdf") continue;
    SCOPED_TRACE(entry.path().filename().string());
    const std::u16string path = vxUtf8ToUtf16(entry.path().string());
    const bool secret = entry.path().filename() == "libreoffice-writer-password.pdf";
    auto doc = PDFI::openPDFDocument(path, secret ? std::u16string(u"openpassword") : std::u16string());
    ASSERT_TRUE(doc);
    ++files;
    // Every page of the file into one drawing, then the drawing through the independent check.
    db = std::make_unique<VxDbDatabase>();
    vxdbHostApplicationServices()->setWorkingDatabase(db.get());
    size_t fileEntities = 0;
    for (uint32_t page = 1; page <= doc->pageCount(); ++page) {
      auto k = import(doc.get(), static_cast<int>(page));
      EXPECT_FALSE(k->cancelled());
      std::vector<VxDbObjectId> ids;
      k->collectResultIds(ids, false);
      fileEntities += ids.size();
    }
    EXPECT_EQ(modelSpace().size(), fileEntities);
    entities += fileEntities;
    const std::filesystem::path dxf = tmp / (entry.path().stem().string() + ".dxf");
    ASSERT_EQ(vxdxfWriteFile(db.get(), VxString::fromUtf8(dxf.string())), Vexo::eOk);
    const std::string check =
        "/usr/bin/python3 " VX_TEST_SOURCE_DIR "/tests/platform/dxf/check_dxf.py '" + dxf.string() + "' any";
    EXPECT_EQ(std::system(check.c_str()), 0) << dxf;
  }
  std::filesystem::remove_all(tmp);
  EXPECT_EQ(files, 11);
  EXPECT_GT(entities, 10000u);
}

}  // namespace
