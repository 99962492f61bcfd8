// 2D solids, hatches, multiline text, raster images and their definitions, block
// references and underlay references: properties, transforms, extents and outlines.
#include "db/vxdb_entities.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "db/vxdb_database.h"

namespace {

// Angle of the plane's x axis after a plane transform.
double rotationOf(const VxGeMatrix3d& full) {
  // Only the direction counts, so scaling does not disturb the angle: an x axis sent to (0, 3)
  // gives pi/2.
  VxGeVector3d x = full * VxGeVector3d::kXAxis;
  return std::atan2(x.y, x.x);
}
}  // namespace

// ---- solid

VxDbSolid::VxDbSolid(const VxGePoint3d& p0, const VxGePoint3d& p1, const VxGePoint3d& p2)
    : m_points{p0, p1, p2, p2} {}
VxDbSolid::VxDbSolid(const VxGePoint3d& p0, const VxGePoint3d& p1, const VxGePoint3d& p2,
                     const VxGePoint3d& p3)
    : m_points{p0, p1, p2, p3} {}

Vexo::ErrorStatus VxDbSolid::getPointAt(unsigned i, VxGePoint3d& p) const {
  if (i > 3) return Vexo::eIndexOutOfRange;
  p = m_points[i];
  return Vexo::eOk;
}

// The checks come before assertWriteEnabled, which also records the object for undo, so a refused
// index or point leaves neither a change nor a saved copy.
Vexo::ErrorStatus VxDbSolid::setPointAt(unsigned i, const VxGePoint3d& p) {
  if (i > 3) return Vexo::eIndexOutOfRange;
  if (!vxdbIsFinite(p)) return Vexo::eInvalidInput;
  assertWriteEnabled();
  m_points[i] = p;
  return Vexo::eOk;
}

Vexo::ErrorStatus VxDbSolid::setNormal(const VxGeVector3d& n) {
  return setChecked(m_normal, n.normal(), vxdbIsUsableNormal(n));
}

Vexo::ErrorStatus VxDbSolid::setThickness(double t) {
  return setChecked(m_thickness, t);
}

// Corners are stored in zigzag order, so the last two are swapped to walk round the edge. Points
// (0,0), (1,0), (0,1), (1,1) come out as (0,0), (1,0), (1,1), (0,1); in stored order the outline
// would cross itself. Equal third and fourth points, as the three-point constructor makes them,
// give a triangle.
std::vector<VxGePoint3d> VxDbSolid::outline() const {
  if (m_points[3].isEqualTo(m_points[2])) return {m_points[0], m_points[1], m_points[2]};
  return {m_points[0], m_points[1], m_points[3], m_points[2]};
}

Vexo::ErrorStatus VxDbSolid::transformBy(const VxGeMatrix3d& m) {
  assertWriteEnabled();
  for (auto& p : m_points) p = m * p;
  VxGeVector3d n = m * m_normal;
  // A mirroring matrix has a negative determinant; the sign is then turned round. A result that
  // cannot serve as a normal leaves the old one in place.
  if (m.det() < 0) n = -n;
  if (vxdbIsUsableNormal(n)) m_normal = n.normal();
  return Vexo::eOk;
}

Vexo::ErrorStatus VxDbSolid::getGeomExtents(VxDbExtents& ext) const {
  ext = VxDbExtents();
  for (const auto& p : m_points) ext.addPoint(p);
  return Vexo::eOk;
}

void VxDbSolid::getOutline(double, std::vector<std::vector<VxGePoint3d>>& runs, bool& closed) const {
  runs.assign(1, outline());
  closed = true;
}

// ---- hatch

bool VxDbHatchEdge::operator==(const VxDbHatchEdge& o) const {
  return type == o.type && start == o.start && end == o.end && center == o.center && radius == o.radius &&
         majorAxis == o.majorAxis && ratio == o.ratio && startAngle == o.startAngle &&
         endAngle == o.endAngle && ccw == o.ccw && degree == o.degree && rational == o.rational &&
         periodic == o.periodic && knots == o.knots && weights == o.weights &&
         controlPoints == o.controlPoints;
}

// Replaces out with points in the direction of the edge, so that loopPoints can chain one edge to
// the next.
void VxDbHatchEdge::sample(double tol, std::vector<VxGePoint2d>& out) const {
  out.clear();
  switch (type) {
    case kLine:
      out = {start, end};
      return;
    case kCirArc: {
      // Real angles; a clockwise edge runs from startAngle down to endAngle.
      VxGeCircArc2d arc = ccw ? VxGeCircArc2d(center, radius, startAngle, endAngle)
                              : VxGeCircArc2d(center, radius, endAngle, startAngle);
      arc.getSamplePoints(tol, out);
      // The arc classes are given their angles in counterclockwise order, so a clockwise edge is
      // built from its end to its start and the points are then reversed. An edge running
      // clockwise from 90 to 0 degrees is sampled from 0 to 90 and comes out starting at 90.
      if (!ccw) std::reverse(out.begin(), out.end());
      return;
    }
    case kEllArc: {
      double a = majorAxis.length();
      VxGeVector2d minor = majorAxis.perpVector().normal();
      // The minor radius is the major axis's length times ratio: an axis of (4, 0) with ratio 0.5
      // gives radii 4 and 2.
      VxGeEllipArc2d e = ccw ? VxGeEllipArc2d(center, majorAxis, minor, a, a * ratio, startAngle, endAngle)
                             : VxGeEllipArc2d(center, majorAxis, minor, a, a * ratio, endAngle, startAngle);
      e.getSamplePoints(tol, out);
      if (!ccw) std::reverse(out.begin(), out.end());
      return;
    }
    case kSpline: {
      VxGeNurbCurve2d c(degree, VxGeKnotVector(knots), controlPoints, weights, periodic);
      if (!c.isValid()) {
        // A spline whose data makes no valid curve is drawn as its control polygon, so the loop
        // keeps a shape instead of a gap.
        out = controlPoints;
        return;
      }
      c.getSamplePoints(tol, out);
      return;
    }
  }
}

