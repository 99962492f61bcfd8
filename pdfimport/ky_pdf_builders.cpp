// The converter's entity builders: circles, arcs and ellipses from fitted point runs, arcs from
// cubic Beziers (merged again where consecutive arcs continue each other, in either drawing
// direction), and the fills of filled paths as 2D solids and SOLID hatches posted at once.
// finishEntity and fillOutline, the common ends of path entities and fill outlines, are here too.
#include <algorithm>
#include <cmath>

#include "ky_pdf_to_krt.h"
#include "pdf_bezier.h"
#include "pdf_import_settings.h"
#include "pdf_path_geometry.h"

using namespace VxPdf;

namespace {

constexpr double kTwoPi = 2 * M_PI;
constexpr double kFillAlpha = 0.5;
// How far, in points of the page, a fitted circle or ellipse may pass from a point of its run.
constexpr double kConicTolerancePoints = 0.5;

VxGePoint3d arcPoint(const VxDbArc& arc, double angle) {
  VxGePoint3d p;
  static_cast<void>(arc.getPointAtParam(angle, p));  // the parameter lies on the curve
  return p;
}

}  // namespace

VxDbEntity* KyPdfToKrt::appendCreatedEntity(std::unique_ptr<VxDbEntity> entity, bool transform) {
  if (!entity) return nullptr;
  if (transform && entity->transformBy(drawingTransform) != Vexo::eOk) {
    std::unique_ptr<VxDbEntity> copy;
    if (entity->getTransformedCopy(drawingTransform, copy) == Vexo::eOk && copy) entity = std::move(copy);
  }
  return m_results.adopt(std::move(entity), paintSequence);
}

VxDbEntity* KyPdfToKrt::finishEntity(std::unique_ptr<VxDbEntity> entity, const PDFPathStyle& style,
                                     bool transform) {
  if (!entity) return nullptr;
  assignLayer(entity.get(), currentLayerName);
  applyColor(entity.get(), style);
  VxDbEntity* added = appendCreatedEntity(std::move(entity), transform);
  pathEntities.push_back(added);
  return added;
}

bool KyPdfToKrt::createConicEntity(const PDFPathStyle& style) {
  // Besides its relative test the fit must pass within half a point of the page of every point
  // (import units per point: the length of the page transform's first axis).
  const double pageUnit = std::hypot(pageTransform.a, pageTransform.b);
  ConicFit fit;
  if (!fitConicToPoints(run.pointRun, fit, kConicTolerancePoints * (pageUnit > 0 ? pageUnit : 1.0)))
    return false;
  const VxGePoint3d centre(fit.centreX, fit.centreY, 0);
  std::unique_ptr<VxDbEntity> entity;
  if (std::fabs(fit.a - fit.b) / ((fit.a + fit.b) * 0.5) < 0.01) {
    const double sweep = std::fabs(fit.endAngle - fit.startAngle);
    if (sweep < 1e-6 || std::fabs(sweep - kTwoPi) < 1e-6)
      entity = std::make_unique<VxDbCircle>(centre, VxGeVector3d::kZAxis, fit.a);
    else
      entity = std::make_unique<VxDbArc>(centre, VxGeVector3d::kZAxis, fit.a, fit.rotation + fit.startAngle,
                                         fit.rotation + fit.endAngle);
  } else {
    const VxGeVector3d major(fit.a * std::cos(fit.rotation), fit.a * std::sin(fit.rotation), 0);
    entity = std::make_unique<VxDbEllipse>(centre, VxGeVector3d::kZAxis, major, fit.b / fit.a, fit.startAngle,
                                           fit.endAngle);
  }
  finishEntity(std::move(entity), style, true);
  return true;
}

