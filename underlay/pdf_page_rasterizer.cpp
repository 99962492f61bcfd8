// The raster road of a PDF sheet: request sizing, the page-to-pixel transform, direct
// rendering, the zoom-level cache and its darkest-pixel resampling.
#include "pdf_page_rasterizer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "db/vxdb_underlay_layer.h"
#include "pal/pal_files.h"
#include "pdf_render_controller.h"
#include "vxrx_variable_cache.h"

namespace PAL = Brenmoor::Quarnix::PAL;
using RNZ::VxRasterRequest;
using VxPdf::PDFMatrix;

namespace {

constexpr double kPointsPerInch = 72.0;
constexpr double kDeviceDpi = 92.0;

// The mean of the largest and smallest component, which is the lightness of the HSL model. The
// callers treat a background below 0.5 as dark.
double lightness(const double rgb[3]) {
  const double hi = std::max({rgb[0], rgb[1], rgb[2]});
  const double lo = std::min({rgb[0], rgb[1], rgb[2]});
  return (hi + lo) / 2.0;
}

std::uint32_t toByte(double v) {
  // The fraction is cut, not rounded: 0.5 gives 127.
  return static_cast<std::uint32_t>(std::trunc(std::clamp(v, 0.0, 1.0) * 255.0));
}

// Puts the sheet's paper colour back however the request ends.
class PaperColorGuard {
public:
  // The colour is saved when the guard is made, so the guard has to be declared before the first
  // change to paperColor.
  explicit PaperColorGuard(PdfRasterSheet& sheet) : m_sheet(sheet), m_paper(sheet.paperColor) {}
  ~PaperColorGuard() { m_sheet.paperColor = m_paper; }
  PaperColorGuard(const PaperColorGuard&) = delete;
  PaperColorGuard& operator=(const PaperColorGuard&) = delete;

private:
  PdfRasterSheet& m_sheet;
  std::uint32_t m_paper;
};

std::uint8_t luminance(std::uint32_t c) {
  const double r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
  // The weights add up to 1 and the 0.5 rounds to nearest, so white gives 255 and the result fits
  // a byte. Alpha plays no part.
  return static_cast<std::uint8_t>(std::trunc(0.587 * g + 0.299 * r + 0.114 * b + 0.5));
}

double cornerDistance(const RNZ::VxRasterCorner& a, const RNZ::VxRasterCorner& b) {
  return std::hypot(double(b.x) - a.x, double(b.y) - a.y);
}

// trunc(v) as an index in [lo, hi]; NaN gives lo.
std::int64_t clampIndex(double v, std::int64_t lo, std::int64_t hi) {
  // Both limits are tested before the cast, since converting a double outside the integer's range
  // is undefined.
  if (!(v > double(lo))) return lo;
  if (v >= double(hi)) return hi;
  return static_cast<std::int64_t>(v);
}

bool layersEqual(const std::vector<std::uint8_t>& stored, const std::vector<bool>& layers) {
  // A different number of layers counts as a difference, and it keeps the loop below inside both
  // lists.
  if (stored.size() != layers.size()) return false;
  for (size_t i = 0; i < layers.size(); ++i)
    if ((stored[i] != 0) != layers[i]) return false;
  return true;
}

// The sum of width x height of the page's visible, counted images (the mostly-raster estimate).
std::uint64_t countVisibleImagePixels(PdfRasterSheet& sheet) {
  VxPdf::PDFPage* page = sheet.pdfPage();
  if (!page) return 0;
  // The products are summed in 64 bits: a single 50,000 x 50,000 image has 2,500,000,000 pixels,
  // more than a signed 32-bit integer holds. Negative sizes count as 0.
  std::uint64_t sum = 0;
  VxPdf::PdfElementCallbacks callbacks;
  callbacks.onImage = [&sum](VxPdf::PDFImage* image) {
    if (image->isVisible() && !image->isExcluded())
      sum +=
          std::uint64_t(std::max(image->pixelWidth(), 0)) * std::uint64_t(std::max(image->pixelHeight(), 0));
    return true;
  };
  page->processElements(callbacks, sheet.pdfVisibility());
  return sum;
}

}  // namespace

