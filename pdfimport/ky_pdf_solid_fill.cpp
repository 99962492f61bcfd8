// Solid-fill reconstruction: the filled triangles of one path linked edge to edge and rebuilt
// as a wide polyline along the strip's centre line (or left as 2D solids), and the graph of
// the import's 2D solids that touch along an edge with the same colour and layer, grouped for
// the fill-merge pass.
#include <algorithm>
#include <cmath>
#include <deque>

#include "ed/vxed_output.h"
#include "ky_pdf_to_krt.h"
#include "pdf_import_settings.h"

using namespace VxPdf;

namespace {

// Turns filled triangles into entities and sorts existing solids into touching groups.
// addFillTriangle moves each three-point run into the triangle chain, where linkSharedEdge records
// the corners that consecutive triangles share. toWidePolyline reads those links to find centre
// points and widths, while trianglesToSolids needs only the corners, colours and layers.
// Separately, buildSolidFillGraph makes one node per solid and joins adjacent ones, and
// collectGroups, which must run after it, walks those joins.
const VxGeTol kVertexTol(1e-6, 1e-6);
const VxGeTol kParallelTol(0.01, 0.01);
constexpr double kFillAlpha = 0.5;

// A link (i, j) is usable when both indices name a vertex.
bool usableLink(const int8_t link[2]) {
  return link[0] >= 0 && link[0] <= 2 && link[1] >= 0 && link[1] <= 2;
}

// Yields a default point for a triangle without three corners; i itself is not checked and must be
// 0 to 2.
VxGePoint2d vertex(const FillTriangle& t, int i) {
  return t.points.size() == 3 ? t.points[static_cast<size_t>(i)] : VxGePoint2d();
}

// The corner numbers add up to 3, so the corner off the shared edge is 3 minus the other two: link
// (0, 2) gives corner 1. The link must be usable and name two different corners.
VxGePoint2d apexOf(const FillTriangle& t, const int8_t link[2]) {
  return vertex(t, 3 - link[0] - link[1]);
}

VxGePoint2d midpoint(const VxGePoint2d& a, const VxGePoint2d& b) {
  return {(a.x + b.x) / 2, (a.y + b.y) / 2};
}

// Parallel within 0.01; a zero-length vector is parallel to nothing.
bool parallel(const VxGeVector2d& a, const VxGeVector2d& b) {
  return a.length() > 0 && b.length() > 0 && a.isParallelTo(b, kParallelTol);
}

// A vector too short to have a direction comes back unchanged, so the result need not have length
// 1.
VxGeVector2d unit(const VxGeVector2d& v) {
  return v.length() > VxGeContext::gTol.equalPoint() ? v.normal() : v;
}

}  // namespace

// With both links usable, the vector joins the two apexes, which is the edge shared with neither
// neighbour: for links (0, 1) and (1, 2) it runs from corner 2 to corner 0. With one link, both
// sides at the apex are candidates. The result is the number of sides found; 0 leaves the outputs
// untouched.
int triangleApexVectors(const FillTriangle& t, VxGePoint2d& point, VxGeVector2d& side1, VxGeVector2d& side2) {
  const bool prev = usableLink(t.prevShared), next = usableLink(t.nextShared);
  if (prev && next) {
    point = apexOf(t, t.prevShared);
    side1 = side2 = apexOf(t, t.nextShared) - point;
    return 1;
  }
  if (!prev && !next) return 0;
  const int8_t* link = prev ? t.prevShared : t.nextShared;
  point = apexOf(t, link);
  side1 = vertex(t, link[0]) - point;
  side2 = vertex(t, link[1]) - point;
  return 2;
}

// Looks for a side direction common to both triangles and measures the distance between their
// apexes across it. With n = (1, 0) and vector = (3, 2) the width is |1 * 2 - 0 * 3| = 2. This
// holds only because n has been brought to unit length.
bool KyPdfTriangleChain::pairWidth(const FillTriangle& first, const FillTriangle& second,
                                   VxGeVector2d& vector, double& width) const {
  VxGePoint2d pA, pB;
  VxGeVector2d a1, a2, b1, b2;
  triangleApexVectors(first, pA, a1, a2);
  triangleApexVectors(second, pB, b1, b2);
  a1 = unit(a1), a2 = unit(a2), b1 = unit(b1), b2 = unit(b2);
  VxGeVector2d n;
  if (parallel(a1, b1) || parallel(a1, b2)) {
    n = a1;
  } else if (parallel(a2, b1) || parallel(a2, b2)) {
    n = a2;
  } else {
    // A negative width is the mark for "not measured" that endCap and toWidePolyline test for.
    width = -1;
    return false;
  }
  vector = pB - pA;
  width = std::fabs(n.x * vector.y - n.y * vector.x);
  return true;
}

