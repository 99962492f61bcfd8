// The element and text walks of the MuPDF engine over the fixtures (whose content streams are
// known) and over the real PDFs.
#include <png.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "pdf_test_support.h"

using namespace PdfTest;
using VxPdf::PDFMatrix;
using VxPdf::PDFRect;

namespace {

// Walks the elements and text runs of PDF pages and compares what the callbacks receive with known
// content or, for real files, with minimum counts. A callback that returns true asks for the next
// item; false ends the walk and makes it return false. walkPaths copies the properties of each
// path into a PathInfo, so that tests can look at them after the walk, while images and text are
// copied in the tests' own callbacks. Tests declare the EngineScope before the document, so the
// document is destroyed first and the engine terminated last.
struct PathInfo {
  std::vector<std::int32_t> ops;
  std::vector<double> coords;
  VxPdf::PDFPathStyle style;
  PDFMatrix matrix;
  bool filled = false, evenOdd = false, visible = true;
  std::u16string layer;
  // Kept to be counted and compared by address only. Callers often pass walkPaths a temporary
  // page, which is gone when they look at the result, so these pointers must not be followed.
  std::vector<const VxPdf::PDFPath*> clips;
  std::optional<PDFRect> bounds;
};

// The image callback is left empty, so only paths arrive. Clips reach the caller through
// clipPaths() of the paths they limit and must not turn up as elements themselves, which the
// isClip check guards. vis may be null; isVisible then still reports paths on a layer hidden in
// the document as not visible.
std::vector<PathInfo> walkPaths(VxPdf::PDFPage& page, const VxPdf::PDFLayerVisibility* vis = nullptr) {
  std::vector<PathInfo> out;
  EXPECT_TRUE(page.processElements({[&](VxPdf::PDFPath* p) {
                                      PathInfo info;
                                      info.ops = p->operators();
                                      info.coords = p->coordinates();
                                      info.style = p->style();
                                      p->getMatrix(info.matrix);
                                      info.filled = p->isFilled();
                                      info.evenOdd = p->isEvenOdd();
                                      info.visible = p->isVisible();
                                      info.layer = p->layerName();
                                      info.clips = p->clipPaths();
                                      info.bounds = p->bounds();
                                      EXPECT_FALSE(p->isClip());
                                      out.push_back(std::move(info));
                                      return true;
                                    },
                                    {}},
                                   vis));
  return out;
}

// The sizes are asserted first because the loop indexes both vectors by the length of got. A
// mismatch leaves this helper only; the calling test goes on.
void expectNear(const std::vector<double>& got, const std::vector<double>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-3) << "coordinate " << i;
}

}  // namespace

