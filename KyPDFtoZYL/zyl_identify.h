// Identification of a cluster against the glyph signatures of the recognizer's font: the scan
// over the glyph set with its shrinking search radius, the aspect test, and recording the
// chosen glyph's measurements in the cluster.
#pragma once

#include <cstdint>
#include <vector>

#include "zyl_recognizer.h"

// The glyph chosen for one signature.
struct GlyphMatch {
  uint16_t code = 0;
  double aspect = -1.0;
  uint32_t ring = 0;
};

// Scans the recognizer's glyph set in ascending code order (codes in `excluded` passed over),
// starting with search radius `radius` and the sum limit 2000. Glyphs whose aspect comparison
// value is at most 0.45 are rejected; an exact match is taken at once; otherwise the glyph with
// the smallest sum wins, and the scan stops at radius 0, or at radius 1 unless the font is
// bold. False when no glyph matched.
bool matchClusterSignature(const ZylTextRecognizer& r, const GlyphSignature& signature,
                           const VxDbExtents& extents, const std::vector<uint16_t>& excluded, uint32_t radius,
                           GlyphMatch& match);

// Draws the matched glyph from the recognizer's font to get its height and bottom ratios and
// calls setCharacter on the cluster (whose font must already be set).
void applyGlyphMatch(const ZylTextRecognizer& r, VxPdfCluster& cluster, const GlyphMatch& match);

// Identifies one cluster again from its existing signature, with search radius 6 when strict
// and 7 otherwise, passing over the excluded codes; without a match the cluster is unchanged.
void identifyOneCluster(const ZylTextRecognizer& r, VxPdfCluster& cluster,
                        const std::vector<uint16_t>& excluded, bool strict);
