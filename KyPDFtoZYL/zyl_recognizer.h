// The shared state of text recognition: the per-font recognition context, character candidates
// (clusters of curves) with their bit signatures, recognised words and the regions a selection
// is cut into, plus the extents rule every recognition step measures entities with.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "db/vxdb_entity.h"
#include "ge/vxge_extents.h"
#include "zyl_file.h"

class VxDbDatabase;

// A bit picture of a cluster or a glyph: a 16 x 16 grid over `extents` (kind 1), or 32 cells
// along x (kind 2, column) or y (kind 3, row) in the low bits of word 0. Kind 0: not built.
struct GlyphSignature {
  uint64_t bits[4] = {0, 0, 0, 0};
  VxDbExtents extents;
  uint32_t kind = 0;
};

// The glyph templates of one font cache drawing, by character code.
using GlyphSet = std::map<uint16_t, GlyphSignature>;

// Per-font record of the font cache drawing opened for a recognizer; the record owns the
// drawing.
struct ZylFontCacheRecord {
  VxString bigFontName;
  VxString fontName;
  VxString cacheDrawingPath;
  std::unique_ptr<VxDbDatabase> cacheDrawing;
  ~ZylFontCacheRecord();
};

// The last non-zero character height derived by VxPdfCluster::setCharacter. One recognition
// runs at a time, so one process-wide value serves; the run resets it before each font.
extern double lastCharacterHeight;

// A character candidate: curves lying close together, and once identified, the character
// they draw with its cell (baseline to top of the font's tallest glyph).
class VxPdfCluster {
public:
  VxPdfCluster();
  virtual ~VxPdfCluster();
  // A copy is made through the assignment below: a recognised cluster's cell is recomputed
  // from its font (and lastCharacterHeight updated).
  VxPdfCluster(const VxPdfCluster& other);
  // Copies ids, font and extents, then calls setCharacter with the source's code and values
  // (with code 0 only the code is copied), then copies the signature.
  VxPdfCluster& operator=(const VxPdfCluster& other);
  // A move keeps every value as it stands (nothing is recomputed).
  VxPdfCluster(VxPdfCluster&& other) noexcept = default;
  VxPdfCluster& operator=(VxPdfCluster&& other) noexcept = default;

  // Records the identification and derives cellExtents from the font's metrics. Code 0 only
  // clears the code. `font` must be set before a non-zero code is given; without a font the
  // cell stays as it was.
  void setCharacter(uint16_t code, double aspect, double heightRatio, double bottomRatio, uint32_t ring);

  std::vector<VxDbObjectId> entityIds;
  uint16_t charCode = 0;
  const VxDbZylFile* font = nullptr;
  VxDbExtents extents;
  VxDbExtents cellExtents;
  double aspectRatio = -1.0;
  double glyphHeightRatio = 0.0;
  double glyphBottomRatio = 0.0;
  std::unique_ptr<GlyphSignature> signature;
  uint32_t matchRing = 0;
};

// A run of characters on one baseline. baseline, charHeight and heightRatio come from the
// character with the largest glyph height ratio; aspectRatio, refWidth and refHeight from the
// one with the largest extents area.
struct RecognizedWord {
  std::vector<VxPdfCluster> clusters;
  double baseline = 0.0;
  double charHeight = 0.0;
  double aspectRatio = -1.0;
  double heightRatio = 0.0;
  double refWidth = 0.0;
  double refHeight = 0.0;
  // The union of the clusters' extents, kept by addClusterToWord.
  VxDbExtents box;
};

// An independent part of the selection: curves whose grown boxes touch.
struct TextRegion {
  std::vector<VxDbObjectId> entityIds;
  VxDbExtents extents;
  double largestSize = 0.0;
};

// The recognition context of one candidate font over one region.
class ZylTextRecognizer {
public:
  ZylTextRecognizer();
  ~ZylTextRecognizer();
  ZylTextRecognizer(const ZylTextRecognizer&) = delete;
  ZylTextRecognizer& operator=(const ZylTextRecognizer&) = delete;

  std::vector<VxDbObjectId> entityIds;
  std::vector<VxPdfCluster> clusters;
  std::vector<VxDbObjectId> eraseIds;
  double referenceHeight = 0.0;
  double meanCharGap = -1.0;
  std::vector<RecognizedWord> words;
  std::unique_ptr<VxDbZylFile> font;
  const GlyphSet* glyphSet = nullptr;
  bool calibrating = false;
  bool committing = false;
  bool aborted = false;
  std::unique_ptr<ZylFontCacheRecord> fontCacheRecord;
  int32_t regionEntityCount = 0;
  double threshold = 0.0;
  std::vector<VxDbObjectId> createdIds;
  bool useCurrentLayer = false;
  bool boldFont = false;
  // The share of the region's text curves the commit pass converted (see matchAndCreateText).
  double textRate = 0.0;
  // How far the converted characters are from the font's glyphs, per character: the match
  // ring plus ten times the spread of the proportions within each word (0 for text drawn with
  // the font).
  double meanMatchRing = 0.0;
};

// Baseline and character height of an identified cluster; `fallbackHeight` stands in for a
// cluster of height 0.
struct CharacterMetrics {
  double baseline = 0.0;
  double height = 0.0;
};
CharacterMetrics characterMetrics(const VxPdfCluster& cluster, double fallbackHeight);

// True when the UCS axes differ from the world axes (the origin is not compared).
bool isUcsRotated(const VxGeMatrix3d& ucs);
// Adds the entity's extents to box: in UCS coordinates unless `world`; splines by their
// polyline approximation. Afterwards a box more than 100 times higher than wide is made
// zero-wide at its right side, and then one more than 100 times wider than high zero-high at
// its top.
void addEntityExtents(const VxDbEntity* entity, VxDbExtents& box, bool world);

// Box helpers of the recognition: grow x and y by their own amounts on both sides (an empty
// box stays empty), and closed-interval overlap in x and y.
void growBox(VxDbExtents& box, double gx, double gy);
bool boxesOverlap2d(const VxDbExtents& a, const VxDbExtents& b);
inline double boxWidth(const VxDbExtents& b) {
  return b.isEmpty() ? 0.0 : b.maxPoint().x - b.minPoint().x;
}
inline double boxHeight(const VxDbExtents& b) {
  return b.isEmpty() ? 0.0 : b.maxPoint().y - b.minPoint().y;
}

// Give a cluster's curves back to the recognizer's entityIds (last id first).
void dissolveCluster(ZylTextRecognizer& r, const VxPdfCluster& cluster);
// Dissolves the word's clusters from the last to the first, emptying the word.
void dissolveWord(ZylTextRecognizer& r, RecognizedWord& word);
// Dissolves every cluster of the recognizer; `clusters` ends empty.
void dissolveAllClusters(ZylTextRecognizer& r);
