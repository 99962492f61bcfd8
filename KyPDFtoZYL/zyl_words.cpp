// Grouping recognised characters into words, with re-identification of characters that fit a
// word only as another glyph.
#include "zyl_words.h"

#include <algorithm>
#include <cmath>

#include "ed/vxed_output.h"
#include "zyl_identify.h"

namespace {

constexpr int kMaxOtherGlyphs = 7;

double ratioOrOne(double r) {
  return r == 0.0 ? 1.0 : r;
}

// The shared divisor of the tests: the smaller of the two height ratios, at least 0.33.
double divisor(double r1, double r2) {
  return std::max(std::min(ratioOrOne(r1), ratioOrOne(r2)), 0.33);
}

// Heights, proportions and baselines of a character (code c) against a reference (a word or
// a second character) with the given metrics.
struct Reference {
  double baseline, charHeight, heightRatio, aspectRatio, width;
};

void compareMetrics(const VxPdfCluster& c, double b, double h, const Reference& ref, AdjacencyResult& out) {
  const double D = divisor(c.glyphHeightRatio, ref.heightRatio);
  const double H = std::max(h, ref.charHeight);
  out.height = std::fabs(h - ref.charHeight) < 0.07 * H / D;
  if (c.aspectRatio == -1.0 || ref.aspectRatio == -1.0) {
    out.shape = true;
  } else {
    // R is the width ratio taken as at least 1; a zero width makes it unbounded, and then the
    // proportions cannot disagree.
    const double cw = boxWidth(c.extents);
    if (cw == 0.0 || ref.width == 0.0) {
      out.shape = true;
    } else {
      double R = ref.width / cw;
      if (R < 1.0) R = 1.0 / R;
      out.shape = std::fabs(c.aspectRatio - ref.aspectRatio) <
                  std::max(c.aspectRatio, ref.aspectRatio) * 0.07 * R / D;
    }
  }
  double T = std::max(std::fabs(c.glyphBottomRatio), 1.0) * 0.05 * H;
  if (out.height) T /= D;
  out.baseline = std::fabs(b - ref.baseline) < T;
}

bool breakSeen(ZylTextRecognizer& r) {
  if (r.aborted || vxedUsrBrk() == 1) r.aborted = true;
  return r.aborted;
}

bool contains(const std::vector<uint16_t>& codes, uint16_t code) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

void newWord(ZylTextRecognizer& r, std::vector<RecognizedWord>& words, const VxPdfCluster& c,
             const CharacterMetrics& m) {
  r.referenceHeight = m.height;
  RecognizedWord w;
  addClusterToWord(w, c, m.baseline, m.height);
  words.insert(words.begin(), std::move(w));
}

// Two runs of characters on one line are separate texts when the gap between them is wider
// than this many character heights.
constexpr double kWordReach = 2.5;

bool withinReach(const VxPdfCluster& c, const RecognizedWord& w, double height) {
  if (c.extents.isEmpty() || w.clusters.empty()) return true;
  const VxDbExtents& box = w.box;
  if (box.isEmpty()) return true;
  const double gap = kWordReach * std::max(w.charHeight, height);
  return c.extents.minPoint().x <= box.maxPoint().x + gap && c.extents.maxPoint().x >= box.minPoint().x - gap;
}

bool comparableHeights(double a, double b) {
  if (!(a > 0.0) || !(b > 0.0)) return true;
  return std::max(a, b) <= 2.5 * std::min(a, b);
}

}  // namespace

void addClusterToWord(RecognizedWord& word, const VxPdfCluster& cluster, double baseline, double charHeight) {
  word.clusters.push_back(cluster);
  word.box.addExt(cluster.extents);
  const double width = boxWidth(cluster.extents), height = boxHeight(cluster.extents);
  if (word.clusters.size() == 1) {
    word.baseline = baseline;
    word.charHeight = charHeight;
    word.heightRatio = cluster.glyphHeightRatio;
    word.aspectRatio = cluster.aspectRatio;
    word.refWidth = width;
    word.refHeight = height;
    return;
  }
  if (cluster.glyphHeightRatio > word.heightRatio) {
    word.charHeight = charHeight;
    word.heightRatio = cluster.glyphHeightRatio;
    word.baseline = baseline;
  }
  if (word.aspectRatio == -1.0 || width * height > word.refWidth * word.refHeight) {
    word.refWidth = width;
    word.refHeight = height;
    word.aspectRatio = cluster.aspectRatio;
  }
}

AdjacencyResult clusterAdjacencyTest(const VxPdfCluster& c, const RecognizedWord& w, double b, double h) {
  AdjacencyResult out;
  const double lo = std::min(c.extents.isEmpty() ? b : c.extents.minPoint().y, b);
  const double hi = std::max(b + h, c.extents.isEmpty() ? b + h : c.extents.maxPoint().y);
  out.overlap = lo <= w.baseline + w.charHeight && w.baseline <= hi;
  compareMetrics(c, b, h, {w.baseline, w.charHeight, w.heightRatio, w.aspectRatio, w.refWidth}, out);
  return out;
}

