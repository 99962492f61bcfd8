// The import pipeline: one import of one PDF page once the caller has chosen what and where.
// It verifies and opens the document, builds the page-to-drawing transform, runs the converter
// and its clean-up passes, zooms to the result and reports the usage event. Also the entry
// points that the frame's core service and its exported import call (declared by the frame, in
// frame/vxtvq_commands.h).
#pragma once

#include <cstdint>
#include <vector>

#include "common/vx_string.h"
#include "db/vxdb_object.h"
#include "ge/vxge_extents.h"
#include "ge/vxge_point.h"
#include "ky_pdf_to_krt.h"
#include "pal/pal_resource.h"
#include "vxtvq/vxtvq_core_services.h"
#include "vxtvq_commands.h"

class VxCipUtil;

// What one import reports to its caller.
struct PdfImportResult {
  std::vector<VxDbObjectId> ids;  // the entities created, after the passes
  bool invalidPage = false;       // page 0 or beyond the document's page count
  bool hadImages = false;         // the page held raster images
  bool rasterOnly = false;        // only raster content was found
  bool cancelled = false;         // the user broke off the import; the drawing is as it was
  int imagesNotFitted = 0;        // raster images left out because they did not fit in memory
};

// Where and how one page is placed: scale along the page's axes, insertion point, rotation
// (radians) about the normal.
struct PdfImportPlacement {
  double scaleX = 1.0, scaleY = 1.0;
  VxGePoint3d insertionPoint;
  double rotation = 0.0;
  VxGeVector3d normal{0, 0, 1};
};

// What the caller adds to the placement: the sub-area (drawing space, empty for the whole page)
// and the PDF layers not to import. A sub-area cut into several parts keeps only what crosses
// one of the parts (drawing space; empty: the boundary alone decides).
struct PdfImportScope {
  std::vector<VxGePoint3d> subAreaBoundary;
  std::vector<std::vector<VxGePoint3d>> subAreaParts;
  std::vector<VxString> hiddenLayerNames;
};

// The whole import of one page. Verification or opening failures leave the result empty with
// no flag set; a page out of range sets invalidPage. The module's current PDF file is released
// on every return.
void importPdfPage(PdfImportResult& result, bool fromUnderlay, const VxString& path, uint32_t page,
                   const PdfImportPlacement& placement, const PdfImportScope& scope,
                   const VxRxResourceInstance& resources, VxCipUtil* usage,
                   KyPdfToKrt::ImportOptions options);

// The import on an open document: nothing (no usage event) for a null document or a scale of
// 0. Appends created ids to result.ids; the flags take the converter's. The import runs as one
// transaction of the working drawing: a cancelled import is undone whole (no ids).
void importPdfPageCore(PdfImportResult& result, bool fromUnderlay, VxPdf::PDFDoc* document, uint32_t page,
                       const PdfImportPlacement& placement, const PdfImportScope& scope, VxCipUtil* usage,
                       KyPdfToKrt::ImportOptions options, const VxRxResourceInstance& resources);

// True when NOMUTT cannot be read or is 0: the import's optional messages are printed only then.
bool canPrintMessages();

// Shows the extents, 15 % larger, in the current view; false only when the minimum exceeds the
// maximum in all three coordinates.
bool zoomToImportedExtents(const VxDbExtents& extents);

// World to display coordinates and back, in place; false (point unchanged) when refused.
bool wcsToDcs(VxGePoint3d& point);
bool dcsToWcs(VxGePoint3d& point);
