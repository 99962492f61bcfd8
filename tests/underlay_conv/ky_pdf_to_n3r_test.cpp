// The conversion of a PDF page into its temporary N3R stream, read back with the toolkit's
// reader: the draw and select layers, the placeholder image, the viewport clip, the outlines
// (polylines and arcs) on rotated and unrotated pages, the PDF layers, the colours the sheet
// keeps, the refusals and the files left behind; and every page of the real documents.
#include "ky_pdf_to_n3r.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <sstream>

#include "../support/real_pdfs.h"
#include "core/zt_file.h"
#include "file_conversion_cache.h"
#include "n3r_chunk_harness.h"
#include "opcodes/zt_all_classes.h"
#include "pdf/fake/pdf_fake.h"
#include "pdf/pdf_interop.h"
#include "pdf_writer.h"
#include "vexo_pdf_sheet.h"

namespace fs = std::filesystem;
namespace Fake = VxPdf::Fake;

namespace {

// N3R units to one inch of paper in these tests; together with kScale it decides where every
// expected coordinate lands.
constexpr std::uint32_t kPrecision = 100000;
// PDF user space has 72 units to the inch, so this turns a length on the page into inches, for a
// page whose user unit is 1.
constexpr double kScale = 1.0 / 72;

// A position in whole N3R units. The defaulted equality lets a test compare a whole polyline in
// one EXPECT_EQ.
struct Point {
  std::int64_t x, y;
  friend bool operator==(const Point&, const Point&) = default;
};

// The objects of a stream read back, split into what the tests look at.
struct Stream {
  // The result the reader stopped with. Only End_Of_Stream tells that the stream was read to its
  // proper end, so the tests check for it and not for Ok.
  ZT_Result last = ZT_Result::Ok;
  std::vector<std::string> objects;
  // One entry for each layer record, not for each layer: a layer that is returned to appears
  // again, with an empty name when the record carries none.
  std::vector<std::pair<std::int32_t, std::string>> layers;  // number and name, as written
  std::vector<std::vector<Point>> polylines;
  // Runs parallel to polylines: entry i is the layer that was current when polyline i was read.
  std::vector<std::int32_t> polylineLayers;  // the layer number each polyline is on
  struct Arc {
    // Centre and radii are in N3R units; the angles count 65536 to a full turn, so a quarter is
    // 16384.
    Point centre;
    std::int64_t major, minor, start, end;
  };
  std::vector<Arc> arcs;
  // The text of the last image and viewport records, empty when the stream has none; the tests use
  // that emptiness as "was not written".
  std::string image, viewport;

  std::size_t count(const std::string& prefix) const {
    std::size_t n = 0;
    for (const auto& o : objects) n += o.rfind(prefix, 0) == 0;
    return n;
  }
};

// Collects the "x,y" tokens left on a record's line and passes over everything else, so the caller
// need not know which words or counts stand before the points.
std::vector<Point> pointsOf(std::istringstream& in) {
  std::vector<Point> points;
  std::string token;
  while (in >> token) {
    Point p{};
    char comma = 0;
    std::istringstream t(token);
    // A lone number such as "4" fails at the comma and is skipped, while "13888,0" gives the point
    // (13888, 0).
    if (t >> p.x >> comma >> p.y && comma == ',') points.push_back(p);
  }
  return points;
}

// Reads the whole file, lets the chunk harness turn it into one line of text per object, and sorts
// those lines by the number they start with. Objects of other kinds stay in objects only.
Stream readStream(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const N3r_Read_Result read = n3r_read_chunked(bytes, {});
  Stream s;
  s.last = read.last;
  s.objects = read.objects;
  // Layer records apply to what follows them, so the current number is carried from line to line;
  // -1 marks a polyline that comes before any layer record.
  std::int32_t layer = -1;
  for (const std::string& o : read.objects) {
    std::istringstream line(o);
    int id = 0;
    line >> id;
    if (id == 28) {
      std::string rest;
      line >> layer;
      std::getline(line, rest);
      // The name stands between the first and the last quote, so spaces in it survive; a record
      // without quotes gives an empty name.
      const auto q = rest.find('\'');
      s.layers.emplace_back(layer,
                            q == std::string::npos ? "" : rest.substr(q + 1, rest.rfind('\'') - q - 1));
    } else if (id == 52) {
      s.polylines.push_back(pointsOf(line));
      s.polylineLayers.push_back(layer);
    } else if (id == 49) {
      Stream::Arc a{};
      char c = 0;
      // The three pairs are each written with a comma, which c swallows: centre, radii, then start
      // and end angle.
      line >> a.centre.x >> c >> a.centre.y >> a.major >> c >> a.minor >> a.start >> c >> a.end;
      s.arcs.push_back(a);
    } else if (id == 25) {
      s.image = o;
    } else if (id == 66) {
      s.viewport = o;
    }
  }
  return s;
}

class PdfToN3r : public ::testing::Test {
protected:
  // Holds the documents a test writes as well as the streams the cache makes of them; both go in
  // TearDown.
  fs::path temp;
  std::unique_ptr<FileConversionCache> cache;
  Fake::FakePDFEngine fake;