bool ZoomCacheKeyLess::operator()(const ZoomCacheKey& a, const ZoomCacheKey& b) const {
  // The map needs a strict, consistent order, so keys are compared exactly here. Matching within a
  // tolerance is done by the scan in getZoomCacheLevel.
  return std::lexicographical_compare(a.m, a.m + 4, b.m, b.m + 4);
}

PdfRasterSheet::PdfRasterSheet() = default;
PdfRasterSheet::~PdfRasterSheet() = default;

PDFMatrix pageRotationMatrix(const VxPdf::PDFPage& page) {
  return VxPdf::rotationMatrix(page.rotation());
}

bool sizeRasterRequest(VxRasterRequest& request, const PdfRasterImageDescription* description,
                       bool plotting) {
  const double scale = plotting && description ? description->scale : 1.0;
  // Written as a negated comparison so that NaN is refused along with zero and negative scales.
  if (!(scale > 0.0) || !std::isfinite(scale)) return false;
  // The subtraction is done in 64 bits because the difference of two 32-bit coordinates may not
  // fit in 32.
  const std::int64_t dx = std::int64_t(request.visibleRect.x2) - request.visibleRect.x1;
  const std::int64_t dy = std::int64_t(request.visibleRect.y2) - request.visibleRect.y1;
  if (dx <= 0 || dy <= 0) return false;
  // The rectangle's ends are both inside it, hence the + 1: 0 to 99 gives 100 pixels, and at a
  // plot scale of 2 trunc(49.5) + 1 = 50.
  const double w = std::trunc(double(dx) / scale) + 1.0, h = std::trunc(double(dy) / scale) + 1.0;
  if (w > 0x7FFFFFFF || h > 0x7FFFFFFF) return false;
  const std::uint64_t width = std::uint64_t(w), height = std::uint64_t(h);
  const std::uint64_t stride = rasterStride(width);
  // The request is written only after this last check, so a refused request keeps its old size
  // fields.
  if (stride * height > kMaxRasterRequestBytes) return false;
  request.width = static_cast<std::uint32_t>(width);
  request.height = static_cast<std::uint32_t>(height);
  request.stride = static_cast<std::uint32_t>(stride);
  request.padded = stride > width * 4;
  return true;
}

