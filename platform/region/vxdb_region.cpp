// Regions over GEOS: rings from curves, boolean operations, curve pieces inside and outside,
// hatch to and from region, and the planar surface used for clipping.
#include "region/vxdb_region.h"

#define GEOS_USE_ONLY_R_API
#include <geos_c.h>

#include <algorithm>
#include <utility>

#include "db/vxdb_database.h"

// Holds a region as straight-edged rings in the 2D coordinates of a plane, which a unit normal and
// an elevation place in the world. Curves are flattened and chained into rings, GEOS repairs and
// combines them as polygons, and collectAreas turns the results back into rings. Splitting a curve
// at the region's edge works without GEOS, on curve parameters, so the pieces keep their kind
// where possible. Hatches pass through the same conversions, and a surface wraps a region and
// clips with it. A GEOS context must outlive the geometries made with it.
VX_RX_DEFINE_MEMBERS(VxDbRegion, VxDbEntity)
VX_RX_DEFINE_MEMBERS(VxDbSurface, VxDbEntity)

namespace {

// Registered under their names when the library loads, like the drawing database's classes.
[[maybe_unused]] const bool g_regionClassesRegistered = [] {
  VxDbRegion::desc();
  VxDbSurface::desc();
  return true;
}();

// One GEOS context per call chain; geometries are released by Geom.
struct Geos {
  GEOSContextHandle_t h = GEOS_init_r();
  ~Geos() { GEOS_finish_r(h); }
};

// Sole owner of one geometry, which may be null when a GEOS call failed. Copying is deleted
// because two owners would destroy it twice. Declare the Geos object first: locals are destroyed
// in reverse order, and the destructor here still needs the context.
struct Geom {
  GEOSContextHandle_t h;
  GEOSGeometry* g;
  Geom(GEOSContextHandle_t ctx, GEOSGeometry* geom) : h(ctx), g(geom) {}
  ~Geom() {
    if (g) GEOSGeom_destroy_r(h, g);
  }
  Geom(const Geom&) = delete;
  Geom& operator=(const Geom&) = delete;
  GEOSGeometry* release() { return std::exchange(g, nullptr); }
};

// A millionth of the size, held between 1e-12 and 1e-4. Size 50 gives 5e-5, while size 1000 would
// give 1e-3 and is cut to 1e-4.
double chordTolFor(double size) {
  return std::clamp(size * 1e-6, 1e-12, 1e-4);
}

// GEOS wants the first point repeated at the end, while the rings here are stored without it. The
// index therefore wraps round once, and a triangle becomes four coordinates. Fewer than three
// points give null.
GEOSGeometry* makeRing(GEOSContextHandle_t h, const std::vector<VxGePoint2d>& pts) {
  if (pts.size() < 3) return nullptr;
  GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, static_cast<unsigned>(pts.size() + 1), 2);
  if (!seq) return nullptr;
  for (size_t i = 0; i <= pts.size(); ++i) {
    const VxGePoint2d& p = pts[i % pts.size()];
    GEOSCoordSeq_setXY_r(h, seq, static_cast<unsigned>(i), p.x, p.y);
  }
  // The ring takes over the coordinate sequence, so it is not destroyed here.
  return GEOSGeom_createLinearRing_r(h, seq);
}

// A polygon from rings, made valid (self-touching outlines become proper areas).
GEOSGeometry* makeArea(GEOSContextHandle_t h, const VxDbRegion::Area& a) {
  GEOSGeometry* shell = makeRing(h, a.outer);
  if (!shell) return nullptr;
  std::vector<GEOSGeometry*> holes;
  // Holes with fewer than three points produce no ring and are left out; the area itself is still
  // built.
  for (const auto& hole : a.holes)
    if (GEOSGeometry* r = makeRing(h, hole)) holes.push_back(r);
  // The polygon takes over the shell and the holes, so from here on only the polygon has to be
  // destroyed.
  GEOSGeometry* poly = GEOSGeom_createPolygon_r(h, shell, holes.data(), static_cast<unsigned>(holes.size()));
  if (!poly) return nullptr;
  if (GEOSisValid_r(h, poly) == 1) return poly;
  // The repair returns a new geometry, so the invalid one must be destroyed. The result need not
  // be a single polygon: the bow-tie (0,0), (2,2), (2,0), (0,2) splits into two triangles that
  // meet at (1,1).
  GEOSGeometry* valid = GEOSMakeValid_r(h, poly);
  GEOSGeom_destroy_r(h, poly);
  return valid;
}

