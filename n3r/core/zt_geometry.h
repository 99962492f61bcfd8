// Integer stream coordinates of the N3R toolkit (ZT_Logical_Point, ZT_Logical_Box) and the
// point transform that a file applies to them when its heuristics ask for it.
#pragma once

#include <cstdint>

// The point transform: scale, then offset, then a rotation of 0, 90, 180 or 270 degrees.
class ZT_Transform {
public:
  virtual ~ZT_Transform() = default;
  int32_t x_offset = 0;
  int32_t y_offset = 0;
  double x_scale = 1.0;
  double y_scale = 1.0;
  int32_t rotation = 0;
};

class ZT_Logical_Point {
public:
  int32_t x = 0;
  int32_t y = 0;

  bool operator==(const ZT_Logical_Point&) const = default;

  // Maps a point through the transform: trunc(x * scale + offset) per axis, clamped to int32,
  // then rotated about the corner 0x7FFFFFFF. A rotation other than 0, 90, 180 or 270 throws
  // ZT_Result::Internal_Error.
  static ZT_Logical_Point transform(const ZT_Logical_Point& point, const ZT_Transform& transform);
};

class ZT_Logical_Box {
public:
  virtual ~ZT_Logical_Box() = default;
  ZT_Logical_Point min;
  ZT_Logical_Point max;

  bool operator==(const ZT_Logical_Box& o) const { return min == o.min && max == o.max; }
};
