// Path geometry of the PDF import: the conic fit of point runs (circle attempt through the arc
// test, then a general ellipse through five samples), splines from Bezier segments, the
// rectangle test and the UCS normal.
#include "pdf_path_geometry.h"

#include <algorithm>
#include <cmath>

#include "db/vxdb_curves.h"
#include "pdf_bezier.h"
#include "rx/vxrx_variables.h"

namespace {

constexpr double kTwoPi = 2 * M_PI;

VxDbExtents2d extentsOf(const std::vector<VxGePoint2d>& points) {
  VxDbExtents2d e;
  for (const VxGePoint2d& p : points) e.addPoint(p);
  return e;
}

// Neighbouring segment lengths may differ by a factor of 2 at most (zero lengths are skipped).
bool isEvenlySpaced(const std::vector<VxGePoint2d>& points) {
  // Needs at least two points; fitConicToPoints checks for ten before it calls this.
  double last = (points[1] - points[0]).lengthSqrd();
  for (size_t i = 2; i < points.size(); ++i) {
    const double len = (points[i] - points[i - 1]).lengthSqrd();
    if (last == 0 || len == 0) continue;
    // The lengths are squared, so a limit of 4 means a factor of 2: lengths 1 and 2.1 give 4.41
    // and fail.
    if (len / last > 4 || last / len > 4) return false;
    last = len;
  }
  return true;
}

}  // namespace

// Takes the matrix by value because elimination overwrites it. Each of the n rows must hold n + 1
// numbers, the last being the right side. A singular matrix is not reported: dividing by a zero
// pivot yields infinities or NaN, which the caller has to catch.
std::vector<double> solveAugmentedSystem(std::vector<std::vector<double>> m) {
  const size_t n = m.size();
  for (size_t k = 0; k < n; ++k) {
    // Taking the largest entry of the column as pivot keeps every factor at 1 or below in size,
    // which limits rounding error, and avoids a zero pivot while another row has a usable one.
    size_t pivot = k;
    for (size_t r = k + 1; r < n; ++r)
      if (std::fabs(m[r][k]) > std::fabs(m[pivot][k])) pivot = r;
    if (pivot != k)
      for (size_t c = k; c <= n; ++c) std::swap(m[pivot][c], m[k][c]);
    for (size_t r = k + 1; r < n; ++r) {
      const double factor = -m[r][k] / m[k][k];
      for (size_t c = k; c <= n; ++c) m[r][c] += factor * m[k][c];
      // Stores an exact zero instead of a rounding remainder.
      m[r][k] = 0;
    }
  }
  std::vector<double> x(n, 0.0);
  // Back substitution from the last row up. For 2x + y = 5 and x + 3y = 10, elimination leaves
  // 2.5y = 7.5, so y = 3; moving it to the right side of the first row gives 2x = 2 and x = 1.
  for (size_t i = n; i-- > 0;) {
    x[i] = m[i][n] / m[i][i];
    for (size_t r = 0; r < i; ++r) m[r][n] -= x[i] * m[r][i];
  }
  return x;
}

bool conicThroughFivePoints(const std::array<VxGePoint2d, 5>& s, ConicCoefficients& k) {
  // Two equal samples would give two equal rows and so no unique solution.
  for (size_t i = 0; i < 5; ++i)
    for (size_t j = i + 1; j < 5; ++j)
      if (s[i].isEqualTo(s[j])) return false;
  std::vector<std::vector<double>> m(5, std::vector<double>(6));
  // A conic's coefficients are fixed only up to a common factor. Setting F to 100000 removes that
  // freedom and leaves five unknowns for five points, with -F on the right side.
  for (size_t i = 0; i < 5; ++i)
    m[i] = {s[i].x * s[i].x, s[i].x * s[i].y, s[i].y * s[i].y, s[i].x, s[i].y, -100000.0};
  const std::vector<double> x = solveAugmentedSystem(std::move(m));
  k = {x[0], x[1], x[2], x[3], x[4], 100000.0};
  // A negative discriminant means an ellipse; a circle with A = C = 1 and B = 0 gives -4, a
  // parabola 0. A NaN from a singular system fails the comparison too.
  return k[1] * k[1] - 4 * k[0] * k[2] < 0;
}

