// Page unit scale: inches per PDF unit from the user unit, unless the page's measure records
// say otherwise; uniform later records win in model space when the first is only inches or mm.
#include "pdf_page_scale.h"

#include <cmath>

#include "rx/vxrx_variables.h"

bool isMSpaceActive() {
  return vxrxModelSpaceActive();
}

double pdfPageUnitScaleFrom(double userUnit, const std::vector<VxPdf::PDFMeasure>& measures,
                            bool modelSpaceActive) {
  const double u = userUnit * (1.0 / 72.0);
  if (measures.empty() || !measures[0].valid) return u;
  const double f = measures[0].scale;
  if (measures.size() < 2 || !modelSpaceActive) return f;

  // Walk from the second record up to and including the first whose scale differs from it.
  const double second = measures[1].scale;
  bool uniform = true;
  for (std::size_t i = 1; i < measures.size(); ++i) {
    if (!measures[i].valid) return u;
    if (measures[i].scale != second) {
      uniform = false;
      break;
    }
  }
  const bool firstIsPlainUnits = std::fabs(f - u) < 0.0001 || std::fabs(f - u * 25.4) < 0.0001;
  return firstIsPlainUnits && uniform ? second : f;
}

std::optional<double> getPdfPageUnitScale(const VxPdf::PDFPage* page) {
  if (!page) return std::nullopt;
  std::vector<VxPdf::PDFMeasure> measures;
  page->getMeasures(measures);
  // The host is asked about model space only when the records make it matter.
  const bool modelSpace = measures.size() >= 2 && measures[0].valid && isMSpaceActive();
  return pdfPageUnitScaleFrom(page->userUnit(), measures, modelSpace);
}
