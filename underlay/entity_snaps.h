// Object snap points of the curve entities a sheet primitive becomes (lines, polylines,
// circles, arcs, ellipses), by the host's snap mode numbers. The host's entities answer
// geometric questions (points at parameters, closest points) but not snaps; this answers them
// from those.
#pragma once

#include <vector>

#include "db/vxdb_entity.h"

enum VxOsnapMode : int {
  kOsModeEnd = 1,
  kOsModeMid = 2,
  kOsModeCen = 3,
  kOsModeNode = 4,
  kOsModeQuad = 5,
  kOsModeIns = 7,
  kOsModePerp = 8,
  kOsModeTan = 9,
  kOsModeNear = 10,
};

// Appends the entity's snap points of that mode (world coordinates) to points, with one
// geometry id (0) each. eOk also when the mode gives none; eInvalidInput for a null entity.
Vexo::ErrorStatus vxEntityOsnapPoints(const VxDbEntity* entity, int snapMode, const VxGePoint3d& pickPoint,
                                      std::vector<VxGePoint3d>& points, std::vector<int>& geomIds);
