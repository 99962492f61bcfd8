// Axis-aligned extents in 3D (VxDbExtents) and 2D (VxDbExtents2d). A default-constructed
// extents object is empty: its minimum lies above its maximum, and adding a point makes it
// that point. Overlap and containment treat the boundary as inside.
#pragma once

#include <limits>

#include "ge/vxge_matrix.h"

class VxDbExtents {
public:
  VxDbExtents() = default;
  VxDbExtents(const VxGePoint3d& a, const VxGePoint3d& b) { addPoint(a), addPoint(b); }

  const VxGePoint3d& minPoint() const { return m_min; }
  const VxGePoint3d& maxPoint() const { return m_max; }
  void set(const VxGePoint3d& a, const VxGePoint3d& b) { *this = VxDbExtents(a, b); }
  bool isEmpty() const { return m_min.x > m_max.x || m_min.y > m_max.y || m_min.z > m_max.z; }
  void reset() { *this = VxDbExtents(); }

  void addPoint(const VxGePoint3d& p);
  void addExt(const VxDbExtents& e);
  // Grows each side by d (empty stays empty).
  void expandBy(double d);
  // The extents of the eight transformed corners.
  void transformBy(const VxGeMatrix3d& m);
  bool contains(const VxGePoint3d& p, double tol = 0) const;
  bool overlaps(const VxDbExtents& e, double tol = 0) const;
  double diagonal() const { return isEmpty() ? 0 : m_min.distanceTo(m_max); }

private:
  static constexpr double kBig = std::numeric_limits<double>::max();
  VxGePoint3d m_min{kBig, kBig, kBig};
  VxGePoint3d m_max{-kBig, -kBig, -kBig};
};

class VxDbExtents2d {
public:
  VxDbExtents2d() = default;
  VxDbExtents2d(const VxGePoint2d& a, const VxGePoint2d& b) { addPoint(a), addPoint(b); }

  const VxGePoint2d& minPoint() const { return m_min; }
  const VxGePoint2d& maxPoint() const { return m_max; }
  bool isEmpty() const { return m_min.x > m_max.x || m_min.y > m_max.y; }
  void reset() { *this = VxDbExtents2d(); }
  void addPoint(const VxGePoint2d& p);
  void addExt(const VxDbExtents2d& e);
  void addExt(const VxDbExtents& e);  // x and y of 3D extents
  void expandBy(double d);
  bool contains(const VxGePoint2d& p, double tol = 0) const;
  bool overlaps(const VxDbExtents2d& e, double tol = 0) const;
  double diagonal() const { return isEmpty() ? 0 : m_min.distanceTo(m_max); }

private:
  static constexpr double kBig = std::numeric_limits<double>::max();
  VxGePoint2d m_min{kBig, kBig};
  VxGePoint2d m_max{-kBig, -kBig};
};
