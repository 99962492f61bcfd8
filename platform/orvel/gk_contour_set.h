// GK_Contour_Set: closed contours in window pixels, used as a complex clip. A set is either
// plain (its contours, filled by the even-odd rule) or the intersection of several plain sets
// (what `process` with kIntersect makes): a point is inside when it is inside every part.
// Renderers clip to it; the selection renderer tests against it.
#pragma once

#include <cstdint>
#include <vector>

#include "orvel/gk_counted.h"

struct GK_Point {
  double x = 0.0;
  double y = 0.0;
};

// A point of a contour as the display hands it over (window pixels, z ignored).
struct GK_Point3f {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};

class GK_Contour_Set_Data;
class GK_Contour_Set;

class GK_Contour_Set_Data : public GK_Counted {
public:
  // Operations of `process`.
  enum Operation : int {
    kIntersect = 0,  // the area inside both sets
  };

  // The plain parts of the set; a plain set has one part.
  struct Part {
    std::vector<int> counts;       // points per contour
    std::vector<GK_Point> points;  // all contours one after the other
  };

  const std::vector<Part>& parts() const { return m_parts; }
  // True when the set has no contour with at least three points (it clips everything away).
  bool is_empty() const;
  // Even-odd inside test of every part.
  bool contains(const GK_Point& point) const;
  // Bounding box of the points of all parts (x1 > x2 when there are none).
  void bounds(double& x1, double& y1, double& x2, double& y2) const;
  // A new set combining this one with another; kIntersect is the only operation. Null for an
  // operation it does not know.
  GK_Contour_Set process(int operation, const GK_Contour_Set& other) const;

private:
  friend class GK_Contour_Set;
  std::vector<Part> m_parts;
};

class GK_Contour_Set : public GK_Ref<GK_Contour_Set_Data> {
public:
  GK_Contour_Set() = default;
  GK_Contour_Set(GK_Ref<GK_Contour_Set_Data> data) : GK_Ref<GK_Contour_Set_Data>(std::move(data)) {}
  // count contours, counts[i] points each, taken from points in order. Negative counts count as
  // 0; a contour never reads past the points given (pointCount). `closed` is kept for the
  // caller's form and always true in effect: contours are closed.
  GK_Contour_Set(int count, const int* counts, const GK_Point3f* points, std::size_t pointCount, bool closed);
  GK_Contour_Set(int count, const int* counts, const GK_Point* points, std::size_t pointCount, bool closed);
};
