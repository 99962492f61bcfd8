// Single-line text, points and the vertex-list polylines: properties, transforms, extents and
// the paths of the polylines (the 2D one through the lightweight polyline of its vertices).
#include "db/vxdb_classic.h"

#include <algorithm>

// ---- text

VxDbText::VxDbText(const VxGePoint3d& position, const VxString& text, double height, double rotation)
    : m_position(position),
      m_alignment(position),
      m_height(height > 0 ? height : 0.2),
      m_rotation(rotation),
      m_text(text) {}

Vexo::ErrorStatus VxDbText::setPosition(const VxGePoint3d& p) {
  return setChecked(m_position, p, vxdbIsFinite(p));
}
Vexo::ErrorStatus VxDbText::setAlignmentPoint(const VxGePoint3d& p) {
  return setChecked(m_alignment, p, vxdbIsFinite(p));
}
// The comparison with 0 already turns down NaN, since it is false for it; isfinite is what turns
// down infinity.
Vexo::ErrorStatus VxDbText::setHeight(double h) {
  return setChecked(m_height, h, h > 0 && std::isfinite(h));
}
Vexo::ErrorStatus VxDbText::setRotation(double r) {
  return setChecked(m_rotation, r, vxdbIsFinite(r));
}
Vexo::ErrorStatus VxDbText::setWidthFactor(double f) {
  return setChecked(m_widthFactor, f, f > 0 && std::isfinite(f));
}
Vexo::ErrorStatus VxDbText::setOblique(double a) {
  return setChecked(m_oblique, a, std::isfinite(a));
}
Vexo::ErrorStatus VxDbText::setTextString(const VxString& text) {
  return setChecked(m_text, text);
}
Vexo::ErrorStatus VxDbText::setTextStyle(VxDbObjectId style) {
  return setChecked(m_style, style);
}
Vexo::ErrorStatus VxDbText::setHorizontalMode(int mode) {
  return setChecked(m_hmode, static_cast<HorizontalMode>(mode), mode >= kLeft && mode <= kFit);
}
Vexo::ErrorStatus VxDbText::setVerticalMode(int mode) {
  return setChecked(m_vmode, static_cast<VerticalMode>(mode), mode >= kBaseline && mode <= kTop);
}
Vexo::ErrorStatus VxDbText::mirrorInX(bool m) {
  return setChecked(m_mirrorX, m);
}
Vexo::ErrorStatus VxDbText::mirrorInY(bool m) {
  return setChecked(m_mirrorY, m);
}
Vexo::ErrorStatus VxDbText::setThickness(double t) {
  return setChecked(m_thickness, t, std::isfinite(t));
}
// The vector is stored at unit length, so callers may pass one of another length; the usability
// test looks at the vector as given, before scaling.
Vexo::ErrorStatus VxDbText::setNormal(const VxGeVector3d& n) {
  return setChecked(m_normal, n.normal(), vxdbIsUsableNormal(n));
}

// Carries the text's own axes through the matrix and reads the new height, width factor and
// rotation from them. A matrix that flattens either axis or the plane is refused before anything
// is written, so the text is then unchanged.
Vexo::ErrorStatus VxDbText::transformBy(const VxGeMatrix3d& m) {
  VxGeVector3d n;
  VxGeMatrix3d full;
  if (!vxdbPlaneTransform(m_normal, m, n, full)) return Vexo::eInvalidInput;
  // The baseline direction and the direction of the letters' height start as unit vectors in the
  // text's plane, so their lengths after the transform are the scale factors along each.
  VxGeVector3d dir = full * VxGeVector3d(std::cos(m_rotation), std::sin(m_rotation), 0);
  VxGeVector3d up = full * VxGeVector3d(-std::sin(m_rotation), std::cos(m_rotation), 0);
  if (!vxdbIsUsableNormal(dir) || !vxdbIsUsableNormal(up)) return Vexo::eInvalidInput;
  assertWriteEnabled();
  m_position = m * m_position;
  m_alignment = m * m_alignment;
  m_height *= up.length();
  // The height has taken the factor of the up axis, so the width factor takes only what the
  // baseline was stretched beyond that. With dir of length 6 and up of length 2 the height doubles
  // and the width factor triples; under a uniform scale the width factor stays.
  m_widthFactor *= dir.length() / up.length();
  m_rotation = std::atan2(dir.y, dir.x);
  m_normal = n;
  return Vexo::eOk;
}

