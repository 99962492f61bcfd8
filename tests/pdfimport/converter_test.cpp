// The converter's page walk over the scripted fake engine: progress step and user break, the
// crop-box and sub-area filters, hidden PDF layers, images, raster-only pages, the crop box as
// sub-area, and the failures of translateToKrt.
#include "import_test_support.h"
#include "pdf/fake/pdf_fake.h"
#include "pdf_import_messages.h"

namespace {

using namespace ImportTest;
namespace Fake = VxPdf::Fake;

// The coordinates feed the two operators in order, one pair for the move and one for the line. The
// bounds are sorted, so a line drawn from right to left still has a proper rectangle; a horizontal
// one has no height, e.g. (10, 10, 100, 10).
Fake::FakePathRecord lineRecord(double x0, double y0, double x1, double y1, const char16_t* layer = u"") {
  Fake::FakePathRecord p;
  p.style.lineWidth = 1;
  p.layer = layer;
  p.operators = {VxPdf::kPathMoveTo, VxPdf::kPathLineTo};
  p.coordinates = {x0, y0, x1, y1};
  p.bounds = VxPdf::PDFRect(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1));
  return p;
}

// The matrix stretches the unit square to 40 by 40 and moves it to (10, 10), so it covers 10 to 50
// both ways, just as the bounds say. The single pixel has three channels and therefore three data
// bytes.
Fake::FakeImageRecord imageRecord(bool excluded = false) {
  Fake::FakeImageRecord img;
  img.bounds = VxPdf::PDFRect(10, 10, 50, 50);
  img.matrix = VxPdf::PDFMatrix(40, 0, 0, 40, 10, 10);
  img.excluded = excluded;
  img.pixels.width = img.pixels.height = 1;
  img.pixels.channels = 3;
  img.pixels.data = {255, 0, 0};
  return img;
}

// A converter is given the document as a plain pointer, so each test declares the document first
// and lets it outlive the converters made from it.
class ConverterTest : public ImportFixture {
protected:
  // The path is fixed; a test that needs a second document at the same time registers that one
  // under a path of its own.
  std::unique_ptr<VxPdf::PDFDoc> open(Fake::FakeDocumentRecord record) {
    engine.addDocument(u"/fake/doc.pdf", std::move(record));
    return engine.openPDFDocument(u"/fake/doc.pdf", std::u16string());
  }
  // Mode 6 is the lineweight bit 2 with the join bit 4. Filter 8 leaves images out, so by default
  // no test here writes files or is asked about an image folder.
  std::unique_ptr<KyPdfToKrt> converterFor(VxPdf::PDFDoc* doc, int mode = 6, int filter = 8) {
    auto k = std::make_unique<KyPdfToKrt>(doc, KyPdfToKrt::ImportOptions{mode, filter}, texts());
    k->setTolerances(1e-6, 0.04);
    return k;
  }
  Fake::FakePDFEngine engine;
};

TEST_F(ConverterTest, EveryPathLandsOnItsLayerAndTheAppendFilesIt) {
  Fake::FakeDocumentRecord doc;
  doc.creator = u"Writer";
  doc.producer = u"Maker";
  Fake::FakePageRecord page;
  page.paths = {lineRecord(10, 10, 100, 10, u"Roads"), lineRecord(10, 20, 100, 20)};
  // Colour bytes are stored blue, green, red, so index 2 alone gives pure red, which the import
  // turns into colour index 1.
  page.paths[0].style.strokeColor[2] = 255;  // red
  doc.pages = {page};
  auto pdf = open(doc);
  ASSERT_TRUE(pdf);
  auto k = converterFor(pdf.get());
  ASSERT_TRUE(k->translateToKrt(1));
  ASSERT_EQ(k->results().createdEntities().size(), 2u);
  EXPECT_EQ(k->usage().sourceApplication, VxString(u"Writer"));
  EXPECT_EQ(k->usage().pdfProducer, VxString(u"Maker"));
  EXPECT_EQ(k->usage().pageCount, 1u);
  EXPECT_FALSE(k->rasterOnly());
  EXPECT_TRUE(k->cropIsMediaBox());
  EXPECT_EQ(k->subAreaBoundary().size(), 4u) << "the crop box is still the four-point sub-area";
  // The page sets no box, so 612 by 792 is the size a fake page has by itself.
  EXPECT_EQ(k->pageExtents().maxPoint(), VxGePoint3d(612, 792, 0));
  // Until this call the entities wait in createdEntities(); their ids are read by kind only after
  // it.
  k->appendToTargetSpace();
  ASSERT_EQ(k->results().ids(KyPdfResultKind::kPolyline).size(), 2u);
  VxDbObjectPointer<VxDbPolyline> first(k->results().ids(KyPdfResultKind::kPolyline)[0], VxDb::kForRead);
  EXPECT_EQ(first->layer(), VxString(u"PDF_Roads"));
  EXPECT_EQ(first->colorIndex(), 1);
  VxDbObjectPointer<VxDbPolyline> second(k->results().ids(KyPdfResultKind::kPolyline)[1], VxDb::kForRead);
  EXPECT_EQ(second->layer(), VxString(u"PDF_Geometry"));
}

