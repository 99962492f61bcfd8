// What the selection modes share: the filter parsed from its result-buffer list, and the
// display-plane geometry of entities (outline runs) tested against rectangles, polygons and
// pick points.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "db/vxdb_entity.h"
#include "ed/vxed_selection.h"

// A parsed selection filter; an empty one lets everything through.
class VxEdSelectionFilter {
public:
  // false with a message when the list is malformed or uses a group code this host does not
  // filter by.
  bool parse(const VxResBufList* list, VxString& message);
  bool accepts(const VxDbEntity* entity) const;

  struct Node;

private:
  std::shared_ptr<Node> m_root;
};

// The DXF name of an entity's kind ("LINE", "LWPOLYLINE", "PDFUNDERLAY"...).
std::string vxedDxfName(const VxDbEntity* entity);

// An entity's outline on the display plane.
struct VxEdOutline {
  std::vector<std::vector<VxGePoint2d>> runs;
  bool closed = false;
  bool empty() const;
};
VxEdOutline vxedDisplayOutline(const VxDbEntity* entity);

enum class VxEdAreaTest { inside, crossing };
// Whether the outline lies inside (every point) or inside-or-crossing the closed polygon.
bool vxedOutlineInPolygon(const VxEdOutline& outline, const std::vector<VxGePoint2d>& polygon,
                          VxEdAreaTest test);
// Smallest distance from the point to the outline.
double vxedOutlineDistance(const VxEdOutline& outline, const VxGePoint2d& point);
// A UCS point on the display plane.
VxGePoint2d vxedUcsToDisplay(const VxGePoint3d& ucs);
// The pick box's half size on the display plane.
double vxedPickAperture();
