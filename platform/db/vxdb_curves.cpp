// Lines, arcs, circles and ellipses: evaluation in their planes, transforms (with the
// non-uniform cases turning arcs and circles into ellipses) and reversal.
#include "db/vxdb_curves.h"

#include <algorithm>

namespace {

// Number of chords for a sweep on radius r with chord error below tol.
int arcSteps(double r, double sweep, double tol) {
  // A zero radius or an empty sweep still gets one chord, so callers can divide by the result.
  if (r <= 0 || sweep <= 0) return 1;
  // A chord spanning angle s misses the arc by r(1 - cos(s/2)), so the widest step is 2 acos(1 -
  // tol/r). With r = 1, tol = 0.01 and a full turn, the step is about 0.283 and the result 23
  // chords. Limiting tol to r keeps the step at half a turn or less.
  double c = 1 - std::min(tol, r) / r;
  double step = c <= -1 ? M_PI : 2 * std::acos(std::clamp(c, -1.0, 1.0));
  // A zero tolerance would give a zero step and a division by zero below; with this floor a full
  // turn takes 62832 chords.
  step = std::max(step, 1e-4);
  return std::clamp(static_cast<int>(std::ceil(sweep / step)), 1, 100000);
}

// The ellipse through C + U cos t + V sin t, as centre, major axis, ratio and the parameter
// shift t0 (ellipse parameter = t - t0).
void conjugateToAxes(const VxGeVector3d& U, const VxGeVector3d& V, VxGeVector3d& major, double& ratio,
                     double& t0) {
  // The squared length of U cos t + V sin t peaks where tan 2t = 2 U.V / (U.U - V.V), and there
  // the derivative vector is perpendicular to it, which makes the pair true ellipse axes. For U =
  // (1,0,0), V = (0,2,0) this is atan2(0, -3) / 2 = pi/2, so major becomes (0,2,0), minor (-1,0,0)
  // and ratio 0.5.
  t0 = 0.5 * std::atan2(2 * U.dotProduct(V), U.dotProduct(U) - V.dotProduct(V));
  major = U * std::cos(t0) + V * std::sin(t0);
  VxGeVector3d minor = U * -std::sin(t0) + V * std::cos(t0);
  if (minor.length() > major.length()) {
    // A quarter turn on: the old minor becomes the major, and major x minor keeps its sign.
    t0 += M_PI / 2;
    major = U * std::cos(t0) + V * std::sin(t0);
    minor = U * -std::sin(t0) + V * std::cos(t0);
  }
  // The cap stops rounding from giving a ratio just above 1. If both vectors vanish the ratio is
  // 1, so callers also have to test the normal U x V to catch a collapsed ellipse.
  ratio = major.length() > 0 ? std::min(1.0, minor.length() / major.length()) : 1;
}

}  // namespace

// ---- line

Vexo::ErrorStatus VxDbLine::setStartPoint(const VxGePoint3d& p) {
  return setChecked(m_start, p, vxdbIsFinite(p));
}
Vexo::ErrorStatus VxDbLine::setEndPoint(const VxGePoint3d& p) {
  return setChecked(m_end, p, vxdbIsFinite(p));
}
Vexo::ErrorStatus VxDbLine::setNormal(const VxGeVector3d& n) {
  return setChecked(m_normal, n.normal(), vxdbIsUsableNormal(n));
}
Vexo::ErrorStatus VxDbLine::setThickness(double t) {
  return setChecked(m_thickness, t);
}

Vexo::ErrorStatus VxDbLine::getPointAtParam(double p, VxGePoint3d& pt) const {
  double len = m_start.distanceTo(m_end);
  pt = len > 0 ? m_start + (m_end - m_start) * (p / len) : m_start;
  return Vexo::eOk;
}

Vexo::ErrorStatus VxDbLine::getParamAtPoint(const VxGePoint3d& pt, double& p) const {
  VxGeVector3d d = m_end - m_start;
  double len = d.length();
  // A zero-length line has no direction to project on, so only its start point is accepted, at
  // parameter 0.
  if (len == 0) return p = 0, pt.isEqualTo(m_start) ? Vexo::eOk : Vexo::eInvalidInput;
  // Projects the point on the line; p is written even when the test below then refuses the point.
  p = (pt - m_start).dotProduct(d) / len;
  VxGePoint3d q;
  static_cast<void>(getPointAtParam(p, q));  // the parameter lies on the curve
  // The point must coincide with its projection and fall between the ends. The slack grows with
  // the length, and the extra 1e-12 keeps the distance test usable on very short lines.
  return q.distanceTo(pt) <= len * 1e-9 + 1e-12 && p >= -1e-9 * len && p <= len * (1 + 1e-9)
             ? Vexo::eOk
             : Vexo::eInvalidInput;
}

