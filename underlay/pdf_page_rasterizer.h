// Page rasterisation for the raster callbacks: turns a toolkit raster request into a new
// buffer of the visible part of a PDF page at device resolution, by the background render
// controller, by the zoom-level cache (one rendering of the whole image per 1.5x step of
// width, resampled) or by rendering exactly the requested pixels.
//
// Conventions of a request (RNZ::VxRasterRequest): device pixels with y down, rectangles
// inclusive with (x1, y1) at the top left; corner points 0..3 are the image's bottom left, top
// left, top right and bottom right; the device matrix maps stream units (y up) to device pixels
// as x' = m[0] x + m[1] y + m[2], y' = m[3] x + m[4] y + m[5].
#pragma once

#include <cstdint>

#include "pdf_raster_cache.h"
#include "pdf_raster_sheet.h"

// The largest buffer a request may ask for, in bytes (stride x height).
inline constexpr std::uint64_t kMaxRasterRequestBytes = 0xAA00000;

// Fills the request's width, height, stride and padded flag from its visible rectangle (scaled
// down by the image description's scale when plotting); false when the rectangle is empty or
// inverted or the buffer would exceed kMaxRasterRequestBytes.
bool sizeRasterRequest(RNZ::VxRasterRequest& request, const PdfRasterImageDescription* description,
                       bool plotting);

// Renders the request's visible part: asynchronously through the sheet's render controller
// (PDFRENDERASYNC absent or non-zero, not plotting), else through the zoom cache (not
// plotting), else directly. On success *request.buffer holds a new array (delete[]) and the
// outputs are filled. The sheet's paper colour is inverted for dark displays during the call
// and restored on every way out.
bool processRasterRequest(PdfRasterSheet& sheet, RNZ::VxRasterRequest& request,
                          const PdfRasterImageDescription* description, bool plotting, PdfRenderOwner* owner);

// The matrix from page user space to the pixels of the request's visible rectangle.
VxPdf::PDFMatrix computePixelTransform(const PdfRasterSheet& sheet, const RNZ::VxRasterRequest& request,
                                       const PdfRasterImageDescription* description, bool plotting);

// Renders the sheet's page (or, with hideContent, only its extras) into pixels of the
// request's width (plus padding) and height; true when the engine rendered.
bool RasterizePage(PdfRasterSheet& sheet, const RNZ::VxRasterRequest& request, std::uint32_t* pixels,
                   const VxPdf::PDFMatrix& matrix);

// The zoom level that serves the request: the view's levels (made on first use), the level
// whose width is the first at least the image's width.
ZoomCacheLevel* getZoomCacheLevel(PdfRasterSheet& sheet, const RNZ::VxRasterRequest& request);
// Renders the whole image into the level's new store (memory or file by size); a level whose
// store failed before is left alone, and levels too large for memory or file get no store.
void renderIntoZoomCacheLevel(ZoomCacheLevel& level, const RNZ::VxRasterRequest& request, std::uint32_t paper,
                              PdfRasterSheet& sheet, const std::vector<bool>& layers);
// Adjusts rendered pixels for the display (rows of perRow words): the paper becomes
// transparent, other pixels go through the host's underlay colour adjustment with the sheet's
// fade, lightness inverted on dark backgrounds when the draw context asks for it, and take the
// sheet's layer alpha; plots get red and blue exchanged and never the description's key colour.
void adjustRasterColors(PdfRasterSheet& sheet, std::uint32_t* pixels, std::uint32_t perRow,
                        std::uint32_t rows, bool plotting, const PdfRasterImageDescription* description);

// True when the level holds a rendering made with the sheet's current paper, flags and layers.
bool zoomCacheLevelIsCurrent(const ZoomCacheLevel& level, const PdfRasterSheet& sheet);
// The request's visible part from the level, reduced keeping the darkest non-paper pixel of
// each block; a new array of the request's size (width + padding by height), or null.
std::uint32_t* resampleMinLuminance(ZoomCacheLevel& level, const RNZ::VxRasterRequest& request);
