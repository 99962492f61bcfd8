// Lightweight polylines (vertices with bulges and widths in the polyline's plane) and
// splines (NURBS), plus the conversion of any curve to a polyline.
#include <algorithm>
#include <optional>

#include "db/vxdb_curves.h"

namespace {

// Arc of a bulged segment: centre, radius, start angle and signed sweep.
struct BulgeArc {
  VxGePoint2d center;
  double radius, start, sweep;
};

BulgeArc bulgeArc(const VxGePoint2d& a, const VxGePoint2d& b, double bulge) {
  VxGeVector2d v = b - a;
  double L = v.length();
  double sweep = 4 * std::atan(bulge);
  VxGeVector2d n = v.perpVector() / L;
  VxGePoint2d mid = a + v * 0.5;
  VxGePoint2d c = mid + n * ((L / 2) * (1 - bulge * bulge) / (2 * bulge));
  return {c, c.distanceTo(a), std::atan2(a.y - c.y, a.x - c.x), sweep};
}

bool planeIsWorld(const VxGeVector3d& n) {
  return n.x == 0 && n.y == 0 && n.z == 1;
}

// The z axis to the bit (no -0): the plane of most polylines, whose matrices are made once.
bool isZAxis(const VxGeVector3d& n) {
  return planeIsWorld(n) && !std::signbit(n.x) && !std::signbit(n.y);
}
const VxGeMatrix3d& zPlaneToWorld() {
  static const VxGeMatrix3d m = VxGeMatrix3d::planeToWorld(VxGeVector3d::kZAxis);
  return m;
}
const VxGeMatrix3d& worldToZPlane() {
  static const VxGeMatrix3d m = VxGeMatrix3d::worldToPlane(VxGeVector3d::kZAxis);
  return m;
}

// True when m * p gives p's own coordinates for every finite p, but for a zero, which comes
// out as +0: ones on the diagonal, zeros elsewhere, a +0 translation.
bool keepsFinitePoints(const VxGeMatrix3d& m) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (m.entry[i][j] != (i == j ? 1.0 : 0.0) || (j == 3 && std::signbit(m.entry[i][j]))) return false;
  return true;
}

// Bulge of the arc through a, m, b (m between them), 0 when they are in line.
double bulgeThrough(const VxGePoint2d& a, const VxGePoint2d& m, const VxGePoint2d& b) {
  VxGeVector2d ab = b - a;
  double L = ab.length();
  if (L == 0) return 0;
  double h = ab.crossProduct(m - a) / L;  // signed distance of m from the chord (left +)
  if (std::fabs(h) < 1e-12 * L) return 0;
  // sagitta s = |h| for the midpoint of the arc; bulge = 2s / L with sign (right of travel:
  // counterclockwise arcs bulge to the right of the chord).
  return -2 * h / L;
}

}  // namespace

Vexo::ErrorStatus VxDbPolyline::addVertexAt(unsigned index, const VxGePoint2d& pt, double bulge, double sw,
                                            double ew) {
  if (index > m_vertices.size()) return Vexo::eIndexOutOfRange;
  if (!std::isfinite(pt.x) || !std::isfinite(pt.y) || !std::isfinite(bulge)) return Vexo::eInvalidInput;
  assertWriteEnabled();
  m_vertices.insert(m_vertices.begin() + index, Vertex{pt, bulge, sw, ew});
  return Vexo::eOk;
}

Vexo::ErrorStatus VxDbPolyline::removeVertexAt(unsigned index) {
  if (index >= m_vertices.size()) return Vexo::eIndexOutOfRange;
  assertWriteEnabled();
  m_vertices.erase(m_vertices.begin() + index);
  return Vexo::eOk;
}

void VxDbPolyline::reset(bool reuse, unsigned n) {
  assertWriteEnabled();
  if (!reuse)
    m_vertices.clear();
  else if (n < m_vertices.size())
    m_vertices.resize(n);
}

Vexo::ErrorStatus VxDbPolyline::getPointAt(unsigned i, VxGePoint2d& pt) const {
  if (i >= m_vertices.size()) return Vexo::eIndexOutOfRange;
  pt = m_vertices[i].point;
  return Vexo::eOk;
}

Vexo::ErrorStatus VxDbPolyline::getPointAt(unsigned i, VxGePoint3d& pt) const {
  if (i >= m_vertices.size()) return Vexo::eIndexOutOfRange;
  pt = VxGePoint3d(m_vertices[i].point, m_elevation);
  if (!planeIsWorld(m_normal)) pt = VxGeMatrix3d::planeToWorld(m_normal) * pt;
  return Vexo::eOk;
}

Vexo::ErrorStatus VxDbPolyline::setPointAt(unsigned i, const VxGePoint2d& pt) {
  if (i >= m_vertices.size()) return Vexo::eIndexOutOfRange;
  assertWriteEnabled();
  m_vertices[i].point = pt;
  return Vexo::eOk;
}

