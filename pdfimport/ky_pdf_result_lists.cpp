// The result lists of the PDF import: entities in memory until the append, ids by kind, and the
// painting order that the draw order follows at the end.
#include "ky_pdf_result_lists.h"

#include <algorithm>

#include "ky_pdf_to_krt.h"

// Carries what an import makes from memory into the database and on into a draw order. Entities
// wait in m_created, owned here, with their painting numbers in m_createdSequence under the
// entity's address. appendCreated hands them to a block table record and passes each new id to
// file, which enters it in one list by kind and in m_paintOrder. applyPaintOrder then drops erased
// ids and sorts the rest by painting number.
VxDbEntity* KyPdfResultLists::adopt(std::unique_ptr<VxDbEntity> entity, uint32_t sequence) {
  if (!entity) return nullptr;
  m_createdSequence[entity.get()] = sequence;
  m_created.push_back(std::move(entity));
  return m_created.back().get();
}

std::unique_ptr<VxDbEntity> KyPdfResultLists::unlinkCreatedEntity(VxDbEntity* entity) {
  for (auto it = m_created.rbegin(); it != m_created.rend(); ++it)
    if (it->get() == entity) {
      std::unique_ptr<VxDbEntity> owned = std::move(*it);
      // base() lies one place after the element a reverse iterator names, so stepping on by one
      // first gives the forward iterator to that same element.
      m_created.erase(std::next(it).base());
      m_createdSequence.erase(entity);
      return owned;
    }
  return nullptr;
}

std::unique_ptr<VxDbEntity> KyPdfResultLists::takeLastCreated() {
  if (m_created.empty()) return nullptr;
  std::unique_ptr<VxDbEntity> last = std::move(m_created.back());
  m_created.pop_back();
  m_createdSequence.erase(last.get());
  return last;
}

// An appended entity leaves an empty slot until the loop is over, so i keeps counting original
// positions for keepGoing. The painting numbers are cleared even for entities that stay, so a
// later call files those under its fallback.
void KyPdfResultLists::appendCreated(VxDbBlockTableRecord& space, uint32_t fallback,
                                     const std::function<bool(size_t)>& keepGoing,
                                     const std::function<void(const VxDbEntity*, VxDbObjectId)>& filed) {
  for (size_t i = 0; i < m_created.size(); ++i) {
    if (!keepGoing(i)) break;
    std::unique_ptr<VxDbEntity>& entity = m_created[i];
    if (!entity) continue;
    VxDbObjectId id;
    if (space.appendVxDbEntity(id, entity.get()) != Vexo::eOk) continue;
    // The database owns the entity from here on, so the pointer is released rather than reset.
    VxDbEntity* resident = entity.release();
    const auto it = m_createdSequence.find(resident);
    file(resident, id, it != m_createdSequence.end() ? it->second : fallback);
    filed(resident, id);
    static_cast<void>(resident->close());  // close() cannot fail
  }
  m_createdSequence.clear();
  std::erase_if(m_created, [](const std::unique_ptr<VxDbEntity>& e) { return !e; });
}

// The first matching class decides. No test leads to kRasterImage; image ids reach that list
// through the other overload.
void KyPdfResultLists::file(const VxDbEntity* entity, VxDbObjectId id, uint32_t sequence) {
  if (!entity) return;
  KyPdfResultKind kind = KyPdfResultKind::kOther;
  if (entity->isKindOf<VxDbPolyline>())
    kind = KyPdfResultKind::kPolyline;
  else if (entity->isKindOf<VxDbArc>())
    kind = KyPdfResultKind::kArc;
  else if (entity->isKindOf<VxDbCircle>())
    kind = KyPdfResultKind::kCircle;
  else if (entity->isKindOf<VxDbEllipse>())
    kind = KyPdfResultKind::kEllipse;
  else if (entity->isKindOf<VxDbSpline>())
    kind = KyPdfResultKind::kSpline;
  else if (entity->isKindOf<VxDbMText>())
    kind = KyPdfResultKind::kMText;
  else if (entity->isKindOf<VxDbHatch>())
    kind = KyPdfResultKind::kHatch;
  else if (entity->isKindOfName("VxDbLeader"))
    kind = KyPdfResultKind::kLeader;
  else if (entity->isKindOf<VxDbSolid>())
    kind = KyPdfResultKind::kSolid;
  m_paintOrder.emplace_back(sequence, id);
  m_ids[index(kind)].push_back(id);
}

void KyPdfResultLists::file(KyPdfResultKind kind, VxDbObjectId id, std::optional<uint32_t> sequence) {
  m_ids[index(kind)].push_back(id);
  if (sequence && !id.isNull()) m_paintOrder.emplace_back(*sequence, id);
}

const std::vector<VxDbObjectId>& KyPdfResultLists::purgedIds(KyPdfResultKind kind) {
  purgeErasedIds(m_ids[index(kind)]);
  return m_ids[index(kind)];
}

void KyPdfResultLists::collectResultIds(std::vector<VxDbObjectId>& ids, bool blockOrder) {
  using K = KyPdfResultKind;
  // Both arrays must name each kind once and be equally long, or the conditional in the loop no
  // longer yields an array.
  static constexpr K kPlain[] = {K::kMText, K::kPolyline, K::kArc,   K::kCircle,      K::kEllipse, K::kSpline,
                                 K::kHatch, K::kLeader,   K::kSolid, K::kRasterImage, K::kOther};
  static constexpr K kBlock[] = {K::kRasterImage, K::kHatch,   K::kSolid,  K::kMText,  K::kPolyline, K::kArc,
                                 K::kCircle,      K::kEllipse, K::kSpline, K::kLeader, K::kOther};
  ids.clear();
  for (const K kind : blockOrder ? kBlock : kPlain) {
    const std::vector<VxDbObjectId>& list = purgedIds(kind);
    ids.insert(ids.end(), list.begin(), list.end());
  }
}

uint32_t KyPdfResultLists::sequenceOf(VxDbObjectId id) const {
  // The index follows the list as it grows; a reordering starts it afresh.
  if (m_sequenceIndexed > m_paintOrder.size()) m_sequenceIndex.clear(), m_sequenceIndexed = 0;
  // Only new entries are added: with 5 indexed and 8 in the list, entries 5 to 7. emplace keeps
  // the first number of an id listed twice.
  for (; m_sequenceIndexed < m_paintOrder.size(); ++m_sequenceIndexed)
    m_sequenceIndex.emplace(m_paintOrder[m_sequenceIndexed].second, m_paintOrder[m_sequenceIndexed].first);
  const auto it = m_sequenceIndex.find(id);
  return it == m_sequenceIndex.end() ? kTextSequence : it->second;
}

void KyPdfResultLists::applyPaintOrder(std::vector<VxDbObjectId>& ordered) {
  ordered.clear();
  std::erase_if(m_paintOrder, [](const auto& entry) { return entry.second.isErased(); });
  // The index must be reset here, because sequenceOf notices a changed list only when it has
  // become shorter than the indexed part.
  m_sequenceIndex.clear();
  m_sequenceIndexed = 0;
  // Stable, so equal numbers keep their filing order: (7,a), (3,b), (7,c) becomes b, a, c.
  std::stable_sort(m_paintOrder.begin(), m_paintOrder.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& entry : m_paintOrder) ordered.push_back(entry.second);
  setTopDrawOrder(importWorkingDatabase(), ordered);
}
