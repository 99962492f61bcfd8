// VxGeMatrix3d: a 4x4 affine transform of 3D points and vectors (row-major, points as
// columns: p' = M p). Used for placements, UCS and entity transforms.
#pragma once

#include "ge/vxge_point.h"

class VxGeMatrix3d {
public:
  double entry[4][4];

  VxGeMatrix3d();  // identity
  static const VxGeMatrix3d kIdentity;

  static VxGeMatrix3d translation(const VxGeVector3d& v);
  static VxGeMatrix3d scaling(double s, const VxGePoint3d& center = VxGePoint3d::kOrigin);
  // A rotation about a zero axis (and a mirroring in a plane without a normal) is the identity.
  static VxGeMatrix3d rotation(double angle, const VxGeVector3d& axis,
                               const VxGePoint3d& center = VxGePoint3d::kOrigin);
  static VxGeMatrix3d mirroring(const VxGePoint3d& p, const VxGeVector3d& planeNormal);
  // Maps the coordinate system (fromOrigin, fromX, fromY, fromZ) onto (toOrigin, toX, ...).
  static VxGeMatrix3d alignCoordSys(const VxGePoint3d& fromOrigin, const VxGeVector3d& fromX,
                                    const VxGeVector3d& fromY, const VxGeVector3d& fromZ,
                                    const VxGePoint3d& toOrigin, const VxGeVector3d& toX,
                                    const VxGeVector3d& toY, const VxGeVector3d& toZ);
  // From the plane of an entity with this normal (object coordinates) to world coordinates,
  // with the drawing format's arbitrary-axis rule for the plane's x axis.
  static VxGeMatrix3d planeToWorld(const VxGeVector3d& normal);
  static VxGeMatrix3d worldToPlane(const VxGeVector3d& normal);

  VxGeMatrix3d& setToIdentity();
  VxGeMatrix3d& setToTranslation(const VxGeVector3d& v) { return *this = translation(v); }
  VxGeMatrix3d& setToRotation(double a, const VxGeVector3d& axis,
                              const VxGePoint3d& c = VxGePoint3d::kOrigin) {
    return *this = rotation(a, axis, c);
  }
  VxGeMatrix3d& setToScaling(double s, const VxGePoint3d& c = VxGePoint3d::kOrigin) {
    return *this = scaling(s, c);
  }

  VxGeMatrix3d operator*(const VxGeMatrix3d& m) const;
  VxGeMatrix3d& preMultBy(const VxGeMatrix3d& m) { return *this = m * *this; }
  VxGeMatrix3d& postMultBy(const VxGeMatrix3d& m) { return *this = *this * m; }
  // The inverse; a singular matrix gives the identity.
  VxGeMatrix3d inverse() const;
  bool isSingular() const;
  bool isIdentity() const;
  // Determinant of the 3x3 linear part; negative for a mirroring.
  double det() const;
  // Uniform scale of the linear part (length of the transformed x axis).
  double scale() const;
  // True when the linear part keeps angles (rotation, mirror, uniform scale).
  bool isUniScaledOrtho() const;

  VxGePoint3d operator*(const VxGePoint3d& p) const;
  VxGeVector3d operator*(const VxGeVector3d& v) const;
  bool operator==(const VxGeMatrix3d& m) const;
};

inline VxGePoint3d& transformBy(VxGePoint3d& p, const VxGeMatrix3d& m) {
  return p = m * p;
}
inline VxGeVector3d& transformBy(VxGeVector3d& v, const VxGeMatrix3d& m) {
  return v = m * v;
}
