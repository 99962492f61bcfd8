// VxGeMatrix3d: construction of the common transforms, products, inverse and application.
#include "ge/vxge_matrix.h"

#include <cstring>

// Builds 4x4 transforms, combines them and applies them to points and vectors. The builders start
// from the identity and fill in the linear part and the translation column; rotation and mirroring
// then wrap the result in two translations to work about a given point. In a product the
// right-hand matrix acts first. Input without a usable direction, or a matrix that cannot be
// inverted, yields the identity instead of an error, so callers must test beforehand if the
// difference matters.
const VxGeMatrix3d VxGeMatrix3d::kIdentity;

VxGeMatrix3d::VxGeMatrix3d() {
  setToIdentity();
}

VxGeMatrix3d& VxGeMatrix3d::setToIdentity() {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) entry[r][c] = r == c ? 1.0 : 0.0;
  return *this;
}

VxGeMatrix3d VxGeMatrix3d::translation(const VxGeVector3d& v) {
  VxGeMatrix3d m;
  m.entry[0][3] = v.x, m.entry[1][3] = v.y, m.entry[2][3] = v.z;
  return m;
}

VxGeMatrix3d VxGeMatrix3d::scaling(double s, const VxGePoint3d& c) {
  VxGeMatrix3d m;
  for (int i = 0; i < 3; ++i) m.entry[i][i] = s;
  // This offset keeps c fixed, as c + s(p - c) = sp + c(1 - s). With s = 2 and c.x = 3 it is -3,
  // and x = 3 maps to 6 - 3 = 3.
  m.entry[0][3] = c.x * (1 - s), m.entry[1][3] = c.y * (1 - s), m.entry[2][3] = c.z * (1 - s);
  return m;
}

VxGeMatrix3d VxGeMatrix3d::rotation(double a, const VxGeVector3d& axis, const VxGePoint3d& c) {
  VxGeVector3d u = axis.normal();
  if (u.isZeroLength()) return VxGeMatrix3d();  // no axis: nothing turns
  // Axis-angle formula for a unit axis, counterclockwise when the axis points at the viewer: a
  // quarter turn about z puts 1 in entry[1][0] and -1 in entry[0][1], so x turns onto y.
  double co = std::cos(a), si = std::sin(a), t = 1 - co;
  VxGeMatrix3d r;
  r.entry[0][0] = t * u.x * u.x + co, r.entry[0][1] = t * u.x * u.y - si * u.z,
  r.entry[0][2] = t * u.x * u.z + si * u.y;
  r.entry[1][0] = t * u.x * u.y + si * u.z, r.entry[1][1] = t * u.y * u.y + co,
  r.entry[1][2] = t * u.y * u.z - si * u.x;
  r.entry[2][0] = t * u.x * u.z - si * u.y, r.entry[2][1] = t * u.y * u.z + si * u.x,
  r.entry[2][2] = t * u.z * u.z + co;
  return translation(c.asVector()) * r * translation(-c.asVector());
}

VxGeMatrix3d VxGeMatrix3d::mirroring(const VxGePoint3d& p, const VxGeVector3d& planeNormal) {
  VxGeVector3d n = planeNormal.normal();
  VxGeMatrix3d m;
  double nv[3] = {n.x, n.y, n.z};
  // Subtracts twice the part along n. For n = (0, 0, 1) only entry[2][2] changes, to -1; a zero n
  // leaves the identity, and the two translations below cancel.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m.entry[r][c] = (r == c ? 1.0 : 0.0) - 2 * nv[r] * nv[c];
  return translation(p.asVector()) * m * translation(-p.asVector());
}

VxGeMatrix3d VxGeMatrix3d::alignCoordSys(const VxGePoint3d& fo, const VxGeVector3d& fx,
                                         const VxGeVector3d& fy, const VxGeVector3d& fz,
                                         const VxGePoint3d& to, const VxGeVector3d& tx,
                                         const VxGeVector3d& ty, const VxGeVector3d& tz) {
  // Each matrix holds its axes as columns and its origin in column 3, so it maps local coordinates
  // to world. Going back through from and out through dest carries fo to to. The from axes must be
  // linearly independent, otherwise inverse() gives the identity and the result is simply dest.
  VxGeMatrix3d from, dest;
  const VxGeVector3d* f[3] = {&fx, &fy, &fz};
  const VxGeVector3d* t[3] = {&tx, &ty, &tz};
  for (int c = 0; c < 3; ++c) {
    from.entry[0][c] = f[c]->x, from.entry[1][c] = f[c]->y, from.entry[2][c] = f[c]->z;
    dest.entry[0][c] = t[c]->x, dest.entry[1][c] = t[c]->y, dest.entry[2][c] = t[c]->z;
  }
  from.entry[0][3] = fo.x, from.entry[1][3] = fo.y, from.entry[2][3] = fo.z;
  dest.entry[0][3] = to.x, dest.entry[1][3] = to.y, dest.entry[2][3] = to.z;
  return dest * from.inverse();
}

VxGeMatrix3d VxGeMatrix3d::planeToWorld(const VxGeVector3d& normal) {
  VxGeVector3d n = normal.normal();
  if (n.isZeroLength()) return VxGeMatrix3d();
  // For normal (0, 0, -1) this gives ax = (-1, 0, 0) and ay = (0, 1, 0): the frame stays
  // right-handed, but plane x runs against world x.
  VxGeVector3d ax = n.perpVector();
  VxGeVector3d ay = n.crossProduct(ax).normal();
  return alignCoordSys(VxGePoint3d::kOrigin, VxGeVector3d::kXAxis, VxGeVector3d::kYAxis, VxGeVector3d::kZAxis,
                       VxGePoint3d::kOrigin, ax, ay, n);
}

