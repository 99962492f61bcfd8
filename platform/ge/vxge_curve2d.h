// 2D curves of the geometry library: line segments, circular and elliptical arcs and NURBS
// curves, with evaluation, bounding boxes and curve-with-curve intersection. Angles are in
// radians, counterclockwise from the reference (major) axis; an arc runs from its start
// angle to its end angle counterclockwise (end below start wraps once around).
#pragma once

#include <vector>

#include "ge/vxge_extents.h"

class VxGeCurve2d {
public:
  enum Kind { kLineSeg, kCircArc, kEllipArc, kNurbCurve };
  virtual ~VxGeCurve2d() = default;
  virtual Kind kind() const = 0;
  virtual double startParam() const = 0;
  virtual double endParam() const = 0;
  virtual VxGePoint2d evalPoint(double param) const = 0;
  // Axis-aligned box around the curve (exact for lines and arcs, from the control polygon
  // for NURBS curves).
  virtual VxDbExtents2d boundBlock() const;
  VxGePoint2d startPoint() const { return evalPoint(startParam()); }
  VxGePoint2d endPoint() const { return evalPoint(endParam()); }
  // Points along the curve with a chord error below `chordTol` (at least 2 points, at most
  // `maxPoints`).
  virtual void getSamplePoints(double chordTol, std::vector<VxGePoint2d>& out, int maxPoints = 100000) const;
  // Every point where the two curves meet (within tol); true when there is at least one.
  bool intersectWith(const VxGeCurve2d& other, std::vector<VxGePoint2d>& out,
                     const VxGeTol& tol = VxGeContext::gTol) const;
};

class VxGeLineSeg2d : public VxGeCurve2d {
public:
  VxGeLineSeg2d() = default;
  VxGeLineSeg2d(const VxGePoint2d& a, const VxGePoint2d& b) : m_start(a), m_end(b) {}
  Kind kind() const override { return kLineSeg; }
  double startParam() const override { return 0; }
  double endParam() const override { return 1; }
  VxGePoint2d evalPoint(double t) const override { return m_start + (m_end - m_start) * t; }
  VxDbExtents2d boundBlock() const override { return {m_start, m_end}; }
  void getSamplePoints(double, std::vector<VxGePoint2d>& out, int = 0) const override {
    out = {m_start, m_end};
  }
  double length() const { return m_start.distanceTo(m_end); }

private:
  VxGePoint2d m_start, m_end;
};

class VxGeCircArc2d : public VxGeCurve2d {
public:
  VxGeCircArc2d() = default;
  // A full circle.
  VxGeCircArc2d(const VxGePoint2d& center, double radius)
      : m_center(center), m_radius(radius), m_end(2 * M_PI) {}
  VxGeCircArc2d(const VxGePoint2d& center, double radius, double startAng, double endAng,
                const VxGeVector2d& refVec = VxGeVector2d::kXAxis, bool isClockWise = false);
  Kind kind() const override { return kCircArc; }
  double startParam() const override { return m_start; }
  double endParam() const override { return m_end; }
  VxGePoint2d evalPoint(double a) const override;
  VxDbExtents2d boundBlock() const override;
  const VxGePoint2d& center() const { return m_center; }
  double radius() const { return m_radius; }
  double startAng() const { return m_start; }
  double endAng() const { return m_end; }
  bool isClosed() const { return m_end - m_start >= 2 * M_PI - 1e-12; }
  bool isClockWise() const { return m_clockwise; }
  // True when the point lies on the arc within tol.
  bool isOn(const VxGePoint2d& p, double tol) const;
  // The parameter (angle from start, in [start, start + 2 pi)) of a point's direction.
  double paramOf(const VxGePoint2d& p) const;

private:
  VxGePoint2d m_center;
  double m_radius = 1;
  double m_start = 0, m_end = 2 * M_PI;  // m_end >= m_start, in the arc's own frame
  double m_refAngle = 0;                 // angle of the reference vector
  bool m_clockwise = false;
};

