// Appending the converter's entities to the current space in one pass, the result lists by
// kind, their extents, and the small operations the walk and the passes share (user break,
// NOMUTT silencing, the target space, posting and the draw order).
#include <algorithm>
#include <unordered_set>

#include "ed/vxed_output.h"
#include "ky_pdf_to_krt.h"
#include "pdf_import_messages.h"
#include "region/vxdb_region.h"
#include "rx/vxrx_variables.h"

namespace {

const char16_t* targetSpaceName() {
  return isPaperSpaceCurrent() ? u"*Paper_Space" : u"*Model_Space";
}

// Opens the target space's block record for write; null when any step fails.
VxDbBlockTableRecord* openTargetSpace(VxDbDatabase* db) {
  if (!db) return nullptr;
  VxDbBlockTable* table = nullptr;
  if (db->getBlockTable(table, VxDb::kForRead) != Vexo::eOk) return nullptr;
  VxDbObjectId spaceId;
  const Vexo::ErrorStatus es = table->getAt(VxString(targetSpaceName()), spaceId);
  static_cast<void>(table->close());  // close() cannot fail
  VxDbBlockTableRecord* space = nullptr;
  if (es != Vexo::eOk || vxdbOpenObject(space, spaceId, VxDb::kForWrite) != Vexo::eOk) return nullptr;
  return space;
}

}  // namespace

bool isPaperSpaceCurrent() {
  return vxrxPaperSpaceCurrent();
}

Vexo::ErrorStatus postToCurrentSpace(VxDbDatabase* db, std::unique_ptr<VxDbEntity>& entity,
                                     VxDbObjectId& id) {
  if (!entity) return Vexo::eInvalidInput;
  VxDbBlockTableRecord* space = openTargetSpace(db);
  if (!space) return Vexo::eInvalidInput;
  const Vexo::ErrorStatus es = space->appendVxDbEntity(id, entity.get());
  // close() cannot fail.
  if (es == Vexo::eOk) static_cast<void>(entity.release()->close());
  static_cast<void>(space->close());
  return es;
}

bool KyPdfToKrt::appendToTargetSpace() {
  const size_t n = createdEntities.size();
  if (n == 0) return true;
  const VxString label = VxString::format(loadText(kMsgProgressAppending).c_str(), static_cast<int>(n));
  vxedSetStatusBarProgressMeter(label.c_str(), 0, static_cast<int>(n) - 1);
  VxDbBlockTableRecord* space = openTargetSpace(importWorkingDatabase());
  if (!space) return false;
  const size_t step = n / 500;
  size_t threshold = step;
  appending = true;
  for (size_t i = 0; i < n; ++i) {
    if (threshold < i) {
      pollUserBreak();
      if (cancelled) break;
      vxedSetStatusBarProgressMeterPos(static_cast<int>(i));
      threshold += step;
    }
    std::unique_ptr<VxDbEntity>& entity = createdEntities[i];
    if (!entity) continue;
    VxDbObjectId id;
    if (space->appendVxDbEntity(id, entity.get()) != Vexo::eOk) continue;
    VxDbEntity* resident = entity.release();
    recordResultId(resident, id);
    static_cast<void>(resident->close());  // close() cannot fail
  }
  appending = false;
  createdSequence.clear();
  vxedSetStatusBarProgressMeterPos(static_cast<int>(n));
  static_cast<void>(space->close());  // close() cannot fail
  // What was appended belongs to the database; what is left is deleted with the converter.
  std::erase_if(createdEntities, [](const std::unique_ptr<VxDbEntity>& e) { return !e; });
  pathEntities.clear();
  return true;
}

void KyPdfToKrt::recordResultId(const VxDbEntity* entity, VxDbObjectId id) {
  if (!entity) return;
  uint32_t sequence = sequenceOverride.value_or(paintSequence);
  if (appending) {
    const auto it = createdSequence.find(entity);
    if (it != createdSequence.end()) sequence = it->second;
  }
  paintOrder.emplace_back(sequence, id);
  layerColorMap.recordEntity(entity->layerId(), id);
  if (entity->isKindOf<VxDbPolyline>())
    polylineIds.push_back(id);
  else if (entity->isKindOf<VxDbArc>())
    arcIds.push_back(id);
  else if (entity->isKindOf<VxDbCircle>())
    circleIds.push_back(id);
  else if (entity->isKindOf<VxDbEllipse>())
    ellipseIds.push_back(id);
  else if (entity->isKindOf<VxDbSpline>())
    splineIds.push_back(id);
  else if (entity->isKindOf<VxDbMText>())
    mtextIds.push_back(id);
  else if (entity->isKindOf<VxDbHatch>())
    hatchIds.push_back(id);
  else if (entity->isKindOfName("VxDbLeader"))
    leaderIds.push_back(id);
  else if (entity->isKindOf<VxDbSolid>())
    solidIds.push_back(id);
  else
    otherIds.push_back(id);
}