// Joins areas that overlap or touch into one geometry. No usable area gives an empty polygon and
// not null, so boolean operations also work with an empty region; null is left to mean that GEOS
// failed.
GEOSGeometry* makeAreas(GEOSContextHandle_t h, const std::vector<VxDbRegion::Area>& areas) {
  std::vector<GEOSGeometry*> parts;
  for (const auto& a : areas)
    if (GEOSGeometry* p = makeArea(h, a)) parts.push_back(p);
  if (parts.empty()) return GEOSGeom_createEmptyPolygon_r(h);
  GEOSGeometry* all = GEOSGeom_createCollection_r(h, GEOS_GEOMETRYCOLLECTION, parts.data(),
                                                  static_cast<unsigned>(parts.size()));
  if (!all) return nullptr;
  GEOSGeometry* merged = GEOSUnaryUnion_r(h, all);
  // The union is a geometry of its own, so the collection can go, and the parts it took over go
  // with it.
  GEOSGeom_destroy_r(h, all);
  return merged;
}

// Undoes makeRing: the repeated last point is dropped, so four coordinates come back as three
// points. Writing the test as i + 1 < n also holds for n = 0, where n - 1 would wrap.
std::vector<VxGePoint2d> ringPoints(GEOSContextHandle_t h, const GEOSGeometry* ring) {
  std::vector<VxGePoint2d> out;
  const GEOSCoordSequence* seq = GEOSGeom_getCoordSeq_r(h, ring);
  unsigned n = 0;
  if (!seq || !GEOSCoordSeq_getSize_r(h, seq, &n)) return out;
  for (unsigned i = 0; i + 1 < n; ++i) {
    double x = 0, y = 0;
    GEOSCoordSeq_getXY_r(h, seq, i, &x, &y);
    out.emplace_back(x, y);
  }
  return out;
}

// Appends to the list and recurses, because collections can hold multipolygons. Points and lines
// are ignored: two squares that share only an edge intersect in a line and so yield no area. The
// parts belong to their parent geometry and are not destroyed here.
void collectAreas(GEOSContextHandle_t h, const GEOSGeometry* g, std::vector<VxDbRegion::Area>& out) {
  if (!g || GEOSisEmpty_r(h, g) == 1) return;
  int type = GEOSGeomTypeId_r(h, g);
  if (type == GEOS_POLYGON) {
    VxDbRegion::Area a;
    a.outer = ringPoints(h, GEOSGetExteriorRing_r(h, g));
    int nh = GEOSGetNumInteriorRings_r(h, g);
    for (int i = 0; i < nh; ++i) a.holes.push_back(ringPoints(h, GEOSGetInteriorRingN_r(h, g, i)));
    if (a.outer.size() >= 3) out.push_back(std::move(a));
  } else if (type == GEOS_MULTIPOLYGON || type == GEOS_GEOMETRYCOLLECTION) {
    int n = GEOSGetNumGeometries_r(h, g);
    for (int i = 0; i < n; ++i) collectAreas(h, GEOSGetGeometryN_r(h, g, i), out);
  }
}

// Signed area, positive for counterclockwise rings. The square (0,0), (1,0), (1,1), (0,1) sums to
// 2 and gives 1. Callers take the absolute value, as the direction of a ring is not fixed.
double ringArea(const std::vector<VxGePoint2d>& r) {
  double s = 0;
  for (size_t i = 0; i < r.size(); ++i) {
    const auto& a = r[i];
    const auto& b = r[(i + 1) % r.size()];
    s += a.x * b.y - b.x * a.y;
  }
  return s / 2;
}

double ringLength(const std::vector<VxGePoint2d>& r) {
  double s = 0;
  for (size_t i = 0; i < r.size(); ++i) s += r[i].distanceTo(r[(i + 1) % r.size()]);
  return s;
}

// Normal of a planar entity, or false when it has none of its own (lines).
bool entityNormal(const VxDbEntity* e, VxGeVector3d& n) {
  // The comma stores the normal first and then yields true. When no type matches, n keeps its old
  // value, and createFromCurves relies on that for its default.
  if (auto p = VxDbPolyline::cast(e)) return n = p->normal(), true;
  if (auto a = VxDbArc::cast(e)) return n = a->normal(), true;
  if (auto c = VxDbCircle::cast(e)) return n = c->normal(), true;
  if (auto el = VxDbEllipse::cast(e)) return n = el->normal(), true;
  if (auto s = VxDbSolid::cast(e)) return n = s->normal(), true;
  if (auto h = VxDbHatch::cast(e)) return n = h->normal(), true;
  if (auto r = VxDbRegion::cast(e)) return n = r->normal(), true;
  return false;
}

// The result is never zero, so tolerances derived from it stay positive; an entity without extents
// counts as size 1.
double entitySize(const VxDbEntity* e) {
  VxDbExtents ext;
  return e->getGeomExtents(ext) == Vexo::eOk ? std::max(ext.diagonal(), 1e-9) : 1.0;
}