Vexo::ErrorStatus VxDbPolyline::getBulgeAt(unsigned i, double& b) const {
  if (i >= m_vertices.size()) return Vexo::eIndexOutOfRange;
  b = m_vertices[i].bulge;
  return Vexo::eOk;
}

Vexo::ErrorStatus VxDbPolyline::setBulgeAt(unsigned i, double b) {
  if (i >= m_vertices.size()) return Vexo::eIndexOutOfRange;
  if (!std::isfinite(b)) return Vexo::eInvalidInput;
  assertWriteEnabled();
  m_vertices[i].bulge = b;
  return Vexo::eOk;
}

Vexo::ErrorStatus VxDbPolyline::getWidthsAt(unsigned i, double& sw, double& ew) const {
  if (i >= m_vertices.size()) return Vexo::eIndexOutOfRange;
  sw = m_vertices[i].startWidth < 0 ? m_constantWidth : m_vertices[i].startWidth;
  ew = m_vertices[i].endWidth < 0 ? m_constantWidth : m_vertices[i].endWidth;
  return Vexo::eOk;
}

Vexo::ErrorStatus VxDbPolyline::setWidthsAt(unsigned i, double sw, double ew) {
  if (i >= m_vertices.size()) return Vexo::eIndexOutOfRange;
  assertWriteEnabled();
  m_vertices[i].startWidth = sw, m_vertices[i].endWidth = ew;
  return Vexo::eOk;
}

bool VxDbPolyline::hasWidth() const {
  return std::any_of(m_vertices.begin(), m_vertices.end(),
                     [](const Vertex& v) { return v.startWidth >= 0 || v.endWidth >= 0; });
}

bool VxDbPolyline::hasBulges() const {
  return std::any_of(m_vertices.begin(), m_vertices.end(), [](const Vertex& v) { return v.bulge != 0; });
}

Vexo::ErrorStatus VxDbPolyline::getConstantWidth(double& w) const {
  w = m_constantWidth;
  for (const Vertex& v : m_vertices) {
    double s = v.startWidth < 0 ? m_constantWidth : v.startWidth,
           e = v.endWidth < 0 ? m_constantWidth : v.endWidth;
    if (s != m_constantWidth || e != m_constantWidth) return Vexo::eInvalidInput;
  }
  return Vexo::eOk;
}

Vexo::ErrorStatus VxDbPolyline::setConstantWidth(double w) {
  if (!(w >= 0) || !std::isfinite(w)) return Vexo::eInvalidInput;
  assertWriteEnabled();
  m_constantWidth = w;
  for (Vertex& v : m_vertices) v.startWidth = v.endWidth = -1;
  return Vexo::eOk;
}

void VxDbPolyline::setClosed(bool c) {
  assertWriteEnabled(), m_closed = c;
}
void VxDbPolyline::setElevation(double e) {
  assertWriteEnabled(), m_elevation = e;
}
void VxDbPolyline::setNormal(const VxGeVector3d& n) {
  if (n.length() <= 1e-12 || !std::isfinite(n.x) || !std::isfinite(n.y) || !std::isfinite(n.z)) return;
  assertWriteEnabled();
  m_normal = n.normal();
}
void VxDbPolyline::setThickness(double t) {
  assertWriteEnabled(), m_thickness = t;
}

unsigned VxDbPolyline::numSegments() const {
  unsigned n = numVerts();
  if (n < 2) return 0;
  return m_closed ? n : n - 1;
}

VxDbPolyline::SegType VxDbPolyline::segType(unsigned i) const {
  unsigned n = numVerts();
  if (n == 0) return kEmpty;
  if (n == 1) return kPoint;
  if (i >= numSegments()) return kEmpty;
  const Vertex& a = m_vertices[i];
  const Vertex& b = m_vertices[(i + 1) % n];
  if (a.point.isEqualTo(b.point)) return kCoincident;
  return a.bulge != 0 ? kArc : kLine;
}

Vexo::ErrorStatus VxDbPolyline::getLineSegAt(unsigned i, VxGeLineSeg2d& seg) const {
  if (i >= numSegments()) return Vexo::eIndexOutOfRange;
  seg = VxGeLineSeg2d(m_vertices[i].point, m_vertices[(i + 1) % numVerts()].point);
  return Vexo::eOk;
}

Vexo::ErrorStatus VxDbPolyline::getArcSegAt(unsigned i, VxGeCircArc2d& arc) const {
  if (i >= numSegments() || segType(i) != kArc) return Vexo::eInvalidInput;
  BulgeArc b = bulgeArc(m_vertices[i].point, m_vertices[(i + 1) % numVerts()].point, m_vertices[i].bulge);
  if (b.sweep > 0)
    arc = VxGeCircArc2d(b.center, b.radius, b.start, b.start + b.sweep);
  else
    arc = VxGeCircArc2d(b.center, b.radius, -b.start, -b.start - b.sweep, VxGeVector2d(1, 0),
                        true);  // clockwise
  return Vexo::eOk;
}

