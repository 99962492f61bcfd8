// Scan-line grids, rasterisation of curves onto them, cluster signatures and the tolerant
// comparison of signatures.
#include "zyl_signature.h"

#include <algorithm>
#include <cmath>

#include "ed/vxed_view.h"

namespace {

// Turns drawn shapes into bit pictures and measures how far two pictures differ. clusterSignature
// finds a cluster's box, has makeScanLineGrid lay lines over it and passes both line lists to
// rasterizeOnScanLines, which marks the cells the entities cross. Which list is empty decides the
// kind: 1 is a 16 by 16 grid using all four words, 2 and 3 are rows of up to 32 cells in the first
// word. compareGlyphSignatures rejects unlike kinds and uses findNeighbourBit to price cells set
// on one side only. Rasterising only adds bits, so a signature must be cleared before it is used
// again.
bool testBit(const GlyphSignature& s, int n) {
  return ((s.bits[n / 64] >> (n % 64)) & 1u) != 0;
}
void setBit(GlyphSignature& s, int n) {
  // Bit 200 lands in word 3 at position 8. The one is widened to 64 bits before the shift, because
  // shifting a plain int by 32 or more is undefined. testBit has no such range check and relies on
  // its callers.
  if (n >= 0 && n < 256) s.bits[n / 64] |= uint64_t(1) << (n % 64);
}

// Sets cell (i, j) of a grid, or cell k of a one-dimensional signature.
void setGridCell(GlyphSignature& s, int i, int j) {
  // Cell (2, 5) is bit 37. i and j are checked separately because a bad j can still give a valid
  // bit: (2, 16) would be 48, which is cell (3, 0).
  if (i >= 0 && i < 16 && j >= 0 && j < 16) setBit(s, 16 * i + j);
}
void setLineCell(GlyphSignature& s, int k) {
  if (k >= 0 && k < 32) setBit(s, k);
}

VxGePoint2d point2d(const VxGePoint3d& p) {
  return VxGePoint2d(p.x, p.y);
}

// The cell a point falls in along a scan line with C cells.
int positionOnLine(const VxDbLine& line, const VxGePoint3d& p, int cells) {
  const VxGePoint2d start = point2d(line.startPoint());
  const double length = start.distanceTo(point2d(line.endPoint()));
  // Avoids dividing by a zero length; the last cell is returned, or 0 when there are no cells.
  if (length == 0.0 || cells < 1) return std::max(cells - 1, 0);
  // The share of the line's length, measured in plan from its start: a point 3 along a line of
  // length 8 with 16 cells gives 6. A point on the far end gives 16 and is pulled back to cell 15
  // below.
  const double t = start.distanceTo(point2d(p)) / length * cells;
  int c = static_cast<int>(t);
  if (c >= cells) c = cells - 1;
  return std::max(c, 0);
}

void intersectWithLine(const VxDbEntity* ent, const VxDbLine& line, std::vector<VxGePoint3d>& points) {
  if (VxDbPolyline::cast(ent) || VxDbArc::cast(ent) || VxDbCircle::cast(ent) || VxDbEllipse::cast(ent))
    intersectCurve2dWithScanLine(ent, line, 1e-06, points);
  else
    ent->intersectWith(&line, VxDb::kOnBothOperands, points);
}

void addLine(ScanLines& lines, double x0, double y0, double x1, double y1) {
  lines.push_back(std::make_unique<VxDbLine>(VxGePoint3d(x0, y0, 0), VxGePoint3d(x1, y1, 0)));
}

// Cells of one ring around (i, j), as offsets.
struct Offset {
  int di, dj;
};
// The rings go outward by distance from the centre cell: 1, root 2, 2, root 5 and root 8 cells.
// Together they cover the 5 by 5 block around it.
constexpr Offset kRing1[] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
constexpr Offset kRing2[] = {{-1, -1}, {1, 1}, {-1, 1}, {1, -1}};
constexpr Offset kRing3[] = {{-2, 0}, {2, 0}, {0, -2}, {0, 2}};
constexpr Offset kRing4[] = {{-1, -2}, {1, -2}, {-2, -1}, {2, -1}, {-2, 1}, {2, 1}, {-1, 2}, {1, 2}};
constexpr Offset kRing5[] = {{-2, -2}, {2, 2}, {-2, 2}, {2, -2}};

template <size_t N>
bool ringHasBit(const GlyphSignature& s, int i, int j, const Offset (&ring)[N]) {
  for (const Offset& o : ring) {
    const int a = i + o.di, b = j + o.dj;
    // In a grid a neighbour past the edge must be left out, or its bit number would point into
    // another column.
    if (a < 0 || a > 15 || b < 0 || b > 15) continue;
    // Kind 2 runs along i alone and kind 3 along j alone, so the other offset drops out of the bit
    // number.
    const int bit = s.kind == 1 ? 16 * a + b : (s.kind == 2 ? a : b);
    if (testBit(s, bit)) return true;
  }
  return false;
}

}  // namespace

