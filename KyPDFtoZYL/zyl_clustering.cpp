// Clustering of a region's curves into character candidates and merging of recognised
// characters with what overlaps their cells.
#include "zyl_clustering.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <unordered_set>

#include "db/vxdb_entity.h"
#include "ed/vxed_output.h"
#include "zyl_box_index.h"
#include "zyl_glyph_geometry.h"
#include "zyl_identify.h"
#include "zyl_signature.h"

namespace {

// A curve or cluster whose box diagonal is at most this share of the text height is a small
// piece of a character (a dot, a comma, an apostrophe).
constexpr double kPieceSize = 0.4;
// The worst match ring at which a piece and an unrecognised cluster are taken as one glyph.
constexpr uint32_t kLooseRing = 2;

bool breakSeen(ZylTextRecognizer& r) {
  if (r.aborted || vxedUsrBrk() == 1) r.aborted = true;
  return r.aborted;
}

}  // namespace

void addClusterOfEntities(ZylTextRecognizer& r, const std::vector<VxDbObjectId>& ids,
                          const VxDbExtents& extents) {
  VxPdfCluster cluster;
  cluster.entityIds = ids;
  cluster.extents = extents;
  r.clusters.insert(r.clusters.begin(), std::move(cluster));
}

void mergeClusters(ZylTextRecognizer& r, size_t i, size_t j) {
  if (i == j || i >= r.clusters.size() || j >= r.clusters.size()) return;
  VxPdfCluster& into = r.clusters[i];
  const VxPdfCluster& from = r.clusters[j];
  into.entityIds.insert(into.entityIds.end(), from.entityIds.begin(), from.entityIds.end());
  into.extents.addExt(from.extents);
  r.clusters.erase(r.clusters.begin() + static_cast<std::ptrdiff_t>(j));
}

