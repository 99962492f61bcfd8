// The page unit scale: the factor that turns PDF page coordinates into drawing units, from the
// page's user unit and, when the page carries measure records, from their scales. Used by the
// page listing, the placement jig and the import pipeline.
#pragma once

#include <optional>
#include <vector>

#include "pdf/pdf_interop.h"

// The scale of a page; absent only for a null page. Callers multiply by the value when
// present and by 1.0 otherwise.
std::optional<double> getPdfPageUnitScale(const Brenmoor::Quarnix::PDFInterop::PDFPage* page);

// The same rules on the page's values: user unit, measure records, and whether the host's
// working database has model space active.
double pdfPageUnitScaleFrom(double userUnit,
                            const std::vector<Brenmoor::Quarnix::PDFInterop::PDFMeasure>& measures,
                            bool modelSpaceActive);

// True when the host works in model space: TILEMODE 1, or TILEMODE 0 with CVPORT above 1.
bool isMSpaceActive();
