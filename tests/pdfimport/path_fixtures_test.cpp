// The path conversion over the MuPDF engine and the project's paths.pdf: per page, the entities
// made by kind, with the values that show each step worked (widths, loops of fills with and
// without holes, strokes of filled paths, clipped geometry and the draw order of cut fills).
#include "path_test_support.h"
#include "pdf_import_messages.h"

namespace {

using namespace ImportTest;

// Runs the converter on single PDF pages and reads the results back from the drawing database, not
// from the converter's own geometry. Each test opens a document, passes it to import(), then takes
// the entity ids by kind from the converter and opens them for reading. The fixture's database
// receives the entities, and the engine has to be up before a document is opened. One test walks a
// table of pages and modes with a new database per row; the other builds its own small PDF.
class PathFixtureTest : public ImportFixture {
protected:
  // Converts and appends one page at scale 1, as the import pipeline does.
  std::unique_ptr<KyPdfToKrt> import(VxPdf::PDFDoc* doc, int pageNumber, int mode) {
    auto k = std::make_unique<KyPdfToKrt>(doc, KyPdfToKrt::ImportOptions{mode, 8}, texts());
    std::unique_ptr<VxPdf::PDFPage> page;
    doc->getPage(page, pageNumber);
    if (page) setPageMatrix(*page, *k);
    // The page object serves only to set the matrix; translateToKrt gets the page by its number.
    page.reset();
    k->setTolerances(1e-6, 0.04);
    // An ASSERT_ macro returns without a value and would not compile in a function that returns a
    // pointer, so a failed step is recorded here and the caller still receives the converter.
    EXPECT_TRUE(k->translateToKrt(pageNumber));
    k->moveClippedFillsToBottom();
    EXPECT_TRUE(k->appendToTargetSpace());
    return k;
  }
  // Lives as long as the fixture object, so documents and converters local to a test body are
  // destroyed before the engine is.
  EngineScope engine;
};

// Filled by position, both in the case table and from the result lists, so a change in the order
// of the fields has to be made in all three places.
struct Counts {
  size_t polylines, arcs, circles, splines, hatches, solids;
  bool operator==(const Counts&) const = default;
};

// GoogleTest prints a failed comparison through this operator; without it the message would show
// only the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const Counts& c) {
  return out << "{pl " << c.polylines << ", arc " << c.arcs << ", circle " << c.circles << ", spline "
             << c.splines << ", hatch " << c.hatches << ", solid " << c.solids << "}";
}

template <class T>
VxDbObjectPointer<T> open(VxDbObjectId id) {
  // The pointer is not tested here and callers dereference it at once, so they check the size of
  // the id list first.
  return VxDbObjectPointer<T>(id, VxDb::kForRead);
}