Vexo::ErrorStatus VxDbHatch::setPattern(HatchPatternType type, const VxString& name) {
  if (name.isEmpty() || !vxdbIsValidSymbolName(name)) return Vexo::eInvalidInput;
  assertWriteEnabled();
  m_patternType = type, m_patternName = name;
  return Vexo::eOk;
}

Vexo::ErrorStatus VxDbHatch::setAssociative(bool a) {
  return setChecked(m_associative, a);
}

Vexo::ErrorStatus VxDbHatch::setHatchStyle(HatchStyle s) {
  return setChecked(m_style, s);
}

Vexo::ErrorStatus VxDbHatch::setElevation(double e) {
  return setChecked(m_elevation, e);
}

Vexo::ErrorStatus VxDbHatch::setNormal(const VxGeVector3d& n) {
  return setChecked(m_normal, n.normal(), vxdbIsUsableNormal(n));
}

// Takes a loop of at least two finite vertices, with either no bulges or one for each vertex. The
// kPolyline bit is set here whatever the caller passes, so it agrees with isPolyline.
Vexo::ErrorStatus VxDbHatch::appendLoop(int type, const std::vector<VxGePoint2d>& vertices,
                                        const std::vector<double>& bulges) {
  if (vertices.size() < 2 || (!bulges.empty() && bulges.size() != vertices.size()))
    return Vexo::eInvalidInput;
  for (const auto& v : vertices)
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) return Vexo::eInvalidInput;
  assertWriteEnabled();
  Loop l;
  l.type = type | kPolyline;
  l.isPolyline = true;
  l.vertices = vertices;
  // Bulges that are all zero are not stored: an empty list means straight segments, and
  // transformBy relies on it to tell that a loop has no arcs.
  if (std::any_of(bulges.begin(), bulges.end(), [](double b) { return b != 0; })) l.bulges = bulges;
  // A repeated closing vertex is implied.
  if (l.vertices.size() > 2 && l.vertices.front().isEqualTo(l.vertices.back())) {
    // The bulge goes with its vertex, so both lists keep the same length. A square given as five
    // points with the first repeated is stored as four.
    l.vertices.pop_back();
    if (!l.bulges.empty()) l.bulges.pop_back();
  }
  m_loops.push_back(std::move(l));
  return Vexo::eOk;
}

Vexo::ErrorStatus VxDbHatch::appendLoop(int type, const std::vector<VxDbHatchEdge>& edges) {
  if (edges.empty()) return Vexo::eInvalidInput;
  assertWriteEnabled();
  Loop l;
  // The counterpart of the polyline overload: the kPolyline bit is removed, because this loop
  // keeps its shape in edges.
  l.type = type & ~kPolyline;
  l.edges = edges;
  m_loops.push_back(std::move(l));
  return Vexo::eOk;
}

// Joins the curves into one polyline loop. They must be given in path order, each starting where
// the previous one ends: a curve is not turned round here, and a gap between two of them becomes a
// straight segment.
Vexo::ErrorStatus VxDbHatch::appendLoop(int type, const std::vector<const VxDbCurve*>& curves) {
  if (curves.empty()) return Vexo::eInvalidInput;
  VxGeMatrix3d toPlane = VxGeMatrix3d::worldToPlane(m_normal);
  std::vector<VxGePoint2d> pts;
  std::vector<double> bulges;
  for (const VxDbCurve* c : curves) {
    if (!c) return Vexo::eInvalidInput;
    std::unique_ptr<VxDbPolyline> pl;
    if (vxdbConvertEntityToPolyline(c, pl) != Vexo::eOk) return Vexo::eInvalidInput;
    bool sameSide = pl->normal().isCodirectionalTo(m_normal, VxGeTol(1e-9, 1e-9));
    std::vector<VxGePoint2d> cp;
    std::vector<double> cb;
    for (unsigned i = 0; i < pl->numVerts(); ++i) {
      VxGePoint3d w;
      double b = 0;
      pl->getPointAt(i, w), pl->getBulgeAt(i, b);
      cp.push_back((toPlane * w).convert2d());
      // A bulge's sign depends on the side the plane is seen from. A polyline whose normal does
      // not point the hatch's way has its bulges negated, so an arc with bulge 0.5 is stored as
      // -0.5.
      cb.push_back(sameSide ? b : -b);
    }
    // The last vertex of an open curve starts no segment of that curve, but in the loop it starts
    // the one leading onward; a leftover bulge would bend it.
    if (!pl->isClosed() && !cb.empty()) cb.back() = 0;
    // Chained curves: drop a vertex that repeats the previous curve's end.
    if (!pts.empty() && !cp.empty() && pts.back().isEqualTo(cp.front(), VxGeTol(1e-9, 1e-9))) {
      // The earlier vertex goes and the later one stays, because the later one carries the bulge
      // of the next curve's first segment.
      pts.pop_back();
      bulges.pop_back();
    }
    pts.insert(pts.end(), cp.begin(), cp.end());
    bulges.insert(bulges.end(), cb.begin(), cb.end());
  }
  return appendLoop(type, pts, bulges);
}

