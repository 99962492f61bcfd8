// Common entity properties, the default geometry services of entities and curves, and the
// conversion of curves to lightweight polylines.
#include "db/vxdb_entity.h"

#include <algorithm>

#include "db/vxdb_database.h"

// Keeps the properties common to entities and supplies default geometry built on a few virtual
// functions. Layer and linetype are each held as an id plus a pending name; the name serves while
// the entity has no database, and onAddedToDatabase turns it into an id. intersectWith reduces
// both entities to 2D curves in the xy plane, exact where exactCurves can build them and outline
// segments otherwise, and tests every pair. The curve defaults for distance, nearest point, area
// and extents rest on getStartParam, getEndParam, getPointAtParam and getSamplePoints.
VxString VxDbEntity::layer() const {
  // A linked id wins over the pending name, and the name over the "0" fallback. An id whose object
  // is not a symbol table record falls through to the name.
  if (VxDbStub* s = m_layer.stub())
    if (auto rec = dynamic_cast<const VxDbSymbolTableRecord*>(s->object.get())) return rec->getName();
  return m_pendingLayer.isEmpty() ? VxString(u"0") : m_pendingLayer;
}

Vexo::ErrorStatus VxDbEntity::setLayer(VxDbObjectId layer, bool) {
  VxDbStub* s = layer.stub();
  // The checks come before any change, so a refused id leaves the entity as it was. An entity
  // outside a database may take a layer of any database; onAddedToDatabase compares the databases
  // later.
  if (!s || !dynamic_cast<VxDbLayerTableRecord*>(s->object.get())) return Vexo::eInvalidInput;
  if (isDatabaseResident() && s->database != database()) return Vexo::eInvalidInput;
  assertWriteEnabled();
  m_layer = layer;
  m_pendingLayer.empty();
  return Vexo::eOk;
}

Vexo::ErrorStatus VxDbEntity::setLayer(const VxString& name, bool doSubents) {
  if (VxDbDatabase* db = database()) {
    VxDbObjectId id = db->layerId(name);
    return id.isNull() ? Vexo::eInvalidInput : setLayer(id, doSubents);
  }
  if (!vxdbIsValidSymbolName(name)) return Vexo::eInvalidInput;
  // The id has to go, because layer() looks at it first and would keep reporting the old layer
  // instead of the new name.
  m_layer = {};
  m_pendingLayer = name;
  return Vexo::eOk;
}

Vexo::ErrorStatus VxDbEntity::setColor(const VxCmColor& c, bool) {
  return setChecked(m_color, c);
}

Vexo::ErrorStatus VxDbEntity::setColorIndex(uint16_t index, bool) {
  if (index > 256) return Vexo::eInvalidInput;
  assertWriteEnabled();
  m_color.setColorIndex(index);
  return Vexo::eOk;
}

VxString VxDbEntity::linetype() const {
  if (VxDbStub* s = m_linetype.stub())
    if (auto rec = dynamic_cast<const VxDbSymbolTableRecord*>(s->object.get())) return rec->getName();
  return m_pendingLinetype.isEmpty() ? VxString(u"ByLayer") : m_pendingLinetype;
}

Vexo::ErrorStatus VxDbEntity::setLinetype(VxDbObjectId id, bool) {
  VxDbStub* s = id.stub();
  if (!s || !dynamic_cast<VxDbLinetypeTableRecord*>(s->object.get())) return Vexo::eInvalidInput;
  if (isDatabaseResident() && s->database != database()) return Vexo::eInvalidInput;
  assertWriteEnabled();
  m_linetype = id;
  m_pendingLinetype.empty();
  return Vexo::eOk;
}

Vexo::ErrorStatus VxDbEntity::setLinetype(const VxString& name, bool doSubents) {
  if (VxDbDatabase* db = database()) {
    VxDbObjectId id = db->linetypeId(name);
    return id.isNull() ? Vexo::eInvalidInput : setLinetype(id, doSubents);
  }
  if (!vxdbIsValidSymbolName(name)) return Vexo::eInvalidInput;
  m_linetype = {};
  m_pendingLinetype = name;
  return Vexo::eOk;
}