PDFMatrix computePixelTransform(const PdfRasterSheet& sheet, const VxRasterRequest& request,
                                const PdfRasterImageDescription* description, bool plotting) {
  const double* m = request.deviceMatrix;
  const double ux = m[0], uy = m[1], vx = m[3], vy = m[4];
  const double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
  // An axis of length 0 cannot be normalised by the divisions further down, so a fixed matrix is
  // returned instead.
  if (lu == 0.0 || lv == 0.0) return {0, 0, 0, 1, 0, 0};
  double ax = 1.0, ay = 1.0;
  // The longer axis gets the ratio of the lengths and the other keeps 1: lengths 2 and 1 give ax =
  // 2 and ay = 1. Lengths closer than 1e-6 count as equal.
  if (std::fabs(lu - lv) >= 1e-6) {
    if (lu > lv)
      ax = lu / lv;
    else
      ay = lv / lu;
  }
  const double s = plotting && description && description->scale > 0.0 ? description->scale : 1.0;

  // The page box as the image shows it: rotated by the page's rotation.
  const PDFMatrix rotation = sheet.pdfPage() ? pageRotationMatrix(*sheet.pdfPage()) : PDFMatrix();
  double bx[4] = {sheet.pageLeft, sheet.pageLeft, sheet.pageRight, sheet.pageRight};
  double by[4] = {sheet.pageBottom, sheet.pageTop, sheet.pageTop, sheet.pageBottom};
  double rminX = 1e15, rmaxX = -1e15, rminY = 1e15, rmaxY = -1e15;
  // All four corners are turned, as any of them may become an extreme of the rotated box.
  for (int i = 0; i < 4; ++i) {
    double x = bx[i], y = by[i];
    rotation.Mult(x, y);
    rminX = std::min(rminX, x), rmaxX = std::max(rmaxX, x), rminY = std::min(rminY, y),
    rmaxY = std::max(rmaxY, y);
  }
  double L, P;
  // The scale is measured along the longer image axis: L is that side's length in pixels and P the
  // matching page side in inches, stretched by the ratio above. Equal lengths use the first axis.
  if (lu < lv) {
    L = cornerDistance(request.corners[0], request.corners[1]);
    P = (rmaxY - rminY) / kPointsPerInch * ay;
  } else {
    L = cornerDistance(request.corners[0], request.corners[3]);
    P = (rmaxX - rminX) / kPointsPerInch * ax;
  }
  // This catches an empty page box and NaN before the division by P.
  if (!(P > 0.0)) return {0, 0, 0, 1, 0, 0};
  const double k = (std::trunc(L) + 1.0) / (P * kDeviceDpi) / s;

  // Page space, rotated, in the image's device directions, at k x 92 / 72 pixels per point.
  const PDFMatrix R(ux / lu * ax, uy / lu * ax, vx / lv * ay, vy / lv * ay, 0, 0);
  // The 92 cancels out. For a side with L = 917 and 612 points, P is 8.5, k is 918 / 782 = 1.174
  // and K is 918 / 612 = 1.5 pixels per point.
  const double K = k * kDeviceDpi / kPointsPerInch;
  // The page's own rotation acts first, then the image's directions, then the scale.
  const PDFMatrix G = PDFMatrix::scale(K, K) * R * rotation;
  double minX = 1e15, maxX = -1e15, minY = 1e15, maxY = -1e15;
  for (int i = 0; i < 4; ++i) {
    double x = bx[i], y = by[i];
    G.Mult(x, y);
    minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
  }
  const RNZ::VxRasterRect& img = request.imageRect;
  const RNZ::VxRasterRect& vis = request.visibleRect;
  double fx = 0.0, fy = 0.0;
  // The share of the image that lies before the visible part: an image from 0 to 1000 seen from
  // 250 gives 0.25. It stays 0 when the image starts inside the visible rectangle.
  if (img.x1 < vis.x1 && img.x2 > img.x1) fx = (double(vis.x1) - img.x1) / (double(img.x2) - img.x1);
  if (img.y1 < vis.y1 && img.y2 > img.y1) fy = (double(vis.y1) - img.y1) / (double(img.y2) - img.y1);
  // The translation acts last and so is in pixels. It moves the drawn box to the origin, then back
  // by the hidden share of its size, which puts the first visible pixel at (0, 0).
  return PDFMatrix::translate(-minX - (maxX - minX) * fx, -minY - (maxY - minY) * fy) * G;
}

bool RasterizePage(PdfRasterSheet& sheet, const VxRasterRequest& request, std::uint32_t* pixels,
                   const PDFMatrix& matrix) {
  VxPdf::PDFPage* page = sheet.pdfPage();
  // A stride below 4 bytes would make a row of no pixels in the render call.
  if (!page || !pixels || request.stride < 4 || request.height == 0) return false;
  std::unique_ptr<VxPdf::PDFPage> extrasPage;
  int extrasPageNumber = 0;
  VxPdf::PDFDoc* document = sheet.pdfDocument();
  if (sheet.hideContent) {
    if (!document) return false;
    // The page that stands in for the real one goes after the last, for example as number 13 of a
    // 12-page document, so the existing pages keep their numbers. The limit keeps the + 1 within
    // an int.
    extrasPageNumber = static_cast<int>(std::min<std::uint32_t>(document->pageCount(), INT32_MAX - 1)) + 1;
    VxPdf::PDFRect media;
    page->getMediaBox(media);
    extrasPage = document->insertPage(extrasPageNumber, media);
    if (!extrasPage) return false;
    // The new page has the real page's media box but none of its content, so the render below
    // shows just the copied extras.
    if (sheet.showExtras) {
      const int n = page->extrasCount();
      for (int i = 0; i < n; ++i)
        if (auto extra = page->getExtra(i)) extrasPage->addExtra(*extra);
    }
    page = extrasPage.get();
  }
  const int status =
      page->render(pixels, static_cast<int>(request.stride / 4), static_cast<int>(request.height), matrix,
                   request.displayOrder, false, !sheet.showExtras, sheet.pdfVisibility(), {}, {});
  // The status is held back so that the added page is also removed after a failed render. The page
  // object is released before its number is removed from the document.
  if (extrasPage) {
    extrasPage.reset();
    document->removePage(extrasPageNumber);
  }
  return status == VxPdf::kRenderOk;
}

