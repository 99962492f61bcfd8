// A PDF sheet and an owner draw over whatever PDF engine is current, for the underlay tests and
// benchmarks: the sheet opens the page with its own document, visibility and layers, and owns
// a render controller for the same page; the owner draw counts its invalidations.
#pragma once

#include <chrono>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "pdf_raster_sheet.h"
#include "pdf_render_controller.h"

class EngineSheet : public PdfRasterSheet {
public:
  EngineSheet(const std::u16string& path, std::uint32_t pageNumber, bool withController = true) {
    document = VxPdf::openPDFDocument(path, std::u16string());
    if (document) document->getPage(page, static_cast<int>(pageNumber));
    if (page) {
      VxPdf::PDFRect box;
      page->getCropBox(box);
      pageLeft = box.getLeft(), pageBottom = box.getBottom(), pageRight = box.getRight(),
      pageTop = box.getTop();
      document->getVisibility(visibility);
      page->getLayers(layers);
    }
    if (withController) controller = std::make_unique<PdfRenderController>(path, u"", pageNumber);
  }
  ~EngineSheet() override {
    controller.reset();  // no worker serves it once this returns, before the sheet's engine objects go
    layers.clear();
    visibility.reset();
    page.reset();
    document.reset();
  }
  VxPdf::PDFDoc* pdfDocument() const override { return document.get(); }
  VxPdf::PDFPage* pdfPage() const override { return page.get(); }
  VxPdf::PDFLayerVisibility* pdfVisibility() const override { return visibility.get(); }
  const std::vector<std::unique_ptr<VxPdf::PDFLayer>>& pdfPageLayers() const override { return layers; }
  PdfRenderController* renderController() const override { return controller.get(); }
  std::pair<int, int> displaySize() const override { return display; }

  std::unique_ptr<VxPdf::PDFDoc> document;
  std::unique_ptr<VxPdf::PDFPage> page;
  std::unique_ptr<VxPdf::PDFLayerVisibility> visibility;
  std::vector<std::unique_ptr<VxPdf::PDFLayer>> layers;
  std::unique_ptr<PdfRenderController> controller;
  std::pair<int, int> display{1920, 1080};
};

class CountingOwner : public PdfRenderOwner {
public:
  explicit CountingOwner(PdfRasterSheet* sheet) : m_sheet(sheet) {}
  PdfRasterSheet* rasterSheet() const override { return m_sheet; }
  bool invalidateScreenArea() override {
    invalidations.push_back(std::chrono::steady_clock::now());
    return true;
  }
  std::vector<std::chrono::steady_clock::time_point> invalidations;

private:
  PdfRasterSheet* m_sheet;
};

// A request for the whole page, as its rotation shows it, at zoom pixels per inch, its top left
// at (ox, oy).
inline RNZ::VxRasterRequest pageRequest(const PdfRasterSheet& sheet, double zoom, int ox = 0, int oy = 0) {
  RNZ::VxRasterRequest r;
  double wIn = (sheet.pageRight - sheet.pageLeft) / 72.0, hIn = (sheet.pageTop - sheet.pageBottom) / 72.0;
  if (VxPdf::PDFPage* page = sheet.pdfPage()) {
    // A page turned a quarter shows its box the other way round.
    VxPdf::PDFMatrix turn;
    page->getPageMatrix(turn, false);
    if (std::fabs(turn.a) < 0.5) std::swap(wIn, hIn);
  }
  const int W = static_cast<int>(zoom * wIn), H = static_cast<int>(zoom * hIn);
  r.imageRect = {ox, oy, ox + W, oy + H};
  r.visibleRect = r.imageRect;
  r.corners[0] = {ox, oy + H, 0};
  r.corners[1] = {ox, oy, 0};
  r.corners[2] = {ox + W, oy, 0};
  r.corners[3] = {ox + W, oy + H, 0};
  const double f = sheet.precisionFactor;
  // Rows as the printer toolkit writes them: the image's x direction, its y direction, then the
  // translation.
  const double m[9] = {zoom / f, 0, 0, 0, -zoom / f, 0, double(ox), oy + zoom * hIn, 1};
  std::copy(m, m + 9, r.deviceMatrix);
  return r;
}
