// A minimal PDF underlay sheet: the page of a PDF file that VexoPdfFile::sheetAt hands out. It
// opens the document with the remembered password and reports whether it has its page; the
// page's conversion, drawing and rendering are not here yet.
#pragma once

#include <cstdint>
#include <memory>

#include "common/vx_status.h"
#include "db/vxdb_underlay_file.h"
#include "pdf/pdf_interop.h"
#include "include/vxtvq/vxtvq_core_services.h"

namespace VxPdf = Brenmoor::Quarnix::PDFInterop;

namespace RNZ {
class CKyPrinterToolkit;
}

class VexoPdfSheet : public VxDbUnderlayItem {
public:
  VexoPdfSheet(std::shared_ptr<RNZ::CKyPrinterToolkit> toolkit, std::uint32_t pageNumber, const VxString& path);
  ~VexoPdfSheet() override;
  // The page number in decimal.
  VxString sheetName() const override;
  bool hasPage() const { return m_page != nullptr; }
  std::uint32_t pageNumber() const { return m_pageNumber; }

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
  std::shared_ptr<RNZ::CKyPrinterToolkit> m_toolkit;
  std::uint32_t m_pageNumber;
  std::unique_ptr<VxPdf::PDFDoc> m_document;
  std::unique_ptr<VxPdf::PDFPage> m_page;  // released before the document
};