Vexo::ErrorStatus VxDbHatch::appendLoop(int type, const std::vector<VxDbObjectId>& ids) {
  std::vector<VxDbObjectPointer<VxDbCurve>> opened;
  opened.reserve(ids.size());
  std::vector<const VxDbCurve*> curves;
  for (VxDbObjectId id : ids) {
    // The pointers hold the curves open until the loop has been built from them, and close them
    // when this vector is destroyed. A single id that does not open as a curve fails the whole
    // call before the hatch is touched.
    opened.emplace_back(id, VxDb::kForRead);
    if (!opened.back()) return Vexo::eInvalidInput;
    curves.push_back(opened.back().get());
  }
  return appendLoop(type, curves);
}

// Returns one bulge for each vertex in either case. A polyline loop comes back exact, with zeros
// when no bulges are stored; an edge loop comes back as sampled points, so its arcs turn into many
// short straight segments.
Vexo::ErrorStatus VxDbHatch::getLoopAt(int i, int& type, std::vector<VxGePoint2d>& vertices,
                                       std::vector<double>& bulges) const {
  if (i < 0 || i >= numLoops()) return Vexo::eIndexOutOfRange;
  const Loop& l = m_loops[static_cast<size_t>(i)];
  type = l.type;
  if (l.isPolyline) {
    vertices = l.vertices;
    bulges = l.bulges.empty() ? std::vector<double>(l.vertices.size(), 0.0) : l.bulges;
  } else {
    loopPoints(i, 1e-6, vertices);
    bulges.assign(vertices.size(), 0.0);
  }
  return Vexo::eOk;
}

Vexo::ErrorStatus VxDbHatch::removeLoopAt(int i) {
  if (i < 0 || i >= numLoops()) return Vexo::eIndexOutOfRange;
  assertWriteEnabled();
  m_loops.erase(m_loops.begin() + i);
  return Vexo::eOk;
}

// Gives the loop as an open list of points in the hatch plane, with the step from last to first
// implied. An index out of range gives an empty list.
void VxDbHatch::loopPoints(int i, double tol, std::vector<VxGePoint2d>& out) const {
  out.clear();
  if (i < 0 || i >= numLoops()) return;
  const Loop& l = m_loops[static_cast<size_t>(i)];
  if (l.isPolyline) {
    // A temporary closed polyline does the work of turning bulges into points, including the
    // segment from the last vertex back to the first.
    VxDbPolyline pl;
    for (size_t k = 0; k < l.vertices.size(); ++k)
      pl.addVertexAt(pl.numVerts(), l.vertices[k], l.bulges.empty() ? 0 : l.bulges[k]);
    pl.setClosed(true);
    std::vector<VxGePoint3d> pts;
    pl.getSamplePoints(tol, pts);
    for (const auto& p : pts) out.push_back(p.convert2d());
  } else {
    std::vector<VxGePoint2d> seg;
    for (const auto& e : l.edges) {
      e.sample(tol, seg);
      // Neighbouring edges share an end point, which is kept once. The comparison uses the
      // sampling tolerance, so ends that nearly meet also count as the same.
      if (!out.empty() && !seg.empty() && out.back().isEqualTo(seg.front(), VxGeTol(tol, 1e-12)))
        out.pop_back();
      out.insert(out.end(), seg.begin(), seg.end());
    }
  }
  // Both branches can end on the starting point; it is removed because callers treat the loop as
  // closed.
  if (out.size() > 1 && out.front().isEqualTo(out.back(), VxGeTol(tol, 1e-12))) out.pop_back();
}

// Uneven scaling is refused when there are bulges or circular or elliptic edges, since their
// stored form cannot describe the result. Lines and splines pass, because mapping their points is
// enough. The refusals come before assertWriteEnabled, so the hatch is then unchanged.
Vexo::ErrorStatus VxDbHatch::transformBy(const VxGeMatrix3d& m) {
  bool uniform = m.isUniScaledOrtho();
  bool curved = std::any_of(m_loops.begin(), m_loops.end(), [](const Loop& l) {
    return !l.bulges.empty() || std::any_of(l.edges.begin(), l.edges.end(), [](const VxDbHatchEdge& e) {
      return e.type == VxDbHatchEdge::kCirArc || e.type == VxDbHatchEdge::kEllArc;
    });
  });
  if (!uniform && curved) return Vexo::eCannotScaleNonUniformly;
  VxGeVector3d n;
  VxGeMatrix3d full;
  if (!vxdbPlaneTransform(m_normal, m, n, full)) return Vexo::eInvalidInput;
  assertWriteEnabled();
  double s = uniform ? m.scale() : 1, rot = rotationOf(full);
  // Reads m_elevation by reference, so the member must keep its old value until every loop has
  // been mapped.
  auto map = [&](const VxGePoint2d& p) { return (full * VxGePoint3d(p, m_elevation)).convert2d(); };
  for (Loop& l : m_loops) {
    for (auto& v : l.vertices) v = map(v);
    for (auto& e : l.edges) {
      e.start = map(e.start), e.end = map(e.end), e.center = map(e.center);
      e.radius *= s;
      // The major axis is a direction with a length, so it is mapped as a vector, without the
      // translation the points receive.
      VxGeVector3d ma = full * VxGeVector3d(e.majorAxis.x, e.majorAxis.y, 0);
      e.majorAxis = {ma.x, ma.y};
      for (auto& c : e.controlPoints) c = map(c);
      if (e.type == VxDbHatchEdge::kCirArc) {
        // Circular edges measure their angles from the plane's x axis and must turn with it.
        // Elliptic edges measure theirs from majorAxis, which has already been turned above;
        // adding rot there would rotate them twice.
        e.startAngle += rot, e.endAngle += rot;
      }
    }
  }
  m_elevation = (full * VxGePoint3d(0, 0, m_elevation)).z;
  m_normal = n;
  return Vexo::eOk;
}