VxGeMatrix3d VxGeMatrix3d::worldToPlane(const VxGeVector3d& normal) {
  return planeToWorld(normal).inverse();
}

VxGeMatrix3d VxGeMatrix3d::operator*(const VxGeMatrix3d& m) const {
  // A separate result lets preMultBy and postMultBy assign back to one of the operands.
  VxGeMatrix3d r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      double s = 0;
      for (int k = 0; k < 4; ++k) s += entry[i][k] * m.entry[k][j];
      r.entry[i][j] = s;
    }
  return r;
}

double VxGeMatrix3d::det() const {
  const auto& e = entry;
  return e[0][0] * (e[1][1] * e[2][2] - e[1][2] * e[2][1]) -
         e[0][1] * (e[1][0] * e[2][2] - e[1][2] * e[2][0]) +
         e[0][2] * (e[1][0] * e[2][1] - e[1][1] * e[2][0]);
}

bool VxGeMatrix3d::isSingular() const {
  // The limit catches practically only zero determinants; a uniform scale of 1e-6 has determinant
  // 1e-18 and passes.
  return std::fabs(det()) < 1e-300;
}

VxGeMatrix3d VxGeMatrix3d::inverse() const {
  // Gauss-Jordan with partial pivoting on the full 4x4 matrix.
  double a[4][8];
  // The right half starts as the identity; the row steps that turn the left half into the identity
  // turn the right half into the inverse.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 8; ++c) a[r][c] = c < 4 ? entry[r][c] : (c - 4 == r ? 1.0 : 0.0);
  for (int col = 0; col < 4; ++col) {
    // Taking the largest remaining entry limits rounding and copes with a zero on the diagonal, as
    // in a quarter turn about z.
    int piv = col;
    for (int r = col + 1; r < 4; ++r)
      if (std::fabs(a[r][col]) > std::fabs(a[piv][col])) piv = r;
    if (std::fabs(a[piv][col]) < 1e-300) return VxGeMatrix3d();
    if (piv != col)
      for (int c = 0; c < 8; ++c) std::swap(a[piv][c], a[col][c]);
    // Copied first, because the loop overwrites a[col][col] while still dividing by it; f below is
    // held for the same reason.
    double d = a[col][col];
    for (int c = 0; c < 8; ++c) a[col][c] /= d;
    for (int r = 0; r < 4; ++r)
      if (r != col) {
        double f = a[r][col];
        if (f != 0)
          for (int c = 0; c < 8; ++c) a[r][c] -= f * a[col][c];
      }
  }
  VxGeMatrix3d inv;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) inv.entry[r][c] = a[r][c + 4];
  return inv;
}

bool VxGeMatrix3d::isIdentity() const {
  return *this == kIdentity;
}

double VxGeMatrix3d::scale() const {
  // Measures x only, so it stands for the whole matrix only where isUniScaledOrtho() holds. A
  // mirroring still gives a positive value.
  return (*this * VxGeVector3d::kXAxis).length();
}

bool VxGeMatrix3d::isUniScaledOrtho() const {
  VxGeVector3d x = *this * VxGeVector3d::kXAxis, y = *this * VxGeVector3d::kYAxis,
               z = *this * VxGeVector3d::kZAxis;
  double s = x.length();
  if (s <= 0) return false;
  // Dot products grow with the square of the scale and lengths with the scale itself, so the
  // tolerances follow suit and the answer does not depend on size.
  double tol = 1e-9 * s * s;
  return std::fabs(x.dotProduct(y)) <= tol && std::fabs(y.dotProduct(z)) <= tol &&
         std::fabs(x.dotProduct(z)) <= tol && std::fabs(y.length() - s) <= 1e-9 * s &&
         std::fabs(z.length() - s) <= 1e-9 * s;
}

VxGePoint3d VxGeMatrix3d::operator*(const VxGePoint3d& p) const {
  const auto& e = entry;
  double x = e[0][0] * p.x + e[0][1] * p.y + e[0][2] * p.z + e[0][3];
  double y = e[1][0] * p.x + e[1][1] * p.y + e[1][2] * p.z + e[1][3];
  double z = e[2][0] * p.x + e[2][1] * p.y + e[2][2] * p.z + e[2][3];
  double w = e[3][0] * p.x + e[3][1] * p.y + e[3][2] * p.z + e[3][3];
  // With a bottom row of 0, 0, 0, 1, w is 1 and no division is needed; w = 0 is left undivided to
  // avoid infinities.
  if (w != 1.0 && w != 0.0) x /= w, y /= w, z /= w;
  return {x, y, z};
}

VxGeVector3d VxGeMatrix3d::operator*(const VxGeVector3d& v) const {
  const auto& e = entry;
  // Column 3 is left out, so translation does not affect directions: a shift by (5, 0, 0) moves
  // point (1, 0, 0) to (6, 0, 0) but keeps the vector (1, 0, 0).
  return {e[0][0] * v.x + e[0][1] * v.y + e[0][2] * v.z, e[1][0] * v.x + e[1][1] * v.y + e[1][2] * v.z,
          e[2][0] * v.x + e[2][1] * v.y + e[2][2] * v.z};
}

bool VxGeMatrix3d::operator==(const VxGeMatrix3d& m) const {
  // The tolerance is absolute and applies to translation entries as well as to the linear part.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (std::fabs(entry[r][c] - m.entry[r][c]) > 1e-12) return false;
  return true;
}
