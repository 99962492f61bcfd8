// Solid-fill reconstruction structures of the converter: the triangle chain that rebuilds a strip
// of filled triangles as one wide polyline, and the graph that groups edge-sharing 2D solids of
// one colour and layer so that the fill-merge pass can turn each group into one SOLID hatch.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "db/vxdb_color.h"
#include "db/vxdb_object.h"
#include "ge/vxge_point.h"

// One filled triangle of the current path, in import space, with the vertex indices (0..2) of
// the edges it shares with the triangles before and after it (-1, -1: none).
struct FillTriangle {
  std::vector<VxGePoint2d> points;
  VxCmColor color;
  VxString layerName;
  int8_t prevShared[2] = {-1, -1};
  int8_t nextShared[2] = {-1, -1};
};

// The filled triangles of one path in the order met; owns them.
class KyPdfTriangleChain {
public:
  KyPdfTriangleChain() = default;
  KyPdfTriangleChain(const KyPdfTriangleChain&) = delete;
  KyPdfTriangleChain& operator=(const KyPdfTriangleChain&) = delete;
  virtual ~KyPdfTriangleChain() = default;

  // Deletes every triangle.
  void clear() { triangles.clear(); }
  // Adds a triangle of three points and links it to the one before by their shared edge; 0
  // when they share none.
  int addTriangle(const std::vector<VxGePoint2d>& points, const VxCmColor& color, const VxString& layerName);
  // The strip's centre line and one width or one width per segment; false when the chain is odd,
  // shorter than four or gives no usable width.
  bool toWidePolyline(std::vector<VxGePoint2d>& centrePoints, std::vector<double>& widths) const;
  // The end point and width at one end of the strip; false for an empty chain.
  bool endCap(bool atStart, const VxGeVector2d& direction, VxGePoint2d& point, double& width) const;
  // The width of the quadrilateral of two triangles and the vector from apex to apex.
  bool pairWidth(const FillTriangle& first, const FillTriangle& second, VxGeVector2d& vector,
                 double& width) const;

  std::vector<std::unique_ptr<FillTriangle>> triangles;
};

// The apex and side vectors of a triangle by its links: 1 both links, 2 one link, 0 none (the
// outputs are then untouched).
int triangleApexVectors(const FillTriangle& triangle, VxGePoint2d& point, VxGeVector2d& side1,
                        VxGeVector2d& side2);

// Records the edge that two triangles share (vertices equal within 1e-6) as before's nextShared
// and after's prevShared; false, nothing changed, when they share fewer than two vertices.
bool linkSharedEdge(FillTriangle& before, FillTriangle& after);

// One 2D solid of the import in the fill graph.
struct SolidFillNode {
  int32_t index = 0;
  std::vector<VxGePoint2d> points;  // 3 or 4 corners in stored order
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  std::vector<int32_t> neighbours;
  VxDbObjectId solidId;
  VxCmColor color;
  VxString layerName;
  // Appends the index unless it is there already.
  void addNeighbour(int32_t other);
};

// Edge-sharing solids of one colour and layer; owns its nodes.
class KyPdfSolidFillGraph {
public:
  KyPdfSolidFillGraph() = default;
  KyPdfSolidFillGraph(const KyPdfSolidFillGraph&) = delete;
  KyPdfSolidFillGraph& operator=(const KyPdfSolidFillGraph&) = delete;
  virtual ~KyPdfSolidFillGraph() = default;

  // Deletes every node and reserves room for capacity nodes.
  void clear(size_t capacity = 0) {
    nodes.clear();
    nodes.reserve(capacity);
  }
  // The graph of the 2D solids (a solid that cannot be opened ends it). keepGoing is told the
  // progress position about every hundredth of the list and stops the build by answering false.
  void buildSolidFillGraph(const std::vector<VxDbObjectId>& solidIds,
                           const std::function<bool(size_t)>& keepGoing);
  bool areAdjacent(const SolidFillNode* a, const SolidFillNode* b) const;
  // Connected groups of solid ids, breadth first from each group's first node; false when empty.
  bool collectGroups(std::vector<std::vector<VxDbObjectId>>& groups) const;

  std::vector<std::unique_ptr<SolidFillNode>> nodes;
};