double VxDbPolyline::segmentLength(unsigned i) const {
  const Vertex& a = m_vertices[i];
  const Vertex& b = m_vertices[(i + 1) % numVerts()];
  double L = a.point.distanceTo(b.point);
  if (a.bulge == 0 || L == 0) return L;
  BulgeArc arc = bulgeArc(a.point, b.point, a.bulge);
  return arc.radius * std::fabs(arc.sweep);
}

Vexo::ErrorStatus VxDbPolyline::getStartParam(double& p) const {
  if (m_vertices.empty()) return Vexo::eInvalidInput;
  p = 0;
  return Vexo::eOk;
}

Vexo::ErrorStatus VxDbPolyline::getEndParam(double& p) const {
  if (m_vertices.empty()) return Vexo::eInvalidInput;
  p = numSegments();
  return Vexo::eOk;
}

Vexo::ErrorStatus VxDbPolyline::getPointAtParam(double p, VxGePoint3d& pt) const {
  unsigned nseg = numSegments();
  if (m_vertices.empty() || p < -1e-9 || p > nseg + 1e-9) return Vexo::eInvalidInput;
  p = std::clamp(p, 0.0, static_cast<double>(nseg));
  unsigned i = std::min(static_cast<unsigned>(p), nseg == 0 ? 0 : nseg - 1);
  double f = p - i;
  VxGePoint2d q = m_vertices[0].point;
  if (nseg > 0) {
    const Vertex& a = m_vertices[i];
    const Vertex& b = m_vertices[(i + 1) % numVerts()];
    if (a.bulge == 0 || a.point.isEqualTo(b.point)) {
      q = a.point + (b.point - a.point) * f;
    } else {
      BulgeArc arc = bulgeArc(a.point, b.point, a.bulge);
      double ang = arc.start + arc.sweep * f;
      q = {arc.center.x + arc.radius * std::cos(ang), arc.center.y + arc.radius * std::sin(ang)};
    }
  }
  pt = VxGePoint3d(q, m_elevation);
  if (!planeIsWorld(m_normal)) pt = VxGeMatrix3d::planeToWorld(m_normal) * pt;
  return Vexo::eOk;
}

Vexo::ErrorStatus VxDbPolyline::getDistAtParam(double p, double& dist) const {
  unsigned nseg = numSegments();
  if (m_vertices.empty() || p < -1e-9 || p > nseg + 1e-9) return Vexo::eInvalidInput;
  p = std::clamp(p, 0.0, static_cast<double>(nseg));
  dist = 0;
  unsigned whole = static_cast<unsigned>(p);
  for (unsigned i = 0; i < whole && i < nseg; ++i) dist += segmentLength(i);
  if (whole < nseg) dist += segmentLength(whole) * (p - whole);
  return Vexo::eOk;
}

Vexo::ErrorStatus VxDbPolyline::getArea(double& area) const {
  // Shoelace over the vertices plus the circular segments of the bulges.
  unsigned n = numVerts();
  area = 0;
  if (n < 2) return Vexo::eOk;
  double sum = 0;
  for (unsigned i = 0; i < n; ++i) {
    const Vertex& a = m_vertices[i];
    const Vertex& b = m_vertices[(i + 1) % n];
    sum += a.point.x * b.point.y - b.point.x * a.point.y;
    if (a.bulge != 0 && (i + 1 < n || m_closed)) {
      BulgeArc arc = bulgeArc(a.point, b.point, a.bulge);
      double seg = 0.5 * arc.radius * arc.radius * (std::fabs(arc.sweep) - std::sin(std::fabs(arc.sweep)));
      sum += 2 * (arc.sweep > 0 ? seg : -seg);
    }
  }
  area = std::fabs(sum) / 2;
  return Vexo::eOk;
}

Vexo::ErrorStatus VxDbPolyline::reverseCurve() {
  assertWriteEnabled();
  unsigned n = numVerts();
  if (n < 2) return Vexo::eOk;
  std::vector<Vertex> r(n);
  if (!m_closed) {
    for (unsigned i = 0; i < n; ++i) {
      const Vertex& src = m_vertices[n - 1 - i];
      r[i].point = src.point;
      // Segment i of the reversed polyline is segment n-2-i of the original, run backwards.
      if (i + 1 < n) {
        const Vertex& seg = m_vertices[n - 2 - i];
        r[i].bulge = -seg.bulge, r[i].startWidth = seg.endWidth, r[i].endWidth = seg.startWidth;
      }
    }
  } else {
    // Keep the first vertex; segment i (from r[i]) is the original segment (n-1-i) reversed.
    for (unsigned i = 0; i < n; ++i) {
      r[i].point = m_vertices[(n - i) % n].point;
      const Vertex& seg = m_vertices[(2 * n - 1 - i) % n];
      r[i].bulge = -seg.bulge, r[i].startWidth = seg.endWidth, r[i].endWidth = seg.startWidth;
    }
  }
  m_vertices.swap(r);
  return Vexo::eOk;
}

