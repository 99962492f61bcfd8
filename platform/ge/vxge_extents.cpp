// Extents in 2D and 3D: growing by points and extents, expansion, transform and overlap.
#include "ge/vxge_extents.h"

#include <algorithm>

// Grows a box, in 3D or 2D, by taking the smaller and larger coordinate on each axis; addExt and
// transformBy do their work by feeding corners through addPoint. The other operations test for
// emptiness first, because the inverted corners of an empty box are not real coordinates. A NaN
// coordinate leaves its axis unchanged, since std::min and std::max keep their first argument when
// the comparison fails.
void VxDbExtents::addPoint(const VxGePoint3d& p) {
  m_min = {std::min(m_min.x, p.x), std::min(m_min.y, p.y), std::min(m_min.z, p.z)};
  m_max = {std::max(m_max.x, p.x), std::max(m_max.y, p.y), std::max(m_max.z, p.z)};
}

void VxDbExtents::addExt(const VxDbExtents& e) {
  // An empty e would feed in its sentinel corners and stretch this box over the whole double
  // range.
  if (e.isEmpty()) return;
  addPoint(e.m_min), addPoint(e.m_max);
}

void VxDbExtents::expandBy(double d) {
  if (isEmpty()) return;
  m_min -= VxGeVector3d(d, d, d), m_max += VxGeVector3d(d, d, d);
}

void VxDbExtents::transformBy(const VxGeMatrix3d& m) {
  if (isEmpty()) return;
  VxDbExtents r;
  // Bits 0, 1 and 2 of i choose max or min for x, y and z: i = 5 takes max x, min y, max z. The
  // corners collect in r because the loop still reads the old ones.
  for (int i = 0; i < 8; ++i)
    r.addPoint(m *
               VxGePoint3d(i & 1 ? m_max.x : m_min.x, i & 2 ? m_max.y : m_min.y, i & 4 ? m_max.z : m_min.z));
  *this = r;
}

bool VxDbExtents::contains(const VxGePoint3d& p, double tol) const {
  return !isEmpty() && p.x >= m_min.x - tol && p.x <= m_max.x + tol && p.y >= m_min.y - tol &&
         p.y <= m_max.y + tol && p.z >= m_min.z - tol && p.z <= m_max.z + tol;
}

bool VxDbExtents::overlaps(const VxDbExtents& e, double tol) const {
  // The gap allowed is tol in total, not per box: with tol 0.1, a box ending at x = 1 meets one
  // starting at 1.05.
  return !isEmpty() && !e.isEmpty() && e.m_min.x <= m_max.x + tol && e.m_max.x >= m_min.x - tol &&
         e.m_min.y <= m_max.y + tol && e.m_max.y >= m_min.y - tol && e.m_min.z <= m_max.z + tol &&
         e.m_max.z >= m_min.z - tol;
}

void VxDbExtents2d::addPoint(const VxGePoint2d& p) {
  m_min = {std::min(m_min.x, p.x), std::min(m_min.y, p.y)};
  m_max = {std::max(m_max.x, p.x), std::max(m_max.y, p.y)};
}

void VxDbExtents2d::addExt(const VxDbExtents2d& e) {
  if (e.isEmpty()) return;
  addPoint(e.m_min), addPoint(e.m_max);
}

void VxDbExtents2d::addExt(const VxDbExtents& e) {
  if (e.isEmpty()) return;
  addPoint(e.minPoint().convert2d()), addPoint(e.maxPoint().convert2d());
}

void VxDbExtents2d::expandBy(double d) {
  if (isEmpty()) return;
  m_min -= VxGeVector2d(d, d), m_max += VxGeVector2d(d, d);
}

bool VxDbExtents2d::contains(const VxGePoint2d& p, double tol) const {
  return !isEmpty() && p.x >= m_min.x - tol && p.x <= m_max.x + tol && p.y >= m_min.y - tol &&
         p.y <= m_max.y + tol;
}

bool VxDbExtents2d::overlaps(const VxDbExtents2d& e, double tol) const {
  return !isEmpty() && !e.isEmpty() && e.m_min.x <= m_max.x + tol && e.m_max.x >= m_min.x - tol &&
         e.m_min.y <= m_max.y + tol && e.m_max.y >= m_min.y - tol;
}
