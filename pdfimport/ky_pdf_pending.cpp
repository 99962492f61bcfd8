// Interim forms of the converter operations whose full versions come with the path conversion,
// clipping, text and image work: a plain path conversion (runs, rectangles, Bezier arcs and
// splines, fill outlines; no dash chains, triangle strips or clipping), clip paths converted and
// dropped, texts counted but not made, images counted but not extracted. Replace this file
// operation by operation as those land.
#include <algorithm>

#include "ed/vxed_output.h"
#include "pdfimport/ky_pdf_to_krt.h"
#include "pdfimport/pdf_import_messages.h"
#include "pdfimport/pdf_import_settings.h"
#include "pdfimport/pdf_path_geometry.h"

using namespace PDFI;

void KyPdfToKrt::processPath(const PDFPath* path, int& pathCount) {
  if (!path || (importFilter & PdfImportFilter::kVectorGeometry)) return;
  const bool clip = path->isClip();
  inPath = true;
  if (!clip) {
    ++pathCount;
  } else {
    isClipPath = true;
    resetClipState(nullptr, false);
  }
  convertPathGeometry(path);
  if (clip) {
    // The clip path's own geometry never reaches the drawing.
    for (VxDbEntity* entity : pathEntities) unlinkCreatedEntity(entity);
    isClipPath = false;
  }
  pathEntities.clear();
  pathEntityIds.clear();
  inPath = false;
}

void KyPdfToKrt::resetClipState(std::unique_ptr<VxDbRegion> boundary, bool isRectangle) {
  clipBoundary = std::move(boundary);
  clipIsRectangle = isRectangle;
  clippingTool.reset();
}

void KyPdfToKrt::flushDashChain() {
  run.dashChain.clear();
  run.firstDash.clear();
  run.secondDash.clear();
  run.chainIsDashed = false;
  run.longestDash = 0;
}

void KyPdfToKrt::startRun(double x, double y) {
  run.runOpen = true;
  run.pointRun.clear();
  addRunPoint(x, y);
}

void KyPdfToKrt::addRunPoint(double x, double y) {
  std::vector<VxGePoint2d>& points = run.pointRun;
  const VxGePoint2d p(x, y);
  if (!isFilledPath && points.size() >= 2 && points.back().x == x && points.back().y == y) return;
  points.push_back(p);
  if (!isFilledPath && points.size() == 3 && points[0].isEqualTo(points[1])) points.erase(points.begin());
}

void KyPdfToKrt::endSubpath(bool closed, const PDFPathStyle& style) {
  std::vector<VxGePoint2d>& points = run.pointRun;
  if (points.size() >= 2 && !createConicEntity(style)) {
    if (points.size() > 3 && points.front().isEqualTo(points.back(), VxGeTol(1e-6, 1e-6))) {
      points.pop_back();
      closed = true;
    }
    createRunPolyline(points, closed, style);
  }
  run.runOpen = false;
  points.clear();
}

void KyPdfToKrt::createRunPolyline(const std::vector<VxGePoint2d>& points, bool closed, const PDFPathStyle& style) {
  auto polyline = std::make_unique<VxDbPolyline>(static_cast<unsigned>(points.size()));
  for (const VxGePoint2d& p : points) polyline->addVertexAt(polyline->numVerts(), p, 0, -1, -1);
  polyline->setClosed(closed);
  applyColor(polyline.get(), style);
  VxDbEntity* added = appendCreatedEntity(std::move(polyline), true);
  pathEntities.push_back(added);
}

void KyPdfToKrt::convertPathGeometry(const PDFPath* path) {
  PDFMatrix matrix;
  path->getMatrix(matrix);
  const double l1 = std::hypot(matrix.a, matrix.b), l2 = std::hypot(matrix.c, matrix.d);
  widthScale = (-1e-6 < l1 - l2 && l1 - l2 < 1e-6) ? l1 : std::sqrt(l1 * l2);
  const PDFMatrix m = pageTransform * matrix;
  const bool filled = path->isFilled();
  if (filled) {
    triangleChain.clear();
    fillOutlines.clear();
  }
  isFilledPath = filled;
  fillHasConvertedCurves = false;
  const PDFPathStyle& style = path->style();
  const std::vector<double>& c = path->coordinates();
  size_t next = 0;
  // The next coordinate pair mapped into import space; false when the list is short.
  auto take = [&](VxGePoint2d& p) {
    if (next + 2 > c.size()) return false;
    double x = c[next], y = c[next + 1];
    next += 2;
    m.Mult(x, y);
    p = VxGePoint2d(x, y);
    return true;
  };
  auto endRun = [&](bool closed) {
    endSubpath(closed, style);
    if (filled) moveCurveToFillOutlines();
  };
  VxGePoint2d current, start;
  for (const int32_t op : path->operators()) {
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
      const double tolerance = control[3].distanceTo(control[0]) * 0.001;
      if (tolerance > 0) {
        if (!createArcFromBezier(control, tolerance, style)) {
          std::unique_ptr<VxDbSpline> spline;
          createSplineFromCurve2d({control.begin(), control.end()}, spline);
          if (spline) finishEntity(std::move(spline), style, true);
        }
        if (filled) moveCurveToFillOutlines();
      }
    } else if (op == kPathRectangle) {
      if (next + 4 > c.size()) break;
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
      if (run.runOpen) endRun(true);
      current = start;
    }
  }
  mergeArcs();
  if (run.runOpen) {
    endSubpath(filled && fillOutlines.empty(), style);
    if (filled) moveCurveToFillOutlines();
  }
  if (filled && !fillOutlines.empty()) createFillEntities(fillOutlines, style);
}

int32_t KyPdfToKrt::ProcessTextContent(PDFPage* page) {
  currentLayerName = loadText(kMsgLayerText);
  vxedSetStatusBarProgressMeter(loadText(kMsgProgressText).c_str(), 0, 100);
  PDFRect crop;
  page->getCropBox(crop);
  int32_t count = 0;
  page->processTextContent([&](PDFText* text, int index) {
    if (pollUserBreak()) return false;
    vxedSetStatusBarProgressMeterPos(index);
    double q[8];
    text->getQuad(q);
    const PDFRect box(std::min({q[0], q[2], q[4], q[6]}), std::min({q[1], q[3], q[5], q[7]}),
                      std::max({q[0], q[2], q[4], q[6]}), std::max({q[1], q[3], q[5], q[7]}));
    if (!hasSubAreaWindow && !box.intersects(crop)) return true;
    ++count;
    return true;
  });
  return count;
}

bool KyPdfToKrt::confirmImageFolder() { return true; }

Vexo::ErrorStatus KyPdfToKrt::saveImageFile(const PDFImage*, VxString&, VxString&) { return Vexo::eFileNotWritten; }

void KyPdfToKrt::createRasterImage(const PDFImage*, const VxString&, const VxString&) {}
