// Primitives of a sheet as host entities.
#include "subentity_collector.h"

#include <algorithm>
#include <cmath>

namespace {

// Turns the primitives met in a sheet into host entities: polylines or single lines from point
// lists, and circles, arcs or ellipses from centre, radii and angles. Both overloads store into
// m_entity and return at once when it is set, so the first call that yields an entity decides the
// outcome.
constexpr double kTwoPi = 6.283185307179586;

// The angle in 0..2 pi.
double fixangle(double a) {
  // fmod keeps the sign of its argument, so a negative remainder gets a full turn added: -pi/2
  // becomes 3 pi/2.
  a = std::fmod(a, kTwoPi);
  return a < 0 ? a + kTwoPi : a;
}

bool sameAngle(double a, double reference) {
  // The shift puts differences within 1e-6 either side of zero into 0..2e-6; unshifted, -5e-7
  // would wrap to nearly 2 pi. Angles a full turn apart also count as the same.
  return fixangle(a - reference + 1e-6) < 2e-6;
}

}  // namespace

bool SubentityCollector::segmentMeetsRectangle(double ax, double ay, double bx, double by, double loX,
                                               double loY, double hiX, double hiY) {
  // Liang-Barsky: the part of the segment's parameter range 0..1 inside every slab.
  double t0 = 0, t1 = 1;
  const double dx = bx - ax, dy = by - ay;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {ax - loX, hiX - ax, ay - loY, hiY - ay};
  for (int i = 0; i < 4; ++i) {
    // The segment is parallel to this side, so there is nothing to divide by: it is either outside
    // for its whole length or not limited here.
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  // Touching an edge counts. For (0,0)-(10,0) and a rectangle 4..6 by -1..1, t0 becomes 0.4 and t1
  // 0.6, so they meet.
  return true;
}

void SubentityCollector::providePrimitive(std::int32_t count, const std::int32_t* points,
                                          const RNZ::KyIntPoint& rectMin, const RNZ::KyIntPoint& rectMax) {
  if (m_entity || count <= 0 || !points) return;
  if (m_wholePolyline) {
    auto polyline = std::make_unique<VxDbPolyline>(static_cast<unsigned>(count));
    for (std::int32_t i = 0; i < count; ++i)
      polyline->addVertexAt(static_cast<unsigned>(i), VxGePoint2d(points[2 * i], points[2 * i + 1]), 0, -1,
                            -1);
    m_entity = std::move(polyline);
    return;
  }
  const double loX = std::min(rectMin.x, rectMax.x), hiX = std::max(rectMin.x, rectMax.x);
  const double loY = std::min(rectMin.y, rectMax.y), hiY = std::max(rectMin.y, rectMax.y);
  // There is no early exit: of several segments that meet the rectangle, the last is kept. A
  // single point has no segment and yields nothing.
  for (std::int32_t i = 0; i + 1 < count; ++i) {
    const double ax = points[2 * i], ay = points[2 * i + 1], bx = points[2 * i + 2], by = points[2 * i + 3];
    if (segmentMeetsRectangle(ax, ay, bx, by, loX, loY, hiX, hiY))
      m_entity = std::make_unique<VxDbLine>(VxGePoint3d(ax, ay, 0), VxGePoint3d(bx, by, 0));
  }
}

void SubentityCollector::providePrimitive(std::int32_t centerX, std::int32_t centerY,
                                          std::int32_t majorRadius, std::int32_t minorRadius, float rotation,
                                          float startAngle, float endAngle) {
  if (m_entity || majorRadius <= 0 || minorRadius <= 0) return;
  if (!std::isfinite(rotation) || !std::isfinite(startAngle) || !std::isfinite(endAngle)) return;
  double start = startAngle, end = endAngle;
  if (sameAngle(start, 0)) start = 0;
  if (sameAngle(end, 0)) end = 0;
  if (sameAngle(start, kTwoPi)) start = kTwoPi;
  if (sameAngle(end, kTwoPi)) end = kTwoPi;
  const bool full = sameAngle(end, start);
  const VxGePoint3d centre(centerX, centerY, 0);
  const double major = majorRadius, minor = minorRadius, ratio = major / minor;
  // Radii within about one percent make a circle or arc of the major radius: 1000 and 995 give
  // 1.005, hence radius 1000.
  if (std::fabs(ratio - 1) <= 0.01) {
    if (full)
      m_entity = std::make_unique<VxDbCircle>(centre, VxGeVector3d::kZAxis, major);
    else
      m_entity = std::make_unique<VxDbArc>(centre, VxGeVector3d::kZAxis, major, start, end);
    return;
  }
  if (full) start = 0, end = kTwoPi;
  VxGeVector3d axis(std::cos(rotation), std::sin(rotation), 0);
  double radius = major;
  if (minor > major) {
    // The longer half-axis is the minor radius's: the axis turns a quarter and the parameters
    // with it.
    axis = VxGeVector3d(-axis.y, axis.x, 0);
    radius = minor;
    // With radii 50 and 100 the axis gets length 100 and the ratio is 0.5; a start of pi/2 becomes
    // 0, the same point measured from the turned axis.
    start -= kTwoPi / 4, end -= kTwoPi / 4;
  }
  m_entity = std::make_unique<VxDbEllipse>(centre, VxGeVector3d::kZAxis, axis * radius,
                                           ratio <= 1 ? ratio : 1 / ratio, start, end);
}
