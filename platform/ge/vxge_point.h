// Points, vectors, scale factors and tolerances of the host's geometry library, in 2D and 3D.
// Plain values: every operation is inline and never fails; comparisons take a tolerance
// (VxGeContext::gTol unless one is given).
#pragma once

#include <algorithm>
#include <cmath>

// Tolerance for equal points (distance) and equal vectors (angle-like, on unit vectors).
class VxGeTol {
public:
  // Keeps the default tolerances given with the fields below.
  VxGeTol() = default;
  VxGeTol(double point, double vector) : m_point(point), m_vector(vector) {}
  double equalPoint() const { return m_point; }
  double equalVector() const { return m_vector; }
  void setEqualPoint(double v) { m_point = v; }
  void setEqualVector(double v) { m_vector = v; }

private:
  // A distance in coordinate units. Comparisons use <=, so a tolerance of 0 still accepts exact
  // equality.
  double m_point = 1e-10;
  double m_vector = 1e-12;
};

// Global tolerances of the geometry library.
struct VxGeContext {
  // Shared and changeable: default arguments are evaluated at each call, so a new value at once
  // affects every comparison made without an explicit tolerance, including operator==.
  static VxGeTol gTol;
};

// A displacement or direction in the plane, kept apart from VxGePoint2d so that the operators show
// which is meant.
class VxGeVector2d {
public:
  double x = 0, y = 0;
  VxGeVector2d() = default;
  VxGeVector2d(double x_, double y_) : x(x_), y(y_) {}
  static const VxGeVector2d kXAxis, kYAxis;

  // std::hypot avoids overflow in the squares, which lengthSqrd() does not.
  double length() const { return std::hypot(x, y); }
  double lengthSqrd() const { return x * x + y * y; }
  double dotProduct(const VxGeVector2d& v) const { return x * v.x + y * v.y; }
  // Signed: positive when v lies counterclockwise from this vector, so x cross y is 1 and y cross
  // x is -1.
  double crossProduct(const VxGeVector2d& v) const { return x * v.y - y * v.x; }
  // Angle from +x, counterclockwise, in [0, 2 pi).
  double angle() const {
    // atan2 gives -pi to pi, so the lower half plane is shifted up by a full turn: (0, -1) goes
    // from -pi/2 to 3 pi/2. A zero vector gives 0.
    double a = std::atan2(y, x);
    return a < 0 ? a + 2 * M_PI : a;
  }
  // Unsigned angle between the two vectors, 0 to pi.
  double angleTo(const VxGeVector2d& v) const {
    // Neither vector needs unit length, as both arguments scale alike, and small angles keep the
    // precision that an arc cosine would lose.
    return std::atan2(std::fabs(crossProduct(v)), dotProduct(v));
  }
  // Uses the point tolerance, while isEqualTo uses the vector one: by default a vector 5e-11 long
  // is of zero length yet not equal to (0, 0).
  bool isZeroLength(const VxGeTol& tol = VxGeContext::gTol) const { return length() <= tol.equalPoint(); }
  VxGeVector2d normal() const {
    double l = length();
    // A zero vector comes back unchanged instead of dividing by zero, so the result is not
    // guaranteed to have unit length.
    if (l == 0 || std::fabs(l - 1.0) <= 4e-16) return *this;
    return VxGeVector2d(x / l, y / l);
  }
  VxGeVector2d& normalize() { return *this = normal(); }
  // A quarter turn counterclockwise, (1, 0) to (0, 1), with the length kept.
  VxGeVector2d perpVector() const { return {-y, x}; }
  VxGeVector2d& rotateBy(double a) {
    double c = std::cos(a), s = std::sin(a);
    // The new vector is complete before it is assigned, so the y formula still reads the old x.
    return *this = VxGeVector2d(x * c - y * s, x * s + y * c);
  }
  bool isParallelTo(const VxGeVector2d& v, const VxGeTol& tol = VxGeContext::gTol) const {
    VxGeVector2d a = normal(), b = v.normal();
    // The cross product of unit vectors is the sine of the angle between them, so opposite
    // directions count as parallel, and a zero vector is parallel to everything.
    return std::fabs(a.crossProduct(b)) <= tol.equalVector();
  }
  bool isEqualTo(const VxGeVector2d& v, const VxGeTol& tol = VxGeContext::gTol) const {
    // Compares the plain difference without normalising, so length matters as well as direction.
    return std::hypot(x - v.x, y - v.y) <= tol.equalVector();
  }
  VxGeVector2d operator-() const { return {-x, -y}; }
  VxGeVector2d operator+(const VxGeVector2d& v) const { return {x + v.x, y + v.y}; }
  VxGeVector2d operator-(const VxGeVector2d& v) const { return {x - v.x, y - v.y}; }
  VxGeVector2d operator*(double s) const { return {x * s, y * s}; }
  // The divisor is not checked; zero gives infinities or NaN.
  VxGeVector2d operator/(double s) const { return {x / s, y / s}; }
  VxGeVector2d& operator+=(const VxGeVector2d& v) { return *this = *this + v; }
  VxGeVector2d& operator-=(const VxGeVector2d& v) { return *this = *this - v; }
  VxGeVector2d& operator*=(double s) { return *this = *this * s; }
  // Equality within a tolerance is not transitive: a may equal b and b equal c while a differs
  // from c. It therefore does not suit hashing or keys.
  bool operator==(const VxGeVector2d& v) const { return isEqualTo(v); }
};
inline VxGeVector2d operator*(double s, const VxGeVector2d& v) {
  return v * s;
}