  void SetUp() override {
    // The process number keeps test programs that run at the same time out of each other's folder.
    temp = fs::temp_directory_path() / ("vx_underlay_conv_" + std::to_string(::getpid()));
    fs::create_directories(temp);
    ASSERT_TRUE(VxPdf::mupdfEngine().Initialize(u""));
    cache = std::make_unique<FileConversionCache>(VxString::fromUtf8(temp.string()));
  }
  void TearDown() override {
    // The cache goes first because it deletes its own files, which needs the folder still there.
    // The documents are locals of the test bodies, so they are gone before the engine is
    // terminated.
    cache.reset();
    VxPdf::mupdfEngine().Terminate();
    // With an error code the removal reports failure instead of throwing out of TearDown.
    std::error_code ec;
    fs::remove_all(temp, ec);
  }

  // Writes a real PDF into the temporary folder and opens it with the MuPDF engine. The result is
  // null when it does not open, which each test checks before going on.
  std::unique_ptr<VxPdf::PDFDoc> writePdf(const std::vector<VxTools::PdfPageSpec>& pages,
                                          const std::string& catalog = "") {
    VxTools::PdfWriter writer;
    const std::string bytes = VxTools::writeDocument(writer, pages, catalog);
    const fs::path path = temp / ("doc" + std::to_string(++m_docs) + ".pdf");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the engine opens the file.
    std::ofstream(path, std::ios::binary) << bytes;
    return VxPdf::mupdfEngine().openPDFDocument(path.u16string(), std::u16string());
  }

  // Opens a document that exists only as a record in the fake engine, for paths and layers that
  // are easier to state directly than to write as PDF content.
  std::unique_ptr<VxPdf::PDFDoc> fakeDoc(Fake::FakeDocumentRecord record) {
    // The number is a single character counted from '0', so the names are digits for up to nine
    // documents in a test.
    const std::u16string path = u"/fake/doc" + std::u16string(1, char16_t(u'0' + ++m_docs)) + u".pdf";
    fake.addDocument(path, std::move(record));
    return fake.openPDFDocument(path, std::u16string());
  }

  // The conversion as the sheet asks for it: the crop box, unit scales and precision of the page.
  static PdfPageConversion request(VxPdf::PDFDoc& doc, std::uint32_t pageNumber) {
    PdfPageConversion c;
    // Not the file that is open: this path and the page number form the key under which the cache
    // records the stream, so all requests for one page number share a key.
    c.pdfPath = u"/d/page.pdf";
    c.pageNumber = pageNumber;
    c.precisionFactor = kPrecision;
    c.unitScaleX = c.unitScaleY = kScale;
    std::unique_ptr<VxPdf::PDFPage> page;
    doc.getPage(page, static_cast<int>(pageNumber));
    // Without the page the box keeps its default values and the scale stays at one user unit to
    // 1/72 inch.
    if (page) {
      VxPdf::PDFRect box;
      page->getCropBox(box);
      c.left = box.getLeft(), c.bottom = box.getBottom(), c.right = box.getRight(), c.top = box.getTop();
      // A page may enlarge its user unit; with a user unit of 2, a length of 72 covers two inches
      // instead of one.
      c.unitScaleX = c.unitScaleY = page->userUnit() * kScale;
    }
    return c;
  }