bool KyPdfToKrt::createArcFromBezier(const std::array<VxGePoint2d, 4>& control, double tolerance,
                                     const PDFPathStyle& style) {
  PdfBezierChain chain;
  for (const VxGePoint2d& p : control) chain.push_back({p.x, p.y});
  PdfBezierSamples samples;
  PdfBezierPoint centre;
  double radius = 0, start = 0, end = 0;
  if (!sampleBezier5(chain, samples) ||
      !fitArcToBezierSamples(samples, tolerance, centre, radius, start, end))
    return false;
  auto arc =
      std::make_unique<VxDbArc>(VxGePoint3d(centre.x, centre.y, 0), VxGeVector3d::kZAxis, radius, start, end);
  if (!isFilledPath) {
    assignLayer(arc.get(), currentLayerName);
    applyColor(arc.get(), style);
    if (arc->transformBy(drawingTransform) != Vexo::eOk) {
      // A transform the arc cannot take in place: the arc goes on as whatever it becomes.
      finishEntity(std::move(arc), style, true);
      return true;
    }
    pendingArcs.push_back(std::move(arc));
  } else {
    finishEntity(std::move(arc), style, true);
  }
  return true;
}

void KyPdfToKrt::mergeArcs() {
  if (pendingArcs.empty()) return;
  const double t = joinTol.equalPoint();
  std::vector<std::unique_ptr<VxDbArc>> arcs = std::move(pendingArcs);
  pendingArcs.clear();
  std::unique_ptr<VxDbArc> current = std::move(arcs.front());
  bool merged = false;
  for (size_t i = 1; i < arcs.size(); ++i) {
    std::unique_ptr<VxDbArc>& next = arcs[i];
    const bool sameCircle = std::fabs(current->radius() - next->radius()) < t &&
                            current->center().isEqualTo(next->center(), joinTol);
    // Drawn counterclockwise the next arc starts where this one ends; drawn clockwise each arc
    // is the counterclockwise piece from its end to its start, so it ends where this one starts.
    if (sameCircle &&
        arcPoint(*current, current->endAngle()).distanceTo(arcPoint(*next, next->startAngle())) < t) {
      static_cast<void>(current->setEndAngle(next->endAngle()));  // a refused value keeps the default
      merged = true;
      continue;
    }
    if (sameCircle &&
        arcPoint(*current, current->startAngle()).distanceTo(arcPoint(*next, next->endAngle())) < t) {
      static_cast<void>(current->setStartAngle(next->startAngle()));  // a refused value keeps the default
      merged = true;
      continue;
    }
    finishPendingArc(std::move(current), merged);
    current = std::move(next);
    merged = false;
  }
  finishPendingArc(std::move(current), merged);
}

void KyPdfToKrt::finishPendingArc(std::unique_ptr<VxDbArc> arc, bool merged) {
  if (!arc) return;
  const double t = joinTol.equalPoint();
  double start = arc->startAngle(), end = arc->endAngle();
  while (start > end) end += kTwoPi;
  const double sweep = end - start;
  const bool closes =
      merged && arcPoint(*arc, arc->startAngle()).distanceTo(arcPoint(*arc, arc->endAngle())) < t;
  std::unique_ptr<VxDbEntity> entity;
  if (closes || std::fabs(sweep - kTwoPi) < 0.001) {
    auto circle = std::make_unique<VxDbCircle>(arc->center(), arc->normal(), arc->radius());
    static_cast<void>(circle->setThickness(arc->thickness()));      // a refused value keeps the default
    static_cast<void>(circle->setPropertiesFrom(arc.get(), true));  // the source is never null: cannot fail
    entity = std::move(circle);
  } else {
    entity = std::move(arc);
  }
  VxDbEntity* added = appendCreatedEntity(std::move(entity), false);
  pathEntities.push_back(added);
}

int KyPdfToKrt::moveCurveToFillOutlines() {
  const std::vector<std::unique_ptr<VxDbEntity>>& created = m_results.createdEntities();
  if (created.empty()) return 0;
  VxDbEntity* last = created.back().get();
  std::unique_ptr<VxDbPolyline> outline;
  if (last->isKindOf<VxDbPolyline>()) {
    // taken from the list below
  } else if (last->isKindOf<VxDbArc>() || last->isKindOf<VxDbEllipse>()) {
    if (vxdbConvertEntityToPolyline(last, outline) != Vexo::eOk || !outline) return 0;
    static_cast<void>(outline->setPropertiesFrom(last, true));  // the source is never null: cannot fail
    fillHasConvertedCurves = true;
  } else {
    return 0;
  }
  std::unique_ptr<VxDbEntity> taken = m_results.takeLastCreated();
  if (!outline) outline.reset(static_cast<VxDbPolyline*>(taken.release()));
  fillOutlines.push_back(std::move(outline));
  forgetPathEntity(last);
  return 1;
}

