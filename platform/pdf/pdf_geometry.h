// PDFMatrix and PDFRect: the PDF engine's affine matrix and rectangle value types, shared by
// the engine, its fake and every caller. Header-only so that code above the engine can use
// them without loading the engine library.
#pragma once

#include <algorithm>
#include <cmath>

namespace Brenmoor::Quarnix::PDFInterop {

// An affine map of the plane: x' = a x + c y + e, y' = b x + d y + f.
// The product composes like function application: (A * B) applies B first, then A,
// so A * B maps a point p to A(B(p)).
struct PDFMatrix {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

  constexpr PDFMatrix() = default;
  constexpr PDFMatrix(double a_, double b_, double c_, double d_, double e_, double f_)
      : a(a_), b(b_), c(c_), d(d_), e(e_), f(f_) {}

  static constexpr PDFMatrix identity() { return {}; }
  static constexpr PDFMatrix scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  static constexpr PDFMatrix translate(double tx, double ty) { return {1, 0, 0, 1, tx, ty}; }

  // Maps the point (x, y) in place.
  constexpr void Mult(double& x, double& y) const {
    const double nx = a * x + c * y + e;
    const double ny = b * x + d * y + f;
    x = nx;
    y = ny;
  }

  friend constexpr PDFMatrix operator*(const PDFMatrix& A, const PDFMatrix& B) {
    return {A.a * B.a + A.c * B.b, A.b * B.a + A.d * B.b,       A.a * B.c + A.c * B.d,
            A.b * B.c + A.d * B.d, A.a * B.e + A.c * B.f + A.e, A.b * B.e + A.d * B.f + A.f};
  }

  constexpr double determinant() const { return a * d - b * c; }

  // The inverse map; a singular matrix gives the identity (nothing sensible can be undone).
  constexpr PDFMatrix Inverse() const {
    const double det = determinant();
    if (det == 0.0) return {};
    const double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return {ia, ib, ic, id, -(ia * e + ic * f), -(ib * e + id * f)};
  }

  friend constexpr bool operator==(const PDFMatrix&, const PDFMatrix&) = default;
};

// An axis-aligned rectangle; the constructor takes the minimum and maximum corners.
class PDFRect {
public:
  constexpr PDFRect() = default;
  constexpr PDFRect(double minX, double minY, double maxX, double maxY)
      : m_left(minX), m_bottom(minY), m_right(maxX), m_top(maxY) {}

  constexpr double getLeft() const { return m_left; }
  constexpr double getBottom() const { return m_bottom; }
  constexpr double getRight() const { return m_right; }
  constexpr double getTop() const { return m_top; }
  constexpr double width() const { return m_right - m_left; }
  constexpr double height() const { return m_top - m_bottom; }

  // True when the two closed rectangles share at least one point (touching counts).
  constexpr bool intersects(const PDFRect& o) const {
    return !(o.m_left > m_right || m_left > o.m_right || o.m_bottom > m_top || m_bottom > o.m_top);
  }

  friend constexpr bool operator==(const PDFRect&, const PDFRect&) = default;

private:
  double m_left = 0, m_bottom = 0, m_right = 0, m_top = 0;
};

// The 2x3 matrix of a page rotation code 0..3 (quarter turns clockwise, y up); other codes:
// the identity. The engine and the module turn pages with this one matrix.
constexpr PDFMatrix rotationMatrix(int code) {
  switch (code) {
    case 1:
      return {0, -1, 1, 0, 0, 0};
    case 2:
      return {-1, 0, 0, -1, 0, 0};
    case 3:
      return {0, 1, -1, 0, 0, 0};
    default:
      return {};
  }
}

}  // namespace Brenmoor::Quarnix::PDFInterop