// Even-odd containment over all rings of all areas, boundary within tol counting inside.
bool areasContain(const std::vector<VxDbRegion::Area>& areas, const VxGePoint2d& p, double tol) {
  bool inside = false;
  auto ring = [&](const std::vector<VxGePoint2d>& r) {
    // j trails i by one and starts at the last point, so the closing edge is tested too.
    for (size_t i = 0, j = r.size() - 1; i < r.size(); j = i++) {
      const VxGePoint2d& a = r[i];
      const VxGePoint2d& b = r[j];
      VxGeVector2d ab = b - a;
      double l2 = ab.lengthSqrd();
      // The nearest point on the edge is found by projecting p and limiting it to the two ends. An
      // edge of zero length uses its one point.
      double t = l2 > 0 ? std::clamp((p - a).dotProduct(ab) / l2, 0.0, 1.0) : 0;
      if ((a + ab * t).distanceTo(p) <= tol) return true;
      // Counts edges crossed by a ray towards larger x. The uneven comparison counts a vertex
      // shared by two edges once and skips horizontal edges, so the division never has a zero
      // divisor. For the point (1,1) in a square from 0 to 2, only the right edge is crossed,
      // which means inside.
      if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return false;
  };
  // The flag runs on through all rings, so a point in a hole flips twice and ends up outside. A
  // point on any ring, a hole's included, returns true at once.
  for (const auto& a : areas) {
    if (ring(a.outer)) return true;
    for (const auto& h : a.holes)
      if (ring(h)) return true;
  }
  return inside;
}

}  // namespace

// Stores the rings as given, without repairing or merging them. A zero normal is refused before
// anything changes, and any other is brought to unit length, as the plane conversions and
// elevation comparisons expect.
Vexo::ErrorStatus VxDbRegion::setAreas(const std::vector<Area>& areas, const VxGeVector3d& normal,
                                       double elevation) {
  if (normal.length() <= 1e-12) return Vexo::eInvalidInput;
  assertWriteEnabled();
  m_areas = areas;
  m_normal = normal.normal();
  m_elevation = elevation;
  return Vexo::eOk;
}

// Builds one region per closed loop; a loop lying inside another becomes a region of its own and
// not a hole. Loops that are open, not flat or without area are passed over, and the call fails
// only when no region comes out.
Vexo::ErrorStatus VxDbRegion::createFromCurves(const std::vector<const VxDbEntity*>& curves,
                                               std::vector<std::unique_ptr<VxDbRegion>>& regions) {
  regions.clear();
  // The first entity with a normal of its own sets the plane for all curves. Lines alone leave the
  // world Z axis.
  VxGeVector3d normal = VxGeVector3d::kZAxis;
  for (const VxDbEntity* e : curves)
    if (e && entityNormal(e, normal)) break;
  normal.normalize();
  VxGeMatrix3d toPlane = VxGeMatrix3d::worldToPlane(normal);
  double size = 0;
  for (const VxDbEntity* e : curves)
    if (e) size = std::max(size, entitySize(e));
  double tol = chordTolFor(std::max(size, 1e-9));
  // Unlike the chord tolerance, the distance for joining ends has no upper limit: size 1000 gives
  // 1e-4 for chords and 1e-3 for joining.
  double joinTol = std::max(size * 1e-6, 1e-9);
  std::vector<std::vector<VxGePoint3d>> closedLoops, openRuns;
  for (const VxDbEntity* e : curves) {
    if (!e) continue;
    std::vector<std::vector<VxGePoint3d>> runs;
    bool closed = false;
    e->getOutline(tol, runs, closed);
    for (auto& r : runs) {
      if (r.size() < 2) continue;
      // An outline whose ends meet within joinTol is a loop already. Its last point goes because
      // loops are kept without the repeated one, and the size test leaves at least three.
      if (!closed && r.front().isEqualTo(r.back(), VxGeTol(joinTol, 1e-12)) && r.size() > 3) {
        r.pop_back();
        closed = true;
      }
      (closed ? closedLoops : openRuns).push_back(std::move(r));
    }
  }
  // Open runs chain end to end (either direction) into loops.
  std::vector<bool> used(openRuns.size(), false);
  for (size_t i = 0; i < openRuns.size(); ++i) {
    if (used[i]) continue;
    used[i] = true;
    std::vector<VxGePoint3d> loop = openRuns[i];
    bool grew = true;
    // The loop grows only at its back, and each pass uses up one run, so the search ends. Take
    // lines (0,0)-(4,0), (0,3)-(4,0) and (0,3)-(0,0): the second is added backwards, the third
    // forwards, and the loop is back at (0,0).
    while (grew && !loop.front().isEqualTo(loop.back(), VxGeTol(joinTol, 1e-12))) {
      grew = false;
      for (size_t j = 0; j < openRuns.size(); ++j) {
        if (used[j]) continue;
        const auto& r = openRuns[j];
        if (r.front().isEqualTo(loop.back(), VxGeTol(joinTol, 1e-12))) {
          // The run's first point is the loop's last one, so it is skipped to avoid an edge of no
          // length.
          loop.insert(loop.end(), r.begin() + 1, r.end());
        } else if (r.back().isEqualTo(loop.back(), VxGeTol(joinTol, 1e-12))) {
          loop.insert(loop.end(), r.rbegin() + 1, r.rend());
        } else {
          continue;
        }
        used[j] = grew = true;
        break;
      }
    }
    // A closed chain needs four points, three corners and the repeated start. Chains that never
    // close are dropped here.
    if (loop.size() > 3 && loop.front().isEqualTo(loop.back(), VxGeTol(joinTol, 1e-12))) {
      loop.pop_back();
      closedLoops.push_back(std::move(loop));
    }
  }
  Geos geos;
  for (const auto& loop : closedLoops) {
    Area a;
    double elev = 0;
    bool planar = true;
    // The first point sets the elevation, and the others may stray from it by 100 times joinTol.
    // For curves of size 10 that is 1e-3.
    for (size_t k = 0; k < loop.size(); ++k) {
      VxGePoint3d q = toPlane * loop[k];
      if (k == 0)
        elev = q.z;
      else if (std::fabs(q.z - elev) > std::max(joinTol, 1e-9) * 100)
        planar = false;
      a.outer.push_back(q.convert2d());
    }
    // The area limit sorts out loops that run back over themselves and enclose nothing.
    if (!planar || std::fabs(ringArea(a.outer)) <= joinTol * joinTol) continue;
    Geom g(geos.h, makeArea(geos.h, a));
    // Repairing a loop that crosses itself can give several areas; they stay together in one
    // region.
    std::vector<Area> areas;
    collectAreas(geos.h, g.g, areas);
    if (areas.empty()) continue;
    auto region = std::make_unique<VxDbRegion>();
    region->m_areas = std::move(areas);
    region->m_normal = normal;
    region->m_elevation = elev;
    // Layer, colour and the like come from the first curve in the list, whichever curves formed
    // this loop.
    if (!curves.empty() && curves[0]) region->setPropertiesFrom(curves[0]);
    regions.push_back(std::move(region));
  }
  return regions.empty() ? Vexo::eInvalidInput : Vexo::eOk;
}

