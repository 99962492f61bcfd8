// 2D curves: evaluation, bounding boxes, flattening, and intersections (exact for lines and
// circular arcs, by fine flattening with a final snap onto both curves for the others).
#include "ge/vxge_curve2d.h"

#include <algorithm>

// Evaluates 2D curves, boxes them, flattens them into points and finds where two of them meet.
// intersectWith chooses a method from the two kinds: segments and circular arcs are solved by
// formula, and other pairs are flattened by getSamplePoints and tested chord against chord. An
// arc's end is kept at or above its start and may pass 2 pi, so angles are compared after
// reduction to one turn from the start. Tolerances are lengths, and are divided by a segment's
// length before they are compared with its parameters.
double vxgeNormalizeAngle(double a) {
  if (!std::isfinite(a)) return 0;
  a = std::fmod(a, 2 * M_PI);
  if (a < 0) a += 2 * M_PI;
  // A tiny negative remainder such as -1e-17 rounds to exactly 2 pi in the line above; it becomes
  // 0 so the result stays below 2 pi.
  if (a >= 2 * M_PI) a = 0;
  return a;
}

namespace {

// True when angle a (any turn) lies within [start, end] (end >= start, same frame).
bool angleInSweep(double a, double start, double end, double tol = 1e-12) {
  if (end - start >= 2 * M_PI - tol) return true;
  // Measuring from the start handles sweeps that pass 2 pi: for start 3 pi/2 and end 5 pi/2, angle
  // 0 gives d = pi/2, within the sweep of pi.
  double d = vxgeNormalizeAngle(a - start);
  return d <= end - start + tol || d >= 2 * M_PI - tol;
}

// Distance of p from the segment ab (a and b apart).
double segmentDistance(const VxGePoint2d& p, const VxGePoint2d& a, const VxGePoint2d& b) {
  const VxGeVector2d ab = b - a;
  const double t = std::clamp((p - a).dotProduct(ab) / ab.lengthSqrd(), 0.0, 1.0);
  return (a + ab * t).distanceTo(p);
}

// Segment-with-segment intersection; appends the point when they meet (a segment may be a
// single point).
void segmentIntersect(const VxGePoint2d& a, const VxGePoint2d& b, const VxGePoint2d& c, const VxGePoint2d& d,
                      double tol, std::vector<VxGePoint2d>& out) {
  VxGeVector2d r = b - a, s = d - c;
  double den = r.crossProduct(s);
  VxGeVector2d ca = c - a;
  double lr = r.length(), ls = s.length();
  if (lr == 0) {
    // A point: where it lies on the other segment (or on the other point).
    if (ls == 0 ? a.distanceTo(c) <= tol : segmentDistance(a, c, d) <= tol) out.push_back(a);
    return;
  }
  // Scaling by both lengths makes this a test of the angle alone. A zero-length cd also comes this
  // way.
  if (std::fabs(den) <= 1e-14 * lr * ls) {
    // Parallel: collinear overlaps give their end points.
    if (std::fabs(ca.crossProduct(r)) > tol * lr) return;
    // For [0,10] and [5,15] on one line, c at 5 has t = 0.5 and is kept, d at 15 has 1.5 and is
    // not; the second loop then adds b at 10.
    for (const VxGePoint2d* p : {&c, &d}) {
      double t = (*p - a).dotProduct(r) / (lr * lr);
      if (t >= -tol / lr && t <= 1 + tol / lr) out.push_back(*p);
    }
    for (const VxGePoint2d* p : {&a, &b}) {
      if (ls == 0) break;
      double t = (*p - c).dotProduct(s) / (ls * ls);
      // Strictly inside here, so an end shared by both segments is not added a second time.
      if (t > tol / ls && t < 1 - tol / ls) out.push_back(*p);
    }
    return;
  }
  double t = ca.crossProduct(s) / den, u = ca.crossProduct(r) / den;
  // Turns the tolerance from a length into a parameter: 0.01 on a segment of length 10 is 0.001.
  double et = lr > 0 ? tol / lr : 0, eu = ls > 0 ? tol / ls : 0;
  if (t >= -et && t <= 1 + et && u >= -eu && u <= 1 + eu) out.push_back(a + r * t);
}

// Line (infinite) with circle: the parameters t along a + t (b - a); a tangent within tol
// gives one point.
int lineCircle(const VxGePoint2d& a, const VxGePoint2d& b, const VxGePoint2d& c, double r, double tol,
               double t[2]) {
  VxGeVector2d d = b - a;
  double A = d.dotProduct(d);
  if (A == 0) return 0;
  double len = std::sqrt(A);
  double tc = (c - a).dotProduct(d) / A;  // foot of the perpendicular from the centre
  double dist = std::fabs((c - a).crossProduct(d)) / len;
  if (dist > r + tol) return 0;
  // This also catches a line passing just outside the circle, so the root below is taken only of a
  // positive number.
  if (r - dist <= tol * 0.5) {
    t[0] = tc;
    return 1;
  }
  // For a = (0,0), b = (10,0) and a circle of radius 3 about (5,0), tc is 0.5 and half 0.3, so t
  // is 0.2 and 0.8, the points x = 2 and x = 8.
  double half = std::sqrt(r * r - dist * dist) / len;
  t[0] = tc - half, t[1] = tc + half;
  return 2;
}

void dedupe(std::vector<VxGePoint2d>& pts, double tol) {
  std::vector<VxGePoint2d> out;
  for (const auto& p : pts)
    if (std::none_of(out.begin(), out.end(), [&](const VxGePoint2d& q) { return q.distanceTo(p) <= tol; }))
      out.push_back(p);
  pts.swap(out);
}

double curveSize(const VxGeCurve2d& c) {
  VxDbExtents2d e = c.boundBlock();
  return std::max(e.diagonal(), 1e-9);
}

}  // namespace