// Yields a single closed run, the four corners of the estimated box, starting at the position and
// going along the baseline first. The alignment point, alignment modes, oblique angle and mirror
// flags play no part.
void VxDbText::getOutline(double, std::vector<std::vector<VxGePoint3d>>& runs, bool& closed) const {
  // Ten characters of height 2 at width factor 1 give 10 * 2 * 0.7 = 14. The length counts UTF-16
  // units, so a character stored as a surrogate pair counts twice.
  double w = static_cast<double>(m_text.length()) * m_height * 0.7 * m_widthFactor;
  VxGeMatrix3d toWorld = VxGeMatrix3d::planeToWorld(m_normal);
  VxGeVector3d dx(std::cos(m_rotation), std::sin(m_rotation), 0),
      dy(-std::sin(m_rotation), std::cos(m_rotation), 0);
  // Offsets are turned by the rotation within the plane and then taken to world axes; the position
  // is already in world coordinates and is added last.
  auto at = [&](double x, double y) { return m_position + toWorld * (dx * x + dy * y); };
  runs.assign(1, {at(0, 0), at(w, 0), at(w, m_height), at(0, m_height)});
  closed = true;
}

Vexo::ErrorStatus VxDbText::getGeomExtents(VxDbExtents& ext) const {
  return outlineExtents(ext);
}

// ---- point

Vexo::ErrorStatus VxDbPoint::setPosition(const VxGePoint3d& p) {
  return setChecked(m_position, p, vxdbIsFinite(p));
}
Vexo::ErrorStatus VxDbPoint::setThickness(double t) {
  return setChecked(m_thickness, t, std::isfinite(t));
}
Vexo::ErrorStatus VxDbPoint::setNormal(const VxGeVector3d& n) {
  return setChecked(m_normal, n.normal(), vxdbIsUsableNormal(n));
}
Vexo::ErrorStatus VxDbPoint::setEcsRotation(double r) {
  return setChecked(m_rotation, r, vxdbIsFinite(r));
}
// The normal is transformed and checked first, so a matrix that collapses it leaves the point as
// it was. Only position and normal change; thickness and rotation keep their values.
Vexo::ErrorStatus VxDbPoint::transformBy(const VxGeMatrix3d& m) {
  VxGeVector3d n = m * m_normal;
  if (!vxdbIsUsableNormal(n)) return Vexo::eInvalidInput;
  assertWriteEnabled();
  m_position = m * m_position;
  m_normal = n.normal();
  return Vexo::eOk;
}
Vexo::ErrorStatus VxDbPoint::getGeomExtents(VxDbExtents& ext) const {
  ext = VxDbExtents();
  ext.addPoint(m_position);
  return Vexo::eOk;
}
// A point has no edges, so its outline is one open run holding a single vertex.
void VxDbPoint::getOutline(double, std::vector<std::vector<VxGePoint3d>>& runs, bool& closed) const {
  runs.assign(1, {m_position});
  closed = false;
}

// ---- 2D polyline

Vexo::ErrorStatus VxDb2dPolyline::appendVertex(const Vertex& v) {
  // Keeping non-finite numbers out here matters to transformBy, which copies results back by index
  // and so needs the lightweight polyline to accept every stored vertex.
  if (!std::isfinite(v.point.x) || !std::isfinite(v.point.y) || !std::isfinite(v.bulge) ||
      !std::isfinite(v.startWidth) || !std::isfinite(v.endWidth))
    return Vexo::eInvalidInput;
  assertWriteEnabled();
  m_vertices.push_back(v);
  return Vexo::eOk;
}
// Replaces the list by appending one vertex at a time, so each passes the same check. The first
// refused vertex ends the loop, and the list then holds those that came before it.
Vexo::ErrorStatus VxDb2dPolyline::setVertices(std::vector<Vertex> vertices) {
  assertWriteEnabled();
  m_vertices.clear();
  for (const Vertex& v : vertices)
    if (appendVertex(v) != Vexo::eOk) return Vexo::eInvalidInput;
  return Vexo::eOk;
}
void VxDb2dPolyline::setClosed(bool c) {
  assertWriteEnabled(), m_closed = c;
}
Vexo::ErrorStatus VxDb2dPolyline::setElevation(double e) {
  return setChecked(m_elevation, e, std::isfinite(e));
}
Vexo::ErrorStatus VxDb2dPolyline::setNormal(const VxGeVector3d& n) {
  return setChecked(m_normal, n.normal(), vxdbIsUsableNormal(n));
}
Vexo::ErrorStatus VxDb2dPolyline::setThickness(double t) {
  return setChecked(m_thickness, t, std::isfinite(t));
}
Vexo::ErrorStatus VxDb2dPolyline::setDefaultWidths(double start, double end) {
  bool valid = std::isfinite(start) && std::isfinite(end) && start >= 0 && end >= 0;
  return setChecked(m_defaultWidths, std::pair(start, end), valid);
}
Vexo::ErrorStatus VxDb2dPolyline::setFit(int fitFlags, int curveType) {
  assertWriteEnabled();
  // Only the bits 2 and 4 are kept, so 7 is stored as 6. A curve type other than 5, 6 or 8 is
  // stored as 0 rather than refused, and the call still returns eOk.
  m_fitFlags = fitFlags & 6;
  m_curveType = curveType == 5 || curveType == 6 || curveType == 8 ? curveType : 0;
  return Vexo::eOk;
}
void VxDb2dPolyline::setLinetypeGeneration(bool on) {
  assertWriteEnabled(), m_linetypeGeneration = on;
}

