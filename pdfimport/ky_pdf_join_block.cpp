// Join and block passes of the PDF import: polylines (and later arcs) broken end to end by the
// PDF's separate strokes are joined into one curve per chain, and with "as block" the whole
// result moves into a new block named after the PDF file, inserted once.
#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <typeinfo>
#include <unordered_map>

#include "ed/vxed_output.h"
#include "ky_pdf_to_krt.h"
#include "pdf_import_messages.h"

namespace {

// One curve end, by the curve's index in the input.
struct CurveEnd {
  VxGePoint3d point;
  size_t curve = 0;
};

struct CellKey {
  int64_t x = 0, y = 0;
  bool operator==(const CellKey&) const = default;
};
struct CellHash {
  size_t operator()(const CellKey& k) const {
    return std::hash<int64_t>()(k.x) ^ (std::hash<int64_t>()(k.y) * 0x9E3779B97F4A7C15ull);
  }
};

int64_t cellOf(double value, double size) {
  const double c = std::floor(value / size);
  return static_cast<int64_t>(std::clamp(c, -4.0e18, 4.0e18));
}

size_t findRoot(std::vector<size_t>& parent, size_t i) {
  while (parent[i] != i) i = parent[i] = parent[parent[i]];
  return i;
}

// True when two curves may be joined into one: joining must not lose a property.
bool sameProperties(const VxDbEntity* a, const VxDbEntity* b) {
  return a->layerId() == b->layerId() && a->entityColor() == b->entityColor() &&
         a->linetypeId() == b->linetypeId() && a->lineWeight() == b->lineWeight() &&
         a->linetypeScale() == b->linetypeScale() && a->transparency() == b->transparency();
}

// Groups open curves whose ends meet (distance at most tol) and whose properties agree into
// chains of two or more, each in input order, the chains ordered by their first curve. Closed
// curves, curves that cannot be read and curves with non-finite ends take part in none. The
// progress callback gets the number of curves read; a user break sets cancelled and stops.
// False when stopped or when the tolerance is unusable.
bool findCurveChains(const std::vector<VxDbObjectId>& ids, std::vector<std::vector<VxDbObjectId>>& chains,
                     double tol, const std::function<void(int)>& progress, bool& cancelled) {
  chains.clear();
  if (!(tol >= 0) || !std::isfinite(tol)) return false;
  const double cell = std::max(tol, 1e-12);
  std::vector<CurveEnd> ends;
  ends.reserve(ids.size() * 2);
  const size_t pollStep = std::max<size_t>(1, ids.size() / 100);
  for (size_t i = 0; i < ids.size(); ++i) {
    if (i % pollStep == 0) {
      progress(static_cast<int>(i));
      if (vxedUsrBrk()) cancelled = true;
      if (cancelled) return false;
    }
    VxDbObjectPointer<VxDbCurve> curve(ids[i], VxDb::kForRead);
    if (!curve || curve->isClosed()) continue;
    VxGePoint3d s, e;
    if (curve->getStartPoint(s) != Vexo::eOk || curve->getEndPoint(e) != Vexo::eOk) continue;
    if (!std::isfinite(s.x) || !std::isfinite(s.y) || !std::isfinite(e.x) || !std::isfinite(e.y)) continue;
    ends.push_back({s, i});
    ends.push_back({e, i});
  }
  std::unordered_map<CellKey, std::vector<size_t>, CellHash> grid;
  for (size_t k = 0; k < ends.size(); ++k)
    grid[{cellOf(ends[k].point.x, cell), cellOf(ends[k].point.y, cell)}].push_back(k);

  std::vector<size_t> parent(ids.size());
  std::iota(parent.begin(), parent.end(), size_t{0});
  const VxGeTol meet(tol, 1e-12);
  for (size_t k = 0; k < ends.size(); ++k) {
    const int64_t cx = cellOf(ends[k].point.x, cell), cy = cellOf(ends[k].point.y, cell);
    for (int64_t dx = -1; dx <= 1; ++dx)
      for (int64_t dy = -1; dy <= 1; ++dy) {
        const auto it = grid.find({cx + dx, cy + dy});
        if (it == grid.end()) continue;
        for (size_t other : it->second) {
          const size_t a = ends[k].curve, b = ends[other].curve;
          if (other <= k || a == b || !ends[k].point.isEqualTo(ends[other].point, meet)) continue;
          const size_t ra = findRoot(parent, a), rb = findRoot(parent, b);
          if (ra == rb) continue;
          VxDbObjectPointer<VxDbEntity> first(ids[a], VxDb::kForRead), second(ids[b], VxDb::kForRead);
          if (!first || !second || !sameProperties(first.get(), second.get())) continue;
          parent[std::max(ra, rb)] = std::min(ra, rb);
        }
      }
  }
  std::unordered_map<size_t, size_t> chainOfRoot;
  std::vector<std::vector<VxDbObjectId>> found;
  for (size_t i = 0; i < ids.size(); ++i) {
    const size_t root = findRoot(parent, i);
    const auto [it, added] = chainOfRoot.emplace(root, found.size());
    if (added) found.emplace_back();
    found[it->second].push_back(ids[i]);
  }
  for (auto& chain : found)
    if (chain.size() > 1) chains.push_back(std::move(chain));
  return true;
}

// The largest of 1 and the magnitudes of the curve's end coordinates.
double endMagnitude(const VxDbCurve* curve) {
  VxGePoint3d s, e;
  // Fails only on an empty curve, never passed here.
  static_cast<void>(curve->getStartPoint(s));
  static_cast<void>(curve->getEndPoint(e));
  return std::max({1.0, std::fabs(s.x), std::fabs(s.y), std::fabs(e.x), std::fabs(e.y)});
}

}  // namespace

