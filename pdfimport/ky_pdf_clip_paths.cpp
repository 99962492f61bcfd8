// Clip paths and the clipping of converted paths: each path is converted as a drawn path or as
// a clip path; a clip path's geometry becomes the clip boundary region (and never reaches the
// drawing); every entity of the following drawn paths is kept, dropped or cut at the boundary,
// and cut pieces of fills become SOLID hatches at the bottom of the draw order.
#include <algorithm>
#include <cmath>

#include "ky_pdf_to_krt.h"
#include "pdf_import_settings.h"
#include "pdf_path_geometry.h"

using namespace VxPdf;

namespace {

// One entity of a clip path: curves (every other kind) and regions (a region itself, or the
// area of a hatch, which is then owned here); texts count for nothing.
void classifyClipEntity(const VxDbEntity* entity, std::vector<const VxDbEntity*>& curves,
                        std::vector<const VxDbRegion*>& regions,
                        std::vector<std::unique_ptr<VxDbRegion>>& owned) {
  if (!entity || entity->isKindOf<VxDbMText>()) return;
  if (auto* region = VxDbRegion::cast(entity)) {
    regions.push_back(region);
  } else if (auto* hatch = VxDbHatch::cast(entity)) {
    if (std::unique_ptr<VxDbRegion> area = hatch->getRegionArea()) {
      regions.push_back(area.get());
      owned.push_back(std::move(area));
    }
  } else {
    curves.push_back(entity);
  }
}

// Erases a database object, even on a locked layer.
void eraseResident(VxDbObjectId id) {
  VxDbEntity* entity = nullptr;
  if (vxdbOpenObjectOnLockedLayerForWrite(entity, id) != Vexo::eOk || !entity) return;
  static_cast<void>(entity->erase());  // the object is resident: erasing it cannot fail
  static_cast<void>(entity->close());  // close() cannot fail
}

}  // namespace

void KyPdfToKrt::processPath(const PDFPath* path, int& pathCount) {
  if (!path || (importFilter & PdfImportFilter::kVectorGeometry)) return;
  const bool clip = path->isClip();
  inPath = true;
  if (!clip) {
    ++pathCount;
  } else {
    isClipPath = true;
    m_clip.resetClipState(nullptr, false);
  }
  convertPathGeometry(path);
  if (!clip) {
    clipAndPostEntities();
  } else {
    buildClipBoundary();
    isClipPath = false;
  }
  pathEntities.clear();
  pathEntityIds.clear();
  inPath = false;
}

void KyPdfToKrt::buildClipBoundary() {
  std::vector<const VxDbEntity*> curves;
  std::vector<const VxDbRegion*> regions;
  std::vector<std::unique_ptr<VxDbRegion>> hatchAreas;
  // The clip path's own entities leave the result here and are freed at the end.
  std::vector<std::unique_ptr<VxDbEntity>> temporaries;
  for (VxDbEntity* entity : pathEntities) {
    if (!entity) continue;
    classifyClipEntity(entity, curves, regions, hatchAreas);
    if (std::unique_ptr<VxDbEntity> owned = m_results.unlinkCreatedEntity(entity))
      temporaries.push_back(std::move(owned));
  }
  bool rectangle = false;
  if (curves.size() == 1 && regions.empty() && !pathEntities.empty() && pathEntities.back() &&
      pathEntities.back()->isKindOf<VxDbPolyline>())
    rectangle = isRectanglePolyline(static_cast<const VxDbPolyline*>(pathEntities.back()), !rotated, 0.001);

  std::vector<VxDbObjectPointer<VxDbEntity>> opened;
  for (const VxDbObjectId id : pathEntityIds) {
    opened.emplace_back(id, VxDb::kForRead);
    if (opened.back()) classifyClipEntity(opened.back().get(), curves, regions, hatchAreas);
  }

  std::vector<std::unique_ptr<VxDbRegion>> made;
  if (!curves.empty() && (VxDbRegion::createFromCurves(curves, made) != Vexo::eOk || made.empty()) &&
      curves.size() == 1 && curves.front()->isKindOf<VxDbPolyline>() && curves.front()->isWriteEnabled()) {
    auto* polyline = const_cast<VxDbPolyline*>(static_cast<const VxDbPolyline*>(curves.front()));
    if (!polyline->isClosed()) {
      polyline->setClosed(true);
      made.clear();
      // No regions are made when they fail, checked below.
      static_cast<void>(VxDbRegion::createFromCurves(curves, made));
    }
  }
  made.erase(std::remove(made.begin(), made.end(), nullptr), made.end());
  if (!made.empty()) {
    std::unique_ptr<VxDbRegion> boundary = std::move(made.front());
    // A region that cannot be united leaves the boundary as it was.
    for (size_t i = 1; i < made.size(); ++i)
      static_cast<void>(boundary->booleanOper(VxDbRegion::kBoolUnite, made[i].get()));
    // Regions are united through copies: those of the drawing stay as they are.
    for (const VxDbRegion* region : regions) {
      std::unique_ptr<VxDbObject> copy = region->clone();
      // A region that cannot be united leaves the boundary as it was.
      if (auto* r = VxDbRegion::cast(copy.get()))
        static_cast<void>(boundary->booleanOper(VxDbRegion::kBoolUnite, r));
    }
    m_clip.resetClipState(std::move(boundary), rectangle);
  }
  opened.clear();
  // The clip path's fills that were posted at once leave the drawing by erasure.
  for (const VxDbObjectId id : pathEntityIds) eraseResident(id);
}