AdjacencyResult clusterBaselineTest(const ZylTextRecognizer& r, const VxPdfCluster& a, const VxPdfCluster& b,
                                    CharacterMetrics& aMetrics) {
  aMetrics = characterMetrics(a, r.referenceHeight);
  const CharacterMetrics bm = characterMetrics(b, r.referenceHeight);
  AdjacencyResult out;
  // b is the reference; the width ratio is b's width over a's.
  compareMetrics(a, aMetrics.baseline, aMetrics.height,
                 {bm.baseline, bm.height, b.glyphHeightRatio, b.aspectRatio, boxWidth(b.extents)}, out);
  return out;
}

bool groupClustersIntoWords(ZylTextRecognizer& r, std::vector<RecognizedWord>& words) {
  // Characters are taken from left to right (the walk runs from the end of the list), so that
  // a word grows along its line and a character far from every word starts its own; flat
  // characters (a dash) come last, once the words they sit in know their height.
  std::stable_sort(r.clusters.begin(), r.clusters.end(), [](const VxPdfCluster& a, const VxPdfCluster& b) {
    const bool aFlat = boxHeight(a.extents) == 0.0, bFlat = boxHeight(b.extents) == 0.0;
    if (aFlat != bFlat) return aFlat;
    const double ax = a.extents.isEmpty() ? 0.0 : a.extents.minPoint().x;
    const double bx = b.extents.isEmpty() ? 0.0 : b.extents.minPoint().x;
    return ax > bx;
  });
  for (size_t i = r.clusters.size(); i-- > 0;) {
    if (breakSeen(r)) return false;
    // The list itself changes only when cluster i leaves it at the end of its turn.
    VxPdfCluster& c = r.clusters[i];
    auto removeCluster = [&] { r.clusters.erase(r.clusters.begin() + static_cast<std::ptrdiff_t>(i)); };
    if (c.charCode == 0) {
      dissolveCluster(r, c);
      removeCluster();
      continue;
    }
    CharacterMetrics m = characterMetrics(c, r.referenceHeight);
    if (words.empty()) {
      newWord(r, words, c, m);
      removeCluster();
      continue;
    }
    bool compatible = false, added = false, restarted = false;
    for (size_t wi = 0; wi < words.size() && !added; ++wi) {
      if (breakSeen(r)) return false;
      RecognizedWord& w = words[wi];
      if (!withinReach(c, w, m.height)) continue;
      const AdjacencyResult t = clusterAdjacencyTest(c, w, m.baseline, m.height);
      if (!t.overlap && !t.baseline) continue;
      // A word of another order of height (a long stroke read as a character beside small
      // text, or a title over notes) neither takes the character nor turns it away.
      if (!comparableHeights(w.charHeight, m.height)) continue;
      compatible = true;
      if (t.fits()) {
        r.referenceHeight = m.height;
        addClusterToWord(w, c, m.baseline, m.height);
        added = true;
        break;
      }

      // Other glyphs for the character.
      {
        const VxPdfCluster saved = c;
        std::vector<uint16_t> excluded{c.charCode};
        for (int n = 0; n < kMaxOtherGlyphs; ++n) {
          identifyOneCluster(r, c, excluded, false);
          if (contains(excluded, c.charCode)) break;
          const CharacterMetrics m2 = characterMetrics(c, r.referenceHeight);
          if (clusterAdjacencyTest(c, w, m2.baseline, m2.height).fits()) {
            r.referenceHeight = m2.height;
            addClusterToWord(w, c, m2.baseline, m2.height);
            added = true;
            break;
          }
          excluded.push_back(c.charCode);
          c = saved;
        }
      }
      if (added) break;

      // Other glyphs for a word's only character.
      if (w.clusters.size() == 1) {
        VxPdfCluster f = w.clusters.front();
        const VxPdfCluster saved2 = f;
        std::vector<uint16_t> excluded2{f.charCode};
        for (int n = 0; n < kMaxOtherGlyphs; ++n) {
          identifyOneCluster(r, f, excluded2, false);
          if (contains(excluded2, f.charCode)) break;
          CharacterMetrics fm;
          if (clusterBaselineTest(r, f, c, fm).fits()) {
            w.clusters.clear();
            w.box = VxDbExtents();
            r.referenceHeight = m.height;
            addClusterToWord(w, f, fm.baseline, fm.height);
            addClusterToWord(w, c, m.baseline, m.height);
            added = true;
            break;
          }
          excluded2.push_back(f.charCode);
          f = saved2;
        }
        if (added) break;
        if (f.matchRing > c.matchRing) {
          dissolveWord(r, w);
          words.erase(words.begin() + static_cast<std::ptrdiff_t>(wi));
          newWord(r, words, c, m);
          restarted = true;
          break;
        }
      }

      // A taller character on the word's baseline starts its own word.
      if (t.baseline && !t.height && w.charHeight * 1.07 < m.height && m.height < w.charHeight * 3.0) {
        dissolveWord(r, w);
        words.erase(words.begin() + static_cast<std::ptrdiff_t>(wi));
        newWord(r, words, c, m);
        restarted = true;
        break;
      }
    }
    if (restarted || added) {
      removeCluster();
    } else if (!compatible) {
      newWord(r, words, c, m);
      removeCluster();
    } else {
      dissolveCluster(r, c);
      removeCluster();
    }
  }
  return !words.empty();
}
