// Snap points from the curves' geometry.
#include "entity_snaps.h"

#include <cmath>

#include "db/vxdb_curves.h"

namespace {

// Collects the snap points of one curve for one snap mode. Circles, arcs and ellipses are first
// reduced by conic to a centre, two axis vectors and an angle range, which the centre and quadrant
// modes share. End and middle points go vertex by vertex or segment by segment on polylines and
// through the curve's own parameters otherwise. A geometry query that fails just leaves its point
// out; the result is still eOk.
constexpr double kTwoPi = 6.283185307179586;

// Filling both lists together keeps them in step, one id for each point.
void add(std::vector<VxGePoint3d>& points, std::vector<int>& ids, const VxGePoint3d& p) {
  points.push_back(p);
  ids.push_back(0);
}

// Whether a parameter lies within start..end (both measured on one turn for closed curves).
bool onArc(double a, double start, double end) {
  auto norm = [](double v) {
    v = std::fmod(v, kTwoPi);
    return v < 0 ? v + kTwoPi : v;
  };
  // Measuring from start handles arcs that cross angle 0: from 270 to 90 degrees the span is 180,
  // so 0 lies at 90 and is on the arc, while 180 lies at 270 and is not.
  const double span = norm(end - start), at = norm(a - start);
  // Equal start and end count as a full turn. The small tolerance admits an end angle blurred by
  // rounding.
  return span == 0 || at <= span + 1e-9;
}

// Centre, quadrant points of circles, arcs and ellipses.
bool conic(const VxDbEntity* e, VxGePoint3d& centre, VxGeVector3d& major, VxGeVector3d& minor, double& start,
           double& end, bool& closed) {
  if (auto c = VxDbCircle::cast(e)) {
    centre = c->center();
    const VxGeMatrix3d plane = VxGeMatrix3d::planeToWorld(c->normal());
    major = plane * VxGeVector3d(c->radius(), 0, 0);
    minor = plane * VxGeVector3d(0, c->radius(), 0);
    start = 0, end = kTwoPi, closed = true;
    return true;
  }
  if (auto a = VxDbArc::cast(e)) {
    centre = a->center();
    const VxGeMatrix3d plane = VxGeMatrix3d::planeToWorld(a->normal());
    major = plane * VxGeVector3d(a->radius(), 0, 0);
    minor = plane * VxGeVector3d(0, a->radius(), 0);
    start = a->startAngle(), end = a->endAngle(), closed = false;
    return true;
  }
  if (auto el = VxDbEllipse::cast(e)) {
    centre = el->center();
    // Used without scaling, so these vectors must carry the semi-axis lengths themselves.
    major = el->majorAxis();
    minor = el->minorAxis();
    start = el->startAngle(), end = el->endAngle(), closed = el->isClosed();
    return true;
  }
  return false;
}

}  // namespace

Vexo::ErrorStatus vxEntityOsnapPoints(const VxDbEntity* entity, int snapMode, const VxGePoint3d& pickPoint,
                                      std::vector<VxGePoint3d>& points, std::vector<int>& ids) {
  const VxDbCurve* curve = VxDbCurve::cast(entity);
  if (!entity) return Vexo::eInvalidInput;
  // An entity that is not a curve is no error; it simply adds no points.
  if (!curve) return Vexo::eOk;
  VxGePoint3d centre;
  VxGeVector3d major, minor;
  double start = 0, end = 0;
  bool closed = false;
  const bool isConic = conic(entity, centre, major, minor, start, end, closed);
  const VxDbPolyline* polyline = VxDbPolyline::cast(entity);
  switch (snapMode) {
    case kOsModeEnd: {
      if (polyline) {
        for (unsigned i = 0; i < polyline->numVerts(); ++i) {
          VxGePoint3d p;
          if (polyline->getPointAt(i, p) == Vexo::eOk) add(points, ids, p);
        }
      } else if (!closed) {
        VxGePoint3d p;
        if (curve->getStartPoint(p) == Vexo::eOk) add(points, ids, p);
        if (curve->getEndPoint(p) == Vexo::eOk) add(points, ids, p);
      }
      break;
    }
    case kOsModeMid: {
      if (polyline) {
        // Four vertices make 4 segments when closed and 3 when open. The test for zero keeps n - 1
        // from wrapping.
        const unsigned n = polyline->numVerts(), segments = polyline->isClosed() ? n : (n ? n - 1 : 0);
        for (unsigned i = 0; i < segments; ++i) {
          VxGePoint3d p;
          // Vertex i sits at parameter i, so i + 0.5 falls inside segment i; on a closed polyline
          // of four vertices the last is 3.5.
          if (polyline->getPointAtParam(i + 0.5, p) == Vexo::eOk) add(points, ids, p);
        }
      } else if (!closed) {
        double endParam = 0, length = 0, param = 0;
        VxGePoint3d p;
        // Halves the length and not the parameter, because equal parameter steps on an ellipse
        // cover unequal lengths. The chain stops at the first query that fails.
        if (curve->getEndParam(endParam) == Vexo::eOk &&
            curve->getDistAtParam(endParam, length) == Vexo::eOk &&
            curve->getParamAtDist(length / 2, param) == Vexo::eOk &&
            curve->getPointAtParam(param, p) == Vexo::eOk)
          add(points, ids, p);
      }
      break;
    }
    case kOsModeCen:
      if (isConic) add(points, ids, centre);
      break;
    case kOsModeQuad:
      if (isConic) {
        for (int k = 0; k < 4; ++k) {
          const double a = k * kTwoPi / 4;
          // An open arc offers only the quadrant points it passes through.
          if (!closed && !onArc(a, start, end)) continue;
          // For k = 1 the cosine is practically 0 and the sine 1, which gives the tip of the minor
          // axis.
          add(points, ids, centre + major * std::cos(a) + minor * std::sin(a));
        }
      }
      break;
    case kOsModeNear: {
      VxGePoint3d p;
      if (curve->getClosestPointTo(pickPoint, p) == Vexo::eOk) add(points, ids, p);
      break;
    }
    default:
      break;
  }
  return Vexo::eOk;
}