TEST_F(PathFixtureTest, EveryPageByKindWithItsKeyValues) {
  ASSERT_TRUE(engine.ok);
  auto doc = VxPdf::openPDFDocument(vxUtf8ToUtf16(fixture("paths.pdf")), std::u16string());
  ASSERT_TRUE(doc);
  // The two rows for page 4 differ only in mode: 6 leaves two hatches and two solids, while 14 (6
  // plus bit 8) gives four hatches and no solid.
  struct Case {
    int page, mode;
    Counts counts;
  } cases[] = {
      {1, 6, {4, 0, 0, 3, 0, 0}},   // lines, rectangle and triangle; three Beziers that are no arcs
      {2, 6, {0, 2, 2, 0, 0, 0}},   // circles drawn both ways, quarter arcs
      {3, 6, {3, 0, 0, 0, 0, 0}},   // the engine hands dashed strokes over whole
      {4, 6, {1, 0, 0, 0, 2, 2}},   // fills with and without hole, translucent, filled and stroked
      {4, 14, {1, 0, 0, 0, 4, 0}},  // fills to hatches
      {5, 6, {2, 0, 0, 0, 1, 0}},   // clipped lines and the clipped page fill
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "page " << c.page << " mode " << c.mode);
    // The assignment frees the previous row's database, so the host's working database must be
    // pointed at the new one before the import. A new database also keeps entities of earlier
    // pages out of the draw order checked for page 5.
    db = std::make_unique<VxDbDatabase>();
    vxdbHostApplicationServices()->setWorkingDatabase(db.get());
    auto k = import(doc.get(), c.page, c.mode);
    k->results().purgedIds(KyPdfResultKind::kSolid);
    k->results().purgedIds(KyPdfResultKind::kHatch);
    const Counts made = {k->results().ids(KyPdfResultKind::kPolyline).size(),
                         k->results().ids(KyPdfResultKind::kArc).size(),
                         k->results().ids(KyPdfResultKind::kCircle).size(),
                         k->results().ids(KyPdfResultKind::kSpline).size(),
                         k->results().ids(KyPdfResultKind::kHatch).size(),
                         k->results().ids(KyPdfResultKind::kSolid).size()};
    EXPECT_EQ(made, c.counts);
    // The checks below index straight into the id lists, for example polyline 3 on page 1, so a
    // row with wrong counts stops here and the next one still runs.
    if (made != c.counts) continue;

    if (c.page == 1) {
      auto red = open<VxDbPolyline>(k->results().ids(KyPdfResultKind::kPolyline)[0]);
      EXPECT_EQ(red->numVerts(), 3u);
      EXPECT_EQ(red->colorIndex(), 1);
      // Weights are whole hundredths of a millimetre: 2 / 72 * 25.4 is 0.7056 mm, expected as 70
      // and not rounded up to 71.
      EXPECT_EQ(red->lineWeight(), 70) << "2 points is 0.70 mm";
      EXPECT_TRUE(open<VxDbPolyline>(k->results().ids(KyPdfResultKind::kPolyline)[1])->isClosed())
          << "the rectangle";
      EXPECT_EQ(open<VxDbPolyline>(k->results().ids(KyPdfResultKind::kPolyline)[2])->numVerts(), 3u)
          << "the closed triangle";
      VxGePoint3d start;
      EXPECT_EQ(Vexo::eOk,
                open<VxDbPolyline>(k->results().ids(KyPdfResultKind::kPolyline)[3])->getPointAt(0, start));
      EXPECT_TRUE(start.isEqualTo(VxGePoint3d(50, 100, 0), VxGeTol(1e-6, 1e-6))) << "moved by its cm";
    }
    if (c.page == 4) {
      EXPECT_EQ(open<VxDbHatch>(k->results().ids(KyPdfResultKind::kHatch)[0])->numLoops(), 2)
          << "the even-odd square keeps its hole";
      EXPECT_EQ(open<VxDbHatch>(k->results().ids(KyPdfResultKind::kHatch)[1])->numLoops(), 1)
          << "the nonzero square has none";
      for (VxDbObjectId id : k->results().ids(KyPdfResultKind::kHatch)) {
        EXPECT_TRUE(open<VxDbHatch>(id)->isSolidFill());
        // The tolerance of 0.01 accepts an alpha rounded to a byte: 127 / 255 is 0.498 and 128 /
        // 255 is 0.502.
        EXPECT_NEAR(open<VxDbHatch>(id)->transparency().alphaPercent(), 0.5, 0.01);
      }
      auto stroke = open<VxDbPolyline>(k->results().ids(KyPdfResultKind::kPolyline)[0]);
      EXPECT_EQ(stroke->colorIndex(), 5) << "the blue stroke of the yellow fill";
      EXPECT_EQ(stroke->lineWeight(), 106);
      // In mode 14 the list of solids is empty, so index 1 exists only in mode 6.
      if (c.mode == 6) {
        EXPECT_EQ(open<VxDbSolid>(k->results().ids(KyPdfResultKind::kSolid)[1])->colorIndex(), 2)
            << "the yellow fill";
      }
    }
    if (c.page == 5) {
      EXPECT_TRUE(k->usage().hasClipping);
      EXPECT_TRUE(k->usage().hasNonrectClipping) << "the nested clip is a triangle";
      auto diagonal = open<VxDbPolyline>(k->results().ids(KyPdfResultKind::kPolyline)[0]);
      VxGePoint3d a, b;
      EXPECT_EQ(Vexo::eOk, diagonal->getPointAt(0, a));
      EXPECT_EQ(Vexo::eOk, diagonal->getPointAt(1, b));
      EXPECT_TRUE(a.isEqualTo(VxGePoint3d(20, 20, 0), VxGeTol(1e-6, 1e-6)));
      EXPECT_TRUE(b.isEqualTo(VxGePoint3d(120, 120, 0), VxGeTol(1e-6, 1e-6)));
      // The page fill cut by both clips is the triangle's area, drawn first.
      std::unique_ptr<VxDbRegion> area =
          open<VxDbHatch>(k->results().ids(KyPdfResultKind::kHatch)[0])->getRegionArea();
      ASSERT_TRUE(area);
      double a2 = 0;
      EXPECT_EQ(Vexo::eOk, area->getArea(a2));
      EXPECT_NEAR(a2, 100 * 100 / 2.0, 1e-3);
      const std::vector<VxDbObjectId> order = PathTest::drawOrder(db.get());
      // drawOrder gives an empty list when there is no sort table, and front() on an empty vector
      // is undefined.
      ASSERT_FALSE(order.empty());
      EXPECT_EQ(order.front(), k->results().ids(KyPdfResultKind::kHatch)[0]);
    }
  }
}

