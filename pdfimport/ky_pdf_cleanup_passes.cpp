// Clean-up passes of the PDF import that run on the appended result: clipping to the chosen
// sub-area, giving created layers the colour of most of their entities, erasing the fills when
// solid fills are filtered out, and merging edge-sharing 2D solids into SOLID hatches.
#include <algorithm>
#include <set>

#include "ed/vxed_output.h"
#include "ed/vxed_selection.h"
#include "ed/vxed_view.h"
#include "ky_pdf_to_krt.h"
#include "pdf_import_messages.h"
#include "pdf_import_pipeline.h"
#include "region/vxdb_region.h"

namespace {

// The host's status for "no region could be made" (it has no name in our status list).
constexpr Vexo::ErrorStatus kNoRegion = static_cast<Vexo::ErrorStatus>(2);

// The colour methods a layer colour is taken from: a true colour, or the methods up to kLastIndexMethod
// whose colour index stands.
constexpr unsigned kLastIndexMethod = 0xC5;

// Erases one database-resident object; silent when it cannot be opened for write.
void eraseObject(VxDbObjectId id) {
  VxDbObjectPointer<VxDbObject> object(id, VxDb::kForWrite);
  if (object) static_cast<void>(object->erase());  // the object is resident: erasing it cannot fail
}

// The world extents of the current view (its four corners taken from the display).
bool currentViewExtents(const VxEdView& view, VxDbExtents& extents) {
  extents = VxDbExtents();
  const double hw = view.width / 2, hh = view.height / 2;
  const double corners[4][2] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
  for (const auto& c : corners) {
    VxGePoint3d p(view.centerPoint.x + c[0], view.centerPoint.y + c[1], 0);
    if (!dcsToWcs(p)) return false;
    extents.addPoint(p);
  }
  return true;
}

bool liesInside(const VxDbExtents& inner, const VxDbExtents& outer) {
  if (inner.isEmpty()) return true;
  const VxGePoint3d &a = inner.minPoint(), &b = inner.maxPoint();
  const VxGePoint3d &lo = outer.minPoint(), &hi = outer.maxPoint();
  return a.x >= lo.x && a.y >= lo.y && b.x <= hi.x && b.y <= hi.y;
}

}  // namespace

Vexo::ErrorStatus KyPdfToKrt::clipToImportArea() {
  std::vector<VxDbObjectId> ids;
  collectResultIds(ids, false);
  if (ids.empty()) return Vexo::eInvalidInput;
  vxedSetStatusBarProgressMeter(loadText(kMsgProgressSubArea).c_str(), 0, 1000);
  vxedSetStatusBarProgressMeterPos(1);
  // The host must regenerate the entities before a window can find them; the console's
  // selection tests the database's geometry directly, so there is nothing to queue here.
  vxedSetStatusBarProgressMeterPos(50);
  pollUserBreak();
  if (m_cancelled) return Vexo::eOk;
  std::vector<VxDbObjectId> selection;
  const Vexo::ErrorStatus es = selectImportArea(selection);
  // A sub-area that holds nothing keeps nothing: the import then reports that it made nothing.
  if (!m_cancelled && (es == Vexo::eOk || (selection.empty() && m_subAreaBoundary.size() >= 2)))
    eraseOutsideSelection(selection, ids);
  return m_cancelled ? Vexo::eOk : es;
}