// A normal box gets n + 1 lines each way: 17 and 17 for n = 16, which makes 16 by 16 cells. A box
// flat in one direction gets 2n + 1 lines across its long side only, 33 lines and 32 cells. A
// single point gets none and returns eInvalidInput.
Vexo::ErrorStatus makeScanLineGrid(int n, double minX, double minY, double maxX, double maxY,
                                   ScanLines& horizontal, ScanLines& vertical) {
  if (n < 1) return Vexo::eInvalidInput;
  const bool flatX = minX == maxX;
  const bool flatY = minY == maxY;
  const int m = (flatX || flatY) ? 2 : 1;
  const double dx = (maxX - minX) / (m * n);
  const double dy = (maxY - minY) / (m * n);
  // Widening comes after the steps are computed: the step of the flat side stays 0, so no lines
  // are spread along it, while the crossing lines get a length of 0.02 and can be intersected.
  if (dx == 0.0) minX -= 0.01, maxX += 0.01;
  if (dy == 0.0) minY -= 0.01, maxY += 0.01;
  if (!flatX && !flatY) {
    for (int k = 0; k <= n; ++k) {
      if (dy > 0) addLine(horizontal, minX, minY + k * dy, maxX, minY + k * dy);
      if (dx > 0) addLine(vertical, minX + k * dx, minY, minX + k * dx, maxY);
    }
  } else {
    for (int k = 0; k <= 2 * n; ++k) {
      if (flatY && !flatX) {
        if (dx > 0) addLine(vertical, minX + k * dx, minY, minX + k * dx, maxY);
      } else if (dy > 0) {
        addLine(horizontal, minX, minY + k * dy, maxX, minY + k * dy);
      }
    }
  }
  return horizontal.empty() && vertical.empty() ? Vexo::eInvalidInput : Vexo::eOk;
}

// Works purely in plan: z is dropped from the input and is 0 in the results. Hits are appended to
// points without clearing it, and the return value counts only the new ones. A null entity, a scan
// line without length or an unsupported entity type gives 0.
int intersectCurve2dWithScanLine(const VxDbEntity* entity, const VxDbLine& scanLine, double tolerance,
                                 std::vector<VxGePoint3d>& points) {
  const VxGePoint2d a = point2d(scanLine.startPoint()), b = point2d(scanLine.endPoint());
  if (a == b || !entity) return 0;
  const VxGeLineSeg2d line(a, b);
  VxGeTol tol;
  tol.setEqualPoint(tolerance);
  std::vector<VxGePoint2d> found;
  auto collect = [&](const VxGeCurve2d& curve) {
    std::vector<VxGePoint2d> hits;
    if (line.intersectWith(curve, hits, tol)) found.insert(found.end(), hits.begin(), hits.end());
  };
  if (const VxDbPolyline* pl = VxDbPolyline::cast(entity)) {
    // Segments are intersected one by one, so a scan line through a shared vertex can report that
    // point twice. This does no harm when rasterising, as setting a bit again changes nothing.
    for (unsigned i = 0; i < pl->numVerts(); ++i) {
      const VxDbPolyline::SegType type = pl->segType(i);
      if (type == VxDbPolyline::kLine) {
        VxGeLineSeg2d seg;
        if (pl->getLineSegAt(i, seg) == Vexo::eOk) collect(seg);
      } else if (type == VxDbPolyline::kArc) {
        VxGeCircArc2d arc;
        if (pl->getArcSegAt(i, arc) == Vexo::eOk) collect(arc);
      }
    }
  } else if (const VxDbEllipse* el = VxDbEllipse::cast(entity)) {
    const VxGeVector3d major = el->majorAxis(), minor = el->minorAxis();
    const double ra = major.length(), rb = minor.length();
    // An ellipse with an axis of length 0 is passed over and yields no hits.
    if (ra > 0 && rb > 0)
      collect(VxGeEllipArc2d(point2d(el->center()), VxGeVector2d(major.x, major.y),
                             VxGeVector2d(minor.x, minor.y), ra, rb, el->startAngle(), el->endAngle()));
  } else if (const VxDbArc* arc = VxDbArc::cast(entity)) {
    collect(VxGeCircArc2d(point2d(arc->center()), arc->radius(), arc->startAngle(), arc->endAngle(),
                          VxGeVector2d::kXAxis, false));
  } else if (const VxDbCircle* circle = VxDbCircle::cast(entity)) {
    collect(VxGeCircArc2d(point2d(circle->center()), circle->radius(), 0.0, 6.283185307179586,
                          VxGeVector2d::kXAxis, false));
  }
  for (const VxGePoint2d& p : found) points.emplace_back(p.x, p.y, 0.0);
  return static_cast<int>(found.size());
}