void KyPdfToKrt::joinPass() {
  const std::vector<VxDbObjectId> ids = m_results.purgedIds(KyPdfResultKind::kPolyline);
  const VxString label = VxString::format(loadText(kMsgProgressJoin1).c_str(), static_cast<int>(ids.size()));
  vxedSetStatusBarProgressMeter(label.c_str(), 0, 100);
  std::vector<VxDbObjectId> primaries;
  joinCurveChains(primaries, ids, 0);
}

void KyPdfToKrt::joinPassTwoLists() {
  std::vector<VxDbObjectId> ids = m_results.purgedIds(KyPdfResultKind::kPolyline);
  const std::vector<VxDbObjectId>& arcs = m_results.purgedIds(KyPdfResultKind::kArc);
  ids.insert(ids.end(), arcs.begin(), arcs.end());
  const VxString label = VxString::format(loadText(kMsgProgressJoin2).c_str(), static_cast<int>(ids.size()));
  vxedSetStatusBarProgressMeter(label.c_str(), 0, 100);
  std::vector<VxDbObjectId> primaries;
  joinCurveChains(primaries, ids, 1);
}

void KyPdfToKrt::joinCurveChains(std::vector<VxDbObjectId>& primaryIds,
                                 const std::vector<VxDbObjectId>& curveIds, int mode) {
  primaryIds.clear();
  if (curveIds.empty()) return;
  const VxGeTol& tol = mode == 0 ? pointTol : joinTol;
  std::vector<std::vector<VxDbObjectId>> chains;
  const auto progress = [](int position) { vxedSetStatusBarProgressMeterPos(position); };
  if (!findCurveChains(curveIds, chains, tol.equalPoint(), progress, m_cancelled) || m_cancelled) return;

  VxDbDatabase* db = importWorkingDatabase();
  size_t handled = 0;
  for (const std::vector<VxDbObjectId>& chain : chains) {
    handled += chain.size();
    VxDbEntity* primary = nullptr;
    if (vxdbOpenObjectOnLockedLayerForWrite(primary, chain[0]) != Vexo::eOk) continue;
    if (!VxDbCurve::cast(primary)) {
      static_cast<void>(primary->close());  // close() cannot fail
      continue;
    }
    primaryIds.push_back(chain[0]);
    const VxDbJoinEntityPE* join = VxDbJoinEntityPE::forEntity(primary);
    // An arc that leads a chain of the second pass is replaced by a polyline below, which has
    // the extension, so its own (the platform gives arcs none) is not needed.
    const bool arcToReplace = mode == 1 && VxDbArc::cast(primary) && chain.size() > 1;
    if (!join && !arcToReplace) {
      static_cast<void>(primary->close());  // close() cannot fail
      continue;
    }
    std::vector<VxDbEntity*> others;
    for (size_t k = 1; k < chain.size(); ++k) {
      VxDbEntity* other = nullptr;
      if (vxdbOpenObjectOnLockedLayerForWrite(other, chain[k]) == Vexo::eOk) others.push_back(other);
    }
    if (!others.empty() && arcToReplace) {
      // An arc cannot take others: a polyline of the same arc stands in for it.
      std::unique_ptr<VxDbPolyline> converted;
      std::unique_ptr<VxDbEntity> posted;
      VxDbObjectId newId;
      bool replaced = false;
      if (vxdbConvertEntityToPolyline(primary, converted) == Vexo::eOk) {
        posted = std::move(converted);
        if (postToCurrentSpace(db, posted, newId) == Vexo::eOk) {
          m_results.file(KyPdfResultKind::kOther, newId, m_results.sequenceOf(chain[0]));
          // The arc lives on as the polyline, whether or not the join can go on.
          static_cast<void>(primary->erase());  // the object is resident: erasing it cannot fail
          static_cast<void>(primary->close());  // close() cannot fail
          primary = nullptr;
          VxDbEntity* reopened = nullptr;
          if (vxdbOpenObjectOnLockedLayerForWrite(reopened, newId) == Vexo::eOk) {
            primary = reopened;
            join = VxDbJoinEntityPE::forEntity(primary);
            replaced = join != nullptr;
          }
        }
      }
      if (!replaced) {
        // close() cannot fail.
        if (primary) static_cast<void>(primary->close());
        for (VxDbEntity* other : others) static_cast<void>(other->close());
        vxedSetStatusBarProgressMeterPos(static_cast<int>(handled));
        continue;
      }
    }
    if (!others.empty() && join) {
      const VxDbCurve* curve = VxDbCurve::cast(primary);
      const VxGeTol scaled(tol.equalPoint() / endMagnitude(curve), tol.equalVector());
      std::vector<int> joined;
      // What was joined is listed in joined, an empty list when nothing was.
      static_cast<void>(join->joinEntities(primary, others, joined, scaled));
      VxDbPolyline* polyline = VxDbPolyline::cast(primary);
      if (polyline && typeid(*polyline) == typeid(VxDbPolyline) && !polyline->isClosed() &&
          polyline->numVerts() > 1) {
        VxGePoint3d s, e;
        // Fails only on an empty curve, never passed here.
        static_cast<void>(polyline->getStartPoint(s));
        static_cast<void>(polyline->getEndPoint(e));
        VxGePoint2d first;
        if (s.isEqualTo(e, tol) && polyline->getPointAt(0, first) == Vexo::eOk)
          static_cast<void>(polyline->setPointAt(polyline->numVerts() - 1, first));  // the index is in range
      }
      for (int index : joined)
        // The object is resident: erasing it cannot fail.
        if (index >= 0 && static_cast<size_t>(index) < others.size())
          static_cast<void>(others[static_cast<size_t>(index)]->erase());
    }
    // close() cannot fail.
    static_cast<void>(primary->close());
    for (VxDbEntity* other : others) static_cast<void>(other->close());
    vxedSetStatusBarProgressMeterPos(static_cast<int>(handled));
  }
}

