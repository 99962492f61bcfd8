// What the frame's PDF code asks of the PDF underlay sheets: a sheet for a page of an attached
// file, and a page drawn into a bitmap the way a sheet draws its thumbnail. The frame declares
// them and the underlays define them, so the frame includes no underlay header.
#pragma once

#include <cstdint>
#include <memory>

#include "common/vx_string.h"
#include "pdf/pdf_interop.h"
#include "vxtvq/vxtvq_core_services.h"

class VxDbUnderlayItem;
namespace RNZ {
class CKyPrinterToolkit;
}

// The sheet of page pageNumber (1-based) of the PDF at path, drawing with the toolkit; null
// when the document does not give that page.
std::unique_ptr<VxDbUnderlayItem> makePdfUnderlaySheet(std::shared_ptr<RNZ::CKyPrinterToolkit> toolkit,
                                                       std::uint32_t pageNumber, const VxString& path);

// Renders the page into a new 32-bit bitmap `rows` high, its width following the page and
// capped at maxColumns when above 0 (the sheet's page-image rule). True with the bitmap in out;
// false with out empty (no page, no proportions, no memory, or the engine did not render).
bool renderPdfPageBitmap(VxTvqMarkupCoreServices::PdfPageImage& out, int rows, int maxColumns,
                         VxPdf::PDFPage* page);
