// The viewport draw an entity or an underlay sheet draws itself through when the display
// regenerates a viewport: its context (plot or display, the display object), its viewport
// (the number) and its geometry (model transform, primitives, owner draws). The operations
// are declared in the order the framework calls them by. vxgiGetClipBoundary gives the clip
// boundary of the underlay being drawn.
#pragma once

#include <vector>

#include "common/vx_status.h"
#include "common/vx_string.h"
#include "ge/vxge_matrix.h"

class DrawableOwnerDraw;
namespace Vrim {
class View;
}

class VxGiContext {
public:
  virtual ~VxGiContext() = default;
  // True while a plot (not the display) is being generated.
  virtual bool isPlotGeneration() const = 0;
  // The display object the draw goes to; null when there is none (a draw that cannot take
  // owner draws, which then draws placeholders).
  virtual Vrim::View* displayObject() const = 0;
};

class VxGiViewport {
public:
  virtual ~VxGiViewport() = default;
  // The number of the viewport (as vxedVports lists them).
  virtual int viewportId() const = 0;
};

class VxGiViewportGeometry {
public:
  virtual ~VxGiViewportGeometry() = default;
  // Model to world: the product of the transforms pushed (the identity at the start).
  virtual VxGeMatrix3d getModelToWorldTransform() const = 0;
  virtual void pushModelTransform(const VxGeMatrix3d& m) = 0;
  virtual void popModelTransform() = 0;
  // Primitives in model coordinates. A shell is faces over a point list: each face is its
  // point count then that many point indices (a face list 4, 0, 1, 2, 3 is one quadrilateral);
  // edge visibility 0 hides every edge, so a shell is its filled faces.
  virtual bool polyline(const std::vector<VxGePoint3d>& points) = 0;
  virtual bool shell(const std::vector<VxGePoint3d>& points, const std::vector<int>& faces,
                     const std::vector<int>& edgeVisibility) = 0;
  // Text of that height at position, along direction, in the plane of normal.
  virtual bool text(const VxGePoint3d& position, const VxGeVector3d& normal, const VxGeVector3d& direction,
                    double height, const VxString& text) = 0;
  // Hands the display an owner draw (taken over) covering the device rectangle of that
  // viewport; false (and the owner draw deleted) when the viewport is not shown.
  virtual bool ownerDraw(int viewportNumber, int minX, int minY, int maxX, int maxY,
                         DrawableOwnerDraw* draw) = 0;
  // The colour of the primitives that follow, as 0xRRGGBB.
  virtual void setColor(unsigned rgb) = 0;
};

class VxGiViewportDraw {
public:
  virtual ~VxGiViewportDraw() = default;
  // True when the regeneration is being abandoned: draw nothing more.
  virtual bool regenAbort() const = 0;
  virtual VxGiContext* context() = 0;
  virtual VxGiViewport* viewport() = 0;
  virtual VxGiViewportGeometry* geometry() = 0;
};

// The clip boundary of the underlay reference being drawn through viewportDraw, in world
// coordinates: its own clip boundary when it has one, else the extents given (world points
// of the sheet's outline). One contour: counts gets its point count. 0 on success; non-zero
// when there is nothing to draw (no reference, fewer than three points).
int vxgiGetClipBoundary(VxGiViewportDraw* viewportDraw, const std::vector<VxGePoint3d>& extents,
                        std::vector<int>& counts, std::vector<VxGePoint3d>& points);
