// Geometry of PDF paths for the import: a run of flattened points recognised as a circle,
// circular arc or elliptical arc; a cubic Bezier as a spline; the rectangle test of a
// four-vertex polyline; the normal of the current UCS. Stateless free functions in the page
// plane; failures are their result only.
#pragma once

#include <array>
#include <limits>
#include <memory>
#include <vector>

#include "ge/vxge_curve2d.h"

class VxDbPolyline;
class VxDbSpline;

// A fitted conic: centre, major and minor radius, rotation of the major axis from +x, and the
// start and end parameters of the ellipse (0 on the major axis; for a circle the angles; the
// arc runs counterclockwise from start to end). A circle or circular arc has a == b and
// rotation 0.
struct ConicFit {
  double centreX = 0, centreY = 0;
  double a = 0, b = 0;
  double rotation = 0;
  double startAngle = 0, endAngle = 0;
};

// Coefficients A..F of A x^2 + B x y + C y^2 + D x + E y + F = 0 (F is always 100000).
using ConicCoefficients = std::array<double, 6>;

// Fits a circle, circular arc or elliptical arc to the run (at least 10 evenly spaced points);
// false when the run is no such curve (the fit is then meaningless). Besides the mean deviation
// relative to the size of the curve, every point must lie within maxDeviation of it (in the
// points' own units), so a huge radius cannot stand in for a gently bent run.
bool fitConicToPoints(const std::vector<VxGePoint2d>& points, ConicFit& fit,
                      double maxDeviation = std::numeric_limits<double>::infinity());

// A new spline (in no database, owned by the caller) of one cubic Bezier segment whose control
// points are the first four points of the list (fewer give fewer control points). Null when the
// spline cannot be made.
void createSplineFromCurve2d(const std::vector<VxGePoint2d>& points, std::unique_ptr<VxDbSpline>& spline);

// True when the polyline has exactly four vertices forming a rectangle within tolerance; with
// axisAligned each side must also be parallel to the x or the y axis.
bool isRectanglePolyline(const VxDbPolyline* polyline, bool axisAligned, double tolerance);

// The normal of the current UCS (UCSXDIR x UCSYDIR); false when either cannot be read as a point.
bool getUcsNormal(VxGeVector3d& normal);

// Pieces of the conic fit, open for tests.
// The ellipse through five distinct samples; false when two coincide or the conic is no ellipse.
bool conicThroughFivePoints(const std::array<VxGePoint2d, 5>& samples, ConicCoefficients& coefficients);
// Gaussian elimination with partial pivoting of an n x (n + 1) augmented matrix; the solution.
std::vector<double> solveAugmentedSystem(std::vector<std::vector<double>> matrix);
// Start and end angles of the fit (rotation, centre, radii set) through first, middle and last.
void ellipseArcAngles(ConicFit& fit, const VxGePoint2d& first, const VxGePoint2d& last,
                      const VxGePoint2d& middle);
// Mean distance of the points to the fit's ellipse, measured along the minor axis.
double meanEllipseDeviation(const ConicFit& fit, const std::vector<VxGePoint2d>& points);
// True when the fit is too thin (a / b above 1000) or, above 20, reaches far beyond the points.
bool isImplausibleEllipse(const VxDbExtents2d& extents, const ConicFit& fit);