// The expected step is the element count divided by 100 in whole numbers, but at least 1: 250
// elements give 2, 50 give 1. A break stops the walk and makes translateToKrt return false with
// cancelled() set, while the entities made so far stay in the results.
TEST_F(ConverterTest, ProgressStepAndBreakPollFollowTheElementCount) {
  Fake::FakeDocumentRecord doc;
  Fake::FakePageRecord page;
  for (int i = 0; i < 250; ++i) page.paths.push_back(lineRecord(10, i, 100, i));
  doc.pages = {page};
  auto pdf = open(doc);
  auto k = converterFor(pdf.get());
  vxedScheduleUserBreak(2);  // the poll after element 200
  EXPECT_FALSE(k->translateToKrt(1));
  EXPECT_EQ(k->progressStep(), 2);
  EXPECT_TRUE(k->cancelled());
  // The second poll comes before element 200 is converted, so 199 entities exist and not 200.
  EXPECT_EQ(k->results().createdEntities().size(), 199u) << "the walk stops at element 200";

  Fake::FakeDocumentRecord small;
  Fake::FakePageRecord fifty;
  for (int i = 0; i < 50; ++i) fifty.paths.push_back(lineRecord(10, i, 100, i));
  small.pages = {fifty};
  engine.addDocument(u"/fake/small.pdf", small);
  auto smallPdf = engine.openPDFDocument(u"/fake/small.pdf", std::u16string());
  auto s = converterFor(smallPdf.get());
  vxedScheduleUserBreak(1);
  EXPECT_TRUE(s->translateToKrt(1)) << "50 elements never poll the break";
  EXPECT_EQ(s->progressStep(), 1);
  EXPECT_EQ(s->results().createdEntities().size(), 50u);
}

TEST_F(ConverterTest, CropBoxAndSubAreaWindowFilterByBounds) {
  Fake::FakeDocumentRecord doc;
  Fake::FakePageRecord page;
  page.cropBox = VxPdf::PDFRect(0, 0, 300, 200);
  // The first line lies inside the 300 by 200 crop box, the second wholly outside. The third is in
  // the same far place but loses its bounds below, so two of the three are converted.
  page.paths = {lineRecord(10, 10, 20, 10), lineRecord(400, 400, 500, 400), lineRecord(400, 400, 500, 410)};
  page.paths[2].bounds.reset();  // no bounds: never rejected by position
  doc.pages = {page};
  auto pdf = open(doc);
  auto k = converterFor(pdf.get());
  ASSERT_TRUE(k->translateToKrt(1));
  EXPECT_EQ(k->results().createdEntities().size(), 2u);
  EXPECT_FALSE(k->cropIsMediaBox());
  EXPECT_TRUE(k->usage().isCropped);

  auto w = converterFor(pdf.get());
  // The two points are opposite corners in no particular order; they span x 0 to 20 and y 0 to 10.
  // The first line runs along the upper edge at y 10 and ends in the corner, which is enough to
  // keep it.
  w->setSubAreaBoundary({VxGePoint3d(20, 0, 0), VxGePoint3d(0, 10, 0)});
  ASSERT_TRUE(KyPdfToKrtProbe::hasSubAreaWindow(*w));
  ASSERT_TRUE(w->translateToKrt(1));
  EXPECT_EQ(w->results().createdEntities().size(), 2u) << "touching the window counts as inside";
  // A boundary set by the caller stays as given; the four crop-box points do not replace it.
  EXPECT_EQ(w->subAreaBoundary().size(), 2u);
}

TEST_F(ConverterTest, HiddenPdfLayersAreSkippedUnlessTheImportComesFromAnUnderlay) {
  Fake::FakeDocumentRecord doc;
  doc.layerNames = {u"Shown", u"Hidden"};
  // The flags run parallel to layerNames: "Shown" starts visible, "Hidden" does not.
  doc.layerDefaults = {true, false};
  Fake::FakePageRecord page;
  page.paths = {lineRecord(10, 10, 20, 10, u"Shown"), lineRecord(10, 20, 20, 20, u"Hidden")};
  doc.pages = {page};
  auto pdf = open(doc);
  auto k = converterFor(pdf.get());
  ASSERT_TRUE(k->translateToKrt(1));
  EXPECT_EQ(k->results().createdEntities().size(), 1u);
  EXPECT_EQ(k->excludedLayers(), std::vector<VxString>{VxString(u"Hidden")});

  auto u = converterFor(pdf.get());
  // With an underlay the caller's list decides in place of the document's defaults: "Shown" is
  // dropped and "Hidden" comes in. Were the defaults applied as well, no entity would be left.
  u->setFromUnderlay(true);
  u->setExcludedLayers({VxString(u"Shown")});
  ASSERT_TRUE(u->translateToKrt(1));
  ASSERT_EQ(u->results().createdEntities().size(), 1u);
  EXPECT_TRUE(u->usage().isBinding);

  // An empty excluded name matches only elements without a layer.
  Fake::FakeDocumentRecord plain;
  Fake::FakePageRecord mixed;
  mixed.paths = {lineRecord(10, 10, 20, 10, u"Shown"), lineRecord(10, 20, 20, 20)};
  plain.pages = {mixed};
  engine.addDocument(u"/fake/plain.pdf", plain);
  auto plainPdf = engine.openPDFDocument(u"/fake/plain.pdf", std::u16string());
  auto e = converterFor(plainPdf.get());
  e->setExcludedLayers({VxString()});
  ASSERT_TRUE(e->translateToKrt(1));
  ASSERT_EQ(e->results().createdEntities().size(), 1u);
  EXPECT_TRUE(e->results().createdEntities()[0]->layer().view().ends_with(u"_Shown"));
}