class VxGeEllipArc2d : public VxGeCurve2d {
public:
  VxGeEllipArc2d() = default;
  // majorAxis and minorAxis are directions (normalised here); radii are their lengths.
  VxGeEllipArc2d(const VxGePoint2d& center, const VxGeVector2d& majorAxis, const VxGeVector2d& minorAxis,
                 double majorRadius, double minorRadius, double startAng = 0, double endAng = 2 * M_PI);
  Kind kind() const override { return kEllipArc; }
  double startParam() const override { return m_start; }
  double endParam() const override { return m_end; }
  VxGePoint2d evalPoint(double a) const override;
  VxDbExtents2d boundBlock() const override;
  const VxGePoint2d& center() const { return m_center; }
  const VxGeVector2d& majorAxis() const { return m_major; }
  const VxGeVector2d& minorAxis() const { return m_minor; }
  double majorRadius() const { return m_a; }
  double minorRadius() const { return m_b; }

private:
  VxGePoint2d m_center;
  VxGeVector2d m_major{1, 0}, m_minor{0, 1};
  double m_a = 1, m_b = 1;
  double m_start = 0, m_end = 2 * M_PI;
};

// Knot vector with the tolerance under which two knots count as equal.
class VxGeKnotVector {
public:
  VxGeKnotVector() = default;
  VxGeKnotVector(const std::vector<double>& knots, double tol = 1e-9) : m_knots(knots), m_tol(tol) {}
  int length() const { return static_cast<int>(m_knots.size()); }
  double operator[](int i) const { return m_knots[i]; }
  double tolerance() const { return m_tol; }
  void setTolerance(double t) { m_tol = t; }
  const std::vector<double>& values() const { return m_knots; }
  void append(double k) { m_knots.push_back(k); }

private:
  std::vector<double> m_knots;
  double m_tol = 1e-9;
};

// NURBS curve: degree, knots, control points and (for a rational curve) weights.
class VxGeNurbCurve2d : public VxGeCurve2d {
public:
  VxGeNurbCurve2d() = default;
  VxGeNurbCurve2d(int degree, const VxGeKnotVector& knots, const std::vector<VxGePoint2d>& controlPoints,
                  bool isPeriodic = false);
  VxGeNurbCurve2d(int degree, const VxGeKnotVector& knots, const std::vector<VxGePoint2d>& controlPoints,
                  const std::vector<double>& weights, bool isPeriodic = false);
  Kind kind() const override { return kNurbCurve; }
  double startParam() const override;
  double endParam() const override;
  VxGePoint2d evalPoint(double t) const override;
  VxDbExtents2d boundBlock() const override;

  int degree() const { return m_degree; }
  bool isRational() const;
  bool isPeriodic() const { return m_periodic; }
  bool isClosed(const VxGeTol& tol = VxGeContext::gTol) const {
    return startPoint().isEqualTo(endPoint(), tol);
  }
  const VxGeKnotVector& knots() const { return m_knots; }
  const std::vector<VxGePoint2d>& controlPoints() const { return m_points; }
  const std::vector<double>& weights() const { return m_weights; }
  // True when degree, knot count and point count agree (knots = points + degree + 1).
  bool isValid() const;

private:
  int m_degree = 3;
  VxGeKnotVector m_knots;
  std::vector<VxGePoint2d> m_points;
  std::vector<double> m_weights;
  bool m_periodic = false;
};

// Evaluation of a NURBS curve of any dimension (values packed `dim` per point); shared by the
// 2D curve and the drawing's spline. Returns false for an invalid definition.
bool vxgeEvalNurbs(int degree, const std::vector<double>& knots, const double* points, int dim, int count,
                   const double* weights, double t, double* out);

struct VxGeUtil {
  // Fits a line through the points: true when every point lies within tol of it (origin is
  // the first point, direction from the first to the farthest point).
  static bool getLineFromPoints(const std::vector<VxGePoint3d>& points, const VxGeTol& tol,
                                VxGePoint3d& origin, VxGeVector3d& direction);
};

// Angle reduced to [0, 2 pi).
double vxgeNormalizeAngle(double a);