Vexo::ErrorStatus VxDbEntity::setLinetypeScale(double s, bool) {
  // s > 0 turns away zero, negatives and NaN, since a comparison with NaN is false; isfinite is
  // there for infinity.
  return setChecked(m_linetypeScale, s, s > 0 && std::isfinite(s));
}

Vexo::ErrorStatus VxDbEntity::setLineWeight(VxDb::LineWeight w, bool) {
  return setChecked(m_lineWeight, w, VxDb::nearestLineWeight(w) == w);
}

Vexo::ErrorStatus VxDbEntity::setTransparency(const VxCmTransparency& t, bool) {
  return setChecked(m_transparency, t, t.method() != VxCmTransparency::kErrorValue);
}

Vexo::ErrorStatus VxDbEntity::setVisibility(VxDb::Visibility v, bool) {
  return setChecked(m_visibility, v);
}

Vexo::ErrorStatus VxDbEntity::setPropertiesFrom(const VxDbEntity* o, bool) {
  if (!o) return Vexo::eInvalidInput;
  assertWriteEnabled();
  bool sameDb = o->database() == database() || !isDatabaseResident();
  if (sameDb && !o->m_layer.isNull())
    m_layer = o->m_layer, m_pendingLayer.empty();
  else
    m_layer = {}, m_pendingLayer = o->layer();
  if (sameDb && !o->m_linetype.isNull())
    m_linetype = o->m_linetype, m_pendingLinetype.empty();
  else
    m_linetype = {}, m_pendingLinetype = o->m_pendingLinetype;
  // Must follow the two branches above, which leave null ids and pending names for
  // onAddedToDatabase to look up in this entity's database. A source on layer "Walls" puts this
  // entity on its own database's "Walls", or on clayer() if there is none.
  if (isDatabaseResident() && !sameDb) onAddedToDatabase(database());
  m_color = o->m_color;
  m_linetypeScale = o->m_linetypeScale;
  m_lineWeight = o->m_lineWeight;
  m_transparency = o->m_transparency;
  m_visibility = o->m_visibility;
  return Vexo::eOk;
}

void VxDbEntity::onAddedToDatabase(VxDbDatabase* db) {
  // Names given before the entity had a database are resolved now; unknown names and
  // missing values take the database's defaults.
  VxDbStub* ls = m_layer.stub();
  // An id is kept only if its stub belongs to db. One from another database is replaced just like
  // a null one, since it would tie the entity to a foreign record.
  if (!ls || ls->database != db) {
    VxDbObjectId id = m_pendingLayer.isEmpty() ? VxDbObjectId() : db->layerId(m_pendingLayer);
    m_layer = id.isNull() ? db->clayer() : id;
    m_pendingLayer.empty();
  }
  VxDbStub* ts = m_linetype.stub();
  if (!ts || ts->database != db) {
    VxDbObjectId id = m_pendingLinetype.isEmpty() ? VxDbObjectId() : db->linetypeId(m_pendingLinetype);
    m_linetype = id.isNull() ? db->byLayerLinetype() : id;
    m_pendingLinetype.empty();
  }
}

Vexo::ErrorStatus VxDbEntity::getTransformedCopy(const VxGeMatrix3d& m,
                                                 std::unique_ptr<VxDbEntity>& out) const {
  std::unique_ptr<VxDbObject> copy = clone();
  auto ent = std::unique_ptr<VxDbEntity>(static_cast<VxDbEntity*>(copy.release()));
  ent->m_highlighted = false;
  Vexo::ErrorStatus es = ent->transformBy(m);
  // out is assigned only after the transform succeeds; on failure the copy is destroyed and the
  // caller's pointer keeps its value.
  if (es != Vexo::eOk) return es;
  out = std::move(ent);
  return Vexo::eOk;
}

Vexo::ErrorStatus VxDbEntity::explode(std::vector<std::unique_ptr<VxDbEntity>>&) const {
  return Vexo::eInvalidInput;
}

void VxDbEntity::getOutline(double, std::vector<std::vector<VxGePoint3d>>& runs, bool& closed) const {
  runs.clear();
  closed = false;
}