void ellipseArcAngles(ConicFit& fit, const VxGePoint2d& first, const VxGePoint2d& last,
                      const VxGePoint2d& middle) {
  // Zero radii would be divisors in angleOf.
  if (fit.a == 0 || fit.b == 0) {
    fit.startAngle = fit.endAngle = 0;
    return;
  }
  const VxGePoint2d c(fit.centreX, fit.centreY);
  const VxGeVector2d u(std::cos(fit.rotation), std::sin(fit.rotation));
  const VxGeVector2d v(std::cos(fit.rotation + M_PI / 2), std::sin(fit.rotation + M_PI / 2));
  // Parameter angles (p = c + a cos t u + b sin t v), which an ellipse takes: for a flat
  // ellipse they differ from the polar angles of the points except on the axes.
  auto angleOf = [&](const VxGePoint2d& p) {
    // Dividing by the radii maps the ellipse to a unit circle. With a = 2, b = 1 and no rotation,
    // the point (1.414, 0.707) has the parameter 45 degrees, though its polar angle is about 26.6.
    return std::atan2((p - c).dotProduct(v) / fit.b, (p - c).dotProduct(u) / fit.a);
  };
  double start = angleOf(first), end = angleOf(last);
  // atan2 answers between -180 and 180 degrees. Both angles are shifted by the same full turn so
  // that their difference stays: -90 and 90 become 270 and 450.
  if (start < 0 || end < 0) start += kTwoPi, end += kTwoPi;
  // The end points alone do not tell which way the run goes. Two negative cross products mean it
  // passes clockwise through middle, and swapping the ends describes the same arc
  // counterclockwise.
  if ((first - c).crossProduct(middle - c) < 0 && (middle - c).crossProduct(last - c) < 0)
    std::swap(start, end);
  // Keeps end above start: 150 and 30 degrees become 150 and 390. Equal angles, as from a closed
  // run, become a full turn.
  if (start >= end) end += kTwoPi;
  fit.startAngle = start;
  fit.endAngle = end;
}

namespace {

// The distance of each point to the fit's ellipse, measured along the minor axis.
template <class F>
void forEachEllipseDeviation(const ConicFit& fit, const std::vector<VxGePoint2d>& points, F&& f) {
  // Turning the points back by the rotation puts the major axis on x, so the ellipse lies at +h
  // and -h above and below each x.
  const double c = std::cos(-fit.rotation), s = std::sin(-fit.rotation);
  for (const VxGePoint2d& p : points) {
    const double dx = p.x - fit.centreX, dy = p.y - fit.centreY;
    const double x = dx * c - dy * s, y = dx * s + dy * c;
    // With a = 5, b = 3 and x = 3, h is 2.4, and a point at y = 2.5 deviates by 0.1. Beyond the
    // major radius the root is NaN; the negated test below catches that and sets h to 0.
    double h = std::sqrt(fit.b * fit.b - x * x * fit.b * fit.b / (fit.a * fit.a));
    if (!(h > 0)) h = 0;
    f(std::min(std::fabs(y + h), std::fabs(y - h)));
  }
}

// The largest of those distances; a point off the ellipse by more than the run is long is as
// far off as the run is long (the measure along the minor axis grows without bound there).
double maxEllipseDeviation(const ConicFit& fit, const std::vector<VxGePoint2d>& points) {
  if (fit.a == 0 || points.empty()) return 0;
  double most = 0;
  forEachEllipseDeviation(fit, points, [&](double d) { most = std::max(most, d); });
  return most;
}

}  // namespace