Vexo::ErrorStatus VxDbLine::reverseCurve() {
  assertWriteEnabled();
  std::swap(m_start, m_end);
  return Vexo::eOk;
}

Vexo::ErrorStatus VxDbLine::transformBy(const VxGeMatrix3d& m) {
  assertWriteEnabled();
  m_start = m * m_start, m_end = m * m_end;
  VxGeVector3d n = m * m_normal;
  // A matrix that flattens the normal leaves the old one in place, so the stored normal remains a
  // usable unit vector.
  if (vxdbIsUsableNormal(n)) m_normal = n.normal();
  return Vexo::eOk;
}

// ---- circle

Vexo::ErrorStatus VxDbCircle::setCenter(const VxGePoint3d& c) {
  return setChecked(m_center, c, vxdbIsFinite(c));
}
Vexo::ErrorStatus VxDbCircle::setRadius(double r) {
  return setChecked(m_radius, r, r > 0 && std::isfinite(r));
}
Vexo::ErrorStatus VxDbCircle::setNormal(const VxGeVector3d& n) {
  return setChecked(m_normal, n.normal(), vxdbIsUsableNormal(n));
}
Vexo::ErrorStatus VxDbCircle::setThickness(double t) {
  return setChecked(m_thickness, t);
}

Vexo::ErrorStatus VxDbCircle::getPointAtParam(double p, VxGePoint3d& pt) const {
  // The x axis is not stored but derived again from the normal on each call. Parameter 0 therefore
  // depends on the normal alone, and code that changes the normal may move it.
  VxGeVector3d ax = m_normal.perpVector(), ay = m_normal.crossProduct(ax);
  pt = m_center + ax * (m_radius * std::cos(p)) + ay * (m_radius * std::sin(p));
  return Vexo::eOk;
}

Vexo::ErrorStatus VxDbCircle::getParamAtPoint(const VxGePoint3d& pt, double& p) const {
  VxGeVector3d ax = m_normal.perpVector(), ay = m_normal.crossProduct(ax), d = pt - m_center;
  // The tolerance is relative for radii above 1 and an absolute 1e-9 below that. On refusal p is
  // left untouched.
  if (std::fabs(d.length() - m_radius) > 1e-9 * std::max(1.0, m_radius)) return Vexo::eInvalidInput;
  p = vxgeNormalizeAngle(std::atan2(d.dotProduct(ay), d.dotProduct(ax)));
  return Vexo::eOk;
}

Vexo::ErrorStatus VxDbCircle::getDistAtParam(double p, double& dist) const {
  if (p < -1e-12 || p > 2 * M_PI + 1e-12) return Vexo::eInvalidInput;
  dist = p * m_radius;
  return Vexo::eOk;
}

Vexo::ErrorStatus VxDbCircle::reverseCurve() {
  // Turning the normal over reverses the counterclockwise sense, and a full circle has no stored
  // angles to adjust.
  return setChecked(m_normal, -m_normal);
}

void VxDbCircle::getSamplePoints(double tol, std::vector<VxGePoint3d>& pts) const {
  // At least 8 chords, so that a coarse tolerance still gives a recognisable circle. There is one
  // more point than chords, the last one falling on the first again.
  int n = std::max(8, arcSteps(m_radius, 2 * M_PI, tol));
  pts.resize(static_cast<size_t>(n) + 1);
  // The parameter lies on the curve.
  for (int i = 0; i <= n; ++i)
    static_cast<void>(getPointAtParam(2 * M_PI * i / n, pts[static_cast<size_t>(i)]));
}

