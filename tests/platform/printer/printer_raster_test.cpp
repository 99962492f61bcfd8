// Pictures of sheets: the raster renderer's picture of a sheet equals the one cairo makes when
// the same primitives are drawn with it directly, clips included; placeholder images reach the
// raster callbacks with the device geometry, and plots go through the plot callback.
#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "orvel/gk_renderers.h"
#include "pal/pal_fonts.h"
#include "printer/ky_printer_toolkit.h"
#include "printer_fixtures.h"

using namespace printer_test;
using RNZ::CKyPrinterToolkit;

namespace {

// Paints sheets with the toolkit and checks the outcome in one of two ways. Pixel tests paint into
// one Picture, draw the expected shapes with cairo into a second, and want no differing pixel or
// sample single pixels. Callback tests paint into a recording renderer and read its calls,
// together with g_log, which the callbacks fill and which is reset before a paint whose entries
// are counted. The expected coordinates come from viewTransform(): x becomes 0.5x + 10 and y
// becomes 300 - 0.5y.
constexpr int kWidth = 640, kHeight = 480;

struct Picture {
  // Must stay declared before cr, whose initializer uses it; members are initialized in
  // declaration order.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  Picture() {
    // An opaque white start makes an untouched pixel read 0xFFFFFFFF, the value the tests take as
    // background.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
  }
  ~Picture() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  // Pixels that differ from the other picture's.
  int differences(Picture& other) {
    // Cairo may hold back drawing, so both surfaces are flushed before their memory is read
    // directly.
    cairo_surface_flush(surface);
    cairo_surface_flush(other.surface);
    const unsigned char* a = cairo_image_surface_get_data(surface);
    const unsigned char* b = cairo_image_surface_get_data(other.surface);
    // One stride serves both pictures, as they share format and width. Only kWidth * 4 bytes of a
    // row are compared, which leaves out any padding.
    const int stride = cairo_image_surface_get_stride(surface);
    int count = 0;
    for (int y = 0; y < kHeight; ++y)
      count += std::memcmp(a + y * stride, b + y * stride, kWidth * 4) != 0
                   ? [&] {
                       // Reached only for a row whose bytes differ somewhere; equal rows are
                       // settled by the single memcmp above.
                       int n = 0;
                       for (int x = 0; x < kWidth * 4; x += 4)
                         n += std::memcmp(a + y * stride + x, b + y * stride + x, 4) != 0;
                       return n;
                     }()
                   : 0;
    return count;
  }
  // Gives the pixel as a native 0xAARRGGBB word with premultiplied colour, the layout of
  // CAIRO_FORMAT_ARGB32. The coordinates are not checked, so x must lie in 0 to 639 and y in 0 to
  // 479.
  std::uint32_t at(int x, int y) {
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    std::uint32_t v;
    std::memcpy(&v, data + y * cairo_image_surface_get_stride(surface) + x * 4, 4);
    return v;
  }
};

// Strokes the current path and clears it, so the next shape starts afresh. The line width is taken
// in the transformation in force at the call, hence callers restore theirs first.
void strokeStyle(cairo_t* cr, double r, double g, double b) {
  cairo_set_source_rgba(cr, r, g, b, 1);
  cairo_set_line_width(cr, 1);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
}

// Sheet 1 drawn with cairo itself, in window coordinates (see viewTransform).
void drawGroundFloorDirectly(cairo_t* cr) {
  // The sheet's points after viewTransform(): (1000, 500), for example, becomes (0.5 * 1000 + 10,
  // 300 - 0.5 * 500) = (510, 50).
  cairo_move_to(cr, 10, 300);
  cairo_line_to(cr, 510, 300);
  cairo_line_to(cr, 510, 50);
  strokeStyle(cr, 1, 0, 0);
  cairo_save(cr);
  cairo_matrix_t m;
  // Maps a unit circle to the sheet's circle: centre (700, 250) lands on (360, 175) and radius 100
  // shrinks to 50, with y flipped as in the view.
  cairo_matrix_init(&m, 50, 0, 0, -50, 360, 175);
  cairo_transform(cr, &m);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  // Restoring brings back the old matrix but keeps the path, so the circle is stroked with a pen 1
  // pixel wide instead of 50.
  cairo_restore(cr);
  strokeStyle(cr, 0, 1, 0);
  cairo_move_to(cr, 60, 250);
  cairo_line_to(cr, 160, 250);
  cairo_line_to(cr, 110, 150);
  cairo_close_path(cr);
  cairo_set_source_rgba(cr, 0, 0, 1, 1);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_fill(cr);
}

