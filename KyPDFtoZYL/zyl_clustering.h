// Grouping the curves of a region into character candidates, and merging recognised
// characters with the clusters that overlap their character cell when the merged shape is
// another glyph (the dot of an i, two apostrophes forming a double quote).
#pragma once

#include <vector>

#include "zyl_recognizer.h"

// Moves the curves of entityIds into clusters: each curve joins (and merges) the unrecognised
// clusters its grown box overlaps, or starts a new cluster. A curve that does not open stays
// in entityIds. Once the text height is known, no cluster grows taller than a character cell
// and a small piece (a dot) joins only what it touches. A user break sets `aborted` and stops
// at once.
void clusterSelectedEntities(ZylTextRecognizer& r);

// Inserts a new unrecognised cluster of these ids and extents at the front of clusters.
void addClusterOfEntities(ZylTextRecognizer& r, const std::vector<VxDbObjectId>& ids,
                          const VxDbExtents& extents);

// Cluster i absorbs cluster j (ids appended, extents joined; i keeps its character data) and
// cluster j leaves the list.
void mergeClusters(ZylTextRecognizer& r, size_t i, size_t j);

// Offers each recognised cluster together with the clusters overlapping its cell to the
// matcher; a group that matches another glyph no taller than its members replaces them. Then
// each small piece left on its own is offered to the clusters near it, nearest first. A user
// break sets `aborted` and returns.
void groupRecognizedClusters(ZylTextRecognizer& r);

// Merges the clusters of the group (at least two indices) into one when the merged curves are
// identified as a glyph other than the first cluster's; otherwise nothing changes.
void tryMergeGroup(ZylTextRecognizer& r, const std::vector<size_t>& group);