TEST(PdfWalk, PathOperatorsAndCoordinates) {
  EngineScope engine;
  auto doc = open(fixture("paths.pdf"));
  ASSERT_TRUE(doc);
  auto paths = walkPaths(*page(*doc, 1));
  // This must stop the test on a mismatch: the loop below indexes cases by the number of paths,
  // and there are seven cases.
  ASSERT_EQ(paths.size(), 7u);
  struct Case {
    // As the cases show, 0 is a move and 1 a line, with one point each, 2 a curve with three
    // points, 3 a rectangle as x, y, width and height, and 4 a close without coordinates. So {0,
    // 2} takes 2 + 6 = 8 numbers.
    std::vector<std::int32_t> ops;
    std::vector<double> coords;
  } cases[] = {
      {{0, 1, 1}, {10, 10, 100, 10, 100, 50}},
      {{0, 2}, {10, 60, 20, 80, 40, 80, 50, 60}},
      {{0, 2}, {60, 60, 60, 60, 80, 80, 90, 60}},      // v: first control point is the start
      {{0, 2}, {100, 60, 110, 80, 130, 60, 130, 60}},  // y: second control point is the end
      {{3}, {150, 10, 40, 30}},
      {{0, 1, 1, 4}, {200, 10, 250, 10, 225, 40}},
      {{0, 1}, {0, 0, 30, 0}},
  };
  for (size_t i = 0; i < paths.size(); ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(paths[i].ops, cases[i].ops);
    expectNear(paths[i].coords, cases[i].coords);
    EXPECT_FALSE(paths[i].filled);
    EXPECT_TRUE(paths[i].style.isStroked);
    EXPECT_TRUE(paths[i].clips.empty());
  }
  EXPECT_EQ(paths[0].style.lineWidth, 2);
  EXPECT_EQ(paths[0].style.strokeColor[2], 255);  // red, stored blue-green-red
  EXPECT_EQ(paths[0].style.strokeColor[0], 0);
  // The translation stays in the matrix and is not worked into the coordinates, which remain 0,0
  // to 30,0; the bounds below do include it and start at x 50.
  EXPECT_EQ(paths[6].matrix, PDFMatrix(1, 0, 0, 1, 50, 100));
  EXPECT_EQ(paths[6].style.strokeColor[0], 255);  // blue
  ASSERT_TRUE(paths[0].bounds);
  // The stroke of width 2 reaches one unit beyond the path: 10 - 1 = 9 on the left and 50 + 1 = 51
  // at the top. The tolerance also admits the bare path edges, 10 and 50.
  EXPECT_NEAR(paths[0].bounds->getLeft(), 9, 1.01);
  EXPECT_NEAR(paths[0].bounds->getTop(), 51, 1.01);
  ASSERT_TRUE(paths[6].bounds);
  EXPECT_NEAR(paths[6].bounds->getLeft(), 50, 1.01);  // bounds are in user space

  // Circles both ways and quarter arcs.
  auto circles = walkPaths(*page(*doc, 2));
  ASSERT_EQ(circles.size(), 4u);
  EXPECT_EQ(circles[0].ops, (std::vector<std::int32_t>{0, 2, 2, 2, 2, 4}));
  EXPECT_EQ(circles[1].ops, (std::vector<std::int32_t>{0, 2, 2, 2, 2, 4}));
  // The move takes indices 0 and 1 and the first curve 2 to 7, so index 7 is the y where that
  // curve ends.
  EXPECT_NEAR(circles[0].coords[7], 140, 1e-3);  // first quarter ends at the top when drawn counterclockwise
  EXPECT_NEAR(circles[1].coords[7], 60, 1e-3);   // and at the bottom when clockwise
  // A quarter arc of radius 50 around 250,100. Its control points lie 0.55228 * 50 = 27.614 from
  // the end points: 100 + 27.614 = 127.614 and 250 - 27.614 = 222.386.
  expectNear(circles[2].coords, {200, 100, 200, 127.614, 222.386, 150, 250, 150});
}

TEST(PdfWalk, FillsOpacityAndFillWithStroke) {
  EngineScope engine;
  auto doc = open(fixture("paths.pdf"));
  auto fills = walkPaths(*page(*doc, 4));
  ASSERT_EQ(fills.size(), 4u);
  EXPECT_TRUE(fills[0].filled);
  EXPECT_TRUE(fills[0].evenOdd);
  // Two rectangles painted by one fill stay one path, as the even-odd rule needs both outlines
  // together.
  EXPECT_EQ(fills[0].ops, (std::vector<std::int32_t>{3, 3}));
  EXPECT_EQ(fills[0].style.fillColor[1], 255);  // green
  // An opaque fill also carries its opacity, as 1.0, rather than leaving it unset.
  EXPECT_TRUE(fills[0].style.hasFillOpacity);
  EXPECT_EQ(fills[0].style.fillOpacity, 1.0);
  EXPECT_FALSE(fills[0].style.isStroked);
  EXPECT_FALSE(fills[1].evenOdd);
  EXPECT_NEAR(fills[2].style.fillOpacity, 0.5, 1e-6);
  // B: one path, filled yellow and stroked blue at width 3.
  EXPECT_TRUE(fills[3].filled);
  EXPECT_TRUE(fills[3].style.isStroked);
  EXPECT_EQ(fills[3].style.lineWidth, 3);
  // Yellow is red and green without blue, so blue-green-red order gives 0, 255, 255. The blue
  // stroke has 255 at index 0 and 0 at index 2.
  EXPECT_EQ(fills[3].style.fillColor[0], 0);
  EXPECT_EQ(fills[3].style.fillColor[1], 255);
  EXPECT_EQ(fills[3].style.fillColor[2], 255);
  EXPECT_EQ(fills[3].style.strokeColor[0], 255);
  EXPECT_EQ(fills[3].style.strokeColor[2], 0);
}