// Leaves the result in this region and empties the other one. Both must lie in the same plane,
// though their normals may point opposite ways.
Vexo::ErrorStatus VxDbRegion::booleanOper(BoolOperType op, VxDbRegion* other) {
  if (!other || other == this) return Vexo::eInvalidInput;
  // Turning a normal round changes the sign of the elevation: the plane z = 5 has elevation 5
  // under +Z and -5 under -Z. The factor of 1 or -1 brings both to the same side before they are
  // compared. An empty region has no plane worth checking.
  if (!other->isNull() && !isNull() &&
      (!m_normal.isParallelTo(other->m_normal, VxGeTol(1e-9, 1e-9)) ||
       std::fabs(m_elevation - (m_normal.dotProduct(other->m_normal) > 0 ? 1 : -1) * other->m_elevation) >
           1e-6))
    return Vexo::eInvalidInput;
  // The other region's rings in this region's plane.
  std::vector<Area> theirs = other->m_areas;
  // Each normal defines its own plane axes, so even rings in the same plane can have different
  // coordinates. The points go to the world and from there into this region's plane.
  if (m_normal.dotProduct(other->m_normal) < 0 || !m_normal.isEqualTo(other->m_normal)) {
    VxGeMatrix3d m = VxGeMatrix3d::worldToPlane(m_normal) * VxGeMatrix3d::planeToWorld(other->m_normal);
    for (auto& a : theirs) {
      for (auto& p : a.outer) p = (m * VxGePoint3d(p, other->m_elevation)).convert2d();
      for (auto& h : a.holes)
        for (auto& p : h) p = (m * VxGePoint3d(p, other->m_elevation)).convert2d();
    }
  }
  // An empty region takes over the other's plane. The rings are then copied again unconverted,
  // since they already lie in that plane.
  if (isNull() && !other->isNull() && op == kBoolUnite) {
    m_normal = other->m_normal, m_elevation = other->m_elevation, theirs = other->m_areas;
  }
  Geos geos;
  Geom a(geos.h, makeAreas(geos.h, m_areas)), b(geos.h, makeAreas(geos.h, theirs));
  // Empty regions pass this test, because makeAreas gives them an empty polygon; null means that
  // GEOS failed.
  if (!a.g || !b.g) return Vexo::eInvalidInput;
  GEOSGeometry* r = nullptr;
  switch (op) {
    case kBoolUnite:
      r = GEOSUnion_r(geos.h, a.g, b.g);
      break;
    case kBoolIntersect:
      r = GEOSIntersection_r(geos.h, a.g, b.g);
      break;
    case kBoolSubtract:
      // The order matters here: the other region is taken out of this one.
      r = GEOSDifference_r(geos.h, a.g, b.g);
      break;
  }
  Geom result(geos.h, r);
  if (!result.g) return Vexo::eInvalidInput;
  std::vector<Area> areas;
  collectAreas(geos.h, result.g, areas);
  // Both regions are asked before the rings of either change.
  assertWriteEnabled();
  other->assertWriteEnabled();
  // The result may be empty and still count as success, as when two separate regions are
  // intersected.
  m_areas = std::move(areas);
  other->m_areas.clear();
  return Vexo::eOk;
}