Vexo::ErrorStatus VxDbCircle::transformBy(const VxGeMatrix3d& m) {
  // A circle cannot become an ellipse in place, since that is another class; getTransformedCopy
  // handles such matrices by creating a new entity.
  if (!m.isUniScaledOrtho()) return Vexo::eCannotScaleNonUniformly;
  VxGeVector3d ax = m_normal.perpVector(), ay = m_normal.crossProduct(ax);
  // The normal comes from the transformed axes rather than from m * m_normal, so a mirror turns it
  // over: with axes x and y, negating y gives (1,0,0) x (0,-1,0) = (0,0,-1). Points then still run
  // counterclockwise about the new normal.
  VxGeVector3d n = (m * ax).crossProduct(m * ay);
  if (!vxdbIsUsableNormal(n)) return Vexo::eInvalidInput;
  assertWriteEnabled();
  m_center = m * m_center;
  m_radius *= m.scale();
  m_normal = n.normal();
  return Vexo::eOk;
}

Vexo::ErrorStatus VxDbCircle::getTransformedCopy(const VxGeMatrix3d& m,
                                                 std::unique_ptr<VxDbEntity>& out) const {
  if (m.isUniScaledOrtho()) return VxDbEntity::getTransformedCopy(m, out);
  VxGeVector3d ax = m_normal.perpVector(), ay = m_normal.crossProduct(ax);
  // The images of two perpendicular radii are conjugate radii of the resulting ellipse, in general
  // neither perpendicular nor its axes. Stretching a unit circle to double width in its plane
  // gives a major axis of length 2 and ratio 0.5.
  VxGeVector3d U = m * (ax * m_radius), V = m * (ay * m_radius), major;
  double ratio = 1, t0 = 0;
  conjugateToAxes(U, V, major, ratio, t0);
  VxGeVector3d n = U.crossProduct(V);
  // A matrix that squashes the circle to a line or point ends here, with out unchanged.
  if (!vxdbIsUsableNormal(n) || ratio <= 0) return Vexo::eInvalidInput;
  auto e = std::make_unique<VxDbEllipse>(m * m_center, n.normal(), major, ratio, 0, 2 * M_PI);
  static_cast<void>(e->setPropertiesFrom(this));  // the source is never null: cannot fail
  out = std::move(e);
  return Vexo::eOk;
}

Vexo::ErrorStatus VxDbCircle::getGeomExtents(VxDbExtents& ext) const {
  // Along each axis the circle reaches r * sqrt(1 - n_i^2) from its centre.
  VxGeVector3d d(m_radius * std::sqrt(std::max(0.0, 1 - m_normal.x * m_normal.x)),
                 m_radius * std::sqrt(std::max(0.0, 1 - m_normal.y * m_normal.y)),
                 m_radius * std::sqrt(std::max(0.0, 1 - m_normal.z * m_normal.z)));
  // A circle of radius 5 with normal (0,0,1) reaches 5, 5 and 0 along the axes. The max(0, ...)
  // above keeps the root real when a normal component rounds to slightly more than 1.
  ext = VxDbExtents(m_center - d, m_center + d);
  return Vexo::eOk;
}

// ---- arc

VxDbArc::VxDbArc(const VxGePoint3d& center, const VxGeVector3d& normal, double radius, double startAngle,
                 double endAngle)
    : m_center(center),
      m_normal(normal.normal()),
      m_radius(radius),
      m_start(vxgeNormalizeAngle(startAngle)),
      m_end(vxgeNormalizeAngle(endAngle)) {}

Vexo::ErrorStatus VxDbArc::setCenter(const VxGePoint3d& c) {
  return setChecked(m_center, c, vxdbIsFinite(c));
}
Vexo::ErrorStatus VxDbArc::setRadius(double r) {
  return setChecked(m_radius, r, r > 0 && std::isfinite(r));
}
Vexo::ErrorStatus VxDbArc::setStartAngle(double a) {
  return setChecked(m_start, vxgeNormalizeAngle(a), std::isfinite(a));
}
Vexo::ErrorStatus VxDbArc::setEndAngle(double a) {
  return setChecked(m_end, vxgeNormalizeAngle(a), std::isfinite(a));
}
Vexo::ErrorStatus VxDbArc::setNormal(const VxGeVector3d& n) {
  return setChecked(m_normal, n.normal(), vxdbIsUsableNormal(n));
}
Vexo::ErrorStatus VxDbArc::setThickness(double t) {
  return setChecked(m_thickness, t);
}