Vexo::ErrorStatus KyPdfToKrt::selectImportArea(std::vector<VxDbObjectId>& selection) {
  if (m_subAreaBoundary.size() < 2) return Vexo::eInvalidInput;
  VxEdView savedView;
  bool zoomed = false;
  if (vxedGetCurrentView(savedView) == Vexo::eOk) {
    VxDbExtents viewExtents;
    // Selection only finds what is on screen: show the page first when it is not.
    if (!currentViewExtents(savedView, viewExtents) || !liesInside(m_pageExtents, viewExtents))
      zoomed = zoomToImportedExtents(m_pageExtents);
  }
  synchVexoDisplay(true);
  vxedSetStatusBarProgressMeterPos(100);
  pollUserBreak();
  if (!m_cancelled) {
    if (m_layers.usedCurrentLayer()) {
      VxDbDatabase* db = importWorkingDatabase();
      if (!db) return Vexo::eInvalidInput;
      VxDbObjectPointer<VxDbLayerTableRecord> layer(db->clayer(), VxDb::kForWrite);
      if (!layer) return layer.openStatus();
      if (layer->isOff()) layer->setIsOff(false);
    }
    VxEdSelectionSet ss;
    int result = VXED_ERROR;
    if (m_subAreaBoundary.size() == 2) {
      result = vxedSSGet(u"_C", m_subAreaBoundary[0], m_subAreaBoundary[1], nullptr, ss);
    } else {
      VxGeMatrix3d ucs;
      static_cast<void>(vxdbUcsMatrix(ucs));  // cannot fail
      const bool identity = ucs.isIdentity();
      const VxGeMatrix3d toUcs = identity ? ucs : ucs.inverse();
      VxResBufList points;
      for (const VxGePoint3d& p : m_subAreaBoundary) {
        const VxGePoint3d q = identity ? p : toUcs * p;
        points.push_back(vxrbPoint(q.x, q.y, q.z));
      }
      result = vxedSSGet(u"_CP", points, nullptr, ss);
    }
    vxedSetStatusBarProgressMeterPos(200);
    pollUserBreak();
    if (!m_cancelled && result == VXED_NORMAL)
      selection.insert(selection.end(), ss.ids().begin(), ss.ids().end());
    vxedSetStatusBarProgressMeterPos(300);
    pollUserBreak();
    if (!m_cancelled && zoomed)
      static_cast<void>(vxedSetCurrentView(savedView));  // a degenerate view keeps the view as it was
  }
  return selection.empty() ? Vexo::eInvalidInput : Vexo::eOk;
}

void KyPdfToKrt::eraseOutsideSelection(const std::vector<VxDbObjectId>& selection,
                                       const std::vector<VxDbObjectId>& ids) {
  const std::set<VxDbObjectId> selected(selection.begin(), selection.end());
  const size_t step = std::max<size_t>(1, ids.size() / 700);
  size_t pos = 0;
  for (size_t i = 0; i < ids.size(); ++i) {
    if (pos <= i / step) {
      vxedSetStatusBarProgressMeterPos(static_cast<int>(pos + 301));
      ++pos;
      if (pollUserBreak()) return;
    }
    if (selected.count(ids[i]) || m_cropIsMediaBox) continue;
    eraseObject(ids[i]);
  }
}

void KyPdfToKrt::applyLayerColors() {
  const CBylayerColorMap& map = m_layers.layerColorMap();
  const size_t count = map.layerIds().size();
  vxedSetStatusBarProgressMeter(loadText(kMsgProgressLayerColors).c_str(), 0, static_cast<int>(count));
  for (size_t i = 0; i < count; ++i) {
    vxedSetStatusBarProgressMeterPos(static_cast<int>(i));
    if (pollUserBreak()) return;
    // The start value is a true black that no imported entity carries (black becomes index 7),
    // so a colour still equal to it means the map found none.
    const VxCmEntityColor start(0, 0, 0);
    VxCmEntityColor color = start;
    map.layerColor(i, color);
    if (color == start) continue;
    const unsigned method = color.colorMethod();
    if (method < VxCmEntityColor::kByColor || method > kLastIndexMethod) continue;
    const VxDbObjectId layerId = map.layerIds()[i];
    if (map.isCreated(layerId)) {
      VxDbObjectPointer<VxDbLayerTableRecord> layer(layerId, VxDb::kForWrite);
      if (layer) {
        VxCmColor value;
        if (method == VxCmEntityColor::kByColor)
          value.setRGB(color.red(), color.green(), color.blue());
        else
          value.setColorIndex(color.colorIndex());
        layer->setColor(value);
      }
    }
    map.setByLayer(i, color, m_cancelled);
    if (m_cancelled) return;
  }
}

void KyPdfToKrt::eraseSolidFills() {
  for (VxDbObjectId id : m_results.purgedIds(KyPdfResultKind::kSolid)) eraseObject(id);
  for (VxDbObjectId id : m_results.purgedIds(KyPdfResultKind::kHatch)) eraseObject(id);
  eraseEmptyCreatedLayers();
}

void KyPdfToKrt::eraseEmptyCreatedLayers() {
  const VxDbDatabase* db = importWorkingDatabase();
  const CBylayerColorMap& map = m_layers.layerColorMap();
  for (size_t i = 0; i < map.layerIds().size(); ++i) {
    const VxDbObjectId layerId = map.layerIds()[i];
    if (!map.isCreated(layerId)) continue;
    if (db && db->clayer() == layerId) continue;
    const std::vector<VxDbObjectId>& ids = map.layerEntities(i);
    if (std::any_of(ids.begin(), ids.end(), [](const VxDbObjectId& id) { return !id.isErased(); })) continue;
    eraseObject(layerId);
  }
}