TEST(PdfWalk, ClipStatesAreStableObjects) {
  EngineScope engine;
  auto doc = open(fixture("paths.pdf"));
  auto paths = walkPaths(*page(*doc, 5));
  ASSERT_EQ(paths.size(), 4u);
  ASSERT_EQ(paths[0].clips.size(), 1u);
  EXPECT_EQ(paths[0].clips, paths[1].clips);  // the same clip is the same object
  // A nested clip is added after the outer one, so index 0 is still the clip of the first two
  // paths. The fourth path, drawn outside both, has an empty list.
  ASSERT_EQ(paths[2].clips.size(), 2u);
  EXPECT_EQ(paths[2].clips[0], paths[0].clips[0]);
  EXPECT_TRUE(paths[3].clips.empty());
  // The clip objects stay alive for the walk and describe their paths.
  auto p = page(*doc, 5);
  // A second walk is needed to read the clips themselves: p keeps the page alive, and they are
  // followed only inside the callback.
  int checked = 0;
  p->processElements(
      {[&](VxPdf::PDFPath* path) {
         for (const VxPdf::PDFPath* clip : path->clipPaths()) {
           EXPECT_TRUE(clip->isClip());
           ++checked;
         }
         if (path->clipPaths().size() == 2) {
           EXPECT_EQ(path->clipPaths()[0]->operators(), (std::vector<std::int32_t>{3}));
           EXPECT_EQ(path->clipPaths()[1]->operators(), (std::vector<std::int32_t>{0, 1, 1, 4}));
         }
         return true;
       },
       {}},
      nullptr);
  // The four paths carry 1 + 1 + 2 + 0 clips; a shared clip is counted once for each path it
  // limits.
  EXPECT_EQ(checked, 4);
}

// A text walk after a whole element walk of the same page hands over the runs that walk met,
// the same as a text walk of its own; a break in it stops it as before.
TEST(PdfWalk, TextWalkAfterTheElementWalkGivesTheSameRuns) {
  EngineScope engine;
  auto doc = open(fixture("text.pdf"));
  ASSERT_TRUE(doc);
  for (int number : {1, 2}) {
    std::vector<std::u16string> alone, after;
    // The reference comes from a page object on which no element walk has run.
    EXPECT_TRUE(page(*doc, number)->processTextContent([&](VxPdf::PDFText* t, int i) {
      // The index equals the number of runs already received, so runs are numbered from 0 without
      // gaps.
      EXPECT_EQ(i, static_cast<int>(alone.size()));
      return alone.push_back(t->text()), true;
    }));
    auto p = page(*doc, number);
    // The path callback returns true throughout so that this walk runs to its end.
    EXPECT_TRUE(p->processElements({[](VxPdf::PDFPath*) { return true; }, {}}, nullptr));
    EXPECT_TRUE(p->processTextContent([&](VxPdf::PDFText* t, int i) {
      EXPECT_EQ(i, static_cast<int>(after.size()));
      return after.push_back(t->text()), true;
    }));
    EXPECT_EQ(after, alone) << number;
    // Without this check two empty lists would compare equal and prove nothing.
    EXPECT_FALSE(alone.empty());
  }
  auto p = page(*doc, 1);
  EXPECT_TRUE(p->processElements({[](VxPdf::PDFPath*) { return true; }, {}}, nullptr));
  int seen = 0;
  // The second run makes ++seen < 2 false, so the walk has to end there and return false.
  EXPECT_FALSE(p->processTextContent([&](VxPdf::PDFText*, int) { return ++seen < 2; }));
  EXPECT_EQ(seen, 2);
}

