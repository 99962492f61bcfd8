// The PDF underlay sheet: its page's box, layers and thumbnail, the page's conversion into
// the stream the toolkit draws, and its draw.
#include "vexo_pdf_sheet.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>

#include "db/vxdb_underlay.h"
#include "ed/vxed_view.h"
#include "file_conversion_cache.h"
#include "gs/vxgi_viewport_draw.h"
#include "ky_pdf_to_n3r.h"
#include "pdf_document_access.h"
#include "pdf_page_rasterizer.h"
#include "pdf_render_controller.h"
#include "pdf_sheet_owner_draw.h"
#include "printer/ky_printer_toolkit.h"

namespace {

// Resource texts: the pseudo layers of the page's extras and of its own content, and the
// placeholder of a draw that cannot show the page.
constexpr unsigned kTextExtrasLayer = 324;
constexpr unsigned kTextContentLayer = 325;
constexpr unsigned kTextPlaceholder = 341;

VxString pdfText(unsigned id) {
  VxString text;
  text.loadString(VxRxResourceInstance(pdfResourceModule()), id);
  return text;
}

// The content pseudo layer's name, loaded once for the module's life.
const VxString& contentLayerName() {
  static VxString name;
  if (name.isEmpty()) name = pdfText(kTextContentLayer);
  return name;
}

std::unique_ptr<FileConversionCache> g_conversionCache;

}  // namespace

// Created on first use, and again when asked for after releasePdfConversionCache. A reference
// obtained earlier dangles once the cache is released, so callers should not keep one.
FileConversionCache& pdfConversionCache() {
  if (!g_conversionCache) g_conversionCache = std::make_unique<FileConversionCache>();
  return *g_conversionCache;
}

void releasePdfConversionCache() {
  g_conversionCache.reset();
}

// The leading :: picks the free function of the same name; without it the method would call itself
// without end.
VxPdf::PDFMatrix VexoPdfSheet::pageRotationMatrix(const VxPdf::PDFPage& page) {
  return ::pageRotationMatrix(page);
}

// A document or page that does not open does not throw: the constructor returns early with m_page
// null, and makePdfUnderlaySheet then asks hasPage and drops the sheet. The render controller and
// the layer list are set up only once there is a page.
VexoPdfSheet::VexoPdfSheet(std::shared_ptr<RNZ::CKyPrinterToolkit> toolkit, std::uint32_t pageNumber,
                           const VxString& path)
    : VexoTvqSheet(std::move(toolkit), pageNumber, nullptr),
      m_pdfPath(path),
      m_pageNumber(pageNumber),
      m_layers(pdfText(kTextExtrasLayer), contentLayerName()) {
  m_document = vxdbOpenVerifiedPdfFile(path);
  if (!m_document) return;
  m_document->getPage(m_page, static_cast<int>(pageNumber));
  if (!m_page) return;
  m_renderController =
      std::make_unique<PdfRenderController>(path.str(), rememberedPdfPassword().str(), pageNumber);
  m_document->getVisibility(m_visibility);
  m_page->getLayers(m_pageLayers);
  m_layers.setPage(m_page->extrasCount() != 0, m_pageLayers.size());
}

// The owner draws were built with a reference to this sheet, so they are detached before anything
// they could reach is gone. The page's layers and the page are released before the document they
// came from.
VexoPdfSheet::~VexoPdfSheet() {
  for (PdfSheetOwnerDraw* ownerDraw : m_ownerDraws) ownerDraw->detach();
  m_ownerDraws.clear();
  zoomCache.clear();
  m_renderController.reset();
  m_visibility.reset();
  m_pageLayers.clear();
  m_page.reset();
  m_document.reset();
}

VxString VexoPdfSheet::sheetName() const {
  return VxString::format(u"%u", m_pageNumber);
}