// A position in the plane. Subtracting two points gives a vector, adding a vector gives a point,
// and two points cannot be added.
class VxGePoint2d {
public:
  double x = 0, y = 0;
  VxGePoint2d() = default;
  VxGePoint2d(double x_, double y_) : x(x_), y(y_) {}
  static const VxGePoint2d kOrigin;

  double distanceTo(const VxGePoint2d& p) const { return std::hypot(x - p.x, y - p.y); }
  bool isEqualTo(const VxGePoint2d& p, const VxGeTol& tol = VxGeContext::gTol) const {
    return distanceTo(p) <= tol.equalPoint();
  }
  VxGeVector2d asVector() const { return {x, y}; }
  VxGePoint2d operator+(const VxGeVector2d& v) const { return {x + v.x, y + v.y}; }
  VxGePoint2d operator-(const VxGeVector2d& v) const { return {x - v.x, y - v.y}; }
  // The vector leads from p to this point.
  VxGeVector2d operator-(const VxGePoint2d& p) const { return {x - p.x, y - p.y}; }
  VxGePoint2d& operator+=(const VxGeVector2d& v) { return *this = *this + v; }
  VxGePoint2d& operator-=(const VxGeVector2d& v) { return *this = *this - v; }
  bool operator==(const VxGePoint2d& p) const { return isEqualTo(p); }
};