  // Converts and reads the stream back at once. The request is taken by reference because the
  // conversion leaves its results in it: the path, the colours, the draw layer's name and the
  // error.
  Stream convert(VxPdf::PDFDoc& doc, PdfPageConversion& c) {
    EXPECT_EQ(convertPdfPageToN3r(*cache, doc, c), kPdfConversionOk) << c.error;
    EXPECT_FALSE(c.n3rPath.isEmpty());
    Stream s = readStream(fs::path(c.n3rPath.toUtf8()));
    EXPECT_EQ(s.last, ZT_Result::End_Of_Stream);
    return s;
  }

  // For tests that look at the stream alone; the request and the results in it are dropped.
  Stream convert(VxPdf::PDFDoc& doc, std::uint32_t pageNumber = 1) {
    PdfPageConversion c = request(doc, pageNumber);
    return convert(doc, c);
  }

private:
  int m_docs = 0;
};

// Truncates as the converter does. units(10) is 13888, from 13888.88; a converter that rounded
// would give 13889 and fail the tests that compare points exactly.
std::int64_t units(double pdf) {
  return static_cast<std::int64_t>(std::trunc(pdf * kScale * kPrecision));
}

// Checks a simple page record by record. The page is 300 x 200, so W is 416666 and H is 277777,
// and both the image and the viewport contour must span exactly that.
TEST_F(PdfToN3r, APageGivesItsLayersImageViewportAndOutlines) {
  VxTools::PdfPageSpec page;
  page.content =
      "1 0 0 RG 10 10 m 100 10 l 100 50 l S\n"  // two segments that merge
      "150 10 40 30 re S\n"                     // rectangle
      "200 10 m 250 10 l 225 40 l h S\n";       // closed triangle
  auto doc = writePdf({page});
  ASSERT_TRUE(doc);
  const Stream s = convert(*doc);
  const std::int64_t W = units(300), H = units(200);
  // Stops here if the layers are missing, since the lines below index them.
  ASSERT_GE(s.layers.size(), 2u);
  EXPECT_EQ(s.layers[0], (std::pair<std::int32_t, std::string>{0, "__DrawLayer"}));
  EXPECT_EQ(s.layers[1], (std::pair<std::int32_t, std::string>{1, "__SelectLayer"}));
  EXPECT_EQ(s.image, "25 format 7 1x1 id 0 0,0 " + std::to_string(W) + "," + std::to_string(H) +
                         " map -1 data 255 255 255 255");
  EXPECT_NE(s.viewport.find("'pdf underlay'"), std::string::npos);
  EXPECT_NE(s.viewport.find("contours 1 4 0,0 0," + std::to_string(H) + " " + std::to_string(W) + "," +
                            std::to_string(H) + " " + std::to_string(W) + ",0"),
            std::string::npos)
      << s.viewport;
  // The image comes before the select layer; every outline is on the select layer.
  ASSERT_EQ(s.polylines.size(), 3u);
  for (std::int32_t layer : s.polylineLayers) EXPECT_EQ(layer, 1);
  // Two segments that share an end come out as one polyline of three points, not as two polylines.
  EXPECT_EQ(s.polylines[0],
            (std::vector<Point>{{units(10), units(10)}, {units(100), units(10)}, {units(100), units(50)}}));
  const std::vector<Point> rect = {{units(150), units(10)},
                                   {units(190), units(10)},
                                   {units(190), units(40)},
                                   {units(150), units(40)},
                                   {units(150), units(10)}};
  EXPECT_EQ(s.polylines[1], rect);
  // Three corners and the start again: closing the path repeats the first point.
  EXPECT_EQ(s.polylines[2].size(), 4u);
  EXPECT_EQ(s.polylines[2].front(), s.polylines[2].back());
  EXPECT_TRUE(s.arcs.empty());
}

// Checks that cubics close to a circular arc are written as arcs, and that the drawing direction
// does not matter: a clockwise arc is written with its ends swapped, so end is greater than start
// in all ten.
TEST_F(PdfToN3r, CubicArcsBecomeOutlineArcsRunningCounterclockwiseInEitherDirection) {
  // Circles of radius 40 as four cubics each, counterclockwise about (60, 100) and clockwise
  // about (160, 100); then quarter arcs the two ways.
  const double k = 0.5522847498 * 40;
  auto circle = [k](double cx, double cy, bool clockwise) {
    std::ostringstream o;
    const double s = clockwise ? -1 : 1;
    o << cx + 40 << ' ' << cy << " m ";
    for (int q = 0; q < 4; ++q) {
      // Clockwise circles walk the angles downwards: the first quarter goes from 0 to -90 degrees
      // instead of 0 to 90.
      const double a0 = s * q * std::numbers::pi / 2, a1 = s * (q + 1) * std::numbers::pi / 2;
      const double x0 = cx + 40 * std::cos(a0), y0 = cy + 40 * std::sin(a0);
      const double x1 = cx + 40 * std::cos(a1), y1 = cy + 40 * std::sin(a1);
      // Each control point lies k along the tangent from its end of the arc. For the first quarter
      // about (60, 100) this gives (100, 122.09), (82.09, 140) and the end (60, 140).
      o << x0 - s * k * std::sin(a0) << ' ' << y0 + s * k * std::cos(a0) << ' ' << x1 + s * k * std::sin(a1)
        << ' ' << y1 - s * k * std::cos(a1) << ' ' << x1 << ' ' << y1 << " c ";
    }
    o << "h S\n";
    return o.str();
  };
  VxTools::PdfPageSpec page;
  page.content = circle(60, 100, false) + circle(160, 100, true) +
                 "200 100 m 227.6 100 250 122.4 250 150 c S\n"  // counterclockwise about (200, 150)
                 "250 50 m 222.4 50 200 72.4 200 100 c S\n";    // clockwise about (250, 100)
  auto doc = writePdf({page});
  ASSERT_TRUE(doc);
  const Stream s = convert(*doc);
  EXPECT_TRUE(s.polylines.empty());
  // Four for each circle and one for each quarter. The circles already end where they began, so
  // closing them adds no polyline.
  ASSERT_EQ(s.arcs.size(), 10u);
  const Point centres[] = {
      {units(60), units(100)}, {units(160), units(100)}, {units(200), units(150)}, {units(250), units(100)}};
  for (std::size_t i = 0; i < s.arcs.size(); ++i) {
    SCOPED_TRACE(i);
    const Stream::Arc& a = s.arcs[i];
    // Arcs come in drawing order: 0 to 3 belong to the first circle, 4 to 7 to the second, then
    // one for each quarter arc.
    const Point& c = centres[i < 4 ? 0 : i < 8 ? 1 : i < 9 ? 2 : 3];
    // A cubic only approximates a circle and the content has rounded decimals, so half a PDF unit
    // (694 N3R units) is allowed.
    EXPECT_LE(std::abs(a.centre.x - c.x), units(0.5));
    EXPECT_LE(std::abs(a.centre.y - c.y), units(0.5));
    EXPECT_NEAR(static_cast<double>(a.major), static_cast<double>(i < 8 ? units(40) : units(50)), units(0.5));
    EXPECT_EQ(a.major, a.minor);
    EXPECT_GE(a.start, 0);
    // Only the start is held below a full turn. A quarter that begins at 49152 ends at 65536, so
    // the end may reach that value.
    EXPECT_LT(a.start, 65536);
    EXPECT_GT(a.end, a.start);
    // The allowance of 64 is about a third of a degree.
    EXPECT_NEAR(static_cast<double>(a.end - a.start), 16384.0, 64.0);
  }
  // The clockwise quarter from (250, 50) to (200, 100) is the counterclockwise one from 180 to 270 degrees.
  EXPECT_NEAR(static_cast<double>(s.arcs[9].start), 32768.0, 64.0);
}

// Checks that the image, the viewport and the outlines share one coordinate system, with the
// origin at the corner of the crop box as it is shown after rotation.
TEST_F(PdfToN3r, RotatedPagesAgreeInImageViewportAndOutlines) {
  // A 300 x 200 page (crop box [20 10 280 190] on every page) with one line from (30, 20) to (100, 20).
  const int rotations[] = {0, 90, 180, 270};
  std::vector<VxTools::PdfPageSpec> pages;
  for (int r : rotations) {
    VxTools::PdfPageSpec p;
    p.extra = "/CropBox [20 10 280 190] /Rotate " + std::to_string(r);
    p.content = "30 20 m 100 20 l S\n";
    pages.push_back(p);
  }
  auto doc = writePdf(pages);
  ASSERT_TRUE(doc);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(rotations[i]);
    const Stream s = convert(*doc, static_cast<std::uint32_t>(i + 1));
    // A quarter turn either way swaps the sides: the 260 x 180 crop box is shown as 180 x 260 at
    // 90 and 270 degrees.
    const bool turned = rotations[i] % 180 != 0;
    const std::int64_t W = units(turned ? 180 : 260), H = units(turned ? 260 : 180);
    const std::string w = std::to_string(W), h = std::to_string(H);
    EXPECT_NE(s.image.find(" 0,0 " + w + "," + h + " "), std::string::npos) << s.image;
    EXPECT_NE(s.viewport.find("contours 1 4 0,0 0," + h + " " + w + "," + h + " " + w + ",0"),
              std::string::npos)
        << s.viewport;
    // The line lands where the engine shows it: its page matrix maps user space onto the
    // rotated crop box with the lower-left corner at the origin.
    std::unique_ptr<VxPdf::PDFPage> page;
    doc->getPage(page, i + 1);
    VxPdf::PDFMatrix shown;
    page->getPageMatrix(shown, false);
    // Mult changes its arguments in place, so the lambda takes copies. On the unrotated page (30,
    // 20) becomes (10, 10), since the crop box starts at (20, 10).
    auto expected = [&shown](double x, double y) {
      shown.Mult(x, y);
      return Point{units(x), units(y)};
    };
    ASSERT_EQ(s.polylines.size(), 1u);
    ASSERT_EQ(s.polylines[0].size(), 2u);
    for (int e = 0; e < 2; ++e) {
      const Point want = expected(e == 0 ? 30 : 100, 20);
      // One unit is allowed because the two sides may reach the same value by different
      // floating-point steps, and truncation turns a tiny difference into a whole unit.
      EXPECT_LE(std::abs(s.polylines[0][e].x - want.x), 1);
      EXPECT_LE(std::abs(s.polylines[0][e].y - want.y), 1);
      EXPECT_GE(s.polylines[0][e].x, 0);
      EXPECT_LE(s.polylines[0][e].x, W);
      EXPECT_GE(s.polylines[0][e].y, 0);
      EXPECT_LE(s.polylines[0][e].y, H);
    }
  }
}

