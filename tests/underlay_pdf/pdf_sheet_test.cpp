// The PDF underlay sheet with the MuPDF engine: extents of rotated and large pages, the layer
// list with its pseudo layers, the page's conversion file and its deletion at unload, snaps on
// the converted page; owner draws that outlive their sheet or are destroyed while current;
// the raster callbacks with no owner draw; and the plot callback's two image slots.
#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "db/vxdb_underlay.h"
#include "ed/vxed_view.h"
#include "entity_snaps.h"
#include "gs/vxgs_display.h"
#include "orvel/gk_renderers.h"
#include "pal/pal_fonts.h"
#include "pdf/fake/pdf_fake.h"
#include "pdf/pdf_interop.h"
#include "pdf_sheet_owner_draw.h"
#include "pdf_writer.h"
#include "printer/ky_printer_toolkit.h"
#include "rx/vxdb_host_services.h"
#include "rx/vxrx_variables.h"
#include "vexo_pdf_sheet.h"
#include "vexo_tvq_host.h"
#include "vxtvq_frame.h"

namespace fs = std::filesystem;
namespace Fake = VxPdf::Fake;

namespace {

// A temporary folder that is also HOME, XDG_CONFIG_HOME and TMPDIR while it lives.
class Scratch {
public:
  Scratch() {
    // mkdtemp writes the folder's real name over the X characters, so the pattern has to be a
    // writable array and not a literal.
    char pattern[] = "/tmp/underlay-pdf-XXXXXX";
    m_path = mkdtemp(pattern);
    for (std::size_t i = 0; i < 3; ++i) {
      const char* before = std::getenv(kNames[i]);
      // The value is copied into a string before setenv runs, because the pointer from getenv need
      // not stay valid once the variable is changed.
      m_before[i] = before ? std::optional<std::string>(before) : std::nullopt;
      setenv(kNames[i], m_path.c_str(), 1);
    }
  }
  ~Scratch() {
    // Later tests in this process find the environment as it was.
    for (std::size_t i = 0; i < 3; ++i) {
      if (m_before[i])
        setenv(kNames[i], m_before[i]->c_str(), 1);
      else
        unsetenv(kNames[i]);
    }
    // The overload with an error code is used because a destructor must not throw when a file
    // cannot be removed.
    std::error_code ec;
    fs::remove_all(m_path, ec);
  }
  fs::path path(const std::string& name) const { return m_path / name; }
  // The page-conversion files in the folder.
  std::size_t conversionFiles() const {
    // rfind with position 0 is a test for "starts with". The case matters: documents made by
    // write() are called doc1.pdf and so on, and are not counted.
    std::size_t n = 0;
    for (const auto& e : fs::directory_iterator(m_path))
      n += e.path().filename().string().rfind("PDF", 0) == 0;
    return n;
  }

private:
  static constexpr const char* kNames[3] = {"HOME", "XDG_CONFIG_HOME", "TMPDIR"};
  fs::path m_path;
  // No value means the variable was not set at all, which differs from set but empty; the
  // destructor unsets it in the first case and writes it back in the second.
  std::optional<std::string> m_before[3];
};

VxString wide(const std::string& s) {
  return VxString::fromUtf8(s);
}

class PdfSheetTest : public testing::Test {
protected:
  void SetUp() override {
    // The current engine is shared by the whole process. Clearing it first keeps an engine chosen
    // by an earlier test from serving this one, and the next line then initialises whichever
    // engine is current by default.
    VxPdf::setCurrentEngine(nullptr);
    ASSERT_TRUE(VxPdf::currentEngine().Initialize(u""));
    vxtvqModuleState().pdfEngineInitialised = true;
    vxtvqModuleState().pdfEnginePresent = true;
    m_toolkit = RNZ::CKyPrinterToolkit::Create();
  }
  // Conversion files belong to a cache that outlives the sheets, so they have to be released here.
  // This runs while m_scratch still exists, before its folder is deleted.
  void TearDown() override { releasePdfConversionCache(); }

  // The writer is taken by value with the objects already added to it. References used in the
  // pages or the catalog must come from that same writer, or they point at other objects.
  std::string write(const std::vector<VxTools::PdfPageSpec>& pages, const std::string& catalog = "",
                    VxTools::PdfWriter writer = {}) {
    const fs::path path = m_scratch.path("doc" + std::to_string(++m_docs) + ".pdf");
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // on disk before its path is returned.
    std::ofstream(path, std::ios::binary) << VxTools::writeDocument(writer, pages, catalog);
    return path.string();
  }
  // Sheets made here share m_toolkit, and with it the toolkit's current sheet. Tests that need
  // sheets independent of each other create a toolkit of their own. Page numbers start at 1.
  std::unique_ptr<VexoPdfSheet> sheet(const std::string& path, std::uint32_t page = 1) {
    return std::make_unique<VexoPdfSheet>(m_toolkit, page, wide(path));
  }
  static std::string fixture(const char* name) {
    return std::string(VX_TEST_BUILD_DIR "/fixtures/pdf/") + name;
  }

