// Each shared real PDF through both raster roads with the MuPDF engine: first and last page at
// a small zoom in a panned view, to full detail in the background and through the zoom cache;
// nothing may fail, crash or hang, and the two roads show the same page, its ink in one place.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <thread>

#include "../../support/real_pdfs.h"
#include "pal/pal_thread.h"
#include "pdf_page_rasterizer.h"
#include "rx/vxrx_variables.h"
#include "underlay/engine_sheet.h"

namespace {

namespace fs = std::filesystem;

struct Buffer {
  std::unique_ptr<std::uint32_t[]> data;
  std::uint32_t width = 0, height = 0, rowWords = 0;
};

double agreement(const Buffer& a, const Buffer& b) {
  std::size_t same = 0;
  for (std::uint32_t y = 0; y < a.height; ++y)
    for (std::uint32_t x = 0; x < a.width; ++x) {
      const std::uint32_t p = a.data[std::size_t(y) * a.rowWords + x],
                          q = b.data[std::size_t(y) * b.rowWords + x];
      int d = 0;
      for (int s = 0; s < 24; s += 8) d = std::max(d, std::abs(int((p >> s) & 0xFF) - int((q >> s) & 0xFF)));
      same += d <= 48;
    }
  return double(same) / (double(a.width) * a.height);
}

// Where a picture's ink lies: the bounding box of the pixels that are not paper (empty when none). A page
// drawn in the wrong place, or not at all, moves it, which a mostly white page's agreement hides; the roads'
// different resampling of thin text (the zoom cache keeps it darker) does not.
struct InkBox {
  std::int64_t x1 = INT64_MAX, y1 = INT64_MAX, x2 = -1, y2 = -1;
  bool empty() const { return x2 < 0; }
};
InkBox inkOf(const Buffer& b) {
  InkBox box;
  for (std::uint32_t y = 0; y < b.height; ++y)
    for (std::uint32_t x = 0; x < b.width; ++x) {
      const std::uint32_t p = b.data[std::size_t(y) * b.rowWords + x];
      if (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) >= 3 * 235) continue;
      box.x1 = std::min<std::int64_t>(box.x1, x), box.y1 = std::min<std::int64_t>(box.y1, y);
      box.x2 = std::max<std::int64_t>(box.x2, x), box.y2 = std::max<std::int64_t>(box.y2, y);
    }
  return box;
}

// The first and the last page of one real PDF.
class RealPdfUnderlay : public ::testing::TestWithParam<std::string> {
protected:
  void SetUp() override {
    VxPdf::setCurrentEngine(nullptr);
    VxPdf::Initialize(u"");
  }
  void TearDown() override { VxPdf::Terminate(); }
};

TEST_P(RealPdfUnderlay, FirstAndLastPageShowTheSameThroughBothRoads) {
  const std::string utf8 = RealPdfs::path(GetParam()).string();
  const std::u16string path = VxString::fromUtf8(utf8).str();
  auto doc = VxPdf::openPDFDocument(path, u"");
  // A protected document needs the password flow the sheet is made through.
  if (!doc) GTEST_SKIP() << "protected: " << GetParam();
  const std::uint32_t count = doc->pageCount();
  doc.reset();
  for (std::uint32_t page : {std::uint32_t(1), count}) {
    SCOPED_TRACE(utf8 + " page " + std::to_string(page));
    EngineSheet sheet(path, page);
    ASSERT_TRUE(sheet.page);
    CountingOwner owner(&sheet);
    // Panned, as a view of the drawing seldom has the page at the window's corner.
    RNZ::VxRasterRequest request = pageRequest(sheet, 36, 0, 0);
    ASSERT_TRUE(sizeRasterRequest(request, nullptr, false));

    Buffer background{nullptr, request.width, request.height, request.stride / 4};
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < end) {
      background.data.reset(sheet.controller->requestRender(owner, request));
      ASSERT_TRUE(background.data);
      const auto& task = owner.renderTask();
      if (task && task->priority == kRenderDetail && task->isDone()) break;
      Brenmoor::Quarnix::PAL::getUiDispatcher().runPending();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(owner.renderTask() && owner.renderTask()->isDone()) << "no full detail in time";
    // The detail may have finished after the last answer was made: ask once more.
    background.data.reset(sheet.controller->requestRender(owner, request));
    ASSERT_TRUE(background.data);

    resbuf off = vxrbShort(0);
    vxedSetVar(u"PDFRENDERASYNC", &off);
    std::uint32_t* pixels = nullptr;
    request.buffer = &pixels;
    ASSERT_TRUE(processRasterRequest(sheet, request, nullptr, false, &owner));
    Buffer cached{std::unique_ptr<std::uint32_t[]>(pixels), request.width, request.height,
                  request.stride / 4};
    VxRxVariablesDictionary::get()->resetToDefaults();
    EXPECT_GT(agreement(background, cached), 0.9);
    const InkBox shown = inkOf(background), expected = inkOf(cached);
    ASSERT_EQ(shown.empty(), expected.empty());
    EXPECT_NEAR(shown.x1, expected.x1, 3);
    EXPECT_NEAR(shown.y1, expected.y1, 3);
    EXPECT_NEAR(shown.x2, expected.x2, 3);
    EXPECT_NEAR(shown.y2, expected.y2, 3);
  }
}

VX_INSTANTIATE_FOR_REAL_PDFS(RealPdfUnderlay);

}  // namespace