ZoomCacheLevel* getZoomCacheLevel(PdfRasterSheet& sheet, const VxRasterRequest& request) {
  const double* m = request.deviceMatrix;
  ZoomCacheKey key{{m[0], m[1], m[3], m[4]}};
  // Dividing by the first axis's length takes the zoom out of the key: (2, 0, 0, 2) and (5, 0, 0,
  // 5) both become (1, 0, 0, 1) and share one set of levels.
  const double length = std::hypot(m[0], m[1]);
  if (length > 0.0)
    for (double& v : key.m) v /= length;
  ZoomCacheLevels* levels = nullptr;
  for (auto& [k, entry] : sheet.zoomCache) {
    bool same = true;
    // The set is searched one by one because rounding may leave keys of the same view slightly
    // apart, which an exact lookup would miss.
    for (int i = 0; i < 4 && same; ++i) same = std::fabs(k.m[i] - key.m[i]) <= 1e-6;
    if (same) {
      levels = entry.get();
      break;
    }
  }
  if (!levels) {
    auto made = std::make_unique<ZoomCacheLevels>(kZoomCacheLevelCount);
    levels = made.get();
    sheet.zoomCache.emplace(key, std::move(made));
  }
  const RNZ::VxRasterRect& img = request.imageRect;
  const double imageWidth = double(img.x2) - img.x1, imageHeight = double(img.y2) - img.y1;
  ZoomCacheLevel& first = (*levels)[0];
  // The first level's width is the base of all the others. It is fixed at the first request and
  // kept, so later changes of the display size do not shift existing levels.
  if (first.width == 0) {
    auto [w, h] = sheet.displaySize();
    if (w <= 0 || h <= 0) w = 1920, h = 1080;
    const double a = imageWidth > 0.0 ? imageHeight / imageWidth : 1.0;
    double base = w;
    // When the image is taller in proportion than the display, the base is the width at which its
    // height fits: a square image on 1920 x 1080 gives 1079 / 1 + 1 = 1080.
    if (double(h) / w <= a && a > 0.0) base = std::ceil((h - 1) / a + 1);
    first.width = static_cast<std::uint32_t>(std::clamp(base, 1.0, 4294967294.0));
  }
  const double base = first.width;
  const double r = imageWidth + 1.0;
  int k = 0;
  // This picks the smallest power of 1.5 that reaches the image's width: base 1000 and width 2000
  // give 1.71, rounded up to 2, a level 2250 wide. The stored picture is thus shrunk, not
  // enlarged. The limit of 55 is an index, so the list needs at least 56 levels.
  if (base < r) k = static_cast<int>(std::clamp(std::ceil(std::log(r / base) / std::log(1.5)), 0.0, 55.0));
  ZoomCacheLevel& level = (*levels)[k];
  if (level.width == 0) {
    double width = std::min(std::ceil(std::pow(1.5, k) * base), 4294967294.0);
    std::uint32_t w = static_cast<std::uint32_t>(width);
    // Levels above the first get an even width, so 1503 becomes 1504. The cap above is itself
    // even, so the step cannot wrap to 0.
    if (w & 1) ++w;
    level.width = w;
  }
  return &level;
}

