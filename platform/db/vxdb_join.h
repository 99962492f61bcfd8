// Joining curves end to end: the join extension of a curve class (the host's protocol
// extension, looked up with forEntity in place of queryX). Polylines take lines, arcs and
// polylines that meet their ends; lines take collinear lines that touch or overlap them.
#pragma once

#include "db/vxdb_curves.h"

class VxDbJoinEntityPE {
public:
  virtual ~VxDbJoinEntityPE() = default;
  // The join extension of the entity's class, or null when the class has none.
  static VxDbJoinEntityPE* forEntity(const VxDbEntity* ent);
  // Joins as many of the others into primary as meet it (repeating while any joins), and
  // returns their indices in joined (ascending). Two points meet when their distance is at
  // most tol.equalPoint() times the largest of 1 and their coordinates' magnitudes (the
  // tolerance is relative, as the host's). The others are not changed or erased.
  virtual Vexo::ErrorStatus joinEntities(VxDbEntity* primary, const std::vector<VxDbEntity*>& others,
                                         std::vector<int>& joined, const VxGeTol& tol) const = 0;
};