Vexo::ErrorStatus VxDbEntity::outlineExtents(VxDbExtents& ext, double chordTol) const {
  std::vector<std::vector<VxGePoint3d>> runs;
  bool closed = false;
  getOutline(chordTol, runs, closed);
  ext = VxDbExtents();
  for (const auto& r : runs)
    for (const auto& p : r) ext.addPoint(p);
  return ext.isEmpty() ? Vexo::eInvalidInput : Vexo::eOk;
}

bool vxdbPlaneTransform(const VxGeVector3d& normal, const VxGeMatrix3d& m, VxGeVector3d& newNormal,
                        VxGeMatrix3d& full) {
  VxGeMatrix3d toWorld = VxGeMatrix3d::planeToWorld(normal);
  // The normal comes from the images of the plane's axes, since under a non-uniform scale m times
  // the old normal need not stay perpendicular to the plane. Mirroring x with normal (0,0,1) sends
  // the axes to (-1,0,0) and (0,1,0), whose cross product is (0,0,-1). If m collapses the plane to
  // a line, the product has no usable length and the call fails.
  VxGeVector3d n = (m * (toWorld * VxGeVector3d::kXAxis)).crossProduct(m * (toWorld * VxGeVector3d::kYAxis));
  if (!vxdbIsUsableNormal(n)) return false;
  newNormal = n.normal();
  full = VxGeMatrix3d::worldToPlane(newNormal) * m * toWorld;
  return true;
}

namespace {

double outlineSize(const VxDbEntity* e) {
  VxDbExtents ext;
  // Tolerances are multiples of this size, so it must not be 0: missing extents give 1, a single
  // point gives 1e-9.
  if (e->getGeomExtents(ext) != Vexo::eOk) return 1;
  return std::max(ext.diagonal(), 1e-9);
}

bool planeIsXY(const VxGeVector3d& n) {
  return std::fabs(std::fabs(n.normal().z) - 1.0) < 1e-12;
}

// Exact 2D primitives of an entity lying in the xy plane; false when it has none.
bool exactCurves(const VxDbEntity* e, std::vector<std::unique_ptr<VxGeCurve2d>>& out, bool extendLines) {
  if (auto l = VxDbLine::cast(e)) {
    VxGePoint2d a = l->startPoint().convert2d(), b = l->endPoint().convert2d();
    if (extendLines) {
      VxGeVector2d d = b - a;
      double len = d.length();
      // Extension adds 1e7 units at each end and is not truly infinite: (0,0)-(2,0) becomes
      // (-1e7,0)-(10000002,0). A zero-length line has no direction and stays as it is.
      if (len > 0) d = d / len * 1e7, a = a - d, b = b + d;
    }
    out.push_back(std::make_unique<VxGeLineSeg2d>(a, b));
    return true;
  }
  if (auto c = VxDbCircle::cast(e)) {
    if (!planeIsXY(c->normal())) return false;
    out.push_back(std::make_unique<VxGeCircArc2d>(c->center().convert2d(), c->radius()));
    return true;
  }
  if (auto a = VxDbArc::cast(e)) {
    if (!planeIsXY(a->normal())) return false;
    // With normal (0,0,-1) the plane's x axis is world -x, so angle 0 points to (-1,0) and growing
    // angles run clockwise seen from above. The polyline case negates x for the same reason: plane
    // point (3,1) lies at world (-3,1).
    bool cw = a->normal().z < 0;
    out.push_back(std::make_unique<VxGeCircArc2d>(a->center().convert2d(), a->radius(), a->startAngle(),
                                                  a->startAngle() + a->totalAngle(),
                                                  cw ? VxGeVector2d(-1, 0) : VxGeVector2d(1, 0), cw));
    return true;
  }
  if (auto p = VxDbPolyline::cast(e)) {
    if (!planeIsXY(p->normal())) return false;
    bool flip = p->normal().z < 0;
    for (unsigned i = 0; i < p->numSegments(); ++i) {
      VxGeLineSeg2d seg;
      VxGeCircArc2d arc;
      if (p->segType(i) == VxDbPolyline::kArc && p->getArcSegAt(i, arc) == Vexo::eOk) {
        if (flip) return false;
        out.push_back(std::make_unique<VxGeCircArc2d>(arc));
      } else if (p->getLineSegAt(i, seg) == Vexo::eOk) {
        VxGePoint2d s = seg.startPoint(), t = seg.endPoint();
        if (flip) s.x = -s.x, t.x = -t.x;
        out.push_back(std::make_unique<VxGeLineSeg2d>(s, t));
      }
    }
    return true;
  }
  return false;
}

void outlineCurves(const VxDbEntity* e, std::vector<std::unique_ptr<VxGeCurve2d>>& out) {
  std::vector<std::vector<VxGePoint3d>> runs;
  bool closed = false;
  e->getOutline(outlineSize(e) * 1e-7, runs, closed);
  for (const auto& run : runs) {
    for (size_t i = 0; i + 1 < run.size(); ++i)
      out.push_back(std::make_unique<VxGeLineSeg2d>(run[i].convert2d(), run[i + 1].convert2d()));
    // A two-point run gets no closing segment, as that would only retrace the first one.
    if (closed && run.size() > 2)
      out.push_back(std::make_unique<VxGeLineSeg2d>(run.back().convert2d(), run.front().convert2d()));
  }
}

}  // namespace