// Gives one closed run for each loop. The points are worked out in the hatch plane and lifted to
// the world at the hatch's elevation.
void VxDbHatch::getOutline(double tol, std::vector<std::vector<VxGePoint3d>>& runs, bool& closed) const {
  runs.clear();
  closed = true;
  VxGeMatrix3d toWorld = VxGeMatrix3d::planeToWorld(m_normal);
  std::vector<VxGePoint2d> pts;
  for (int i = 0; i < numLoops(); ++i) {
    loopPoints(i, tol, pts);
    std::vector<VxGePoint3d> run;
    run.reserve(pts.size());
    for (const auto& p : pts) run.push_back(toWorld * VxGePoint3d(p, m_elevation));
    runs.push_back(std::move(run));
  }
}

Vexo::ErrorStatus VxDbHatch::getGeomExtents(VxDbExtents& ext) const {
  return outlineExtents(ext);
}

// ---- mtext

Vexo::ErrorStatus VxDbMText::setLocation(const VxGePoint3d& p) {
  return setChecked(m_location, p, vxdbIsFinite(p));
}
Vexo::ErrorStatus VxDbMText::setTextHeight(double h) {
  return setChecked(m_height, h, h > 0 && std::isfinite(h));
}
Vexo::ErrorStatus VxDbMText::setWidth(double w) {
  return setChecked(m_width, w, w >= 0 && std::isfinite(w));
}
Vexo::ErrorStatus VxDbMText::setRotation(double r) {
  return setChecked(m_rotation, r, std::isfinite(r));
}
// Accepts 1 to 9, three columns in each of three rows; getOutline takes the value apart on that
// basis.
Vexo::ErrorStatus VxDbMText::setAttachment(int a) {
  return setChecked(m_attachment, static_cast<AttachmentPoint>(a), a >= 1 && a <= 9);
}
Vexo::ErrorStatus VxDbMText::setTextStyle(VxDbObjectId style) {
  return setChecked(m_style, style);
}
Vexo::ErrorStatus VxDbMText::setNormal(const VxGeVector3d& n) {
  return setChecked(m_normal, n.normal(), vxdbIsUsableNormal(n));
}
Vexo::ErrorStatus VxDbMText::setContents(const VxString& text) {
  return setChecked(m_contents, text);
}

// The rotation is measured in the text's plane, so the direction is built there and then taken to
// world axes.
VxGeVector3d VxDbMText::direction() const {
  VxGeMatrix3d toWorld = VxGeMatrix3d::planeToWorld(m_normal);
  return toWorld * VxGeVector3d(std::cos(m_rotation), std::sin(m_rotation), 0);
}

VxString VxDbMText::text() const {
  // Drops groups' braces and the codes \f...; \H...; \C...; etc.; \P is a line break and
  // \\ \{ \} are the characters themselves.
  const std::u16string& s = m_contents.str();
  std::u16string out;
  for (size_t i = 0; i < s.size(); ++i) {
    char16_t c = s[i];
    if (c == u'{' || c == u'}') continue;
    // A backslash at the very end has no code after it and is kept as an ordinary character.
    if (c != u'\\' || i + 1 >= s.size()) {
      out += c;
      continue;
    }
    char16_t code = s[++i];
    switch (code) {
      case u'P':
        out += u'\n';
        break;
      case u'~':
        out += u' ';
        break;
      case u'\\':
      case u'{':
      case u'}':
        out += code;
        break;
      // These codes stand alone, without a closing semicolon. Letting them fall to the default
      // case would swallow the text up to the next one.
      case u'L':
      case u'l':
      case u'O':
      case u'o':
      case u'K':
      case u'k':
        break;
      // Stacked text is kept on one line with a slash as its divider: \S1^2; gives 1/2.
      case u'S': {
        size_t end = s.find(u';', i);
        std::u16string stack =
            s.substr(i + 1, end == std::u16string::npos ? std::u16string::npos : end - i - 1);
        for (char16_t& ch : stack)
          if (ch == u'^' || ch == u'#') ch = u'/';
        out += stack;
        i = end == std::u16string::npos ? s.size() : end;
        break;
      }
      default: {
        size_t end = s.find(u';', i);
        // Leaves i on the semicolon, which the loop's own step then passes: \H2.5;AB gives AB.
        // Without a semicolon the rest of the text belongs to the code and is dropped.
        i = end == std::u16string::npos ? s.size() : end;
      }
    }
  }
  return VxString(out);
}