// The result can be shorter than m_vertices, so an index into it, and a parameter along the path,
// need not match an index into vertices().
std::vector<VxDb2dPolyline::Vertex> VxDb2dPolyline::pathVertices() const {
  std::vector<Vertex> out;
  for (const Vertex& v : m_vertices)
    if (!(v.flags & kSplineFrame)) out.push_back(v);
  return out;
}

// Builds a new, independent object on each call, which the caller owns. The curve queries below
// each call it, so code that needs many values from one polyline does better to convert once and
// ask the result.
std::unique_ptr<VxDbPolyline> VxDb2dPolyline::toPolyline() const {
  auto pl = std::make_unique<VxDbPolyline>();
  // A non-finite vertex is refused and left out.
  for (const Vertex& v : pathVertices())
    static_cast<void>(pl->addVertexAt(pl->numVerts(), v.point, v.bulge, v.startWidth, v.endWidth));
  pl->setClosed(m_closed);
  pl->setElevation(m_elevation);
  pl->setNormal(m_normal);
  pl->setThickness(m_thickness);
  static_cast<void>(pl->setPropertiesFrom(this));  // the source is never null: cannot fail
  return pl;
}

Vexo::ErrorStatus VxDb2dPolyline::getStartParam(double& p) const {
  return toPolyline()->getStartParam(p);
}
Vexo::ErrorStatus VxDb2dPolyline::getEndParam(double& p) const {
  return toPolyline()->getEndParam(p);
}
Vexo::ErrorStatus VxDb2dPolyline::getPointAtParam(double p, VxGePoint3d& pt) const {
  return toPolyline()->getPointAtParam(p, pt);
}
Vexo::ErrorStatus VxDb2dPolyline::getDistAtParam(double p, double& dist) const {
  return toPolyline()->getDistAtParam(p, dist);
}
Vexo::ErrorStatus VxDb2dPolyline::getArea(double& area) const {
  return toPolyline()->getArea(area);
}
void VxDb2dPolyline::getSamplePoints(double chordTol, std::vector<VxGePoint3d>& points) const {
  toPolyline()->getSamplePoints(chordTol, points);
}
// The pieces come from the temporary polyline, which has already been given this entity's
// properties by toPolyline.
Vexo::ErrorStatus VxDb2dPolyline::explode(std::vector<std::unique_ptr<VxDbEntity>>& pieces) const {
  return toPolyline()->explode(pieces);
}
Vexo::ErrorStatus VxDb2dPolyline::getGeomExtents(VxDbExtents& ext) const {
  return toPolyline()->getGeomExtents(ext);
}

Vexo::ErrorStatus VxDb2dPolyline::reverseCurve() {
  size_t n = m_vertices.size();
  if (n < 2) return Vexo::eOk;
  assertWriteEnabled();
  // The vertices in reverse order (a closed polyline keeps its first vertex); the segment from
  // vertex i to i+1 becomes the one from the new place of i+1, its bulge turned and its
  // widths swapped.
  std::vector<Vertex> out(n);
  // Bulge and widths belong to the segment leaving a vertex, so the copies are zeroed first and
  // refilled below; the last vertex of an open polyline keeps the zeros. Flags move with their
  // vertex.
  for (size_t k = 0; k < n; ++k) {
    out[k] = m_vertices[m_closed ? (n - k) % n : n - 1 - k];
    out[k].bulge = out[k].startWidth = out[k].endWidth = 0;
  }
  size_t segments = m_closed ? n : n - 1;
  for (size_t i = 0; i < segments; ++i) {
    const Vertex& from = m_vertices[i];
    // With three vertices, the segment 0 to 1 goes to place 1 when open (new order 2, 1, 0) and to
    // place 2 when closed (new order 0, 2, 1). In the closed case the closing segment 2 to 0 goes
    // to place 0.
    Vertex& to = out[m_closed ? n - 1 - i : n - 2 - i];
    to.bulge = -from.bulge;
    to.startWidth = from.endWidth;
    to.endWidth = from.startWidth;
  }
  m_vertices = std::move(out);
  return Vexo::eOk;
}