Vexo::ErrorStatus VxDbEntity::intersectWith(const VxDbEntity* other, VxDb::Intersect type,
                                            std::vector<VxGePoint3d>& points) const {
  points.clear();
  if (!other) return Vexo::eInvalidInput;
  // Both in the xy plane: exact where the kinds allow, else by fine outlines.
  std::vector<std::unique_ptr<VxGeCurve2d>> mine, theirs;
  if (!exactCurves(this, mine, type == VxDb::kExtendThis || type == VxDb::kExtendBoth))
    outlineCurves(this, mine);
  if (!exactCurves(other, theirs, type == VxDb::kExtendArg || type == VxDb::kExtendBoth))
    outlineCurves(other, theirs);
  double tol = std::max(outlineSize(this), outlineSize(other)) * 1e-9;
  std::vector<VxGePoint2d> hits, found;
  for (const auto& a : mine)
    for (const auto& b : theirs) {
      if (!a->boundBlock().overlaps(b->boundBlock(), tol)) continue;
      if (a->intersectWith(*b, hits, VxGeTol(tol, 1e-12)))
        found.insert(found.end(), hits.begin(), hits.end());
    }
  for (const auto& p : found) {
    // A crossing at a vertex shared by two segments is found once per segment. Hits within ten
    // tolerances of a kept one are dropped: with tol 1e-6, points 5e-6 apart become one.
    bool dup = std::any_of(points.begin(), points.end(),
                           [&](const VxGePoint3d& q) { return q.convert2d().distanceTo(p) <= tol * 10; });
    if (!dup) points.push_back(VxGePoint3d(p, 0));
  }
  // Heights: take z from this entity where it is a curve.
  if (auto c = VxDbCurve::cast(this))
    for (auto& p : points) {
      // Only z is taken from the nearest curve point; x and y stay as intersected. When this
      // entity is not a curve, z remains 0.
      VxGePoint3d q;
      if (c->getClosestPointTo(p, q) == Vexo::eOk) p.z = q.z;
    }
  return Vexo::eOk;
}

// ---- curves

double VxDbCurve::defaultChordTol() const {
  double t0 = 0, t1 = 0;
  // An empty curve leaves both at 0.
  static_cast<void>(getStartParam(t0)), static_cast<void>(getEndParam(t1));
  VxDbExtents e;
  // Nine samples are enough to judge the size. getGeomExtents is no substitute: its default asks
  // for this very tolerance, so the two would call each other without end. A box diagonal of 200
  // gives 2e-4, and samples that all coincide give the floor of 1e-12.
  for (int i = 0; i <= 8; ++i) {
    VxGePoint3d p;
    if (getPointAtParam(t0 + (t1 - t0) * i / 8, p) == Vexo::eOk) e.addPoint(p);
  }
  return std::max(e.diagonal(), 1e-6) * 1e-6;
}