Vexo::ErrorStatus VexoPdfSheet::getThumbnail(const void*& bitmap) const {
  bitmap = nullptr;
  // The flag is cleared before the attempt, so a page that fails to render is not tried again and
  // later calls return eNoThumbnail.
  if (m_thumbnailToFetch) {
    m_thumbnailToFetch = false;
    VxTvqMarkupCoreServices::PdfPageImage image;
    // The stored pointer shares ownership with the image but points at its pixel data, so the
    // bitmap handed out lives as long as m_thumbnail does.
    if (createEmptyBitmap(image, 170, 0, m_page.get()) == kBitmapOk && image)
      m_thumbnail = std::shared_ptr<void>(image, const_cast<std::uint8_t*>(image->data()));
  }
  if (!m_thumbnail) return Vexo::eNoThumbnail;
  bitmap = m_thumbnail.get();
  return Vexo::eOk;
}

// Worked out on the first successful call and then reused. A failure is not remembered, so the
// next call computes again. loadDisplayList depends on the box, scales and precision factor set
// here.
Vexo::ErrorStatus VexoPdfSheet::sheetExtents(VxGePoint2d& minimum, VxGePoint2d& maximum) const {
  if (!m_extentsKnown) {
    if (!m_page) return Vexo::eInvalidInput;
    // The raster side reads the box and scales from the sheet; they are fixed from here on.
    auto& self = const_cast<VexoPdfSheet&>(*this);
    VxPdf::PDFRect crop;
    m_page->getCropBox(crop);
    double left = crop.getLeft(), bottom = crop.getBottom(), right = crop.getRight(), top = crop.getTop();
    // PDF user space has 72 units to the inch, so a 612 x 792 page with a user unit of 1 measures
    // 8.5 x 11.
    double scaleX = m_page->userUnit() / 72.0, scaleY = scaleX, originX = 0, originY = 0;
    std::vector<VxPdf::PDFMeasure> measures;
    m_page->getMeasures(measures);
    // Only the first measure counts. When valid, its scale replaces the one from the user unit
    // instead of multiplying it, and serves both axes unless it has a separate y scale.
    if (!measures.empty() && measures.front().valid) {
      const VxPdf::PDFMeasure& m = measures.front();
      scaleX = scaleY = m.scale;
      if (m.hasYScale) scaleY = m.yScale;
      if (m.hasOrigin) originX = m.originX, originY = m.originY;
    }
    const VxPdf::PDFMatrix R = pageRotationMatrix(*m_page);
    double x1 = left, y1 = bottom, x2 = right, y2 = top;
    // Rotation can swap the corners, so only the absolute differences are used below. The scales
    // apply after the rotation, to the sides as the page is seen.
    R.Mult(x1, y1);
    R.Mult(x2, y2);
    const double w = std::abs(x1 - x2) * scaleX, h = std::abs(y1 - y2) * scaleY;
    // A page without area has no extents: nothing below divides by its sides.
    if (!std::isfinite(w) || !std::isfinite(h) || !(std::abs(w) > 0) || !(std::abs(h) > 0) ||
        !std::isfinite(originX) || !std::isfinite(originY))
      return Vexo::eInvalidInput;
    const double m = std::max(std::abs(w), std::abs(h));
    std::uint32_t factor = 100000;
    // Lowers the factor until the longer side fits a signed 32-bit integer in stream units. A side
    // of 11 gives 1,100,000 and keeps 100000; a side of 50,000 would give 5,000,000,000, so the
    // factor drops to 10000.
    for (double v = m * factor; v > 2147483647.0 && factor > 0; v /= 10) factor /= 10;
    // A side too long even for a factor of 1 ends the loop at 0, and the factor is divided by
    // below.
    if (factor == 0) factor = 1;

    self.pageLeft = left, self.pageBottom = bottom, self.pageRight = right, self.pageTop = top;
    self.unitScaleX = scaleX, self.unitScaleY = scaleY;
    self.precisionFactor = factor;
    m_originX = originX, m_originY = originY;
    // The measure origin is carried by the sheet matrix alone (the stream starts at 0, 0), and
    // the extents are where the matrix puts the stream: the frame, the clip and the page agree.
    m_extentsMin = VxGePoint2d(originX, originY);
    m_extentsMax = VxGePoint2d(originX + std::abs(w), originY + std::abs(h));
    m_sheetMatrix = VxGeMatrix3d();
    // Takes stream units back to sheet units: with a factor of 100000, a stream x of 850000
    // becomes 8.5 before the origin is added.
    const double s = 1.0 / factor;
    m_sheetMatrix.entry[0][0] = m_sheetMatrix.entry[1][1] = m_sheetMatrix.entry[2][2] = s;
    m_sheetMatrix.entry[0][3] = originX;
    m_sheetMatrix.entry[1][3] = originY;
    m_extentsKnown = true;
  }
  minimum = m_extentsMin;
  maximum = m_extentsMax;
  return Vexo::eOk;
}