void VxDbPolyline::sampleSegment(unsigned i, double tol, std::vector<VxGePoint2d>& out) const {
  const Vertex& a = m_vertices[i];
  const Vertex& b = m_vertices[(i + 1) % numVerts()];
  out.push_back(a.point);
  if (a.bulge == 0) return;
  const double chord = a.point.distanceTo(b.point);
  if (chord <= VxGeContext::gTol.equalPoint()) return;  // the ends are one point
  // An arc of under a third of a turn (bulge at most 0.5) whose sagitta (|bulge| times half
  // the chord) is at most half the tolerance sweeps less than one step below (the step's
  // sagitta is the tolerance), so its start point alone stands for it. Most arcs of a curve's
  // polyline are such; this spares finding their centres and angles.
  if (std::fabs(a.bulge) <= 0.5 && std::fabs(a.bulge) * chord <= tol) return;
  BulgeArc arc = bulgeArc(a.point, b.point, a.bulge);
  double c = 1 - std::min(tol, arc.radius) / arc.radius;
  double step = std::max(2 * std::acos(std::clamp(c, -1.0, 1.0)), 1e-4);
  int n = std::clamp(static_cast<int>(std::ceil(std::fabs(arc.sweep) / step)), 1, 100000);
  for (int k = 1; k < n; ++k) {
    double ang = arc.start + arc.sweep * k / n;
    out.push_back({arc.center.x + arc.radius * std::cos(ang), arc.center.y + arc.radius * std::sin(ang)});
  }
}

void VxDbPolyline::getSamplePoints(double tol, std::vector<VxGePoint3d>& pts) const {
  pts.clear();
  if (m_vertices.empty()) return;
  std::vector<VxGePoint2d> flat;
  flat.reserve(m_vertices.size() + 1);
  unsigned nseg = numSegments();
  for (unsigned i = 0; i < nseg; ++i) sampleSegment(i, tol, flat);
  flat.push_back(m_closed ? m_vertices[0].point : m_vertices.back().point);
  if (nseg == 0) flat.assign(1, m_vertices[0].point);
  bool world = planeIsWorld(m_normal);
  VxGeMatrix3d m = world ? VxGeMatrix3d() : VxGeMatrix3d::planeToWorld(m_normal);
  pts.reserve(flat.size());
  for (const auto& p : flat)
    pts.push_back(world ? VxGePoint3d(p, m_elevation) : m * VxGePoint3d(p, m_elevation));
}

Vexo::ErrorStatus VxDbPolyline::transformBy(const VxGeMatrix3d& m) {
  bool uniform = m.isUniScaledOrtho();
  if (!uniform && hasBulges()) return Vexo::eCannotScaleNonUniformly;
  VxGeMatrix3d toWorld = isZAxis(m_normal) ? zPlaneToWorld() : VxGeMatrix3d::planeToWorld(m_normal);
  VxGeVector3d ax = toWorld * VxGeVector3d::kXAxis, ay = toWorld * VxGeVector3d::kYAxis;
  VxGeVector3d n = (m * ax).crossProduct(m * ay);
  if (n.length() <= 1e-300) return Vexo::eInvalidInput;
  n.normalize();
  VxGeMatrix3d full = (isZAxis(n) ? worldToZPlane() : VxGeMatrix3d::worldToPlane(n)) * m * toWorld;
  assertWriteEnabled();
  double elev = m_elevation;
  bool first = true;
  for (Vertex& v : m_vertices) {
    VxGePoint3d q = full * VxGePoint3d(v.point, m_elevation);
    v.point = q.convert2d();
    if (first) elev = q.z, first = false;
  }
  if (first) elev = (full * VxGePoint3d(0, 0, m_elevation)).z;
  double s = uniform ? m.scale() : 1;
  for (Vertex& v : m_vertices) {
    if (v.startWidth > 0) v.startWidth *= s;
    if (v.endWidth > 0) v.endWidth *= s;
  }
  m_constantWidth *= s;
  m_elevation = elev;
  m_normal = n;
  return Vexo::eOk;
}

Vexo::ErrorStatus VxDbPolyline::getGeomExtents(VxDbExtents& ext) const {
  if (m_vertices.empty()) return Vexo::eInvalidInput;
  if (!planeIsWorld(m_normal)) return VxDbCurve::getGeomExtents(ext);
  VxDbExtents2d e;
  for (const Vertex& v : m_vertices) e.addPoint(v.point);
  for (unsigned i = 0; i < numSegments(); ++i) {
    VxGeCircArc2d arc;
    if (m_vertices[i].bulge != 0 && getArcSegAt(i, arc) == Vexo::eOk) e.addExt(arc.boundBlock());
  }
  ext = VxDbExtents(VxGePoint3d(e.minPoint(), m_elevation), VxGePoint3d(e.maxPoint(), m_elevation));
  return Vexo::eOk;
}