// Writes the sample package into the folder and opens the given sheet, numbered from 1. It returns
// a value, so it can only use EXPECT: after a failure the test goes on with the toolkit as it is.
std::unique_ptr<CKyPrinterToolkit> openSample(const TempFolder& folder, int sheet) {
  auto toolkit = CKyPrinterToolkit::Create();
  EXPECT_EQ(toolkit->openPackage(VxString::fromUtf8(writeSample(folder, "plan.tvq")), nullptr), RNZ::kKyOk);
  EXPECT_EQ(toolkit->openSheet(sheet, 0, 0), RNZ::kKyOk);
  return toolkit;
}

}  // namespace

// Paints sheet 1 three times with one toolkit. The pictures and the rendition are new in each
// round, so no clip carries over to the next.
TEST(PrinterRaster, ThePictureOfASheetEqualsTheSamePrimitivesDrawnWithCairo) {
  TempFolder folder;
  auto toolkit = openSample(folder, 1);
  struct Case {
    const char* what;
    bool hardClip;
    bool complexClip;
  } cases[] = {
      {"unclipped", false, false}, {"hard clip", true, false}, {"hard and contour clip", true, true}};
  // Window pixels, not N3R units: the same numbers go to cairo below without passing through the
  // view.
  const GK_Point diamond[4] = {{300, 0}, {600, 200}, {300, 400}, {0, 200}};
  const int counts[1] = {4};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Picture painted, direct;
    GK_Renderer renderer = GK_Make_Cairo_Renderer(painted.cr, kWidth, kHeight);
    GK_Font_Engine fonts;
    GK_Rendition rendition;
    if (c.hardClip) {
      // The rectangle is given as left, top, right, bottom, while cairo wants width and height:
      // 480 - 100 = 380.
      rendition.set_hard_clip(GK_Int_Rectangle{0, 100, 400, 480});
      cairo_rectangle(direct.cr, 0, 100, 400, 380);
      cairo_clip(direct.cr);
    }
    if (c.complexClip) {
      rendition.set_complex_clip(GK_Contour_Set(1, counts, diamond, 4, true));
      cairo_move_to(direct.cr, 300, 0);
      cairo_line_to(direct.cr, 600, 200);
      cairo_line_to(direct.cr, 300, 400);
      cairo_line_to(direct.cr, 0, 200);
      cairo_close_path(direct.cr);
      cairo_set_fill_rule(direct.cr, CAIRO_FILL_RULE_EVEN_ODD);
      // A second cairo_clip intersects with the first, so with both flags set only the part of the
      // diamond inside the rectangle is drawn.
      cairo_clip(direct.cr);
    }
    ASSERT_EQ(toolkit->paintSheet(renderer, fonts, rendition, viewTransform()), RNZ::kKyOk);
    drawGroundFloorDirectly(direct.cr);
    EXPECT_EQ(painted.differences(direct), 0);
    // The picture is not blank: the polyline's first segment (on y = 300, between two pixel
    // rows) is reddish where nothing clips it; the diamond cuts it at x = 50.
    const std::uint32_t line = painted.at(50, 300);
    // At y = 300 the diamond only begins at x = 150, so x = 50 stays white under the contour clip.
    // The hard clip spans x 0 to 400 and y 100 to 480 and leaves the line there.
    EXPECT_EQ(line == 0xFFFFFFFFu, c.complexClip) << std::hex << line;
    EXPECT_EQ((line >> 16) & 0xFF, 0xFFu);
    EXPECT_EQ(painted.at(110, 200), 0xFF0000FFu);  // inside the blue triangle
  }
}

