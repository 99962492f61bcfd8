// Contour sets: building them from the display's points, the even-odd inside test and the
// intersection of sets (kept as a list of plain parts, which clips exactly).
#include "orvel/gk_contour_set.h"

#include <algorithm>
#include <limits>

namespace {

// Builds contour sets from flat point lists and tests points against the area they enclose. Each
// constructor turns its counts and points into one part through makePart(), which cuts the counts
// so that they never add up to more than the points given; insidePart() walks a part relying on
// that. process() joins sets by appending part lists, with no geometry computed, and contains()
// then asks the parts in turn.
template <class Point>
GK_Contour_Set_Data::Part makePart(int count, const int* counts, const Point* points,
                                   std::size_t pointCount) {
  GK_Contour_Set_Data::Part part;
  std::size_t used = 0;
  for (int i = 0; counts && points && i < count; ++i) {
    std::size_t n = counts[i] > 0 ? static_cast<std::size_t>(counts[i]) : 0;
    // With 6 points and counts {4, 4}, the second contour gets 2 points.
    n = std::min(n, pointCount - used);
    part.counts.push_back(static_cast<int>(n));
    for (std::size_t k = 0; k < n; ++k)
      part.points.push_back(
          GK_Point{static_cast<double>(points[used + k].x), static_cast<double>(points[used + k].y)});
    used += n;
  }
  return part;
}

bool insidePart(const GK_Contour_Set_Data::Part& part, const GK_Point& p) {
  bool inside = false;
  std::size_t start = 0;
  for (int n : part.counts) {
    // j trails i by one and starts at the last point, which closes the contour.
    for (int i = 0, j = n - 1; i < n; j = i++) {
      const GK_Point& a = part.points[start + i];
      const GK_Point& b = part.points[start + j];
      // A ray to the right toggles at each edge it crosses: in the square 0..10, point (5, 5)
      // crosses only the edge at x = 10 and is inside. Level edges fail the first test, so the
      // division never meets a zero divisor.
      if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    start += static_cast<std::size_t>(n);
  }
  return inside;
}

}  // namespace

GK_Contour_Set::GK_Contour_Set(int count, const int* counts, const GK_Point3f* points, std::size_t pointCount,
                               bool)
    : GK_Ref<GK_Contour_Set_Data>(new GK_Contour_Set_Data()) {
  get()->m_parts.push_back(makePart(count, counts, points, pointCount));
}

GK_Contour_Set::GK_Contour_Set(int count, const int* counts, const GK_Point* points, std::size_t pointCount,
                               bool)
    : GK_Ref<GK_Contour_Set_Data>(new GK_Contour_Set_Data()) {
  get()->m_parts.push_back(makePart(count, counts, points, pointCount));
}

bool GK_Contour_Set_Data::is_empty() const {
  // One part without such a contour is enough, as the set is the intersection of its parts.
  for (const Part& part : m_parts)
    if (std::none_of(part.counts.begin(), part.counts.end(), [](int n) { return n >= 3; })) return true;
  return m_parts.empty();
}

bool GK_Contour_Set_Data::contains(const GK_Point& point) const {
  // all_of is true for an empty list, so a set without parts needs this check to contain nothing.
  if (m_parts.empty()) return false;
  return std::all_of(m_parts.begin(), m_parts.end(),
                     [&](const Part& part) { return insidePart(part, point); });
}

// The box can exceed the intersection: parts with x ranges 0..10 and 5..20 give 0..20.
void GK_Contour_Set_Data::bounds(double& x1, double& y1, double& x2, double& y2) const {
  x1 = y1 = std::numeric_limits<double>::max();
  x2 = y2 = std::numeric_limits<double>::lowest();
  for (const Part& part : m_parts)
    for (const GK_Point& p : part.points) {
      x1 = std::min(x1, p.x);
      y1 = std::min(y1, p.y);
      x2 = std::max(x2, p.x);
      y2 = std::max(y2, p.y);
    }
}

GK_Contour_Set GK_Contour_Set_Data::process(int operation, const GK_Contour_Set& other) const {
  if (operation != kIntersect) return GK_Contour_Set();
  GK_Ref<GK_Contour_Set_Data> result(new GK_Contour_Set_Data());
  result->m_parts = m_parts;
  // A null other adds no parts, so the result is a copy of this set.
  if (other) result->m_parts.insert(result->m_parts.end(), other->m_parts.begin(), other->m_parts.end());
  return GK_Contour_Set(result);
}
