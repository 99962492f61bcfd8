// RNZ::KyProvidePrimitives: the sink the printer toolkit hands one primitive of a sheet to (for
// object snaps, subentities and intersections). Coordinates are the sheet's N3R logical units.
#pragma once

#include <cstdint>

namespace RNZ {

struct KyIntPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
};

class KyProvidePrimitives {
public:
  // 0: a polyline or the outline of a polygon or contour: count points as x, y pairs; the
  // rectangle (min, max) is the area of the last pick in the same units (the primitive's own
  // bounds when nothing was picked yet).
  virtual void providePrimitive(std::int32_t count, const std::int32_t* points, const KyIntPoint& rectMin,
                                const KyIntPoint& rectMax) = 0;
  // 1: an elliptical arc: centre, major and minor radius, rotation of the major axis, start
  // and end angles (radians, counter-clockwise, end after start).
  virtual void providePrimitive(std::int32_t centerX, std::int32_t centerY, std::int32_t majorRadius,
                                std::int32_t minorRadius, float rotation, float startAngle,
                                float endAngle) = 0;
  virtual ~KyProvidePrimitives() = default;  // 2
};

}  // namespace RNZ