TEST(PrinterRaster, AContourSetInsideAnotherLeavesAHole) {
  TempFolder folder;
  writeBytes(folder.path("ring.n3r"), n3rStream([](ZT_File& f) {
               setColor(f, kBlue);
               static const ZT_Logical_Point points[8] = {{0, 0},     {400, 0},   {400, 400}, {0, 400},
                                                          {100, 100}, {300, 100}, {300, 300}, {100, 300}};
               // The first four points are the outer square, the next four the inner one. Both run
               // in the same direction, so a nonzero winding rule would fill the hole; the test
               // passes only if overlapping contours cancel.
               static const int32_t counts[2] = {4, 4};
               ZT_Contour_Set ring;
               ring.set(f.take_stamp(), 2, counts, 8, points, false);
               ring.write(f);
             }));
  auto toolkit = CKyPrinterToolkit::Create();
  ASSERT_EQ(toolkit->openPackage(VxString::fromUtf8(folder.path("ring.n3r")), nullptr), RNZ::kKyOk);
  ASSERT_EQ(toolkit->openSheet(1, 0, 0), RNZ::kKyOk);
  Picture painted;
  GK_Renderer renderer = GK_Make_Cairo_Renderer(painted.cr, kWidth, kHeight);
  GK_Font_Engine fonts;
  GK_Rendition rendition;
  ASSERT_EQ(toolkit->paintSheet(renderer, fonts, rendition, viewTransform()), RNZ::kKyOk);
  // N3R (0,0)-(400,400) is the window's (10,100)-(210,300); the hole (60,150)-(160,250).
  EXPECT_EQ(painted.at(30, 280), 0xFF0000FFu);
  // This is N3R (200, 200), the middle of the hole, where the white background must show. The
  // sample before it is N3R (40, 40), within the ring.
  EXPECT_EQ(painted.at(110, 200), 0xFFFFFFFFu);
}

TEST(PrinterRaster, AnImageIsDrawnOverItsCornersAsCairoDrawsIt) {
  TempFolder folder;
  auto toolkit = openSample(folder, 2);
  // The Doors polyline crosses the image and would spoil the comparison. The image is written
  // before any layer is set, so hiding Doors leaves it visible.
  toolkit->setLayerVisibility(TVQCore::TVQString("Doors"), 0);
  Picture painted, direct;
  GK_Renderer renderer = GK_Make_Cairo_Renderer(painted.cr, kWidth, kHeight);
  GK_Font_Engine fonts;
  GK_Rendition rendition;
  ASSERT_EQ(toolkit->paintSheet(renderer, fonts, rendition, viewTransform()), RNZ::kKyOk);
  // N3R (0,0)-(200,100) is the window's (10,250)-(110,300): 50 x 25 pixels per image pixel.
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2, 2);
  const std::uint32_t pixels[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
  cairo_surface_flush(image);
  for (int y = 0; y < 2; ++y)
    std::memcpy(cairo_image_surface_get_data(image) + y * cairo_image_surface_get_stride(image),
                pixels + 2 * y, 8);
  // Tells cairo that the pixels were changed behind its back; needed after direct writes and
  // before the surface is used as a source.
  cairo_surface_mark_dirty(image);
  cairo_matrix_t m;
  // Image pixel (1, 1) maps to (50 + 10, 25 + 250) = (60, 275), the centre of the drawn rectangle.
  // The matrix has to be set before the source, because cairo fixes a source to the user space
  // current when it is set.
  cairo_matrix_init(&m, 50, 0, 0, 25, 10, 250);
  cairo_transform(direct.cr, &m);
  cairo_set_source_surface(direct.cr, image, 0, 0);
  cairo_rectangle(direct.cr, 0, 0, 2, 2);
  cairo_fill(direct.cr);
  cairo_surface_destroy(image);
  EXPECT_EQ(painted.differences(direct), 0);
  // The middle of each image pixel's block has that pixel's colour (the edges are smoothed).
  auto near = [](std::uint32_t a, std::uint32_t b) {
    // Compares the four 8-bit channels one at a time and allows each a difference of up to 8.
    for (int shift = 0; shift < 32; shift += 8)
      if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 8) return false;
    return true;
  };
  EXPECT_TRUE(near(painted.at(35, 262), 0xFFFF0000u)) << std::hex << painted.at(35, 262);
  EXPECT_TRUE(near(painted.at(85, 287), 0xFFFFFFFFu)) << std::hex << painted.at(85, 287);
}