std::pair<int, int> VexoPdfSheet::displaySize() const {
  int width = 0, height = 0;
  vxedGetViewportWindowSize(width, height);
  return {width, height};
}

// The fade colour arrives as RGB but the host function takes its target in HSL, hence the
// conversion. The result overwrites rgb.
void VexoPdfSheet::adjustUnderlayColor(double rgb[3], const double background[3], const double fadeColor[3],
                                       const PdfSheetDrawContext& context) const {
  VxDbUnderlayDrawContext host;
  host.contrast = context.bytes[0];
  host.fade = context.bytes[1];
  host.monochrome = context.bytes[2];
  host.adjustForBackground = context.bytes[3];
  double targetHsl[3];
  vxdbConvertRgbToHsl(fadeColor, targetHsl);
  VxDbUnderlayHost::getAdjustedColor(rgb, rgb, background, targetHsl, host);
}

// Converts the page if that is not done yet, then opens the result in the toolkit.
// m_displayListLoaded is set only at the very end, so a failed open is tried again on the next
// call, while a failed conversion is remembered in m_conversionError.
void VexoPdfSheet::loadDisplayList() {
  if (m_displayListLoaded || !m_document || !m_page || !m_toolkit) return;
  if (m_n3rPath.isEmpty()) {
    // A conversion that failed is not tried again by this sheet object.
    if (!m_conversionError.empty()) return;
    VxGePoint2d lo, hi;
    // Called for its side effect as much as its status: it fills in the box, scales and precision
    // factor copied into the conversion below.
    if (sheetExtents(lo, hi) != Vexo::eOk) {
      m_conversionError = "the page has no area";
      return;
    }
    PdfPageConversion c;
    c.pdfPath = m_pdfPath;
    c.pageNumber = m_pageNumber;
    c.left = pageLeft, c.bottom = pageBottom, c.right = pageRight, c.top = pageTop;
    c.unitScaleX = unitScaleX, c.unitScaleY = unitScaleY;
    c.precisionFactor = precisionFactor;
    c.hasPageExtras = m_layers.hasPageExtras();
    c.drawLayerName = m_drawLayerName;
    if (convertPdfPageToN3r(pdfConversionCache(), *m_document, c) != kPdfConversionOk) {
      m_conversionError = c.error.empty() ? std::string("the page was not converted") : c.error;
      return;
    }
    m_n3rPath = c.n3rPath;
    m_drawLayerName = c.drawLayerName;
    std::copy(c.averageVectorColor, c.averageVectorColor + 3, averageVectorColor);
    paperColor = c.paperColor;
  }
  // The path may come from an earlier call, so the file is checked again before the toolkit is
  // given it.
  if (!std::ifstream(m_n3rPath.toUtf8(), std::ios::binary)) return;
  if (m_toolkit->openPackage(m_n3rPath.c_str(), nullptr) < 0) return;
  // The converted page is sheet 1 of its own package, whatever its number in the PDF; m_pageNumber
  // keeps that one. newOwnerDraw passes m_sheetNumber on, so the display list has to be loaded
  // before an owner draw is made.
  m_sheetNumber = 1;
  m_toolkit->setRasterCallbacks(1, pdfRasterRequestCallback, pdfPlotRasterRequestCallback, freeRasterResult);
  m_openStatus = m_toolkit->openSheet(1, 0, 0);
  m_opened = true;
  m_layerCount = -1;
  if (m_openStatus < 0) return;
  mostlyRaster = isMostlyRasterPage(*m_page);
  m_displayListLoaded = true;
}

