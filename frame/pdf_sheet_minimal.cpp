// The minimal PDF underlay sheet: its page, opened with the remembered password.
#include "frame/pdf_sheet_minimal.h"

#include "frame/pdf_document_access.h"

VexoPdfSheet::VexoPdfSheet(std::shared_ptr<RNZ::CKyPrinterToolkit> toolkit, std::uint32_t pageNumber,
                           const VxString& path)
    : m_toolkit(std::move(toolkit)), m_pageNumber(pageNumber) {
  m_document = vxdbOpenVerifiedPdfFile(path);
  if (m_document) m_document->getPage(m_page, static_cast<int>(pageNumber));
}

VexoPdfSheet::~VexoPdfSheet() {
  m_page.reset();
  m_document.reset();
}

VxString VexoPdfSheet::sheetName() const { return VxString::format(u"%u", m_pageNumber); }

Vexo::ErrorStatus VexoPdfSheet::createEmptyBitmap(VxTvqMarkupCoreServices::PdfPageImage& out, int, int,
                                                  VxPdf::PDFPage*) {
  out.reset();
  return Vexo::eNoThumbnail;
}