void purgeErasedIds(std::vector<VxDbObjectId>& ids) {
  std::erase_if(ids, [](const VxDbObjectId& id) { return id.isErased(); });
}

void KyPdfToKrt::collectResultIds(std::vector<VxDbObjectId>& ids, bool blockOrder) {
  ids.clear();
  std::vector<VxDbObjectId>* const plain[] = {&mtextIds,   &polylineIds,    &arcIds,   &circleIds,
                                              &ellipseIds, &splineIds,      &hatchIds, &leaderIds,
                                              &solidIds,   &rasterImageIds, &otherIds};
  std::vector<VxDbObjectId>* const block[] = {&rasterImageIds, &hatchIds,  &solidIds,  &mtextIds,
                                              &polylineIds,    &arcIds,    &circleIds, &ellipseIds,
                                              &splineIds,      &leaderIds, &otherIds};
  for (std::vector<VxDbObjectId>* list : blockOrder ? block : plain) {
    purgeErasedIds(*list);
    ids.insert(ids.end(), list->begin(), list->end());
  }
}

void KyPdfToKrt::resultExtents(VxDbExtents& extents) {
  extents = VxDbExtents();
  std::vector<VxDbObjectId> ids;
  collectResultIds(ids, false);
  for (VxDbObjectId id : ids) {
    VxDbObjectPointer<VxDbEntity> entity(id, VxDb::kForRead);
    VxDbExtents e;
    if (entity && quickExtents(entity.get(), e) == Vexo::eOk) extents.addExt(e);
  }
  if (extents.isEmpty()) extents = pageExtents;
}

bool KyPdfToKrt::pollUserBreak() {
  if (vxedUsrBrk()) cancelled = true;
  return cancelled;
}

void KyPdfToKrt::suppressMessages(SavedMessageState& saved) {
  saved.changed = false;
  resbuf value;
  if (vxedGetVar(u"NOMUTT", &value) != VXED_NORMAL) return;
  saved.readValue = value.resval.rint;
  if (saved.readValue != 0) return;
  const resbuf one = vxrbShort(static_cast<short>(saved.writtenValue));
  if (vxedSetVar(u"NOMUTT", &one) == VXED_NORMAL) saved.changed = true;
}

void KyPdfToKrt::restoreMessages(const SavedMessageState& saved) {
  if (!saved.changed) return;
  const resbuf value = vxrbShort(static_cast<short>(saved.readValue));
  vxedSetVar(u"NOMUTT", &value);
}

std::unique_ptr<VxDbEntity> KyPdfToKrt::unlinkCreatedEntity(VxDbEntity* entity) {
  for (auto it = createdEntities.rbegin(); it != createdEntities.rend(); ++it)
    if (it->get() == entity) {
      std::unique_ptr<VxDbEntity> owned = std::move(*it);
      createdEntities.erase(std::next(it).base());
      return owned;
    }
  return nullptr;
}

void KyPdfToKrt::forgetPathEntity(VxDbEntity* entity) {
  const auto it = std::find(pathEntities.begin(), pathEntities.end(), entity);
  if (it != pathEntities.end()) pathEntities.erase(it);
}

uint32_t KyPdfToKrt::sequenceOf(VxDbObjectId id) const {
  // The index follows the list as it grows; a reordering starts it afresh.
  if (sequenceIndexed > paintOrder.size()) sequenceIndex.clear(), sequenceIndexed = 0;
  for (; sequenceIndexed < paintOrder.size(); ++sequenceIndexed)
    sequenceIndex.emplace(paintOrder[sequenceIndexed].second, paintOrder[sequenceIndexed].first);
  const auto it = sequenceIndex.find(id);
  return it == sequenceIndex.end() ? kTextSequence : it->second;
}

void KyPdfToKrt::applyPaintOrder(std::vector<VxDbObjectId>& ordered) {
  ordered.clear();
  std::erase_if(paintOrder, [](const auto& entry) { return entry.second.isErased(); });
  sequenceIndex.clear();
  sequenceIndexed = 0;
  std::stable_sort(paintOrder.begin(), paintOrder.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& entry : paintOrder) ordered.push_back(entry.second);
  setTopDrawOrder(importWorkingDatabase(), ordered);
}