Vexo::ErrorStatus VxDbCurve::getStartPoint(VxGePoint3d& pt) const {
  double p = 0;
  Vexo::ErrorStatus es = getStartParam(p);
  return es == Vexo::eOk ? getPointAtParam(p, pt) : es;
}

Vexo::ErrorStatus VxDbCurve::getEndPoint(VxGePoint3d& pt) const {
  double p = 0;
  Vexo::ErrorStatus es = getEndParam(p);
  return es == Vexo::eOk ? getPointAtParam(p, pt) : es;
}

Vexo::ErrorStatus VxDbCurve::getParamAtPoint(const VxGePoint3d& pt, double& param) const {
  double t0 = 0, t1 = 0;
  if (getStartParam(t0) != Vexo::eOk || getEndParam(t1) != Vexo::eOk) return Vexo::eInvalidInput;
  // Coarse scan, then golden-section refinement around the best sample.
  const int n = 512;
  double best = t0, bestD = 1e300;
  // The 513 samples choose which dip of the distance to refine, since golden section follows a
  // single minimum. The strict < keeps the earlier of two equally near samples, so at the seam of
  // a closed curve the start parameter wins.
  for (int i = 0; i <= n; ++i) {
    double t = t0 + (t1 - t0) * i / n;
    VxGePoint3d p;
    static_cast<void>(getPointAtParam(t, p));  // the parameter lies on the curve
    double d = p.distanceTo(pt);
    if (d < bestD) bestD = d, best = t;
  }
  // One step to each side of the best sample, cut off at the curve's ends: for parameters 0 to 512
  // and a best sample at 100, the search runs from 99 to 101.
  double a = std::max(t0, best - (t1 - t0) / n), b = std::min(t1, best + (t1 - t0) / n);
  const double g = 0.6180339887498949;
  for (int it = 0; it < 100 && b - a > 1e-15 * std::max(1.0, std::fabs(b)); ++it) {
    double c = b - g * (b - a), d = a + g * (b - a);
    VxGePoint3d pc, pd;
    // The parameter lies on the curve.
    static_cast<void>(getPointAtParam(c, pc)), static_cast<void>(getPointAtParam(d, pd));
    if (pc.distanceTo(pt) < pd.distanceTo(pt))
      b = d;
    else
      a = c;
  }
  param = (a + b) / 2;
  VxGePoint3d p;
  static_cast<void>(getPointAtParam(param, p));  // the parameter lies on the curve
  // param is already written here, so it holds the nearest parameter even when the point is
  // refused as too far away.
  if (p.distanceTo(pt) > defaultChordTol() + 1e-9) return Vexo::eInvalidInput;
  return Vexo::eOk;
}

Vexo::ErrorStatus VxDbCurve::getDistAtParam(double param, double& dist) const {
  double t0 = 0, t1 = 0;
  if (getStartParam(t0) != Vexo::eOk || getEndParam(t1) != Vexo::eOk) return Vexo::eInvalidInput;
  if (param < t0 - 1e-12 || param > t1 + 1e-12) return Vexo::eInvalidInput;
  const int n = 4096;
  dist = 0;
  VxGePoint3d prev;
  static_cast<void>(getPointAtParam(t0, prev));  // the parameter lies on the curve
  // The steps span t0 to param, not the whole curve. Chords cut across bends, so the sum can fall
  // slightly short of the true length.
  for (int i = 1; i <= n; ++i) {
    VxGePoint3d p;
    static_cast<void>(getPointAtParam(t0 + (param - t0) * i / n, p));  // the parameter lies on the curve
    dist += p.distanceTo(prev);
    prev = p;
  }
  return Vexo::eOk;
}