Vexo::ErrorStatus VxDbPolyline::explode(std::vector<std::unique_ptr<VxDbEntity>>& pieces) const {
  unsigned nseg = numSegments();
  if (nseg == 0) return Vexo::eInvalidInput;
  for (unsigned i = 0; i < nseg; ++i) {
    const Vertex& a = m_vertices[i];
    const Vertex& b = m_vertices[(i + 1) % numVerts()];
    VxGePoint3d pa, pb;
    // The index is in range.
    static_cast<void>(getPointAt(i, pa)), static_cast<void>(getPointAt((i + 1) % numVerts(), pb));
    std::unique_ptr<VxDbEntity> piece;
    if (a.bulge == 0 || a.point.isEqualTo(b.point)) {
      piece = std::make_unique<VxDbLine>(pa, pb);
    } else {
      BulgeArc arc = bulgeArc(a.point, b.point, a.bulge);
      double s = arc.sweep > 0 ? arc.start : arc.start + arc.sweep,
             e = arc.sweep > 0 ? arc.start + arc.sweep : arc.start;
      auto ar = std::make_unique<VxDbArc>(VxGePoint3d(arc.center, m_elevation), VxGeVector3d::kZAxis,
                                          arc.radius, s, e);
      if (!planeIsWorld(m_normal)) {
        // Built in the plane, then placed.
        // A transform the entity refuses leaves it as it was.
        static_cast<void>(ar->transformBy(VxGeMatrix3d::planeToWorld(m_normal)));
      }
      piece = std::move(ar);
    }
    static_cast<void>(piece->setPropertiesFrom(this));  // the source is never null: cannot fail
    pieces.push_back(std::move(piece));
  }
  return Vexo::eOk;
}

// ---- spline

VxDbSpline::VxDbSpline(int degree, bool rational, bool closed, bool periodic,
                       const std::vector<VxGePoint3d>& pts, const std::vector<double>& knots,
                       const std::vector<double>& weights, double ctol, double ktol) {
  // A refused value keeps the default.
  static_cast<void>(setNurbsData(degree, rational, closed, periodic, pts, knots, weights, ctol, ktol));
}

Vexo::ErrorStatus VxDbSpline::setNurbsData(int degree, bool rational, bool closed, bool periodic,
                                           const std::vector<VxGePoint3d>& pts,
                                           const std::vector<double>& knots,
                                           const std::vector<double>& weights, double ctol, double ktol) {
  if (degree < 1 || degree > 25 || pts.size() < static_cast<size_t>(degree) + 1 ||
      knots.size() != pts.size() + static_cast<size_t>(degree) + 1 ||
      (!weights.empty() && weights.size() != pts.size()))
    return Vexo::eInvalidInput;
  for (size_t i = 1; i < knots.size(); ++i)
    if (!(knots[i] >= knots[i - 1])) return Vexo::eInvalidInput;
  for (double w : weights)
    if (!(w > 0) || !std::isfinite(w)) return Vexo::eInvalidInput;
  assertWriteEnabled();
  m_degree = degree, m_rational = rational && !weights.empty(), m_closed = closed, m_periodic = periodic;
  m_points = pts, m_knots = knots, m_weights = m_rational ? weights : std::vector<double>();
  m_ctrlTol = ctol, m_knotTol = ktol;
  return Vexo::eOk;
}

Vexo::ErrorStatus VxDbSpline::getNurbsData(int& degree, bool& rational, bool& closed, bool& periodic,
                                           std::vector<VxGePoint3d>& pts, std::vector<double>& knots,
                                           std::vector<double>& weights, double& ctol, double& ktol) const {
  degree = m_degree, rational = m_rational, closed = m_closed, periodic = m_periodic;
  pts = m_points, knots = m_knots, weights = m_weights, ctol = m_ctrlTol, ktol = m_knotTol;
  return Vexo::eOk;
}

Vexo::ErrorStatus VxDbSpline::getControlPointAt(int i, VxGePoint3d& p) const {
  if (i < 0 || i >= numControlPoints()) return Vexo::eIndexOutOfRange;
  p = m_points[static_cast<size_t>(i)];
  return Vexo::eOk;
}

double VxDbSpline::weightAt(int i) const {
  return m_weights.empty() || i < 0 || i >= static_cast<int>(m_weights.size())
             ? 1.0
             : m_weights[static_cast<size_t>(i)];
}

Vexo::ErrorStatus VxDbSpline::setFitTol(double t) {
  if (!(t >= 0)) return Vexo::eInvalidInput;
  assertWriteEnabled();
  m_fitTol = t;
  return Vexo::eOk;
}