namespace {

// What the callbacks saw. Their signatures carry no user pointer, so the log has to be a global.
struct RasterLog {
  std::vector<RNZ::VxRasterRequest> requests;
  std::vector<RNZ::KyImageDescription> plots;
  int freed = 0;
} g_log;

bool renderCallback(RNZ::VxRasterRequest& request, bool) {
  // Logged before the fields below are filled in, so the tests see the request as the toolkit sent
  // it.
  g_log.requests.push_back(request);
  if (request.kind != RNZ::kRasterRender) return true;
  // The rectangle includes both its ends, hence the + 1: x from 10 to 109 is 100 pixels.
  request.width = static_cast<std::uint32_t>(request.visibleRect.x2 - request.visibleRect.x1 + 1);
  request.height = static_cast<std::uint32_t>(request.visibleRect.y2 - request.visibleRect.y1 + 1);
  request.stride = 4 * request.width;
  *request.buffer = new std::uint32_t[request.width * request.height];
  std::fill(*request.buffer, *request.buffer + request.width * request.height, 0xFF112233u);
  return true;
}

RNZ::KyRasterResult* plotCallback(const RNZ::KyImageDescription& d) {
  g_log.plots.push_back(d);
  auto* result = new RNZ::KyRasterResult();
  // The extent packs columns into the low 32 bits and rows into the high 32. For 100 by 50 pixels
  // the byte count is 100 * 50 * 4 = 20000.
  const std::uint64_t columns = d.extent & 0xFFFFFFFFu, rows = d.extent >> 32;
  result->extent = d.extent;
  result->byteCount = static_cast<std::uint32_t>(columns * rows * 4);
  result->pixels = static_cast<std::uint8_t*>(std::malloc(result->byteCount));
  // With all four bytes alike, a pixel reads 0x44444444 whatever the channel order.
  std::memset(result->pixels, 0x44, result->byteCount);
  return result;
}

// Undoes plotCallback's allocations in kind: free for the malloc'ed pixels, delete for the result.
// The two must change together.
void freeCallback(RNZ::KyRasterResult* result) {
  ++g_log.freed;
  std::free(result->pixels);
  delete result;
}

}  // namespace

TEST(PrinterRaster, PlaceholderImagesAskTheRasterCallbacksForTheirVisiblePixels) {
  TempFolder folder;
  auto toolkit = openSample(folder, 2);
  toolkit->setRasterCallbacks(1, renderCallback, plotCallback, freeCallback);
  // The image covers x 10 to 110 and y 250 to 300, which as inclusive pixels is 10 to 109 and 250
  // to 299. A window 50 wide ends at pixel 49 and cuts the visible part there.
  struct Case {
    const char* what;
    int windowWidth;
    RNZ::VxRasterRect visible;
  } cases[] = {{"whole image", kWidth, {10, 250, 109, 299}}, {"cut by the window", 50, {10, 250, 49, 299}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_log = RasterLog();
    GK_Ref<GK_Recording_Renderer> recorder(new GK_Recording_Renderer(c.windowWidth, kHeight));
    GK_Renderer renderer(recorder.get());
    GK_Font_Engine fonts;
    GK_Rendition rendition;
    ASSERT_EQ(toolkit->paintSheet(renderer, fonts, rendition, viewTransform()), RNZ::kKyOk);
    ASSERT_EQ(g_log.requests.size(), 1u);
    const RNZ::VxRasterRequest& r = g_log.requests[0];
    EXPECT_EQ(r.kind, RNZ::kRasterRender);
    // The order is N3R (0, 0), (0, 100), (200, 100), (200, 0). Corners are edges, so they reach
    // 110 and 300 where the inclusive rectangles stop at 109 and 299.
    const int corners[4][2] = {{10, 300}, {10, 250}, {110, 250}, {110, 300}};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(r.corners[i].x, corners[i][0]);
      EXPECT_EQ(r.corners[i].y, corners[i][1]);
    }
    // The image rectangle is the same in both cases; only the visible one shrinks with the window.
    EXPECT_EQ(r.imageRect.x1, 10);
    EXPECT_EQ(r.imageRect.y1, 250);
    EXPECT_EQ(r.imageRect.x2, 109);
    EXPECT_EQ(r.imageRect.y2, 299);
    EXPECT_EQ(r.visibleRect.x2, c.visible.x2);
    // The matrix is stored column by column, with the shift (10, 300) in elements 6 and 7.
    const double matrix[9] = {0.5, 0, 0, 0, -0.5, 0, 10, 300, 1};
    EXPECT_TRUE(std::equal(matrix, matrix + 9, r.deviceMatrix));
    // The pixels are drawn over the visible rectangle.
    ASSERT_GE(recorder->calls().size(), 1u);
    // The stream writes the image before the polyline, so it is the first call recorded.
    const GK_Recorded& image = recorder->calls()[0];
    EXPECT_EQ(image.kind, GK_Recorded::kImage);
    EXPECT_EQ(image.image_width, c.visible.x2 - c.visible.x1 + 1);
    EXPECT_EQ(image.image_height, 50);
    EXPECT_EQ(image.image_pixels[0], 0xFF112233u);
    EXPECT_EQ(image.points[1].x, c.visible.x2 + 1);
  }

  // A plot: the rectangles are stored first, the plot callback gives the image, its result is
  // freed, and the end of the paint releases the plot's images.
  g_log = RasterLog();
  toolkit->setPlotting(true);
  GK_Ref<GK_Recording_Renderer> recorder(new GK_Recording_Renderer(kWidth, kHeight));
  GK_Renderer renderer(recorder.get());
  GK_Font_Engine fonts;
  GK_Rendition rendition;
  ASSERT_EQ(toolkit->paintSheet(renderer, fonts, rendition, viewTransform()), RNZ::kKyOk);
  // Has to come before the counts below, which include the release request.
  toolkit->endPaint();
  ASSERT_EQ(g_log.requests.size(), 2u);
  EXPECT_EQ(g_log.requests[0].kind, RNZ::kRasterStoreRectangles);
  EXPECT_EQ(g_log.requests[1].kind, RNZ::kRasterReleaseImages);
  ASSERT_EQ(g_log.plots.size(), 1u);
  EXPECT_EQ(g_log.plots[0].imageId, 7u);
  // The shift binds tighter than the or: 100 columns in the low half, 50 rows in the high half.
  EXPECT_EQ(g_log.plots[0].extent, 100u | 50ull << 32);
  EXPECT_EQ(g_log.freed, 1);
  EXPECT_EQ(recorder->calls()[0].image_pixels[0], 0x44444444u);

  // Without callbacks the image's own pixels are painted.
  toolkit->setPlotting(false);
  toolkit->setRasterCallbacks(0, nullptr, nullptr, nullptr);
  // Drops the plot's calls so that calls()[0] belongs to the next paint.
  recorder->clear();
  ASSERT_EQ(toolkit->paintSheet(renderer, fonts, rendition, viewTransform()), RNZ::kKyOk);
  // The stream's R, G, B, A bytes come out as 0xAARRGGBB words, top row first: 255, 0, 0, 255
  // becomes 0xFFFF0000.
  EXPECT_EQ(recorder->calls()[0].image_pixels,
            (std::vector<std::uint32_t>{0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu}));
}