// A counting walk reports every element the full walk delivers, each as a null object.
TEST(PdfWalk, ACountingWalkCountsWhatTheFullWalkDelivers) {
  EngineScope engine;
  for (const char* file : {"paths.pdf", "images.pdf", "layers.pdf"}) {
    auto doc = open(fixture(file));
    ASSERT_TRUE(doc) << file;
    for (int number = 1; number <= static_cast<int>(doc->pageCount()); ++number) {
      int full = 0, counted = 0, nonNull = 0;
      EXPECT_TRUE(page(*doc, number)
                      ->processElements({[&](VxPdf::PDFPath*) { return ++full, true; },
                                         [&](VxPdf::PDFImage*) { return ++full, true; }},
                                        nullptr));
      VxPdf::PdfElementCallbacks counting{
          [&](VxPdf::PDFPath* p) { return ++counted, nonNull += p != nullptr, true; },
          [&](VxPdf::PDFImage* i) { return ++counted, nonNull += i != nullptr, true; }};
      // Set on a named object because the flag is separate from the two callbacks; the full walk
      // above leaves it at its default.
      counting.countOnly = true;
      EXPECT_TRUE(page(*doc, number)->processElements(counting, nullptr));
      EXPECT_EQ(counted, full) << file << " page " << number;
      EXPECT_EQ(nonNull, 0);
    }
  }
}

TEST(PdfWalk, FalseStopsTheWalk) {
  EngineScope engine;
  auto doc = open(fixture("paths.pdf"));
  int seen = 0;
  // The page has seven paths. The third call makes ++seen < 3 false, and no fourth may follow.
  EXPECT_FALSE(page(*doc, 1)->processElements({[&](VxPdf::PDFPath*) { return ++seen < 3; }, {}}, nullptr));
  EXPECT_EQ(seen, 3);
}

TEST(PdfWalk, LayerAttributionIsExact) {
  EngineScope engine;
  auto doc = open(fixture("layers.pdf"));
  ASSERT_TRUE(doc);
  auto paths = walkPaths(*page(*doc, 1));
  ASSERT_EQ(paths.size(), 7u);
  // An empty name means the path is on no layer, and such a path is visible. Paths on the hidden
  // layer are still delivered and only marked as not visible, so all seven arrive.
  const char16_t* names[] = {u"Visible Layer", u"Hidden Layer", u"", u"Hidden Layer",
                             u"Visible Layer", u"Hidden Layer", u""};
  const bool visible[] = {true, false, true, false, true, false, true};
  for (size_t i = 0; i < paths.size(); ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(paths[i].layer, names[i]);
    EXPECT_EQ(paths[i].visible, visible[i]);
  }
  // With the hidden layer switched on, its elements report visible.
  std::unique_ptr<VxPdf::PDFLayerVisibility> vis;
  doc->getVisibility(vis);
  std::vector<std::unique_ptr<VxPdf::PDFLayer>> layers;
  doc->getLayers(layers);
  // layers[1] is the hidden layer. The change is made in vis and takes effect in the walk that is
  // given vis.
  vis->setVisible(*layers[1], true);
  auto shown = walkPaths(*page(*doc, 1), vis.get());
  EXPECT_TRUE(shown[1].visible);
  EXPECT_TRUE(shown[3].visible);
  std::u16string imageLayer;
  // Only the image callback is set here. The string keeps the layer of the last image met.
  page(*doc, 1)->processElements(
      {{}, [&](VxPdf::PDFImage* img) { return imageLayer = img->layerName(), true; }}, nullptr);
  EXPECT_EQ(imageLayer, u"Visible Layer");
}