// The select layer and the viewport come only with outlines. With no paths the average colour must
// stay at zero, not become the result of a division by zero.
TEST_F(PdfToN3r, APageWithoutPathsHoldsTheDrawLayerAndTheImageOnly) {
  VxTools::PdfPageSpec empty;
  auto doc = writePdf({empty});
  ASSERT_TRUE(doc);
  PdfPageConversion c = request(*doc, 1);
  const Stream s = convert(*doc, c);
  ASSERT_EQ(s.layers.size(), 1u);
  EXPECT_EQ(s.layers[0].second, "__DrawLayer");
  EXPECT_FALSE(s.image.empty());
  EXPECT_TRUE(s.viewport.empty());
  EXPECT_EQ(c.averageVectorColor[0] + c.averageVectorColor[1] + c.averageVectorColor[2], 0.0);
  EXPECT_EQ(c.paperColor, 0xFFFFFFFFu);
}

TEST_F(PdfToN3r, PathColoursGiveTheAverageColourAndWhiteLinesThePaperColour) {
  // One red and one blue stroke average to (0.5, 0, 0.5). A fill counts with its fill colour, so
  // the red stroke colour set beside it has no effect. A white line moves the paper one step off
  // pure white, unless the page has extras.
  const struct {
    const char* name;
    const char* content;
    bool extras;
    double rgb[3];
    std::uint32_t paper;
  } rows[] = {
      {"red_and_blue_strokes",
       "1 0 0 RG 10 10 m 20 10 l S 0 0 1 RG 10 20 m 20 20 l S",
       false,
       {0.5, 0, 0.5},
       0xFFFFFFFFu},
      {"fill_colour_of_a_fill", "0 1 0 rg 1 0 0 RG 10 10 50 50 re f", false, {0, 1, 0}, 0xFFFFFFFFu},
      {"white_line", "1 1 1 RG 10 10 m 20 10 l S", false, {1, 1, 1}, 0xFFFEFFFFu},
      {"white_line_with_extras", "1 1 1 RG 10 10 m 20 10 l S", true, {1, 1, 1}, 0xFFFFFFFFu},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    VxTools::PdfPageSpec page;
    page.content = row.content;
    auto doc = writePdf({page});
    ASSERT_TRUE(doc);
    PdfPageConversion c = request(*doc, 1);
    c.hasPageExtras = row.extras;
    convert(*doc, c);
    // The average is read from the request, where the conversion stored it; the stream returned
    // above is not needed.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(c.averageVectorColor[i], row.rgb[i], 1e-9);
    EXPECT_EQ(c.paperColor, row.paper);
  }
}