int KyPdfToKrt::createFillEntities(std::vector<std::unique_ptr<VxDbPolyline>>& outlines,
                                   const PDFPathStyle& style) {
  if (outlines.empty()) return 0;
  const VxString layerName = outlines.front()->layer();
  auto keepAsPolyline = [&](std::unique_ptr<VxDbPolyline>& outline) {
    assignLayer(outline.get(), currentLayerName);
    applyColor(outline.get(), style);
    VxDbEntity* added = appendCreatedEntity(std::move(outline), false);
    pathEntities.push_back(added);
  };
  const bool oneHatch =
      outlines.size() > 1 && std::any_of(outlines.begin(), outlines.end(), [](const auto& o) {
        return !o->isClosed() || (o->numVerts() != 3 && o->numVerts() != 4);
      });
  if (oneHatch) {
    VxCmColor color;
    rgbToCmColor(color, style.fillColor);
    const double opacity = pageFillOpacity(style);
    VxDbObjectId hatchId;
    if (createSolidHatch(importWorkingDatabase(), &outlines, VxDbObjectId(), color, layerName, opacity,
                         hatchId) == Vexo::eOk &&
        !hatchId.isNull()) {
      pathEntityIds.push_back(hatchId);
      outlines.clear();
    } else {
      for (std::unique_ptr<VxDbPolyline>& outline : outlines) keepAsPolyline(outline);
      outlines.clear();
    }
    return 1;
  }
  for (std::unique_ptr<VxDbPolyline>& outline : outlines) {
    VxDbObjectId solidId, hatchId;
    if (fillOutline(outline.get(), style, solidId, hatchId)) {
      if (!hatchId.isNull()) pathEntityIds.push_back(hatchId);
      if (!solidId.isNull()) pathEntityIds.push_back(solidId);
      outline.reset();
    } else {
      keepAsPolyline(outline);
    }
  }
  outlines.clear();
  return 1;
}

bool KyPdfToKrt::fillOutline(const VxDbPolyline* outline, const PDFPathStyle& style, VxDbObjectId& solidId,
                             VxDbObjectId& hatchId) {
  double area = 0;
  if (!outline || outline->numVerts() < 3 || outline->getArea(area) != Vexo::eOk || area == 0) return false;
  std::vector<VxGePoint2d> points(outline->numVerts());
  // The index is in range.
  for (unsigned i = 0; i < outline->numVerts(); ++i) static_cast<void>(outline->getPointAt(i, points[i]));
  if (points.front().isEqualTo(points.back())) points.pop_back();
  VxCmColor color;
  rgbToCmColor(color, style.fillColor);
  VxDbDatabase* db = importWorkingDatabase();
  const double opacity = pageFillOpacity(style);
  auto asSolid = [&]() {
    return createSolid(db, outline, points, color, solidId, opacity) == Vexo::eOk && !solidId.isNull();
  };
  auto asHatch = [&]() {
    std::vector<std::unique_ptr<VxDbPolyline>> one;
    one.push_back(std::unique_ptr<VxDbPolyline>(static_cast<VxDbPolyline*>(outline->clone().release())));
    return createSolidHatch(db, &one, VxDbObjectId(), color, outline->layer(), opacity, hatchId) ==
               Vexo::eOk &&
           !hatchId.isNull();
  };
  if (points.size() < 4) return asSolid();
  if (importMode & PdfImportMode::kFillsToHatches) return asHatch();
  return points.size() == 4 ? asSolid() : asHatch();
}

