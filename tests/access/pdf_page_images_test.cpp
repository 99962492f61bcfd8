// The page images of the page listing: both images of every listed page, as bottom-up 32-bit
// bitmaps of the page as it is shown (rotation applied), sized from the page's proportions
// with the width limit and the side cap; pages without proportions get none but are listed.
#include <list>

#include "core_services.h"
#include "pdf_access_fixture.h"
#include "vexo_pdf_sheet.h"

using Services = VxTvqMarkupCoreServices;
using VxTvqCore::VxTvqMarkupCoreServicesImp;

namespace {

struct Bitmap {
  std::int32_t width = 0, height = 0;
  std::uint16_t planes = 0, bits = 0;
  std::uint32_t headerSize = 0, compression = 0;
};

std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

Bitmap headerOf(const std::vector<std::uint8_t>& b) {
  Bitmap h;
  h.headerSize = le32(b, 0);
  h.width = static_cast<std::int32_t>(le32(b, 4));
  h.height = static_cast<std::int32_t>(le32(b, 8));
  h.planes = static_cast<std::uint16_t>(b[12] | (b[13] << 8));
  h.bits = static_cast<std::uint16_t>(b[14] | (b[15] << 8));
  h.compression = le32(b, 16);
  return h;
}

// 'k' black, 'r' red, 'w' white, '?' anything else, of the pixel at (column, row from the bottom).
char colourAt(const std::vector<std::uint8_t>& b, int column, int rowFromBottom) {
  const Bitmap h = headerOf(b);
  const std::size_t at = 40 + (static_cast<std::size_t>(rowFromBottom) * h.width + column) * 4;
  const int blue = b[at], green = b[at + 1], red = b[at + 2];
  if (red < 60 && green < 60 && blue < 60) return 'k';
  if (red > 200 && green < 60 && blue < 60) return 'r';
  if (red > 200 && green > 200 && blue > 200) return 'w';
  return '?';
}

// The colours near the corners: bottom left, bottom right, top left, top right.
std::string corners(const std::vector<std::uint8_t>& b) {
  const Bitmap h = headerOf(b);
  const int in = std::max(1, h.height / 50);
  return {colourAt(b, in, in), colourAt(b, h.width - 1 - in, in), colourAt(b, in, h.height - 1 - in),
          colourAt(b, h.width - 1 - in, h.height - 1 - in)};
}

class PdfPageImages : public PdfAccessTest {
protected:
  VxTvqMarkupCoreServicesImp& services = VxTvqMarkupCoreServicesImp::instance();
  void TearDown() override {
    endPdfEngineSession();
    PdfAccessTest::TearDown();
  }
};

TEST_F(PdfPageImages, EveryListedPageCarriesBothImagesOfThePageAsShown) {
  VxPdf::setCurrentEngine(nullptr);  // MuPDF
  // Each page has a black box at the lower left and a red one at the upper right of its media box.
  const VxString path = VxString::fromUtf8(VX_TEST_BUILD_DIR "/fixtures/pdf/boxes.pdf");
  std::list<Services::PdfPageInfo> pages;
  ASSERT_EQ(services.getPdfPages(pages, path, {0, 100, 0, 0, 0, 40, 0}), 6u);
  const struct {
    const char* name;
    int width1, width2;
    const char* corners;  // bottom left, bottom right, top left, top right
  } want[] = {
      {"crop_box", 144, 57, "kwwr"},  {"rotate_90", 66, 26, "wrkw"}, {"rotate_270", 66, 26, "wkrw"},
      {"user_unit", 150, 60, "kwwr"}, {"measure", 150, 60, "kwwr"},  {"rotate_180_crop", 75, 30, "wwwk"},
  };
  int i = 0;
  for (const Services::PdfPageInfo& p : pages) {
    SCOPED_TRACE(want[i].name);
    ASSERT_NE(p.image1, nullptr);
    ASSERT_NE(p.image2, nullptr);
    const int heights[] = {100, 40};
    const int widths[] = {want[i].width1, want[i].width2};
    int k = 0;
    for (const auto& image : {p.image1, p.image2}) {
      const Bitmap h = headerOf(*image);
      EXPECT_EQ(h.headerSize, 40u);
      EXPECT_EQ(h.width, widths[k]);
      EXPECT_EQ(h.height, heights[k]);
      EXPECT_EQ(h.planes, 1);
      EXPECT_EQ(h.bits, 32);
      EXPECT_EQ(h.compression, 0u);
      EXPECT_EQ(image->size(), static_cast<std::size_t>(h.width) * h.height * 4 + 44);
      ++k;
    }
    // Turned 90 degrees clockwise the lower-left box goes to the top left; 270: the lower right.
    EXPECT_EQ(corners(*p.image1), want[i].corners);
    EXPECT_EQ(corners(*p.image2), want[i].corners);
    ++i;
  }
}

TEST_F(PdfPageImages, SizesFollowThePageTheWidthLimitAndTheSideCap) {
  Fake::FakeDocumentRecord rec = document(5);
  rec.pages[0].cropBox = {0, 0, 842, 595};   // landscape: the thumbnail proportions
  rec.pages[1].cropBox = {0, 0, 300, 200};   // limited by the width limit
  rec.pages[2].cropBox = {0, 0, 100000, 1};  // a sliver: the width is capped, the height stays 1
  rec.pages[3].cropBox = {0, 0, 1, 100000};  // a needle: the height is capped
  rec.pages[4].cropBox = {0, 0, 300, 0};     // no height: no image
  engine.addDocument(u"/d/sizes.pdf", rec);
  const struct {
    const char* name;
    Services::GetPdfPagesSettings settings;
    std::uint32_t page;
    int width, height;  // 0: no image
  } rows[] = {
      {"thumbnail_landscape", {1, 170, 1, 0, 0, 0, 0}, 1, 240, 170},
      {"width_limit_keeps_proportions", {2, 100, 2, 30, 0, 0, 0}, 2, 30, 20},
      {"width_within_limit", {2, 100, 2, 500, 0, 0, 0}, 2, 150, 100},
      {"extreme_width_capped", {3, 100, 3, 0, 0, 0, 0}, 3, VexoPdfSheet::kMaxBitmapSide, 1},
      {"extreme_height_capped", {4, 100000, 4, 0, 0, 0, 0}, 4, 1, VexoPdfSheet::kMaxBitmapSide},
      {"empty_crop_box", {5, 100, 5, 0, 0, 0, 0}, 5, 0, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::list<Services::PdfPageInfo> pages;
    ASSERT_EQ(services.getPdfPages(pages, u"/d/sizes.pdf", row.settings), 1u);  // always listed
    const Services::PdfPageImage& image = pages.front().image1;
    if (row.width == 0) {
      EXPECT_EQ(image, nullptr);
      continue;
    }
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(headerOf(*image).width, row.width);
    EXPECT_EQ(headerOf(*image).height, row.height);
    EXPECT_EQ(image->size(), static_cast<std::size_t>(row.width) * row.height * 4 + 44);
  }
}

TEST_F(PdfPageImages, APageTheEngineCannotRenderIsListedWithoutImages) {
  Fake::FakeDocumentRecord rec = document(2);
  rec.pages[0].renderStatus = VxPdf::kRenderFailed;
  engine.addDocument(u"/d/render.pdf", rec);
  std::list<Services::PdfPageInfo> pages;
  ASSERT_EQ(services.getPdfPages(pages, u"/d/render.pdf", {0, 50, 0, 0, 0, 20, 0}), 2u);
  EXPECT_EQ(pages.front().image1, nullptr);
  EXPECT_EQ(pages.front().image2, nullptr);
  EXPECT_NE(pages.back().image1, nullptr);
  EXPECT_NE(pages.back().image2, nullptr);
}

}  // namespace
