// Painting a sheet's primitives into a renderer: the mapping from N3R units to window pixels,
// colour adjustment and alpha, and placeholder images through the raster callbacks. Paints,
// markup paints and hit tests all go through kyPaintPrimitive.
#pragma once

#include <cstdint>

#include "ge/vxge_matrix.h"
#include "orvel/gk_renderer.h"
#include "printer/ky_printer_toolkit.h"
#include "printer/ky_sheet.h"

namespace RNZ {

struct KyPaintContext {
  GK_Renderer_Data* renderer = nullptr;
  GK_Font_Engine_Data* fonts = nullptr;
  const GK_Rendition* rendition = nullptr;
  VxGeMatrix3d T;                      // N3R units to window pixels
  KyColorInterface* colors = nullptr;  // null: colours as they stand
  std::uint32_t alpha = 255;           // applied to every colour
  bool imagesAsOutlines = false;       // hit tests: an image is its rectangle
  KyRasterRequestCallback render = nullptr;
  KyPlotRasterCallback plot = nullptr;
  KyFreeRasterResult freeResult = nullptr;
  bool plotting = false;
  bool* plotImagesMade = nullptr;  // set when a plot callback made images
};

// Paints one primitive. Nothing for a primitive that maps to nothing drawable.
void kyPaintPrimitive(const KyPaintContext& context, const KyPrimitive& primitive);

// The window point of an N3R point under T.
GK_Point kyToWindow(const VxGeMatrix3d& T, double x, double y);

}  // namespace RNZ
