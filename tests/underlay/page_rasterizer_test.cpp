// The synchronous raster road: request sizing, the zoom cache's memory and file stores against
// a direct render, view keys and level widths, dark displays, buffer limits and the
// darkest-pixel resampling.
#include <filesystem>

#include "underlay_test_support.h"
#include "vxrx_variable_cache.h"

namespace {

using namespace UnderlayTest;
using ScriptedPdf::kInk;
using ScriptedPdf::PageSpec;
namespace fs = std::filesystem;

// Sends raster requests for a scripted page through the raster road and checks pixels, cache
// entries and sizes against a direct render or worked-out values. The fixture switches
// PDFRENDERASYNC off before each of its tests, so requests are served by the sheet's zoom cache
// unless a test switches it on again. There a request selects a view by its matrix and a level by
// its width, and the visible part is read from that level's store. The tests without the fixture
// work on stores, resampling and variable caches directly.
class PageRaster : public UnderlayFixture {
protected:
  void SetUp() override {
    UnderlayFixture::SetUp();
    resbuf off = vxrbShort(0);
    ASSERT_EQ(vxedSetVar(u"PDFRENDERASYNC", &off), VXED_NORMAL);
    addPages({PageSpec{}});
  }
  // Runs the raster road; the pixels, or no data when it answered false.
  static Pixels road(TestSheet& sheet, RNZ::VxRasterRequest request, TestOwner* owner = nullptr) {
    // The request is passed by value, so the caller's copy never points at this local variable.
    std::uint32_t* buffer = nullptr;
    request.buffer = &buffer;
    if (!processRasterRequest(sheet, request, nullptr, false, owner)) return {};
    return wrap(buffer, request);
  }
};

TEST_F(PageRaster, MemoryAndFileStoresGiveTheSamePixelsAsADirectRender) {
  // The process id keeps test processes that run side by side out of each other's directory, which
  // matters because its files are counted below.
  const fs::path tmp = fs::temp_directory_path() / ("vx_underlay_" + std::to_string(::getpid()));
  fs::create_directories(tmp);
  ::setenv("TMPDIR", tmp.c_str(), 1);
  const struct {
    const char* store;
    std::uint64_t memoryLimit;
  } cases[] = {{"memory", ZoomCacheLimits{}.memoryStoreBytes}, {"file", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.store);
    // With a limit of 0 bytes no level may stay in memory, so the file store is used.
    zoomCacheLimits().memoryStoreBytes = c.memoryLimit;
    {
      // The inner block destroys the sheet, and its stores with it, before the directory is
      // checked for leftovers.
      TestSheet sheet(path, 1, false);
      // Rectangles include their last pixel: 8.5 inches at 100 pixels per inch put the right edge
      // at 850, which makes 851 columns.
      const auto request = pageRequest(sheet, 100);  // 851 x 1101 pixels
      sheet.display = {851, 2000};                   // the first level is exactly the image
      Pixels cached = road(sheet, request);
      ASSERT_TRUE(cached.data);
      ASSERT_EQ(sheet.zoomCache.size(), 1u);
      const ZoomCacheLevel& level = (*sheet.zoomCache.begin()->second)[0];
      ASSERT_EQ(level.width, cached.width);
      ASSERT_EQ(level.height, cached.height);
      const bool isFile = dynamic_cast<MemoryMapFileImp*>(level.store.get()) != nullptr;
      EXPECT_EQ(isFile, c.memoryLimit == 0);
      EXPECT_EQ(agreement(cached, direct(sheet, request)), 1.0);
      // Requires real ink, as two blank pictures would also agree completely.
      EXPECT_GT(cached.count(kInk), std::size_t(cached.width) * cached.height / 3);
      // A second request is served from the store: nothing more is rendered.
      const auto renders = ScriptedPdf::engine().renders().size();
      Pixels again = road(sheet, request);
      EXPECT_EQ(ScriptedPdf::engine().renders().size(), renders);
      EXPECT_EQ(agreement(again, cached), 1.0);
      if (isFile) {
        EXPECT_EQ(std::distance(fs::directory_iterator(tmp), fs::directory_iterator()), 1);
      }

      // A panned part of the view, from the same store.
      auto part = request;
      // 400 x 500 pixels, from 200 to 599 and from 300 to 799.
      part.visibleRect = {200, 300, 599, 799};
      Pixels piece = road(sheet, part);
      ASSERT_TRUE(piece.data);
      // Unlike the full view, the part may differ from its direct render in under 3 percent of the
      // comparison.
      EXPECT_GT(agreement(piece, direct(sheet, part)), 0.97);
    }
    EXPECT_TRUE(fs::is_empty(tmp)) << "the file store's temporary file outlived its sheet";
  }
  ::unsetenv("TMPDIR");
  fs::remove_all(tmp);
}

TEST_F(PageRaster, VisibleRectanglesReachingOutsideTheImageStayInsideTheStore) {
  TestSheet sheet(path, 1, false);
  // The image covers 100 to 525 across and 100 to 650 down, so each rectangle below crosses or
  // misses one of its edges. Even the one that misses it entirely must yield a buffer.
  const auto base = pageRequest(sheet, 50, 100, 100);
  const struct {
    const char* what;
    RNZ::VxRasterRect visible;
  } cases[] = {
      {"left of and above the image", {40, 30, 300, 400}},
      {"past the right and bottom", {300, 400, 900, 1200}},
      {"around the whole image", {0, 0, 1000, 1200}},
      {"wholly outside", {2000, 2000, 2100, 2100}},
  };
  for (const auto& c : cases) {
    auto request = base;
    request.visibleRect = c.visible;
    Pixels p = road(sheet, request);
    EXPECT_TRUE(p.data) << c.what;
  }
}

TEST_F(PageRaster, RequestSizesAreCheckedBeforeAnythingIsAllocated) {
  const struct {
    const char* what;
    RNZ::VxRasterRect visible;
    bool ok;
    std::uint32_t width, stride;
    bool padded;
  } cases[] = {
      {"zero width", {10, 10, 10, 50}, false, 0, 0, false},
      {"zero height", {10, 10, 50, 10}, false, 0, 0, false},
      {"inverted", {50, 10, 10, 50}, false, 0, 0, false},
      {"6,000 x 8,000: 192,000,000 bytes", {0, 0, 5999, 7999}, false, 0, 0, false},
      {"spanning the whole int range", {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, false, 0, 0, false},
      {"odd width gets a padding pixel", {0, 0, 100, 9}, true, 101, 408, true},
      {"even width", {0, 0, 99, 9}, true, 100, 400, false},
      {"just below the limit", {0, 0, 5999, 6999}, true, 6000, 24000, false},
  };
  // Both edges count, so 0 to 100 is 101 pixels; a padding pixel makes the row 102 * 4 = 408
  // bytes, while width stays 101. Equal edges are still refused as empty. 6,000 x 7,000 pixels
  // take 168,000,000 bytes and pass, 192,000,000 do not. Over the whole int range, right minus
  // left no longer fits a signed 32-bit integer.
  for (const auto& c : cases) {
    RNZ::VxRasterRequest r;
    r.visibleRect = c.visible;
    EXPECT_EQ(sizeRasterRequest(r, nullptr, false), c.ok) << c.what;
    if (!c.ok) continue;
    EXPECT_EQ(r.width, c.width) << c.what;
    EXPECT_EQ(r.stride, c.stride) << c.what;
    EXPECT_EQ(r.padded, c.padded) << c.what;
  }
  EXPECT_EQ(allocateRasterBuffer(0x10000, 0x10000, 0), nullptr);  // 16 GiB; wraps to 0 in 32 bits
  EXPECT_EQ(allocateRasterBuffer(0, 10, 0), nullptr);
  // The buffer is a plain array that the caller owns and must release with delete[].
  std::unique_ptr<std::uint32_t[]> small(allocateRasterBuffer(3, 5, 0xFF123456));
  ASSERT_TRUE(small);
  // The last of 3 * 5 pixels, so the fill reached the end.
  EXPECT_EQ(small[14], 0xFF123456u);
}

TEST_F(PageRaster, ViewKeysSeparateRotationMirroringAndAspectButNotZoomOrPan) {
  TestSheet sheet(path, 1, false);
  const auto base = pageRequest(sheet, 40);
  ASSERT_NE(getZoomCacheLevel(sheet, base), nullptr);
  const struct {
    const char* what;
    double m0, m1, m3, m4;
    bool shared;
  } cases[] = {
      {"nearly the same", 1 + 1e-8, 0, 0, -1, true},
      {"zoomed in", 3, 0, 0, -3, true},
      {"mirrored in x", -1, 0, 0, -1, false},
      {"mirrored in y", 1, 0, 0, 1, false},
      {"stretched", 1, 0, 0, -2, false},
      {"quarter turn", 0, 1, 1, 0, false},
  };
  // Cases are written relative to the base view, whose own values are 1, 0, 0, -1; multiplying by
  // its scale gives real matrix entries.
  const double s = base.deviceMatrix[0];
  for (const auto& c : cases) {
    TestSheet fresh(path, 1, false);
    // The base view makes the first cache entry on each fresh sheet. The changed view then either
    // shares it or adds a second.
    ASSERT_NE(getZoomCacheLevel(fresh, base), nullptr);
    auto r = base;
    r.deviceMatrix[0] = c.m0 * s, r.deviceMatrix[1] = c.m1 * s, r.deviceMatrix[3] = c.m3 * s,
    r.deviceMatrix[4] = c.m4 * s;
    // Entry 6 is the x translation, which must not influence the key.
    r.deviceMatrix[6] += 500;  // panned
    ASSERT_NE(getZoomCacheLevel(fresh, r), nullptr);
    EXPECT_EQ(fresh.zoomCache.size(), c.shared ? 1u : 2u) << c.what;
  }
}

TEST_F(PageRaster, LevelWidthsGrowBy1Point5FromTheDisplayWidth) {
  TestSheet sheet(path, 1, false);
  sheet.display = {1920, 1080};
  RNZ::VxRasterRequest r;
  r.imageRect = {0, 0, 5000, 2000};
  r.deviceMatrix[0] = 1, r.deviceMatrix[4] = -1;
  ZoomCacheLevel* level = getZoomCacheLevel(sheet, r);
  const auto& levels = *sheet.zoomCache.begin()->second;
  ASSERT_EQ(levels.size(), 56u);
  EXPECT_EQ(levels[0].width, 1920u);
  // The widths run 1920, 2880, 4320, 6480. The image is 5001 pixels wide, so the fourth level is
  // the first that is not narrower.
  EXPECT_EQ(level, &levels[3]);
  EXPECT_EQ(level->width, 6480u);
  // A small image uses the display-wide level; an odd width is made even.
  r.imageRect = {0, 0, 100, 40};
  EXPECT_EQ(getZoomCacheLevel(sheet, r), &levels[0]);
  r.imageRect = {0, 0, 2500, 1000};
  EXPECT_EQ(getZoomCacheLevel(sheet, r)->width, 2880u);
}

TEST_F(PageRaster, DarkDisplaysRenderOnInvertedPaperAndTheSheetKeepsItsOwn) {
  const struct {
    std::uint32_t paper, rendered;
  } cases[] = {{0xFFFFFFFF, 0xFF000000}, {0xFFFEFFFF, 0xFF010000}};
  // Inversion works on each colour byte and leaves alpha: 0xFFFEFFFF becomes 0xFF010000. The
  // second paper shows that the result is computed and not simply set to black.
  for (const auto& c : cases) {
    TestSheet sheet(path, 1, false);
    sheet.paperColor = c.paper;
    // A black background is what makes the display count as dark.
    sheet.backgroundColor[0] = sheet.backgroundColor[1] = sheet.backgroundColor[2] = 0.0;
    auto request = pageRequest(sheet, 20);
    Pixels p = road(sheet, request);
    ASSERT_TRUE(p.data);
    EXPECT_EQ(sheet.paperColor, c.paper);
    // Paper and ink together account for the whole picture, so no pixel of the uninverted paper
    // remains.
    EXPECT_EQ(p.count(c.rendered) + p.count(kInk), std::size_t(p.width) * p.height);
    EXPECT_GT(p.count(c.rendered), 0u);
    // With per-pixel inversion asked for (fourth byte), the paper stays as it is.
    sheet.drawContext.bytes[3] = 1;
    Pixels kept = road(sheet, request);
    EXPECT_GT(kept.count(c.paper), 0u);
  }
}

TEST_F(PageRaster, AsyncSettingChoosesTheControllerOrTheZoomCache) {
  const struct {
    short async;
    bool viaController;
  } cases[] = {{0, false}, {1, true}};
  for (const auto& c : cases) {
    resbuf v = vxrbShort(c.async);
    ASSERT_EQ(vxedSetVar(u"PDFRENDERASYNC", &v), VXED_NORMAL);
    // The sheet has a controller in both cases, so the variable alone decides the road. The
    // controller's groups and the zoom cache entries show which one was taken.
    TestSheet sheet(path, 1);
    TestOwner owner(&sheet);
    Pixels p = road(sheet, pageRequest(sheet, 30), &owner);
    ASSERT_TRUE(p.data);
    EXPECT_EQ(sheet.controller->groups().size(), c.viaController ? 1u : 0u) << c.async;
    EXPECT_EQ(sheet.zoomCache.size(), c.viaController ? 0u : 1u) << c.async;
  }
}

TEST(ZoomCacheResample, TheDarkestPixelOfEachBlockWinsSoHairlinesSurvive) {
  ZoomCacheLevel level;
  level.width = 8, level.height = 8, level.paperColor = 0xFFFFFFFF;
  auto store = std::make_unique<OrpaImageCacheImp>();
  std::uint32_t* px = store->create(8, 8, 0xFFFFFFFF);
  for (int y = 0; y < 8; ++y) px[y * 8 + 5] = 0xFF000000;  // a one-pixel vertical line
  px[2 * 8 + 0] = 0xFF808080;                              // a grey dot
  px[3 * 8 + 1] = 0xFF404040;                              // a darker one in the same block
  // Pixels are written between create and finish; a store that is not finished refuses to be read.
  store->finish(8, 8);
  level.store = std::move(store);

  RNZ::VxRasterRequest r;  // the whole 8 x 8 level shown at 4 x 4 pixels
  r.imageRect = {0, 0, 3, 3};
  r.visibleRect = r.imageRect;
  // These fields are set by hand because the request does not pass through sizeRasterRequest here.
  r.width = 4, r.height = 4, r.stride = 16;
  std::unique_ptr<std::uint32_t[]> out(resampleMinLuminance(level, r));
  ASSERT_TRUE(out);
  // Each output pixel stands for a 2 x 2 block. The line in column 5 falls into output column 5 /
  // 2 = 2 in all four rows. The two grey dots share the block at column 0, row 1, where 0x404040
  // wins over 0x808080.
  for (int y = 0; y < 4; ++y) EXPECT_EQ(out[y * 4 + 2], 0xFF000000u) << "row " << y;
  EXPECT_EQ(out[1 * 4 + 0], 0xFF404040u);
  EXPECT_EQ(out[0 * 4 + 0], 0xFFFFFFFFu);
}

TEST(ZoomCacheStores, ReadsStayInsideTheRegionAndTheStore) {
  OrpaImageCacheImp store;
  ASSERT_NE(store.create(4, 3, 7), nullptr);
  EXPECT_FALSE(store.beginRead(2, 2, 0, 0, 4, 3)) << "not finished yet";
  store.finish(4, 3);
  // The arguments are width, height, left and top, then the store's size: 2 + 3 = 5 passes the 4
  // columns, and in the next check 2 + 2 = 4 passes the 3 rows.
  EXPECT_FALSE(store.beginRead(3, 1, 2, 0, 4, 3)) << "columns past the edge";
  EXPECT_FALSE(store.beginRead(1, 2, 0, 2, 4, 3)) << "rows past the edge";
  EXPECT_FALSE(store.beginRead(0, 1, 0, 0, 4, 3)) << "empty region";
  // This region ends exactly at the store's right and bottom edges, 2 + 2 = 4 and 1 + 2 = 3, and
  // is accepted.
  ASSERT_TRUE(store.beginRead(2, 2, 2, 1, 4, 3));
  std::uint32_t row[8] = {};
  EXPECT_TRUE(store.readRow(reinterpret_cast<std::uint8_t*>(row), sizeof row));  // copies 2 pixels only
  EXPECT_EQ(row[0], 7u);
  EXPECT_EQ(row[2], 0u);
  EXPECT_TRUE(store.readRow(reinterpret_cast<std::uint8_t*>(row), sizeof row));
  // The region has two rows, so a third read fails.
  EXPECT_FALSE(store.readRow(reinterpret_cast<std::uint8_t*>(row), sizeof row));
}

TEST(RenderVariables, CachesFollowTheirVariables) {
  short v = 0;
  ASSERT_TRUE(pdfRenderCacheLimitCache().shortValue(v));
  EXPECT_EQ(v, 128);
  resbuf one = vxrbShort(1);
  vxedSetVar(u"PDFRENDERCACHELIMIT", &one);
  ASSERT_TRUE(pdfRenderCacheLimitCache().shortValue(v));
  EXPECT_EQ(v, 1);
  destroyPdfRenderVariableCaches();
  resbuf two = vxrbShort(2);
  vxedSetVar(u"PDFRENDERCACHELIMIT", &two);  // no cache listens now
  // The call builds a new cache after the destruction, and it must pick up the current value 2,
  // not the 1 seen earlier.
  ASSERT_TRUE(pdfRenderCacheLimitCache().shortValue(v));
  EXPECT_EQ(v, 2);
  // The variables outlive this test, so they go back to their defaults for the tests that follow.
  VxRxVariablesDictionary::get()->resetToDefaults();
}

}  // namespace

namespace {

using namespace UnderlayTest;

TEST_F(PageRaster, ColourAdjustmentMakesPaperTransparentAndInvertsLightnessOnDarkDisplays) {
  TestSheet sheet(path, 1, false);
  sheet.backgroundColor[0] = sheet.backgroundColor[1] = sheet.backgroundColor[2] = 0.0;
  sheet.layerAlpha = 200;
  const std::uint32_t grey = 0xFF333333;  // lightness 0.2
  const struct {
    const char* what;
    std::uint8_t perPixel;
    std::uint32_t paper;
    std::uint32_t expectGrey;
  } cases[] = {
      // Byte 3 clear: the paper is inverted (white paper shows as black) and made transparent.
      {"inverted paper", 0, 0xFF000000, 0xC8333333},
      // Byte 3 set: the paper stays; a pixel of lightness 0.2 is shown with lightness 0.88.
      {"per-pixel inversion", 1, 0xFFFFFFFF, 0xC8E0E0E0},
  };
  for (const auto& c : cases) {
    // The sheet's colour stays white even in the case whose pixels have black paper, so the
    // adjustment has to work out the inverted paper itself and leave the field as it was.
    sheet.paperColor = 0xFFFFFFFF;
    sheet.drawContext.bytes[3] = c.perPixel;
    std::uint32_t px[4] = {c.paper, grey, c.paper, grey};
    // The layer's alpha of 200 becomes the top byte 0xC8 of the grey pixels, while paper gets
    // alpha 0. Lightness 0.88 gives 0.88 * 255 = 224.4, stored as 0xE0.
    adjustRasterColors(sheet, px, 2, 2, false, nullptr);
    EXPECT_EQ(px[0], 0x00FFFFFFu) << c.what;
    EXPECT_EQ(px[1], c.expectGrey) << c.what;
    EXPECT_EQ(sheet.paperColor, 0xFFFFFFFFu) << c.what;
  }
  // A plot exchanges red and blue and never yields the description's key colour.
  PdfRasterImageDescription d;
  d.colorKind = 2;
  d.colorBytes[0] = 0x56, d.colorBytes[1] = 0x34, d.colorBytes[2] = 0x12;  // key 0x123456
  sheet.layerAlpha = 255;
  sheet.drawContext.bytes[3] = 0;
  std::uint32_t plot[2] = {0xFF563412, 0xFF010203};
  // Exchanging red and blue turns 0xFF563412 into 0xFF123456, which is the key, so it is moved by
  // one to 0xFF123457. The second pixel becomes 0xFF030201, misses the key and needs no such step.
  adjustRasterColors(sheet, plot, 2, 1, true, &d);
  EXPECT_EQ(plot[0], 0xFF123457u);
  EXPECT_EQ(plot[1], 0xFF030201u);
}

}  // namespace