Vexo::ErrorStatus VxDbCurve::getParamAtDist(double dist, double& param) const {
  double t0 = 0, t1 = 0, total = 0;
  if (getStartParam(t0) != Vexo::eOk || getEndParam(t1) != Vexo::eOk ||
      getDistAtParam(t1, total) != Vexo::eOk)
    return Vexo::eInvalidInput;
  if (dist < -1e-9 || dist > total + 1e-9) return Vexo::eInvalidInput;
  double a = t0, b = t1;
  // Bisection works because distance does not fall as the parameter grows. On a path of length 10
  // run evenly over 0 to 1, distance 2.5 tries 0.5, then 0.25, and closes in there. The default
  // getDistAtParam evaluates 4097 points in each of the 60 rounds, so the call is costly.
  for (int i = 0; i < 60; ++i) {
    double m = (a + b) / 2, d = 0;
    static_cast<void>(getDistAtParam(m, d));  // the parameter lies on the curve
    (d < dist ? a : b) = m;
  }
  param = (a + b) / 2;
  return Vexo::eOk;
}

Vexo::ErrorStatus VxDbCurve::getDistAtPoint(const VxGePoint3d& pt, double& dist) const {
  double p = 0;
  Vexo::ErrorStatus es = getParamAtPoint(pt, p);
  return es == Vexo::eOk ? getDistAtParam(p, dist) : es;
}

Vexo::ErrorStatus VxDbCurve::getClosestPointTo(const VxGePoint3d& given, VxGePoint3d& closest, bool) const {
  std::vector<VxGePoint3d> pts;
  // A hundred times finer than the default, because the answer lies on a chord and not on the
  // curve itself.
  getSamplePoints(defaultChordTol() * 0.01, pts);
  if (pts.empty()) return Vexo::eInvalidInput;
  double best = 1e300;
  closest = pts[0];
  auto consider = [&](const VxGePoint3d& a, const VxGePoint3d& b) {
    VxGeVector3d d = b - a;
    double l2 = d.lengthSqrd();
    // t is the foot of the perpendicular as a fraction of the chord, clamped to its ends: for
    // (0,0)-(10,0) the point (12,3) gives 1.2, cut to 1, hence (10,0). A zero-length chord uses
    // its start.
    double t = l2 > 0 ? std::clamp((given - a).dotProduct(d) / l2, 0.0, 1.0) : 0;
    VxGePoint3d q = a + d * t;
    double dist = q.distanceTo(given);
    if (dist < best) best = dist, closest = q;
  };
  if (pts.size() == 1) consider(pts[0], pts[0]);
  for (size_t i = 0; i + 1 < pts.size(); ++i) consider(pts[i], pts[i + 1]);
  return Vexo::eOk;
}

Vexo::ErrorStatus VxDbCurve::getArea(double& area) const {
  std::vector<VxGePoint3d> pts;
  getSamplePoints(defaultChordTol(), pts);
  if (pts.size() < 3) return area = 0, Vexo::eOk;
  // Magnitude of the polygon's vector area.
  VxGeVector3d sum;
  // The modulo joins the last point to the first, which closes an open curve; a repeated end point
  // adds a zero product. The unit square sums to 2, so its area is 1, whichever way it runs.
  for (size_t i = 0; i < pts.size(); ++i) {
    const VxGePoint3d& a = pts[i];
    const VxGePoint3d& b = pts[(i + 1) % pts.size()];
    sum += a.asVector().crossProduct(b.asVector());
  }
  area = sum.length() / 2;
  return Vexo::eOk;
}

Vexo::ErrorStatus VxDbCurve::getGeomExtents(VxDbExtents& ext) const {
  std::vector<VxGePoint3d> pts;
  getSamplePoints(defaultChordTol(), pts);
  if (pts.empty()) return Vexo::eInvalidInput;
  ext = VxDbExtents();
  for (const auto& p : pts) ext.addPoint(p);
  return Vexo::eOk;
}

void VxDbCurve::getOutline(double chordTol, std::vector<std::vector<VxGePoint3d>>& runs, bool& closed) const {
  runs.assign(1, {});
  getSamplePoints(chordTol, runs[0]);
  closed = isClosed();
  // outlineCurves adds the closing segment itself, so a repeated first point would give it one of
  // zero length. The size check keeps a single-point run from being emptied.
  if (closed && runs[0].size() > 1 && runs[0].front().isEqualTo(runs[0].back())) runs[0].pop_back();
}
