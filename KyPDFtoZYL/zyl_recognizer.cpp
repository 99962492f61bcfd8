// Recognition context, clusters and their character cells, the extents rule of the text
// recognition, and giving clusters' curves back to the recognizer.
#include "zyl_recognizer.h"

#include <cmath>

#include "db/vxdb_curves.h"
#include "db/vxdb_database.h"
#include "ed/vxed_view.h"
#include "zyl_glyph_geometry.h"

// Starts at zero, which setCharacter reads as "no height known yet". Copying a recognised cluster
// goes through setCharacter as well, so copies move this value too.
double lastCharacterHeight = 0.0;

ZylFontCacheRecord::~ZylFontCacheRecord() = default;

ZylTextRecognizer::ZylTextRecognizer() = default;
ZylTextRecognizer::~ZylTextRecognizer() = default;

VxPdfCluster::VxPdfCluster() : signature(std::make_unique<GlyphSignature>()) {}
VxPdfCluster::~VxPdfCluster() = default;

VxPdfCluster::VxPdfCluster(const VxPdfCluster& other) : VxPdfCluster() {
  *this = other;
}

VxPdfCluster& VxPdfCluster::operator=(const VxPdfCluster& other) {
  if (this == &other) return *this;
  entityIds = other.entityIds;
  font = other.font;
  extents = other.extents;
  // Runs after font and extents are assigned because setCharacter reads both to rebuild the cell.
  setCharacter(other.charCode, other.aspectRatio, other.glyphHeightRatio, other.glyphBottomRatio,
               other.matchRing);
  // A moved-from cluster has lost its signature, so one is allocated before the contents are
  // copied into it. Each cluster owns its own signature.
  if (!signature) signature = std::make_unique<GlyphSignature>();
  if (other.signature)
    *signature = *other.signature;
  else
    *signature = GlyphSignature();
  return *this;
}

// Works back from the ink box to the font's baseline and character height, then to the cell. For
// ink from y 8 to 15, bottom ratio -0.2 and height ratio 0.7, the baseline is 8 + 1.4 = 9.4 and
// the height 7 / 0.7 = 10.
void VxPdfCluster::setCharacter(uint16_t code, double aspect, double heightRatio, double bottomRatio,
                                uint32_t ring) {
  charCode = code;
  if (code == 0) return;
  aspectRatio = aspect;
  glyphHeightRatio = heightRatio;
  glyphBottomRatio = bottomRatio;
  matchRing = ring;

  const double h = boxHeight(extents);
  const double w = boxWidth(extents);
  double hh = h;
  // A flat stroke has no height of its own and borrows the previous character's, so the result
  // depends on the order in which clusters are identified or copied.
  if (h == 0.0 && lastCharacterHeight != 0.0) hh = lastCharacterHeight;
  double baseline = extents.isEmpty() ? 0.0 : extents.minPoint().y;
  // Must precede the division below: the bottom ratio applies to the ink height, not to the full
  // character height.
  if (glyphBottomRatio != 0.0) baseline -= hh * glyphBottomRatio;
  if (glyphHeightRatio > 0.0) hh /= glyphHeightRatio;
  // Updated before the font check, so a cluster without a font still passes its height on.
  if (hh != 0.0) lastCharacterHeight = hh;

  if (!font || extents.isEmpty()) return;
  const ZylGlyphMetrics& glyph = glyphMetricsAtAbove(*font, code);
  double gw = 0.0, gh = 0.0;
  if (!glyph.extents.isEmpty()) {
    gw = glyph.extents.maxPoint().x - glyph.extents.minPoint().x;
    gh = glyph.extents.maxPoint().y - glyph.extents.minPoint().y;
  }
  // A glyph without ink (a blank) has neither height nor width: its cell is the cluster's own
  // span on the baseline rather than a division by zero.
  double scale = 0.0;
  // Drawing units per font unit, taken from the width when the glyph is flat. A cluster 5 wide for
  // a glyph 500 wide gives 0.01; with below 200 and maxTop 800 the cell then runs from baseline -
  // 2 to baseline + 8.
  if (gh != 0.0)
    scale = h / gh;
  else if (gw != 0.0)
    scale = w / gw;
  cellExtents = VxDbExtents(VxGePoint3d(extents.minPoint().x, baseline - scale * font->below, 0),
                            VxGePoint3d(extents.maxPoint().x, baseline + scale * font->maxTop, 0));
}