VxDbExtents2d VxGeCurve2d::boundBlock() const {
  std::vector<VxGePoint2d> pts;
  getSamplePoints(curveSize(*this) * 1e-6, pts);
  VxDbExtents2d e;
  for (const auto& p : pts) e.addPoint(p);
  return e;
}

void VxGeCurve2d::getSamplePoints(double chordTol, std::vector<VxGePoint2d>& out, int maxPoints) const {
  // Recursive subdivision by the midpoint's distance from the chord.
  out.clear();
  double t0 = startParam(), t1 = endParam();
  // Several spans keep a symmetric curve from passing as flat when its midpoint lies on the chord.
  // A unit circle with tolerance 0.01 deviates 0.0192 per span, so each is halved once and 33
  // points result.
  const int spans = 16;
  out.push_back(evalPoint(t0));
  chordTol = std::max(chordTol, 1e-12);
  struct Seg {
    double a, b;
    VxGePoint2d pa, pb;
    int depth;
  };
  for (int s = 0; s < spans; ++s) {
    double a = t0 + (t1 - t0) * s / spans, b = t0 + (t1 - t0) * (s + 1) / spans;
    std::vector<Seg> stack{{a, b, evalPoint(a), evalPoint(b), 0}};
    while (!stack.empty()) {
      Seg g = stack.back();
      stack.pop_back();
      double m = (g.a + g.b) / 2;
      VxGePoint2d pm = evalPoint(m);
      VxGeVector2d chord = g.pb - g.pa;
      double dev = chord.length() > 0 ? std::fabs(chord.crossProduct(pm - g.pa)) / chord.length()
                                      : pm.distanceTo(g.pa);
      if (dev > chordTol && g.depth < 20 && static_cast<int>(out.size() + stack.size()) < maxPoints) {
        // The later half goes on the stack first, so the earlier half is taken first and points
        // come out in parameter order.
        stack.push_back({m, g.b, pm, g.pb, g.depth + 1});
        stack.push_back({g.a, m, g.pa, pm, g.depth + 1});
      } else {
        out.push_back(g.pb);
      }
    }
  }
}

