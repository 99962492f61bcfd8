// The converter's path worker: one PDF path's operators become polylines, arcs, circles,
// ellipses, splines and closed rectangles; strips of filled triangles become wide polylines;
// the outlines of a filled path become fills; with dashed-linetype inference, runs of short
// collinear dashes are chained into one polyline with the dashed linetype.
#include <algorithm>
#include <cmath>

#include "ky_pdf_to_krt.h"
#include "pdf_import_settings.h"
#include "pdf_path_geometry.h"

using namespace VxPdf;

namespace {

const VxGeTol kPointTol(1e-6, 1e-6);

// Signed area of a closed outline's vertices (counterclockwise positive); bulges are left out,
// which keeps the sign for every outline the path conversion makes.
double signedArea(const VxDbPolyline& outline) {
  const auto& v = outline.vertices();
  double area = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    const VxGePoint2d& a = v[i].point;
    const VxGePoint2d& b = v[(i + 1) % v.size()].point;
    area += a.x * b.y - b.x * a.y;
  }
  return area / 2;
}

// True when the first vertex of inner lies inside outer (its vertices' ring, even-odd test).
bool outlineInside(const VxDbPolyline& inner, const VxDbPolyline& outer) {
  if (inner.numVerts() == 0 || outer.numVerts() < 3) return false;
  const VxGePoint2d p = inner.vertices().front().point;
  const auto& v = outer.vertices();
  bool inside = false;
  for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
    const VxGePoint2d& a = v[i].point;
    const VxGePoint2d& b = v[j].point;
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

}  // namespace

// Keeps the curves of a filled path as outlines: splines and full circles, which the builders'
// outline step leaves behind, become bulged polyline outlines here; the rest goes to it.
void KyPdfToKrt::moveFilledCurve() {
  const std::vector<std::unique_ptr<VxDbEntity>>& created = results().createdEntities();
  if (created.empty()) return;
  VxDbEntity* last = created.back().get();
  if (!last->isKindOf<VxDbSpline>() && !last->isKindOf<VxDbCircle>()) {
    moveCurveToFillOutlines();
    return;
  }
  std::unique_ptr<VxDbPolyline> outline;
  if (vxdbConvertEntityToPolyline(last, outline) != Vexo::eOk || !outline) return;
  static_cast<void>(outline->setPropertiesFrom(last, true));  // the source is never null: cannot fail
  fillHasConvertedCurves = true;
  fillOutlines.push_back(std::move(outline));
  forgetPathEntity(last);
  results().takeLastCreated();
}