double meanEllipseDeviation(const ConicFit& fit, const std::vector<VxGePoint2d>& points) {
  // A result of 0 can also mean that there was nothing to measure. For the general ellipse,
  // fitConicToPoints calls isImplausibleEllipse first, which refuses zero radii.
  if (fit.a == 0 || points.empty()) return 0;
  double sum = 0;
  forEachEllipseDeviation(fit, points, [&](double d) { sum += d; });
  return sum / static_cast<double>(points.size());
}

bool isImplausibleEllipse(const VxDbExtents2d& extents, const ConicFit& fit) {
  if (fit.a == 0 || fit.b == 0) return true;
  // Expects a to be the larger radius, which fitConicToPoints ensures by swapping.
  const double ratio = fit.a / fit.b;
  if (ratio > 1000) return true;
  if (ratio <= 20) return false;
  const VxGeVector2d major = VxGeVector2d(1, 0).rotateBy(fit.rotation);
  const VxGeVector2d minor = VxGeVector2d(0, 1).rotateBy(fit.rotation);
  // The arc is built from the start and end angles, so ellipseArcAngles must have run before this
  // test.
  const VxGeEllipArc2d arc(VxGePoint2d(fit.centreX, fit.centreY), major, minor, fit.a, fit.b, fit.startAngle,
                           fit.endAngle);
  const double diag = extents.diagonal();
  // Points with practically no extent give no usable size to compare with.
  if (diag <= VxGeContext::gTol.equalPoint()) return false;
  // If the points span 10 and the arc's box spans 25, the ratio 2.5 marks the fit as implausible.
  return arc.boundBlock().diagonal() / diag > 2;
}