// Takes the side of the end triangle that stands across the direction as the cap: its middle is
// the centre line's end and its length the width. With a = (0, 0), pi = (0, 2), pj = (5, 0) and
// direction (-1, 0), the point is (0, 1) and the width 2. True does not mean a width was found, so
// callers must check for -1.
bool KyPdfTriangleChain::endCap(bool atStart, const VxGeVector2d& direction, VxGePoint2d& point,
                                double& width) const {
  if (triangles.empty()) return false;
  const FillTriangle& t = atStart ? *triangles.front() : *triangles.back();
  const int8_t* link = atStart ? t.nextShared : t.prevShared;
  if (!usableLink(link)) {
    width = -1;
    return true;
  }
  const VxGePoint2d a = apexOf(t, link), pi = vertex(t, link[0]), pj = vertex(t, link[1]);
  const VxGeVector2d u = pi - a, w = pj - a;
  const double lu = u.length(), lw = w.length();
  const VxGeVector2d du = unit(u), dw = unit(w), d = unit(direction);
  const double cu = d.dotProduct(du), cw = d.dotProduct(dw);
  // Also reached with a zero direction, where both products are 0; the shorter side is then the
  // cap.
  if (std::fabs(cu) < 0.01 && std::fabs(cw) < 0.01) {
    width = std::min(lu, lw);
    point = lw > lu ? midpoint(a, pi) : midpoint(a, pj);
  } else if (std::fabs(cu) < 0.01) {
    point = midpoint(a, pi);
    width = lu;
  } else if (std::fabs(cw) < 0.01) {
    point = midpoint(a, pj);
    width = lw;
  } else {
    // On a slanted end no side gives the width directly, so it comes from the end pair. The cap is
    // the side not parallel to the direction or, failing that, the one whose length is nearer to
    // the distance between the pair's apexes.
    const size_t n = triangles.size();
    VxGeVector2d span;
    width = -1;
    if (n >= 2) pairWidth(t, atStart ? *triangles[1] : *triangles[n - 2], span, width);
    const double ls = span.length();
    if (parallel(d, u))
      point = midpoint(a, pj);
    else if (parallel(d, w))
      point = midpoint(a, pi);
    else
      point = std::fabs(lw - ls) > std::fabs(lu - ls) ? midpoint(a, pi) : midpoint(a, pj);
  }
  return true;
}

bool KyPdfTriangleChain::toWidePolyline(std::vector<VxGePoint2d>& centrePoints,
                                        std::vector<double>& widths) const {
  const size_t n = triangles.size();
  // Triangles are taken in pairs, so 4 is the smallest count accepted; this also keeps the index n
  // - 3 below valid.
  if (n < 3 || n % 2 != 0) return false;
  std::vector<VxGePoint2d> m(n);
  std::vector<VxGePoint2d> inner;
  for (size_t i = 0; i < n; ++i) {
    const FillTriangle& t = *triangles[i];
    const bool usable = usableLink(t.nextShared) && t.points.size() == 3;
    if (usable)
      m[i] = midpoint(vertex(t, t.nextShared[0]), vertex(t, t.nextShared[1]));
    else
      m[i] = i == 0 ? VxGePoint2d() : m[i - 1];
    // Odd triangles border on the next pair, so only their midpoints become centre points; the
    // even ones lie on the edge inside a pair.
    if (i % 2 == 1 && usable) inner.push_back(m[i]);
  }
  // Both directions point outwards. m[n - 1] is not used, since no triangle follows the last one.
  const VxGeVector2d dS = m[0] - m[1], dE = m[n - 2] - m[n - 3];
  VxGePoint2d start, end;
  double startWidth = -1, endWidth = -1;
  endCap(true, dS, start, startWidth);
  endCap(false, dE, end, endWidth);
  VxGeVector2d span;
  // A missing end width is taken from the nearest pair that has one, searching forwards here and
  // backwards from the end below.
  for (size_t k = 0; startWidth < 0 && k + 1 < n; k += 2)
    pairWidth(*triangles[k], *triangles[k + 1], span, startWidth);
  for (size_t k = n; endWidth < 0 && k >= 2; k -= 2)
    pairWidth(*triangles[k - 2], *triangles[k - 1], span, endWidth);
  if (startWidth < 0 || endWidth < 0) return false;
  // The tolerance is 5 % of the start width: 0.1 for a width of 2.
  const double tw = startWidth * 5 * 0.01;
  std::vector<double> found;
  for (size_t k = 0; k + 1 < n; k += 2) {
    double w = -1;
    if (pairWidth(*triangles[k], *triangles[k + 1], span, w)) found.push_back(w);
  }
  if (found.empty()) return false;
  // Widths are compared with the first one, not with their neighbours; if all are within the
  // tolerance, that one stands for the whole polyline.
  if (std::all_of(found.begin(), found.end(), [&](double w) { return std::fabs(w - found.front()) < tw; }))
    found.resize(1);
  // The outputs are written only from here on, so a false result leaves the caller's vectors as
  // they were.
  widths = std::move(found);
  centrePoints.clear();
  centrePoints.push_back(start);
  centrePoints.insert(centrePoints.end(), inner.begin(), inner.end());
  if (!end.isEqualTo(start)) centrePoints.push_back(end);
  return true;
}