TEST(PrinterRaster, TextIsDrawnWithTheProvidersFontAsCairoDrawsItThroughFreeType) {
  TempFolder folder;
  writeBytes(folder.path("text.n3r"), textStream());
  auto toolkit = CKyPrinterToolkit::Create();
  ASSERT_EQ(toolkit->openPackage(VxString::fromUtf8(folder.path("text.n3r")), nullptr), RNZ::kKyOk);
  ASSERT_EQ(toolkit->openSheet(1, 0, 0), RNZ::kKyOk);
  VxGeMatrix3d T = viewTransform();
  // Enlarges the text fourfold against the usual view but keeps the shift, so the baseline still
  // starts at window (10, 300).
  T.entry[0][0] = 2;
  T.entry[1][1] = -2;
  Picture painted, direct;
  GK_Renderer renderer = GK_Make_Cairo_Renderer(painted.cr, kWidth, kHeight);
  GK_Font_Engine fonts;
  GK_Rendition rendition;
  ASSERT_EQ(toolkit->paintSheet(renderer, fonts, rendition, T), RNZ::kKyOk);

  // The text carries the stream's default font, Arial: the provider's file for that name.
  const std::string file = Brenmoor::Quarnix::PAL::FontProvider::get()->findFontFile("Arial");
  ASSERT_FALSE(file.empty());
  FcPattern* pattern = FcPatternCreate();
  // File and index pin the pattern to one face, so cairo draws from the very file the provider
  // named.
  FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8*>(file.c_str()));
  FcPatternAddInteger(pattern, FC_INDEX, 0);
  cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(pattern);
  FcPatternDestroy(pattern);
  cairo_set_font_face(direct.cr, face);
  cairo_translate(direct.cr, 10, 300);
  cairo_set_font_size(direct.cr, 80);  // 40 units high at 2 pixels a unit
  cairo_set_source_rgba(direct.cr, 0, 0, 0, 1);
  cairo_move_to(direct.cr, 0, 0);
  cairo_show_text(direct.cr, "Site 7");
  cairo_font_face_destroy(face);
  EXPECT_EQ(painted.differences(direct), 0);
  // Two blank pictures would also be equal. Row 280 lies 20 pixels above the baseline and runs
  // through the 80-pixel letters, so black text must darken a good number of its pixels.
  int dark = 0;
  for (int x = 10; x < 250; ++x) dark += (painted.at(x, 280) & 0xFF) < 128;
  EXPECT_GT(dark, 20);  // the glyphs are there
}