void clusterSelectedEntities(ZylTextRecognizer& r) {
  if (r.entityIds.empty()) return;
  const std::vector<VxDbObjectId> ids = r.entityIds;
  // The curves' boxes first: they also size the grid the clusters are found in.
  std::vector<std::optional<VxDbExtents>> boxes(ids.size());
  std::vector<double> sizes;
  for (size_t k = 0; k < ids.size(); ++k) {
    if (breakSeen(r)) return;
    VxDbObjectPointer<VxDbEntity> ent(ids[k], VxDb::kForRead);
    if (!ent) continue;
    VxDbExtents e;
    addEntityExtents(ent.get(), e, false);
    boxes[k] = e;
    if (!e.isEmpty()) sizes.push_back(std::max(boxWidth(e), boxHeight(e)));
  }
  double cell = 1.0;
  if (!sizes.empty()) {
    std::nth_element(sizes.begin(), sizes.begin() + static_cast<std::ptrdiff_t>(sizes.size() / 2),
                     sizes.end());
    cell = std::max(2.0 * sizes[sizes.size() / 2], r.referenceHeight);
  }

  // Clusters live in slots: those the recognizer had, then the new ones. Only unrecognised
  // clusters are in the grid, by their extents.
  std::vector<VxPdfCluster> slots = std::move(r.clusters);
  r.clusters.clear();
  const size_t before = slots.size();
  std::vector<bool> alive(slots.size(), true);
  ZylBoxIndex index(cell);
  std::unordered_set<VxDbObjectId> members;
  for (size_t k = 0; k < slots.size(); ++k) {
    members.insert(slots[k].entityIds.begin(), slots[k].entityIds.end());
    if (slots[k].charCode == 0) index.insert(k, slots[k].extents);
  }

  // The tallest a cluster may grow outside calibration: a character cell of the reference
  // height (with a little room), when the font gives the cell.
  double maxHeight = 0.0;
  if (!r.calibrating && r.referenceHeight > 0.0 && r.font && r.font->above > 0)
    maxHeight = 1.1 * r.referenceHeight * (double(r.font->above) + std::max<int16_t>(r.font->below, 0)) /
                r.font->above;
  const double pieceSize = maxHeight > 0.0 ? kPieceSize * r.referenceHeight : 0.0;
  std::unordered_set<VxDbObjectId> placed;
  std::vector<size_t> near;
  for (size_t k = 0; k < ids.size(); ++k) {
    if (breakSeen(r)) return;
    if (!boxes[k]) continue;
    const VxDbObjectId& id = ids[k];
    const VxDbExtents& e = *boxes[k];
    const double d = e.diagonal() / 60.0;
    const double touch = std::max(2.0 * d, 0.01 * r.referenceHeight);
    VxDbExtents b = e;
    if (r.calibrating)
      growBox(b, d, d);
    else if (pieceSize > 0.0)
      growBox(b, touch, touch);
    else
      growBox(b, r.meanCharGap == -1.0 ? d : 0.55 * r.meanCharGap, 0.5 * r.referenceHeight);

    // The curve joins the nearest cluster its grown box reaches (a cluster reaches by the
    // curve's own growth d); every further cluster reached, also through the clusters taken
    // in, merges into that one. Once the text's height is known, no cluster grows taller
    // than a character cell: a stroke does not reach into the line above or below.
    auto fitsCell = [&](const VxDbExtents& a, const VxDbExtents& c) {
      if (!(maxHeight > 0.0)) return true;
      VxDbExtents u = a;
      u.addExt(c);
      return boxHeight(u) <= maxHeight;
    };
    auto gapTo = [&e](const VxDbExtents& c) {
      const double gx = std::max({0.0, c.minPoint().x - e.maxPoint().x, e.minPoint().x - c.maxPoint().x});
      const double gy = std::max({0.0, c.minPoint().y - e.maxPoint().y, e.minPoint().y - c.maxPoint().y});
      return std::hypot(gx, gy);
    };
    // Once the text's height is known, a curve first joins only what it touches, so that the
    // strokes of one character come together whatever their order (a T's bar with its stem
    // rather than with the descender above it); the clusters near each other merge after.
    auto mayJoin = [&](const VxDbExtents& c) { return !(pieceSize > 0.0) || gapTo(c) <= touch; };
    long joined = -1;
    {
      VxDbExtents probe = b;
      growBox(probe, d, d);
      index.query(probe, near);
      double best = 0.0;
      for (size_t j : near) {
        if (!fitsCell(slots[j].extents, e) || !mayJoin(slots[j].extents)) continue;
        const double gap = gapTo(slots[j].extents);
        if (joined < 0 || gap < best) {
          joined = static_cast<long>(j);
          best = gap;
        }
      }
      if (joined >= 0) {
        VxPdfCluster& into = slots[static_cast<size_t>(joined)];
        VxDbExtents c = into.extents;
        growBox(c, d, d);
        b.addExt(c);
        into.extents.addExt(e);
        into.entityIds.push_back(id);
        members.insert(id);
        index.update(static_cast<size_t>(joined), into.extents);
      }
    }
    for (bool grew = joined >= 0; grew;) {
      grew = false;
      VxDbExtents probe = b;
      growBox(probe, d, d);
      index.query(probe, near);
      for (size_t j : near) {
        VxPdfCluster& into = slots[static_cast<size_t>(joined)];
        if (static_cast<long>(j) == joined || !fitsCell(into.extents, slots[j].extents) ||
            !mayJoin(slots[j].extents))
          continue;
        VxDbExtents c = slots[j].extents;
        growBox(c, d, d);
        into.entityIds.insert(into.entityIds.end(), slots[j].entityIds.begin(), slots[j].entityIds.end());
        into.extents.addExt(slots[j].extents);
        alive[j] = false;
        index.remove(j);
        b.addExt(c);
        grew = true;
      }
      index.update(static_cast<size_t>(joined), slots[static_cast<size_t>(joined)].extents);
    }
    if (joined < 0 && !members.count(id)) {
      VxPdfCluster cluster;
      cluster.entityIds = {id};
      cluster.extents = e;
      slots.push_back(std::move(cluster));
      alive.push_back(true);
      index.insert(slots.size() - 1, e);
      members.insert(id);
    }
    placed.insert(id);
  }

  // Clusters near each other merge, the largest first, each with those its grown box reaches
  // (by the growth of a pass outside calibration) that still fit a character cell with it. A small
  // piece (the dot of an i, a comma) is not merged here: a dot lies as near the line above as
  // the stem below it, so the matcher decides what it belongs to.
  if (pieceSize > 0.0) {
    std::vector<size_t> order;
    for (size_t k = before; k < slots.size(); ++k)
      if (alive[k] && slots[k].extents.diagonal() > pieceSize) order.push_back(k);
    std::stable_sort(order.begin(), order.end(), [&slots](size_t a, size_t b) {
      return slots[a].extents.diagonal() > slots[b].extents.diagonal();
    });
    const double gx = r.meanCharGap == -1.0 ? 0.0 : 0.55 * r.meanCharGap;
    const double gy = 0.5 * r.referenceHeight;
    for (size_t x : order) {
      if (breakSeen(r)) return;
      if (!alive[x]) continue;
      for (bool grew = true; grew;) {
        grew = false;
        VxPdfCluster& into = slots[x];
        const double d = into.extents.diagonal() / 60.0;
        VxDbExtents probe = into.extents;
        growBox(probe, gx + 2.0 * d, gy + 2.0 * d);
        index.query(probe, near);
        for (size_t j : near) {
          if (j == x || !alive[j] || slots[j].extents.diagonal() <= pieceSize) continue;
          VxDbExtents u = slots[x].extents;
          u.addExt(slots[j].extents);
          if (boxHeight(u) > maxHeight) continue;
          slots[x].entityIds.insert(slots[x].entityIds.end(), slots[j].entityIds.begin(),
                                    slots[j].entityIds.end());
          slots[x].extents = u;
          alive[j] = false;
          index.remove(j);
          grew = true;
        }
        index.update(x, slots[x].extents);
      }
    }
  }

  // New clusters first (the newest at the front), then those the recognizer had.
  r.clusters.reserve(slots.size());
  for (size_t k = slots.size(); k-- > before;)
    if (alive[k]) r.clusters.push_back(std::move(slots[k]));
  for (size_t k = 0; k < before; ++k)
    if (alive[k]) r.clusters.push_back(std::move(slots[k]));
  std::vector<VxDbObjectId> left;
  for (const VxDbObjectId& id : r.entityIds)
    if (!placed.count(id)) left.push_back(id);
  r.entityIds.swap(left);
}