  // Declared first, so it is built before the toolkit and destroyed after it: the environment
  // points at the folder for the toolkit's whole life.
  Scratch m_scratch;
  std::shared_ptr<RNZ::CKyPrinterToolkit> m_toolkit;
  int m_docs = 0;
};

TEST_F(PdfSheetTest, ExtentsAreTheShownPageInDrawingUnits) {
  // The crop box is 260 x 180 points, and 72 points make a drawing unit, so it measures 3.611 x
  // 2.5 units; a quarter or three-quarter turn swaps the two. The last two rows use the writer's
  // default page of 300 x 200 points: with a user unit of 4800 it is 20,000 x 13,333.3 units, with
  // 7200 it is 30,000 x 20,000, where the precision factor has to drop by a power of ten.
  struct Case {
    const char* what;
    std::string extra;
    double width, height;  // drawing units
    std::uint32_t precision;
  } cases[] = {
      {"unrotated crop box", "/CropBox [20 10 280 190]", 260 / 72.0, 180 / 72.0, 100000},
      {"quarter turn", "/CropBox [20 10 280 190] /Rotate 90", 180 / 72.0, 260 / 72.0, 100000},
      {"half turn", "/CropBox [20 10 280 190] /Rotate 180", 260 / 72.0, 180 / 72.0, 100000},
      {"three quarters", "/CropBox [20 10 280 190] /Rotate 270", 180 / 72.0, 260 / 72.0, 100000},
      // 300 x 4800 / 72 = 20,000 units fit 100000; 30,000 units do not.
      {"20,000 units", "/UserUnit 4800", 20000, 20000 * 2 / 3.0, 100000},
      {"30,000 units", "/UserUnit 7200", 30000, 20000, 10000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VxTools::PdfPageSpec page;
    page.extra = c.extra;
    auto s = sheet(write({page}));
    ASSERT_TRUE(s->hasPage());
    VxGePoint2d lo, hi;
    ASSERT_EQ(s->sheetExtents(lo, hi), Vexo::eOk);
    EXPECT_DOUBLE_EQ(lo.x, 0);
    EXPECT_DOUBLE_EQ(lo.y, 0);
    // The tolerance grows with the size: an absolute 1e-9 would ask too much of doubles around
    // 20,000.
    EXPECT_NEAR(hi.x, c.width, 1e-9 * c.width);
    EXPECT_NEAR(hi.y, c.height, 1e-9 * c.height);
    EXPECT_EQ(s->precisionFactor, c.precision);
    // The sheet counts in fractions of a drawing unit, and its matrix scales them back, so the
    // diagonal is the reciprocal of the factor: 0.00001 for 100000.
    EXPECT_DOUBLE_EQ(s->sheetMatrix().entry[0][0], 1.0 / c.precision);
  }
}

TEST_F(PdfSheetTest, APageWithoutAreaIsRefused) {
  // MuPDF mends such boxes itself; the fake engine hands them on as the file has them.
  Fake::FakePDFEngine fake;
  Fake::FakeDocumentRecord record;
  // The first box has no width (x from 50 to 50), the second no height (y from 0 to 0). Each
  // becomes a page of its own, numbered 1 and 2 below.
  for (const VxPdf::PDFRect& box : {VxPdf::PDFRect{50, 10, 50, 190}, VxPdf::PDFRect{0, 0, 300, 0}}) {
    Fake::FakePageRecord page;
    page.cropBox = box;
    record.pages.push_back(page);
  }
  fake.addDocument(u"/fake/flat.pdf", std::move(record));
  // This must come before the sheets are created, since the path exists only inside the fake
  // engine.
  VxPdf::setCurrentEngine(&fake);
  for (std::uint32_t number : {1u, 2u}) {
    SCOPED_TRACE(number);
    auto s = sheet("/fake/flat.pdf", number);
    // The page itself opens; it is the extents, the thumbnail and the conversion that are refused.
    ASSERT_TRUE(s->hasPage());
    VxGePoint2d lo, hi;
    EXPECT_EQ(s->sheetExtents(lo, hi), Vexo::eInvalidInput);
    const void* bitmap = nullptr;
    EXPECT_EQ(s->getThumbnail(bitmap), Vexo::eNoThumbnail);
    EXPECT_EQ(bitmap, nullptr);
    // loadDisplayList returns no status. A failure shows only in displayListLoaded() and in the
    // text of conversionError().
    s->loadDisplayList();
    EXPECT_FALSE(s->displayListLoaded());
    EXPECT_FALSE(s->conversionError().empty());
  }
  // The fake engine is a local of this test, so it must stop being the current engine before it
  // goes out of scope.
  VxPdf::setCurrentEngine(nullptr);
  EXPECT_EQ(m_scratch.conversionFiles(), 0u);
}

TEST_F(PdfSheetTest, LayersArePseudoLayersThenThePagesOwn) {
  // A document layer of the extras layer's name, an annotation, and two page layers.
  VxTools::PdfWriter w;
  const int shown = w.add("<< /Type /OCG /Name (Shown) >>");
  const int hidden = w.add("<< /Type /OCG /Name (Hidden) >>");
  VxUnderlayLayer probe;
  // annots.pdf has extras and no layers, so its layer 0 is the extras pseudo layer. Its name is
  // read from there instead of being written into the test.
  auto plain = sheet(fixture("annots.pdf"));
  ASSERT_EQ(plain->layerCount(), 2);
  ASSERT_EQ(plain->layerAt(0, probe), Vexo::eOk);
  const std::string extrasName = probe.name().toUtf8();
  ASSERT_FALSE(extrasName.empty());
  // The twin is listed among the document's layers but not in the page's /Properties. It takes the
  // extras name without appearing in the page's list, which forces the suffix " 1" in the last
  // case.
  const int twin = w.add("<< /Type /OCG /Name (" + extrasName + ") >>");
  const int annot = w.add("<< /Type /Annot /Subtype /Square /Rect [20 20 80 60] /C [1 0 0] >>");
  VxTools::PdfPageSpec page;
  page.extra = "/Annots [" + VxTools::PdfWriter::ref(annot) + "]";
  // /a and /b are the names by which the page's content refers to the two layers; each BDC ... EMC
  // pair below puts one fill into one layer.
  page.resources = "<< /Properties << /a " + VxTools::PdfWriter::ref(shown) + " /b " +
                   VxTools::PdfWriter::ref(hidden) + " >> >>";
  page.content = "/OC /a BDC 10 10 50 30 re f EMC /OC /b BDC 70 10 50 30 re f EMC";
  const std::string all = VxTools::PdfWriter::ref(shown) + " " + VxTools::PdfWriter::ref(hidden) + " " +
                          VxTools::PdfWriter::ref(twin);
  // The writer goes along because it holds the layer and annotation objects that the page and the
  // catalog refer to.
  const std::string path = write({page},
                                 "/OCProperties << /OCGs [" + all + "] /D << /Order [" + all + "] /OFF [" +
                                     VxTools::PdfWriter::ref(hidden) + "] >> >>",
                                 w);

  struct Case {
    const char* what;
    std::string pdf;
    // Name and on state in list order. An empty name means that the name is not compared, only the
    // state.
    std::vector<std::pair<std::string, bool>> layers;
    bool twins = false;  // the last two share a name: their states are not told apart
  } cases[] = {
      {"extras, no layers: both pseudo layers", fixture("annots.pdf"), {{extrasName, true}, {"", true}}},
      {"no extras: the page's layers",
       fixture("layer-fills.pdf"),
       {{"Shown", true}, {"Hidden", false}, {"Twin", true}, {"Twin", false}},
       true},
      {"extras and layers: the extras layer first, its name made unique",
       path,
       {{extrasName + " 1", true}, {"Shown", true}, {"Hidden", false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto s = sheet(c.pdf);
    ASSERT_EQ(s->layerCount(), static_cast<int>(c.layers.size()));
    for (std::size_t i = 0; i < c.layers.size(); ++i) {
      VxUnderlayLayer layer;
      ASSERT_EQ(s->layerAt(static_cast<int>(i), layer), Vexo::eOk);
      if (!c.layers[i].first.empty()) {
        EXPECT_EQ(layer.name().toUtf8(), c.layers[i].first) << i;
      }
      // With four layers in the twin case, indices 2 and 3 skip the check of the state; their
      // names are still compared.
      if (!(c.twins && i + 2 >= c.layers.size())) {
        EXPECT_EQ(layer.state() == VxUnderlayLayer::kOn, c.layers[i].second) << i;
      }
    }
    EXPECT_EQ(s->layerAt(-1, probe), Vexo::eIndexOutOfRange);
    EXPECT_EQ(s->layerAt(static_cast<int>(c.layers.size()), probe), Vexo::eIndexOutOfRange);
  }
}

TEST_F(PdfSheetTest, ThePageIsConvertedOnceAndItsFileGoesAtUnload) {
  auto s = sheet(fixture("paths.pdf"), 2);
  s->loadDisplayList();
  ASSERT_TRUE(s->displayListLoaded()) << s->conversionError();
  const fs::path file = fs::path(s->n3rPath().toUtf8());
  EXPECT_TRUE(fs::exists(file));
  // The number is the sheet's place in the converted file, not the page's in the PDF: page 2 still
  // gives 1.
  EXPECT_EQ(m_toolkit->currentSheet(), 1);
  // Loading again must be a no-op: an unchanged path shows that no second conversion was made.
  s->loadDisplayList();
  EXPECT_EQ(s->n3rPath().toUtf8(), file.string());
  // A second sheet object of the page converts again and the first file, no longer recorded,
  // goes at once; the last one goes at unload.
  std::shared_ptr<RNZ::CKyPrinterToolkit> own = RNZ::CKyPrinterToolkit::Create();
  // The second sheet has a toolkit of its own, so loading it does not switch the sheet that the
  // first one's toolkit has open.
  auto again = std::make_unique<VexoPdfSheet>(own, 2, wide(fixture("paths.pdf")));
  again->loadDisplayList();
  ASSERT_TRUE(again->displayListLoaded());
  EXPECT_NE(again->n3rPath().toUtf8(), file.string());
  // The first sheet object is still alive here. Its file goes because the cache now records the
  // newer conversion of the same page, not because a sheet was destroyed.
  EXPECT_FALSE(fs::exists(file));
  s.reset();
  again.reset();
  // Destroying both sheets leaves the last file in place: the cache owns it, and only the release
  // below deletes it.
  EXPECT_EQ(m_scratch.conversionFiles(), 1u);
  releasePdfConversionCache();
  EXPECT_EQ(m_scratch.conversionFiles(), 0u);
}

TEST_F(PdfSheetTest, SnapsFindALinesEndAndACirclesCentre) {
  struct Case {
    const char* what;
    int page;
    int mode;
    // Positions are given in points over 72 and measured from the page's lower left corner, before
    // any placement.
    VxGePoint3d expected;  // drawing units
  } cases[] = {
      {"the blue line's end, placed by its matrix", 1, kOsModeEnd, {80 / 72.0, 100 / 72.0, 0}},
      {"the red polyline's corner", 1, kOsModeEnd, {100 / 72.0, 10 / 72.0, 0}},
      {"the counterclockwise circle's centre", 2, kOsModeCen, {60 / 72.0, 100 / 72.0, 0}},
      {"the clockwise circle's centre", 2, kOsModeCen, {160 / 72.0, 100 / 72.0, 0}},
  };
  const VxGeMatrix3d identity;
  // The sheet's own units, and a reference's placement: in a tilted plane, turned, scaled
  // unevenly; the snaps land where the placement puts the page's points.
  VxDbPdfReference placed;
  ASSERT_EQ(placed.setPosition(VxGePoint3d(10, 5, 3)), Vexo::eOk);
  // The x and y factors differ, so a mix-up of the two axes would move the snaps off the expected
  // points.
  ASSERT_EQ(placed.setScaleFactors(VxGeScale3d(2, 3, 2)), Vexo::eOk);
  ASSERT_EQ(placed.setRotation(M_PI / 6), Vexo::eOk);
  ASSERT_EQ(placed.setNormal(VxGeVector3d(1, 2, 3).normal()), Vexo::eOk);
  for (const VxGeMatrix3d& placement : {identity, placed.transform()})
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << c.what << (placement.isIdentity() ? "" : ", placed"));
      // A new toolkit for each case keeps a sheet opened by an earlier case from answering for
      // this one.
      std::shared_ptr<RNZ::CKyPrinterToolkit> toolkit = RNZ::CKyPrinterToolkit::Create();
      VexoPdfSheet s(toolkit, static_cast<std::uint32_t>(c.page), wide(fixture("paths.pdf")));
      s.loadDisplayList();
      ASSERT_TRUE(s.displayListLoaded());
      // The placement is applied to the expected point by the test itself, so the snaps are
      // compared with an independent calculation and not with the sheet's own matrices.
      const VxGePoint3d expected = placement * c.expected;
      bool found = false;
      // The test does not know which marker an object has, so it tries up to 64 and stops at the
      // first hit. A marker that yields no matching point must still answer eOk.
      for (std::intptr_t marker = kTvqFirstMarker; marker < kTvqFirstMarker + 64 && !found; ++marker) {
        std::vector<VxGePoint3d> points;
        std::vector<int> ids;
        EXPECT_EQ(Vexo::eOk, s.snapPoints(placement, c.mode, marker, expected, {}, identity, points, ids));
        for (const VxGePoint3d& p : points) found = found || p.distanceTo(expected) < 1e-3;
      }
      EXPECT_TRUE(found);
    }
}

TEST_F(PdfSheetTest, TheMeasureOriginIsCountedOnce) {
  // Feet at 0.0138889 a point, the origin at (5, 7) feet: the extents and the page's line both
  // start there, not twice as far.
  VxTools::PdfPageSpec page;
  // The factor 0.0138889 is about 1/72, so the page of 300 x 200 points is 4.1667 x 2.7778 feet,
  // and its extents run from (5, 7) to about (9.1667, 9.7778).
  page.extra =
      "/VP [<< /Type /Viewport /BBox [0 0 300 200] /Measure << /Type /Measure /Subtype /RL /R (1 in = 1 ft) "
      "/X [<< /U (ft) /C 0.0138889 >>] /O [5 7] >> >>]";
  page.content = "0 0 0 RG 2 w 10 20 m 110 20 l S";
  std::shared_ptr<RNZ::CKyPrinterToolkit> toolkit = RNZ::CKyPrinterToolkit::Create();
  VexoPdfSheet s(toolkit, 1, wide(write({page})));
  const double k = 0.0138889;
  VxGePoint2d lo, hi;
  ASSERT_EQ(s.sheetExtents(lo, hi), Vexo::eOk);
  EXPECT_NEAR(lo.x, 5, 1e-6);
  EXPECT_NEAR(lo.y, 7, 1e-6);
  EXPECT_NEAR(hi.x, 5 + 300 * k, 1e-6);
  EXPECT_NEAR(hi.y, 7 + 200 * k, 1e-6);
  s.loadDisplayList();
  ASSERT_TRUE(s.displayListLoaded());
  // The line ends at point (110, 20), which is about (6.5278, 7.2778) feet. With the origin added
  // twice it would be near (11.53, 14.28), far outside the tolerance of 1e-4.
  const VxGePoint3d end(5 + 110 * k, 7 + 20 * k, 0);
  bool found = false;
  const VxGeMatrix3d identity;
  for (std::intptr_t marker = kTvqFirstMarker; marker < kTvqFirstMarker + 8 && !found; ++marker) {
    std::vector<VxGePoint3d> points;
    std::vector<int> ids;
    EXPECT_EQ(Vexo::eOk, s.snapPoints(identity, kOsModeEnd, marker, end, {}, identity, points, ids));
    for (const VxGePoint3d& p : points) found = found || p.distanceTo(end) < 1e-4;
  }
  EXPECT_TRUE(found);
}

TEST_F(PdfSheetTest, OwnerDrawsOutliveTheirSheetAndCallbacksWithoutOneDoNothing) {
  RNZ::VxRasterRequest request;
  std::uint32_t* pixels = nullptr;
  // The request carries the address of a pointer that the callback could fill; the test checks
  // afterwards that it is still null.
  request.buffer = &pixels;
  ASSERT_EQ(currentPdfOwnerDraw(), nullptr);
  for (std::uint32_t kind : {0u, 1u, 2u}) {
    request.kind = kind;
    EXPECT_FALSE(pdfRasterRequestCallback(request, false)) << kind;
  }
  EXPECT_EQ(pixels, nullptr);

  auto s = sheet(fixture("paths.pdf"));
  const int rect[4] = {0, 0, 100, 100};
  // One outline of four points. newOwnerDraw takes the counts by reference and leaves them empty,
  // so a caller that needs them again must keep a copy.
  std::vector<int> counts = {4};
  const std::vector<VxGePoint3d> points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  std::unique_ptr<DrawableOwnerDraw> first(
      s->newOwnerDraw(rect, VxGeMatrix3d(), VxGeMatrix3d(), 1, VxDbUnderlayDrawContext(), counts, points));
  EXPECT_TRUE(counts.empty());
  // A clone registers itself with the sheet like the original, and leaves the list when it is
  // destroyed: the count goes from 1 to 2 and back to 1.
  std::unique_ptr<Vrim::OwnerDraw> copy(first->clone());
  ASSERT_EQ(s->ownerDraws().size(), 2u);
  copy.reset();
  ASSERT_EQ(s->ownerDraws().size(), 1u);
  auto* pdfDraw = dynamic_cast<PdfSheetOwnerDraw*>(first.get());
  ASSERT_NE(pdfDraw, nullptr);
  // The sheet goes before its owner draw. It has to detach those still in its list, or
  // rasterSheet() would return a pointer to a destroyed sheet.
  s.reset();
  EXPECT_TRUE(pdfDraw->isDetached());
  EXPECT_EQ(pdfDraw->rasterSheet(), nullptr);
  // A clone made after that has no sheet to register with and must start out detached as well.
  std::unique_ptr<Vrim::OwnerDraw> late(first->clone());
  EXPECT_TRUE(dynamic_cast<PdfSheetOwnerDraw&>(*late).isDetached());
  late.reset();
  first.reset();  // no sheet to leave: nothing is touched
}

// Owner draws of a converted page painted into a recording renderer.
class PdfOwnerDrawTest : public PdfSheetTest {
protected:
  void SetUp() override {
    PdfSheetTest::SetUp();
    resbuf value;
    value.restype = VXRT_SHORT;
    // Rendering in the background is switched off, so the tests can check the outcome as soon as
    // draw() returns.
    value.resval.rint = 0;
    vxedSetVar(u"PDFRENDERASYNC", &value);
    std::unique_ptr<VxDbUnderlayFile> file;
    // The sheet comes from the host, through an underlay file, instead of being built directly.
    // The file object is gone when SetUp returns, so the sheet has to work without it.
    ASSERT_EQ(m_host.openFileByPath(wide(fixture("paths.pdf")).c_str(), nullptr, file), Vexo::eOk);
    std::unique_ptr<VxDbUnderlayItem> item;
    // Sheets of a file are counted from 0, so this is page 1.
    ASSERT_EQ(file->sheetAt(0, item), Vexo::eOk);
    // Ownership moves from the item to m_sheet; the check below catches an item that is not a PDF
    // sheet.
    m_sheet.reset(dynamic_cast<VexoPdfSheet*>(item.release()));
    ASSERT_TRUE(m_sheet);
    m_sheet->loadDisplayList();
    ASSERT_TRUE(m_sheet->displayListLoaded());
    // The renderer is created before the font engine because the font engine's data takes a
    // pointer to it.
    m_renderer = GK_Renderer(new GK_Recording_Renderer(300, 200));
    m_context.rendition = GK_Rendition_Ref(new GK_Rendition());
    m_context.fontEngine = GK_Font_Engine(
        new GK_Font_Engine_Data(m_renderer.get(), Brenmoor::Quarnix::PAL::FontProvider::get()));
  }
  // An owner draw that puts the page at 72 pixels a drawing unit, y down.
  std::unique_ptr<PdfSheetOwnerDraw> ownerDraw() {
    // The device row is 200 - 72y: the page's bottom edge at y = 0 lands on row 200, its top edge
    // at 200/72 on row 0. In x, 300/72 units fill the 300 columns.
    VxGeMatrix3d L;
    L.entry[0][0] = 72, L.entry[1][1] = -72, L.entry[1][3] = 200;
    const int rect[4] = {0, 0, 300, 200};
    std::vector<int> counts;
    return std::unique_ptr<PdfSheetOwnerDraw>(static_cast<PdfSheetOwnerDraw*>(
        m_sheet->newOwnerDraw(rect, VxGeMatrix3d(), L, 2, VxDbUnderlayDrawContext(), counts, {})));
  }
  std::uint8_t toolkitLayer(const VxString& name) {
    // The start value 9 is neither shown (1) nor hidden (0), so a query that writes nothing fails
    // the comparisons.
    std::uint8_t visible = 9;
    m_sheet->toolkit()->openSheet(1, 0, 0);
    m_sheet->toolkit()->layerVisibility(TVQCore::TVQString(name.c_str()), visible);
    return visible;
  }

  VexoTvqHost m_host;
  std::unique_ptr<VexoPdfSheet> m_sheet;
  GK_Renderer m_renderer;
  VxGsDrawContext m_context;
};

TEST_F(PdfOwnerDrawTest, APaintShowsTheImageAPickTheOutlinesAndTheCurrentGoesWithItsOwnerDraw) {
  auto draw = ownerDraw();
  // Painting makes this owner draw the current one, and it stays current after draw() returns; the
  // raster callbacks find their sheet through it.
  draw->draw(m_renderer, m_context);
  EXPECT_EQ(currentPdfOwnerDraw(), draw.get());
  EXPECT_EQ(toolkitLayer(m_sheet->drawLayerName()), 1);
  EXPECT_EQ(toolkitLayer(u"__SelectLayer"), 0);
  const int rect[4] = {0, 0, 300, 200};
  // A pick swaps the visible layers: the page's image is hidden and the outlines to pick from are
  // shown. The next ordinary draw ends the picking state.
  draw->pickMarkers(rect);
  EXPECT_TRUE(draw->picking());
  EXPECT_EQ(toolkitLayer(m_sheet->drawLayerName()), 0);
  EXPECT_EQ(toolkitLayer(u"__SelectLayer"), 1);
  draw->draw(m_renderer, m_context);
  EXPECT_FALSE(draw->picking());

  // Destroying the current owner draw must also clear the global pointer, otherwise the callbacks
  // below would work on a freed object.
  draw.reset();
  EXPECT_EQ(currentPdfOwnerDraw(), nullptr);
  RNZ::VxRasterRequest request;
  request.kind = RNZ::kRasterStoreRectangles;
  EXPECT_FALSE(pdfRasterRequestCallback(request, false));
  RNZ::KyImageDescription d;
  // The extent packs the columns into the low 32 bits and the rows into the high ones, here 5 x 7.
  // The shift binds tighter than the "or", so no brackets are needed.
  d.extent = 5 | std::uint64_t(7) << 32;
  // Without an owner draw the plot callback still returns a result, not null: it has no pixels and
  // repeats the extent asked for. The caller has to free it in this case too.
  RNZ::KyRasterResult* bare = pdfPlotRasterRequestCallback(d);
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->pixels, nullptr);
  EXPECT_EQ(bare->extent, d.extent);
  freeRasterResult(bare);
}

TEST_F(PdfOwnerDrawTest, PlotImagesAreKeptInTwoSlotsByDescription) {
  auto draw = ownerDraw();
  draw->draw(m_renderer, m_context);
  PdfSheetOwnerDraw* o = currentPdfOwnerDraw();
  ASSERT_EQ(o, draw.get());
  RNZ::VxRasterRequest store;
  store.kind = RNZ::kRasterStoreRectangles;
  // The rectangle includes its last column and row, so 0..59 by 0..39 is an image of 60 x 40
  // pixels. Rows count downwards: the first corner, at row 39, is the lower left one.
  store.imageRect = store.visibleRect = {0, 0, 59, 39};
  store.corners[0] = {0, 39, 0}, store.corners[1] = {0, 0, 0}, store.corners[2] = {59, 0, 0},
  store.corners[3] = {59, 39, 0};
  ASSERT_TRUE(pdfRasterRequestCallback(store, true));
  auto description = [&](std::uint32_t id, std::uint32_t columns) {
    RNZ::KyImageDescription d;
    d.imageId = id;
    d.extent = columns | std::uint64_t(40) << 32;
    // The scale maps the page's width in sheet units to 60 pixels. With a factor of 100000 the
    // width is 416,666.7 units, so f is 0.000144, and the height of 277,777.8 units gives 40 rows.
    // The negative y entry together with the offset 39 turns the page the right way up.
    const double f = 60.0 / (300 / 72.0 * o->rasterSheet()->precisionFactor);
    d.transform[0] = f, d.transform[4] = -f, d.transform[5] = 39;
    return d;
  };
  // A reference into the owner draw, so the checks below see each change of the slots; it is valid
  // only while the owner draw lives.
  PdfImageSlots& s = o->imageSlots();
  // Reports whether pixels came back and frees the result at once. The images in the slots are
  // separate from it and stay.
  auto plot = [&](const RNZ::KyImageDescription& d) {
    RNZ::KyRasterResult* r = pdfPlotRasterRequestCallback(d);
    EXPECT_NE(r, nullptr);
    const bool drew = r && r->pixels;
    freeRasterResult(r);
    return drew;
  };
  // An odd width pads the rendered rows: the slot's image still has the description's size.
  const auto d1 = description(1, 59), d2 = description(2, 60), d3 = description(3, 61);
  ASSERT_TRUE(plot(d1));
  RNZ::KyImage* first = s.drawn[0];
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->width(), 59);
  EXPECT_TRUE(plot(d1));
  // The same pointer as before shows that the image was kept and not drawn again.
  EXPECT_EQ(s.drawn[0], first) << "the same description reuses slot 0";
  EXPECT_EQ(s.slotIndex, 0);
  // Slot 0 keeps the first description. The second one goes to slot 1, and the third replaces it
  // there, so d1 could still be reused while d2 would have to be drawn again.
  EXPECT_TRUE(plot(d2));
  EXPECT_EQ(s.slotIndex, 1);
  RNZ::KyImage* second = s.drawn[1];
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(plot(d3));
  EXPECT_EQ(s.slotIndex, 1);
  EXPECT_EQ(s.drawn[0], first);
  EXPECT_EQ(s.key[1].imageId, 3u) << "a third description replaces slot 1";
  // A release drops both images and marks the slots as not initialised, so no old key can match a
  // later description.
  RNZ::VxRasterRequest release;
  release.kind = RNZ::kRasterReleaseImages;
  EXPECT_TRUE(pdfRasterRequestCallback(release, true));
  EXPECT_EQ(s.drawn[0], nullptr);
  EXPECT_EQ(s.drawn[1], nullptr);
  EXPECT_FALSE(s.initialised);
}

}  // namespace

