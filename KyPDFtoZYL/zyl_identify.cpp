// Matching a cluster's signature against the glyph set of the recognizer's font and recording
// the chosen glyph in the cluster.
#include "zyl_identify.h"

#include <algorithm>

#include "zyl_glyph_geometry.h"
#include "zyl_signature.h"

namespace {
// A glyph whose ring is not 0 must have a sum strictly below this to become the first match; after
// that the best sum found takes its place.
constexpr int32_t kFirstSumLimit = 2000;
constexpr double kAspectLimit = 0.45;
}  // namespace

bool matchClusterSignature(const ZylTextRecognizer& r, const GlyphSignature& signature,
                           const VxDbExtents& extents, const std::vector<uint16_t>& excluded, uint32_t radius,
                           GlyphMatch& match) {
  if (!r.glyphSet) return false;
  int32_t bestSum = kFirstSumLimit;
  bool found = false;
  for (const auto& [code, glyph] : *r.glyphSet) {
    if (std::find(excluded.begin(), excluded.end(), code) != excluded.end()) continue;
    int32_t limit = bestSum;
    int32_t ring = 0;
    if (compareGlyphSignatures(signature, glyph, radius, ring, limit)) {
      const double gw = boxWidth(glyph.extents), gh = boxHeight(glyph.extents);
      const double cw = boxWidth(extents), ch = boxHeight(extents);
      // The cluster's width-to-height ratio divided by the glyph's: a 4 by 8 glyph against a 2 by
      // 4 cluster gives (8 / 4) * 2 / 4 = 1. A zero glyph width or cluster height would divide by
      // zero, so -1 marks the ratio as unknown and lets the glyph through.
      const double aspect = (gw == 0.0 || ch == 0.0) ? -1.0 : (gh / ch) * cw / gw;
      if (aspect == -1.0 || aspect > kAspectLimit) {
        // The radius narrows even when the sum below loses, so an early glyph tightens the search
        // for the codes after it and the scan order affects the result.
        radius = static_cast<uint32_t>(ring);
        if (ring == 0) {
          match = {code, aspect, 0};
          return true;
        }
        if (limit < bestSum) {
          found = true;
          bestSum = limit;
          match = {code, aspect, static_cast<uint32_t>(ring)};
        }
      }
    }
    if (radius == 0 || (radius == 1 && !r.boldFont)) break;
  }
  return found;
}

void applyGlyphMatch(const ZylTextRecognizer& r, VxPdfCluster& cluster, const GlyphMatch& match) {
  double heightRatio = 0.0, bottomRatio = 0.0;
  if (r.font) {
    // A font whose above value is 0 draws nothing measurable: the ratios stay 0.
    const ZylGlyphMetrics* measured =
        r.font->above != 0 ? &glyphMetricsAtAbove(*r.font, match.code) : nullptr;
    if (measured && measured->status == 0 && !measured->extents.isEmpty()) {
      const ZylGlyphMetrics& glyph = *measured;
      const double above = r.font->above;
      const double lo = glyph.extents.minPoint().y, hi = glyph.extents.maxPoint().y;
      // With above 10 and y from -2 to 6, heightRatio is 0.8 and bottomRatio is -2 / 8 = -0.25. A
      // flat glyph has no height to divide by, so its bottom is measured against above instead.
      heightRatio = (hi - lo) / above;
      bottomRatio = hi == lo ? lo / above : lo / (hi - lo);
    }
  }
  cluster.setCharacter(match.code, match.aspect, heightRatio, bottomRatio, match.ring);
}

void identifyOneCluster(const ZylTextRecognizer& r, VxPdfCluster& cluster,
                        const std::vector<uint16_t>& excluded, bool strict) {
  if (!cluster.signature) return;
  GlyphMatch match;
  if (matchClusterSignature(r, *cluster.signature, cluster.extents, excluded, strict ? 6 : 7, match))
    applyGlyphMatch(r, cluster, match);
}