// A 10 x 10 square with a 2 x 2 hole gives 100 - 4 = 96. The absolute values make the result
// independent of the direction of the rings.
Vexo::ErrorStatus VxDbRegion::getArea(double& area) const {
  area = 0;
  for (const auto& a : m_areas) {
    area += std::fabs(ringArea(a.outer));
    for (const auto& h : a.holes) area -= std::fabs(ringArea(h));
  }
  return Vexo::eOk;
}

// Edges of holes count as well: the same square with its hole gives 40 + 8 = 48.
Vexo::ErrorStatus VxDbRegion::getPerimeter(double& perimeter) const {
  perimeter = 0;
  for (const auto& a : m_areas) {
    perimeter += ringLength(a.outer);
    for (const auto& h : a.holes) perimeter += ringLength(h);
  }
  return Vexo::eOk;
}

// The point is dropped onto the region's plane along the normal, so its height above the plane has
// no influence on the answer.
bool VxDbRegion::contains(const VxGePoint3d& p, double tol) const {
  VxGePoint3d q = VxGeMatrix3d::worldToPlane(m_normal) * p;
  return areasContain(m_areas, q.convert2d(), tol);
}

namespace {

// Parameter samples of a curve whose chords stay within tol of it.
void paramSamples(const VxDbCurve* c, double tol, std::vector<double>& ts) {
  ts.clear();
  double t0 = 0, t1 = 0;
  c->getStartParam(t0), c->getEndParam(t1);
  if (auto pl = VxDbPolyline::cast(c)) {
    // A polyline's parameter is the segment number plus the fraction along it. Each segment adds
    // its start and any inner samples; t1 closes the list afterwards.
    for (unsigned i = 0; i < pl->numSegments(); ++i) {
      int n = 1;
      if (pl->segType(i) == VxDbPolyline::kArc) {
        VxGeCircArc2d arc;
        pl->getArcSegAt(i, arc);
        // A chord over the angle s lies r(1 - cos(s/2)) from its arc, and solving for s gives the
        // step. Radius 1 and tolerance 1e-4 give about 0.0283, so a half circle takes 112 chords.
        // The inner min keeps the argument from going below zero when the tolerance exceeds the
        // radius.
        double step = std::max(
            2 * std::acos(std::clamp(1 - std::min(tol, arc.radius()) / arc.radius(), -1.0, 1.0)), 1e-4);
        n = std::clamp(static_cast<int>(std::ceil((arc.endAng() - arc.startAng()) / step)), 1, 10000);
      }
      for (int k = 0; k < n; ++k) ts.push_back(i + static_cast<double>(k) / n);
    }
    ts.push_back(t1);
    return;
  }
  if (VxDbLine::cast(c)) {
    ts = {t0, t1};
    return;
  }
  // Others: uniform in the parameter, enough steps for the flattened point count.
  std::vector<VxGePoint3d> pts;
  c->getSamplePoints(tol, pts);
  // Equal parameter steps need not be equal in length, so twice the flattened point count is used,
  // and at least 16 steps.
  int n = std::clamp(static_cast<int>(pts.size()) * 2, 16, 200000);
  for (int k = 0; k <= n; ++k) ts.push_back(t0 + (t1 - t0) * k / n);
}

// The part of a curve between two parameters, as an entity of its kind where one fits.
std::unique_ptr<VxDbEntity> subCurve(const VxDbCurve* c, double a, double b, double tol) {
  std::unique_ptr<VxDbEntity> out;
  if (auto l = VxDbLine::cast(c)) {
    VxGePoint3d p, q;
    l->getPointAtParam(a, p), l->getPointAtParam(b, q);
    out = std::make_unique<VxDbLine>(p, q);
  } else if (auto arc = VxDbArc::cast(c)) {
    out = std::make_unique<VxDbArc>(arc->center(), arc->normal(), arc->radius(), a, b);
  } else if (auto ci = VxDbCircle::cast(c)) {
    // A circle's parameter is its angle, so a cut circle becomes an arc between the two
    // parameters. For a piece that runs across the start, b lies more than a full turn from zero.
    out = std::make_unique<VxDbArc>(ci->center(), ci->normal(), ci->radius(), a, b);
  } else if (auto e = VxDbEllipse::cast(c)) {
    out = std::make_unique<VxDbEllipse>(e->center(), e->normal(), e->majorAxis(), e->radiusRatio(), a, b);
  } else if (auto pl = VxDbPolyline::cast(c)) {
    unsigned nseg = pl->numSegments();
    auto piece = std::make_unique<VxDbPolyline>();
    piece->setNormal(pl->normal());
    piece->setElevation(pl->elevation());
    auto plane = VxGeMatrix3d::worldToPlane(pl->normal());
    auto at = [&](double t) {
      VxGePoint3d w;
      pl->getPointAtParam(std::min(t, static_cast<double>(nseg)), w);
      return (plane * w).convert2d();
    };
    // Break points: a, every whole parameter inside, b (wrapping past the end when closed).
    std::vector<double> cuts{a};
    for (double k = std::floor(a) + 1; k < b; k += 1) cuts.push_back(k);
    cuts.push_back(b);
    for (size_t i = 0; i < cuts.size(); ++i) {
      double bulge = 0, sw = -1, ew = -1;
      if (i + 1 < cuts.size()) {
        // Past the end of a closed polyline the segment number starts over. With 4 segments and
        // the range 3.5 to 4.5, the cuts 3.5 and 4 fall in segments 3 and 0. The max avoids a
        // division by zero when there are no segments.
        unsigned seg = static_cast<unsigned>(std::floor(cuts[i])) % std::max(nseg, 1u);
        double full = 0;
        pl->getBulgeAt(seg, full);
        pl->getWidthsAt(seg, sw, ew);
        double frac = cuts[i + 1] - cuts[i];
        // A bulge is the tangent of a quarter of the arc's angle, so the angle is scaled and not
        // the bulge. Half of a half circle, bulge 1, gets tan(45 / 2 degrees), about 0.414.
        if (full != 0) bulge = std::tan(std::atan(full) * frac);
      }
      double t = cuts[i];
      piece->addVertexAt(piece->numVerts(), at(t > nseg ? t - nseg : t), bulge, sw, ew);
    }
    out = std::move(piece);
  } else {
    // Splines and anything else: a polyline through samples.
    auto piece = std::make_unique<VxDbPolyline>();
    int n = 64;
    std::vector<VxGePoint3d> pts;
    c->getSamplePoints(tol, pts);
    // Between 16 and 10,000 chords; the loop below adds one vertex more than that, so both ends
    // are included.
    n = std::clamp(static_cast<int>(pts.size()), 16, 10000);
    VxGePoint3d first;
    c->getPointAtParam(a, first);
    for (int k = 0; k <= n; ++k) {
      VxGePoint3d p;
      c->getPointAtParam(a + (b - a) * k / n, p);
      piece->addVertexAt(piece->numVerts(), p.convert2d());
    }
    piece->setElevation(first.z);
    out = std::move(piece);
  }
  out->setPropertiesFrom(c);
  return out;
}

}  // namespace