Vexo::ErrorStatus VxDbSpline::setFitPoints(const std::vector<VxGePoint3d>& points) {
  assertWriteEnabled();
  m_fitPoints = points;
  return Vexo::eOk;
}

Vexo::ErrorStatus VxDbSpline::getStartParam(double& p) const {
  if (m_points.empty()) return Vexo::eInvalidInput;
  p = m_knots[static_cast<size_t>(m_degree)];
  return Vexo::eOk;
}

Vexo::ErrorStatus VxDbSpline::getEndParam(double& p) const {
  if (m_points.empty()) return Vexo::eInvalidInput;
  p = m_knots[m_points.size()];
  return Vexo::eOk;
}

Vexo::ErrorStatus VxDbSpline::getPointAtParam(double t, VxGePoint3d& pt) const {
  return PointEvaluator(*this).pointAt(t, pt) ? Vexo::eOk : Vexo::eInvalidInput;
}

VxDbSpline::PointEvaluator::PointEvaluator(const VxDbSpline& spline)
    : m_spline(spline), m_span(spline.m_degree) {
  const int degree = spline.m_degree, count = spline.numControlPoints();
  const std::vector<double>& knots = spline.m_knots;
  // Knots running backwards (or not numbers) give no points.
  m_valid = degree >= 1 && degree <= 31 && count >= degree + 1 &&
            knots.size() == static_cast<size_t>(count) + static_cast<size_t>(degree) + 1 &&
            knots[degree] <= knots[count];
}

bool VxDbSpline::PointEvaluator::pointAt(double t, VxGePoint3d& p) {
  // De Boor's algorithm in homogeneous coordinates, the same operations in the same order as
  // vxgeEvalNurbs, so that the points are the same to the last bit.
  if (!m_valid) return false;
  const int degree = m_spline.m_degree, count = m_spline.numControlPoints();
  const std::vector<double>& knots = m_spline.m_knots;
  const std::vector<VxGePoint3d>& points = m_spline.m_points;
  const std::vector<double>& weights = m_spline.m_weights;
  t = std::clamp(t, knots[static_cast<size_t>(degree)], knots[static_cast<size_t>(count)]);
  // The last span whose first knot t has reached, found on from the last one.
  if (!(t >= knots[static_cast<size_t>(m_span)])) m_span = degree;
  while (m_span < count - 1 && t >= knots[static_cast<size_t>(m_span) + 1]) ++m_span;
  double d[32][4];
  for (int j = 0; j <= degree; ++j) {
    const int at = m_span - degree + j;
    const size_t i = static_cast<size_t>(at);
    const double w = weights.empty() ? 1.0 : weights[i];
    d[j][0] = points[i].x * w, d[j][1] = points[i].y * w, d[j][2] = points[i].z * w, d[j][3] = w;
  }
  for (int r = 1; r <= degree; ++r)
    for (int j = degree; j >= r; --j) {
      const int at = m_span - degree + j;
      const size_t i = static_cast<size_t>(at);
      const double den = knots[i + static_cast<size_t>(degree - r + 1)] - knots[i];
      // A division by 1 (the knots of a Bezier span) changes nothing and is left out.
      const double alpha = den == 1 ? t - knots[i] : den > 0 ? (t - knots[i]) / den : 0;
      for (int k = 0; k < 4; ++k) d[j][k] = (1 - alpha) * d[j - 1][k] + alpha * d[j][k];
    }
  const double w = d[degree][3];
  if (w == 0) return false;
  if (w == 1)
    p = {d[degree][0], d[degree][1], d[degree][2]};
  else
    p = {d[degree][0] / w, d[degree][1] / w, d[degree][2] / w};
  return true;
}

Vexo::ErrorStatus VxDbSpline::reverseCurve() {
  assertWriteEnabled();
  std::reverse(m_points.begin(), m_points.end());
  std::reverse(m_weights.begin(), m_weights.end());
  std::reverse(m_fitPoints.begin(), m_fitPoints.end());
  double a = m_knots.front(), b = m_knots.back();
  std::vector<double> k(m_knots.size());
  for (size_t i = 0; i < k.size(); ++i) k[i] = a + b - m_knots[k.size() - 1 - i];
  m_knots.swap(k);
  return Vexo::eOk;
}