Vexo::ErrorStatus VxDbMText::transformBy(const VxGeMatrix3d& m) {
  VxGeVector3d n;
  VxGeMatrix3d full;
  if (!vxdbPlaneTransform(m_normal, m, n, full)) return Vexo::eInvalidInput;
  // The text's own two axes are mapped, each taking its scale with it. For unrotated text
  // stretched by 2 along the line and 3 across it, the width doubles and the height triples. Both
  // are computed before m_rotation is overwritten.
  VxGeVector3d dir = full * VxGeVector3d(std::cos(m_rotation), std::sin(m_rotation), 0);
  VxGeVector3d up = full * VxGeVector3d(-std::sin(m_rotation), std::cos(m_rotation), 0);
  assertWriteEnabled();
  m_location = m * m_location;
  m_height *= up.length();
  m_width *= dir.length();
  m_rotation = std::atan2(dir.y, dir.x);
  m_normal = n;
  return Vexo::eOk;
}

Vexo::ErrorStatus VxDbMText::getGeomExtents(VxDbExtents& ext) const {
  return outlineExtents(ext);
}

void VxDbMText::getOutline(double, std::vector<std::vector<VxGePoint3d>>& runs, bool& closed) const {
  // The box of the text: lines by \P, 0.7 height per character, line pitch 5/3 height.
  VxString plain = text();
  size_t lines = 1, longest = 0, cur = 0;
  for (char16_t c : plain.str()) {
    if (c == u'\n')
      ++lines, cur = 0;
    else
      longest = std::max(longest, ++cur);
  }
  // A set width is used as it is; with zero the longest line decides. The longest line having 10
  // characters at height 2 gives 14.
  double w = m_width > 0 ? m_width : longest * m_height * 0.7;
  // Two lines at height 3 give 3 * (1 + 5/3) = 8.
  double h = m_height * (1 + (lines - 1) * 5.0 / 3.0);
  // Attachment 1 gives column 0 and row 0, the location at the top left of the box; 5 gives column
  // 1 and row 1, the middle, so the box runs from -w/2 to w/2 and from -h/2 to h/2.
  int col = (m_attachment - 1) % 3, row = (m_attachment - 1) / 3;
  double x0 = -w * col / 2.0, y0 = -h + h * row / 2.0;
  VxGeVector3d dx = direction().normal(), dy = m_normal.crossProduct(dx).normal();
  auto at = [&](double x, double y) { return m_location + dx * x + dy * y; };
  runs.assign(1, {at(x0, y0), at(x0 + w, y0), at(x0 + w, y0 + h), at(x0, y0 + h)});
  closed = true;
}

// ---- raster image and its definition

Vexo::ErrorStatus VxDbRasterImageDef::setSourceFileName(const VxString& path) {
  assertWriteEnabled();
  m_path = path;
  m_loaded = false;
  return Vexo::eOk;
}

Vexo::ErrorStatus VxDbRasterImageDef::setSize(double w, double h) {
  return setChecked(m_size, VxGeVector2d(w, h), w > 0 && h > 0);
}

// Reads only the picture's size from a PNG or JPEG header, not its pixels. Every other format, and
// a header without a usable size, gives eCannotOpenFile, the same as a missing file. On failure
// the stored size and loaded mark stay as they were.
Vexo::ErrorStatus VxDbRasterImageDef::load() {
  std::ifstream f(m_path.toUtf8(), std::ios::binary);
  if (!f) return Vexo::eCannotOpenFile;
  unsigned char head[32] = {};
  f.read(reinterpret_cast<char*>(head), sizeof head);
  // Joins four bytes with the highest first, as PNG stores its numbers: 0, 0, 2, 128 gives 640.
  auto be32 = [&](int o) {
    return (uint32_t(head[o]) << 24) | (uint32_t(head[o + 1]) << 16) | (uint32_t(head[o + 2]) << 8) |
           head[o + 3];
  };
  double w = 0, h = 0;
  if (f.gcount() >= 24 && head[0] == 0x89 && head[1] == 'P' && head[2] == 'N' && head[3] == 'G') {
    w = be32(16), h = be32(20);
  } else if (f.gcount() >= 4 && head[0] == 0xFF && head[1] == 0xD8) {
    // JPEG: walk the markers to a start-of-frame.
    f.clear();
    f.seekg(2);
    // The count bounds the walk, so a damaged file cannot keep it going for long.
    for (int guard = 0; guard < 1000 && f; ++guard) {
      int c = f.get();
      if (c != 0xFF) break;
      int marker = f.get();
      int hi = f.get(), lo = f.get();
      int len = (hi << 8) | lo;
      // The three markers left out lie in the same range but are not frame headers, so their bytes
      // hold no picture size.
      if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
        unsigned char sof[5];
        f.read(reinterpret_cast<char*>(sof), 5);
        // The first byte is the sample precision; height comes before width, each with its high
        // byte first.
        h = (sof[1] << 8) | sof[2], w = (sof[3] << 8) | sof[4];
        break;
      }
      // The stored length includes its own two bytes, so a length of 16 leaves 14 to skip.
      // Anything below 2 cannot be right and would move the reading position backwards.
      if (len < 2) break;
      f.seekg(len - 2, std::ios::cur);
    }
  }
  if (!(w > 0 && h > 0)) return Vexo::eCannotOpenFile;
  assertWriteEnabled();
  m_size = {w, h};
  m_loaded = true;
  return Vexo::eOk;
}

