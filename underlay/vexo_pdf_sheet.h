// VexoPdfSheet: one page of a PDF file as an underlay sheet. The page is converted once into a
// temporary N3R stream (a placeholder image over the page, the page's paths as outlines) that
// the printer toolkit opens as if it were a TVQ sheet; the sheet's draw, snaps and subentities
// are the TVQ sheet's, and the page's pixels reach the screen through the raster callbacks the
// sheet installs in the toolkit (pdf_sheet_owner_draw.h). Extents are the page as it is shown
// (rotated) in drawing units; the sheet matrix maps the stream's integer units to them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "common/vx_status.h"
#include "pdf/pdf_interop.h"
#include "pdf_raster_sheet.h"
#include "pdf_sheet_layers.h"
#include "vexo_tvq_sheet.h"
#include "vxtvq/vxtvq_core_services.h"

class FileConversionCache;
class PdfSheetOwnerDraw;

class VexoPdfSheet : public VexoTvqSheet, public PdfRasterSheet {
public:
  // Opens the document with the remembered password (no dialog) and takes its page; without
  // them the sheet is incomplete (hasPage false) and its creator drops it.
  VexoPdfSheet(std::shared_ptr<RNZ::CKyPrinterToolkit> toolkit, std::uint32_t pageNumber,
               const VxString& path);
  // Detaches every owner draw still alive; the conversion file stays (deleted at unload).
  ~VexoPdfSheet() override;

  // The page number in decimal.
  VxString sheetName() const override;
  // The page rendered 170 pixels high, made once: eOk, or eNoThumbnail.
  Vexo::ErrorStatus getThumbnail(const void*& bitmap) const override;
  // (0, 0) and the shown page's width and height in drawing units; eOk, or eInvalidInput for a
  // page whose crop box is empty or not finite.
  Vexo::ErrorStatus sheetExtents(VxGePoint2d& minimum, VxGePoint2d& maximum) const override;
  // Converts the page on the first draw, then draws as a TVQ sheet; a draw without a display
  // gets the page's frame and a placeholder text.
  Vexo::ErrorStatus draw(const void* unused, VxGiViewportDraw* viewportDraw,
                         const VxDbUnderlayDrawContext& context) override;
  // The page's optional-content layers, after the pseudo layers of its extras and content.
  int layerCount() const override;
  // eOk; eIndexOutOfRange; eSheetNotOpened when a page layer is asked for and the document
  // has no visibility object.
  Vexo::ErrorStatus layerAt(int index, VxUnderlayLayer& layer) const override;
  // A PdfSheetOwnerDraw registered with this sheet; the clip counts are moved into it.
  DrawableOwnerDraw* newOwnerDraw(const int deviceRect[4], const VxGeMatrix3d& modelTransform,
                                  const VxGeMatrix3d& worldToDevice, unsigned viewportNumber,
                                  const VxDbUnderlayDrawContext& context, std::vector<int>& clipCounts,
                                  const std::vector<VxGePoint3d>& clipPoints) override;

  // PdfRasterSheet.
  VxPdf::PDFDoc* pdfDocument() const override { return m_document.get(); }
  VxPdf::PDFPage* pdfPage() const override { return m_page.get(); }
  VxPdf::PDFLayerVisibility* pdfVisibility() const override { return m_visibility.get(); }
  const std::vector<std::unique_ptr<VxPdf::PDFLayer>>& pdfPageLayers() const override { return m_pageLayers; }
  PdfRenderController* renderController() const override { return m_renderController.get(); }
  std::pair<int, int> displaySize() const override;
  void adjustUnderlayColor(double rgb[3], const double background[3], const double fadeColor[3],
                           const PdfSheetDrawContext& context) const override;

  // Converts the page and opens its stream in the toolkit, once with success; a conversion
  // file that does not open is tried again on the next call without converting again.
  void loadDisplayList();
  bool displayListLoaded() const { return m_displayListLoaded; }
  const VxString& n3rPath() const { return m_n3rPath; }
  const std::string& conversionError() const { return m_conversionError; }

  bool hasPage() const { return m_page != nullptr; }
  std::uint32_t pageNumber() const { return m_pageNumber; }
  const VxString& drawLayerName() const { return m_drawLayerName; }
  bool hasPageExtras() const { return m_layers.hasPageExtras(); }
  bool contentLayerOffered() const { return m_layers.contentLayerOffered(); }
  // The paint is a plot (set by each draw).
  bool plotting() const { return m_plotting; }
  double originX() const { return m_originX; }
  double originY() const { return m_originY; }

  void addOwnerDraw(PdfSheetOwnerDraw* ownerDraw);
  void removeOwnerDraw(PdfSheetOwnerDraw* ownerDraw);
  const std::vector<PdfSheetOwnerDraw*>& ownerDraws() const { return m_ownerDraws; }

  // Results of createEmptyBitmap.
  static constexpr int kBitmapOk = 0;
  static constexpr int kBitmapNotRendered = 2;
  static constexpr int kBitmapNone = Vexo::eNoThumbnail;
  // The most pixels a page image has along either side.
  static constexpr int kMaxBitmapSide = 4096;

  // Renders a page into a new 32-bit device-independent bitmap: a 40-byte BITMAPINFOHEADER
  // (bottom-up rows, 32 bits, no compression) followed by the pixels, one block, white where
  // the page leaves the paper empty. The height is `rows`, the width follows the shown page's
  // proportions, capped at maxColumns when above 0 (the height then shrinks to keep them);
  // neither side passes kMaxBitmapSide, and neither is below 1. kBitmapOk with the bitmap;
  // kBitmapNotRendered when the engine did not render (out then holds nothing); kBitmapNone
  // without a page, for rows below 1, an empty or non-finite crop box or no memory.
  static int createEmptyBitmap(VxTvqMarkupCoreServices::PdfPageImage& out, int rows, int maxColumns,
                               VxPdf::PDFPage* page);

  // The page's rotation as a matrix: quarter turns 0..3 give (1, 0, 0, 1), (0, -1, 1, 0),
  // (-1, 0, 0, -1) and (0, 1, -1, 0), with no translation; any other code the identity.
  static VxPdf::PDFMatrix pageRotationMatrix(const VxPdf::PDFPage& page);

private:
  bool m_displayListLoaded = false;
  std::unique_ptr<VxPdf::PDFDoc> m_document;
  std::unique_ptr<VxPdf::PDFPage> m_page;
  std::unique_ptr<VxPdf::PDFLayerVisibility> m_visibility;
  std::vector<std::unique_ptr<VxPdf::PDFLayer>> m_pageLayers;
  std::unique_ptr<PdfRenderController> m_renderController;
  VxString m_pdfPath;
  VxString m_n3rPath;
  std::string m_conversionError;
  std::uint32_t m_pageNumber;
  mutable PdfSheetLayerTable m_layers;
  VxString m_drawLayerName = u"__DrawLayer";
  mutable double m_originX = 0, m_originY = 0;
  mutable bool m_boxKnown = false;
  bool m_plotting = false;
  std::vector<PdfSheetOwnerDraw*> m_ownerDraws;
};

// The module's record of page-conversion files; made on first use.
FileConversionCache& pdfConversionCache();
// Unload: deletes every conversion file and the record.
void releasePdfConversionCache();