// For corners (0,0), (4,0), (0,2) followed by (4,0), (0,2), (4,2), nextShared becomes (1, 2) and
// prevShared (0, 1); equal positions name the same point. With fewer than two common corners
// neither link is changed.
bool linkSharedEdge(FillTriangle& before, FillTriangle& after) {
  int bi[2] = {-1, -1}, ai[2] = {-1, -1}, shared = 0;
  for (int i = 0; i < 3 && shared < 2; ++i)
    for (int j = 0; j < 3; ++j)
      if (vertex(before, i).isEqualTo(vertex(after, j), kVertexTol)) {
        bi[shared] = i, ai[shared] = j, ++shared;
        break;
      }
  if (shared < 2) return false;
  before.nextShared[0] = static_cast<int8_t>(bi[0]), before.nextShared[1] = static_cast<int8_t>(bi[1]);
  after.prevShared[0] = static_cast<int8_t>(ai[0]), after.prevShared[1] = static_cast<int8_t>(ai[1]);
  return true;
}

// A run of any other length is left as it is and gives 0. A run of three is used up even when the
// triangle does not link.
int KyPdfToKrt::addFillTriangle(const PDFPathStyle& style) {
  if (run.pointRun.size() != 3) return 0;
  VxCmColor color;
  rgbToCmColor(color, style.fillColor);
  const int linked = triangleChain.addTriangle(run.pointRun, color, currentLayerName);
  run.pointRun.clear();
  run.runOpen = false;
  return linked;
}

int KyPdfTriangleChain::addTriangle(const std::vector<VxGePoint2d>& points, const VxCmColor& color,
                                    const VxString& layerName) {
  auto triangle = std::make_unique<FillTriangle>();
  triangle->points = points;
  triangle->color = color;
  triangle->layerName = layerName;
  triangles.push_back(std::move(triangle));
  // The first triangle has nothing to link to and counts as linked. Later ones stay in the chain
  // even when the result is 0.
  if (triangles.size() < 2) return 1;
  return linkSharedEdge(*triangles[triangles.size() - 2], *triangles.back()) ? 1 : 0;
}

void KyPdfToKrt::trianglesToSolids(const KyPdfTriangleChain& chain,
                                   std::vector<std::unique_ptr<VxDbEntity>>& entities) {
  const int layers = getPdfImportLayers();
  for (const std::unique_ptr<FillTriangle>& t : chain.triangles) {
    if (!t || t->points.size() != 3) continue;
    auto solid = std::make_unique<VxDbSolid>(VxGePoint3d(t->points[0].x, t->points[0].y, 0),
                                             VxGePoint3d(t->points[1].x, t->points[1].y, 0),
                                             VxGePoint3d(t->points[2].x, t->points[2].y, 0));
    static_cast<void>(solid->setNormal(VxGeVector3d::kZAxis));  // a refused value keeps the default
    // The triangle's own layer name dates from when it was added; currentLayerName is the one in
    // force now.
    assignLayer(solid.get(), layers == PdfImportLayers::kCurrentLayer ? t->layerName : currentLayerName);
    static_cast<void>(solid->setColor(t->color, true));  // a refused value keeps the default
    static_cast<void>(
        solid->setTransparency(VxCmTransparency(kFillAlpha), true));  // a refused value keeps the default
    entities.push_back(std::move(solid));
  }
}

void SolidFillNode::addNeighbour(int32_t other) {
  if (std::find(neighbours.begin(), neighbours.end(), other) == neighbours.end()) neighbours.push_back(other);
}