namespace {

// Attached pages painted by the display in this process, through the module's host.
class PdfDisplayTest : public PdfSheetTest {
protected:
  void SetUp() override {
    PdfSheetTest::SetUp();
    // The host is a global. The one set before is kept so that TearDown can put it back.
    m_previous = vxdbSetCurrentTvqHost(&m_host);
    m_db = std::make_unique<VxDbDatabase>();
    vxdbHostApplicationServices()->setWorkingDatabase(m_db.get());
    resbuf value;
    value.restype = VXRT_SHORT;
    value.resval.rint = 0;
    vxedSetVar(u"PDFRENDERASYNC", &value);
  }
  // The display lists and loaded underlays are dropped while the host and the database still
  // exist. The globals that point to m_host and m_db are reset here as well, because both members
  // are destroyed right after the test.
  void TearDown() override {
    vxgsClearDisplayLists();
    vxdbUnloadUnderlay({});
    vxdbHostApplicationServices()->setWorkingDatabase(nullptr);
    vxdbSetCurrentTvqHost(m_previous);
    PdfSheetTest::TearDown();
  }

  VexoTvqHost m_host;
  VxDbUnderlayHost* m_previous = nullptr;
  std::unique_ptr<VxDbDatabase> m_db;
};

// The colour of a picture's pixel as 0xRRGGBB.
std::uint32_t pixelAt(const fs::path& png, int x, int y) {
  cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
  // Returned when the picture cannot be read or the point lies outside it. Its low 24 bits,
  // 0xADBEEF, are more than 24 away in some channel from the blue, red and white expected below,
  // so the comparison fails.
  std::uint32_t color = 0xDEADBEEF;
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS && x < cairo_image_surface_get_width(s) &&
      y < cairo_image_surface_get_height(s)) {
    // cairo requires a flush before the surface's memory is read directly.
    cairo_surface_flush(s);
    // The stride is in bytes and can be larger than the width times four, so the row is found on
    // the byte pointer before the cast to 32-bit pixels.
    const unsigned char* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
    color = reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFF;
  }
  // This is needed for a failed load too: cairo then returns a surface in an error state, not
  // null.
  cairo_surface_destroy(s);
  return color;
}

