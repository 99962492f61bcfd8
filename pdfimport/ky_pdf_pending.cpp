// Interim forms of the converter operations whose full versions come with the path conversion,
// clipping, text and image work: a plain path conversion (runs, rectangles, Bezier arcs and
// splines, fill outlines; no dash chains, triangle strips or clipping), clip paths converted and
// dropped, texts counted but not made, images counted but not extracted. Replace this file
// operation by operation as those land.
#include <algorithm>

#include "ed/vxed_output.h"
#include "pdfimport/ky_pdf_to_krt.h"
#include "pdfimport/pdf_import_messages.h"
#include "pdfimport/pdf_import_settings.h"
#include "pdfimport/pdf_path_geometry.h"

using namespace PDFI;

bool KyPdfToKrt::confirmImageFolder() { return true; }

Vexo::ErrorStatus KyPdfToKrt::saveImageFile(const PDFImage*, VxString&, VxString&) { return Vexo::eFileNotWritten; }

void KyPdfToKrt::createRasterImage(const PDFImage*, const VxString&, const VxString&) {}