// The samples serve only to find the crossings; the pieces are cut from the curve itself. Pieces
// are appended to the lists, and either list may be null when that side is not wanted.
Vexo::ErrorStatus VxDbRegion::getCurvePieces(const VxDbCurve* curve,
                                             std::vector<std::unique_ptr<VxDbEntity>>* inside,
                                             std::vector<std::unique_ptr<VxDbEntity>>* outside) const {
  if (!curve) return Vexo::eInvalidInput;
  double t0 = 0, t1 = 0;
  if (curve->getStartParam(t0) != Vexo::eOk || curve->getEndParam(t1) != Vexo::eOk)
    return Vexo::eInvalidInput;
  VxDbExtents ext;
  getGeomExtents(ext);
  double size = std::max(entitySize(curve), ext.diagonal());
  double tol = chordTolFor(size);
  // Much finer than the chord tolerance: size 100 gives 1e-4 for chords but 1e-7 for lying on the
  // boundary.
  double onTol = std::max(size * 1e-9, 1e-12);
  VxGeMatrix3d toPlane = VxGeMatrix3d::worldToPlane(m_normal);
  std::vector<double> ts;
  paramSamples(curve, tol, ts);
  std::vector<VxGePoint2d> pts(ts.size());
  for (size_t i = 0; i < ts.size(); ++i) {
    VxGePoint3d w;
    curve->getPointAtParam(ts[i], w);
    pts[i] = (toPlane * w).convert2d();
  }
  // Parameters where the curve crosses a ring.
  std::vector<double> cuts{t0};
  std::vector<std::pair<VxGePoint2d, VxGePoint2d>> edges;
  for (const auto& a : m_areas) {
    auto addRing = [&](const std::vector<VxGePoint2d>& r) {
      for (size_t i = 0; i < r.size(); ++i) edges.emplace_back(r[i], r[(i + 1) % r.size()]);
    };
    addRing(a.outer);
    for (const auto& h : a.holes) addRing(h);
  }
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    const VxGePoint2d& p = pts[i];
    const VxGePoint2d& q = pts[i + 1];
    VxGeVector2d r = q - p;
    VxDbExtents2d box(p, q);
    for (const auto& [a, b] : edges) {
      // A cheap test that rules out far-away edges before the intersection is computed.
      if (!box.overlaps(VxDbExtents2d(a, b), onTol)) continue;
      VxGeVector2d s = b - a;
      double den = r.crossProduct(s);
      // Parallel edges and edges without length have no single crossing point, and dividing by
      // this value would fail for them.
      if (std::fabs(den) < 1e-300) continue;
      // Solves p + r*u = a + s*v. The chord (0,0)-(4,0) and the edge (1,-1)-(1,1) give den = 8, u
      // = 2/8 and v = 4/8, so the cut lies a quarter of the way between the two sample parameters.
      double u = (a - p).crossProduct(s) / den, v = (a - p).crossProduct(r) / den;
      if (u >= 0 && u <= 1 && v >= 0 && v <= 1) cuts.push_back(ts[i] + (ts[i + 1] - ts[i]) * u);
    }
  }
  cuts.push_back(t1);
  // Cuts were gathered edge by edge and must be in order to form intervals. Doubles, such as a
  // crossing at a corner found on both its edges, do no harm: the empty interval between them is
  // skipped below.
  std::sort(cuts.begin(), cuts.end());
  // Pieces between cuts, classified by their middles; neighbours of one side merge.
  struct Piece {
    double a, b;
    bool in;
  };
  std::vector<Piece> pieces;
  double minLen = (t1 - t0) * 1e-12;
  for (size_t i = 0; i + 1 < cuts.size(); ++i) {
    if (cuts[i + 1] - cuts[i] <= minLen) continue;
    VxGePoint3d mid;
    curve->getPointAtParam((cuts[i] + cuts[i + 1]) / 2, mid);
    bool in = areasContain(m_areas, (toPlane * mid).convert2d(), onTol);
    // Merging means that neighbouring pieces lie on different sides, so a curve that merely
    // touches the boundary is not split there.
    if (!pieces.empty() && pieces.back().in == in)
      pieces.back().b = cuts[i + 1];
    else
      pieces.push_back({cuts[i], cuts[i + 1], in});
  }
  if (pieces.empty()) return Vexo::eOk;
  if (pieces.size() == 1) {
    // Wholly on one side: the curve itself.
    std::unique_ptr<VxDbObject> copy = curve->clone();
    auto* target = pieces[0].in ? inside : outside;
    if (target) target->emplace_back(static_cast<VxDbEntity*>(copy.release()));
    return Vexo::eOk;
  }
  // A closed curve's first and last pieces join across its start.
  if (curve->isClosed() && pieces.size() > 2 && pieces.front().in == pieces.back().in) {
    // A circle cut at 1 and 2 that is outside at its start has outside pieces 0 to 1 and 2 to 2π.
    // They become one piece from 2 to 1 + 2π, and subCurve must accept an end beyond t1.
    pieces.back().b = pieces.front().b + (t1 - t0);
    pieces.erase(pieces.begin());
  }
  for (const Piece& p : pieces) {
    auto* target = p.in ? inside : outside;
    if (target) target->push_back(subCurve(curve, p.a, p.b, tol));
  }
  return Vexo::eOk;
}

