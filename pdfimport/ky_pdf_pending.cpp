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

int32_t KyPdfToKrt::ProcessTextContent(PDFPage* page) {
  currentLayerName = loadText(kMsgLayerText);
  vxedSetStatusBarProgressMeter(loadText(kMsgProgressText).c_str(), 0, 100);
  PDFRect crop;
  page->getCropBox(crop);
  int32_t count = 0;
  page->processTextContent([&](PDFText* text, int index) {
    if (pollUserBreak()) return false;
    vxedSetStatusBarProgressMeterPos(index);
    double q[8];
    text->getQuad(q);
    const PDFRect box(std::min({q[0], q[2], q[4], q[6]}), std::min({q[1], q[3], q[5], q[7]}),
                      std::max({q[0], q[2], q[4], q[6]}), std::max({q[1], q[3], q[5], q[7]}));
    if (!hasSubAreaWindow && !box.intersects(crop)) return true;
    ++count;
    return true;
  });
  return count;
}

bool KyPdfToKrt::confirmImageFolder() { return true; }

Vexo::ErrorStatus KyPdfToKrt::saveImageFile(const PDFImage*, VxString&, VxString&) { return Vexo::eFileNotWritten; }

void KyPdfToKrt::createRasterImage(const PDFImage*, const VxString&, const VxString&) {}
