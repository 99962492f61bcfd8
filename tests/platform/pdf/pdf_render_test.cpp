// Rendering of the MuPDF engine: pixel equality with `mutool draw`, drawing over the caller's
// pixels, byte order, extras, hidden layers, abort, and eight threads rendering one file.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "pdf_test_support.h"

using namespace PdfTest;
using VxPdf::PDFMatrix;

namespace {

struct Image {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
};

std::filesystem::path tempDir() {
  const auto dir = std::filesystem::temp_directory_path() / ("vxpdf-render-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir;
}

// Renders with mutool draw into a PNM and reads it back as 0xFFRRGGBB words.
bool mutoolDraw(const std::string& file, int pageNumber, int dpi, Image& out) {
  const std::string pnm = (tempDir() / "mutool.pnm").string();
  const std::string cmd = "mutool draw -c rgb -r " + std::to_string(dpi) + " -o '" + pnm + "' '" + file +
                          "' " + std::to_string(pageNumber) + " >/dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) return false;
  std::ifstream in(pnm, std::ios::binary);
  std::string magic;
  int maxval = 0;
  in >> magic >> out.width >> out.height >> maxval;
  in.get();
  if (magic != "P6" || maxval != 255) return false;
  std::vector<unsigned char> rgb(static_cast<size_t>(out.width) * out.height * 3);
  in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
  out.pixels.resize(static_cast<size_t>(out.width) * out.height);
  for (size_t i = 0; i < out.pixels.size(); ++i)
    out.pixels[i] = 0xFF000000u | (rgb[3 * i] << 16) | (rgb[3 * i + 1] << 8) | rgb[3 * i + 2];
  return static_cast<bool>(in);
}

// Renders a whole page at dpi onto white, the way mutool sizes its image.
Image renderPage(VxPdf::PDFPage& page, int dpi, bool extras = true,
                 const VxPdf::PDFLayerVisibility* vis = nullptr,
                 const std::set<std::u16string>& hidden = {}) {
  const auto size = page.size();
  const double s = dpi / 72.0 * page.userUnit();  // as mutool draw, which renders user units
  Image img;
  img.width = static_cast<int>(std::ceil(static_cast<float>(size.second * s) - 0.001f));
  img.height = static_cast<int>(std::ceil(static_cast<float>(size.first * s) - 0.001f));
  img.pixels.assign(static_cast<size_t>(img.width) * img.height, 0xFFFFFFFFu);
  PDFMatrix m;
  page.getPageMatrix(m, true);
  m = PDFMatrix::scale(s, s) * m;
  EXPECT_EQ(page.render(img.pixels.data(), img.width, img.height, m, true, false, !extras, vis, {}, hidden),
            VxPdf::kRenderOk);
  return img;
}

std::uint32_t at(const Image& img, double xPt, double yPtFromTop, int dpi) {
  const int x = static_cast<int>(xPt * dpi / 72.0), y = static_cast<int>(yPtFromTop * dpi / 72.0);
  EXPECT_LT(x, img.width);
  EXPECT_LT(y, img.height);
  return img.pixels[static_cast<size_t>(y) * img.width + x];
}

}  // namespace

TEST(PdfRender, EqualsMutoolDrawPixelForPixel) {
  EngineScope engine;
  struct Case {
    std::string file;
    int page;
    int dpi;
  } cases[] = {
      {fixture("paths.pdf"), 1, 100},         {fixture("paths.pdf"), 2, 100},
      {fixture("paths.pdf"), 4, 72},          {fixture("paths.pdf"), 5, 100},
      {fixture("text.pdf"), 1, 110},          {fixture("boxes.pdf"), 1, 100},
      {fixture("boxes.pdf"), 2, 100},         {fixture("boxes.pdf"), 3, 100},
      {fixture("boxes.pdf"), 4, 100},         {fixture("annots.pdf"), 1, 100},
      {fixture("layers.pdf"), 1, 100},        {realPdf("GeoTopo-komprimiert.pdf"), 31, 72},
      {realPdf("habibi-rotated.pdf"), 1, 72},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + " page " + std::to_string(c.page));
    Image reference;
    ASSERT_TRUE(mutoolDraw(c.file, c.page, c.dpi, reference));
    auto doc = open(c.file);
    ASSERT_TRUE(doc);
    auto p = page(*doc, c.page);
    ASSERT_TRUE(p);
    const Image ours = renderPage(*p, c.dpi);
    ASSERT_EQ(ours.width, reference.width);
    ASSERT_EQ(ours.height, reference.height);
    size_t differing = 0;
    for (size_t i = 0; i < ours.pixels.size(); ++i) differing += ours.pixels[i] != reference.pixels[i];
    EXPECT_EQ(differing, 0u);
  }
  std::filesystem::remove_all(tempDir());
}

