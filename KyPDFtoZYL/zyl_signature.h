// Bit signatures of clusters and glyphs: a grid of scan lines laid over a box, the cells that
// curves cross, and the tolerant comparison of two signatures with its ring-by-ring neighbour
// search.
#pragma once

#include <memory>
#include <vector>

#include "common/vx_status.h"
#include "db/vxdb_curves.h"
#include "zyl_recognizer.h"

using ScanLines = std::vector<std::unique_ptr<VxDbLine>>;

// N + 1 horizontal and N + 1 vertical lines over the box (2N + 1 lines of one direction for a
// flat box, which is widened by 0.01 across). eInvalidInput when N < 1 or no line was made.
Vexo::ErrorStatus makeScanLineGrid(int n, double minX, double minY, double maxX, double maxY,
                                   ScanLines& horizontal, ScanLines& vertical);

// Sets the signature's kind from the lines present, ORs into its bits the cells the entities
// cross (an entity that crosses none marks the cell of its lower left corner) and sets its
// extents to the union of the entities' extents. UCS coordinates unless `world`.
void rasterizeOnScanLines(const std::vector<VxDbObjectId>& ids, const ScanLines& horizontal,
                          const ScanLines& vertical, GlyphSignature& signature, bool world);

// 2D points where a lightweight polyline, arc, circle or ellipse meets the scan line (z 0),
// appended to points. Returns how many were appended; other entities give 0.
int intersectCurve2dWithScanLine(const VxDbEntity* entity, const VxDbLine& scanLine, double tolerance,
                                 std::vector<VxGePoint3d>& points);

// Builds the cluster's signature from its member curves, adding their extents to the
// cluster's extents.
void clusterSignature(VxPdfCluster& cluster);

// Tolerant comparison: true for equal signatures of one kind (maxRing 0, sumLimit untouched);
// otherwise every cell set in one and clear in the other must find a set cell of the other
// within `radius`, and the summed rings must stay below sumLimit, which then becomes the sum.
bool compareGlyphSignatures(const GlyphSignature& a, const GlyphSignature& b, uint32_t radius,
                            int32_t& maxRing, int32_t& sumLimit);

// Looks ring by ring (rings 1 and 2 for every radius, rings 3 to 5 for radii 3, 4, 5 and 7 as
// far as they reach) for a set cell around (i, j); true with the first ring holding one.
bool findNeighbourBit(const GlyphSignature& signature, int i, int j, uint32_t radius, uint32_t& ring);