double VxDbArc::totalAngle() const {
  // Handles arcs that cross angle 0: from 270 to 90 degrees the difference -180 becomes 180. Equal
  // angles mean a full circle, so an arc never has zero sweep.
  double s = vxgeNormalizeAngle(m_end - m_start);
  return s == 0 ? 2 * M_PI : s;
}

Vexo::ErrorStatus VxDbArc::getPointAtParam(double p, VxGePoint3d& pt) const {
  VxGeVector3d ax = m_normal.perpVector(), ay = m_normal.crossProduct(ax);
  pt = m_center + ax * (m_radius * std::cos(p)) + ay * (m_radius * std::sin(p));
  return Vexo::eOk;
}

Vexo::ErrorStatus VxDbArc::getParamAtPoint(const VxGePoint3d& pt, double& p) const {
  VxGeVector3d ax = m_normal.perpVector(), ay = m_normal.crossProduct(ax), d = pt - m_center;
  if (std::fabs(d.length() - m_radius) > 1e-9 * std::max(1.0, m_radius)) return Vexo::eInvalidInput;
  double a = std::atan2(d.dotProduct(ay), d.dotProduct(ax));
  // Measured from the start angle, so the test against the sweep also works for arcs crossing
  // angle 0.
  double off = vxgeNormalizeAngle(a - m_start);
  if (off > totalAngle() + 1e-9) {
    // A point a rounding error before the start shows up as almost a full turn; it is taken as the
    // start itself.
    if (off > 2 * M_PI - 1e-9)
      off = 0;
    else
      return Vexo::eInvalidInput;
  }
  // The result may exceed 2 pi, matching getEndParam: on an arc from 270 to 90 degrees, the point
  // at angle 0 gets 360 degrees.
  p = m_start + off;
  return Vexo::eOk;
}

Vexo::ErrorStatus VxDbArc::getDistAtParam(double p, double& dist) const {
  if (p < m_start - 1e-12 || p > m_start + totalAngle() + 1e-12) return Vexo::eInvalidInput;
  dist = (p - m_start) * m_radius;
  return Vexo::eOk;
}

Vexo::ErrorStatus VxDbArc::getArea(double& a) const {
  double t = totalAngle();
  // Sector minus triangle. Beyond half a turn the sine is negative and the triangle is added; a
  // full turn gives pi r^2.
  a = 0.5 * m_radius * m_radius * (t - std::sin(t));  // the segment closed by the chord
  return Vexo::eOk;
}

Vexo::ErrorStatus VxDbArc::reverseCurve() {
  // Seen from the other side, angles are measured the other way from a mirrored x axis.
  VxGePoint3d s, e;
  // The parameter lies on the curve.
  static_cast<void>(getPointAtParam(m_start, s)),
      static_cast<void>(getPointAtParam(m_start + totalAngle(), e));
  assertWriteEnabled();
  // The end points above must be computed before this flip, because the normal defines the axes
  // that the old angles refer to.
  m_normal = -m_normal;
  VxGeVector3d ax = m_normal.perpVector(), ay = m_normal.crossProduct(ax);
  auto angleOf = [&](const VxGePoint3d& p) {
    VxGeVector3d d = p - m_center;
    return vxgeNormalizeAngle(std::atan2(d.dotProduct(ay), d.dotProduct(ax)));
  };
  // The old end becomes the new start, each angle being measured again in the flipped frame.
  m_start = angleOf(e), m_end = angleOf(s);
  return Vexo::eOk;
}

void VxDbArc::getSamplePoints(double tol, std::vector<VxGePoint3d>& pts) const {
  double sweep = totalAngle();
  int n = arcSteps(m_radius, sweep, tol);
  pts.resize(static_cast<size_t>(n) + 1);
  // The parameter lies on the curve.
  for (int i = 0; i <= n; ++i)
    static_cast<void>(getPointAtParam(m_start + sweep * i / n, pts[static_cast<size_t>(i)]));
}

