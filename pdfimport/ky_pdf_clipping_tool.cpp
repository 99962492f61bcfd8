// The clipping tool: one clip boundary region, its planar surface for cutting curves and its
// extents for the quick inside and outside tests. Curves are projected onto the surface;
// regions, hatches and 2D solids are intersected with a clone of the boundary.
#include "ky_pdf_clipping_tool.h"

#include <algorithm>

#include "pdf_path_geometry.h"

namespace {

// Intersects the region with a clone of the boundary (the clone is freed on every path).
Vexo::ErrorStatus intersectWithBoundary(VxDbRegion& region, const VxDbRegion& boundary) {
  std::unique_ptr<VxDbObject> copy = boundary.clone();
  auto* clone = VxDbRegion::cast(copy.get());
  if (!clone) return Vexo::eInvalidInput;
  return region.booleanOper(VxDbRegion::kBoolIntersect, clone);
}

// True when the segment a-b meets the closed box (Liang-Barsky clipping of the segment).
bool segmentMeetsBox(const VxGePoint2d& a, const VxGePoint2d& b, const VxGePoint3d& lo,
                     const VxGePoint3d& hi) {
  double t0 = 0, t1 = 1;
  const double d[2] = {b.x - a.x, b.y - a.y};
  const double start[2] = {a.x, a.y};
  const double low[2] = {lo.x, lo.y}, high[2] = {hi.x, hi.y};
  for (int axis = 0; axis < 2; ++axis) {
    if (d[axis] == 0) {
      if (start[axis] < low[axis] || start[axis] > high[axis]) return false;
      continue;
    }
    double ta = (low[axis] - start[axis]) / d[axis], tb = (high[axis] - start[axis]) / d[axis];
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    if (t0 > t1) return false;
  }
  return true;
}

// Even-odd test of a point against one ring.
bool insideRing(const std::vector<VxGePoint2d>& ring, double x, double y) {
  bool inside = false;
  for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    const VxGePoint2d &a = ring[i], &b = ring[j];
    if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

}  // namespace

Vexo::ErrorStatus quickExtents(const VxDbEntity* entity, VxDbExtents& extents) {
  // A spline lies in the hull of its control points (the import's splines have unit weights):
  // their box bounds it without sampling the curve.
  if (const auto* spline = VxDbSpline::cast(entity)) {
    extents = VxDbExtents();
    const int n = spline->numControlPoints();
    for (int i = 0; i < n; ++i) {
      VxGePoint3d p;
      if (spline->getControlPointAt(i, p) != Vexo::eOk) return entity->getGeomExtents(extents);
      extents.addPoint(p);
    }
    if (n > 0) return Vexo::eOk;
  }
  return entity->getGeomExtents(extents);
}

KyPdfClippingTool::KyPdfClippingTool(bool rectangle, VxDbRegion* region)
    : isRectangle(rectangle), boundary(region) {
  if (!boundary) return;
  projectionDirection = boundary->normal();
  VxDbExtents extents;
  if (boundary->getGeomExtents(extents) == Vexo::eOk) boundaryExtents = extents;
  std::unique_ptr<VxDbSurface> made;
  if (VxDbSurface::createFrom(boundary, made) == Vexo::eOk) surface = std::move(made);
  // In the drawing's plane the rings' points are drawing coordinates: the box tests can use them.
  ringsInPlane = boundary->normal().isEqualTo(VxGeVector3d::kZAxis) && boundary->elevation() == 0;
}

KyPdfClippingTool::BoxPlace KyPdfClippingTool::placeOfBox(const VxGePoint3d& lo,
                                                          const VxGePoint3d& hi) const {
  if (!ringsInPlane || !boundary) return BoxPlace::unknown;
  int ringsAround = 0;
  for (const VxDbRegion::Area& area : boundary->areas()) {
    const std::vector<VxGePoint2d>* rings[1] = {&area.outer};
    auto test = [&](const std::vector<VxGePoint2d>& ring) {
      if (ring.size() < 3) return true;
      for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const VxGePoint2d& p = ring[i];
        // An edge through the box, or a ring inside it: the box is neither inside nor outside.
        if (segmentMeetsBox(ring[j], p, lo, hi)) return false;
      }
      ringsAround += insideRing(ring, (lo.x + hi.x) / 2, (lo.y + hi.y) / 2);
      return true;
    };
    if (!test(*rings[0])) return BoxPlace::unknown;
    for (const std::vector<VxGePoint2d>& hole : area.holes)
      if (!test(hole)) return BoxPlace::unknown;
  }
  // No ring meets the box, so the whole box lies on one side of each: inside the region when
  // its centre lies inside an odd number of rings (areas do not overlap, holes lie in areas).
  return ringsAround % 2 == 1 ? BoxPlace::inside : BoxPlace::outside;
}