Vexo::ErrorStatus VxDbRegion::appendToHatch(VxDbHatch* hatch) const {
  if (!hatch || isNull()) return Vexo::eInvalidInput;
  // The hatch takes on this region's plane, because its loops are written in the 2D coordinates of
  // that plane.
  hatch->setNormal(m_normal);
  hatch->setElevation(m_elevation);
  for (const auto& a : m_areas) {
    hatch->appendLoop(VxDbHatch::kExternal, a.outer, {});
    for (const auto& h : a.holes) hatch->appendLoop(VxDbHatch::kDefault, h, {});
  }
  return Vexo::eOk;
}

Vexo::ErrorStatus VxDbRegion::transformBy(const VxGeMatrix3d& m) {
  VxGeMatrix3d toWorld = VxGeMatrix3d::planeToWorld(m_normal);
  // The new normal comes from the two transformed plane axes, as transforming the old normal would
  // leave it slanted under uneven scaling. A mirror from x to -x turns +Z into -Z.
  VxGeVector3d n = (m * (toWorld * VxGeVector3d::kXAxis)).crossProduct(m * (toWorld * VxGeVector3d::kYAxis));
  // A transformation that flattens the plane to a line or a point is refused before anything has
  // changed.
  if (n.length() <= 1e-300) return Vexo::eInvalidInput;
  n.normalize();
  // Applied from right to left: old plane to world, then the transformation, then world to new
  // plane.
  VxGeMatrix3d full = VxGeMatrix3d::worldToPlane(n) * m * toWorld;
  assertWriteEnabled();
  double elev = (full * VxGePoint3d(0, 0, m_elevation)).z;
  auto map = [&](std::vector<VxGePoint2d>& r) {
    for (auto& p : r) p = (full * VxGePoint3d(p, m_elevation)).convert2d();
  };
  for (auto& a : m_areas) {
    map(a.outer);
    for (auto& h : a.holes) map(h);
  }
  // Set last, because the mapping above still needs the old elevation for every ring.
  m_normal = n, m_elevation = elev;
  return Vexo::eOk;
}

// Only outer rings are measured, as holes within them cannot widen the box. A region without areas
// returns an error and an empty box.
Vexo::ErrorStatus VxDbRegion::getGeomExtents(VxDbExtents& ext) const {
  ext = VxDbExtents();
  VxGeMatrix3d toWorld = VxGeMatrix3d::planeToWorld(m_normal);
  for (const auto& a : m_areas)
    for (const auto& p : a.outer) ext.addPoint(toWorld * VxGePoint3d(p, m_elevation));
  return ext.isEmpty() ? Vexo::eInvalidInput : Vexo::eOk;
}

