// What the page rasterisation and the background render controller need from a PDF underlay
// sheet and from the owner draws that paint it. The sheet derives from PdfRasterSheet and keeps
// its engine objects and render settings there; each owner draw derives from PdfRenderOwner,
// which holds the render task it waits for. Everything here is used on the user-interface
// thread only; render workers get copies of what they need.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "pdf/pdf_interop.h"
#include "printer/vx_raster_request.h"

class PdfRenderController;
class PdfRenderTask;
struct ZoomCacheLevel;

// The device rectangle no image covers: (0x7FFFFFFF, 0x7FFFFFFF, 0x80000000, 0x80000000).
inline constexpr RNZ::VxRasterRect kEmptyRasterBox{0x7FFFFFFF, 0x7FFFFFFF, INT32_MIN, INT32_MIN};
inline bool isEmptyRasterBox(const RNZ::VxRasterRect& r) {
  return r.x1 == kEmptyRasterBox.x1 && r.y1 == kEmptyRasterBox.y1 && r.x2 == kEmptyRasterBox.x2 &&
         r.y2 == kEmptyRasterBox.y2;
}

// The toolkit's description of a placeholder image being plotted, as far as the rasterisation
// reads it: the plot's scale and the colour that marks the image's transparent pixels.
struct PdfRasterImageDescription {
  double scale = 1.0;
  std::uint32_t colorKind = 0;  // 0 none, 1 palette entry, other: colour bytes
  std::uint32_t paletteIndex = 0;
  const std::uint8_t* palette = nullptr;  // three bytes per entry (kind 1)
  std::uint8_t colorBytes[3] = {};
};

// The copy of the last owner draw's underlay draw context: four bytes (byte 1 is the fade in
// percent, byte 3 asks for per-pixel lightness inversion on dark backgrounds) and the on/off
// states of the underlay's layers in the order of the sheet's layer list (empty: no list).
struct PdfSheetDrawContext {
  std::uint8_t bytes[4] = {};
  std::vector<bool> layerStates;
};

// One view direction's zoom levels (56 of them, widths growing by 1.5).
using ZoomCacheLevels = std::vector<ZoomCacheLevel>;

// The whole linear part of a view matrix, divided by the length of its first row: the zoom
// cache keeps one set of levels per key, so rotation, mirroring and aspect each get their own.
struct ZoomCacheKey {
  double m[4] = {};
};
struct ZoomCacheKeyLess {
  bool operator()(const ZoomCacheKey& a, const ZoomCacheKey& b) const;
};
using ZoomCache = std::map<ZoomCacheKey, std::unique_ptr<ZoomCacheLevels>, ZoomCacheKeyLess>;

class PdfRasterSheet {
public:
  PdfRasterSheet();
  virtual ~PdfRasterSheet();
  PdfRasterSheet(const PdfRasterSheet&) = delete;
  PdfRasterSheet& operator=(const PdfRasterSheet&) = delete;

  // The sheet's engine objects (null when missing) and its page's layers, in engine order.
  virtual VxPdf::PDFDoc* pdfDocument() const = 0;
  virtual VxPdf::PDFPage* pdfPage() const = 0;
  virtual VxPdf::PDFLayerVisibility* pdfVisibility() const = 0;
  virtual const std::vector<std::unique_ptr<VxPdf::PDFLayer>>& pdfPageLayers() const = 0;
  // The sheet's render controller; null when the sheet has none.
  virtual PdfRenderController* renderController() const = 0;
  // The display's size in pixels (width, height), the zoom cache's base level.
  virtual std::pair<int, int> displaySize() const = 0;
  // The host's underlay colour adjustment (fade, contrast, monochrome) of one colour, R, G, B in
  // 0..1, against the background and the fade colour (R, G, B), under the draw context. The
  // sheet forwards to its underlay host; by default the colour stays as it is.
  virtual void adjustUnderlayColor(double rgb[3], const double background[3], const double fadeColor[3],
                                   const PdfSheetDrawContext& context) const {}

  // The page's crop box in PDF units and the page-to-drawing unit scales.
  double pageLeft = 0, pageBottom = 0, pageRight = 0, pageTop = 0;
  double unitScaleX = 1.0 / 72.0, unitScaleY = 1.0 / 72.0;
  std::uint32_t precisionFactor = 100000;
  std::uint32_t paperColor = 0xFFFFFFFF;
  PdfSheetDrawContext drawContext;
  double averageVectorColor[3] = {0, 0, 0};
  double backgroundColor[3] = {1, 1, 1};
  bool showExtras = true;
  bool hideContent = false;
  bool mostlyRaster = false;
  std::uint32_t layerAlpha = 255;
  ZoomCache zoomCache;
};

// The 2x3 matrix of a page's rotation code 0..3 (any other code: identity).
VxPdf::PDFMatrix pageRotationMatrix(const VxPdf::PDFPage& page);

class PdfRenderOwner {
public:
  PdfRenderOwner() = default;
  // Leaves the render task it waits for and the one it shows.
  virtual ~PdfRenderOwner();
  PdfRenderOwner(const PdfRenderOwner&) = delete;
  PdfRenderOwner& operator=(const PdfRenderOwner&) = delete;

  // The sheet this owner draw paints; null once the sheet is gone.
  virtual PdfRasterSheet* rasterSheet() const = 0;
  // Invalidates this owner draw's screen area in every visible viewport that shows it (in a
  // plot preview: its previewImageBox); true when an area was invalidated.
  virtual bool invalidateScreenArea() = 0;

  // Makes task the one this owner draw waits for: leaves the current task's owners and joins
  // the new one's. An empty task leaves only.
  void setRenderTask(std::shared_ptr<PdfRenderTask> task);
  const std::shared_ptr<PdfRenderTask>& renderTask() const { return m_renderTask; }
  // The task whose pixels this owner draw's last answer showed (empty: paper only); a shown
  // task keeps its buffer when the render buffers are trimmed.
  void setShownTask(std::shared_ptr<PdfRenderTask> task);
  const std::shared_ptr<PdfRenderTask>& shownTask() const { return m_shownTask; }

  bool plotPreview = false;
  RNZ::VxRasterRect previewImageBox = kEmptyRasterBox;

private:
  std::shared_ptr<PdfRenderTask> m_renderTask;
  std::shared_ptr<PdfRenderTask> m_shownTask;
};
