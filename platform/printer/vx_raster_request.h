// VxRasterRequest: the record the printer toolkit hands to a sheet's raster callbacks when it
// meets a placeholder image. The toolkit fills the geometry; a render request's callback fills
// the outputs (the buffer, its width, height, stride and padded flag).
#pragma once

#include <cstdint>

namespace RNZ {

enum VxRasterRequestKind : std::uint32_t {
  kRasterRender = 0,           // render the visible part of the image into a new buffer
  kRasterStoreRectangles = 1,  // remember the image's device geometry (plots)
  kRasterReleaseImages = 2,    // release the images made for plots
};

// One corner of the placeholder image in device pixels; the third value is always 0.
struct VxRasterCorner {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t z = 0;
};

// A device rectangle in pixels, x1/y1 inclusive at the top left, x2/y2 at the bottom right.
struct VxRasterRect {
  std::int32_t x1 = 0;
  std::int32_t y1 = 0;
  std::int32_t x2 = 0;
  std::int32_t y2 = 0;
};

struct VxRasterRequest {
  std::uint32_t kind = kRasterRender;
  // Outputs of a render request; the stride is in bytes.
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t stride = 0;
  VxRasterCorner corners[4];
  VxRasterRect imageRect;    // the whole placeholder image on the device
  VxRasterRect visibleRect;  // the part of it to render
  // From N3R units to device pixels, row by row; the first row is the image's x direction.
  double deviceMatrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  // Receives the rendered buffer: 32-bit words 0xAARRGGBB, rows of `stride` bytes; the toolkit
  // frees it as an array of std::uint32_t.
  std::uint32_t** buffer = nullptr;
  bool padded = false;       // set when the stride is wider than 4 x width
  bool displayOrder = true;  // the PDF engine's byte-order flag: false exchanges red and blue
};

}  // namespace RNZ