// Same arithmetic as setCharacter, but the caller supplies the substitute height and
// lastCharacterHeight is neither read nor changed.
CharacterMetrics characterMetrics(const VxPdfCluster& cluster, double fallbackHeight) {
  CharacterMetrics m;
  double h = boxHeight(cluster.extents);
  if (h == 0.0) h = fallbackHeight;
  m.baseline = cluster.extents.isEmpty() ? 0.0 : cluster.extents.minPoint().y;
  if (cluster.glyphBottomRatio != 0.0) m.baseline -= h * cluster.glyphBottomRatio;
  m.height = cluster.glyphHeightRatio > 0.0 ? h / cluster.glyphHeightRatio : h;
  return m;
}

bool isUcsRotated(const VxGeMatrix3d& ucs) {
  const VxGeVector3d x = ucs * VxGeVector3d::kXAxis;
  const VxGeVector3d y = ucs * VxGeVector3d::kYAxis;
  const VxGeVector3d z = ucs * VxGeVector3d::kZAxis;
  return !x.isEqualTo(VxGeVector3d::kXAxis) || !y.isEqualTo(VxGeVector3d::kYAxis) ||
         !z.isEqualTo(VxGeVector3d::kZAxis);
}

void addEntityExtents(const VxDbEntity* entity, VxDbExtents& box, bool world) {
  if (!entity) return;
  // Declared at function level because ent may point into it until the extents are taken.
  std::unique_ptr<VxDbEntity> transformed;
  const VxDbEntity* ent = entity;
  if (!world) {
    VxGeMatrix3d ucs;
    vxdbUcsMatrix(ucs);
    if (isUcsRotated(ucs) && entity->getTransformedCopy(ucs.inverse(), transformed) == Vexo::eOk &&
        transformed)
      ent = transformed.get();
  }
  VxDbExtents ext;
  if (const VxDbSpline* spline = VxDbSpline::cast(ent)) {
    std::unique_ptr<VxDbPolyline> polyline;
    if (spline->toPolyline(polyline, 10, false, 10000) == Vexo::eOk && polyline &&
        polyline->getGeomExtents(ext) == Vexo::eOk)
      box.addExt(ext);
  } else if (ent->getGeomExtents(ext) == Vexo::eOk) {
    box.addExt(ext);
  }
  // Thin boxes collapse onto a line so that a nearly straight stroke measures as one. An
  // empty box has nothing to collapse.
  if (box.isEmpty()) return;
  VxGePoint3d lo = box.minPoint(), hi = box.maxPoint();
  // Applies to the whole accumulated box, not just this entity. A box 0.05 wide and 10 high
  // collapses, since 10 / 100 exceeds 0.05. The exact zero that results is what later tests for
  // flat boxes rely on.
  if ((hi.y - lo.y) / 100.0 > (hi.x - lo.x)) lo.x = hi.x;
  if ((hi.x - lo.x) / 100.0 > (hi.y - lo.y)) lo.y = hi.y;
  box = VxDbExtents(lo, hi);
}

void growBox(VxDbExtents& box, double gx, double gy) {
  if (box.isEmpty()) return;
  const VxGePoint3d lo = box.minPoint(), hi = box.maxPoint();
  box = VxDbExtents(VxGePoint3d(lo.x - gx, lo.y - gy, lo.z), VxGePoint3d(hi.x + gx, hi.y + gy, hi.z));
}

bool boxesOverlap2d(const VxDbExtents& a, const VxDbExtents& b) {
  if (a.isEmpty() || b.isEmpty()) return false;
  // Comparing with <= lets collapsed boxes of zero width or height still overlap others.
  return a.minPoint().x <= b.maxPoint().x && b.minPoint().x <= a.maxPoint().x &&
         a.minPoint().y <= b.maxPoint().y && b.minPoint().y <= a.maxPoint().y;
}

void dissolveCluster(ZylTextRecognizer& r, const VxPdfCluster& cluster) {
  // The cluster keeps its ids, so the caller has to drop it afterwards or the same curves would be
  // held twice.
  for (auto it = cluster.entityIds.rbegin(); it != cluster.entityIds.rend(); ++it) r.entityIds.push_back(*it);
}

void dissolveWord(ZylTextRecognizer& r, RecognizedWord& word) {
  // Only the cluster list is emptied; the word's baseline, box and other measures keep their
  // values.
  while (!word.clusters.empty()) {
    dissolveCluster(r, word.clusters.back());
    word.clusters.pop_back();
  }
}

void dissolveAllClusters(ZylTextRecognizer& r) {
  // Clusters {1, 2} and {3} come back as 3, 2, 1.
  while (!r.clusters.empty()) {
    dissolveCluster(r, r.clusters.back());
    r.clusters.pop_back();
  }
}