// Layers are numbered from 2 in the order the paths first use them, not in the document's order: B
// is met before A, so B is 2 and A is 3.
TEST_F(PdfToN3r, PdfLayersBecomeStreamLayersInTheOrderPathsMeetThem) {
  Fake::FakeDocumentRecord rec;
  rec.layerNames = {u"A", u"B", u"__DrawLayer"};
  rec.pages.resize(1);
  rec.pages[0].cropBox = {0, 0, 300, 200};
  auto line = [](std::u16string layer, double y) {
    Fake::FakePathRecord p;
    p.layer = std::move(layer);
    p.coordinates = {10, y, 50, y};
    p.operators = {VxPdf::kPathMoveTo, VxPdf::kPathLineTo};
    return p;
  };
  // The paths without a layer stand first and after A, to show both cases: staying on the select
  // layer and staying on a document layer.
  rec.pages[0].paths = {line(u"", 10), line(u"B", 20), line(u"A", 30), line(u"", 40), line(u"B", 50)};
  auto doc = fakeDoc(rec);
  ASSERT_TRUE(doc);
  PdfPageConversion c = request(*doc, 1);
  const Stream s = convert(*doc, c);
  // The draw layer is named apart from the document's layers.
  EXPECT_EQ(c.drawLayerName.str(), u"__DrawLayer 1");
  // The last entry is the return to B: its number is written again without the name, which was
  // given the first time.
  const std::vector<std::pair<std::int32_t, std::string>> layers = {
      {0, "__DrawLayer 1"}, {1, "__SelectLayer"}, {2, "B"}, {3, "A"}, {2, ""}};
  ASSERT_EQ(s.layers.size(), layers.size());
  for (std::size_t i = 0; i < layers.size(); ++i) {
    EXPECT_EQ(s.layers[i].first, layers[i].first) << i;
    if (!layers[i].second.empty()) {
      EXPECT_EQ(s.layers[i].second, layers[i].second) << i;
    }
  }
  // A path without a layer stays on the layer before it.
  EXPECT_EQ(s.polylineLayers, (std::vector<std::int32_t>{1, 2, 3, 3, 2}));
}