Vexo::ErrorStatus KyPdfToKrt::createSolidHatch(VxDbDatabase* db,
                                               const std::vector<std::unique_ptr<VxDbPolyline>>* outlines,
                                               VxDbObjectId loopObjectId, const VxCmColor& color,
                                               const VxString& layerName, double opacity,
                                               VxDbObjectId& hatchId) {
  if (outlines && outlines->empty()) return Vexo::eInvalidInput;
  auto hatch = std::make_unique<VxDbHatch>();
  // A refused value keeps the default.
  static_cast<void>(hatch->setElevation(0));
  static_cast<void>(hatch->setNormal(VxGeVector3d::kZAxis));
  static_cast<void>(hatch->setPattern(VxDbHatch::kPreDefined, VxString(u"SOLID")));
  static_cast<void>(hatch->setAssociative(false));
  static_cast<void>(hatch->setTransparency(VxCmTransparency(kFillAlpha), true));

  if (!outlines) {
    VxDbObjectPointer<VxDbRegion> region(loopObjectId, VxDb::kForRead);
    // An empty region adds no loop; the hatch is checked below.
    if (region) static_cast<void>(region->appendToHatch(hatch.get()));
  } else {
    bool hasSegment = false;
    for (const auto& o : *outlines) {
      std::vector<VxGePoint2d> pts(o->numVerts());
      // The index is in range.
      for (unsigned i = 0; i < o->numVerts(); ++i) static_cast<void>(o->getPointAt(i, pts[i]));
      for (size_t i = 1; i < pts.size() && !hasSegment; ++i) hasSegment = pts[i].distanceTo(pts[i - 1]) > 0;
      if (hasSegment) break;
    }
    if (!hasSegment) return Vexo::eInvalidInput;
    if (outlines->size() < 3) {
      const bool anyArea = std::any_of(outlines->begin(), outlines->end(), [](const auto& o) {
        double a = 0;
        return o->getArea(a) == Vexo::eOk && a != 0;
      });
      if (!anyArea) return Vexo::eInvalidInput;
    }
    std::vector<VxGePoint2d> points;
    std::vector<double> bulges;
    if (outlines->size() > 1 && fillHasConvertedCurves && chainPolylinesToLoop(*outlines, points, bulges)) {
      // A loop the hatch refuses (empty or not finite) is left out.
      static_cast<void>(hatch->appendLoop(VxDbHatch::kExternal, points, bulges));
    } else {
      const int type = outlines->size() == 1 ? VxDbHatch::kExternal : VxDbHatch::kDefault;
      for (const auto& o : *outlines) {
        points.assign(o->numVerts(), VxGePoint2d());
        bulges.assign(o->numVerts(), 0.0);
        for (unsigned i = 0; i < o->numVerts(); ++i) {
          // The index is in range.
          static_cast<void>(o->getPointAt(i, points[i]));
          static_cast<void>(o->getBulgeAt(i, bulges[i]));
        }
        if (points.empty()) continue;
        points.push_back(points.front());
        bulges.push_back(bulges.front());
        // A loop the hatch refuses (empty or not finite) is left out.
        static_cast<void>(hatch->appendLoop(type, points, bulges));
      }
    }
  }

  const int layers = getPdfImportLayers();
  if (layers == PdfImportLayers::kObjectTypeLayers ||
      (layers == PdfImportLayers::kPdfLayers && currentLayerName.isEmpty()))
    assignLayer(hatch.get(), currentLayerName);
  else if (layers == PdfImportLayers::kCurrentLayer || layers == PdfImportLayers::kPdfLayers)
    static_cast<void>(hatch->setLayer(layerName, true));  // a refused value keeps the default
  static_cast<void>(hatch->setColor(color, true));        // a refused value keeps the default
  if (opacity > 0 && opacity < 1)
    static_cast<void>(
        hatch->setTransparency(VxCmTransparency(opacity), true));  // a refused value keeps the default
  static_cast<void>(hatch->evaluateHatch(false));                  // the loops are checked just below
  if (hatch->numLoops() == 0) return Vexo::eInvalidInput;
  return postResult(db, std::move(hatch), hatchId);
}

Vexo::ErrorStatus KyPdfToKrt::postResult(VxDbDatabase* db, std::unique_ptr<VxDbEntity> entity,
                                         VxDbObjectId& id) {
  const VxDbEntity* resident = entity.get();
  const Vexo::ErrorStatus es = postToCurrentSpace(db, entity, id);
  if (es != Vexo::eOk) return es;
  recordResultId(resident, id);
  return Vexo::eOk;
}