void VxDbSpline::getSamplePoints(double tol, std::vector<VxGePoint3d>& pts) const {
  pts.clear();
  if (m_points.empty()) return;
  // Per knot span, subdivide until the midpoint lies within tol of the chord.
  tol = std::max(tol, 1e-12);
  VxGePoint3d p0;
  double t0 = 0, t1 = 0;
  // An empty curve leaves both at 0.
  static_cast<void>(getStartParam(t0)), static_cast<void>(getEndParam(t1));
  static_cast<void>(getPointAtParam(t0, p0));  // the parameter lies on the curve
  pts.push_back(p0);
  std::vector<double> breaks{t0};
  for (double k : m_knots)
    if (k > breaks.back() && k < t1) breaks.push_back(k);
  breaks.push_back(t1);
  struct Seg {
    double a, b;
    VxGePoint3d pa, pb;
    int depth;
  };
  for (size_t s = 0; s + 1 < breaks.size(); ++s) {
    VxGePoint3d pa, pb;
    // The parameter lies on the curve.
    static_cast<void>(getPointAtParam(breaks[s], pa)), static_cast<void>(getPointAtParam(breaks[s + 1], pb));
    std::vector<Seg> stack;
    // Start from four pieces per span so that symmetric curves are not mistaken for lines.
    for (int q = 3; q >= 0; --q) {
      double a = breaks[s] + (breaks[s + 1] - breaks[s]) * q / 4,
             b = breaks[s] + (breaks[s + 1] - breaks[s]) * (q + 1) / 4;
      VxGePoint3d qa, qb;
      // The parameter lies on the curve.
      static_cast<void>(getPointAtParam(a, qa)), static_cast<void>(getPointAtParam(b, qb));
      stack.push_back({a, b, qa, qb, 0});
    }
    while (!stack.empty()) {
      Seg g = stack.back();
      stack.pop_back();
      double m = (g.a + g.b) / 2;
      VxGePoint3d pm;
      static_cast<void>(getPointAtParam(m, pm));  // the parameter lies on the curve
      VxGeVector3d chord = g.pb - g.pa;
      double dev = chord.length() > 0 ? (pm - g.pa).crossProduct(chord).length() / chord.length()
                                      : pm.distanceTo(g.pa);
      if (dev > tol && g.depth < 16 && pts.size() < 200000) {
        stack.push_back({m, g.b, pm, g.pb, g.depth + 1});
        stack.push_back({g.a, m, g.pa, pm, g.depth + 1});
      } else {
        pts.push_back(g.pb);
      }
    }
  }
}

Vexo::ErrorStatus VxDbSpline::transformBy(const VxGeMatrix3d& m) {
  assertWriteEnabled();
  for (auto& p : m_points) p = m * p;
  for (auto& p : m_fitPoints) p = m * p;
  return Vexo::eOk;
}

Vexo::ErrorStatus VxDbSpline::toPolyline(std::unique_ptr<VxDbPolyline>& out, int precision, bool arcs,
                                         int maxSegments) const {
  if (m_points.empty()) return Vexo::eInvalidInput;
  precision = std::max(precision, 1);
  maxSegments = std::max(maxSegments, 1);
  double t0 = 0, t1 = 0;
  // An empty curve leaves both at 0.
  static_cast<void>(getStartParam(t0)), static_cast<void>(getEndParam(t1));
  std::vector<double> breaks{t0};
  for (double k : m_knots)
    if (k > breaks.back() && k < t1) breaks.push_back(k);
  breaks.push_back(t1);
  int spans = static_cast<int>(breaks.size()) - 1;
  int per = std::max(1, std::min(precision, maxSegments / std::max(spans, 1)));
  std::vector<double> params;
  for (int s = 0; s < spans; ++s)
    for (int k = 0; k < per; ++k)
      params.push_back(breaks[static_cast<size_t>(s)] +
                       (breaks[static_cast<size_t>(s) + 1] - breaks[static_cast<size_t>(s)]) * k / per);
  params.push_back(t1);
  // Points in the plane of the spline when it is planar in xy; otherwise projected on xy.
  auto pl = std::make_unique<VxDbPolyline>(static_cast<unsigned>(params.size()));
  VxGePoint3d first;
  static_cast<void>(getPointAtParam(t0, first));  // the parameter lies on the curve
  for (size_t i = 0; i < params.size(); ++i) {
    VxGePoint3d p;
    static_cast<void>(getPointAtParam(params[i], p));  // the parameter lies on the curve
    double bulge = 0;
    if (arcs && i + 1 < params.size()) {
      VxGePoint3d mid, next;
      // The parameter lies on the curve.
      static_cast<void>(getPointAtParam((params[i] + params[i + 1]) / 2, mid)),
          static_cast<void>(getPointAtParam(params[i + 1], next));
      bulge = bulgeThrough(p.convert2d(), mid.convert2d(), next.convert2d());
    }
    // A non-finite vertex is refused and left out.
    static_cast<void>(pl->addVertexAt(pl->numVerts(), p.convert2d(), bulge));
  }
  pl->setElevation(first.z);
  if (m_closed && pl->numVerts() > 2) {
    static_cast<void>(pl->removeVertexAt(pl->numVerts() - 1));  // the index is in range
    pl->setClosed(true);
  }
  static_cast<void>(pl->setPropertiesFrom(this));  // the source is never null: cannot fail
  out = std::move(pl);
  return Vexo::eOk;
}

