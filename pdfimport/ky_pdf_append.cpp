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
  const size_t n = m_results.createdEntities().size();
  if (n == 0) return true;
  const VxString label = VxString::format(loadText(kMsgProgressAppending).c_str(), static_cast<int>(n));
  vxedSetStatusBarProgressMeter(label.c_str(), 0, static_cast<int>(n) - 1);
  VxDbBlockTableRecord* space = openTargetSpace(importWorkingDatabase());
  if (!space) return false;
  const size_t step = n / 500;
  size_t threshold = step;
  const auto keepGoing = [&](size_t i) {
    if (threshold < i) {
      if (pollUserBreak()) return false;
      vxedSetStatusBarProgressMeterPos(static_cast<int>(i));
      threshold += step;
    }
    return true;
  };
  const auto filed = [this](const VxDbEntity* entity, VxDbObjectId id) {
    m_layers.layerColorMap().recordEntity(entity->layerId(), id);
  };
  m_results.appendCreated(*space, sequenceOverride.value_or(paintSequence), keepGoing, filed);
  vxedSetStatusBarProgressMeterPos(static_cast<int>(n));
  static_cast<void>(space->close());  // close() cannot fail
  // What was appended belongs to the database; what is left is deleted with the converter.
  pathEntities.clear();
  return true;
}

void KyPdfToKrt::recordResultId(const VxDbEntity* entity, VxDbObjectId id) {
  if (!entity) return;
  m_layers.layerColorMap().recordEntity(entity->layerId(), id);
  m_results.file(entity, id, sequenceOverride.value_or(paintSequence));
}

void purgeErasedIds(std::vector<VxDbObjectId>& ids) {
  std::erase_if(ids, [](const VxDbObjectId& id) { return id.isErased(); });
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
  if (extents.isEmpty()) extents = m_pageExtents;
}

bool KyPdfToKrt::pollUserBreak() {
  if (vxedUsrBrk()) m_cancelled = true;
  return m_cancelled;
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

void KyPdfToKrt::forgetPathEntity(VxDbEntity* entity) {
  const auto it = std::find(pathEntities.begin(), pathEntities.end(), entity);
  if (it != pathEntities.end()) pathEntities.erase(it);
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
  if (ids.empty()) return;
  VxDbSortentsTable* table = openSortTable(db);
  if (!table) return;
  static_cast<void>(table->moveToBottom(ids));  // cannot fail
  static_cast<void>(table->close());            // close() cannot fail
}