TEST(PdfWalk, Images) {
  EngineScope engine;
  auto doc = open(fixture("images.pdf"));
  ASSERT_TRUE(doc);
  struct Seen {
    int w, h;
    bool excluded;
    PDFMatrix matrix;
    std::optional<PDFRect> bounds;
    VxPdf::PDFImagePixels pixels;
    bool clipped;
  };
  std::vector<Seen> images;
  int paths = 0;
  // The process id in the name keeps test processes running at the same time out of each other's
  // files.
  const auto dir = std::filesystem::temp_directory_path() / ("vxpdf-img-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string png = (dir / "first.png").string();
  const std::string maskedPng = (dir / "masked.png").string();
  ASSERT_TRUE(page(*doc, 1)->processElements(
      {[&](VxPdf::PDFPath*) { return ++paths, true; },
       [&](VxPdf::PDFImage* img) {
         // The two empty braces hold the places of matrix and pixels, which getMatrix and
         // getPixels fill right after.
         Seen s{img->pixelWidth(),        img->pixelHeight(), img->isExcluded(), {}, img->bounds(), {},
                !img->clipPaths().empty()};
         img->getMatrix(s.matrix);
         EXPECT_TRUE(img->getPixels(s.pixels));
         // images holds the ones before the current image: empty means this is the first, and a
         // size of 2 means the third, the one with the soft mask.
         if (images.empty()) {
           EXPECT_TRUE(img->writePNG(u16(png)));
         }
         if (images.size() == 2) {
           EXPECT_TRUE(img->writePNG(u16(maskedPng)));
         }
         images.push_back(std::move(s));
         return true;
       }},
      nullptr));
  EXPECT_EQ(paths, 1);  // the soft mask's clip is not a path
  ASSERT_EQ(images.size(), 4u);
  EXPECT_EQ(images[0].w, 4);
  EXPECT_EQ(images[0].h, 2);
  // An image fills the unit square, which this matrix makes 80 wide and 40 high with its corner at
  // 10,10. The bounds therefore end at 10 + 80 = 90 and 10 + 40 = 50.
  EXPECT_EQ(images[0].matrix, PDFMatrix(80, 0, 0, 40, 10, 10));
  EXPECT_EQ(*images[0].bounds, PDFRect(10, 10, 90, 50));
  EXPECT_EQ(images[0].pixels.channels, 3);
  EXPECT_EQ(std::vector<std::uint8_t>(images[0].pixels.data.begin(), images[0].pixels.data.begin() + 6),
            (std::vector<std::uint8_t>{255, 0, 0, 0, 255, 0}));
  EXPECT_EQ(images[1].w, 3);
  EXPECT_EQ(images[1].pixels.data[3], 0x40);  // grey 0x40 as RGB
  EXPECT_EQ(images[2].pixels.channels, 4);    // soft mask applied as alpha
  // With four channels, the alpha of pixel n is at 4n + 3: indices 3, 7 and 11 belong to the first
  // three pixels. Colours are red-green-blue here, so blue is index 2, unlike the path and font
  // colours.
  EXPECT_EQ(images[2].pixels.data[3], 255);
  EXPECT_EQ(images[2].pixels.data[7], 0);
  EXPECT_EQ(images[2].pixels.data[11], 128);
  EXPECT_EQ(images[2].pixels.data[2], 255);  // blue
  EXPECT_FALSE(images[2].clipped);
  EXPECT_FALSE(images[0].excluded);
  // A stencil is delivered as an image and marked excluded. getPixels must succeed for it too, as
  // the callback checks that for each image.
  EXPECT_TRUE(images[3].excluded);  // stencil
  EXPECT_EQ(images[3].w, 4);
  // The PNG files read back with their pixels: RGB, and RGBA with the soft mask as alpha.
  auto readPng = [](const std::string& file, std::vector<std::uint8_t>& rgba) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) return std::make_pair(0, 0);
    // The format has to be set after the header is read and before PNG_IMAGE_SIZE, which depends
    // on it. Asking for RGBA makes libpng add alpha 255 to a file without alpha. Any failure
    // returns 0 by 0, which matches no expected size.
    image.format = PNG_FORMAT_RGBA;
    rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) return std::make_pair(0, 0);
    return std::make_pair(static_cast<int>(image.width), static_cast<int>(image.height));
  };
  std::vector<std::uint8_t> rgba;
  EXPECT_EQ(readPng(png, rgba), std::make_pair(4, 2));
  EXPECT_EQ(std::vector<std::uint8_t>(rgba.begin(), rgba.begin() + 8),
            (std::vector<std::uint8_t>{255, 0, 0, 255, 0, 255, 0, 255}));
  EXPECT_EQ(readPng(maskedPng, rgba), std::make_pair(2, 2));
  // The second pixel is fully transparent and expected with its colour at zero. The third keeps
  // full blue, 255, beside alpha 128, so colours are not multiplied by alpha.
  EXPECT_EQ(std::vector<std::uint8_t>(rgba.begin(), rgba.end()),
            (std::vector<std::uint8_t>{0, 0, 255, 255, 0, 0, 0, 0, 0, 0, 255, 128, 0, 0, 255, 255}));
  std::filesystem::remove_all(dir);
}