VxDbObjectId VxDbRasterImageDef::imageDictionary(VxDbDatabase* db) {
  if (!db) return {};
  VxDbObjectPointer<VxDbDictionary> nod(db->namedObjectsDictionaryId(), VxDb::kForRead);
  VxDbObjectId id;
  if (!nod || nod->getAt(u"ACAD_IMAGE_DICT", id) != Vexo::eOk) return {};
  return id;
}

Vexo::ErrorStatus VxDbRasterImageDef::createImageDictionary(VxDbDatabase* db, VxDbObjectId& dictId) {
  if (!db) return Vexo::eInvalidInput;
  // An existing dictionary is returned, so repeated calls do not make a second one. The lookup's
  // read access has ended by the time it returns, before the same parent dictionary is opened for
  // write below.
  dictId = imageDictionary(db);
  if (!dictId.isNull()) return Vexo::eOk;
  VxDbObjectPointer<VxDbDictionary> nod(db->namedObjectsDictionaryId(), VxDb::kForWrite);
  if (!nod) return Vexo::eInvalidInput;
  std::unique_ptr<VxDbObject> dict = std::make_unique<VxDbDictionary>();
  VxDbObject* raw = dict.get();
  Vexo::ErrorStatus es = nod->setAt(u"ACAD_IMAGE_DICT", dict, dictId);
  if (es == Vexo::eOk) raw->close();
  return es;
}

// A definition that already knows its size passes it on to the image; otherwise the image keeps
// the size it had.
Vexo::ErrorStatus VxDbRasterImage::setImageDefId(VxDbObjectId def) {
  VxDbStub* s = def.stub();
  auto d = s ? dynamic_cast<VxDbRasterImageDef*>(s->object.get()) : nullptr;
  if (!d) return Vexo::eInvalidInput;
  assertWriteEnabled();
  m_def = def;
  if (d->size().x > 0) m_size = d->size();
  return Vexo::eOk;
}

// The id is taken without a check of what it names. Null is allowed and is used to detach a cloned
// image from its source's reactor.
Vexo::ErrorStatus VxDbRasterImage::setReactorId(VxDbObjectId r) {
  return setChecked(m_reactor, r);
}

// Erasing or restoring an image does the same to its definition reactor, but only when this image
// owns it; a reactor owned by another image is left alone. One already in the wanted state needs
// nothing.
Vexo::ErrorStatus VxDbRasterImage::erase(bool erasing) {
  Vexo::ErrorStatus es = VxDbEntity::erase(erasing);
  if (es != Vexo::eOk) return es;
  VxDbStub* s = m_reactor.stub();
  const VxDbObject* reactor = s && s->object ? s->object.get() : nullptr;
  if (!reactor || reactor->ownerId() != objectId() || reactor->isErased() == erasing) return Vexo::eOk;
  // Asks for erased objects too, because restoring the image has to open a reactor that is erased.
  VxDbObjectPointer<VxDbRasterImageDefReactor> open(m_reactor, VxDb::kForWrite, true);
  return open ? open->erase(erasing) : open.openStatus();
}

// u and v are the full edges of the image, not the size of a pixel, as getOutline shows. Parallel
// edges are refused because they would leave the image without an area.
Vexo::ErrorStatus VxDbRasterImage::setOrientation(const VxGePoint3d& origin, const VxGeVector3d& u,
                                                  const VxGeVector3d& v) {
  if (!vxdbIsFinite(origin) || !vxdbIsUsableNormal(u) || !vxdbIsUsableNormal(v) || u.isParallelTo(v))
    return Vexo::eInvalidInput;
  assertWriteEnabled();
  m_origin = origin, m_u = u, m_v = v;
  return Vexo::eOk;
}

void VxDbRasterImage::getOrientation(VxGePoint3d& origin, VxGeVector3d& u, VxGeVector3d& v) const {
  origin = m_origin, u = m_u, v = m_v;
}

Vexo::ErrorStatus VxDbRasterImage::setImageSize(double w, double h) {
  return setChecked(m_size, VxGeVector2d(w, h), w > 0 && h > 0);
}

// No matrix is refused for its scaling: the image is stored as a corner and two edges, which can
// also describe a stretched or skewed result.
Vexo::ErrorStatus VxDbRasterImage::transformBy(const VxGeMatrix3d& m) {
  assertWriteEnabled();
  m_origin = m * m_origin, m_u = m * m_u, m_v = m * m_v;
  return Vexo::eOk;
}

void VxDbRasterImage::getOutline(double, std::vector<std::vector<VxGePoint3d>>& runs, bool& closed) const {
  runs.assign(1, {m_origin, m_origin + m_u, m_origin + m_u + m_v, m_origin + m_v});
  closed = true;
}

Vexo::ErrorStatus VxDbRasterImage::getGeomExtents(VxDbExtents& ext) const {
  ext = VxDbExtents();
  for (const auto& p : {m_origin, m_origin + m_u, m_origin + m_u + m_v, m_origin + m_v}) ext.addPoint(p);
  return Vexo::eOk;
}

