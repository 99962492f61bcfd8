// One sheet of a package as the toolkit paints, picks and measures it: the primitives its N3R
// stream draws (in stream order, with the colour, line weight and layer they were drawn with)
// and its layers with their visibility. Read with the N3R toolkit's read loop from memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "printer/ky_package.h"
#include "printer/ky_provide_primitives.h"

namespace RNZ {

struct KyPrimitive {
  enum Kind { kPolyline, kPolygon, kEllipse, kImage, kText } kind = kPolyline;
  std::uint32_t color = 0xFF000000u;  // 0xAARRGGBB (the stream's B, G, R, A bytes)
  double lineWeight = 0.0;            // N3R units
  int layer = -1;                     // index into the sheet's layers; -1: none
  // Polylines and polygons: the points; polygons may have several contours (counts).
  std::vector<KyIntPoint> points;
  std::vector<int> counts;
  // Ellipses: centre, radii, start and end in 1/65,536 of a turn, tilt likewise.
  KyIntPoint centre;
  std::int32_t major = 0, minor = 0;
  std::int32_t start = 0, end = 65536;
  std::int32_t tilt = 0;
  bool filled = false;
  // Images: corners (min, max), identifier, pixels decoded to 0xAARRGGBB (rows top first),
  // or none for an image the toolkit cannot decode (it paints as a placeholder).
  KyIntPoint corner1, corner2;
  std::int32_t identifier = 0;
  int columns = 0, rows = 0;
  std::vector<std::uint32_t> pixels;
  // Text: the string at the position, the font family, height (N3R units), baseline rotation
  // (1/65,536 of a turn) and width scale (1024 = 1).
  std::u16string text;
  std::string family;
  std::int32_t height = 0;
  std::int32_t rotation = 0;
  std::int32_t widthScale = 1024;
  // Bounds in N3R units.
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
};

struct KyLayer {
  std::u16string name;
  bool visible = true;
};

struct CKyPrinterToolkit::Sheet {
  KyPackageSheet description;
  std::vector<KyPrimitive> primitives;
  std::vector<KyLayer> layers;
  bool hasBounds = false;
  double minX = 0, minY = 0, maxX = 0, maxY = 0;  // of all primitives, N3R units

  int layerIndex(const std::u16string& name) const;
  bool primitiveVisible(const KyPrimitive& primitive) const {
    return primitive.layer < 0 || layers[static_cast<std::size_t>(primitive.layer)].visible;
  }
};

// Largest number of primitives one sheet may hold, and the most memory its primitives (points
// and decoded pixels included) may take: a small stream of well-compressed images must not
// decode into more than this.
inline constexpr std::size_t kKyMaxPrimitives = 4u << 20;
inline constexpr std::uint64_t kKyMaxSheetBytes = 1ull << 30;

// Reads a sheet's N3R stream; a KyResult with the reason in `error` for a stream that is
// damaged, truncated or beyond the limits.
int kyReadSheet(const std::vector<std::uint8_t>& stream, CKyPrinterToolkit::Sheet& sheet, std::string& error);

}  // namespace RNZ