bool zoomCacheLevelIsCurrent(const ZoomCacheLevel& level, const PdfRasterSheet& sheet) {
  // A level that was never rendered has no store, and one whose rendering failed has an invalid
  // store. Neither may be read.
  if (!level.store || !level.store->isValid()) return false;
  if (level.paperColor != sheet.paperColor || level.showExtras != sheet.showExtras ||
      level.hideContent != sheet.hideContent)
    return false;
  const std::vector<bool>& layers = sheet.drawContext.layerStates;
  // An empty list of layer states matches whatever the level was rendered with. Otherwise the
  // level must have recorded the same states.
  return layers.empty() || (level.layerStates && layersEqual(*level.layerStates, layers));
}

void renderIntoZoomCacheLevel(ZoomCacheLevel& level, const VxRasterRequest& request, std::uint32_t paper,
                              PdfRasterSheet& sheet, const std::vector<bool>& layers) {
  // A valid store reaching this point is out of date, as the caller has already asked
  // zoomCacheLevelIsCurrent, so it is thrown away and rendered anew.
  if (level.store) {
    if (!level.store->isValid()) return;  // a level whose rendering failed stays failed
    level.store.reset();
  }
  if (!layers.empty()) {
    if (!level.layerStates || level.layerStates->size() != layers.size()) {
      level.layerStates = std::make_unique<std::vector<std::uint8_t>>(layers.begin(), layers.end());
      // Changed layers may show or hide images, so the count of visible image pixels has to be
      // taken again.
      level.recount = true;
    } else {
      for (size_t i = 0; i < layers.size(); ++i)
        if (((*level.layerStates)[i] != 0) != layers[i]) {
          level.recount = true;
          (*level.layerStates)[i] = layers[i] ? 1 : 0;
        }
    }
  }
  const RNZ::VxRasterRect& img = request.imageRect;
  const double imageWidth = double(img.x2) - img.x1, imageHeight = double(img.y2) - img.y1;
  if (!(imageWidth > 0.0) || !(imageHeight > 0.0) || level.width < 2) return;
  // Level pixels per image unit, counted between the first and last pixel: a 1000 x 500 image at
  // level width 2001 gives r = 2 and a height of 1001. A width below 2 would make r zero or less.
  const double r = (double(level.width) - 1.0) / imageWidth;
  const double h = std::trunc(imageHeight * r + 0.5) + 1.0;
  if (h > 4294967295.0) return;
  level.height = static_cast<std::uint32_t>(h);
  const std::uint64_t bytes = std::uint64_t(level.width) * level.height * 4;

  const ZoomCacheLimits& limits = zoomCacheLimits();
  std::unique_ptr<RasterizedPageCacheImp> store;
  if (bytes <= limits.memoryStoreBytes) {
    store = std::make_unique<OrpaImageCacheImp>();
  } else {
    if (level.recount) {
      // The walk over the page's images is left until a store is too big for memory, and its
      // result is kept until the layers change.
      level.recount = false;
      level.visibleImagePixels = sheet.mostlyRaster ? countVisibleImagePixels(sheet) : 0;
    }
    // Both components must differ from 0, so a quarter turn does not count as rotated.
    const bool rotated =
        std::fabs(request.deviceMatrix[0]) > 1e-6 && std::fabs(request.deviceMatrix[1]) > 1e-6;
    if (bytes > limits.fileStoreBytes) return;
    if (level.visibleImagePixels != 0 && (rotated || bytes >= 192000000)) {
      // Rotated renders count three times. With 25,000,000 image pixels the limit is 1028.46 -
      // 522.5 = 505.96, so 200,000,000 bytes pass unrotated (200) but not rotated (600). A count
      // of 0 skips this test.
      const std::uint64_t t = (rotated ? bytes * 3 : bytes) / 1000000;
      if (double(t) >= 1028.46 - double(level.visibleImagePixels) * 20.9 / 1000000.0) return;
    }
    const std::uint64_t available = PAL::Memory::availablePhysical();
    // Dividing before multiplying keeps the product from overflowing. An answer of 0 for the free
    // memory skips the check.
    if (available != 0 && bytes > available / 4 * 3) return;
    store = std::make_unique<MemoryMapFileImp>();
  }
  // The store joins the level before it is filled, so a render that fails leaves an invalid store,
  // which the test at the top uses to stop further tries. The returns above leave no store, so a
  // later request tries again.
  level.store = std::move(store);
  std::uint32_t* pixels = level.store->create(level.width, level.height, paper);
  if (!pixels) return;
  // These recorded settings are what zoomCacheLevelIsCurrent compares with the sheet, so a setting
  // that changes the pixels belongs in both places.
  level.paperColor = paper;
  level.showExtras = sheet.showExtras;
  level.hideContent = sheet.hideContent;

  VxRasterRequest local = request;
  local.width = level.width;
  local.height = level.height;
  local.stride = level.width * 4;
  local.padded = false;
  local.displayOrder = true;
  local.imageRect = {0, 0, std::int32_t(std::min<std::uint32_t>(level.width - 1, INT32_MAX)),
                     std::int32_t(std::min<std::uint32_t>(level.height - 1, INT32_MAX))};
  // With both rectangles equal nothing counts as hidden, and the level receives the whole page
  // whatever part the request shows.
  local.visibleRect = local.imageRect;
  for (int i = 0; i < 4; ++i) {
    // The corners are moved to the image's origin and scaled by r. computePixelTransform takes its
    // scale from their distances, so unscaled corners would draw the page at the request's size.
    local.corners[i].x = static_cast<std::int32_t>(std::clamp(
        std::trunc((double(request.corners[i].x) - img.x1) * r + 0.5), double(INT32_MIN), double(INT32_MAX)));
    local.corners[i].y = static_cast<std::int32_t>(std::clamp(
        std::trunc((double(request.corners[i].y) - img.y1) * r + 0.5), double(INT32_MIN), double(INT32_MAX)));
    local.corners[i].z = 0;
  }
  local.buffer = nullptr;
  const PDFMatrix matrix = computePixelTransform(sheet, local, nullptr, false);
  // Only a successful render marks the store finished, while close runs in both cases.
  if (RasterizePage(sheet, local, pixels, matrix)) level.store->finish(level.width, level.height);
  level.store->close();
}

