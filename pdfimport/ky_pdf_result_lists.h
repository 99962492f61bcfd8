// KyPdfResultLists: what one PDF import has made. The entities built in memory (owned here until
// they are appended to the current space), the ids of the entities in the database in one list
// per kind, and the page's painting order of those ids, which becomes the drawing's draw order.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "db/vxdb_database.h"

// The result lists, in the order collectResultIds gives them when not in block order.
enum class KyPdfResultKind : uint8_t {
  kMText,
  kPolyline,
  kArc,
  kCircle,
  kEllipse,
  kSpline,
  kHatch,
  kLeader,
  kSolid,
  kRasterImage,
  kOther,
};

class KyPdfResultLists {
public:
  static constexpr size_t kKindCount = static_cast<size_t>(KyPdfResultKind::kOther) + 1;
  // The painting number of texts, which the text walk makes after every element.
  static constexpr uint32_t kTextSequence = UINT32_MAX;

  KyPdfResultLists() = default;
  KyPdfResultLists(const KyPdfResultLists&) = delete;
  KyPdfResultLists& operator=(const KyPdfResultLists&) = delete;

  // ---- entities in memory, in creation order
  // Takes the entity, painted as the element numbered sequence; null for null.
  VxDbEntity* adopt(std::unique_ptr<VxDbEntity> entity, uint32_t sequence);
  // Paints an entity in memory as another element (a dash chain as its first dash).
  void repaint(const VxDbEntity* entity, uint32_t sequence) { m_createdSequence[entity] = sequence; }
  const std::vector<std::unique_ptr<VxDbEntity>>& createdEntities() const { return m_created; }
  // Takes an entity out of the list and hands it back (null when not there).
  std::unique_ptr<VxDbEntity> unlinkCreatedEntity(VxDbEntity* entity);
  // Takes the last entity made out of the list (null when none).
  std::unique_ptr<VxDbEntity> takeLastCreated();
  // Appends the entities in memory to the space in creation order and files each by its class
  // and painting number (fallback for one never given a number); filed is told of each. keepGoing is asked
  // before entity i (of n) and stops the loop by answering false. What was appended belongs to the database;
  // the rest stays here and is deleted with the lists.
  void appendCreated(VxDbBlockTableRecord& space, uint32_t fallback,
                     const std::function<bool(size_t)>& keepGoing,
                     const std::function<void(const VxDbEntity*, VxDbObjectId)>& filed);

  // ---- ids in the database
  // Files an entity's id in one list by its class, painted as the element numbered sequence.
  void file(const VxDbEntity* entity, VxDbObjectId id, uint32_t sequence);
  // Files an id in the given list; a non-null id is painted as the element numbered sequence,
  // when one is given.
  void file(KyPdfResultKind kind, VxDbObjectId id, std::optional<uint32_t> sequence);
  const std::vector<VxDbObjectId>& ids(KyPdfResultKind kind) const { return m_ids[index(kind)]; }
  // The list after purgeErasedIds.
  const std::vector<VxDbObjectId>& purgedIds(KyPdfResultKind kind);
  // The lists, purged of erased ids, in the plain or the block order.
  void collectResultIds(std::vector<VxDbObjectId>& ids, bool blockOrder);

  // ---- painting order
  // The painting number of a result id (kTextSequence for an id it does not know).
  uint32_t sequenceOf(VxDbObjectId id) const;
  // The result ids still alive in painting order, which also becomes the current space's draw
  // order (imported entities above what the drawing held).
  void applyPaintOrder(std::vector<VxDbObjectId>& ordered);

private:
  static size_t index(KyPdfResultKind kind) { return static_cast<size_t>(kind); }

  std::vector<std::unique_ptr<VxDbEntity>> m_created;
  std::unordered_map<const VxDbEntity*, uint32_t> m_createdSequence;  // entities in memory
  std::array<std::vector<VxDbObjectId>, kKindCount> m_ids;
  std::vector<std::pair<uint32_t, VxDbObjectId>> m_paintOrder;
  // The index of m_paintOrder by id, kept up to the first m_sequenceIndexed entries.
  mutable std::unordered_map<VxDbObjectId, uint32_t> m_sequenceIndex;
  mutable size_t m_sequenceIndexed = 0;
};