// A one-page PDF of the content stream (media box 300 x 200), written into a temporary file:
// for the dash runs and triangle strips that the shared fixture set does not draw.
std::string writeOnePagePdf(const std::string& content) {
  // An object's number is its index plus one, and the references (2 0 R, 3 0 R, 4 0 R and the
  // trailer's /Root 1 0 R) rely on this order. /Length counts the content alone, without the line
  // break before endstream.
  const std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Resources << >> /Contents 4 0 R >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
  };
  std::string pdf = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    // Taken before the object is appended, because the table needs the byte where "n 0 obj"
    // starts; the first is 9, the length of the header line.
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = pdf.size();
  // Four objects give five entries, since the table starts with the free entry for object 0; /Size
  // in the trailer is the same 5.
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t offset : offsets) {
    char line[24];
    // A table entry must be exactly 20 bytes: 10 digits, a space, 5 digits, a space, n, a space
    // and the line feed. With the terminating zero that is 21, within the buffer of 24.
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    pdf += line;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  const fs::path file = fs::temp_directory_path() / ("paths-strips-" + std::to_string(::getpid()) + ".pdf");
  // Binary mode keeps line feeds as single bytes, so the offsets hold. The temporary stream closes
  // at the end of the statement, so the file is complete when its path is returned.
  std::ofstream(file, std::ios::binary) << pdf;
  return file.string();
}

TEST_F(PathFixtureTest, DashRunsAndTriangleStripsThroughTheEngine) {
  ASSERT_TRUE(engine.ok);
  std::string content = "0 0 0 RG 1 w\n";
  // Five strokes at y = 20, each 2 long with gaps of 1: 10 to 12, 13 to 15 and so on up to 22 to
  // 24.
  for (int i = 0; i < 5; ++i)
    content += std::to_string(10 + 3 * i) + " 20 m " + std::to_string(12 + 3 * i) + " 20 l S\n";
  // Four triangles that tile the band from x = 10 to 30 between y = 50 and 51, each sharing an
  // edge with the next.
  content +=
      "0 0 1 rg 10 50 m 20 50 l 10 51 l h 20 50 m 20 51 l 10 51 l h 20 50 m 30 50 l 20 51 l h "
      "30 50 m 30 51 l 20 51 l h f\n";
  const std::string file = writeOnePagePdf(content);
  auto doc = VxPdf::openPDFDocument(vxUtf8ToUtf16(file), std::u16string());
  ASSERT_TRUE(doc);
  auto k = import(doc.get(), 1, 6 | 16);
  // The converter was given the raw document pointer, so after this only its results are read.
  // Removing the file before the assertions means that a failing one does not leave it behind.
  doc.reset();
  fs::remove(file);
  // The dashes wait for the next path, whose end (no subpath ended in it) lets them out.
  ASSERT_EQ(k->results().ids(KyPdfResultKind::kPolyline).size(), 2u)
      << "one wide polyline and one dashed polyline";
  EXPECT_TRUE(k->results().ids(KyPdfResultKind::kSolid).empty());

  auto dashed = open<VxDbPolyline>(k->results().ids(KyPdfResultKind::kPolyline)[1]);
  EXPECT_EQ(dashed->linetype(), text(kMsgDashedLinetype));
  // Equal to the length of one dash; the joined line then runs from the first dash's start at 10
  // to the last one's end at 24.
  EXPECT_DOUBLE_EQ(dashed->linetypeScale(), 2);
  VxGePoint3d a, b;
  EXPECT_EQ(Vexo::eOk, dashed->getPointAt(0, a));
  EXPECT_EQ(Vexo::eOk, dashed->getPointAt(dashed->numVerts() - 1, b));
  EXPECT_TRUE(a.isEqualTo(VxGePoint3d(10, 20, 0), VxGeTol(1e-6, 1e-6)));
  EXPECT_TRUE(b.isEqualTo(VxGePoint3d(24, 20, 0), VxGeTol(1e-6, 1e-6)));

  auto wide = open<VxDbPolyline>(k->results().ids(KyPdfResultKind::kPolyline)[0]);
  // The vertices lie on the middle line of the band, y = (50 + 51) / 2 = 50.5, and the band's
  // height of 1 becomes the constant width.
  ASSERT_EQ(wide->numVerts(), 3u);
  EXPECT_EQ(Vexo::eOk, wide->getPointAt(0, a));
  EXPECT_EQ(Vexo::eOk, wide->getPointAt(2, b));
  EXPECT_TRUE(a.isEqualTo(VxGePoint3d(10, 50.5, 0), VxGeTol(1e-6, 1e-6)));
  EXPECT_TRUE(b.isEqualTo(VxGePoint3d(30, 50.5, 0), VxGeTol(1e-6, 1e-6)));
  double width = 0;
  ASSERT_EQ(wide->getConstantWidth(width), Vexo::eOk);
  EXPECT_NEAR(width, 1, 1e-6);
  EXPECT_EQ(wide->colorIndex(), 5);
}

}  // namespace