std::uint32_t* resampleMinLuminance(ZoomCacheLevel& level, const VxRasterRequest& request) {
  if (!level.store || level.width == 0 || level.height == 0 || request.width == 0 || request.height == 0)
    return nullptr;
  const std::uint32_t P = level.paperColor;
  const std::uint64_t strideWords = request.stride / 4;
  if (strideWords < request.width) return nullptr;
  // The buffer starts out filled with the paper colour, so pixels that no stored pixel covers need
  // no further work.
  std::unique_ptr<std::uint32_t[]> out(allocateRasterBuffer(request.height, strideWords, P));
  if (!out) return nullptr;
  const RNZ::VxRasterRect& img = request.imageRect;
  const RNZ::VxRasterRect& vis = request.visibleRect;
  // Request pixels per stored pixel: 0.5 means that two stored pixels fall into one of the output.
  const double sx = (double(img.x2) - img.x1 + 1.0) / level.width;
  const double sy = (double(img.y2) - img.y1 + 1.0) / level.height;
  if (!(sx > 0.0) || !(sy > 0.0)) return nullptr;
  // Offsets before the image's start are clamped to its first pixel; the region never leaves
  // the stored rendering.
  const std::int64_t x0 = clampIndex((double(vis.x1) - img.x1) / sx + 0.5, 0, std::int64_t(level.width) - 1);
  const std::int64_t y0 = clampIndex((double(vis.y1) - img.y1) / sy + 0.5, 0, std::int64_t(level.height) - 1);
  const std::int64_t columns = clampIndex(request.width / sx + 0.5, 1, std::int64_t(level.width) - x0);
  const std::int64_t rows = clampIndex(request.height / sy + 0.5, 1, std::int64_t(level.height) - y0);
  if (!level.store->beginRead(std::uint32_t(columns), std::uint32_t(rows), std::uint32_t(x0),
                              std::uint32_t(y0), level.width, level.height))
    return nullptr;
  std::vector<std::uint32_t> A(size_t(columns), P), B(size_t(columns), P);
  const size_t rowBytes = size_t(columns) * 4;
  std::uint32_t* line = out.get();
  for (std::uint32_t y = 0; y < request.height; ++y, line += strideWords) {
    // The store is read forward, row after row. The first row of an output row goes into A and
    // further ones are merged in from B. This needs at least one stored row per output row, that
    // is sy of 1 or less.
    level.store->readRow(reinterpret_cast<std::uint8_t*>(A.data()), rowBytes);
    // At sy = 0.5, output row 0 takes stored row 0 into A and row 1 through B, and output row 1
    // takes rows 2 and 3. One row's end is the next one's start, so none is skipped or read twice.
    const std::int64_t first = std::int64_t(std::trunc(y / sy + 0.5)) + 1;
    const std::int64_t end = std::min<std::int64_t>(std::int64_t(std::trunc((y + 1) / sy + 0.5)), rows);
    for (std::int64_t s = first; s < end; ++s) {
      if (!level.store->readRow(reinterpret_cast<std::uint8_t*>(B.data()), rowBytes)) break;
      // Any drawn colour beats paper, and among drawn colours the darker wins. Thin lines
      // therefore survive the shrinking, where an average would fade them.
      for (std::int64_t c = 0; c < columns; ++c)
        if (B[c] != P && (A[c] == P || luminance(B[c]) < luminance(A[c]))) A[c] = B[c];
    }
    for (std::uint32_t x = 0; x < request.width; ++x) {
      const std::int64_t c0 = std::int64_t(std::trunc(x / sx + 0.5));
      if (c0 >= columns) break;
      std::uint32_t v = A[c0];
      // The same merge along the row, over the stored columns that fall into output pixel x.
      const std::int64_t cend = std::min<std::int64_t>(std::int64_t(std::trunc((x + 1) / sx + 0.5)), columns);
      for (std::int64_t c = c0 + 1; c < cend; ++c)
        if (A[c] != P && (v == P || luminance(A[c]) < luminance(v))) v = A[c];
      if (v != P) line[x] = v;
    }
  }
  // The caller takes over the buffer, which was allocated as an array.
  return out.release();
}

