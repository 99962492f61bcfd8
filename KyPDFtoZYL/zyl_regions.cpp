// Prefilter of the selection (frames and underlines out) and its partition into regions that
// are recognised independently.
#include "zyl_regions.h"

#include <algorithm>
#include <cmath>

#include "db/vxdb_entity.h"
#include "ed/vxed_output.h"
#include "rx/vxdb_host_services.h"

namespace {

constexpr double kFlatTol = 1e-8;

bool haveWorkingDatabase() {
  return vxdbHostApplicationServices()->workingDatabase() != nullptr;
}

// The entity's UCS box, or nothing when it does not open.
std::optional<VxDbExtents> entityBox(VxDbObjectId id) {
  // An entity that opens but has no extents yields an empty box, which callers must tell apart
  // from no box at all.
  VxDbObjectPointer<VxDbEntity> ent(id, VxDb::kForRead);
  if (!ent) return std::nullopt;
  VxDbExtents box;
  addEntityExtents(ent.get(), box, false);
  return box;
}

}  // namespace

// The line must be horizontal in the UCS, at least three times as long as everything it touches,
// and have something other than an equal flat line within `distance` above it.
bool isUnderlineLike(int k, const std::vector<std::optional<VxDbExtents>>& boxes, double distance) {
  if (k < 0 || k >= static_cast<int>(boxes.size()) || !boxes[k] || boxes[k]->isEmpty()) return false;
  const VxDbExtents& line = *boxes[k];
  // Nearly level strokes pass this tight tolerance because addEntityExtents has already collapsed
  // them to zero height.
  if (std::fabs(line.maxPoint().y - line.minPoint().y) > kFlatTol) return false;
  const double len = line.maxPoint().x - line.minPoint().x;

  VxDbExtents grown = line;
  growBox(grown, kFlatTol, kFlatTol);
  for (int i = 0; i < static_cast<int>(boxes.size()); ++i) {
    if (i == k || !boxes[i] || !boxesOverlap2d(grown, *boxes[i])) continue;
    const double width = std::fabs(boxWidth(*boxes[i]));
    const double s = width < kFlatTol ? std::fabs(boxHeight(*boxes[i])) : width;
    if (!(s > kFlatTol) || std::fabs(len) / s < 3.0) return false;
  }

  const VxDbExtents above(line.minPoint(),
                          VxGePoint3d(line.maxPoint().x, line.maxPoint().y + distance, line.maxPoint().z));
  for (int i = 0; i < static_cast<int>(boxes.size()); ++i) {
    if (i == k || !boxes[i] || !boxesOverlap2d(above, *boxes[i])) continue;
    // A duplicate or parallel line of equal length does not count as text above, so two such lines
    // cannot confirm each other.
    const bool sameFlatLine = std::fabs(boxHeight(*boxes[i])) < kFlatTol &&
                              std::fabs(std::fabs(boxWidth(*boxes[i])) - std::fabs(len)) < kFlatTol;
    if (!sameFlatLine) return true;
  }
  return false;
}

Vexo::ErrorStatus prefilterSelection(std::vector<VxDbObjectId>& ids) {
  if (!haveWorkingDatabase()) return Vexo::eInvalidInput;
  if (ids.size() < 2) return Vexo::eOk;

  std::vector<std::optional<VxDbExtents>> boxes(ids.size());
  double sum = 0.0;
  for (size_t i = 0; i < ids.size(); ++i) {
    if (vxedUsrBrk() == 1) return Vexo::eUserBreak;
    // All boxes are measured before any id is judged, since both the mean and the underline test
    // need the full set. A user break here leaves ids unchanged.
    boxes[i] = entityBox(ids[i]);
    if (boxes[i]) sum += boxes[i]->diagonal();
  }
  const double mean = sum / static_cast<double>(ids.size());

  std::vector<bool> marked(ids.size(), false);
  for (size_t i = 0; i < ids.size(); ++i) {
    if (!boxes[i]) continue;
    const double d = boxes[i]->diagonal();
    // Nine curves of diagonal 1 and a frame of 51 give a mean of 6, and 51 exceeds 30. With five
    // or fewer ids this can't hold, as no diagonal exceeds the sum.
    if (d > 5.0 * mean)
      marked[i] = true;
    else if (d > mean && isUnderlineLike(static_cast<int>(i), boxes, 0.5 * mean))
      marked[i] = true;
  }
  // Erasing from the back keeps the remaining indexes in step with marked.
  for (size_t i = ids.size(); i-- > 0;)
    if (marked[i]) ids.erase(ids.begin() + static_cast<std::ptrdiff_t>(i));
  return Vexo::eOk;
}

// False means the entity did not open or lies too far away; the region is then unchanged. An empty
// region takes any entity that opens.
bool addEntityToRegion(TextRegion& region, VxDbObjectId id) {
  const std::optional<VxDbExtents> opened = entityBox(id);
  if (!opened) return false;
  VxDbExtents box = *opened;
  const double size = std::max(boxWidth(box), boxHeight(box));
  // The larger of both sizes sets the reach: in a region with largest size 4, a curve spanning x
  // 10 to 12 is tested as 6 to 16. The grown box is also what joins the region's extents.
  const double g = std::max(region.largestSize, size);
  growBox(box, g, g);
  if (!region.entityIds.empty() && !boxesOverlap2d(box, region.extents)) return false;
  region.extents.addExt(box);
  region.entityIds.push_back(id);
  region.largestSize = g;
  return true;
}

Vexo::ErrorStatus partitionIntoRegions(const std::vector<VxDbObjectId>& ids,
                                       std::vector<std::unique_ptr<TextRegion>>& regions) {
  if (!haveWorkingDatabase()) return Vexo::eInvalidInput;
  for (const VxDbObjectId& id : ids) {
    if (vxedUsrBrk() == 1) return Vexo::eUserBreak;
    bool taken = false;
    for (const auto& region : regions)
      if (addEntityToRegion(*region, id)) {
        taken = true;
        break;
      }
    if (!taken) {
      // New regions go to the front, so the next curve is tried against the newest region first.
      regions.insert(regions.begin(), std::make_unique<TextRegion>());
      addEntityToRegion(*regions.front(), id);
    }
  }

  // Regions grow as curves join, so two that were apart at first may now overlap. The search
  // restarts after each merge because the larger extents can reach regions already passed over; it
  // ends because every merge removes one.
  for (bool merged = true; merged;) {
    merged = false;
    for (size_t a = 0; a < regions.size() && !merged; ++a)
      for (size_t b = a + 1; b < regions.size() && !merged; ++b) {
        if (!boxesOverlap2d(regions[a]->extents, regions[b]->extents)) continue;
        TextRegion& into = *regions[a];
        into.extents.addExt(regions[b]->extents);
        into.entityIds.insert(into.entityIds.end(), regions[b]->entityIds.begin(),
                              regions[b]->entityIds.end());
        into.largestSize = std::max(into.largestSize, regions[b]->largestSize);
        // Comes last because it destroys the region just copied from; `into` stays valid as the
        // vector holds pointers.
        regions.erase(regions.begin() + static_cast<std::ptrdiff_t>(b));
        merged = true;
      }
  }
  return Vexo::eOk;
}
