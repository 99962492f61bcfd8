// The converter over the MuPDF engine: the project's PDF fixtures with known contents (circles
// drawn both ways, hidden layers, crop boxes) and every page of every shared real PDF.
#include "real_pdf_support.h"

namespace {

using namespace ImportTest;

// Imports pages into the fixture's drawing and checks the entities found there, first for three
// small fixtures with known contents, then for the shared real files. All of these go through
// import(), which reads the mode from PDFIMPORTMODE, so a test that needs another mode sets the
// variable beforehand. The parameterised test puts all pages of its part into one database,
// compares the entity count and passes the drawing to the DXF check.
class RealPdfTest : public ImportFixture {
protected:
  // Converts and appends one page the way the import pipeline does at scale 1.
  std::unique_ptr<KyPdfToKrt> import(VxPdf::PDFDoc* doc, int pageNumber) {
    auto k =
        std::make_unique<KyPdfToKrt>(doc, KyPdfToKrt::ImportOptions{getShort(u"PDFIMPORTMODE"), 8}, texts());
    std::unique_ptr<VxPdf::PDFPage> page;
    doc->getPage(page, pageNumber);
    if (page) setPageMatrix(*page, *k);
    page.reset();
    k->setTolerances(1e-6, 0.04);
    // A false result is not a failure here: nothing is appended, and the caller can ask the
    // converter whether it was cancelled.
    if (k->translateToKrt(pageNumber)) {
      EXPECT_TRUE(k->appendToTargetSpace());
    }
    return k;
  }
  EngineScope engine;
};

TEST_F(RealPdfTest, CirclesDrawnEitherWayAndQuarterArcs) {
  ASSERT_TRUE(engine.ok);
  auto doc = VxPdf::openPDFDocument(vxUtf8ToUtf16(fixture("paths.pdf")), std::u16string());
  ASSERT_TRUE(doc);
  auto k = import(doc.get(), 2);
  ASSERT_EQ(k->results().ids(KyPdfResultKind::kCircle).size(), 2u)
      << "the counterclockwise and the clockwise circle";
  ASSERT_EQ(k->results().ids(KyPdfResultKind::kArc).size(), 2u);
  VxDbObjectPointer<VxDbCircle> cw(k->results().ids(KyPdfResultKind::kCircle)[1], VxDb::kForRead);
  // PDF has no circle operator, so the circle is recognised from curves and its radius is only
  // near 40.
  EXPECT_NEAR(cw->radius(), 40, 0.01);
  EXPECT_NEAR(cw->center().x, 160, 0.01);
  EXPECT_NEAR(cw->center().y, 100, 0.01);
}

TEST_F(RealPdfTest, LinesOfHiddenLayersAreLeftOut) {
  ASSERT_TRUE(engine.ok);
  auto doc = VxPdf::openPDFDocument(vxUtf8ToUtf16(fixture("layers.pdf")), std::u16string());
  ASSERT_TRUE(doc);
  auto k = import(doc.get(), 1);
  EXPECT_TRUE(k->hadImages());
  std::vector<VxString> layers;
  std::vector<double> ys;
  // Each line is identified by the height of its first vertex, with its layer stored at the same
  // index.
  for (VxDbObjectId id : k->results().ids(KyPdfResultKind::kPolyline)) {
    VxDbObjectPointer<VxDbPolyline> pl(id, VxDb::kForRead);
    VxGePoint2d p;
    EXPECT_EQ(Vexo::eOk, pl->getPointAt(0, p));
    ys.push_back(p.y);
    layers.push_back(pl->layer());
  }
  // Comparing whole lists also catches a line too many, such as one from a hidden layer, and a
  // changed order.
  EXPECT_EQ(ys, (std::vector<double>{10, 50, 90, 110}));
  EXPECT_EQ(layers, (std::vector<VxString>{VxString(u"PDF_Visible Layer"), VxString(u"PDF_Geometry"),
                                           VxString(u"PDF_Visible Layer"), VxString(u"PDF_Geometry")}));
}

TEST_F(RealPdfTest, CropBoxKeepsOnlyWhatItTouches) {
  ASSERT_TRUE(engine.ok);
  auto doc = VxPdf::openPDFDocument(vxUtf8ToUtf16(fixture("boxes.pdf")), std::u16string());
  ASSERT_TRUE(doc);
  auto k = import(doc.get(), 1);
  EXPECT_FALSE(k->cropIsMediaBox());
  EXPECT_EQ(k->subAreaBoundary().size(), 4u);
  std::vector<VxDbObjectId> ids;
  k->collectResultIds(ids, false);
  EXPECT_EQ(ids.size(), 2u) << "both boxes reach into the crop box";
}

// Every page of one shared real PDF (a run of pages of a long one) into one drawing, then the
// drawing through the
// independent DXF check.
class RealPdfFileTest : public RealPdfTest, public ::testing::WithParamInterface<RealPdfs::Part> {};

TEST_P(RealPdfFileTest, EveryPageConvertsAndTheDrawingPassesTheDxfCheck) {
  ASSERT_TRUE(engine.ok);
  // The value is 14, the mode in which page 4 of paths.pdf gives hatches in place of solids.
  setShort(u"PDFIMPORTMODE", 6 | 2 | 8);
  auto doc = openRealPdf(GetParam().file);
  ASSERT_TRUE(doc);
  db = std::make_unique<VxDbDatabase>();
  vxdbHostApplicationServices()->setWorkingDatabase(db.get());
  size_t entities = 0;
  // A part can name more pages than remain in the file, so the loop ends at whichever limit comes
  // first.
  for (uint32_t page = GetParam().first; page <= doc->pageCount() && GetParam().holds(page); ++page) {
    auto k = import(doc.get(), static_cast<int>(page));
    EXPECT_FALSE(k->cancelled()) << "page " << page;
    std::vector<VxDbObjectId> ids;
    k->collectResultIds(ids, false);
    entities += ids.size();
  }
  // Each page reports its own ids, and their sum must be all that model space holds, so nothing is
  // lost or added unreported between pages.
  EXPECT_EQ(modelSpace().size(), entities);
  TempFolder tmp("pdfimport-dxf");
  expectDxfPassesCheck(db.get(), tmp.path, GetParam());
}

// The page counts are needed to form the cases, before any fixture exists, which is why
// realPdfPageCount starts the engine itself.
VX_INSTANTIATE_FOR_REAL_PDF_PARTS(RealPdfFileTest, realPdfPageCount, kPagesPerPart);

TEST(RealPdfFolder, HoldsEveryRealPdf) {
  // A machine without the shared folder skips the test; where the folder exists, the fixed count
  // notices a file that was added or removed.
  if (!fs::exists(RealPdfs::folder())) GTEST_SKIP() << "no shared real PDFs at " << RealPdfs::folder();
  EXPECT_EQ(RealPdfs::files().size(), RealPdfs::kFileCount);
}

}  // namespace