void adjustRasterColors(PdfRasterSheet& sheet, std::uint32_t* pixels, std::uint32_t perRow,
                        std::uint32_t rows, bool plotting, const PdfRasterImageDescription* d) {
  if (!pixels) return;
  // The byte is a percentage. At 25, a component goes a quarter of the way from the average colour
  // to the background: 0.8 towards 0.0 gives 0.6.
  const double fade = sheet.drawContext.bytes[1] / 100.0;
  double fadeColor[3];
  for (int i = 0; i < 3; ++i)
    fadeColor[i] =
        sheet.averageVectorColor[i] + (sheet.backgroundColor[i] - sheet.averageVectorColor[i]) * fade;
  PaperColorGuard paperGuard(sheet);
  const double L = lightness(sheet.backgroundColor);
  bool invert = false;
  if (!sheet.drawContext.bytes[3]) {
    // The same rule as in processRasterRequest, where the paper was inverted before rendering. The
    // two must agree, or the comparison with paper below finds no empty pixels. White paper
    // 0xFFFFFFFF becomes 0xFF000000.
    if (!plotting && L < 0.5) sheet.paperColor = ~sheet.paperColor | 0xFF000000u;
  } else {
    // With this setting the paper stays as it is, and on a dark background the drawn colours are
    // inverted instead.
    invert = L < 0.5;
  }
  std::uint32_t transparent = 0x00FFFFFF;
  bool hasKey = false;
  if (d && d->colorKind == 1 && d->palette) {
    // The palette has three bytes per entry, red first, so index 5 starts at byte 15. The caller
    // has to give an index inside the palette.
    const std::uint8_t* p = d->palette + std::size_t(d->paletteIndex) * 3;
    transparent = (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
  } else if (d && d->colorKind != 0) {
    transparent =
        (std::uint32_t(d->colorBytes[2]) << 16) | (std::uint32_t(d->colorBytes[1]) << 8) | d->colorBytes[0];
  }
  if (d) hasKey = true;
  const std::uint32_t key = transparent | 0xFF000000u;
  const std::uint32_t paper = sheet.paperColor, alpha = (sheet.layerAlpha & 0xFF) << 24;
  for (std::uint64_t i = 0, n = std::uint64_t(perRow) * rows; i < n; ++i) {
    std::uint32_t& c = pixels[i];
    if (c == paper) {
      // Empty paper becomes the transparent colour with alpha 0 and skips the colour adjustment.
      c = transparent & 0x00FFFFFF;
      continue;
    }
    double rgb[3] = {((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0};
    if (invert) {
      double hsl[3];
      vxdbConvertRgbToHsl(rgb, hsl);
      // Lightness is turned over with an offset: black (0) is capped at 1, and white (1) becomes
      // 0.08, so no colour ends up fully black at this step.
      hsl[2] = std::min(1.08 - hsl[2], 1.0);
      vxdbConvertHslToRgb(hsl, rgb);
    }
    sheet.adjustUnderlayColor(rgb, sheet.backgroundColor, fadeColor, sheet.drawContext);
    std::uint32_t r = toByte(rgb[0]), g = toByte(rgb[1]), b = toByte(rgb[2]);
    if (plotting) std::swap(r, b);
    c = alpha | (r << 16) | (g << 8) | b;
    // A drawn pixel that happens to equal the opaque key colour would be taken for transparent, so
    // its lowest blue bit is flipped.
    if (hasKey && c == key) c ^= 1;
  }
}

bool processRasterRequest(PdfRasterSheet& sheet, VxRasterRequest& request,
                          const PdfRasterImageDescription* description, bool plotting,
                          PdfRenderOwner* owner) {
  if (!request.buffer || !sizeRasterRequest(request, description, plotting)) return false;
  PaperColorGuard paperGuard(sheet);
  // The paper is inverted for a dark background before anything is rendered, so the controller,
  // the cache and the direct render all see the same colour. The guard undoes it on return.
  if (!(sheet.drawContext.bytes[3]) && !plotting && lightness(sheet.backgroundColor) < 0.5)
    sheet.paperColor = ~sheet.paperColor | 0xFF000000u;

  std::uint32_t* pixels = nullptr;
  if (!plotting) {
    short async = 1;
    const bool isShort = pdfRenderAsyncCache().shortValue(async);
    PdfRenderController* controller = sheet.renderController();
    // The background controller is used unless the variable is a short with value 0. A null answer
    // from it leads on to the zoom cache.
    if ((!isShort || async != 0) && controller && owner) pixels = controller->requestRender(*owner, request);
    if (!pixels) {
      if (ZoomCacheLevel* level = getZoomCacheLevel(sheet, request)) {
        if (!zoomCacheLevelIsCurrent(*level, sheet))
          renderIntoZoomCacheLevel(*level, request, sheet.paperColor, sheet, sheet.drawContext.layerStates);
        // The level may still have no usable store, for instance when it was too large. The pixels
        // then stay null and the page is rendered directly below, which is also the one road for
        // plotting.
        if (level->store && level->store->isValid()) pixels = resampleMinLuminance(*level, request);
      }
    }
  }
  if (!pixels) {
    const PDFMatrix matrix = computePixelTransform(sheet, request, description, plotting);
    // The buffer is owned here until the render has succeeded, so a failure frees it and leaves
    // the caller's pointer untouched.
    std::unique_ptr<std::uint32_t[]> direct(
        allocateRasterBuffer(request.height, request.stride / 4, sheet.paperColor));
    if (!direct || !RasterizePage(sheet, request, direct.get(), matrix)) return false;
    pixels = direct.release();
  }
  *request.buffer = pixels;
  return true;
}