Vexo::ErrorStatus KyPdfToKrt::createSolid(VxDbDatabase* db, const VxDbPolyline* outline,
                                          const std::vector<VxGePoint2d>& p, const VxCmColor& color,
                                          VxDbObjectId& solidId, double opacity) {
  if (!outline || (p.size() != 3 && p.size() != 4)) return Vexo::eInvalidInput;
  auto solid = p.size() == 3
                   ? std::make_unique<VxDbSolid>(VxGePoint3d(p[0]), VxGePoint3d(p[1]), VxGePoint3d(p[2]))
                   : std::make_unique<VxDbSolid>(VxGePoint3d(p[0]), VxGePoint3d(p[1]), VxGePoint3d(p[3]),
                                                 VxGePoint3d(p[2]));
  static_cast<void>(solid->setPropertiesFrom(outline, true));  // the source is never null: cannot fail
  static_cast<void>(solid->setNormal(outline->normal()));      // a refused value keeps the default
  if (getPdfImportLayers() != PdfImportLayers::kCurrentLayer) assignLayer(solid.get(), currentLayerName);
  static_cast<void>(solid->setColor(color, true));  // a refused value keeps the default
  static_cast<void>(
      solid->setTransparency(VxCmTransparency(kFillAlpha), true));  // a refused value keeps the default
  if (opacity > 0 && opacity < 1)
    static_cast<void>(
        solid->setTransparency(VxCmTransparency(opacity), true));  // a refused value keeps the default
  return postResult(db, std::move(solid), solidId);
}

namespace {

// Turns an open piece round: the points in reverse, each bulge moved to the vertex that now
// starts its segment and negated.
void reversePiece(std::vector<VxGePoint2d>& v, std::vector<double>& b) {
  const size_t n = v.size();
  std::reverse(v.begin(), v.end());
  std::vector<double> rb(n, 0.0);
  for (size_t i = 0; i + 1 < n; ++i) rb[n - 2 - i] = -b[i];
  b = std::move(rb);
}

}  // namespace

double pageFillOpacity(const PDFPathStyle& style) {
  return style.hasFillOpacity ? style.fillOpacity : 1.0;
}

bool chainPolylinesToLoop(const std::vector<std::unique_ptr<VxDbPolyline>>& polylines,
                          std::vector<VxGePoint2d>& points, std::vector<double>& bulges) {
  points.clear();
  bulges.clear();
  if (polylines.empty()) return false;
  const VxGeTol tol(1e-6, VxGeContext::gTol.equalVector());
  size_t pieces = 0;
  for (const auto& polyline : polylines) {
    const unsigned n = polyline->numVerts();
    std::vector<VxGePoint2d> v(n);
    std::vector<double> b(n, 0.0);
    for (unsigned i = 0; i < n; ++i) {
      // The index is in range.
      static_cast<void>(polyline->getPointAt(i, v[i]));
      static_cast<void>(polyline->getBulgeAt(i, b[i]));
    }
    if (!points.empty() && n > 1) {
      bool atFirst = points.back().isEqualTo(v.front(), tol), atLast = points.back().isEqualTo(v.back(), tol);
      // The first piece may run either way too: when the second meets its start, the first is
      // turned round.
      if (!atFirst && !atLast && pieces == 1) {
        const bool meetsStart =
            points.front().isEqualTo(v.front(), tol) || points.front().isEqualTo(v.back(), tol);
        if (meetsStart) {
          reversePiece(points, bulges);
          atFirst = points.back().isEqualTo(v.front(), tol);
          atLast = points.back().isEqualTo(v.back(), tol);
        }
      }
      if (!atFirst && !atLast) return false;
      if (atLast && !atFirst) reversePiece(v, b);
    }
    points.insert(points.end(), v.begin(), v.end());
    bulges.insert(bulges.end(), b.begin(), b.end());
    ++pieces;
  }
  if (points.size() > 1) return points.front().isEqualTo(points.back(), tol);
  return true;
}