// The rectangle only sets the clip, so it leaves no polyline. The line under it is not cut to the
// clip either: it keeps its full length from (0, 0) to (200, 200).
TEST_F(PdfToN3r, ClipPathsGiveNoOutlines) {
  VxTools::PdfPageSpec page;
  page.content = "q 20 20 100 100 re W n 0 0 m 200 200 l S Q 250 10 m 250 100 l S\n";
  auto doc = writePdf({page});
  ASSERT_TRUE(doc);
  const Stream s = convert(*doc);
  ASSERT_EQ(s.polylines.size(), 2u);
  EXPECT_EQ(s.polylines[0], (std::vector<Point>{{0, 0}, {units(200), units(200)}}));
}

// An operator may ask for more coordinates than the path holds; the converter must then write what
// came before and not read past the end.
TEST_F(PdfToN3r, OperatorListsWriteOnlyWhatTheirCoordinatesCarry) {
  Fake::FakeDocumentRecord rec;
  rec.pages.resize(1);
  rec.pages[0].cropBox = {0, 0, 300, 200};
  Fake::FakePathRecord drawn;
  // The move and the first line use four values. The unknown operator 99 uses none, and the single
  // value left is too few for the curve, which needs six, and for the last line, which needs two.
  drawn.coordinates = {10, 10, 50, 10, 7};  // one coordinate left for the curve
  drawn.operators = {VxPdf::kPathMoveTo, VxPdf::kPathLineTo, 99, VxPdf::kPathCurveTo, VxPdf::kPathLineTo};
  Fake::FakePathRecord closedAtStart;  // a curve back to its start writes nothing
  // The curve starts and ends at (100, 100), so its chord has no length, and closing it adds
  // nothing.
  closedAtStart.coordinates = {100, 100, 120, 120, 80, 120, 100, 100};
  closedAtStart.operators = {VxPdf::kPathMoveTo, VxPdf::kPathCurveTo, VxPdf::kPathClose};
  rec.pages[0].paths = {drawn, closedAtStart};
  auto doc = fakeDoc(rec);
  ASSERT_TRUE(doc);
  const Stream s = convert(*doc);
  ASSERT_EQ(s.polylines.size(), 1u);
  EXPECT_EQ(s.polylines[0].size(), 2u);
  EXPECT_TRUE(s.arcs.empty());
}