// An excluded image makes no entity but still counts as seen, so the page is reported as raster
// only. One text on the same page is enough to end that.
TEST_F(ConverterTest, ImagesAloneMakeARasterOnlyPageUntilATextAppears) {
  Fake::FakeDocumentRecord doc;
  Fake::FakePageRecord page;
  page.images = {imageRecord(true)};
  doc.pages = {page};
  auto pdf = open(doc);
  auto k = converterFor(pdf.get());
  ASSERT_TRUE(k->translateToKrt(1));
  EXPECT_TRUE(k->hadImages());
  EXPECT_TRUE(k->rasterOnly());
  EXPECT_TRUE(k->results().createdEntities().empty());
  EXPECT_TRUE(k->results().ids(KyPdfResultKind::kRasterImage).empty()) << "an excluded image makes no entity";

  Fake::FakeDocumentRecord withText;
  Fake::FakePageRecord textPage = page;
  Fake::FakeTextRecord t;
  t.text = u"Hi";
  // The corners come as lower right, lower left, upper right, upper left, around a box from (50,
  // 10) to (60, 20).
  const double quad[8] = {60, 10, 50, 10, 60, 20, 50, 20};
  std::copy(quad, quad + 8, t.quad);
  textPage.texts = {t};
  withText.pages = {textPage};
  engine.addDocument(u"/fake/text.pdf", withText);
  auto textPdf = engine.openPDFDocument(u"/fake/text.pdf", std::u16string());
  auto k2 = converterFor(textPdf.get());
  ASSERT_TRUE(k2->translateToKrt(1));
  EXPECT_FALSE(k2->rasterOnly());
  EXPECT_EQ(KyPdfToKrtProbe::currentLayerName(*k2), text(kMsgLayerText));
}

TEST_F(ConverterTest, CropBoxBeyondTheMediaBoxLeavesTheSubAreaEmpty) {
  Fake::FakeDocumentRecord doc;
  Fake::FakePageRecord page;
  page.mediaBox = VxPdf::PDFRect(0, 0, 100, 100);
  // The crop box reaches 10 units past the media box on every side. No four-point boundary is made
  // from it, unlike a crop box equal to the media box.
  page.cropBox = VxPdf::PDFRect(-10, -10, 110, 110);
  doc.pages = {page};
  auto pdf = open(doc);
  auto k = converterFor(pdf.get());
  ASSERT_TRUE(k->translateToKrt(1));
  EXPECT_TRUE(k->subAreaBoundary().empty());
}

TEST_F(ConverterTest, NoDocumentOrNoSuchPageIsAFailedConversion) {
  auto none = converterFor(nullptr);
  EXPECT_FALSE(none->translateToKrt(1));
  Fake::FakeDocumentRecord doc;
  // Page numbers start at 1, so 4 is past the end, while 2 is within the count but cannot be
  // loaded.
  doc.pages.resize(3);
  doc.missingPages = {2};
  auto pdf = open(doc);
  auto k = converterFor(pdf.get());
  EXPECT_FALSE(k->translateToKrt(4));
  EXPECT_FALSE(k->translateToKrt(2));
  // The same converter still converts a good page after two failed calls, and a failure is not
  // reported as a cancellation.
  EXPECT_TRUE(k->translateToKrt(3));
  EXPECT_FALSE(k->cancelled());
}

TEST_F(ConverterTest, VectorGeometryFilterConvertsNoPath) {
  Fake::FakeDocumentRecord doc;
  Fake::FakePageRecord page;
  page.paths = {lineRecord(10, 10, 20, 10)};
  doc.pages = {page};
  auto pdf = open(doc);
  // Filter bit 1 leaves out vector geometry. The page still converts successfully, only with
  // nothing in its results.
  auto k = converterFor(pdf.get(), 6, 8 | 1);
  ASSERT_TRUE(k->translateToKrt(1));
  EXPECT_TRUE(k->results().createdEntities().empty());
}

}  // namespace