namespace {

// A merged shape is no taller a character than the tallest of its recognised members (or the
// text around it): pieces of one glyph never make a taller one, while a character of the line
// above joined to one of this line (a p over a 0) may match a tall glyph (an 8).
constexpr double kMergedHeightLimit = 1.25;

// The curves of the group's clusters as one cluster, identified as a glyph other than the first
// cluster's; false (nothing usable) when no other glyph matches or the glyph would be too tall.
bool mergedGlyph(const ZylTextRecognizer& r, const std::vector<VxPdfCluster>& clusters,
                 const std::vector<size_t>& group, VxPdfCluster& merged) {
  merged = clusters[group[0]];
  double tallest = r.referenceHeight;
  for (size_t k = 0; k < group.size(); ++k) {
    const VxPdfCluster& member = clusters[group[k]];
    if (member.charCode != 0) tallest = std::max(tallest, characterMetrics(member, r.referenceHeight).height);
    if (k > 0)
      merged.entityIds.insert(merged.entityIds.end(), member.entityIds.begin(), member.entityIds.end());
  }
  if (!merged.font) merged.font = r.font.get();
  clusterSignature(merged);
  const std::vector<uint16_t> excluded{merged.charCode};
  identifyOneCluster(r, merged, excluded, true);
  if (merged.charCode == excluded.front()) return false;
  return !(tallest > 0.0) ||
         characterMetrics(merged, r.referenceHeight).height <= kMergedHeightLimit * tallest;
}

}  // namespace

void tryMergeGroup(ZylTextRecognizer& r, const std::vector<size_t>& group) {
  if (group.size() < 2) return;
  for (size_t index : group)
    if (index >= r.clusters.size()) return;
  VxPdfCluster merged;
  if (!mergedGlyph(r, r.clusters, group, merged)) return;
  std::vector<size_t> order = group;
  std::sort(order.begin(), order.end(), std::greater<size_t>());
  order.erase(std::unique(order.begin(), order.end()), order.end());
  for (size_t index : order) r.clusters.erase(r.clusters.begin() + static_cast<std::ptrdiff_t>(index));
  r.clusters.insert(r.clusters.begin(), std::move(merged));
}