// Each new solid is compared with all earlier ones, and a match is entered on both sides. A node's
// index must equal its position in nodes, as collectGroups uses it as a subscript. An early return
// keeps the nodes made so far.
void KyPdfSolidFillGraph::buildSolidFillGraph(const std::vector<VxDbObjectId>& solidIds,
                                              const std::function<bool(size_t)>& keepGoing) {
  clear(solidIds.size());
  // Limits the calls to keepGoing: 1000 solids give a step of 10 and 100 calls, while below 200
  // solids each one is asked about.
  const size_t step = std::max<size_t>(1, solidIds.size() / 100);
  size_t pos = 0;
  for (size_t i = 0; i < solidIds.size(); ++i) {
    if (pos <= i / step && !keepGoing(pos++)) return;
    VxDbObjectPointer<VxDbSolid> solid(solidIds[i], VxDb::kForRead);
    if (!solid) return;
    VxGePoint3d corner[4];
    // The index is in range.
    for (unsigned c = 0; c < 4; ++c) static_cast<void>(solid->getPointAt(c, corner[c]));
    const bool triangle = corner[3].convert2d().isEqualTo(corner[2].convert2d());
    auto node = std::make_unique<SolidFillNode>();
    node->index = static_cast<int32_t>(nodes.size());
    for (unsigned c = 0; c < (triangle ? 3u : 4u); ++c) node->points.push_back(corner[c].convert2d());
    node->minX = node->maxX = node->points[0].x;
    node->minY = node->maxY = node->points[0].y;
    for (const VxGePoint2d& p : node->points) {
      node->minX = std::min(node->minX, p.x), node->maxX = std::max(node->maxX, p.x);
      node->minY = std::min(node->minY, p.y), node->maxY = std::max(node->maxY, p.y);
    }
    node->solidId = solidIds[i];
    node->color = solid->color();
    entityLayerName(solid.get(), node->layerName);
    SolidFillNode* added = node.get();
    nodes.push_back(std::move(node));
    for (size_t j = 0; j + 1 < nodes.size(); ++j) {
      SolidFillNode* earlier = nodes[j].get();
      if (areAdjacent(added, earlier)) {
        added->addNeighbour(earlier->index);
        earlier->addNeighbour(added->index);
      }
    }
  }
}

// The cheap tests come first. Boxes that merely touch pass, as the comparisons are strict. The box
// test also matters for the result, since the edge test looks at whole lines and would accept
// collinear edges lying far apart.
bool KyPdfSolidFillGraph::areAdjacent(const SolidFillNode* a, const SolidFillNode* b) const {
  if (!a || !b || a->points.size() < 3 || b->points.size() < 3) return false;
  if (b->minX > a->maxX || a->minX > b->maxX || b->minY > a->maxY || a->minY > b->maxY) return false;
  if (!(a->color == b->color) || a->layerName != b->layerName) return false;
  // The edges run around the outline: a four-corner solid is drawn 0, 1, 3, 2.
  auto outline = [](const SolidFillNode* node) {
    std::vector<VxGePoint2d> ring = node->points;
    if (ring.size() == 4) std::swap(ring[2], ring[3]);
    return ring;
  };
  const std::vector<VxGePoint2d> ra = outline(a), rb = outline(b);
  for (size_t i = 0; i < ra.size(); ++i) {
    const VxGePoint2d& p = ra[i];
    const VxGeVector2d e = unit(ra[(i + 1) % ra.size()] - p);
    for (size_t j = 0; j < rb.size(); ++j) {
      // As e has unit length, each product is a corner's distance from the line through the edge.
      // For p = (0, 0) and e = (1, 0), corners (3, 0) and (5, 0) match, but (3, 0) and (5, 1) do
      // not.
      const double c1 = e.crossProduct(rb[j] - p), c2 = e.crossProduct(rb[(j + 1) % rb.size()] - p);
      if (std::fabs(c1) < 1e-6 && std::fabs(c2) < 1e-6) return true;
    }
  }
  return false;
}

// A breadth-first walk from each node not yet visited. A solid without neighbours forms a group of
// its own, and groups are added to what the caller's vector already holds.
bool KyPdfSolidFillGraph::collectGroups(std::vector<std::vector<VxDbObjectId>>& groups) const {
  if (nodes.empty()) return false;
  std::vector<bool> visited(nodes.size(), false), queued(nodes.size(), false);
  for (size_t s = 0; s < nodes.size(); ++s) {
    if (visited[s]) continue;
    visited[s] = queued[s] = true;
    std::vector<VxDbObjectId> group;
    std::deque<size_t> queue = {s};
    while (!queue.empty()) {
      const SolidFillNode& node = *nodes[queue.front()];
      queue.pop_front();
      if (std::find(group.begin(), group.end(), node.solidId) == group.end()) group.push_back(node.solidId);
      for (const int32_t nb : node.neighbours) {
        if (nb < 0 || static_cast<size_t>(nb) >= nodes.size() || visited[static_cast<size_t>(nb)]) continue;
        // Marked on entering the queue, so a node reached from two neighbours is queued once.
        visited[static_cast<size_t>(nb)] = true;
        if (!queued[static_cast<size_t>(nb)]) {
          queued[static_cast<size_t>(nb)] = true;
          queue.push_back(static_cast<size_t>(nb));
        }
      }
    }
    groups.push_back(std::move(group));
  }
  return true;
}