// The fills of one filled path. Outlines that do not change what the fill covers by its rule
// (a nonzero fill's inner loop running the same way as the loop around it) are dropped; nested
// outlines make one SOLID hatch so the holes stay; a concave quadrilateral, which a 2D solid
// would overfill, becomes a hatch of its own; the rest goes to the fill builder.
void KyPdfToKrt::createPathFills(const PDFPathStyle& style, bool evenOdd) {
  std::vector<std::unique_ptr<VxDbPolyline>>& outlines = fillOutlines;
  const size_t n = outlines.size();
  // Each outline is a whole subpath (a fill closes its subpaths) unless curves were cut out of
  // them, in which case the pieces only make rings together.
  const bool rings = !fillHasConvertedCurves || std::all_of(outlines.begin(), outlines.end(),
                                                            [](const auto& o) { return o->isClosed(); });
  if (n > 1 && n <= 2000 && rings) {
    // Nesting: the parent of an outline is the smallest outline around it.
    std::vector<int> parent(n, -1);
    std::vector<double> area(n);
    for (size_t i = 0; i < n; ++i) area[i] = signedArea(*outlines[i]);
    bool nested = false;
    for (size_t i = 0; i < n; ++i)
      for (size_t j = 0; j < n; ++j)
        if (i != j && std::fabs(area[j]) > std::fabs(area[i]) && outlineInside(*outlines[i], *outlines[j]) &&
            (parent[i] < 0 || std::fabs(area[j]) < std::fabs(area[static_cast<size_t>(parent[i])]))) {
          parent[i] = static_cast<int>(j);
          nested = true;
        }
    if (nested) {
      // The winding number just inside each outline; an outline is a boundary of the fill when
      // the covered state differs on its two sides.
      std::vector<std::unique_ptr<VxDbPolyline>> loops;
      for (size_t i = 0; i < n; ++i) {
        int inside = 0, depth = 0;
        for (int p = static_cast<int>(i); p >= 0; p = parent[static_cast<size_t>(p)]) {
          inside += area[static_cast<size_t>(p)] > 0 ? 1 : -1;
          ++depth;
        }
        const int outside = inside - (area[i] > 0 ? 1 : -1);
        const bool coveredIn = evenOdd ? depth % 2 == 1 : inside != 0;
        const bool coveredOut = evenOdd ? (depth - 1) % 2 == 1 : outside != 0;
        if (coveredIn != coveredOut) loops.push_back(std::move(outlines[i]));
      }
      outlines.clear();
      VxCmColor color;
      rgbToCmColor(color, style.fillColor);
      const double opacity = pageFillOpacity(style);
      VxDbObjectId hatchId;
      const VxString layerName = loops.empty() ? VxString() : loops.front()->layer();
      if (!loops.empty() &&
          createSolidHatch(importWorkingDatabase(), &loops, VxDbObjectId(), color, layerName, opacity,
                           hatchId) == Vexo::eOk &&
          !hatchId.isNull()) {
        pathEntityIds.push_back(hatchId);
      } else if (!loops.empty()) {
        createFillEntities(loops, style);
      }
      return;
    }
  }
  // Concave quadrilaterals: a hatch with the outline as its loop.
  std::vector<std::unique_ptr<VxDbPolyline>> rest;
  for (std::unique_ptr<VxDbPolyline>& outline : outlines) {
    bool concave = false;
    if (outline->isClosed() && outline->numVerts() == 4 && outline->isOnlyLines()) {
      const auto& v = outline->vertices();
      int positive = 0, negative = 0;
      for (size_t i = 0; i < 4; ++i) {
        const double c =
            (v[(i + 1) % 4].point - v[i].point).crossProduct(v[(i + 2) % 4].point - v[(i + 1) % 4].point);
        positive += c > 1e-12;
        negative += c < -1e-12;
      }
      concave = positive > 0 && negative > 0;
    }
    if (!concave) {
      rest.push_back(std::move(outline));
      continue;
    }
    VxCmColor color;
    rgbToCmColor(color, style.fillColor);
    const VxString layerName = outline->layer();
    std::vector<std::unique_ptr<VxDbPolyline>> one;
    one.push_back(std::move(outline));
    VxDbObjectId hatchId;
    if (createSolidHatch(importWorkingDatabase(), &one, VxDbObjectId(), color, layerName,
                         pageFillOpacity(style), hatchId) == Vexo::eOk &&
        !hatchId.isNull())
      pathEntityIds.push_back(hatchId);
    else
      rest.push_back(std::move(one.front()));
  }
  outlines.clear();
  if (!rest.empty()) createFillEntities(rest, style);
}