TEST(PdfRender, DrawsOverTheCallersPixelsInEitherByteOrder) {
  EngineScope engine;
  auto doc = open(fixture("boxes.pdf"));
  auto p = page(*doc, 4);  // black box at the bottom left, red box at the top right; user unit 2
  ASSERT_TRUE(p);
  const int w = 300, h = 200;
  PDFMatrix m;
  p->getPageMatrix(m, true);
  for (bool displayOrder : {true, false}) {
    std::vector<std::uint32_t> px(static_cast<size_t>(w) * h, 0x12345678u);
    ASSERT_EQ(p->render(px.data(), w, h, m, displayOrder, false, false, nullptr, {}, {}), VxPdf::kRenderOk);
    EXPECT_EQ(px[100 * w + 150], 0x12345678u);                              // untouched pixels stay bit-exact
    EXPECT_EQ(px[10 * w + 290], displayOrder ? 0x12FF0000u : 0x120000FFu);  // red, alpha kept
    EXPECT_EQ(px[190 * w + 10], 0x12000000u);                               // black
  }
  std::vector<std::uint32_t> px(16, 0);
  EXPECT_EQ(p->render(nullptr, 4, 4, m, true, false, false, nullptr, {}, {}), VxPdf::kRenderBadArguments);
  EXPECT_EQ(p->render(px.data(), 0, 4, m, true, false, false, nullptr, {}, {}), VxPdf::kRenderBadArguments);
}

TEST(PdfRender, ExtrasAndAnExtrasOnlyPage) {
  EngineScope engine;
  auto doc = open(fixture("annots.pdf"));
  auto p = page(*doc, 1);
  const int dpi = 72;
  const std::uint32_t blue = 0xFF0000FFu, white = 0xFFFFFFFFu;
  EXPECT_EQ(at(renderPage(*p, dpi, true), 220, 60, dpi), blue);  // the stamp, 200..240 x 120..160
  EXPECT_EQ(at(renderPage(*p, dpi, false), 220, 60, dpi), white);
  VxPdf::PDFRect media;
  p->getMediaBox(media);
  auto temp = doc->insertPage(static_cast<int>(doc->pageCount()) + 1, media);
  ASSERT_TRUE(temp);
  EXPECT_EQ(at(renderPage(*temp, dpi, true), 220, 60, dpi), white);  // kept listing: no extras yet
  for (int i = 0; i < p->extrasCount(); ++i) temp->addExtra(*p->getExtra(i));
  const Image extrasOnly = renderPage(*temp, dpi, true);
  EXPECT_EQ(at(extrasOnly, 220, 60, dpi), blue);
  EXPECT_EQ(at(extrasOnly, 150, 100, dpi), white);  // the page's own line is not there
  temp.reset();
  EXPECT_TRUE(doc->removePage(3));
}