bool near(std::uint32_t a, std::uint32_t b) {
  // Each channel may differ by up to 24 of 255: 0x1800FF still passes for blue, 0x1900FF does not.
  for (int shift : {0, 8, 16})
    if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 24) return false;
  return true;
}

TEST_F(PdfDisplayTest, PdfLayersAreHiddenAndShownAsTheReferenceSays) {
  VxDbUnderlayAttach a;
  a.path = wide(fixture("layer-fills.pdf"));
  // The item name is the page number as text.
  a.itemName = u"1";
  VxDbObjectId id;
  ASSERT_EQ(vxdbAttachUnderlay(m_db.get(), a, id), Vexo::eOk);
  // One pixel a point: the blue fill (in "Shown") at (35, 175), the red one (in "Hidden") at (95, 175).
  ASSERT_EQ(vxedZoomWindow({0, 0, 0}, {300 / 72.0, 200 / 72.0, 0}), Vexo::eOk);
  struct Case {
    const char* what;
    // An empty list overrides nothing, so the document's own states apply. The last case also
    // shows that a layer turned off earlier comes back.
    std::vector<VxUnderlayLayer> layers;
    std::uint32_t blue, red;
  } cases[] = {
      {"the document's own states", {}, 0x0000FF, 0xFFFFFF},
      {"Shown off, Hidden on",
       {{u"Shown", VxUnderlayLayer::kOff}, {u"Hidden", VxUnderlayLayer::kOn}},
       0xFFFFFF,
       0xFF0000},
      {"both on again",
       {{u"Shown", VxUnderlayLayer::kOn}, {u"Hidden", VxUnderlayLayer::kOn}},
       0x0000FF,
       0xFF0000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      // The reference is open for writing only inside this block; it is closed again before the
      // picture is drawn.
      VxDbObjectPointer<VxDbPdfReference> ref(id, VxDb::kForWrite);
      ASSERT_TRUE(ref);
      // The settings are copied, changed and set as a whole, so everything but the layers stays as
      // it was.
      VxDbUnderlaySettings settings = ref->settings();
      settings.layers = c.layers;
      ref->setSettings(settings);
    }
    const fs::path png = m_scratch.path("layers.png");
    ASSERT_EQ(vxgsWriteViewPng(wide(png.string()), 300, 200), Vexo::eOk);
    EXPECT_PRED2(near, pixelAt(png, 35, 175), c.blue) << std::hex << pixelAt(png, 35, 175);
    EXPECT_PRED2(near, pixelAt(png, 95, 175), c.red) << std::hex << pixelAt(png, 95, 175);
  }
}