bool VxGeCurve2d::intersectWith(const VxGeCurve2d& other, std::vector<VxGePoint2d>& out,
                                const VxGeTol& tol) const {
  out.clear();
  double t = tol.equalPoint();
  Kind k1 = kind(), k2 = other.kind();
  if (k1 == kLineSeg && k2 == kLineSeg) {
    segmentIntersect(startPoint(), endPoint(), other.startPoint(), other.endPoint(), t, out);
  } else if ((k1 == kLineSeg && k2 == kCircArc) || (k1 == kCircArc && k2 == kLineSeg)) {
    const auto& seg = static_cast<const VxGeLineSeg2d&>(k1 == kLineSeg ? *this : other);
    const auto& arc = static_cast<const VxGeCircArc2d&>(k1 == kLineSeg ? other : *this);
    double ts[2];
    int n = lineCircle(seg.startPoint(), seg.endPoint(), arc.center(), arc.radius(), t, ts);
    double len = seg.length();
    for (int i = 0; i < n; ++i) {
      if (ts[i] < -t / len || ts[i] > 1 + t / len) continue;
      VxGePoint2d p = seg.evalPoint(ts[i]);
      if (arc.isOn(p, t)) out.push_back(p);
    }
  } else if (k1 == kCircArc && k2 == kCircArc) {
    const auto& a = static_cast<const VxGeCircArc2d&>(*this);
    const auto& b = static_cast<const VxGeCircArc2d&>(other);
    VxGeVector2d d = b.center() - a.center();
    double dist = d.length();
    if (dist > 0 && dist <= a.radius() + b.radius() + t && dist >= std::fabs(a.radius() - b.radius()) - t) {
      // x is the distance from a's centre to the common chord, and h is half that chord. Two
      // circles of radius 5 with centres 6 apart give x = 3 and h = 4.
      double x = (dist * dist + a.radius() * a.radius() - b.radius() * b.radius()) / (2 * dist);
      double h2 = a.radius() * a.radius() - x * x;
      double h = h2 > 0 ? std::sqrt(h2) : 0;
      VxGePoint2d base = a.center() + d * (x / dist);
      VxGeVector2d perp = d.perpVector() / dist;
      std::vector<VxGePoint2d> cand{base + perp * h};
      if (h > t) cand.push_back(base - perp * h);
      for (const auto& p : cand)
        if (a.isOn(p, t) && b.isOn(p, t)) out.push_back(p);
    }
  } else {
    // Flatten both finely and intersect the chords.
    double chord = std::min(curveSize(*this), curveSize(other)) * 1e-7;
    std::vector<VxGePoint2d> p1, p2;
    getSamplePoints(chord, p1);
    other.getSamplePoints(chord, p2);
    VxDbExtents2d e2;
    for (const auto& p : p2) e2.addPoint(p);
    for (size_t i = 0; i + 1 < p1.size(); ++i) {
      VxDbExtents2d seg(p1[i], p1[i + 1]);
      if (!seg.overlaps(e2, t + chord)) continue;
      for (size_t j = 0; j + 1 < p2.size(); ++j)
        segmentIntersect(p1[i], p1[i + 1], p2[j], p2[j + 1], std::max(t, chord), out);
    }
  }
  // Neighbouring chords share an end, so a meeting point there can be found twice.
  dedupe(out, std::max(t, 1e-9));
  return !out.empty();
}

VxGeCircArc2d::VxGeCircArc2d(const VxGePoint2d& center, double radius, double startAng, double endAng,
                             const VxGeVector2d& refVec, bool isClockWise)
    : m_center(center), m_radius(radius), m_refAngle(refVec.angle()), m_clockwise(isClockWise) {
  double sweep = endAng - startAng;
  // An end below the start means passing the reference direction: start 3 pi/2 and end pi/2 give a
  // sweep of pi and m_end = 5 pi/2.
  if (sweep < 0) sweep = vxgeNormalizeAngle(sweep);
  if (sweep > 2 * M_PI) sweep = 2 * M_PI;
  m_start = startAng, m_end = startAng + sweep;
}

VxGePoint2d VxGeCircArc2d::evalPoint(double a) const {
  double ang = m_clockwise ? m_refAngle - a : m_refAngle + a;
  return {m_center.x + m_radius * std::cos(ang), m_center.y + m_radius * std::sin(ang)};
}

bool VxGeCircArc2d::isOn(const VxGePoint2d& p, double tol) const {
  if (std::fabs(p.distanceTo(m_center) - m_radius) > tol) return false;
  // The ends are compared by distance, because angleInSweep allows only 1e-12 radians, too little
  // for a point that is off by tol.
  if (isClosed() || p.distanceTo(startPoint()) <= tol || p.distanceTo(endPoint()) <= tol) return true;
  return angleInSweep(paramOf(p), m_start, m_end);
}

