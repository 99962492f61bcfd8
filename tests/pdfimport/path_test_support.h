// Helpers of the path conversion and clipping tests: fake path records and the draw order of
// the working drawing's model space.
#pragma once

#include "import_test_support.h"
#include "pdf/fake/pdf_fake.h"

namespace PathTest {

// A fake path record of the operators and coordinates, line width 1.
inline VxPdf::Fake::FakePathRecord pathOf(std::vector<int32_t> ops, std::vector<double> coords,
                                          bool filled = false) {
  VxPdf::Fake::FakePathRecord p;
  p.style.lineWidth = 1;
  p.operators = std::move(ops);
  p.coordinates = std::move(coords);
  p.filled = filled;
  return p;
}

// The model space's entities in draw order (empty when it has no sort table).
inline std::vector<VxDbObjectId> drawOrder(VxDbDatabase* db) {
  std::vector<VxDbObjectId> order;
  VxDbObjectPointer<VxDbBlockTableRecord> space(db->modelSpaceId(), VxDb::kForRead);
  if (!space) return order;
  VxDbObjectPointer<VxDbDictionary> dict(space->extensionDictionary(), VxDb::kForRead);
  VxDbObjectId sortId;
  if (!dict || dict->getAt(u"VEXO_SORTENTS", sortId) != Vexo::eOk) return order;
  VxDbObjectPointer<VxDbSortentsTable> sort(sortId, VxDb::kForRead);
  if (sort) sort->getFullDrawOrder(order);
  return order;
}

}  // namespace PathTest