// ---- block reference

Vexo::ErrorStatus VxDbBlockReference::setBlockTableRecord(VxDbObjectId block) {
  VxDbStub* s = block.stub();
  if (!s || !dynamic_cast<VxDbBlockTableRecord*>(s->object.get())) return Vexo::eInvalidInput;
  assertWriteEnabled();
  m_block = block;
  return Vexo::eOk;
}
Vexo::ErrorStatus VxDbBlockReference::setPosition(const VxGePoint3d& p) {
  return setChecked(m_position, p, vxdbIsFinite(p));
}
// A zero factor would flatten the block. Negative factors are allowed and mirror it.
Vexo::ErrorStatus VxDbBlockReference::setScaleFactors(const VxGeScale3d& s) {
  return setChecked(m_scale, s, s.sx != 0 && s.sy != 0 && s.sz != 0 && std::isfinite(s.sx * s.sy * s.sz));
}
Vexo::ErrorStatus VxDbBlockReference::setRotation(double r) {
  return setChecked(m_rotation, r, std::isfinite(r));
}
Vexo::ErrorStatus VxDbBlockReference::setNormal(const VxGeVector3d& n) {
  return setChecked(m_normal, n.normal(), vxdbIsUsableNormal(n));
}

namespace {
VxGeMatrix3d placement(const VxGePoint3d& pos, const VxGeScale3d& sc, double rot, const VxGeVector3d& normal,
                       const VxGePoint3d& base) {
  VxGeMatrix3d s;
  s.entry[0][0] = sc.sx, s.entry[1][1] = sc.sy, s.entry[2][2] = sc.sz;
  VxGeMatrix3d toWorld = VxGeMatrix3d::planeToWorld(normal);
  // The insertion point is a world point; rotation is about the normal in the OCS.
  VxGePoint3d posOcs = VxGeMatrix3d::worldToPlane(normal) * pos;
  // Read from right to left: move the base point to the origin, scale, rotate, move to the
  // insertion point, then go to world axes. With base (1,0), scale 2, rotation 90 degrees,
  // position (10,0) and plane axes equal to the world's, the point (3,0) becomes (2,0), (4,0),
  // (0,4) and at last (10,4). Another order would scale or turn the offsets as well.
  return toWorld * VxGeMatrix3d::translation(posOcs.asVector()) *
         VxGeMatrix3d::rotation(rot, VxGeVector3d::kZAxis) * s * VxGeMatrix3d::translation(-base.asVector());
}
}  // namespace

VxGeMatrix3d VxDbBlockReference::blockTransform() const {
  // The base point comes from the block through its stub, without opening it. A reference without
  // a block uses the default point.
  VxGePoint3d base;
  if (VxDbStub* s = m_block.stub())
    if (auto b = dynamic_cast<VxDbBlockTableRecord*>(s->object.get())) base = b->origin();
  return placement(m_position, m_scale, m_rotation, m_normal, base);
}

Vexo::ErrorStatus VxDbBlockReference::transformBy(const VxGeMatrix3d& m) {
  if (!m.isUniScaledOrtho()) return Vexo::eCannotScaleNonUniformly;
  VxGeVector3d n;
  VxGeMatrix3d full;
  if (!vxdbPlaneTransform(m_normal, m, n, full)) return Vexo::eInvalidInput;
  assertWriteEnabled();
  double s = m.scale();
  m_position = m * m_position;
  m_rotation += rotationOf(full);
  // The matrix's scale goes into the stored factors with their signs kept: (1, -1, 1) under a
  // scale of 2 becomes (2, -2, 2).
  m_scale = VxGeScale3d(m_scale.sx * s, m_scale.sy * s, m_scale.sz * s);
  if (m.det() < 0) m_scale.sz = -m_scale.sz;  // a mirror turns the block over in z
  m_normal = n;
  return Vexo::eOk;
}

// Adds placed copies to pieces without clearing it first, and goes one level down: a nested
// reference comes out as a reference. Entities that do not open or cannot take the transform are
// left out, and the result is still eOk.
Vexo::ErrorStatus VxDbBlockReference::explode(std::vector<std::unique_ptr<VxDbEntity>>& pieces) const {
  VxDbObjectPointer<VxDbBlockTableRecord> block(m_block, VxDb::kForRead);
  if (!block) return Vexo::eInvalidInput;
  VxGeMatrix3d m = blockTransform();
  for (VxDbObjectId id : block->entityIds()) {
    VxDbObjectPointer<VxDbEntity> ent(id, VxDb::kForRead);
    if (!ent) continue;
    std::unique_ptr<VxDbEntity> copy;
    if (ent->getTransformedCopy(m, copy) == Vexo::eOk) pieces.push_back(std::move(copy));
  }
  return Vexo::eOk;
}

void VxDbBlockReference::getOutline(double tol, std::vector<std::vector<VxGePoint3d>>& runs,
                                    bool& closed) const {
  runs.clear();
  // The pieces can be open or closed, and there is one flag for all runs. It is therefore false,
  // and a closed piece repeats its first point instead.
  closed = false;
  std::vector<std::unique_ptr<VxDbEntity>> pieces;
  explode(pieces);
  for (const auto& p : pieces) {
    std::vector<std::vector<VxGePoint3d>> r;
    bool c = false;
    p->getOutline(tol, r, c);
    for (auto& run : r) {
      if (c && !run.empty()) run.push_back(run.front());
      runs.push_back(std::move(run));
    }
  }
}

