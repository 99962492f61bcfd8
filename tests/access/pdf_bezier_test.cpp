// Tests of the Bezier routines: split, flatness, bounded flattening, sampling and the arc test
// over tables of arcs in both directions and all quadrants, straight, S-shaped and closed cubics.
#include "pdf_bezier.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

// Evaluates the cubic directly from its Bernstein weights. It shares no code with the splitting
// and sampling under test, so it can serve as an independent reference.
PdfBezierPoint evalCubic(const PdfBezierPoint* p, double t) {
  const double s = 1 - t;
  const double a = s * s * s, b = 3 * s * s * t, c = 3 * s * t * t, d = t * t * t;
  return {a * p[0].x + b * p[1].x + c * p[2].x + d * p[3].x,
          a * p[0].y + b * p[1].y + c * p[2].y + d * p[3].y};
}

double dist(const PdfBezierPoint& a, const PdfBezierPoint& b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

// The usual cubic approximation of the arc of radius r around c from angle a to angle b
// (counterclockwise when b > a, clockwise when b < a).
PdfBezierChain arcCubic(PdfBezierPoint c, double r, double a, double b) {
  // Length of the control arms relative to the radius, about 0.5523 for a quarter circle. For a
  // clockwise arc b - a is negative and so is k, which turns both arms round without a separate
  // case.
  const double k = 4.0 / 3.0 * std::tan((b - a) / 4.0);
  const PdfBezierPoint p0{c.x + r * std::cos(a), c.y + r * std::sin(a)};
  const PdfBezierPoint p3{c.x + r * std::cos(b), c.y + r * std::sin(b)};
  return {p0,
          {p0.x - k * r * std::sin(a), p0.y + k * r * std::cos(a)},
          {p3.x + k * r * std::sin(b), p3.y - k * r * std::cos(b)},
          p3};
}

// Five samples placed exactly on a circle at the given angles.
PdfBezierSamples circleSamples(PdfBezierPoint c, double r, double a, double b) {
  // These points have no approximation error, unlike samples taken from arcCubic, so a test can
  // judge the fit alone.
  PdfBezierSamples s;
  for (int i = 0; i < 5; ++i) {
    const double t = a + (b - a) * i / 4.0;
    s[i] = {c.x + r * std::cos(t), c.y + r * std::sin(t)};
  }
  return s;
}

// Distance between two angles on the circle.
double angleGap(double a, double b) {
  // Measures the short way round: 0.1 and 2 pi - 0.1 are 0.2 apart, not almost a full turn.
  const double d = std::fmod(std::fabs(a - b), 2 * kPi);
  return std::min(d, 2 * kPi - d);
}

double wrap(double a) {
  a = std::fmod(a, 2 * kPi);
  // fmod keeps the sign of its argument, so negative remainders are moved up by a turn: -pi/2
  // becomes 3 pi/2.
  return a < 0 ? a + 2 * kPi : a;
}

struct ArcCase {
  const char* name;
  double from, to;  // angles of the cubic's ends; to < from runs clockwise
};

// Besides the quadrants, the rows put ends at, just above and just below angle zero, where an
// angle can jump between 0 and a full turn.
const ArcCase kArcCases[] = {
    {"ccw_q1", 0, kPi / 2},
    {"ccw_q2", kPi / 2, kPi},
    {"ccw_q3", kPi, 3 * kPi / 2},
    {"ccw_q4_ends_at_zero", 3 * kPi / 2, 2 * kPi},
    {"ccw_across_zero", -kPi / 4, kPi / 4},
    {"ccw_eighth_near_two_pi", 2 * kPi - 0.8, 2 * kPi - 1e-7},
    {"ccw_from_just_above_zero", 1e-7, kPi / 3},
    {"cw_q1", kPi / 2, 0},
    {"cw_q2", kPi, kPi / 2},
    {"cw_q3", 3 * kPi / 2, kPi},
    {"cw_q4", 2 * kPi, 3 * kPi / 2},
    {"cw_across_zero", kPi / 4, -kPi / 4},
    {"cw_ending_just_below_two_pi", kPi / 3, -1e-7},
};

TEST(PdfBezierArc, CubicArcsInEveryQuadrantAndDirectionFitTheirPieceOfCircle) {
  // The centre lies away from the origin, so angles measured from the origin instead of from the
  // centre would fail.
  const PdfBezierPoint c{10, -4};
  const double r = 25;
  for (const ArcCase& row : kArcCases) {
    SCOPED_TRACE(row.name);
    const PdfBezierChain chain = arcCubic(c, r, row.from, row.to);
    PdfBezierSamples s;
    ASSERT_TRUE(sampleBezier5(chain, s));
    PdfBezierPoint centre;
    double radius = 0, start = -1, end = -1;
    // The tolerance is a thousandth of the chord. A quarter circle of radius 25 has a chord of
    // about 35.36, which allows a deviation of about 0.035.
    ASSERT_TRUE(fitArcToBezierSamples(s, 0.001 * dist(chain[0], chain[3]), centre, radius, start, end));
    EXPECT_NEAR(centre.x, c.x, 0.01);
    EXPECT_NEAR(centre.y, c.y, 0.01);
    EXPECT_NEAR(radius, r, 0.01);
    // Both angles in the range of the host's arcs.
    EXPECT_GE(start, 0.0);
    EXPECT_LT(start, 2 * kPi);
    EXPECT_GE(end, 0.0);
    EXPECT_LT(end, 2 * kPi);
    // The fitted arc runs counterclockwise whatever the cubic's direction. For a clockwise cubic,
    // start therefore matches the angle where the cubic ends.
    const bool ccw = row.to > row.from;
    // Compared as positions on the circle, because an angle expected at 2 pi may be reported as 0
    // or as a value just under the full turn.
    EXPECT_LT(angleGap(start, ccw ? row.from : row.to), 1e-3);
    EXPECT_LT(angleGap(end, ccw ? row.to : row.from), 1e-3);
    // The counterclockwise sweep from start to end is the piece the cubic covers.
    EXPECT_NEAR(wrap(end - start), std::fabs(row.to - row.from), 1e-3);
  }
}

TEST(PdfBezierArc, CounterclockwiseQuarterStartsBelowItsEndAndClockwiseSwapsThem) {
  const PdfBezierChain ccw = arcCubic({0, 0}, 1, 0, kPi / 2);
  const PdfBezierChain cw = arcCubic({0, 0}, 1, kPi / 2, 0);
  PdfBezierSamples s;
  PdfBezierPoint c;
  double r, a0, a1, b0, b1;
  ASSERT_TRUE(sampleBezier5(ccw, s));
  // The square root of 2 is the chord of a unit quarter circle, so this is the same thousandth of
  // the chord as above.
  ASSERT_TRUE(fitArcToBezierSamples(s, 0.001 * std::sqrt(2.0), c, r, a0, a1));
  ASSERT_TRUE(sampleBezier5(cw, s));
  ASSERT_TRUE(fitArcToBezierSamples(s, 0.001 * std::sqrt(2.0), c, r, b0, b1));
  EXPECT_LT(a0, a1);
  EXPECT_NEAR(a0, 0.0, 1e-9);
  EXPECT_NEAR(a1, kPi / 2, 1e-9);
  // The clockwise cubic from pi/2 to 0 is the counterclockwise arc from 0 to pi/2, not an
  // arc that starts at a full turn.
  EXPECT_NEAR(b0, a0, 1e-9);
  EXPECT_NEAR(b1, a1, 1e-9);
}

TEST(PdfBezierArc, EndNextToZeroWrapsToJustUnderAFullTurn) {
  PdfBezierPoint c;
  double r, start, end;
  ASSERT_TRUE(
      fitArcToBezierSamples(circleSamples({0, 0}, 5, kPi / 2, 2 * kPi + 1e-7), 1e-6, c, r, start, end));
  EXPECT_NEAR(start, kPi / 2, 1e-9);
  EXPECT_NEAR(end, 2 * kPi - 1e-7, 1e-12);
  EXPECT_LT(end, 2 * kPi);
}

TEST(PdfBezierArc, DegenerateSamplesAreNoArc) {
  struct Row {
    const char* name;
    PdfBezierSamples samples;
    double tolerance;
  };
  // In the two off-circle rows the ends and the middle lie exactly on the unit circle, and one
  // quarter point does not. (0.6, 0.6) is about 0.849 from the centre, so it misses by 0.15
  // against a tolerance of 0.01. Checking only the three other points would accept both.
  const Row rows[] = {
      {"collinear", {{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}}, 0.01},
      {"radius_2e10", circleSamples({0, -2e10}, 2e10, kPi / 2 - 1e-9, kPi / 2 + 1e-9), 1.0},
      {"radius_below_tolerance", circleSamples({0, 0}, 0.5, 0, kPi / 2), 1.0},
      {"quarter_point_off_circle", {{{1, 0}, {0.6, 0.6}, {0, 1}, {-0.7071, 0.7071}, {-1, 0}}}, 0.01},
      {"three_quarter_point_off_circle", {{{1, 0}, {0.7071, 0.7071}, {0, 1}, {-0.6, 0.6}, {-1, 0}}}, 0.01},
      {"nan_tolerance", circleSamples({0, 0}, 1, 0, kPi / 2), std::numeric_limits<double>::quiet_NaN()},
      {"nan_point", {{{std::nan(""), 0}, {1, 1}, {0, 2}, {-1, 1}, {0, 0}}}, 0.01},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    PdfBezierPoint c{7, 7};
    double r = 7, start = 7, end = 7;
    EXPECT_FALSE(fitArcToBezierSamples(row.samples, row.tolerance, c, r, start, end));
  }
}

TEST(PdfBezierArc, HalfCircleInOneCubicIsTooCoarseAtTheImportTolerance) {
  // At a quarter of the parameter this cubic passes through (0.6875, 0.75), about 1.0174 from the
  // centre. That deviation of 0.017 is well above the tolerance of 0.002, although the middle
  // point lies exactly on the circle.
  const PdfBezierChain chain = arcCubic({0, 0}, 1, 0, kPi);
  PdfBezierSamples s;
  PdfBezierPoint c;
  double r, a, b;
  ASSERT_TRUE(sampleBezier5(chain, s));
  EXPECT_FALSE(fitArcToBezierSamples(s, 0.001 * 2.0, c, r, a, b));
}

TEST(PdfBezierSplit, SplitAppendsBothHalvesInReverseAndReturnsTheCurvePoint) {
  const PdfBezierChain chain{{0, 0}, {0, 4}, {4, 4}, {4, 0}};
  PdfBezierChain out{{99, 99}};
  const PdfBezierPoint m = splitBezierAtHalf(chain, out, 0.5);
  EXPECT_EQ(m, (PdfBezierPoint{2, 3}));
  // Halving the sides gives (0, 2), (2, 4) and (4, 2), then (1, 3) and (3, 3), and finally the
  // curve point (2, 3). The halves share that point, so seven points are appended and not eight.
  // They run from the end of the curve to its start, behind the entry already in out.
  const PdfBezierChain expected{{99, 99}, {4, 0}, {4, 2}, {3, 3}, {2, 3}, {1, 3}, {0, 2}, {0, 0}};
  EXPECT_EQ(out, expected);
  EXPECT_EQ(chain.size(), 4u);

  // Only the last segment of a longer chain is split; the ends of [0, 1] are allowed.
  const PdfBezierChain two{{-9, -9}, {-8, -8}, {-7, -7}, {0, 0}, {0, 4}, {4, 4}, {4, 0}};
  out.clear();
  // At 0 the result is the start of the last segment, (0, 0), and not the start of the whole chain
  // at (-9, -9).
  EXPECT_EQ(splitBezierAtHalf(two, out, 0.0), (PdfBezierPoint{0, 0}));
  EXPECT_EQ(out.size(), 7u);
  out.clear();
  EXPECT_EQ(splitBezierAtHalf(two, out, 1.0), (PdfBezierPoint{4, 0}));
}

TEST(PdfBezierSplit, RefusesNonChainsAndParametersOutsideTheUnitRange) {
  // This chain keeps clear of the origin, so the returned (0, 0) cannot be mistaken for one of its
  // curve points.
  const PdfBezierChain chain{{1, 1}, {2, 5}, {4, 4}, {4, 1}};
  const struct {
    const char* name;
    PdfBezierChain input;
    double t;
  } rows[] = {
      {"below_zero", chain, -0.1},
      {"above_one", chain, 1.1},
      {"nan", chain, std::nan("")},
      {"three_points", {{0, 0}, {1, 1}, {2, 2}}, 0.5},
      {"five_points", {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}, 0.5},
      {"empty", {}, 0.5},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    PdfBezierChain out{{5, 5}};
    EXPECT_EQ(splitBezierAtHalf(row.input, out, row.t), (PdfBezierPoint{0, 0}));
    // The size shows the refusal more reliably than the returned point, since (0, 0) could also be
    // a valid result for another chain.
    EXPECT_EQ(out.size(), 1u);
  }
}

TEST(PdfBezierFlatness, FollowsTheChordAndShortChordRules) {
  // The limit is a squared distance: 0.01 allows 0.1, so a control point 0.05 off the chord passes
  // and one 0.2 off does not. Distance counts from the chord's line, hence (-5, 0) and (8, 0) are
  // still flat. When the chord itself is shorter than the limit, the line says little and the
  // points must be near the ends: (0.5, 0) fails although it lies on the line.
  const struct {
    const char* name;
    PdfBezierChain chain;
    double tolSq;
    bool flat;
  } rows[] = {
      {"straight", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, 1e-6, true},
      {"bump_within", {{0, 0}, {1, 0.05}, {2, 0.05}, {3, 0}}, 0.01, true},
      {"p1_too_far", {{0, 0}, {1, 0.2}, {2, 0.05}, {3, 0}}, 0.01, false},
      {"p2_too_far", {{0, 0}, {1, 0.05}, {2, -0.2}, {3, 0}}, 0.01, false},
      {"beyond_chord_end_on_its_line", {{0, 0}, {-5, 0}, {8, 0}, {3, 0}}, 1e-6, true},
      {"short_chord_all_close", {{0, 0}, {0.05, 0}, {0.05, 0.05}, {0.01, 0}}, 0.01, true},
      {"short_chord_p2_far", {{0, 0}, {0.05, 0}, {0.5, 0}, {0.01, 0}}, 0.01, false},
      {"short_chord_p1_far", {{0, 0}, {0.5, 0}, {0.05, 0}, {0.01, 0}}, 0.01, false},
      {"closed_loop", {{0, 0}, {1, 1}, {-1, 1}, {0, 0}}, 0.01, false},
      {"not_a_chain", {{0, 0}, {1, 0}, {2, 0}}, 1.0, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(isBezierSegmentFlat(row.chain, row.tolSq), row.flat);
  }
}

// Every third point of a flattened chain lies on the input cubic (at a dyadic parameter of at
// most the split depth), and every segment passes the flatness test.
void expectFlattenedOnCurve(const PdfBezierChain& input, const PdfBezierChain& out, double tolerance) {
  // An ASSERT here leaves only this helper, and the calling test goes on. The size check also
  // protects the loop and front() and back() below.
  ASSERT_GE(out.size(), 4u);
  ASSERT_EQ((out.size() - 1) % 3, 0u);
  EXPECT_EQ(out.front(), input.front());
  EXPECT_EQ(out.back(), input.back());
  // Each split halves a parameter interval, so after the greatest depth each joint sits at a
  // multiple of 1 / grid. Those fractions are exact in a double, which permits the tight limit of
  // 1e-9.
  const int grid = 1 << kMaxBezierSplitDepth;
  for (std::size_t i = 0; i + 3 < out.size(); i += 3) {
    const PdfBezierChain seg(out.begin() + i, out.begin() + i + 4);
    // flattenBezier takes a distance while the flatness test takes its square.
    EXPECT_TRUE(isBezierSegmentFlat(seg, tolerance * tolerance)) << "segment " << i / 3;
    double best = 1e300;
    // The search ends at the first parameter close enough and scans the full grid only for a point
    // that is off the curve.
    for (int k = 0; k <= grid && best > 1e-9; ++k)
      best = std::min(best, dist(out[i + 3], evalCubic(input.data(), double(k) / grid)));
    EXPECT_LT(best, 1e-9) << "point " << i + 3;
  }
}

TEST(PdfBezierFlatten, SemicircleLikeCubicRefinesIntoFlatPiecesOnTheCurve) {
  const PdfBezierChain input{{0, 0}, {0, 1.33}, {2, 1.33}, {2, 0}};
  PdfBezierChain chain = input;
  flattenBezier(chain, 1e-3);
  EXPECT_GT(chain.size(), 4u);
  expectFlattenedOnCurve(input, chain, 1e-3);
}

TEST(PdfBezierFlatten, SShapedCubicRefinesOnBothSidesOfItsInflection) {
  // The curve meets its chord at both ends and in the middle, (1.5, 0). Those three samples lie on
  // one line, so no circle passes through them.
  const PdfBezierChain input{{0, 0}, {1, 1}, {2, -1}, {3, 0}};
  PdfBezierSamples s;
  PdfBezierPoint c;
  double r, a, b;
  ASSERT_TRUE(sampleBezier5(input, s));
  EXPECT_FALSE(fitArcToBezierSamples(s, 0.003, c, r, a, b));  // S0, S2, S4 collinear
  PdfBezierChain chain = input;
  flattenBezier(chain, 1e-2);
  expectFlattenedOnCurve(input, chain, 1e-2);
  // The curve swings about 0.29 to either side of the chord. Both flags together show that the
  // refinement kept both bends and did not stop at the crossing in the middle.
  bool above = false, below = false;
  for (const PdfBezierPoint& p : chain) {
    above |= p.y > 0.1;
    below |= p.y < -0.1;
  }
  EXPECT_TRUE(above && below);
}

TEST(PdfBezierFlatten, FlatSegmentsAndNonChainsComeOutUnchanged) {
  // A chain has 3n + 1 points. Five and three points do not fit that pattern and must be left
  // alone, not cut to a usable length.
  const struct {
    const char* name;
    PdfBezierChain chain;
  } rows[] = {
      {"straight", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
      {"five_points", {{0, 0}, {0, 5}, {5, 5}, {5, 0}, {9, 9}}},
      {"three_points", {{0, 0}, {0, 5}, {5, 5}}},
      {"empty", {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    PdfBezierChain chain = row.chain;
    flattenBezier(chain, 1e-3);
    EXPECT_EQ(chain, row.chain);
  }
}

TEST(PdfBezierFlatten, LongerChainKeepsItsFlatSegmentAndRefinesTheCurvedOne) {
  // Two segments share the point (3, 0) at index 3: a straight one and a curved one. The first
  // four points must come out as they went in, and the curved part is checked from that shared
  // point on.
  const PdfBezierChain input{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 2}, {5, 2}, {5, 0}};
  PdfBezierChain chain = input;
  flattenBezier(chain, 1e-3);
  ASSERT_GT(chain.size(), 7u);
  EXPECT_EQ(PdfBezierChain(chain.begin(), chain.begin() + 4),
            PdfBezierChain(input.begin(), input.begin() + 4));
  expectFlattenedOnCurve(PdfBezierChain(input.begin() + 3, input.end()),
                         PdfBezierChain(chain.begin() + 3, chain.end()), 1e-3);
}

TEST(PdfBezierFlatten, ClosedLoopsAndUnusableTolerancesStayBounded) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* name;
    PdfBezierChain chain;
    double tolerance;
  } rows[] = {
      {"closed_zero_tolerance", {{0, 0}, {10, 10}, {-10, 10}, {0, 0}}, 0.0},
      {"near_closed_tiny_tolerance", {{0, 0}, {1e6, 1e6}, {-1e6, 1e6}, {1e-9, 0}}, 1e-300},
      {"far_from_origin", {{1e9, 1e9}, {1e9 + 5, 1e9 + 5}, {1e9 - 5, 1e9 + 5}, {1e9, 1e9}}, 1e-12},
      {"nan_tolerance", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, nan},
      {"negative_tolerance", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, -1.0},
      {"nan_point", {{0, 0}, {nan, 1}, {1, 1}, {1, 0}}, 1e-3},
      {"infinite_point", {{0, 0}, {std::numeric_limits<double>::infinity(), 1}, {1, 1}, {1, 0}}, 1e-3},
  };
  // Splitting to the full depth gives 2 to the power of kMaxBezierSplitDepth segments. Each adds
  // three points to the single start point. This holds for input of one segment, which all rows
  // have.
  const std::size_t bound = 3u * (std::size_t{1} << kMaxBezierSplitDepth) + 1;
  // Some of these rows can never pass the flatness test, so only the depth limit ends the
  // splitting. How finely a row is divided is not checked, only that the result is still a chain,
  // starts where the input did and stays within the bound.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    PdfBezierChain chain = row.chain;
    flattenBezier(chain, row.tolerance);
    EXPECT_GE(chain.size(), 4u);
    EXPECT_LE(chain.size(), bound);
    EXPECT_EQ((chain.size() - 1) % 3, 0u);
    EXPECT_EQ(chain.front(), row.chain.front());
  }
}

TEST(PdfBezierSamples, FiveSamplesAreTheEndsAndTheQuarterPoints) {
  // The control points are not symmetrical, so samples taken in reverse or at mirrored parameters
  // would not match.
  const PdfBezierChain chain{{0, 0}, {1, 3}, {4, 3}, {6, -1}};
  PdfBezierSamples s;
  ASSERT_TRUE(sampleBezier5(chain, s));
  const double ts[] = {0, 0.25, 0.5, 0.75, 1};
  for (int i = 0; i < 5; ++i) EXPECT_LT(dist(s[i], evalCubic(chain.data(), ts[i])), 1e-12) << i;

  PdfBezierSamples untouched{};
  // A marker value that sampling would not produce by chance. Three points are not a single cubic,
  // so the call must return false and leave the output as it was.
  untouched[0] = {42, 42};
  EXPECT_FALSE(sampleBezier5({{0, 0}, {1, 1}, {2, 2}}, untouched));
  EXPECT_EQ(untouched[0], (PdfBezierPoint{42, 42}));
}

}  // namespace