TEST(PdfWalk, TextRuns) {
  EngineScope engine;
  auto doc = open(fixture("text.pdf"));
  ASSERT_TRUE(doc);
  struct Run {
    std::u16string text;
    // Four points as x,y pairs: point n is at q[2n] and q[2n + 1], so q1 is q[2], q[3] and q3 is
    // q[6], q[7].
    double q[8];
    VxPdf::PDFFontRecord font;
    int index;
  };
  std::vector<Run> runs;
  ASSERT_TRUE(page(*doc, 1)->processTextContent([&](VxPdf::PDFText* t, int index) {
    Run r{t->text(), {}, t->font(), index};
    t->getQuad(r.q);
    runs.push_back(r);
    return true;
  }));
  ASSERT_EQ(runs.size(), 5u);
  EXPECT_EQ(runs[0].text, u"Hello World");
  EXPECT_EQ(runs[0].font.name, u"Helvetica");
  EXPECT_NEAR(runs[0].font.size, 12, 1e-6);
  EXPECT_EQ(runs[0].index, 0);
  // q1 lower left at the origin side, q0 lower right along the baseline, q3 above q1.
  EXPECT_NEAR(runs[0].q[2], 20, 0.01);
  // The Helvetica widths of "Hello World" add up to 5167 thousandths of the font size: 5.167 * 12
  // = 62.004.
  EXPECT_NEAR(runs[0].q[0], 20 + 62.004, 0.5);
  EXPECT_NEAR(runs[0].q[1], runs[0].q[3], 1e-6);
  // The baseline at y 250 runs through the quad: the lower edge lies below it for descenders, the
  // upper edge above it.
  EXPECT_LT(runs[0].q[3], 250);
  EXPECT_GT(runs[0].q[7], 250);
  EXPECT_NEAR(runs[0].q[6], 20, 0.01);
  EXPECT_EQ(runs[1].text, u"Bold Times");
  EXPECT_EQ(runs[1].font.name, u"ABCDEF+Times-Bold");  // subset tag kept
  EXPECT_NEAR(runs[1].font.size, 20, 1e-6);
  EXPECT_EQ(runs[1].font.color[2], 255);
  EXPECT_EQ(runs[1].font.color[0], 0);
  // The direction from q1 to q0, that is along the baseline in reading direction, in degrees
  // counterclockwise.
  auto angle = [](const Run& r) { return std::atan2(r.q[1] - r.q[3], r.q[0] - r.q[2]) * 180 / M_PI; };
  EXPECT_EQ(runs[2].text, u"Up");
  EXPECT_NEAR(angle(runs[2]), 90, 1e-3);
  EXPECT_EQ(runs[2].font.name, u"Courier-Oblique");
  EXPECT_EQ(runs[3].text, u"Thirty");
  EXPECT_NEAR(angle(runs[3]), 30, 1e-3);
  // The turn by 30 degrees does not change the reported size; the tolerance is wider because sine
  // and cosine are rounded.
  EXPECT_NEAR(runs[3].font.size, 16, 1e-4);
  EXPECT_EQ(runs[4].text, u"C:\\temp");
  EXPECT_NEAR(runs[4].font.size, 16, 1e-6);  // 8 pt under a scale of 2
  // Filled and stroked text is one run; stroked-only and invisible text are runs too, the
  // invisible one marked so.
  std::vector<std::u16string> modes;
  std::vector<bool> invisible;
  EXPECT_TRUE(page(*doc, 2)->processTextContent([&](VxPdf::PDFText* t, int) {
    modes.push_back(t->text());
    invisible.push_back(t->isInvisible());
    return true;
  }));
  EXPECT_EQ(modes, (std::vector<std::u16string>{u"FillStroke", u"StrokeOnly", u"Invisible"}));
  EXPECT_EQ(invisible, (std::vector<bool>{false, false, true}));
  int stopAt = 0;
  EXPECT_FALSE(page(*doc, 1)->processTextContent([&](VxPdf::PDFText*, int) { return ++stopAt < 2; }));
  EXPECT_EQ(stopAt, 2);
}