class VxGeVector3d {
public:
  double x = 0, y = 0, z = 0;
  VxGeVector3d() = default;
  VxGeVector3d(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
  // Note that kIdentity is (1, 1, 1), not the zero vector.
  static const VxGeVector3d kXAxis, kYAxis, kZAxis, kIdentity;

  // The squares overflow to infinity for components above about 1e154; normal() handles that case
  // itself.
  double length() const { return std::sqrt(x * x + y * y + z * z); }
  double lengthSqrd() const { return x * x + y * y + z * z; }
  double dotProduct(const VxGeVector3d& v) const { return x * v.x + y * v.y + z * v.z; }
  VxGeVector3d crossProduct(const VxGeVector3d& v) const {
    // Right-handed: x cross y is z. Swapping the operands flips the sign, so their order decides
    // which way a computed normal points.
    return {y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x};
  }
  // The unit vector (a vector already of unit length within rounding is kept as it is, so
  // normalising twice changes nothing).
  VxGeVector3d normal() const {
    double l = length();
    if (std::isinf(l) && std::isfinite(x) && std::isfinite(y) && std::isfinite(z)) {
      // Components too large to square: scaled down first, so the direction survives.
      double m = std::max({std::fabs(x), std::fabs(y), std::fabs(z)});
      // Recurses once, as the largest component is now 1 in size: (3e200, 4e200, 0) becomes (0.75,
      // 1, 0), of length 1.25, and then (0.6, 0.8, 0).
      return VxGeVector3d(x / m, y / m, z / m).normal();
    }
    // Zero stays zero, which the matrix builders rely on to recognise a missing axis or normal.
    if (l == 0 || std::fabs(l - 1.0) <= 4e-16) return *this;
    return VxGeVector3d(x / l, y / l, z / l);
  }
  VxGeVector3d& normalize() { return *this = normal(); }
  // Unsigned, from 0 to pi, and neither vector needs unit length.
  double angleTo(const VxGeVector3d& v) const { return std::atan2(crossProduct(v).length(), dotProduct(v)); }
  // A vector perpendicular to this one (the arbitrary-axis choice of the drawing format).
  VxGeVector3d perpVector() const;
  bool isZeroLength(const VxGeTol& tol = VxGeContext::gTol) const { return length() <= tol.equalPoint(); }
  bool isUnitLength(const VxGeTol& tol = VxGeContext::gTol) const {
    return std::fabs(length() - 1.0) <= tol.equalVector();
  }
  bool isEqualTo(const VxGeVector3d& v, const VxGeTol& tol = VxGeContext::gTol) const {
    return (*this - v).length() <= tol.equalVector();
  }
  bool isParallelTo(const VxGeVector3d& v, const VxGeTol& tol = VxGeContext::gTol) const {
    // Opposite vectors pass here, unlike in isCodirectionalTo: (1, 0, 0) and (-1, 0, 0) are
    // parallel but not codirectional.
    return normal().crossProduct(v.normal()).length() <= tol.equalVector();
  }
  // Parallel and pointing the same way.
  bool isCodirectionalTo(const VxGeVector3d& v, const VxGeTol& tol = VxGeContext::gTol) const {
    return normal().isEqualTo(v.normal(), tol);
  }
  VxGeVector2d convert2d() const { return {x, y}; }
  VxGeVector3d operator-() const { return {-x, -y, -z}; }
  VxGeVector3d operator+(const VxGeVector3d& v) const { return {x + v.x, y + v.y, z + v.z}; }
  VxGeVector3d operator-(const VxGeVector3d& v) const { return {x - v.x, y - v.y, z - v.z}; }
  VxGeVector3d operator*(double s) const { return {x * s, y * s, z * s}; }
  VxGeVector3d operator/(double s) const { return {x / s, y / s, z / s}; }
  VxGeVector3d& operator+=(const VxGeVector3d& v) { return *this = *this + v; }
  VxGeVector3d& operator-=(const VxGeVector3d& v) { return *this = *this - v; }
  VxGeVector3d& operator*=(double s) { return *this = *this * s; }
  bool operator==(const VxGeVector3d& v) const { return isEqualTo(v); }
};
inline VxGeVector3d operator*(double s, const VxGeVector3d& v) {
  return v * s;
}

class VxGePoint3d {
public:
  double x = 0, y = 0, z = 0;
  VxGePoint3d() = default;
  VxGePoint3d(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
  // Not explicit, so a 2D point can be passed where a 3D one is expected and then lies at z = 0.
  VxGePoint3d(const VxGePoint2d& p, double z_ = 0) : x(p.x), y(p.y), z(z_) {}
  static const VxGePoint3d kOrigin;

  double distanceTo(const VxGePoint3d& p) const { return (*this - p).length(); }
  bool isEqualTo(const VxGePoint3d& p, const VxGeTol& tol = VxGeContext::gTol) const {
    // Tests the straight-line distance, not each coordinate on its own.
    return distanceTo(p) <= tol.equalPoint();
  }
  // Drops z, so points above one another become the same 2D point.
  VxGePoint2d convert2d() const { return {x, y}; }
  VxGeVector3d asVector() const { return {x, y, z}; }
  VxGePoint3d operator+(const VxGeVector3d& v) const { return {x + v.x, y + v.y, z + v.z}; }
  VxGePoint3d operator-(const VxGeVector3d& v) const { return {x - v.x, y - v.y, z - v.z}; }
  VxGeVector3d operator-(const VxGePoint3d& p) const { return {x - p.x, y - p.y, z - p.z}; }
  VxGePoint3d& operator+=(const VxGeVector3d& v) { return *this = *this + v; }
  VxGePoint3d& operator-=(const VxGeVector3d& v) { return *this = *this - v; }
  bool operator==(const VxGePoint3d& p) const { return isEqualTo(p); }
};

// Scale factors along x, y and z.
class VxGeScale3d {
public:
  double sx = 1, sy = 1, sz = 1;
  VxGeScale3d() = default;
  // Explicit, so a bare number is not silently taken as a uniform scale.
  explicit VxGeScale3d(double s) : sx(s), sy(s), sz(s) {}
  VxGeScale3d(double x, double y, double z) : sx(x), sy(y), sz(z) {}
};