Vexo::ErrorStatus VxDbArc::transformBy(const VxGeMatrix3d& m) {
  if (!m.isUniScaledOrtho()) return Vexo::eCannotScaleNonUniformly;
  VxGePoint3d s, e;
  // The parameter lies on the curve.
  static_cast<void>(getPointAtParam(m_start, s)),
      static_cast<void>(getPointAtParam(m_start + totalAngle(), e));
  VxGeVector3d ax = m_normal.perpVector(), ay = m_normal.crossProduct(ax);
  VxGeVector3d n = (m * ax).crossProduct(m * ay);
  if (!vxdbIsUsableNormal(n)) return Vexo::eInvalidInput;
  // Noted before anything changes: the ends of a full arc coincide, and rounding in their
  // recomputed angles could otherwise turn the full turn into a tiny sweep.
  bool full = totalAngle() >= 2 * M_PI - 1e-15;
  assertWriteEnabled();
  m_center = m * m_center;
  m_radius *= m.scale();
  m_normal = n.normal();
  VxGeVector3d bx = m_normal.perpVector(), by = m_normal.crossProduct(bx);
  auto angleOf = [&](const VxGePoint3d& p) {
    VxGeVector3d d = p - m_center;
    return vxgeNormalizeAngle(std::atan2(d.dotProduct(by), d.dotProduct(bx)));
  };
  // The angles are recovered from the transformed end points, since the new normal may have a
  // differently placed x axis and the old angles cannot be carried over.
  m_start = angleOf(m * s);
  m_end = full ? m_start : angleOf(m * e);
  return Vexo::eOk;
}

Vexo::ErrorStatus VxDbArc::getTransformedCopy(const VxGeMatrix3d& m, std::unique_ptr<VxDbEntity>& out) const {
  if (m.isUniScaledOrtho()) return VxDbEntity::getTransformedCopy(m, out);
  VxGeVector3d ax = m_normal.perpVector(), ay = m_normal.crossProduct(ax);
  VxGeVector3d U = m * (ax * m_radius), V = m * (ay * m_radius), major;
  double ratio = 1, t0 = 0;
  conjugateToAxes(U, V, major, ratio, t0);
  VxGeVector3d n = U.crossProduct(V);
  if (!vxdbIsUsableNormal(n) || ratio <= 0) return Vexo::eInvalidInput;
  // Both angles shift by t0 because ellipse parameters start at the major axis. With t0 = 90
  // degrees, an arc from 90 to 180 becomes 0 to 90.
  auto e = std::make_unique<VxDbEllipse>(m * m_center, n.normal(), major, ratio, m_start - t0,
                                         m_start + totalAngle() - t0);
  static_cast<void>(e->setPropertiesFrom(this));  // the source is never null: cannot fail
  out = std::move(e);
  return Vexo::eOk;
}

// ---- ellipse

VxDbEllipse::VxDbEllipse(const VxGePoint3d& center, const VxGeVector3d& unitNormal,
                         const VxGeVector3d& majorAxis, double radiusRatio, double startAngle,
                         double endAngle) {
  // A refused value keeps the default.
  static_cast<void>(set(center, unitNormal, majorAxis, radiusRatio, startAngle, endAngle));
}

Vexo::ErrorStatus VxDbEllipse::set(const VxGePoint3d& center, const VxGeVector3d& unitNormal,
                                   const VxGeVector3d& majorAxis, double radiusRatio, double startAngle,
                                   double endAngle) {
  // Written as !(radiusRatio > 0) so that NaN is refused too. A ratio a hair above 1 is accepted
  // and cut to 1 below.
  if (!vxdbIsFinite(center) || !vxdbIsUsableNormal(unitNormal) || majorAxis.length() <= 0 ||
      !(radiusRatio > 0) || radiusRatio > 1 + 1e-12 || !std::isfinite(startAngle) || !std::isfinite(endAngle))
    return Vexo::eInvalidInput;
  assertWriteEnabled();
  m_center = center;
  m_normal = unitNormal.normal();
  // The major axis lies in the plane.
  m_major = majorAxis - m_normal * majorAxis.dotProduct(m_normal);
  m_ratio = std::min(radiusRatio, 1.0);
  // Taken from the raw angles, because 0 and 2 pi could no longer be told apart once normalized.
  // From 350 to 10 degrees the sweep -340 becomes 20, stored as 350 to 370: m_end stays above
  // m_start and may pass 2 pi.
  double sweep = endAngle - startAngle;
  m_start = vxgeNormalizeAngle(startAngle);
  if (std::fabs(sweep) >= 2 * M_PI - 1e-12 || sweep == 0)
    m_end = m_start + 2 * M_PI;
  else
    m_end = m_start + vxgeNormalizeAngle(sweep);
  // A full ellipse is stored as exactly 0 to 2 pi, whatever start was given.
  if (m_end - m_start >= 2 * M_PI - 1e-12) m_start = 0, m_end = 2 * M_PI;
  return Vexo::eOk;
}

