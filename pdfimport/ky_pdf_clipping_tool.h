// The clipping tool of the converter: decides whether an entity lies inside, outside or across
// the clip boundary region and makes the clipped pieces (curves projected onto a planar surface
// of the boundary, regions, hatches and 2D solids intersected with a clone of it).
#pragma once

#include <memory>
#include <vector>

#include "region/vxdb_region.h"

// The entity's extents or a box around them that is quicker to find (a spline's control
// points); good for inside and outside tests.
Vexo::ErrorStatus quickExtents(const VxDbEntity* entity, VxDbExtents& extents);

class KyPdfClippingTool {
public:
  // Takes the boundary (not owned, never changed); fields that cannot be computed keep their
  // initial values (zero vector, empty extents, no surface).
  KyPdfClippingTool(bool isRectangle, VxDbRegion* boundary);
  KyPdfClippingTool(const KyPdfClippingTool&) = delete;
  KyPdfClippingTool& operator=(const KyPdfClippingTool&) = delete;
  virtual ~KyPdfClippingTool() = default;

  // Clips one entity: sets fullyInside or fullyOutside, or cuts a region in place
  // (clippedInPlace), or appends new pieces (owned by the caller). eInvalidInput for an entity that
  // cannot be clipped. The flags are only ever set.
  Vexo::ErrorStatus clipEntity(VxDbEntity* entity, bool& fullyInside, bool& fullyOutside,
                               bool& clippedInPlace, std::vector<std::unique_ptr<VxDbEntity>>& pieces);

  // Where a box (an entity's extents) lies against the boundary's rings: inside the boundary,
  // outside it, or across a ring (unknown; also when the rings are not in the drawing's plane).
  enum class BoxPlace { inside, outside, unknown };
  BoxPlace placeOfBox(const VxGePoint3d& lo, const VxGePoint3d& hi) const;

  // True when the boundary has the planar surface that curves are cut on.
  bool hasSurface() const { return surface != nullptr; }

private:
  bool isRectangle = false;
  bool ringsInPlane = false;
  VxDbRegion* boundary = nullptr;
  std::unique_ptr<VxDbSurface> surface;
  VxGeVector3d projectionDirection;
  VxDbExtents boundaryExtents;
};