// The tolerance goes unused because the rings are already made of straight edges. Runs leave out
// the repeated end point, which is why closed is set.
void VxDbRegion::getOutline(double, std::vector<std::vector<VxGePoint3d>>& runs, bool& closed) const {
  runs.clear();
  closed = true;
  VxGeMatrix3d toWorld = VxGeMatrix3d::planeToWorld(m_normal);
  auto add = [&](const std::vector<VxGePoint2d>& r) {
    std::vector<VxGePoint3d> run;
    for (const auto& p : r) run.push_back(toWorld * VxGePoint3d(p, m_elevation));
    runs.push_back(std::move(run));
  };
  for (const auto& a : m_areas) {
    add(a.outer);
    for (const auto& h : a.holes) add(h);
  }
}

// Appends one closed polyline for each ring, holes included. Arcs the region was made from come
// back as their chords.
Vexo::ErrorStatus VxDbRegion::explode(std::vector<std::unique_ptr<VxDbEntity>>& pieces) const {
  if (isNull()) return Vexo::eInvalidInput;
  auto add = [&](const std::vector<VxGePoint2d>& r) {
    auto pl = std::make_unique<VxDbPolyline>();
    for (const auto& p : r) pl->addVertexAt(pl->numVerts(), p);
    pl->setClosed(true);
    pl->setNormal(m_normal);
    pl->setElevation(m_elevation);
    pl->setPropertiesFrom(this);
    pieces.push_back(std::move(pl));
  };
  for (const auto& a : m_areas) {
    add(a.outer);
    for (const auto& h : a.holes) add(h);
  }
  return Vexo::eOk;
}

// Returns null when the hatch has no loops or no extents, when GEOS fails, or when nothing filled
// remains.
std::unique_ptr<VxDbRegion> VxDbHatch::getRegionArea() const {
  // Loops combine even-odd (the hatch's normal style): islands inside holes fill again.
  if (m_loops.empty()) return nullptr;
  VxDbExtents ext;
  if (getGeomExtents(ext) != Vexo::eOk) return nullptr;
  double tol = chordTolFor(std::max(ext.diagonal(), 1e-9));
  Geos geos;
  Geom acc(geos.h, GEOSGeom_createEmptyPolygon_r(geos.h));
  for (int i = 0; i < numLoops(); ++i) {
    VxDbRegion::Area a;
    loopPoints(i, tol, a.outer);
    if (a.outer.size() < 3) continue;
    Geom g(geos.h, makeArea(geos.h, a));
    if (!g.g) continue;
    // The symmetric difference gives the even-odd rule one loop at a time. An outline of area 100,
    // a loop of 36 inside it and one of 4 inside that go from 100 to 64 to 68.
    Geom next(geos.h, GEOSSymDifference_r(geos.h, acc.g, g.g));
    if (!next.g) return nullptr;
    // Hands the new result to acc; next then holds the old one and frees it at the end of this
    // pass.
    std::swap(acc.g, next.g);
  }
  std::vector<VxDbRegion::Area> areas;
  collectAreas(geos.h, acc.g, areas);
  if (areas.empty()) return nullptr;
  auto r = std::make_unique<VxDbRegion>();
  r->setAreas(areas, m_normal, m_elevation);
  r->setPropertiesFrom(this);
  return r;
}

// The surface gets its own copy of the rings, so later changes to the region do not reach it. The
// output pointer is assigned only on success.
Vexo::ErrorStatus VxDbSurface::createFrom(const VxDbEntity* region, std::unique_ptr<VxDbSurface>& surface) {
  auto r = VxDbRegion::cast(region);
  if (!r || r->isNull()) return Vexo::eInvalidInput;
  auto s = std::make_unique<VxDbSurface>();
  s->m_region.setAreas(r->areas(), r->normal(), r->elevation());
  s->setPropertiesFrom(r);
  surface = std::move(s);
  return Vexo::eOk;
}

Vexo::ErrorStatus VxDbSurface::projectOnToSurface(const VxDbEntity* ent, const VxGeVector3d& direction,
                                                  std::vector<std::unique_ptr<VxDbEntity>>& pieces) const {
  auto curve = VxDbCurve::cast(ent);
  // A direction lying in the surface's plane can never meet it and is refused. Its length does not
  // matter, since it is normalised first.
  if (!curve || std::fabs(direction.normal().dotProduct(m_region.normal())) < 1e-9)
    return Vexo::eInvalidInput;
  std::vector<std::unique_ptr<VxDbEntity>> inside;
  Vexo::ErrorStatus es = m_region.getCurvePieces(curve, &inside, nullptr);
  if (es != Vexo::eOk) return es;
  // A curve with no part inside is reported as an error, and the caller's list stays as it was.
  if (inside.empty()) return Vexo::eInvalidInput;
  for (auto& p : inside) pieces.push_back(std::move(p));
  return Vexo::eOk;
}