bool fitConicToPoints(const std::vector<VxGePoint2d>& p, ConicFit& fit, double maxDeviation) {
  const size_t n = p.size();
  // The count comes first because isEvenlySpaced reads two points unconditionally.
  if (n < 10 || !isEvenlySpaced(p)) return false;
  const VxDbExtents2d extents = extentsOf(p);
  const double diag = extents.diagonal();
  const double gap = p[n - 1].distanceTo(p[0]);

  std::array<VxGePoint2d, 5> samples;
  // A gap below a quarter of the diagonal counts as a closed run. Its last point nearly repeats
  // the first, so the samples stop short of it: 20 points give indices 0, 4, 8, 12 and 16. An open
  // run must include its end: 0, 5, 10, 15 and 19.
  if (diag * 0.25 > gap) {
    const size_t k = n / 5;
    samples = {p[0], p[k], p[2 * k], p[3 * k], p[4 * k]};
  } else {
    const size_t k = n / 4;
    samples = {p[0], p[k], p[2 * k], p[3 * k], p[n - 1]};
  }
  const VxGePoint2d& first = p[0];
  const VxGePoint2d& last = p[n - 1];
  const VxGePoint2d& middle = p[n / 2];

  // Circle attempt through the arc test of the Bezier routines.
  PdfBezierSamples arcSamples;
  for (size_t i = 0; i < 5; ++i) arcSamples[i] = {samples[i].x, samples[i].y};
  PdfBezierPoint centre;
  double radius = 0, arcStart = 0, arcEnd = 0;
  // The circle goes first so that a round run gets equal radii and rotation 0. If any test in this
  // block fails, control falls through to the general ellipse.
  if (fitArcToBezierSamples(arcSamples, diag * 0.025, centre, radius, arcStart, arcEnd)) {
    ConicFit circle;
    circle.centreX = centre.x, circle.centreY = centre.y;
    circle.a = circle.b = radius;
    circle.rotation = 0;
    // The angles come from the run's own points, so circles and ellipses follow the same
    // counterclockwise rule.
    ellipseArcAngles(circle, first, last, middle);
    const double dev = meanEllipseDeviation(circle, p);
    if (dev / radius < 0.05 && radius <= 1e6 && maxEllipseDeviation(circle, p) <= maxDeviation) {
      const VxGeCircArc2d arc(VxGePoint2d(circle.centreX, circle.centreY), radius, circle.startAngle,
                              circle.endAngle);
      if (diag <= VxGeContext::gTol.equalPoint() || arc.boundBlock().diagonal() / diag <= 2) {
        fit = circle;
        return true;
      }
    }
  }

  // General conic through the same five samples.
  ConicCoefficients k;
  if (!conicThroughFivePoints(samples, k)) return false;
  double A = k[0], B = k[1];
  const double C = k[2], D = k[3], E = k[4], F = k[5];
  double theta = 0;
  if (B != 0) {
    // The axes must be turned by theta to remove the xy term, where cot(2 theta) = (A - C) / B.
    // Since cot t - tan t = 2 cot 2t, f is zero at that angle; A = C gives 45 degrees.
    const double target = 2 * (A - C) / B;
    auto f = [&](double t) { return std::tan(M_PI / 2 - t) - std::tan(t) - target; };
    double lo = 1e-20, hi = M_PI / 2 - 1e-20;
    // f falls steadily between 0 and 90 degrees, so a change of sign encloses exactly one root.
    // Thirty halvings narrow it to about 1.5e-9 radians.
    if (f(lo) > 0 && 0 > f(hi)) {
      double mid = lo;
      for (int i = 0; i < 30; ++i) {
        mid = lo + (hi - lo) * 0.5;
        if (f(mid) < 0)
          hi = mid;
        else
          lo = mid;
      }
      theta = mid;
    } else {
      // Without a change of sign, B is negligible beside A - C, and the axes are taken as already
      // aligned.
      theta = 0;
      B = 0;
    }
  }
  const double c = std::cos(theta), s = std::sin(theta);
  // The coefficients in the turned axes, where the xy term is gone.
  const double A2 = A * c * c + B * c * s + C * s * s;
  const double C2 = A * s * s - B * c * s + C * c * c;
  const double D2 = D * c + E * s;
  const double E2 = E * c - D * s;
  // Completing the squares gives the centre and then the radii. For A2 = -10, C2 = -40, F = 100000
  // and no linear terms, q is 10000, so a = 100 and b = 50.
  const double x0 = D2 / (-2 * A2);
  const double y0 = E2 / (-2 * C2);
  const double q = y0 * y0 * (C2 / A2) + x0 * x0 - F / A2;
  double a = std::sqrt(std::fabs(q));
  double b = std::sqrt(std::fabs(a * a * (A2 / C2)));
  // ConicFit keeps the major radius in a, so swapping the radii also turns the major axis by 90
  // degrees.
  if (b > a) {
    std::swap(a, b);
    theta += M_PI / 2;
  }
  ConicFit ellipse;
  // c and s still belong to the angle before that quarter turn, which is the frame x0 and y0 are
  // given in.
  ellipse.centreX = x0 * c - y0 * s;
  ellipse.centreY = x0 * s + y0 * c;
  ellipse.a = a, ellipse.b = b, ellipse.rotation = theta;
  // Catches divisions by a zero A2 or C2 and unusable results of the linear system.
  if (!std::isfinite(ellipse.centreX) || !std::isfinite(ellipse.centreY) || !std::isfinite(a) ||
      !std::isfinite(b))
    return false;
  ellipseArcAngles(ellipse, first, last, middle);
  if (isImplausibleEllipse(extents, ellipse)) return false;
  const double dev = meanEllipseDeviation(ellipse, p);
  // Written as negations so that a NaN is refused too. With radii 100 and 50 the mean deviation
  // must stay below 0.75.
  if (!(dev / ((a + b) * 0.5) < 0.01) || !(maxEllipseDeviation(ellipse, p) <= maxDeviation)) return false;
  // fit is assigned only on success; every false return leaves the caller's value unchanged.
  fit = ellipse;
  return true;
}