void KyPdfToKrt::clipAndPostEntities() {
  if (m_clip.hasBoundary()) {
    struct Target {
      VxDbEntity* entity;
      VxDbObjectId id;  // null for an entity in memory
    };
    std::vector<Target> targets;
    for (VxDbEntity* entity : pathEntities)
      if (entity) targets.push_back({entity, VxDbObjectId()});
    std::vector<std::unique_ptr<VxDbObjectPointer<VxDbEntity>>> opened;
    for (const VxDbObjectId id : pathEntityIds) {
      opened.push_back(std::make_unique<VxDbObjectPointer<VxDbEntity>>(id, VxDb::kForRead));
      if (*opened.back())
        targets.push_back({opened.back()->get(), id});
      else
        opened.pop_back();
    }
    for (const Target& target : targets) {
      m_usage.hasClipping = true;
      if (!m_clip.isRectangle()) m_usage.hasNonrectClipping = true;
      bool fullyInside = false, fullyOutside = false, clippedInPlace = false;
      std::vector<std::unique_ptr<VxDbEntity>> pieces;
      const Vexo::ErrorStatus es =
          m_clip.clipEntity(target.entity, fullyInside, fullyOutside, clippedInPlace, pieces);
      if (fullyInside) continue;
      if (!fullyOutside && es == Vexo::eOk) {
        if (clippedInPlace) continue;
        postEntity(pieces);
      }
      if (target.id.isNull()) {
        m_results.unlinkCreatedEntity(target.entity);
      } else {
        for (auto& pointer : opened)
          if (pointer->get() == target.entity) pointer->reset();
        eraseResident(target.id);
      }
    }
  }
  pathEntities.clear();
  pathEntityIds.clear();
}

void KyPdfToKrt::postEntity(std::vector<std::unique_ptr<VxDbEntity>>& pieces) {
  VxDbDatabase* db = importWorkingDatabase();
  for (std::unique_ptr<VxDbEntity>& piece : pieces) {
    if (!piece) continue;
    if (!isFilledPath || !piece->isKindOf<VxDbRegion>()) {
      m_results.adopt(std::move(piece), paintSequence);
      continue;
    }
    const VxCmColor color = piece->color();
    VxString layerName;
    entityLayerName(piece.get(), layerName);
    const VxCmTransparency transparency = piece->transparency();
    const double alpha =
        transparency.method() == VxCmTransparency::kByAlpha ? transparency.alphaPercent() : 1.0;
    VxDbObjectId regionId;
    if (postToCurrentSpace(db, piece, regionId) != Vexo::eOk) continue;
    VxDbObjectId hatchId;
    if (createSolidHatch(db, nullptr, regionId, color, layerName, alpha, hatchId) == Vexo::eOk &&
        !hatchId.isNull()) {
      m_clip.addClippedFill(hatchId);
      eraseResident(regionId);
    }
  }
}