VxGeVector3d VxDbEllipse::minorAxis() const {
  // The major axis is perpendicular to the unit normal, so the cross product has the major length
  // and the ratio scales it to the minor.
  return m_normal.crossProduct(m_major) * m_ratio;
}

bool VxDbEllipse::isClosed() const {
  return m_end - m_start >= 2 * M_PI - 1e-12;
}

Vexo::ErrorStatus VxDbEllipse::setStartAngle(double a) {
  // Passes this object's own members by reference, which works because set reads each one for the
  // last time in the statement that overwrites it. On a closed ellipse, a start of 90 degrees
  // leaves the part from 90 to 360.
  return set(m_center, m_normal, m_major, m_ratio, a, m_end);
}
Vexo::ErrorStatus VxDbEllipse::setEndAngle(double a) {
  return set(m_center, m_normal, m_major, m_ratio, m_start, a);
}

Vexo::ErrorStatus VxDbEllipse::getEndParam(double& p) const {
  p = m_end;
  return Vexo::eOk;
}

Vexo::ErrorStatus VxDbEllipse::getPointAtParam(double p, VxGePoint3d& pt) const {
  // The parameter is not the geometric angle unless the ratio is 1: with a major length of 2 and
  // ratio 0.5, p = 45 degrees gives about (1.41, 0.71) in the axes, seen at 26.6 degrees.
  pt = m_center + m_major * std::cos(p) + minorAxis() * std::sin(p);
  return Vexo::eOk;
}

Vexo::ErrorStatus VxDbEllipse::getArea(double& a) const {
  double A = m_major.length(), B = A * m_ratio;
  if (isClosed()) return a = M_PI * A * B, Vexo::eOk;
  double t = m_end - m_start;
  // The circular segment formula scaled by the two half axes, since an ellipse is a stretched
  // circle and stretching scales areas evenly.
  a = 0.5 * A * B * (t - std::sin(t));
  return Vexo::eOk;
}

Vexo::ErrorStatus VxDbEllipse::reverseCurve() {
  // The same points backwards: flip the normal (so the minor axis turns over) and map t to -t.
  assertWriteEnabled();
  m_normal = -m_normal;
  // An ellipse from 30 to 100 degrees becomes -100 to -30, stored as 260 to 330. The end is
  // rebuilt from the sweep, not normalized separately, so it stays above the start.
  double s = -m_end, e = -m_start;
  if (isClosed()) s = 0, e = 2 * M_PI;
  m_start = vxgeNormalizeAngle(s);
  m_end = m_start + (e - s);
  return Vexo::eOk;
}

void VxDbEllipse::getSamplePoints(double tol, std::vector<VxGePoint3d>& pts) const {
  double A = m_major.length();
  // The curvature radius is largest (A / ratio) at the minor vertices: chords from it bound
  // the error everywhere.
  int n = std::max(8, arcSteps(A / std::max(m_ratio, 1e-6), m_end - m_start, tol));
  n = std::min(n, 100000);
  pts.resize(static_cast<size_t>(n) + 1);
  // The parameter lies on the curve.
  for (int i = 0; i <= n; ++i)
    static_cast<void>(getPointAtParam(m_start + (m_end - m_start) * i / n, pts[static_cast<size_t>(i)]));
}

Vexo::ErrorStatus VxDbEllipse::transformBy(const VxGeMatrix3d& m) {
  // Any matrix that keeps the ellipse from collapsing works in place, as the image of an ellipse
  // is again an ellipse.
  VxGeVector3d U = m * m_major, V = m * minorAxis(), major;
  double ratio = 1, t0 = 0;
  conjugateToAxes(U, V, major, ratio, t0);
  VxGeVector3d n = U.crossProduct(V);
  if (!vxdbIsUsableNormal(n) || ratio <= 0) return Vexo::eInvalidInput;
  bool full = isClosed();
  double s = m_start - t0, e = m_end - t0;
  // All inputs are computed beforehand from the old geometry, and set changes nothing if it
  // refuses them. A closed ellipse passes exact limits so that subtracting t0 cannot open it by
  // rounding.
  return set(m * m_center, n.normal(), major, ratio, full ? 0 : s, full ? 2 * M_PI : e);
}