void rasterizeOnScanLines(const std::vector<VxDbObjectId>& ids, const ScanLines& horizontal,
                          const ScanLines& vertical, GlyphSignature& signature, bool world) {
  // One count serves both directions of a grid, so both lists must have the same length, as
  // makeScanLineGrid gives them for a box with width and height. n lines enclose n - 1 cells.
  signature.kind = horizontal.empty() ? 2 : (vertical.empty() ? 3 : 1);
  const int n = static_cast<int>(signature.kind == 2 ? vertical.size() : horizontal.size());
  const int cells = n - 1;
  VxGeMatrix3d ucs;
  vxdbUcsMatrix(ucs);
  const bool useUcs = !world && isUcsRotated(ucs);

  VxDbExtents all;
  for (const VxDbObjectId& id : ids) {
    VxDbObjectPointer<VxDbEntity> opened(id, VxDb::kForRead);
    if (!opened) continue;
    addEntityExtents(opened.get(), all, world);
    // Owns the transformed entity while ent merely points at it, so it has to live until the
    // intersections for this id are done.
    std::unique_ptr<VxDbEntity> copy;
    const VxDbEntity* ent = opened.get();
    if (useUcs && opened->getTransformedCopy(ucs.inverse(), copy) == Vexo::eOk && copy) ent = copy.get();

    bool crossed = false;
    std::vector<VxGePoint3d> points;
    for (int j = 0; j < static_cast<int>(vertical.size()); ++j) {
      points.clear();
      intersectWithLine(ent, *vertical[j], points);
      for (const VxGePoint3d& p : points) {
        crossed = true;
        const int c = positionOnLine(*vertical[j], p, cells);
        if (signature.kind == 1) {
          if (j < cells) setGridCell(signature, j, c);
          if (j > 0) setGridCell(signature, j - 1, c);
        } else {
          if (j < cells) setLineCell(signature, j);
          if (j > 0) setLineCell(signature, j - 1);
        }
      }
    }
    for (int k = 0; k < static_cast<int>(horizontal.size()); ++k) {
      points.clear();
      intersectWithLine(ent, *horizontal[k], points);
      for (const VxGePoint3d& p : points) {
        crossed = true;
        const int c = positionOnLine(*horizontal[k], p, cells);
        if (signature.kind == 1) {
          // The roles are swapped here: the position along the line gives the column, and the
          // line's index gives the rows above and below it.
          if (k < cells) setGridCell(signature, c, k);
          if (k > 0) setGridCell(signature, c, k - 1);
        } else {
          if (k < cells) setLineCell(signature, k);
          if (k > 0) setLineCell(signature, k - 1);
        }
      }
    }
    if (!crossed) {
      // A dot or a short stroke inside one cell still shows in the picture.
      VxDbExtents own;
      ent->getGeomExtents(own);
      // An entity with no box has no place in the picture and leaves no mark.
      if (own.isEmpty()) continue;
      int i = 0, j = 0;
      if (!horizontal.empty()) {
        // The probe point borrows the line's own y, so the distance measured from the line's start
        // is purely horizontal. In a grid this turns the box's lower left corner into a column,
        // and the next block does the same for the row.
        const VxDbLine& first = *horizontal.front();
        i = positionOnLine(first, VxGePoint3d(own.minPoint().x, first.startPoint().y, 0), cells);
      }
      if (!vertical.empty()) {
        const VxDbLine& first = *vertical.front();
        j = positionOnLine(first, VxGePoint3d(first.startPoint().x, own.minPoint().y, 0), cells);
      }
      if (signature.kind == 1)
        setGridCell(signature, i, j);
      else if (signature.kind == 2)
        setLineCell(signature, i);
      else
        setLineCell(signature, j);
    }
  }
  // Replaces the stored box with that of the entities that could be opened; it is taken from the
  // originals, not from the transformed copies.
  signature.extents = all;
}