namespace {

// The current space's sort table, made when missing; null when it cannot be had.
VxDbSortentsTable* openSortTable(VxDbDatabase* db) {
  if (!db) return nullptr;
  const VxDbObjectId spaceId = VxDbSymbolUtilities::getCurrentSpaceId(db);
  VxDbObjectPointer<VxDbBlockTableRecord> space(spaceId, VxDb::kForRead);
  if (!space) return nullptr;
  if (space->extensionDictionary().isNull()) {
    if (space->upgradeOpen() != Vexo::eOk || space->createExtensionDictionary() != Vexo::eOk) return nullptr;
  }
  VxDbObjectPointer<VxDbDictionary> dictionary(space->extensionDictionary(), VxDb::kForRead);
  if (!dictionary) return nullptr;
  const VxString key(u"VEXO_SORTENTS");
  VxDbObjectId tableId;
  if (dictionary->getAt(key, tableId) == Vexo::eOk) {
    VxDbSortentsTable* table = nullptr;
    return vxdbOpenObject(table, tableId, VxDb::kForWrite) == Vexo::eOk ? table : nullptr;
  }
  auto table = std::make_unique<VxDbSortentsTable>();
  static_cast<void>(table->setBlockId(spaceId));  // a refused value keeps the default
  if (dictionary->upgradeOpen() != Vexo::eOk) return nullptr;
  VxDbObjectId added;
  if (dictionary->setAt(key, table.get(), added) != Vexo::eOk) return nullptr;
  return table.release();
}

}  // namespace

void setTopDrawOrder(VxDbDatabase* db, const std::vector<VxDbObjectId>& ids) {
  if (ids.empty()) return;
  VxDbSortentsTable* table = openSortTable(db);
  if (!table) return;
  std::vector<VxDbObjectId> order;
  if (table->getFullDrawOrder(order) == Vexo::eOk) {
    // What the drawing held keeps its order below; the ids follow in the order given. The
    // entities' own handles, sorted, are dealt out in that order as sort handles.
    const std::unordered_set<VxDbObjectId> moving(ids.begin(), ids.end());
    std::vector<VxDbObjectId> final;
    final.reserve(order.size());
    for (VxDbObjectId id : order)
      if (!moving.count(id)) final.push_back(id);
    const std::unordered_set<VxDbObjectId> present(order.begin(), order.end());
    for (VxDbObjectId id : ids)
      if (present.count(id)) final.push_back(id);
    std::vector<VxDbHandle> handles;
    handles.reserve(final.size());
    for (VxDbObjectId id : final) handles.push_back(id.handle());
    std::sort(handles.begin(), handles.end());
    std::vector<std::pair<VxDbObjectId, VxDbHandle>> sorted;
    for (size_t i = 0; i < final.size(); ++i)
      if (final[i].handle() != handles[i]) sorted.emplace_back(final[i], handles[i]);
    table->setSortHandles(std::move(sorted));
  }
  static_cast<void>(table->close());  // close() cannot fail
}

void moveToBottomOfDrawOrder(VxDbDatabase* db, const std::vector<VxDbObjectId>& ids) {
  if (ids.empty() || !db) return;
  const VxDbObjectId spaceId = VxDbSymbolUtilities::getCurrentSpaceId(db);
  VxDbObjectPointer<VxDbBlockTableRecord> space(spaceId, VxDb::kForRead);
  if (!space) return;
  if (space->extensionDictionary().isNull()) {
    if (space->upgradeOpen() != Vexo::eOk || space->createExtensionDictionary() != Vexo::eOk) return;
  }
  VxDbObjectPointer<VxDbDictionary> dictionary(space->extensionDictionary(), VxDb::kForRead);
  if (!dictionary) return;
  const VxString key(u"VEXO_SORTENTS");
  VxDbObjectId tableId;
  if (dictionary->getAt(key, tableId) == Vexo::eOk) {
    VxDbObjectPointer<VxDbSortentsTable> table(tableId, VxDb::kForWrite);
    if (table) static_cast<void>(table->moveToBottom(ids));  // cannot fail
    return;
  }
  auto table = std::make_unique<VxDbSortentsTable>();
  static_cast<void>(table->setBlockId(spaceId));  // a refused value keeps the default
  if (dictionary->upgradeOpen() != Vexo::eOk) return;
  VxDbObjectId added;
  if (dictionary->setAt(key, table.get(), added) != Vexo::eOk) return;
  VxDbSortentsTable* resident = table.release();
  static_cast<void>(resident->moveToBottom(ids));  // cannot fail
  static_cast<void>(resident->close());            // close() cannot fail
}