Vexo::ErrorStatus VxDb2dPolyline::transformBy(const VxGeMatrix3d& m) {
  // Every vertex (spline frame ones too) goes through the lightweight polyline's transform.
  VxDbPolyline all;
  // A non-finite vertex is refused and left out.
  for (const Vertex& v : m_vertices)
    static_cast<void>(all.addVertexAt(all.numVerts(), v.point, v.bulge, v.startWidth, v.endWidth));
  all.setElevation(m_elevation);
  all.setNormal(m_normal);
  Vexo::ErrorStatus es = all.transformBy(m);
  if (es != Vexo::eOk) return es;
  // Vertex widths come back from the lightweight polyline, but the default widths are unknown to
  // it and are scaled here; a matrix without one uniform scale leaves them unchanged.
  double s = m.isUniScaledOrtho() ? m.scale() : 1;
  assertWriteEnabled();
  for (unsigned k = 0; k < all.numVerts(); ++k) {
    // The index is in range.
    static_cast<void>(all.getPointAt(k, m_vertices[k].point));
    static_cast<void>(all.getBulgeAt(k, m_vertices[k].bulge));
    static_cast<void>(all.getWidthsAt(k, m_vertices[k].startWidth, m_vertices[k].endWidth));
  }
  m_defaultWidths.first *= s, m_defaultWidths.second *= s;
  m_elevation = all.elevation();
  m_normal = all.normal();
  return Vexo::eOk;
}

// ---- 3D polyline

Vexo::ErrorStatus VxDb3dPolyline::appendVertex(const VxGePoint3d& p) {
  if (!vxdbIsFinite(p)) return Vexo::eInvalidInput;
  assertWriteEnabled();
  m_vertices.push_back(p);
  return Vexo::eOk;
}
void VxDb3dPolyline::setClosed(bool c) {
  assertWriteEnabled(), m_closed = c;
}

Vexo::ErrorStatus VxDb3dPolyline::getStartParam(double& p) const {
  if (m_vertices.empty()) return Vexo::eInvalidInput;
  p = 0;
  return Vexo::eOk;
}
// A closed polyline has one segment more, back to its first vertex: three vertices end at 3 when
// closed and at 2 when open. The empty case is refused first, because size() - 1 would wrap
// around.
Vexo::ErrorStatus VxDb3dPolyline::getEndParam(double& p) const {
  if (m_vertices.empty()) return Vexo::eInvalidInput;
  p = static_cast<double>(m_closed ? m_vertices.size() : m_vertices.size() - 1);
  return Vexo::eOk;
}
Vexo::ErrorStatus VxDb3dPolyline::getPointAtParam(double p, VxGePoint3d& pt) const {
  double end = 0;
  // The range test is written as a negation so that a NaN parameter is refused too.
  if (getEndParam(end) != Vexo::eOk || !(p >= 0 && p <= end)) return Vexo::eInvalidInput;
  // The whole part of the parameter picks the segment, held to the last one so that the end
  // parameter falls on its far end. Open with three vertices, p = 2 gives i = 1 and t = 1, hence
  // vertex 2; closed, p = 2.5 is halfway from vertex 2 back to vertex 0. The max covers a single
  // open vertex, where end is 0.
  size_t i = static_cast<size_t>(std::min(std::floor(p), std::max(end - 1, 0.0)));
  double t = p - static_cast<double>(i);
  const VxGePoint3d& a = m_vertices[i % m_vertices.size()];
  const VxGePoint3d& b = m_vertices[(i + 1) % m_vertices.size()];
  pt = a + (b - a) * t;
  return Vexo::eOk;
}
Vexo::ErrorStatus VxDb3dPolyline::reverseCurve() {
  assertWriteEnabled();
  std::reverse(m_vertices.begin(), m_vertices.end());
  return Vexo::eOk;
}
// Straight segments need no chord tolerance, so the vertices themselves are the samples. A closed
// polyline repeats its first vertex at the end, which explode relies on for its closing line.
void VxDb3dPolyline::getSamplePoints(double, std::vector<VxGePoint3d>& points) const {
  points = m_vertices;
  if (m_closed && !m_vertices.empty()) points.push_back(m_vertices.front());
}
Vexo::ErrorStatus VxDb3dPolyline::transformBy(const VxGeMatrix3d& m) {
  assertWriteEnabled();
  for (VxGePoint3d& p : m_vertices) p = m * p;
  return Vexo::eOk;
}
Vexo::ErrorStatus VxDb3dPolyline::explode(std::vector<std::unique_ptr<VxDbEntity>>& pieces) const {
  std::vector<VxGePoint3d> pts;
  getSamplePoints(0, pts);
  // Writing the bound as k + 1 keeps it right for an empty list, where size() - 1 would wrap.
  // Lines are added after whatever pieces already holds.
  for (size_t k = 0; k + 1 < pts.size(); ++k) {
    auto line = std::make_unique<VxDbLine>(pts[k], pts[k + 1]);
    static_cast<void>(line->setPropertiesFrom(this));  // the source is never null: cannot fail
    pieces.push_back(std::move(line));
  }
  return Vexo::eOk;
}
