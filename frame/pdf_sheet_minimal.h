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

  // Renders a page into a new 32-bit device-independent bitmap of the given height (width
  // from the page, capped at maxColumns when above 0). Not available yet: answers eNoThumbnail
  // and leaves out empty.
  static Vexo::ErrorStatus createEmptyBitmap(VxTvqMarkupCoreServices::PdfPageImage& out, int rows,
                                             int maxColumns, VxPdf::PDFPage* page);

private:
  std::shared_ptr<RNZ::CKyPrinterToolkit> m_toolkit;
  std::uint32_t m_pageNumber;
  std::unique_ptr<VxPdf::PDFDoc> m_document;
  std::unique_ptr<VxPdf::PDFPage> m_page;  // released before the document
};