namespace {

// The box a recognised character looks for its companions in: its cell, and for an apostrophe
// the cell stretched to where the next character would start.
VxDbExtents companionBox(const ZylTextRecognizer& r, const VxPdfCluster& ci) {
  VxDbExtents box = ci.cellExtents;
  if (ci.charCode == 0x27 && ci.font && ci.font->above != 0 && !box.isEmpty()) {
    // An apostrophe's cell reaches to the next character's start, so that a second one
    // next to it is found.
    const ZylGlyphMetrics& glyph = glyphMetricsAtAbove(*ci.font, ci.charCode);
    const double ink =
        glyph.extents.isEmpty() ? 0.0 : glyph.extents.maxPoint().x - glyph.extents.minPoint().x;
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
  return box;
}

}  // namespace

void groupRecognizedClusters(ZylTextRecognizer& r) {
  // Each recognised character is offered once with what overlaps its cell; a merge that makes
  // another glyph replaces its members, and only the characters around it are offered again.
  // Clusters live in slots (a merged one takes a new slot) indexed by their extents.
  std::vector<VxPdfCluster> slots = std::move(r.clusters);
  r.clusters.clear();
  const size_t original = slots.size();
  std::vector<bool> alive(slots.size(), true);
  double pitch = 0.0;
  for (const VxPdfCluster& c : slots) pitch = std::max(pitch, boxHeight(c.cellExtents));
  ZylBoxIndex index(pitch > 0.0 ? pitch : 1.0);
  for (size_t k = 0; k < slots.size(); ++k) index.insert(k, slots[k].extents);

  std::vector<size_t> work;
  for (size_t k = slots.size(); k-- > 0;)
    if (slots[k].charCode != 0) work.push_back(k);  // taken from the back: slot 0 first
  std::set<std::vector<size_t>> tried;
  std::vector<size_t> near, around;
  std::vector<size_t> mergedSlots;  // newest last
  while (!work.empty()) {
    if (breakSeen(r)) break;
    const size_t i = work.back();
    work.pop_back();
    if (!alive[i] || slots[i].charCode == 0) continue;
    index.query(companionBox(r, slots[i]), near);
    std::vector<size_t> g{i};
    for (size_t j : near)
      if (j != i) g.push_back(j);
    if (g.size() == 1 || !tried.insert(g).second) continue;

    VxPdfCluster merged;
    if (!mergedGlyph(r, slots, g, merged)) continue;

    VxDbExtents reach = merged.extents;
    for (size_t k : g) {
      alive[k] = false;
      index.remove(k);
      reach.addExt(slots[k].cellExtents);
    }
    const size_t slot = slots.size();
    slots.push_back(std::move(merged));
    alive.push_back(true);
    index.insert(slot, slots[slot].extents);
    mergedSlots.push_back(slot);
    // The characters whose cells may reach the new cluster are offered again.
    const double margin = std::max(boxHeight(slots[slot].cellExtents), boxHeight(reach));
    growBox(reach, margin, margin);
    index.query(reach, around);
    for (size_t k = around.size(); k-- > 0;)
      if (slots[around[k]].charCode != 0) work.push_back(around[k]);
  }

  // Small pieces that clustering left on their own (the dot of an i) are offered to the
  // clusters near them, nearest first: the first that becomes another glyph with the piece,
  // matching it about as well as the cluster matched its own character, takes it.
  if (r.referenceHeight > 0.0 && !r.aborted) {
    const double pieceSize = kPieceSize * r.referenceHeight;
    const size_t count = slots.size();
    for (size_t p = 0; p < count; ++p) {
      if (!alive[p] || slots[p].extents.isEmpty() || slots[p].extents.diagonal() > pieceSize) continue;
      if (breakSeen(r)) break;
      VxDbExtents reach = slots[p].extents;
      growBox(reach, 0.2 * r.referenceHeight, 0.5 * r.referenceHeight);
      index.query(reach, near);
      const VxDbExtents& piece = slots[p].extents;
      auto gap = [&piece](const VxDbExtents& c) {
        const double gx =
            std::max({0.0, c.minPoint().x - piece.maxPoint().x, piece.minPoint().x - c.maxPoint().x});
        const double gy =
            std::max({0.0, c.minPoint().y - piece.maxPoint().y, piece.minPoint().y - c.maxPoint().y});
        return std::hypot(gx, gy);
      };
      std::vector<std::pair<double, size_t>> byGap;
      for (size_t j : near)
        if (j != p && alive[j]) byGap.emplace_back(gap(slots[j].extents), j);
      std::sort(byGap.begin(), byGap.end());
      for (const auto& [distance, j] : byGap) {
        VxPdfCluster merged;
        // A character that matched nothing on its own (the stem of a j) takes the piece when
        // the two make a glyph at all closely.
        const uint32_t worst = slots[j].charCode != 0 ? slots[j].matchRing + 1 : kLooseRing;
        if (!mergedGlyph(r, slots, {j, p}, merged) || merged.matchRing > worst) continue;
        for (size_t k : {j, p}) {
          alive[k] = false;
          index.remove(k);
        }
        const size_t slot = slots.size();
        slots.push_back(std::move(merged));
        alive.push_back(true);
        index.insert(slot, slots[slot].extents);
        mergedSlots.push_back(slot);
        break;
      }
    }
  }

  // Merged clusters first (the newest at the front), then the others in their order.
  r.clusters.reserve(slots.size());
  for (size_t k = mergedSlots.size(); k-- > 0;)
    if (alive[mergedSlots[k]]) r.clusters.push_back(std::move(slots[mergedSlots[k]]));
  for (size_t k = 0; k < original; ++k)
    if (alive[k]) r.clusters.push_back(std::move(slots[k]));
}