Vexo::ErrorStatus KyPdfClippingTool::clipEntity(VxDbEntity* entity, bool& fullyInside, bool& fullyOutside,
                                                bool& clippedInPlace,
                                                std::vector<std::unique_ptr<VxDbEntity>>& pieces) {
  if (!entity || !boundary) return Vexo::eInvalidInput;
  VxDbExtents e;
  if (quickExtents(entity, e) != Vexo::eOk || e.isEmpty()) return Vexo::eInvalidInput;
  const VxGePoint3d &emin = e.minPoint(), &emax = e.maxPoint();
  const VxGePoint3d &bmin = boundaryExtents.minPoint(), &bmax = boundaryExtents.maxPoint();
  if (boundaryExtents.isEmpty() || emin.x > bmax.x || bmin.x > emax.x || emin.y > bmax.y || bmin.y > emax.y) {
    fullyOutside = true;
    return Vexo::eOk;
  }
  if (isRectangle && emin.x >= bmin.x && emax.x <= bmax.x && emin.y >= bmin.y && emax.y <= bmax.y) {
    fullyInside = true;
    return Vexo::eOk;
  }
  // The entity's extents wholly inside or wholly outside the boundary decide without cutting.
  switch (placeOfBox(emin, emax)) {
    case BoxPlace::inside:
      fullyInside = true;
      return Vexo::eOk;
    case BoxPlace::outside:
      fullyOutside = true;
      return Vexo::eOk;
    case BoxPlace::unknown:
      break;
  }

  if (entity->isKindOf<VxDbCurve>()) {
    if (!surface) return Vexo::eInvalidInput;
    std::vector<std::unique_ptr<VxDbEntity>> projected;
    const Vexo::ErrorStatus es = surface->projectOnToSurface(entity, projectionDirection, projected);
    if (es != Vexo::eOk) return es;
    VxGeVector3d ucsNormal;
    const bool haveUcs = getUcsNormal(ucsNormal);
    const VxGeTol tol(0.01, 0.01);
    for (std::unique_ptr<VxDbEntity>& piece : projected) {
      if (!piece) continue;
      piece->setPropertiesFrom(entity, true);
      if (piece->isKindOf<VxDbLine>()) {
        std::unique_ptr<VxDbPolyline> polyline;
        if (vxdbConvertEntityToPolyline(piece.get(), polyline) == Vexo::eOk && polyline) {
          polyline->setPropertiesFrom(piece.get(), true);
          piece = std::move(polyline);
        }
      } else if (haveUcs && piece->isWriteEnabled()) {
        VxGeVector3d normal;
        bool conic = false;
        if (auto* arc = VxDbArc::cast(piece.get())) normal = arc->normal(), conic = true;
        if (auto* circle = VxDbCircle::cast(piece.get())) normal = circle->normal(), conic = true;
        if (conic && normal.isCodirectionalTo(-ucsNormal, tol))
          static_cast<VxDbCurve*>(piece.get())->reverseCurve();
      }
      pieces.push_back(std::move(piece));
    }
    return Vexo::eOk;
  }

  if (auto* region = VxDbRegion::cast(entity)) {
    const Vexo::ErrorStatus es = intersectWithBoundary(*region, *boundary);
    if (es != Vexo::eOk) return es;
    // Nothing left of the region: it lay outside after all.
    if (region->isNull())
      fullyOutside = true;
    else
      clippedInPlace = true;
    return es;
  }

  if (auto* hatch = VxDbHatch::cast(entity)) {
    std::unique_ptr<VxDbRegion> area = hatch->getRegionArea();
    if (!area) return Vexo::eInvalidInput;
    const Vexo::ErrorStatus es = intersectWithBoundary(*area, *boundary);
    if (es != Vexo::eOk) return es;
    if (area->isNull()) return fullyOutside = true, Vexo::eOk;
    area->setPropertiesFrom(entity, true);
    pieces.push_back(std::move(area));
    return Vexo::eOk;
  }

  if (auto* solid = VxDbSolid::cast(entity)) {
    VxGePoint3d c[4];
    for (unsigned i = 0; i < 4; ++i) solid->getPointAt(i, c[i]);
    if (c[3].isEqualTo(c[2]) && (c[1] - c[0]).crossProduct(c[2] - c[0]).length() < 1e-7)
      return Vexo::eInvalidInput;
    std::vector<std::unique_ptr<VxDbRegion>> regions;
    if (VxDbRegion::createFromCurves({solid}, regions) != Vexo::eOk || regions.empty() || !regions.front())
      return Vexo::eInvalidInput;
    const Vexo::ErrorStatus es = intersectWithBoundary(*regions.front(), *boundary);
    if (es != Vexo::eOk) return es;
    if (regions.front()->isNull()) return fullyOutside = true, Vexo::eOk;
    regions.front()->setPropertiesFrom(entity, true);
    pieces.push_back(std::move(regions.front()));
    return Vexo::eOk;
  }
  return Vexo::eInvalidInput;
}