Vexo::ErrorStatus KyPdfToKrt::mergeSolidFills(VxDbDatabase* db) {
  SavedMessageState saved;
  suppressMessages(saved);
  m_results.purgedIds(KyPdfResultKind::kHatch);
  const std::vector<VxDbObjectId> solids = m_results.purgedIds(KyPdfResultKind::kSolid);
  vxedSetStatusBarProgressMeter(loadText(kMsgProgressMerge).c_str(), 0, 1000);
  KyPdfSolidFillGraph graph;
  graph.buildSolidFillGraph(solids, [this](size_t pos) {
    vxedSetStatusBarProgressMeterPos(static_cast<int>(pos));
    return !pollUserBreak();
  });
  std::vector<std::vector<VxDbObjectId>> groups;
  if (!m_cancelled) graph.collectGroups(groups);

  std::vector<VxDbObjectId> hatches;
  const size_t step = std::max<size_t>(1, groups.size() / 900);
  size_t pos = 100;
  for (size_t i = 0; i < groups.size() && !m_cancelled; ++i) {
    if (pos <= i / step + 100) {
      vxedSetStatusBarProgressMeterPos(static_cast<int>(pos));
      ++pos;
      if (pollUserBreak()) break;
    }
    const std::vector<VxDbObjectId>& group = groups[i];
    if (group.size() == 1) {
      // A lone triangle stays a 2D solid; a lone quadrilateral becomes a hatch.
      VxDbObjectPointer<VxDbSolid> solid(group[0], VxDb::kForRead);
      if (!solid) continue;
      VxGePoint3d c2, c3;
      // The index is in range.
      static_cast<void>(solid->getPointAt(2, c2));
      static_cast<void>(solid->getPointAt(3, c3));
      if (c3.isEqualTo(c2, VxGeContext::gTol)) continue;
    }
    VxDbObjectId hatchId;
    if (mergeSolidGroup(group, hatchId) == Vexo::eOk) hatches.push_back(hatchId);
  }
  // The merged fills lie under the other geometry, also those merged before a break.
  moveToBottomOfDrawOrder(db, hatches);
  restoreMessages(saved);
  return Vexo::eOk;
}

Vexo::ErrorStatus KyPdfToKrt::mergeSolidGroup(const std::vector<VxDbObjectId>& solidIds,
                                              VxDbObjectId& hatchId) {
  if (solidIds.empty()) return Vexo::eInvalidInput;
  VxCmColor color;
  VxString layerName;
  bool haveProperties = false;
  std::vector<std::unique_ptr<VxDbRegion>> regions;
  // The merged fill is painted where the group's first solid was.
  uint32_t sequence = KyPdfResultLists::kTextSequence;
  for (VxDbObjectId id : solidIds) sequence = std::min(sequence, m_results.sequenceOf(id));
  for (VxDbObjectId id : solidIds) {
    VxDbObjectPointer<VxDbSolid> solid(id, VxDb::kForRead);
    if (!solid) continue;
    if (!haveProperties) {
      color = solid->color();
      entityLayerName(solid.get(), layerName);
      haveProperties = true;
    }
    VxGePoint3d c[4];
    for (unsigned k = 0; k < 4; ++k) static_cast<void>(solid->getPointAt(k, c[k]));  // the index is in range
    const VxGeVector3d cross = (c[1] - c[0]).crossProduct(c[3] - c[0]);
    if (cross.length() <= 1e-6) continue;
    std::vector<std::unique_ptr<VxDbRegion>> made;
    if (VxDbRegion::createFromCurves({solid.get()}, made) != Vexo::eOk) continue;
    for (auto& r : made) regions.push_back(std::move(r));
  }
  if (regions.empty()) return kNoRegion;
  // A union that fails would leave part of the group uncovered once its solids are erased:
  // the group then keeps its solids.
  for (size_t k = 1; k < regions.size(); ++k) {
    const Vexo::ErrorStatus es = regions[0]->booleanOper(VxDbRegion::kBoolUnite, regions[k].get());
    if (es != Vexo::eOk) return es;
    regions[k].reset();
  }
  VxDbDatabase* db = importWorkingDatabase();
  std::unique_ptr<VxDbEntity> united(std::move(regions[0]));
  VxDbObjectId regionId;
  const Vexo::ErrorStatus posted = postToCurrentSpace(db, united, regionId);
  if (posted != Vexo::eOk) return posted;
  sequenceOverride = sequence;
  const Vexo::ErrorStatus es = createSolidHatch(db, nullptr, regionId, color, layerName, 0, hatchId);
  sequenceOverride.reset();
  eraseObject(regionId);
  if (es == Vexo::eOk)
    for (VxDbObjectId id : solidIds) eraseObject(id);
  return es;
}
