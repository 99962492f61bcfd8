// Regions: bounded planar areas (outer boundaries with holes) made from closed curves, with
// union, intersection and subtraction, and the pieces of a curve that lie inside or outside
// a region. Backed by GEOS on curves flattened to 1e-6 of their size (never coarser than
// 1e-4 drawing units), so results stay within the import's tolerances. A DXF file holds a
// region as closed polylines of its rings (there is no solid modeller to write its body).
#pragma once

#include "db/vxdb_entities.h"

class VxDbRegion : public VxDbEntity {
  VXDB_DECLARE_MEMBERS(VxDbRegion)
  enum BoolOperType { kBoolUnite = 0, kBoolIntersect = 1, kBoolSubtract = 2 };
  // One area: an outer ring and its holes, in the region's plane (no closing repeat).
  struct Area {
    std::vector<VxGePoint2d> outer;
    std::vector<std::vector<VxGePoint2d>> holes;
  };
  VxDbRegion() = default;

  // Regions from closed curves (or curves that chain end to end into closed loops), 2D
  // solids and closed polylines, all in one plane; a loop inside another becomes a hole
  // only through subtraction, as the host does. eInvalidInput when no region can be made.
  static Vexo::ErrorStatus createFromCurves(const std::vector<const VxDbEntity*>& curves,
                                            std::vector<std::unique_ptr<VxDbRegion>>& regions);
  // Combines `other` into this region in place; on success `other` becomes empty.
  // eInvalidInput when the regions are not coplanar or GEOS fails (both unchanged).
  Vexo::ErrorStatus booleanOper(BoolOperType op, VxDbRegion* other);
  bool isNull() const { return m_areas.empty(); }
  Vexo::ErrorStatus getArea(double& area) const;
  Vexo::ErrorStatus getPerimeter(double& perimeter) const;
  VxGeVector3d normal() const { return m_normal; }
  double elevation() const { return m_elevation; }
  const std::vector<Area>& areas() const { return m_areas; }
  // Sets the areas (plane given by normal and elevation).
  Vexo::ErrorStatus setAreas(const std::vector<Area>& areas,
                             const VxGeVector3d& normal = VxGeVector3d::kZAxis, double elevation = 0);
  // True when the point (world) lies inside or on the boundary within tol.
  bool contains(const VxGePoint3d& p, double tol = 1e-9) const;

  // The pieces of a curve that lie inside the region (boundary included) and outside it.
  // Lines, arcs, ellipses and polylines give pieces of their own kind; circles give arcs
  // (or the circle when wholly on one side); splines give polylines.
  Vexo::ErrorStatus getCurvePieces(const VxDbCurve* curve, std::vector<std::unique_ptr<VxDbEntity>>* inside,
                                   std::vector<std::unique_ptr<VxDbEntity>>* outside) const;
  // Adds the region's rings to a hatch as polyline loops (outer rings external).
  Vexo::ErrorStatus appendToHatch(VxDbHatch* hatch) const;

  Vexo::ErrorStatus transformBy(const VxGeMatrix3d& m) override;
  Vexo::ErrorStatus getGeomExtents(VxDbExtents& ext) const override;
  // The boundary rings as closed polylines.
  Vexo::ErrorStatus explode(std::vector<std::unique_ptr<VxDbEntity>>& pieces) const override;
  void getOutline(double chordTol, std::vector<std::vector<VxGePoint3d>>& runs, bool& closed) const override;

private:
  std::vector<Area> m_areas;
  VxGeVector3d m_normal{0, 0, 1};
  double m_elevation = 0;
};

// A planar surface made from a region: curves are projected onto it and keep the parts that
// fall inside (the clipping of the import).
class VxDbSurface : public VxDbEntity {
  VXDB_DECLARE_MEMBERS(VxDbSurface)
  VxDbSurface() = default;
  static Vexo::ErrorStatus createFrom(const VxDbEntity* region, std::unique_ptr<VxDbSurface>& surface);
  // The parts of the entity (a curve) inside the surface, projected along direction (which
  // must not lie in the surface's plane). eInvalidInput for other entities.
  Vexo::ErrorStatus projectOnToSurface(const VxDbEntity* ent, const VxGeVector3d& direction,
                                       std::vector<std::unique_ptr<VxDbEntity>>& pieces) const;
  const VxDbRegion& region() const { return m_region; }

  Vexo::ErrorStatus transformBy(const VxGeMatrix3d& m) override { return m_region.transformBy(m); }
  Vexo::ErrorStatus getGeomExtents(VxDbExtents& ext) const override { return m_region.getGeomExtents(ext); }

private:
  VxDbRegion m_region;
};
