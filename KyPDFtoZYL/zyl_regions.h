// The two steps the text recognition runs once per command before any font is tried: dropping
// entities that cannot be part of a character (frames, underlines) and cutting the rest of the
// selection into independent regions.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "common/vx_status.h"
#include "zyl_recognizer.h"

// Removes entities whose diagonal is more than five times the mean diagonal, and flat lines
// longer than the mean that look like underlines. eOk (also for fewer than two ids); 3 without
// a working database; 180 on a user break (nothing removed).
Vexo::ErrorStatus prefilterSelection(std::vector<VxDbObjectId>& ids);

// True when box k is a flat line at least three times longer than everything touching it and
// something other than a flat line of its own length lies within `distance` above it.
bool isUnderlineLike(int k, const std::vector<std::optional<VxDbExtents>>& boxes, double distance);

// Splits the ids into regions of entities whose grown boxes touch, then merges regions that
// overlap. eOk; 3 without a working database; 180 on a user break (regions made so far stay).
Vexo::ErrorStatus partitionIntoRegions(const std::vector<VxDbObjectId>& ids,
                                       std::vector<std::unique_ptr<TextRegion>>& regions);

// Takes the entity into the region when the region is empty or the entity's box, grown by the
// region's largest size so far, overlaps the region. False when it does not or cannot be opened.
bool addEntityToRegion(TextRegion& region, VxDbObjectId id);