// A refusal must give the failed status, an error text and no path, and leave no file. A page
// number beyond the document is not a refusal.
TEST_F(PdfToN3r, RefusedAndIncompletePages) {
  VxTools::PdfPageSpec page;
  page.content = "10 10 m 100 10 l S\n";
  auto doc = writePdf({page});
  ASSERT_TRUE(doc);
  // Each row spoils one value of a good request. A height of 200 at scale 1e-9 is 0.02 units and
  // truncates to nothing; a width of 300 at scale 1e9 is 3e16 units, far beyond 32 bits. NaN needs
  // a row of its own because every ordered comparison with it is false.
  const struct {
    const char* name;
    std::uint32_t page;
    void (*edit)(PdfPageConversion&);
    int status;
  } rows[] = {
      {"zero_width_crop_box", 1, [](PdfPageConversion& c) { c.right = c.left; }, kPdfConversionFailed},
      {"zero_height_crop_box", 1, [](PdfPageConversion& c) { c.top = c.bottom; }, kPdfConversionFailed},
      {"box_below_one_unit", 1, [](PdfPageConversion& c) { c.unitScaleY = 1e-9; }, kPdfConversionFailed},
      {"zero_precision", 1, [](PdfPageConversion& c) { c.precisionFactor = 0; }, kPdfConversionFailed},
      {"box_beyond_32_bits", 1, [](PdfPageConversion& c) { c.unitScaleX = 1e9; }, kPdfConversionFailed},
      {"not_finite_box", 1, [](PdfPageConversion& c) { c.right = NAN; }, kPdfConversionFailed},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    PdfPageConversion c = request(*doc, row.page);
    if (row.edit) row.edit(c);
    EXPECT_EQ(convertPdfPageToN3r(*cache, *doc, c), row.status);
    EXPECT_FALSE(c.error.empty());
    EXPECT_TRUE(c.n3rPath.isEmpty());
  }
  // The streams have names that begin with "PDF"; the test's own document, doc1.pdf, lies in the
  // same folder but does not match.
  for (const auto& entry : fs::directory_iterator(temp))
    EXPECT_NE(entry.path().filename().string().rfind("PDF", 0), 0u) << "a refused page leaves no file";

  // A page number beyond the document: the draw layer and the image only, in the page box given.
  PdfPageConversion beyond = request(*doc, 1);
  // Changed after the request was filled, so the box is still that of page 1 and the conversion
  // has a size to work with.
  beyond.pageNumber = 9;
  const Stream s = convert(*doc, beyond);
  EXPECT_EQ(s.layers.size(), 1u);
  EXPECT_FALSE(s.image.empty());
  EXPECT_TRUE(s.polylines.empty());
}

// The folder is deliberately not created. The request must not be left with the path of a file
// that could not be made.
TEST_F(PdfToN3r, AFolderWithoutRoomForTheFileFailsWithoutAPath) {
  VxTools::PdfPageSpec page;
  auto doc = writePdf({page});
  ASSERT_TRUE(doc);
  FileConversionCache nowhere(VxString::fromUtf8((temp / "missing" / "folder").string()));
  PdfPageConversion c = request(*doc, 1);
  EXPECT_EQ(convertPdfPageToN3r(nowhere, *doc, c), kPdfConversionFailed);
  EXPECT_TRUE(c.n3rPath.isEmpty());
}