void createSplineFromCurve2d(const std::vector<VxGePoint2d>& points, std::unique_ptr<VxDbSpline>& spline) {
  // Cleared first, so each early return leaves the caller with null.
  spline.reset();
  std::vector<VxGePoint2d> control(points.begin(),
                                   points.begin() + static_cast<long>(std::min<size_t>(4, points.size())));
  // Four zeros and four ones clamp the curve at both ends and leave a single span, which makes a
  // cubic with four control points a Bezier segment. The 8 knots are 4 points + degree 3 + 1.
  const VxGeKnotVector knots({0, 0, 0, 0, 1, 1, 1, 1}, VxGeContext::gTol.equalPoint());
  const VxGeNurbCurve2d curve(3, knots, control, false);
  if (!curve.isValid()) return;
  std::vector<VxGePoint3d> control3d;
  for (const VxGePoint2d& p : control) control3d.emplace_back(p.x, p.y, 0.0);
  auto made = std::make_unique<VxDbSpline>();
  // Equal weights of 1 make the spline non-rational. The spline reaches the caller only after eOk;
  // otherwise made deletes it.
  if (made->setNurbsData(curve.degree(), false, curve.isClosed(), curve.isPeriodic(), control3d,
                         knots.values(), std::vector<double>(control3d.size(), 1.0), 0.0,
                         knots.tolerance()) != Vexo::eOk)
    return;
  spline = std::move(made);
}

bool isRectanglePolyline(const VxDbPolyline* polyline, bool axisAligned, double tolerance) {
  if (!polyline || polyline->numVerts() != 4) return false;
  VxGePoint2d p[4];
  for (unsigned i = 0; i < 4; ++i) polyline->getPointAt(i, p[i]);
  // The last two sides run against the vertex order, so opposite sides of a rectangle are equal
  // vectors. The tests below do not depend on a side's sign.
  const VxGeVector2d s[4] = {p[1] - p[0], p[2] - p[1], p[2] - p[3], p[3] - p[0]};
  auto within = [&](double d) { return -tolerance < d && d < tolerance; };
  if (!within(s[0].length() - s[2].length()) || !within(s[1].length() - s[3].length())) return false;
  const VxGeTol tol(tolerance, tolerance);
  auto perpendicular = [&](const VxGeVector2d& u, const VxGeVector2d& v) {
    // For unit vectors the dot product is the cosine of the angle, so here the tolerance is
    // angular: 0.01 accepts corners within about 0.57 degrees of square.
    return std::fabs(u.normal().dotProduct(v.normal())) <= tol.equalVector();
  };
  for (int i = 0; i < 4; ++i)
    if (!perpendicular(s[i], s[(i + 1) % 4])) return false;
  if (axisAligned)
    for (const VxGeVector2d& side : s)
      if (!side.isParallelTo(VxGeVector2d::kXAxis) && !side.isParallelTo(VxGeVector2d::kYAxis)) return false;
  return true;
}

bool getUcsNormal(VxGeVector3d& normal) {
  resbuf x, y;
  // The type is checked before rpoint is read, and on failure normal stays as the caller passed
  // it.
  if (vxedGetVar(u"UCSXDIR", &x) != VXED_NORMAL || x.restype != VXRT_3DPOINT) return false;
  if (vxedGetVar(u"UCSYDIR", &y) != VXED_NORMAL || y.restype != VXRT_3DPOINT) return false;
  const VxGeVector3d xd(x.resval.rpoint[0], x.resval.rpoint[1], x.resval.rpoint[2]);
  const VxGeVector3d yd(y.resval.rpoint[0], y.resval.rpoint[1], y.resval.rpoint[2]);
  // The order matters: x (1, 0, 0) and y (0, 1, 0) give (0, 0, 1), and swapping them would flip
  // the normal. The result is not normalised here.
  normal = xd.crossProduct(yd);
  return true;
}