// The walks over every page of every real file: counts are sane, nothing fails.
TEST(PdfWalk, RealFiles) {
  EngineScope engine;
  struct Case {
    const char* file;
    const char* password;
    // Lower bounds, not exact counts. A 0 asks for nothing, and minTexts of 0 also skips the check
    // that some text was read.
    int minPaths, minImages, minTexts;
  } cases[] = {
      {"libreoffice-writer-password.pdf", "openpassword", 0, 0, 1},
      {"habibi-rotated.pdf", "", 0, 0, 4},
      {"inline-image.pdf", "", 0, 1, 1},
      {"imagemagick-CCITTFaxDecode.pdf", "", 0, 1, 0},
      {"imagemagick-lzw.pdf", "", 0, 1, 0},
      {"imagemagick-images.pdf", "", 0, 6, 0},
      {"cmyk-image.pdf", "", 0, 1, 0},
      {"grayscale-image.pdf", "", 0, 1, 0},
      {"pdflatex-image.pdf", "", 0, 1, 1},
      {"google-doc-document.pdf", "", 1, 1, 1},
      // about 12,400 strokes and 10,000 fills, of which 9,700 are one filled-and-stroked path each
      {"GeoTopo-komprimiert.pdf", "", 12000, 10, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    auto doc = open(realPdf(c.file), c.password);
    ASSERT_TRUE(doc);
    int paths = 0, images = 0, texts = 0, softMasked = 0;
    std::u16string allText;
    for (std::uint32_t i = 1; i <= doc->pageCount(); ++i) {
      auto p = page(*doc, static_cast<int>(i));
      ASSERT_TRUE(p);
      EXPECT_TRUE(p->processElements({[&](VxPdf::PDFPath* path) {
                                        EXPECT_FALSE(path->isClip());
                                        return ++paths, true;
                                      },
                                      [&](VxPdf::PDFImage* img) {
                                        EXPECT_GT(img->pixelWidth(), 0);
                                        EXPECT_GT(img->pixelHeight(), 0);
                                        // every filter and colour space of these files decodes
                                        VxPdf::PDFImagePixels px;
                                        EXPECT_TRUE(img->getPixels(px));
                                        // Pixel rows are packed without padding, so the size is
                                        // exactly width times height times channels.
                                        EXPECT_EQ(px.data.size(),
                                                  static_cast<size_t>(px.width) * px.height * px.channels);
                                        // Four channels mean that a soft mask was applied as
                                        // alpha; excluded images are left out of this count.
                                        softMasked += px.channels == 4 && !img->isExcluded();
                                        return ++images, true;
                                      }},
                                     nullptr));
      EXPECT_TRUE(p->processTextContent([&](VxPdf::PDFText* t, int) {
        // Text is collected only to show that it is not empty, so appending stops once 10000
        // characters are reached, while texts still counts each run.
        if (allText.size() < 10000) allText += t->text();
        return ++texts, true;
      }));
    }
    EXPECT_GE(paths, c.minPaths);
    EXPECT_GE(images, c.minImages);
    EXPECT_GE(texts, c.minTexts);
    if (c.minTexts > 0) {
      EXPECT_FALSE(allText.empty());
    }
    // c.file is a plain pointer, so it is made a std::string to compare the characters and not the
    // addresses.
    if (std::string(c.file) == "google-doc-document.pdf") {
      EXPECT_GE(softMasked, 1);  // its RGB image has an SMask
    }
  }
}