TEST(PdfRender, HiddenLayersAreHonoured) {
  EngineScope engine;
  auto doc = open(fixture("layers.pdf"));
  auto p = page(*doc, 1);
  const int dpi = 72;
  auto lineAt = [&](const Image& img, double y) { return at(img, 50, 200 - y, dpi) != 0xFFFFFFFFu; };
  const Image plain = renderPage(*p, dpi);
  EXPECT_TRUE(lineAt(plain, 10));
  EXPECT_FALSE(lineAt(plain, 30));   // Hidden Layer
  EXPECT_TRUE(lineAt(plain, 50));    // plain marked content
  EXPECT_FALSE(lineAt(plain, 150));  // form XObject on Hidden Layer
  std::unique_ptr<VxPdf::PDFLayerVisibility> vis;
  doc->getVisibility(vis);
  std::vector<std::unique_ptr<VxPdf::PDFLayer>> layers;
  doc->getLayers(layers);
  vis->setVisible(*layers[1], true);
  const Image shown = renderPage(*p, dpi, true, vis.get());
  EXPECT_TRUE(lineAt(shown, 30));
  EXPECT_TRUE(lineAt(shown, 150));
  const Image named = renderPage(*p, dpi, true, nullptr, {u"Visible Layer"});
  EXPECT_FALSE(lineAt(named, 10));
  EXPECT_TRUE(lineAt(named, 110));
  // Back to the first states: the page is listed again, not drawn from the last listing.
  const Image again = renderPage(*p, dpi);
  EXPECT_TRUE(again.pixels == plain.pixels);
}

TEST(PdfRender, AbortStopsBetweenBandsAndBandsArriveProgressively) {
  EngineScope engine;
  VxPdf::setRenderThreads(2);  // bands of two stripes: four bands below
  auto doc = open(fixture("paths.pdf"));
  auto p = page(*doc, 4);
  const int w = 3000, h = 2000;  // ten times the page, too large to be drawn while it is read
  PDFMatrix m;
  p->getPageMatrix(m, true);
  m = PDFMatrix::scale(10, 10) * m;
  std::vector<std::uint32_t> px(static_cast<size_t>(w) * h, 0x01020304u);
  EXPECT_EQ(p->render(px.data(), w, h, m, true, false, false, nullptr, [] { return true; }, {}),
            VxPdf::kRenderAborted);
  EXPECT_TRUE(std::all_of(px.begin(), px.end(), [](std::uint32_t v) { return v == 0x01020304u; }));
  // Stop after the first band: its rows are written, the bottom rows are not.
  int polls = 0;
  bool topWritten = false;
  EXPECT_EQ(p->render(px.data(), w, h, m, true, false, false, nullptr,
                      [&] {
                        if (polls == 1) topWritten = px[250 * w + 2600] != 0x01020304u;
                        return ++polls > 1;
                      },
                      {}),
            VxPdf::kRenderAborted);
  EXPECT_TRUE(topWritten);                     // the filled-and-stroked square near the top
  EXPECT_EQ(px[1950 * w + 500], 0x01020304u);  // the green square near the bottom: not yet
  VxPdf::setRenderThreads(0);
  // Rendering to the end with an abort callback gives the same pixels as without one.
  const int sw = 300, sh = 200;
  p->getPageMatrix(m, true);
  std::vector<std::uint32_t> banded(static_cast<size_t>(sw) * sh, 0xFFFFFFFFu), whole = banded;
  EXPECT_EQ(p->render(banded.data(), sw, sh, m, true, false, false, nullptr, [] { return false; }, {}),
            VxPdf::kRenderOk);
  EXPECT_EQ(p->render(whole.data(), sw, sh, m, true, false, false, nullptr, {}, {}), VxPdf::kRenderOk);
  EXPECT_EQ(banded, whole);
}