// The page's pixels are painted where the reference's placement puts the page, whatever its
// plane, rotation and scale in x and y: the drawing transform of the page's image is the
// placement the import and the frame use. Seen down the underlay's normal and from above the
// world's xy plane (where a tilted page shows sheared), the fills of an asymmetric page lie under
// the points of the placement, and the page's bare paper elsewhere; a clip boundary keeps what
// it surrounds there.
TEST_F(PdfDisplayTest, ThePagesPixelsLieWhereThePlacementPutsThem) {
  VxTools::PdfPageSpec page;
  // Blue low on the left, red high on the right: a page drawn transposed or mirrored moves them.
  page.content = "0 0 1 rg 20 20 60 40 re f 1 0 0 rg 200 120 60 50 re f\n";
  const std::string path = write({page});
  struct Mark {
    double x, y;  // page points
    // The first two marks are the centres of the fills. The other two pair the x of one with the y
    // of the other: mirrored left to right, the blue fill would cover (230, 40); mirrored top to
    // bottom, it would cover (50, 145).
    std::uint32_t color;
  } marks[] = {{50, 40, 0x0000FF}, {230, 145, 0xFF0000}, {50, 145, 0xFFFFFF}, {230, 40, 0xFFFFFF}};
  const VxGeVector3d normals[] = {VxGeVector3d::kZAxis, VxGeVector3d::kXAxis, VxGeVector3d(0, -1, 1).normal(),
                                  VxGeVector3d(1, 2, 3).normal(), -VxGeVector3d::kZAxis};
  constexpr int kWidth = 400, kHeight = 300;
  // The view and the window size outlive this test, so both are saved here and restored at the
  // end.
  VxEdView before;
  ASSERT_EQ(vxedGetCurrentView(before), Vexo::eOk);
  int windowWidth = 0, windowHeight = 0;
  vxedGetViewportWindowSize(windowWidth, windowHeight);
  // The window gets the picture's size, so that the zoom to the extents is worked out for the same
  // shape that is written.
  vxedSetViewportWindowSize(kWidth, kHeight);
  for (const VxGeVector3d& normal : normals)
    for (const bool downTheNormal : {true, false}) {
      if (!downTheNormal && std::abs(normal.z) < 0.1) continue;  // a page seen edge-on has no inside
      SCOPED_TRACE(::testing::Message() << "normal " << normal.x << " " << normal.y << " " << normal.z
                                        << (downTheNormal ? ", seen down it" : ", seen from above"));
      VxDbUnderlayAttach a;
      a.path = wide(path);
      a.itemName = u"1";
      a.position = VxGePoint3d(10, 5, 3);
      a.rotation = M_PI / 6;
      VxDbObjectId id;
      ASSERT_EQ(vxdbAttachUnderlay(m_db.get(), a, id), Vexo::eOk);
      VxGeMatrix3d placement;
      {
        VxDbObjectPointer<VxDbPdfReference> ref(id, VxDb::kForWrite);
        ASSERT_TRUE(ref);
        ASSERT_EQ(ref->setScaleFactors(VxGeScale3d(2, 3, 2)), Vexo::eOk);
        ASSERT_EQ(ref->setNormal(normal), Vexo::eOk);
        // Read only after the scale and the normal are set, since the attachment above gives just
        // the position and the rotation.
        placement = ref->transform();
      }
      VxEdView view;
      ASSERT_EQ(vxedGetCurrentView(view), Vexo::eOk);
      view.viewDirection = downTheNormal ? normal : VxGeVector3d::kZAxis;
      ASSERT_EQ(vxedSetCurrentView(view), Vexo::eOk);
      // The zoom must follow the change of direction, because what fills the window depends on
      // where the page is seen from.
      ASSERT_EQ(vxedZoomExtents(), Vexo::eOk);
      const fs::path png = m_scratch.path("placed.png");
      ASSERT_EQ(vxgsWriteViewPng(wide(png.string()), kWidth, kHeight), Vexo::eOk);
      // Taken after the zoom and for the picture's size. It stays valid for the clipped picture
      // below, as the view does not change in between.
      const VxGeMatrix3d toPixels = vxedWorldToScreenMatrix(kWidth, kHeight);
      for (const Mark& m : marks) {
        // Read from right to left: page points become drawing units, the placement takes them into
        // the world, and the view takes them to pixels.
        const VxGePoint3d at = toPixels * (placement * VxGePoint3d(m.x / 72, m.y / 72, 0));
        const int x = static_cast<int>(at.x), y = static_cast<int>(at.y);
        // A point off the picture stops the test here, which also keeps the indices for pixelAt in
        // range, both now and in the clipped round.
        ASSERT_TRUE(x >= 0 && x < kWidth && y >= 0 && y < kHeight) << x << ", " << y;
        EXPECT_PRED2(near, pixelAt(png, x, y), m.color)
            << std::hex << pixelAt(png, x, y) << std::dec << " at page point " << m.x << ", " << m.y;
      }
      // Clipped to a rectangle round the blue fill: the blue stays, the red is gone.
      {
        VxDbObjectPointer<VxDbPdfReference> ref(id, VxDb::kForWrite);
        ASSERT_TRUE(ref);
        // Two points give the opposite corners of a rectangle, in the page's own drawing units. It
        // spans 10..120 by 10..80 points and so holds the blue fill (20..80 by 20..60), while the
        // red one starts at x = 200.
        ASSERT_EQ(ref->setClipBoundary({{10 / 72.0, 10 / 72.0}, {120 / 72.0, 80 / 72.0}}), Vexo::eOk);
      }
      ASSERT_EQ(vxgsWriteViewPng(wide(png.string()), kWidth, kHeight), Vexo::eOk);
      // The second mark keeps its place but now expects white, because the red fill is clipped
      // away.
      for (const Mark& m : {marks[0], Mark{marks[1].x, marks[1].y, 0xFFFFFF}}) {
        const VxGePoint3d at = toPixels * (placement * VxGePoint3d(m.x / 72, m.y / 72, 0));
        const int x = static_cast<int>(at.x), y = static_cast<int>(at.y);
        EXPECT_PRED2(near, pixelAt(png, x, y), m.color)
            << std::hex << pixelAt(png, x, y) << std::dec << " at page point " << m.x << ", " << m.y
            << ", clipped";
      }
      {
        // The reference is erased so that the next round's extents and picture contain only its
        // own page.
        VxDbObjectPointer<VxDbEntity> ref(id, VxDb::kForWrite);
        ASSERT_TRUE(ref);
        ASSERT_EQ(ref->erase(), Vexo::eOk);
      }
    }
  vxedSetViewportWindowSize(windowWidth, windowHeight);
  EXPECT_EQ(vxedSetCurrentView(before), Vexo::eOk);
}

}  // namespace
