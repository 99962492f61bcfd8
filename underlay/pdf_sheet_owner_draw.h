// PdfSheetOwnerDraw: the TVQ sheet owner draw specialised for PDF pages. Before the toolkit
// paints the page's converted stream it publishes itself as the current owner draw, copies the
// display's background, alpha and colour adjustment into its sheet and switches the stream's
// layers: a paint shows the placeholder image (whose pixels the raster callbacks render) and
// hides the outlines; a pick shows the outlines instead. The raster callbacks below are the
// ones the sheet installs in the toolkit; they act on the owner draw painted last, and do
// nothing when there is none (it was destroyed) or its sheet is gone.
#pragma once

#include <cstdint>
#include <memory>

#include "gs/vxgs_display.h"
#include "imaging/ky_image_services.h"
#include "pdf_raster_sheet.h"
#include "tvq_sheet_owner_draw.h"

class VexoPdfSheet;

// The images a plot's placeholder turned into, at most two kept by the toolkit's description.
struct PdfImageSlots {
  // A copy of the last rendered buffer, waiting to become a slot's image.
  struct PendingBuffer {
    std::unique_ptr<std::uint32_t[]> pixels;
    std::uint32_t width = 0, height = 0, stride = 0;
    bool padded = false;
  };
  // What a slot's image was made for: the description's colour key and the device geometry.
  struct SlotKey {
    std::uint32_t colorKind = 0;
    std::uint16_t paletteIndex = 0;
    std::uint32_t imageId = 0;
    std::uint64_t extent = 0;
    double transform[9] = {};
    bool operator==(const SlotKey&) const = default;
  };

  bool initialised = false;
  // The last kind-1 request's image and visible rectangles, and its corners.
  RNZ::VxRasterRect imageRect, visibleRect;
  RNZ::VxRasterCorner corners[4];
  double imageScale = 1.0;
  double factors[2] = {1.0, 1.0};
  std::uint8_t option = 0;
  int slotIndex = 0;
  RNZ::KyImage* source[2] = {nullptr, nullptr};
  RNZ::KyImage* drawn[2] = {nullptr, nullptr};
  RNZ::KyIntImgServices* services = nullptr;
  SlotKey key[2];
  std::unique_ptr<PendingBuffer> pending;
  // The key and geometry the pending buffer was rendered for.
  SlotKey pendingKey;
};

class PdfSheetOwnerDraw : public TvqSheetOwnerDraw, public PdfRenderOwner {
public:
  // Registers itself with the sheet.
  PdfSheetOwnerDraw(const int deviceRect[4], std::shared_ptr<RNZ::CKyPrinterToolkit> toolkit,
                    std::uint32_t sheetNumber, const VxGeMatrix3d& modelTransform,
                    const VxGeMatrix3d& sheetMatrix, const VxGeMatrix3d& worldToDevice,
                    unsigned viewportNumber, const VxDbUnderlayDrawContext& context,
                    std::vector<int> clipCounts, const std::vector<VxGePoint3d>& clipPoints,
                    VexoPdfSheet& sheet);
  // Leaves its sheet (unless detached) and its render task; no longer the current owner draw.
  ~PdfSheetOwnerDraw() override;

  Vrim::OwnerDraw* clone() const override;
  void draw(GK_Renderer& renderer, VxGsDrawContext& context) override;
  // The paper counts as white and nothing is measured: the page's pixels are adjusted by the
  // raster side.
  int measureColors() override;
  const std::uint64_t* pickMarkers(const int deviceRect[4]) override;
  // Shows the draw layer and hides the outlines for a paint, the other way round for a pick,
  // and carries the reference's layer states into the sheet's pseudo layers and into the
  // page's layer visibility. Returns no iterator: nothing is restored.
  RNZ::KyLayerIterator* applyLayerStates(std::map<std::u16string, std::uint8_t>& saved) override;
  void restoreLayerStates(RNZ::KyLayerIterator*, const std::map<std::u16string, std::uint8_t>&) override {}
  bool setClip(GK_Rendition& rendition, const std::vector<GK_Point3f>& points) override;

  // PdfRenderOwner.
  PdfRasterSheet* rasterSheet() const override;
  bool invalidateScreenArea() override;

  // Whether the display repaints an area when asked (then screen paints may render in the
  // background and show what is ready); the console's display does not.
  static bool displayRepaintsAreas();

  // The sheet is gone: from now on every paint, pick and raster request does nothing.
  void detach() { m_detached = true; }
  bool isDetached() const { return m_detached; }
  bool picking() const { return m_picking; }
  VexoPdfSheet* sheet() const { return m_detached ? nullptr : m_sheet; }
  PdfImageSlots& imageSlots() { return *m_slots; }

  // Empties both slots and the pending buffer.
  static void releaseImageSlots(PdfImageSlots& slots);
  // Makes the current slot's image from the buffer for the description (the buffer is freed).
  static bool createSlotImage(PdfImageSlots& slots, std::uint32_t width, std::uint32_t height,
                              std::uint32_t stride, std::unique_ptr<std::uint32_t[]> buffer,
                              const RNZ::KyImageDescription& description);
  // Copies the request's rendered buffer as the pending buffer; false without memory.
  static bool copyRenderedBuffer(PdfImageSlots& slots, const RNZ::VxRasterRequest& request);

private:
  PdfSheetOwnerDraw(const PdfSheetOwnerDraw& other);

  Vrim::View* m_viewportObject = nullptr;
  VexoPdfSheet* m_sheet;
  VxString m_drawLayerName;
  bool m_picking = false;
  bool m_detached = false;
  std::uint32_t m_layerAlpha = 255;
  std::unique_ptr<PdfImageSlots> m_slots;
};

// The owner draw painted last (null when none is, or it was destroyed).
PdfSheetOwnerDraw* currentPdfOwnerDraw();

// The raster callbacks the sheet installs in the toolkit.
bool pdfRasterRequestCallback(RNZ::VxRasterRequest& request, bool plotting);
RNZ::KyRasterResult* pdfPlotRasterRequestCallback(const RNZ::KyImageDescription& description);
void freeRasterResult(RNZ::KyRasterResult* result);