Vexo::ErrorStatus VexoPdfSheet::draw(const void*, VxGiViewportDraw* viewportDraw,
                                     const VxDbUnderlayDrawContext& context) {
  if (!viewportDraw) return Vexo::eInvalidInput;
  // An aborted regeneration is no error, and returning here spares the conversion.
  if (viewportDraw->regenAbort()) return Vexo::eOk;
  VxGiContext* giContext = viewportDraw->context();
  // Without a context or a display object the page itself is not drawn: its frame and a
  // placeholder text stand in, which needs only the extents and no conversion.
  if (!giContext || !giContext->displayObject()) {
    VxGePoint2d lo, hi;
    const Vexo::ErrorStatus es = sheetExtents(lo, hi);
    if (es != Vexo::eOk) return es;
    return drawFrameText(pdfText(kTextPlaceholder), viewportDraw, lo, hi, true);
  }
  // Reports no status; whatever state it leaves, the base class draw below decides the result.
  loadDisplayList();
  m_plotting = giContext->isPlotGeneration();
  return VexoTvqSheet::draw(nullptr, viewportDraw, context);
}

int VexoPdfSheet::layerCount() const {
  return static_cast<int>(m_layers.layerCount());
}

Vexo::ErrorStatus VexoPdfSheet::layerAt(int index, VxUnderlayLayer& layer) const {
  // The document is dereferenced in the call below, so a sheet without one has no valid index. The
  // caller's layer is written only on success.
  if (!m_document) return Vexo::eIndexOutOfRange;
  PdfSheetLayerEntry entry;
  const Vexo::ErrorStatus es = m_layers.layerAt(index, *m_document, m_pageLayers, entry);
  if (es != Vexo::eOk) return es;
  layer.setName(entry.name);
  layer.setState(entry.on ? VxUnderlayLayer::kOn : VxUnderlayLayer::kOff);
  return Vexo::eOk;
}

DrawableOwnerDraw* VexoPdfSheet::newOwnerDraw(const int deviceRect[4], const VxGeMatrix3d& modelTransform,
                                              const VxGeMatrix3d& worldToDevice, unsigned viewportNumber,
                                              const VxDbUnderlayDrawContext& context,
                                              std::vector<int>& clipCounts,
                                              const std::vector<VxGePoint3d>& clipPoints) {
  auto* ownerDraw =
      new PdfSheetOwnerDraw(deviceRect, m_toolkit, m_sheetNumber, modelTransform, m_sheetMatrix,
                            worldToDevice, viewportNumber, context, std::move(clipCounts), clipPoints, *this);
  // A moved-from vector has an unspecified content, so it is cleared to give the caller a definite
  // empty list.
  clipCounts.clear();
  return ownerDraw;
}

// The destructor calls detach on every pointer in this list, so an owner draw that goes first must
// be taken out through removeOwnerDraw. A null is ignored.
void VexoPdfSheet::addOwnerDraw(PdfSheetOwnerDraw* ownerDraw) {
  if (ownerDraw) m_ownerDraws.push_back(ownerDraw);
}

void VexoPdfSheet::removeOwnerDraw(PdfSheetOwnerDraw* ownerDraw) {
  // Removes every occurrence of the pointer, and does nothing when it is not in the list.
  m_ownerDraws.erase(std::remove(m_ownerDraws.begin(), m_ownerDraws.end(), ownerDraw), m_ownerDraws.end());
}