Vexo::ErrorStatus VxDbBlockReference::getGeomExtents(VxDbExtents& ext) const {
  // Extents of the block's entities, placed (nested references recurse through explode).
  static thread_local int depth = 0;
  // Stops a block that contains itself, directly or through others. The counter is shared by every
  // reference on the thread, so levels 0 to 16 are measured and the next is refused; the level
  // above leaves that piece out.
  if (depth > 16) return Vexo::eInvalidInput;
  ++depth;
  std::vector<std::unique_ptr<VxDbEntity>> pieces;
  explode(pieces);
  ext = VxDbExtents();
  for (const auto& p : pieces) {
    VxDbExtents e;
    if (p->getGeomExtents(e) == Vexo::eOk) ext.addExt(e);
  }
  --depth;
  // An empty block, or one whose pieces all fail, still gives a valid box: the insertion point
  // alone.
  if (ext.isEmpty()) ext.addPoint(m_position);
  return Vexo::eOk;
}

// ---- underlays

Vexo::ErrorStatus VxDbUnderlayDefinition::setSourceFileName(const VxString& path) {
  return setChecked(m_path, path);
}

Vexo::ErrorStatus VxDbUnderlayDefinition::setItemName(const VxString& item) {
  return setChecked(m_item, item);
}

Vexo::ErrorStatus VxDbUnderlayReference::setDefinitionId(VxDbObjectId def) {
  VxDbStub* s = def.stub();
  if (!s || !dynamic_cast<VxDbUnderlayDefinition*>(s->object.get())) return Vexo::eInvalidInput;
  assertWriteEnabled();
  m_def = def;
  return Vexo::eOk;
}
Vexo::ErrorStatus VxDbUnderlayReference::setPosition(const VxGePoint3d& p) {
  return setChecked(m_position, p, vxdbIsFinite(p));
}
Vexo::ErrorStatus VxDbUnderlayReference::setScaleFactors(const VxGeScale3d& s) {
  return setChecked(m_scale, s, s.sx != 0 && s.sy != 0 && s.sz != 0 && std::isfinite(s.sx * s.sy * s.sz));
}
Vexo::ErrorStatus VxDbUnderlayReference::setRotation(double r) {
  return setChecked(m_rotation, r, std::isfinite(r));
}
Vexo::ErrorStatus VxDbUnderlayReference::setNormal(const VxGeVector3d& n) {
  return setChecked(m_normal, n.normal(), vxdbIsUsableNormal(n));
}
// An empty list or two points and more are accepted; a single point is refused.
Vexo::ErrorStatus VxDbUnderlayReference::setClipBoundary(const std::vector<VxGePoint2d>& points) {
  return setChecked(m_clip, points, points.size() != 1);
}
Vexo::ErrorStatus VxDbUnderlayReference::setContrast(int c) {
  return setChecked(m_contrast, c, c >= 20 && c <= 100);
}
Vexo::ErrorStatus VxDbUnderlayReference::setFade(int f) {
  return setChecked(m_fade, f, f >= 0 && f <= 80);
}

VxGeMatrix3d VxDbUnderlayReference::transform() const {
  return placement(m_position, m_scale, m_rotation, m_normal, VxGePoint3d::kOrigin);
}

Vexo::ErrorStatus VxDbUnderlayReference::transformBy(const VxGeMatrix3d& m) {
  // Mirrors are refused too, with the same error as uneven scaling, whereas a block reference
  // takes them by turning its z factor round.
  if (!m.isUniScaledOrtho() || m.det() < 0) return Vexo::eCannotScaleNonUniformly;
  VxGeVector3d n;
  VxGeMatrix3d full;
  if (!vxdbPlaneTransform(m_normal, m, n, full)) return Vexo::eInvalidInput;
  assertWriteEnabled();
  double s = m.scale();
  m_position = m * m_position;
  m_rotation += rotationOf(full);
  m_scale = VxGeScale3d(m_scale.sx * s, m_scale.sy * s, m_scale.sz * s);
  m_normal = n;
  return Vexo::eOk;
}

Vexo::ErrorStatus VxDbUnderlayReference::getGeomExtents(VxDbExtents& ext) const {
  ext = VxDbExtents();
  // Without known item extents the box is just the insertion point.
  if (m_itemExtents.isEmpty()) {
    ext.addPoint(m_position);
    return Vexo::eOk;
  }
  VxGeMatrix3d m = transform();
  const VxGePoint2d& a = m_itemExtents.minPoint();
  const VxGePoint2d& b = m_itemExtents.maxPoint();
  // All four corners are placed, since two opposite ones are not enough after a rotation. A box
  // from (0,0) to (2,1) turned by 45 degrees reaches from x = -0.71 to 1.41, while the minimum and
  // maximum corners alone would give 0 to 0.71.
  for (const auto& p :
       {VxGePoint2d(a.x, a.y), VxGePoint2d(b.x, a.y), VxGePoint2d(b.x, b.y), VxGePoint2d(a.x, b.y)})
    ext.addPoint(m * VxGePoint3d(p, 0));
  return Vexo::eOk;
}