TEST_F(PdfToN3r, FilesAreRecordedPerPageAndDeletedWithTheCache) {
  VxTools::PdfPageSpec page;
  page.content = "10 10 m 100 10 l S\n";
  auto doc = writePdf({page});
  ASSERT_TRUE(doc);
  PdfPageConversion first = request(*doc, 1), second = request(*doc, 1);
  // Each call reads its stream before returning, so the first file is read before the second
  // conversion replaces and deletes it.
  convert(*doc, first);
  convert(*doc, second);
  // Two conversions of one page: two files, the second recorded under the key, the first deleted.
  EXPECT_NE(first.n3rPath.str(), second.n3rPath.str());
  EXPECT_EQ(cache->lookup(u"/d/page.pdf", 1).str(), second.n3rPath.str());
  EXPECT_EQ(fs::path(second.n3rPath.toUtf8()).filename().string().rfind("PDF", 0), 0u);
  EXPECT_FALSE(fs::exists(first.n3rPath.toUtf8()));  // replaced: its sheet read it whole when it opened it
  // Destroying the cache deletes the file still recorded. TearDown resets the pointer again, which
  // does nothing on a null one.
  cache.reset();
  EXPECT_FALSE(fs::exists(first.n3rPath.toUtf8()));
  EXPECT_FALSE(fs::exists(second.n3rPath.toUtf8()));
}

// A stream whose every write fails the way the toolkit fails when memory runs out.
class ThrowingFile : public ZT_File {
public:
  // Throws the result instead of returning it, so the caller cannot pass over the failure by
  // ignoring a return value.
  ZT_Result write(int32_t, const void*) override { throw ZT_Result(ZT_Result::Out_Of_Memory); }
};

// The exception must be caught inside the walk and come out as a false result with a text in
// failure(), not escape to the caller.
TEST_F(PdfToN3r, AToolkitFailureDuringTheWalkStopsItAndIsReported) {
  Fake::FakeDocumentRecord rec;
  rec.pages.resize(1);
  Fake::FakePathRecord p;
  p.coordinates = {10, 10, 50, 10, 50, 50, 90, 50};
  p.operators = {VxPdf::kPathMoveTo, VxPdf::kPathLineTo, VxPdf::kPathMoveTo, VxPdf::kPathLineTo};
  // Three paths of two separate lines each, so there is still work left when the first write
  // fails.
  rec.pages[0].paths = {p, p, p};
  auto doc = fakeDoc(rec);
  ASSERT_TRUE(doc);
  std::unique_ptr<VxPdf::PDFPage> page;
  doc->getPage(page, 1);
  ThrowingFile file;
  file.heuristics().allow_drawable_merging = false;  // every polyline is written at once
  KyPdfToN3r converter(file, VxPdf::PDFMatrix(), 2);
  // Starts as true so that a false result can only have come from ProcessElements.
  bool walked = true;
  EXPECT_NO_THROW(walked = converter.ProcessElements(*page));
  EXPECT_FALSE(walked);
  EXPECT_NE(converter.failure().find("5"), std::string::npos) << converter.failure();
}

// Every page of each document others wrote converts, its stream reads back to the end, and
// its thumbnail renders.
class RealPdfToN3r : public PdfToN3r, public ::testing::WithParamInterface<std::string> {};

// Looks only for what must hold on any page: the conversion succeeds, the stream is complete, the
// image is there and the thumbnail can be made. The first page that fails to convert or read back
// ends the document.
TEST_P(RealPdfToN3r, EveryPageConvertsAndReadsBack) {
  auto doc = VxPdf::mupdfEngine().openPDFDocument(RealPdfs::path(GetParam()).u16string(), std::u16string());
  if (!doc) GTEST_SKIP() << "protected: the sheet would not get this far either";
  for (std::uint32_t p = 1; p <= doc->pageCount(); ++p) {
    SCOPED_TRACE(p);
    PdfPageConversion c = request(*doc, p);
    ASSERT_EQ(convertPdfPageToN3r(*cache, *doc, c), kPdfConversionOk) << c.error;
    const Stream s = readStream(fs::path(c.n3rPath.toUtf8()));
    ASSERT_EQ(s.last, ZT_Result::End_Of_Stream);
    EXPECT_FALSE(s.image.empty());
    // Removed page by page so that a long document does not fill the temporary folder; the cache
    // later finds these recorded files already gone.
    fs::remove(c.n3rPath.toUtf8());
    // The sheet's thumbnail of the same page.
    std::unique_ptr<VxPdf::PDFPage> page;
    doc->getPage(page, static_cast<int>(p));
    VxTvqMarkupCoreServices::PdfPageImage thumbnail;
    EXPECT_EQ(VexoPdfSheet::createEmptyBitmap(thumbnail, 170, 0, page.get()), VexoPdfSheet::kBitmapOk);
    EXPECT_NE(thumbnail, nullptr);
  }
}

VX_INSTANTIATE_FOR_REAL_PDFS(RealPdfToN3r);

}  // namespace