double VxGeCircArc2d::paramOf(const VxGePoint2d& p) const {
  double world = std::atan2(p.y - m_center.y, p.x - m_center.x);
  // Undoes evalPoint's mapping. With start 3 pi/2, a point at local angle 0 gets the parameter 2
  // pi.
  double local = vxgeNormalizeAngle(m_clockwise ? m_refAngle - world : world - m_refAngle);
  // Into [m_start, m_start + 2 pi).
  return m_start + vxgeNormalizeAngle(local - m_start);
}

VxDbExtents2d VxGeCircArc2d::boundBlock() const {
  VxDbExtents2d e(startPoint(), endPoint());
  // Apart from its ends, an arc can reach furthest only at the four axis directions. From pi/4 to
  // 3 pi/4 the top is inside, so a unit arc reaches y = 1 and not 0.707.
  for (int q = 0; q < 4; ++q) {
    double world = q * M_PI / 2;
    double local = m_clockwise ? m_refAngle - world : world - m_refAngle;
    if (angleInSweep(local, m_start, m_end))
      e.addPoint({m_center.x + m_radius * std::cos(world), m_center.y + m_radius * std::sin(world)});
  }
  return e;
}

VxGeEllipArc2d::VxGeEllipArc2d(const VxGePoint2d& center, const VxGeVector2d& majorAxis,
                               const VxGeVector2d& minorAxis, double majorRadius, double minorRadius,
                               double startAng, double endAng)
    : m_center(center),
      m_major(majorAxis.normal()),
      m_minor(minorAxis.normal()),
      m_a(majorRadius),
      m_b(minorRadius) {
  double sweep = endAng - startAng;
  if (sweep < 0) sweep = vxgeNormalizeAngle(sweep);
  if (sweep > 2 * M_PI) sweep = 2 * M_PI;
  m_start = startAng, m_end = startAng + sweep;
}

// a is the parameter, not the direction seen from the centre: with radii 2 and 1, a = pi/4 gives
// (1.414, 0.707) along the axes, about 26.6 degrees.
VxGePoint2d VxGeEllipArc2d::evalPoint(double a) const {
  return m_center + m_major * (m_a * std::cos(a)) + m_minor * (m_b * std::sin(a));
}

VxDbExtents2d VxGeEllipArc2d::boundBlock() const {
  VxDbExtents2d e(startPoint(), endPoint());
  // x is extreme where its derivative is zero, at tan a = m_minor.x * m_b / (m_major.x * m_a), and
  // y likewise; the second solution lies pi further on.
  double cand[4] = {std::atan2(m_minor.x * m_b, m_major.x * m_a), 0,
                    std::atan2(m_minor.y * m_b, m_major.y * m_a), 0};
  cand[1] = cand[0] + M_PI, cand[3] = cand[2] + M_PI;
  for (double a : cand)
    if (angleInSweep(a, m_start, m_end)) e.addPoint(evalPoint(a));
  return e;
}

bool vxgeEvalNurbs(int degree, const std::vector<double>& knots, const double* points, int dim, int count,
                   const double* weights, double t, double* out) {
  if (degree < 1 || count < degree + 1 || static_cast<int>(knots.size()) != count + degree + 1 || dim > 4)
    return false;
  double lo = knots[degree], hi = knots[count];
  if (!(lo <= hi)) return false;  // knots running backwards (or not numbers)
  t = std::clamp(t, lo, hi);
  // Stopping at count - 1 keeps the last parameter in the last span. With degree 2, 4 points and
  // knots 0 0 0 1 2 2 2, t = 1 and t = 2 both give span 3.
  int span = degree;
  while (span < count - 1 && t >= knots[span + 1]) ++span;
  // de Boor in homogeneous coordinates.
  double d[32][5];
  if (degree > 31) return false;
  for (int j = 0; j <= degree; ++j) {
    int i = span - degree + j;
    double w = weights ? weights[i] : 1.0;
    for (int k = 0; k < dim; ++k) d[j][k] = points[i * dim + k] * w;
    d[j][dim] = w;
  }
  // j runs downwards because each step needs d[j - 1] from the previous round. Degree 1, values 0
  // and 10, knots 0 0 1 1, t = 0.25: alpha is 0.25 and the result 2.5.
  for (int r = 1; r <= degree; ++r)
    for (int j = degree; j >= r; --j) {
      int i = span - degree + j;
      double den = knots[i + degree - r + 1] - knots[i];
      // Repeated knots can make den 0; alpha 0 then avoids the division.
      double alpha = den > 0 ? (t - knots[i]) / den : 0;
      for (int k = 0; k <= dim; ++k) d[j][k] = (1 - alpha) * d[j - 1][k] + alpha * d[j][k];
    }
  double w = d[degree][dim];
  if (w == 0) return false;
  for (int k = 0; k < dim; ++k) out[k] = d[degree][k] / w;
  return true;
}

