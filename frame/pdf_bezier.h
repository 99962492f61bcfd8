// Cubic Bezier routines shared by the PDF page conversion and the PDF import: de Casteljau
// split, flatness test, adaptive flattening, five-point sampling and the circular-arc test.
// All are stateless free functions; they allocate only their own work lists and never throw.
#pragma once

#include <array>
#include <vector>

// A point of a Bezier chain in PDF page space.
struct PdfBezierPoint {
  double x = 0.0;
  double y = 0.0;
  friend bool operator==(const PdfBezierPoint&, const PdfBezierPoint&) = default;
};

// A chain of cubic segments: 3n + 1 points (n >= 1); segment k uses points 3k..3k + 3 and
// neighbouring segments share their end point. The last segment is the last four points.
using PdfBezierChain = std::vector<PdfBezierPoint>;

// Five samples of one cubic segment: its start, its points at t = 1/4, 1/2, 3/4 and its end.
using PdfBezierSamples = std::array<PdfBezierPoint, 5>;

// True when the list has the shape of a chain (at least four points, count - 1 divisible by 3).
bool isBezierChain(const PdfBezierChain& chain);

// Splits the chain's last segment at t (0 <= t <= 1) and appends the seven control points of
// both halves to out in reverse order (P3, A23, B123, M, B012, A01, P0), so that a caller using
// out as a stack takes the first half off its end in forward order. Returns M, the curve point
// at t. The chain is unchanged. Not a chain or t outside [0, 1]: appends nothing, returns (0, 0).
PdfBezierPoint splitBezierAtHalf(const PdfBezierChain& chain, PdfBezierChain& out, double t);

// True when the last segment of the chain stays within sqrt(toleranceSquared) of its chord
// (measured to the infinite line through its ends); false when the list is not a chain.
bool isBezierSegmentFlat(const PdfBezierChain& chain, double toleranceSquared);

// Refines the chain in place until every segment passes the flatness test at the tolerance (a
// distance). The result is again a chain whose segment end points lie on the input curve; a
// segment flat to begin with comes out unchanged. A list that is not a chain is left alone.
// The work is bounded: the tolerance is raised to a floor relative to the chain's size, and a
// segment halved kMaxBezierSplitDepth times is taken as it is, so closed or looping cubics and
// zero or invalid tolerances cannot run away in time or memory.
void flattenBezier(PdfBezierChain& chain, double tolerance);

// How often one input segment is halved at most by flattenBezier (2^depth pieces).
inline constexpr int kMaxBezierSplitDepth = 16;

// Fills the five samples of the list's last four points and returns true; returns false and
// leaves the samples alone when the list holds fewer than four points.
bool sampleBezier5(const PdfBezierChain& chain, PdfBezierSamples& samples);

// True when the five samples lie on one circular arc within tolerance; then writes its centre,
// radius and angles. The arc runs counterclockwise from startAngle to endAngle; both angles lie
// in [0, 2pi), and an endAngle below startAngle means the arc passes through angle 0. A
// clockwise run of samples gives the same piece of circle as a counterclockwise arc from its
// end to its start. The out-parameters are left alone when it returns false.
bool fitArcToBezierSamples(const PdfBezierSamples& samples, double tolerance, PdfBezierPoint& centre,
                           double& radius, double& startAngle, double& endAngle);