// One pass over the path's operators, as a fill (filled) or as a stroke.
void KyPdfToKrt::convertOperators(const PDFPath* path, const PDFMatrix& m, bool filled) {
  const PDFPathStyle& style = path->style();
  const std::vector<double>& c = path->coordinates();
  isFilledPath = filled;
  fillHasConvertedCurves = false;
  if (filled) {
    triangleChain.clear();
    fillOutlines.clear();
  }
  bool subpathEnded = false;
  size_t next = 0;
  // The next coordinate pair mapped into import space; false when the list is short, which
  // ends the path.
  auto take = [&](VxGePoint2d& p) {
    if (c.size() < 2 || next > c.size() - 2) return false;
    double x = c[next], y = c[next + 1];
    next += 2;
    m.Mult(x, y);
    p = VxGePoint2d(x, y);
    return true;
  };
  auto endRun = [&](bool closed) {
    endSubpath(closed, style);
    subpathEnded = true;
    if (filled) moveFilledCurve();
  };
  VxGePoint2d current, start;
  // The last curve and how many fill outlines there were before it: a curve that runs back
  // along it (as some CAD programs draw arcs) is dropped, and in a fill the pair encloses
  // nothing, so the outline of the first goes too.
  std::array<VxGePoint2d, 4> lastCurve;
  bool afterCurve = false;
  size_t outlinesBeforeCurve = 0;
  for (const int32_t op : path->operators()) {
    if (op != kPathCurveTo) afterCurve = false;
    if (run.runOpen && op != kPathLineTo && op != kPathClose) endRun(false);
    if (op == kPathMoveTo) {
      if (!take(current)) break;
      start = current;
    } else if (op == kPathLineTo) {
      VxGePoint2d p;
      if (!take(p)) break;
      if (!run.runOpen) startRun(current.x, current.y);
      addRunPoint(p.x, p.y);
      current = p;
    } else if (op == kPathCurveTo) {
      std::array<VxGePoint2d, 4> control = {current, {}, {}, {}};
      if (!take(control[1]) || !take(control[2]) || !take(control[3])) break;
      current = control[3];
      if (afterCurve && control[0] == lastCurve[3] && control[1] == lastCurve[2] &&
          control[2] == lastCurve[1] && control[3] == lastCurve[0]) {
        if (filled && fillOutlines.size() > outlinesBeforeCurve) fillOutlines.resize(outlinesBeforeCurve);
        afterCurve = false;
        continue;
      }
      lastCurve = control;
      afterCurve = true;
      outlinesBeforeCurve = fillOutlines.size();
      const double tolerance = control[3].distanceTo(control[0]) * 0.001;
      // A curve that ends where it starts is a loop (no arc): it is kept as a spline unless
      // every control point is that one point.
      const bool loop = !(tolerance > 0) && (control[1] != control[0] || control[2] != control[0]);
      if (tolerance > 0 || loop) {
        if (loop || !createArcFromBezier(control, tolerance, style)) {
          std::unique_ptr<VxDbSpline> spline;
          createSplineFromCurve2d({control.begin(), control.end()}, spline);
          if (spline) finishEntity(std::move(spline), style, true);
        }
        if (filled) moveFilledCurve();
      }
    } else if (op == kPathRectangle) {
      if (c.size() < 4 || next > c.size() - 4) break;
      const double x = c[next], y = c[next + 1], w = c[next + 2], h = c[next + 3];
      next += 4;
      if (-1e-6 < w && w < 1e-6 && -1e-6 < h && h < 1e-6) continue;
      VxGePoint2d corner[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
      for (VxGePoint2d& p : corner) m.Mult(p.x, p.y);
      const bool both = std::fabs(w) >= 1e-6 && std::fabs(h) >= 1e-6;
      startRun(corner[0].x, corner[0].y);
      if (both) addRunPoint(corner[1].x, corner[1].y);
      addRunPoint(corner[2].x, corner[2].y);
      if (both) addRunPoint(corner[3].x, corner[3].y);
      endRun(true);
      current = start = corner[0];
    } else if (op == kPathClose) {
      if (current.x == start.x && current.y == start.y) continue;
      if (run.runOpen && !run.pointRun.empty() &&
          !(run.pointRun.front().x == start.x && run.pointRun.front().y == start.y)) {
        // A run that began after a curve: its closing segment runs to the subpath start.
        addRunPoint(start.x, start.y);
        endRun(false);
      } else if (run.runOpen) {
        if (filled && run.pointRun.size() == 3)
          addFillTriangle(style);
        else
          endRun(true);
      } else {
        // After a curve no run is open: the closing segment is drawn on its own.
        startRun(current.x, current.y);
        addRunPoint(start.x, start.y);
        endRun(false);
      }
      current = start;
    }
  }
  mergeArcs();

  bool widePolyline = false;
  if (filled && !triangleChain.triangles.empty()) {
    auto& triangles = triangleChain.triangles;
    // A strip that comes back to its first triangle closes into a ring.
    if (triangles.size() >= 3) linkSharedEdge(*triangles.back(), *triangles.front());
    std::vector<VxGePoint2d> centre;
    std::vector<double> widths;
    if (triangleChain.toWidePolyline(centre, widths) && centre.size() > 1) {
      bool closed = false;
      if (centre.front().isEqualTo(centre.back(), kPointTol)) {
        centre.pop_back();
        closed = true;
      }
      createWidePolyline(centre, closed, style, widths);
      widePolyline = true;
    } else {
      std::vector<std::unique_ptr<VxDbEntity>> solids;
      trianglesToSolids(triangleChain, solids);
      for (std::unique_ptr<VxDbEntity>& solid : solids) {
        VxDbEntity* added = appendCreatedEntity(std::move(solid), true);
        if (added) pathEntities.push_back(added);
      }
    }
    triangleChain.clear();
  }

  if (run.runOpen) {
    endSubpath(!filled || !fillOutlines.empty() ? false : true, style);
    subpathEnded = true;
    if (filled && !widePolyline) moveFilledCurve();
  } else if (!subpathEnded && !run.dashChain.empty()) {
    flushDashChain();
  }
  if (filled && !fillOutlines.empty()) createPathFills(style, path->isEvenOdd());
}

void KyPdfToKrt::convertPathGeometry(const PDFPath* path) {
  if (!path) return;
  PDFMatrix matrix;
  path->getMatrix(matrix);
  const double l1 = std::hypot(matrix.a, matrix.b), l2 = std::hypot(matrix.c, matrix.d);
  widthScale = (-1e-6 < l1 - l2 && l1 - l2 < 1e-6) ? l1 : std::sqrt(l1 * l2);
  const PDFMatrix m = pageTransform * matrix;
  const bool filled = path->isFilled();
  convertOperators(path, m, filled);
  // A path both filled and stroked keeps its stroke as well (clip paths only bound).
  if (filled && path->style().isStroked && !isClipPath) convertOperators(path, m, false);
  isFilledPath = filled;
}

void KyPdfToKrt::startRun(double x, double y) {
  run.runOpen = true;
  run.pointRun.clear();
  addRunPoint(x, y);
}

void KyPdfToKrt::addRunPoint(double x, double y) {
  std::vector<VxGePoint2d>& points = run.pointRun;
  if (!isFilledPath && points.size() >= 2 && points.back().x == x && points.back().y == y) return;
  points.emplace_back(x, y);
  if (!isFilledPath && points.size() == 3 && points[0].isEqualTo(points[1])) points.erase(points.begin());
}

void KyPdfToKrt::endSubpath(bool closed, const PDFPathStyle& style) {
  std::vector<VxGePoint2d>& points = run.pointRun;
  const bool dashMode = (importMode & PdfImportMode::kDashedLinetypes) && !isClipPath;
  // A closed run is an outline, never a dash: its closing edge stays. A stroke with a dash
  // array of its own is a whole line, dashed by its linetype.
  if (dashMode && !isFilledPath && !closed && style.dashCount == 0 &&
      (points.size() == 2 || points.size() == 3)) {
    VxCmColor color;
    rgbToCmColor(color, style.strokeColor);
    const int32_t weight = lineweightFromWidth(style);
    const double length = points[0].distanceTo(points[1]);
    if (!run.dashChain.empty()) {
      const size_t n = run.dashChain.size();
      const std::array<VxGePoint2d, 2> a = {n >= 2 ? run.dashChain[n - 2] : run.dashChain[0],
                                            run.dashChain[n - 1]};
      const std::array<VxGePoint2d, 2> b = {points[0], points[1]};
      if (dashContinues(a, b) && color == run.chainColor && weight == run.chainLineWeight &&
          currentLayerName == run.chainLayerName) {
        run.longestDash = std::max(run.longestDash, length);
        run.dashChain.back() = points[1];
        if (points.size() == 3) run.dashChain.push_back(points[2]);
        if (!run.chainIsDashed && run.secondDash.empty()) {
          run.secondDash = points;
        } else {
          run.firstDash.clear();
          run.secondDash.clear();
          run.chainIsDashed = true;
        }
        run.runOpen = false;
        points.clear();
        return;
      }
      flushDashChain();
    }
    run.dashChain = run.firstDash = points;
    run.chainSequence = paintSequence;
    run.chainColor = color;
    run.chainLineWeight = weight;
    run.chainLayerName = currentLayerName;
    run.runOpen = false;
    run.longestDash = length;
    points.clear();
    return;
  }
  if (dashMode && !run.dashChain.empty()) flushDashChain();
  if (points.size() < 2) {
    points.clear();
    run.runOpen = false;
    return;
  }
  if (!createConicEntity(style)) {
    if (points.size() > 3 && points.front().isEqualTo(points.back(), kPointTol)) {
      points.pop_back();
      closed = true;
    }
    createRunPolyline(points, closed, style);
  }
  run.runOpen = false;
  points.clear();
}

bool KyPdfToKrt::dashContinues(const std::array<VxGePoint2d, 2>& a,
                               const std::array<VxGePoint2d, 2>& b) const {
  const bool aDot = a[0].isEqualTo(a[1]), bDot = b[0].isEqualTo(b[1]);
  if (aDot && bDot) return !a[0].isEqualTo(b[0]);
  const double tolerance = b[1].distanceTo(a[1]) * 0.05;
  if (tolerance == 0) return false;
  VxGePoint3d origin;
  VxGeVector3d direction;
  const std::vector<VxGePoint3d> points = {VxGePoint3d(a[0].x, a[0].y, 0), VxGePoint3d(a[1].x, a[1].y, 0),
                                           VxGePoint3d(b[0].x, b[0].y, 0), VxGePoint3d(b[1].x, b[1].y, 0)};
  if (!VxGeUtil::getLineFromPoints(points, VxGeTol(tolerance, tolerance), origin, direction)) return false;
  if (!(b[0].distanceTo(a[0]) > a[1].distanceTo(a[0]))) return false;
  if (b[1].distanceTo(a[0]) < b[0].distanceTo(a[0])) return false;
  VxGeVector2d dA, dB;
  if (aDot) {
    dA = b[0] - a[0], dB = b[1] - b[0];
  } else if (bDot) {
    dA = a[1] - a[0], dB = b[1] - a[1];
  } else {
    dA = a[1] - a[0], dB = b[1] - b[0];
  }
  const double angle = dA.angleTo(dB);
  if ((angle < M_PI / 20 || angle == M_PI) && run.longestDash == 0) return true;
  return 5 * run.longestDash > b[0].distanceTo(a[1]);
}

void KyPdfToKrt::flushDashChain() {
  if (!run.secondDash.empty()) {
    createPolyline(run.firstDash);
    createPolyline(run.secondDash);
    run.firstDash.clear();
    run.secondDash.clear();
  } else if (!run.firstDash.empty()) {
    createPolyline(run.firstDash);
    run.firstDash.clear();
  } else if (!run.dashChain.empty()) {
    createPolyline(run.dashChain);
  }
  clipAndPostEntities();
  run.dashChain.clear();
  run.chainIsDashed = false;
  run.longestDash = 0;
}

void KyPdfToKrt::createPolyline(const std::vector<VxGePoint2d>& points) {
  if (points.empty()) return;
  auto polyline = std::make_unique<VxDbPolyline>(static_cast<unsigned>(points.size()));
  // A non-finite vertex is refused and left out.
  for (const VxGePoint2d& p : points)
    static_cast<void>(polyline->addVertexAt(polyline->numVerts(), p, 0, -1, -1));
  // A refused value keeps the default.
  static_cast<void>(polyline->setColor(run.chainColor, true));
  static_cast<void>(polyline->setLineWeight(
      static_cast<VxDb::LineWeight>((importMode & PdfImportMode::kLineweights) ? run.chainLineWeight
                                                                               : VxDb::kLnWtByLwDefault),
      true));
  assignLayer(polyline.get(), run.chainLayerName);
  if (run.chainIsDashed) {
    const VxDbObjectId dashed = m_layers.getDashedLinetype();
    if (!dashed.isNull()) {
      static_cast<void>(polyline->setLinetype(dashed, true));  // a refused value keeps the default
      if (run.longestDash != 0)
        static_cast<void>(
            polyline->setLinetypeScale(run.longestDash, true));  // a refused value keeps the default
    }
  }
  VxDbEntity* added = appendCreatedEntity(std::move(polyline), true);
  // A chain is painted where its first dash was, however late it is flushed.
  if (added) m_results.repaint(added, run.chainSequence);
  pathEntities.push_back(added);
}

void KyPdfToKrt::createRunPolyline(const std::vector<VxGePoint2d>& points, bool closed,
                                   const PDFPathStyle& style) {
  auto polyline = std::make_unique<VxDbPolyline>(static_cast<unsigned>(points.size()));
  // A non-finite vertex is refused and left out.
  for (const VxGePoint2d& p : points)
    static_cast<void>(polyline->addVertexAt(polyline->numVerts(), p, 0, -1, -1));
  polyline->setClosed(closed);
  applyColor(polyline.get(), style);
  VxDbEntity* added = appendCreatedEntity(std::move(polyline), true);
  pathEntities.push_back(added);
}

void KyPdfToKrt::createWidePolyline(const std::vector<VxGePoint2d>& points, bool closed,
                                    const PDFPathStyle& style, const std::vector<double>& widths) {
  auto polyline = std::make_unique<VxDbPolyline>(static_cast<unsigned>(points.size()));
  // A non-finite vertex is refused and left out.
  for (const VxGePoint2d& p : points)
    static_cast<void>(polyline->addVertexAt(polyline->numVerts(), p, 0, -1, -1));
  polyline->setClosed(closed);
  applyColor(polyline.get(), style);
  if (widths.size() < 2) {
    const double w = widths.empty() ? 0.0 : widths.front();
    // A refused value keeps the default.
    if (std::fabs(w) >= 1e-6) static_cast<void>(polyline->setConstantWidth(w));
  } else {
    for (unsigned i = 0; i < widths.size() && i < polyline->numVerts(); ++i)
      static_cast<void>(polyline->setWidthsAt(i, widths[i], widths[i]));  // the index is in range
  }
  VxDbEntity* added = appendCreatedEntity(std::move(polyline), true);
  pathEntities.push_back(added);
}