VxGeNurbCurve2d::VxGeNurbCurve2d(int degree, const VxGeKnotVector& knots, const std::vector<VxGePoint2d>& pts,
                                 bool isPeriodic)
    : m_degree(degree), m_knots(knots), m_points(pts), m_periodic(isPeriodic) {}

VxGeNurbCurve2d::VxGeNurbCurve2d(int degree, const VxGeKnotVector& knots, const std::vector<VxGePoint2d>& pts,
                                 const std::vector<double>& weights, bool isPeriodic)
    : m_degree(degree), m_knots(knots), m_points(pts), m_weights(weights), m_periodic(isPeriodic) {}

bool VxGeNurbCurve2d::isValid() const {
  return m_degree >= 1 && m_points.size() >= static_cast<size_t>(m_degree + 1) &&
         m_knots.length() == static_cast<int>(m_points.size()) + m_degree + 1 &&
         (m_weights.empty() || m_weights.size() == m_points.size());
}

bool VxGeNurbCurve2d::isRational() const {
  // Equal weights cancel out in the final division, so 2, 2, 2 counts as not rational.
  return std::any_of(m_weights.begin(), m_weights.end(),
                     [&](double w) { return std::fabs(w - m_weights[0]) > 1e-12; });
}

double VxGeNurbCurve2d::startParam() const {
  return isValid() ? m_knots[m_degree] : 0;
}
double VxGeNurbCurve2d::endParam() const {
  return isValid() ? m_knots[static_cast<int>(m_points.size())] : 0;
}

VxGePoint2d VxGeNurbCurve2d::evalPoint(double t) const {
  if (!isValid()) return m_points.empty() ? VxGePoint2d() : m_points[0];
  double out[2];
  // Passing the address of the first x treats the points as packed pairs of doubles, so
  // VxGePoint2d must hold just x and y.
  if (!vxgeEvalNurbs(m_degree, m_knots.values(), &m_points[0].x, 2, static_cast<int>(m_points.size()),
                     m_weights.empty() ? nullptr : m_weights.data(), t, out))
    return m_points[0];  // no point to give (every weight 0, knots backwards)
  return {out[0], out[1]};
}

VxDbExtents2d VxGeNurbCurve2d::boundBlock() const {
  VxDbExtents2d e;
  // With positive weights the curve stays inside the hull of these points, so the box can only be
  // too large.
  for (const auto& p : m_points) e.addPoint(p);
  return e;
}

bool VxGeUtil::getLineFromPoints(const std::vector<VxGePoint3d>& points, const VxGeTol& tol,
                                 VxGePoint3d& origin, VxGeVector3d& direction) {
  if (points.empty()) return false;
  origin = points[0];
  size_t far = 0;
  // The farthest point gives the direction least disturbed by small errors. If it coincides with
  // the first, there is no line.
  for (size_t i = 1; i < points.size(); ++i)
    if (points[i].distanceTo(origin) > points[far].distanceTo(origin)) far = i;
  direction = points[far] - origin;
  if (direction.isZeroLength(tol)) return false;
  direction.normalize();
  // direction has unit length here, so the cross product's length is the distance from the line.
  // Both outputs are already written even when this fails.
  for (const auto& p : points)
    if ((p - origin).crossProduct(direction).length() > tol.equalPoint()) return false;
  return true;
}