Vexo::ErrorStatus vxdbConvertEntityToPolyline(const VxDbEntity* ent, std::unique_ptr<VxDbPolyline>& out) {
  if (!ent) return Vexo::eInvalidInput;
  if (auto p = VxDbPolyline::cast(ent)) {
    std::unique_ptr<VxDbObject> c = p->clone();
    out.reset(static_cast<VxDbPolyline*>(c.release()));
    return Vexo::eOk;
  }
  auto pl = std::make_unique<VxDbPolyline>();
  if (auto l = VxDbLine::cast(ent)) {
    // A non-finite vertex is refused and left out.
    static_cast<void>(pl->addVertexAt(0, l->startPoint().convert2d()));
    static_cast<void>(pl->addVertexAt(1, l->endPoint().convert2d()));
    pl->setElevation(l->startPoint().z);
  } else if (auto a = VxDbArc::cast(ent)) {
    // Two bulged segments in the arc's own plane (one for sweeps up to a half turn).
    VxGeMatrix3d toPlane = VxGeMatrix3d::worldToPlane(a->normal());
    double sweep = a->totalAngle();
    int parts = sweep > M_PI ? 2 : 1;
    double b = std::tan(sweep / parts / 4);
    for (int k = 0; k <= parts; ++k) {
      VxGePoint3d w;
      // The parameter lies on the curve.
      static_cast<void>(a->getPointAtParam(a->startAngle() + sweep * k / parts, w));
      VxGePoint3d q = toPlane * w;
      // A non-finite vertex is refused and left out.
      static_cast<void>(pl->addVertexAt(pl->numVerts(), q.convert2d(), k < parts ? b : 0));
      pl->setElevation(q.z);
    }
    pl->setNormal(a->normal());
  } else if (auto c = VxDbCircle::cast(ent)) {
    VxGeMatrix3d toPlane = VxGeMatrix3d::worldToPlane(c->normal());
    for (int k = 0; k < 2; ++k) {
      VxGePoint3d w;
      static_cast<void>(c->getPointAtParam(M_PI * k, w));  // the parameter lies on the curve
      VxGePoint3d q = toPlane * w;
      // A non-finite vertex is refused and left out.
      static_cast<void>(pl->addVertexAt(pl->numVerts(), q.convert2d(), 1.0));
      pl->setElevation(q.z);
    }
    pl->setClosed(true);
    pl->setNormal(c->normal());
  } else if (auto curve = VxDbCurve::cast(ent)) {
    // Ellipses and splines: arcs through sampled points, in the curve's plane. Each sample is
    // taken once: the end of one arc is the start of the next.
    VxGeVector3d n = VxGeVector3d::kZAxis;
    if (auto e = VxDbEllipse::cast(ent)) n = e->normal();
    VxGeMatrix3d toPlane = VxGeMatrix3d::worldToPlane(n);
    const bool identity = keepsFinitePoints(toPlane);
    double t0 = 0, t1 = 0;
    // An empty curve leaves both at 0.
    static_cast<void>(curve->getStartParam(t0)), static_cast<void>(curve->getEndParam(t1));
    const int segs = 256;
    bool closed = curve->isClosed();
    // The point at k of the segs equal steps of the parameter, in the plane.
    auto spline = VxDbSpline::cast(ent);
    std::optional<VxDbSpline::PointEvaluator> splinePoints;
    if (spline) splinePoints.emplace(*spline);
    auto sample = [&](double k) {
      VxGePoint3d w;
      const double t = t0 + (t1 - t0) * k / segs;
      // The parameter lies on the curve.
      if (splinePoints)
        static_cast<void>(splinePoints->pointAt(t, w));
      else
        static_cast<void>(curve->getPointAtParam(t, w));
      // In the world's plane the transform is the identity, which turns a -0 into +0 and
      // leaves the rest: adding +0 does just that.
      return identity && vxdbIsFinite(w) ? VxGePoint3d(w.x + 0.0, w.y + 0.0, w.z + 0.0) : toPlane * w;
    };
    pl = std::make_unique<VxDbPolyline>(static_cast<unsigned>(segs + 1));
    VxGePoint3d p = sample(0);
    for (int k = 0; k <= segs; ++k) {
      if (closed && k == segs) break;
      double bulge = 0;
      VxGePoint3d q;
      if (k < segs) {
        const VxGePoint3d m = sample(k + 0.5);
        q = sample(k + 1);
        bulge = bulgeThrough(p.convert2d(), m.convert2d(), q.convert2d());
      }
      // A non-finite vertex is refused and left out.
      static_cast<void>(pl->addVertexAt(pl->numVerts(), p.convert2d(), bulge));
      pl->setElevation(p.z);
      p = q;
    }
    pl->setClosed(closed);
    pl->setNormal(n);
  } else {
    return Vexo::eInvalidInput;
  }
  static_cast<void>(pl->setPropertiesFrom(ent));  // the source is never null: cannot fail
  out = std::move(pl);
  return Vexo::eOk;
}