namespace {

// The file name of a path without folder and extension: the part after the last "\" or "/",
// cut before its first ":", less everything from its last "." (the names "." and ".." keep
// theirs).
VxString fileStem(const std::u16string& path) {
  const size_t slash = path.find_last_of(u"\\/");
  std::u16string name = slash == std::u16string::npos ? path : path.substr(slash + 1);
  const size_t colon = name.find(u':');
  if (colon != std::u16string::npos) name.resize(colon);
  if (name != u"." && name != u"..") {
    const size_t dot = name.rfind(u'.');
    if (dot != std::u16string::npos) name.resize(dot);
  }
  return VxString(name.c_str());
}

// The name, or the name followed by 1, 2, ... until the block table has none of it.
VxString uniqueBlockName(VxDbDatabase* db, const VxString& base) {
  if (db->blockId(base).isNull()) return base;
  for (int n = 1;; ++n) {
    const VxString name = base + VxString::format(u"%d", n);
    if (db->blockId(name).isNull()) return name;
  }
}

}  // namespace

void KyPdfToKrt::createBlockFromImport(VxDbDatabase* db) {
  if (!db) return;
  vxedSetStatusBarProgressMeter(loadText(kMsgProgressBlock).c_str(), 0, 100);
  vxedSetStatusBarProgressMeterPos(25);
  if (pollUserBreak()) return;
  std::vector<VxDbObjectId> ids;
  // The block holds the result in the page's painting order (its entity order is its draw order).
  applyPaintOrder(ids);
  if (ids.empty()) collectResultIds(ids, true);
  if (ids.empty() || !document) return;

  VxString name;
  bool changed = false;
  makeValidSymbolName(fileStem(document->filePath()), name, changed);
  if (name.isEmpty()) return;
  name = uniqueBlockName(db, name);

  // The pass is one transaction: a break anywhere in it undoes it whole (no block, no
  // reference, the sources as they were), so nothing is left twice.
  struct PassTransaction {
    VxDbDatabase* db;
    const bool& cancelled;
    ~PassTransaction() {
      if (cancelled)
        static_cast<void>(db->abortTransaction());  // a transaction is open: cannot fail
      else
        static_cast<void>(db->endTransaction());  // a transaction is open: cannot fail
    }
  } transaction{db, m_cancelled};
  db->startTransaction();

  VxDbObjectId blockId;
  {
    VxDbBlockTable* table = nullptr;
    if (db->getBlockTable(table, VxDb::kForWrite) != Vexo::eOk) return;
    auto record = std::make_unique<VxDbBlockTableRecord>();
    VxDbBlockTableRecord* added = record.get();
    Vexo::ErrorStatus es = record->setName(name);
    if (es == Vexo::eOk) {
      std::unique_ptr<VxDbSymbolTableRecord> owned(std::move(record));
      es = table->add(blockId, owned);
      if (es == Vexo::eOk) static_cast<void>(added->close());  // close() cannot fail
    }
    static_cast<void>(table->close());  // close() cannot fail
    if (es != Vexo::eOk) return;
  }

  VxDbIdMapping mapping;
  mapping.setDestDb(db);
  if (db->deepCloneObjects(ids, blockId, mapping, false) != Vexo::eOk) {
    // No block: the import stays as it was.
    VxDbObjectPointer<VxDbBlockTableRecord> block(blockId, VxDb::kForWrite);
    if (block) {
      for (VxDbObjectId clone : block->entityIds()) {
        VxDbObjectPointer<VxDbEntity> entity(clone, VxDb::kForWrite);
        if (entity) static_cast<void>(entity->erase());  // the object is resident: erasing it cannot fail
      }
      static_cast<void>(block->erase());  // the object is resident: erasing it cannot fail
    }
    return;
  }
  vxedSetStatusBarProgressMeterPos(75);
  if (pollUserBreak()) return;

  std::unique_ptr<VxDbEntity> reference = std::make_unique<VxDbBlockReference>(blockInsertionPoint, blockId);
  VxDbObjectId referenceId;
  if (postToCurrentSpace(db, reference, referenceId) != Vexo::eOk) return;
  m_results.file(KyPdfResultKind::kOther, referenceId, std::nullopt);
  const size_t step = std::max<size_t>(1, ids.size() / 25);
  size_t threshold = step;
  int position = 75;
  for (size_t i = 0; i < ids.size(); ++i) {
    if (i > threshold) {
      if (pollUserBreak()) return;
      vxedSetStatusBarProgressMeterPos(++position);
      threshold += step;
    }
    if (ids[i].isErased()) continue;
    VxDbEntity* entity = nullptr;
    if (vxdbOpenObjectOnLockedLayerForWrite(entity, ids[i]) != Vexo::eOk) continue;
    static_cast<void>(entity->erase());  // the object is resident: erasing it cannot fail
    static_cast<void>(entity->close());  // close() cannot fail
  }
}
