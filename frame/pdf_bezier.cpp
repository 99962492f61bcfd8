// Cubic Bezier split, flatness, flattening, sampling and arc fitting for PDF path curves.
// The flattening works on one explicit stack of pending segments rather than by recursion.
#include "pdf_bezier.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// The most points a flattened chain may hold.
constexpr std::size_t kMaxFlattenedPoints = 2147483547u;

// Flattening never works finer than this fraction of the chain's largest coordinate: below it
// the rounding of the coordinates themselves decides the flatness test.
constexpr double kRelativeToleranceFloor = 1e-9;
// ... nor finer than this absolute distance (for chains around the origin).
constexpr double kAbsoluteToleranceFloor = 1e-12;

PdfBezierPoint lerp(const PdfBezierPoint& a, const PdfBezierPoint& b, double s, double t) {
  return {s * a.x + t * b.x, s * a.y + t * b.y};
}

double squaredDistance(const PdfBezierPoint& a, const PdfBezierPoint& b) {
  const double dx = a.x - b.x;
  const double dy = a.y - b.y;
  return dx * dx + dy * dy;
}

// The de Casteljau construction on one segment: the seven points of the two halves in curve
// order (P0, A01, B012, M, B123, A23, P3).
std::array<PdfBezierPoint, 7> splitSegment(const PdfBezierPoint* p, double t) {
  const double s = 1.0 - t;
  const PdfBezierPoint a01 = lerp(p[0], p[1], s, t);
  const PdfBezierPoint a12 = lerp(p[1], p[2], s, t);
  const PdfBezierPoint a23 = lerp(p[2], p[3], s, t);
  const PdfBezierPoint b012 = lerp(a01, a12, s, t);
  const PdfBezierPoint b123 = lerp(a12, a23, s, t);
  const PdfBezierPoint m = lerp(b012, b123, s, t);
  return {p[0], a01, b012, m, b123, a23, p[3]};
}

bool isSegmentFlat(const PdfBezierPoint* p, double toleranceSquared) {
  const double dx = p[3].x - p[0].x;
  const double dy = p[3].y - p[0].y;
  const double chordSquared = dx * dx + dy * dy;
  if (chordSquared >= toleranceSquared) {
    for (const PdfBezierPoint* q : {&p[2], &p[1]}) {
      const double u = ((q->x - p[0].x) * dx + (q->y - p[0].y) * dy) / chordSquared;
      const PdfBezierPoint foot{p[0].x + u * dx, p[0].y + u * dy};
      if (squaredDistance(*q, foot) > toleranceSquared) return false;
    }
    return true;
  }
  if (squaredDistance(p[2], p[0]) > toleranceSquared) return false;
  return squaredDistance(p[1], p[0]) <= toleranceSquared;
}

// Reduces an angle to [0, 2pi).
double maskAngle(double angle) {
  double a = std::fmod(angle, kTwoPi);
  if (a < 0.0) a += kTwoPi;
  if (a >= kTwoPi) a = 0.0;  // a tiny negative value can round up to exactly 2pi
  return a;
}

}  // namespace

bool isBezierChain(const PdfBezierChain& chain) {
  return chain.size() >= 4 && (chain.size() - 1) % 3 == 0;
}

PdfBezierPoint splitBezierAtHalf(const PdfBezierChain& chain, PdfBezierChain& out, double t) {
  if (!isBezierChain(chain) || !(t >= 0.0 && t <= 1.0)) return {};
  const std::array<PdfBezierPoint, 7> halves = splitSegment(&chain[chain.size() - 4], t);
  out.insert(out.end(), halves.rbegin(), halves.rend());
  return halves[3];
}

bool isBezierSegmentFlat(const PdfBezierChain& chain, double toleranceSquared) {
  return isBezierChain(chain) && isSegmentFlat(&chain[chain.size() - 4], toleranceSquared);
}