// The box grows from whatever cluster.extents already holds, and only entities that open as curves
// add to it. An existing signature object is reused, which is why its bits are zeroed before
// rasterising.
void clusterSignature(VxPdfCluster& cluster) {
  for (const VxDbObjectId& id : cluster.entityIds) {
    VxDbObjectPointer<VxDbCurve> curve(id, VxDb::kForRead);
    if (curve) addEntityExtents(curve.get(), cluster.extents, false);
  }
  if (!cluster.signature) cluster.signature = std::make_unique<GlyphSignature>();
  GlyphSignature& s = *cluster.signature;
  s.bits[0] = s.bits[1] = s.bits[2] = s.bits[3] = 0;
  s.extents = VxDbExtents();
  ScanLines horizontal, vertical;
  // With no box, or one that is a single point, both line lists stay empty and the signature
  // becomes kind 2.
  if (!cluster.extents.isEmpty())
    makeScanLineGrid(16, cluster.extents.minPoint().x, cluster.extents.minPoint().y,
                     cluster.extents.maxPoint().x, cluster.extents.maxPoint().y, horizontal, vertical);
  rasterizeOnScanLines(cluster.entityIds, horizontal, vertical, s, false);
}

// The radius is a code for the set of rings to search: 1 and 2 add the first two, 3 adds the
// third, 4 the fourth, 5 and 7 the fifth. Rings are tried from the inside out, so the one reported
// is the nearest with a set cell. ring is written only on success.
bool findNeighbourBit(const GlyphSignature& signature, int i, int j, uint32_t radius, uint32_t& ring) {
  const bool wide = radius == 3 || radius == 4 || radius == 5 || radius == 7;
  if (radius >= 1 && ringHasBit(signature, i, j, kRing1)) return ring = 1, true;
  if (radius >= 2 && ringHasBit(signature, i, j, kRing2)) return ring = 2, true;
  if (wide && ringHasBit(signature, i, j, kRing3)) return ring = 3, true;
  if (wide && radius != 3 && ringHasBit(signature, i, j, kRing4)) return ring = 4, true;
  if ((radius == 5 || radius == 7) && ringHasBit(signature, i, j, kRing5)) return ring = 5, true;
  return false;
}

bool compareGlyphSignatures(const GlyphSignature& a, const GlyphSignature& b, uint32_t radius,
                            int32_t& maxRing, int32_t& sumLimit) {
  if (a.kind != b.kind) return false;
  maxRing = 0;
  // The row kinds use bits 0 to 31 only, so the first word is enough for them. Equal signatures
  // return with maxRing 0 and leave sumLimit as it was.
  const bool equal = a.kind == 1 ? (a.bits[0] == b.bits[0] && a.bits[1] == b.bits[1] &&
                                    a.bits[2] == b.bits[2] && a.bits[3] == b.bits[3])
                                 : a.bits[0] == b.bits[0];
  if (equal) return true;
  if (radius == 0) return false;

  int32_t sum = 0;
  // One cell: (i, j) for the neighbour search and its bit number.
  auto visit = [&](int i, int j, int bit) {
    // Gives up as soon as the cost reaches the limit, which spares the remaining cells.
    if (sum >= sumLimit) return false;
    const bool inA = testBit(a, bit), inB = testBit(b, bit);
    if (inA == inB) return true;
    uint32_t ring = 0;
    // Looks in the signature that lacks the cell, so the test runs both ways. One stray cell with
    // no neighbour in reach rejects the pair. Two strays matched in rings 1 and 3 cost 4 and give
    // maxRing 3.
    if (!findNeighbourBit(inA ? b : a, i, j, radius, ring)) return false;
    sum += static_cast<int32_t>(ring);
    maxRing = std::max(maxRing, static_cast<int32_t>(ring));
    return true;
  };
  bool ok = true;
  if (a.kind == 1) {
    for (int i = 0; i < 16 && ok; ++i)
      for (int j = 0; j < 16 && ok; ++j) ok = visit(i, j, 16 * i + j);
  } else {
    for (int k = 0; k < 32 && ok; ++k) ok = a.kind == 3 ? visit(0, k, k) : visit(k, 0, k);
  }
  // The sum is tested again because the last cell visited can push it to the limit after the check
  // in visit.
  if (!ok || sum >= sumLimit) return false;
  // Lowering the limit lets a caller pass the same variable through several comparisons: after a
  // match at cost 7, a later unequal pair must cost 6 or less.
  sumLimit = sum;
  return true;
}