// A small render of a page not read yet draws while it reads: it shows part of the page at a
// poll, stops there when asked, and otherwise ends with the picture drawn from the listing;
// drawn again from the listing, it shows part by part as well.
TEST(PdfRender, ASmallRenderDrawsWhileItReadsThePage) {
  EngineScope engine;
  const std::string file = realPdf("GeoTopo-komprimiert.pdf");
  const int dpi = 36;
  Image reference;
  {
    auto doc = open(file);
    reference = renderPage(*page(*doc, 31), dpi);
  }
  auto doc = open(file);
  auto p = page(*doc, 31);
  ASSERT_TRUE(p);
  Image read = reference;
  PDFMatrix m;
  p->getPageMatrix(m, true);
  m = PDFMatrix::scale(dpi / 72.0, dpi / 72.0) * m;
  const auto inked = [](const std::vector<std::uint32_t>& pixels) {
    return static_cast<size_t>(
        std::count_if(pixels.begin(), pixels.end(), [](std::uint32_t v) { return v != 0xFFFFFFFFu; }));
  };
  const auto differing = [&] {
    size_t n = 0;
    for (size_t i = 0; i < read.pixels.size(); ++i) n += read.pixels[i] != reference.pixels[i];
    return n;
  };
  // Rendered onto white until the first poll that shows something: how much it showed.
  const auto shownAtStop = [&] {
    read.pixels.assign(read.pixels.size(), 0xFFFFFFFFu);
    size_t shown = 0;
    EXPECT_EQ(p->render(read.pixels.data(), read.width, read.height, m, true, false, false, nullptr,
                        [&] { return (shown = inked(read.pixels)) > 0; }, {}),
              VxPdf::kRenderAborted);
    return shown;
  };
  const size_t drawnInAll = inked(reference.pixels);
  // Stopped at the first poll that shows something: drawn in part.
  size_t shown = shownAtStop();
  EXPECT_GT(shown, 0u);
  EXPECT_LT(shown, drawnInAll);
  // Read to the end: the picture of a render from the listing (drawn straight from the page,
  // an edge pixel here and there may be shaded a step otherwise).
  read.pixels.assign(read.pixels.size(), 0xFFFFFFFFu);
  int polls = 0;
  EXPECT_EQ(p->render(read.pixels.data(), read.width, read.height, m, true, false, false, nullptr,
                      [&] { return ++polls < 0; }, {}),
            VxPdf::kRenderOk);
  EXPECT_GT(polls, 1);
  EXPECT_LT(differing(), read.pixels.size() / 1000);

  // Drawn again from the listing now kept: it still shows part of the page at a poll, and to
  // the end the picture of a render from the listing.
  shown = shownAtStop();
  EXPECT_GT(shown, 0u);
  EXPECT_LT(shown, drawnInAll);
  read.pixels.assign(read.pixels.size(), 0xFFFFFFFFu);
  EXPECT_EQ(p->render(read.pixels.data(), read.width, read.height, m, true, false, false, nullptr,
                      [] { return false; }, {}),
            VxPdf::kRenderOk);
  EXPECT_EQ(differing(), 0u);
}

TEST(PdfRender, EightThreadsRenderPagesOfOneFile) {
  const std::string file = realPdf("GeoTopo-komprimiert.pdf");
  const int dpi = 36;
  std::vector<Image> reference(8);
  {
    EngineScope engine;
    auto doc = open(file);
    ASSERT_TRUE(doc);
    for (int i = 0; i < 8; ++i) reference[i] = renderPage(*page(*doc, 28 + i), dpi);
  }
  std::vector<Image> results(8);
  std::vector<int> failures(8, 0);
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&, i] {
      if (!VxPdf::Initialize(u"")) {
        failures[i] = 1;
        return;
      }
      {
        auto doc = open(file);
        if (!doc)
          failures[i] = 2;
        else if (auto p = page(*doc, 28 + i))
          results[i] = renderPage(*p, dpi);
        else
          failures[i] = 3;
      }
      VxPdf::Terminate();
    });
  for (auto& t : threads) t.join();
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(failures[i], 0) << i;
    EXPECT_EQ(results[i].pixels, reference[i].pixels) << "page " << 28 + i;
  }
}