void flattenBezier(PdfBezierChain& chain, double tolerance) {
  if (!isBezierChain(chain)) return;

  double largest = 0.0;
  for (const PdfBezierPoint& p : chain) {
    if (std::isfinite(p.x)) largest = std::max(largest, std::fabs(p.x));
    if (std::isfinite(p.y)) largest = std::max(largest, std::fabs(p.y));
  }
  const double floor = std::max(kAbsoluteToleranceFloor, largest * kRelativeToleranceFloor);
  if (!(tolerance >= floor)) tolerance = floor;  // also replaces NaN
  const double toleranceSquared = tolerance * tolerance;

  struct Pending {
    std::array<PdfBezierPoint, 4> points;
    int depth;
  };
  // The stack holds the segments still to look at, the next one on top.
  std::vector<Pending> stack;
  const std::size_t segments = (chain.size() - 1) / 3;
  stack.reserve(segments + 2 * kMaxBezierSplitDepth);
  for (std::size_t k = segments; k-- > 0;)
    stack.push_back({{chain[3 * k], chain[3 * k + 1], chain[3 * k + 2], chain[3 * k + 3]}, 0});

  PdfBezierChain result;
  result.reserve(chain.size());
  result.push_back(chain.front());
  while (!stack.empty()) {
    if (result.size() >= kMaxFlattenedPoints) break;
    const Pending top = stack.back();
    stack.pop_back();
    if (top.depth >= kMaxBezierSplitDepth || isSegmentFlat(top.points.data(), toleranceSquared)) {
      result.insert(result.end(), top.points.begin() + 1, top.points.end());
      continue;
    }
    const std::array<PdfBezierPoint, 7> h = splitSegment(top.points.data(), 0.5);
    stack.push_back({{h[3], h[4], h[5], h[6]}, top.depth + 1});  // second half, looked at later
    stack.push_back({{h[0], h[1], h[2], h[3]}, top.depth + 1});
  }
  chain = std::move(result);
}

bool sampleBezier5(const PdfBezierChain& chain, PdfBezierSamples& samples) {
  if (chain.size() < 4) return false;
  const PdfBezierPoint* p = &chain[chain.size() - 4];
  const std::array<PdfBezierPoint, 7> h = splitSegment(p, 0.5);
  const std::array<PdfBezierPoint, 7> first = splitSegment(&h[0], 0.5);
  const std::array<PdfBezierPoint, 7> second = splitSegment(&h[3], 0.5);
  samples = {p[0], first[3], h[3], second[3], p[3]};
  return true;
}

bool fitArcToBezierSamples(const PdfBezierSamples& samples, double tolerance, PdfBezierPoint& centre,
                           double& radius, double& startAngle, double& endAngle) {
  const PdfBezierPoint& s0 = samples[0];
  const PdfBezierPoint& s2 = samples[2];
  const PdfBezierPoint& s4 = samples[4];
  const double dx02 = s2.x - s0.x, dy02 = s2.y - s0.y;
  const double dx24 = s4.x - s2.x, dy24 = s4.y - s2.y;
  const double det = dx02 * dy24 - dy02 * dx24;
  if (!(std::fabs(det) >= 1e-11) || !(tolerance >= 0.0)) return false;

  // The circle through S0, S2, S4: with u = C - S0, the perpendicular bisectors of the two
  // chords read u.d02 = |d02|^2 / 2 and u.d24 = |d24|^2 / 2 + d02.d24.
  const double q02 = 0.5 * (dx02 * dx02 + dy02 * dy02);
  const double q24 = 0.5 * (dx24 * dx24 + dy24 * dy24) + dx02 * dx24 + dy02 * dy24;
  const PdfBezierPoint cc{s0.x + (q02 * dy24 - dy02 * q24) / det, s0.y + (dx02 * q24 - dx24 * q02) / det};
  const double r0 = std::sqrt(squaredDistance(s0, cc));
  const double r2 = std::sqrt(squaredDistance(s2, cc));
  const double r4 = std::sqrt(squaredDistance(s4, cc));
  if (r0 < tolerance || r2 < tolerance || r4 < tolerance) return false;
  if (std::fabs(r0 - r2) > tolerance || std::fabs(r0 - r4) > tolerance) return false;
  if (std::fabs(r0 - std::sqrt(squaredDistance(samples[1], cc))) > tolerance) return false;
  if (std::fabs(r0 - std::sqrt(squaredDistance(samples[3], cc))) > tolerance) return false;
  if (!(r0 <= 1e10)) return false;

  double a0 = std::atan2(s0.y - cc.y, s0.x - cc.x);
  double a4 = std::atan2(s4.y - cc.y, s4.x - cc.x);
  if (std::fabs(a0) < 1e-6) a0 = 0.0;
  if (std::fabs(a4) < 1e-6) a4 = -std::fabs(a4);  // an end next to zero wraps to under a turn
  while (a0 < 0.0) a0 += kTwoPi;
  while (a4 < 0.0 || a4 < a0) a4 += kTwoPi;

  centre = cc;
  radius = r0;
  // Counterclockwise samples run from a0 to a4; clockwise ones give the same piece of circle
  // as the counterclockwise arc from a4 back to a0. Both angles go into [0, 2pi), the range of
  // the host's arcs and of the stream's angle words.
  startAngle = maskAngle(det >= 0.0 ? a0 : a4);
  endAngle = maskAngle(det >= 0.0 ? a4 : a0);
  return true;
}
