// Clustering of a region's curves into character candidates and merging of recognised
// characters with what overlaps their cells.
#include "KyPDFtoZYL/zyl_clustering.h"

#include <algorithm>

#include "KyPDFtoZYL/zyl_glyph_geometry.h"
#include "KyPDFtoZYL/zyl_identify.h"
#include "KyPDFtoZYL/zyl_signature.h"
#include "db/vxdb_entity.h"
#include "ed/vxed_output.h"

namespace {

bool breakSeen(ZylTextRecognizer& r) {
  if (r.aborted || vxedUsrBrk() == 1)
    r.aborted = true;
  return r.aborted;
}

bool isMemberOfAnyCluster(const ZylTextRecognizer& r, const VxDbObjectId& id) {
  for (const VxPdfCluster& c : r.clusters)
    if (std::find(c.entityIds.begin(), c.entityIds.end(), id) != c.entityIds.end())
      return true;
  return false;
}

VxDbExtents grown(const VxDbExtents& box, double d) {
  VxDbExtents b = box;
  growBox(b, d, d);
  return b;
}

}  // namespace

void addClusterOfEntities(ZylTextRecognizer& r, const std::vector<VxDbObjectId>& ids, const VxDbExtents& extents) {
  VxPdfCluster cluster;
  cluster.entityIds = ids;
  cluster.extents = extents;
  r.clusters.insert(r.clusters.begin(), std::move(cluster));
}

void mergeClusters(ZylTextRecognizer& r, size_t i, size_t j) {
  if (i == j || i >= r.clusters.size() || j >= r.clusters.size())
    return;
  VxPdfCluster& into = r.clusters[i];
  const VxPdfCluster& from = r.clusters[j];
  into.entityIds.insert(into.entityIds.end(), from.entityIds.begin(), from.entityIds.end());
  into.extents.addExt(from.extents);
  r.clusters.erase(r.clusters.begin() + static_cast<std::ptrdiff_t>(j));
}

void clusterSelectedEntities(ZylTextRecognizer& r) {
  if (r.entityIds.empty())
    return;
  std::vector<VxDbObjectId> placed;
  const std::vector<VxDbObjectId> ids = r.entityIds;
  for (const VxDbObjectId& id : ids) {
    if (breakSeen(r))
      return;
    VxDbObjectPointer<VxDbEntity> ent(id, VxDb::kForRead);
    if (!ent)
      continue;
    VxDbExtents e;
    addEntityExtents(ent.get(), e, false);
    const double d = e.diagonal() / 60.0;
    VxDbExtents b = e;
    if (r.calibrating)
      growBox(b, d, d);
    else
      growBox(b, r.meanCharGap == -1.0 ? d : 0.55 * r.meanCharGap, 0.5 * r.referenceHeight);

    long joined = -1;
    for (size_t j = 0; j < r.clusters.size();) {
      if (r.clusters[j].charCode != 0) {
        ++j;
        continue;
      }
      if (breakSeen(r))
        return;
      const VxDbExtents c = grown(r.clusters[j].extents, d);
      if (!boxesOverlap2d(b, c)) {
        ++j;
        continue;
      }
      if (joined < 0) {
        joined = static_cast<long>(j);
        r.clusters[j].extents.addExt(e);
        r.clusters[j].entityIds.push_back(id);
        placed.push_back(id);
        b.addExt(c);
        ++j;
      } else {
        // The next cluster moves into position j.
        mergeClusters(r, static_cast<size_t>(joined), j);
        b.addExt(c);
      }
    }

    if (joined < 0) {
      if (!isMemberOfAnyCluster(r, id))
        addClusterOfEntities(r, {id}, e);
      placed.push_back(id);
    } else if (joined >= 1) {
      VxDbExtents c0 = grown(r.clusters[static_cast<size_t>(joined)].extents, d);
      for (long j = 0; j < joined; ++j) {
        const VxDbExtents c = grown(r.clusters[static_cast<size_t>(j)].extents, d);
        if (!boxesOverlap2d(c0, c))
          continue;
        mergeClusters(r, static_cast<size_t>(joined), static_cast<size_t>(j));
        --joined;
        --j;
        c0.addExt(c);
      }
    }
  }
  for (const VxDbObjectId& id : placed) {
    auto it = std::find(r.entityIds.begin(), r.entityIds.end(), id);
    if (it != r.entityIds.end())
      r.entityIds.erase(it);
  }
}

void tryMergeGroup(ZylTextRecognizer& r, const std::vector<size_t>& group) {
  if (group.size() < 2)
    return;
  for (size_t index : group)
    if (index >= r.clusters.size())
      return;
  VxPdfCluster merged = r.clusters[group[0]];
  for (size_t k = 1; k < group.size(); ++k) {
    const auto& ids = r.clusters[group[k]].entityIds;
    merged.entityIds.insert(merged.entityIds.end(), ids.begin(), ids.end());
  }
  clusterSignature(merged);
  const std::vector<uint16_t> excluded{merged.charCode};
  identifyOneCluster(r, merged, excluded, true);
  if (merged.charCode == excluded.front())
    return;
  std::vector<size_t> order = group;
  std::sort(order.begin(), order.end(), std::greater<size_t>());
  order.erase(std::unique(order.begin(), order.end()), order.end());
  for (size_t index : order)
    r.clusters.erase(r.clusters.begin() + static_cast<std::ptrdiff_t>(index));
  r.clusters.insert(r.clusters.begin(), std::move(merged));
}

void groupRecognizedClusters(ZylTextRecognizer& r) {
  std::vector<std::vector<size_t>> tried;
  for (size_t i = 0; i < r.clusters.size();) {
    if (breakSeen(r))
      return;
    std::vector<size_t> g{i};
    const VxPdfCluster& ci = r.clusters[i];
    if (ci.charCode == 0) {
      ++i;
      continue;
    }
    VxDbExtents box = ci.cellExtents;
    if (ci.charCode == 0x27 && ci.font && ci.font->above != 0 && !box.isEmpty()) {
      // An apostrophe's cell reaches to the next character's start, so that a second one
      // next to it is found.
      ZylGlyphGeometry glyph;
      glyph.build(ci.font->above, *ci.font, ci.charCode, false);
      const double ink = glyph.extents.isEmpty() ? 0.0 : glyph.extents.maxPoint().x - glyph.extents.minPoint().x;
      const double h = characterMetrics(ci, r.referenceHeight).height;
      const double aspect = ci.aspectRatio == -1.0 ? 1.0 : ci.aspectRatio;
      const double a = (glyph.pen.x - ink) * h * aspect * 1.1 / ci.font->above;
      VxGePoint3d lo = box.minPoint(), hi = box.maxPoint();
      if (a > 0)
        hi.x += a;
      else
        lo.x += a;
      box = VxDbExtents(lo, hi);
    }
    for (size_t j = 0; j < r.clusters.size(); ++j)
      if (j != i && boxesOverlap2d(r.clusters[j].extents, box))
        g.push_back(j);
    if (g.size() == 1 || std::find(tried.begin(), tried.end(), g) != tried.end()) {
      ++i;
      continue;
    }
    tryMergeGroup(r, g);
    tried.push_back(std::move(g));
    i = 0;
  }
}
