// Helpers of the drawing database tests: a line appended to model space, a record added to a
// table.
#pragma once

#include <gtest/gtest.h>

#include "db/vxdb_database.h"

// Appends a line from a to b to the database's model space; its id.
inline VxDbObjectId addLine(VxDbDatabase& db, VxGePoint3d a, VxGePoint3d b) {
  VxDbBlockTableRecord* ms = nullptr;
  EXPECT_EQ(vxdbOpenObject(ms, db.modelSpaceId(), VxDb::kForWrite), Vexo::eOk);
  if (!ms) return VxDbObjectId();
  auto line = std::make_unique<VxDbLine>(a, b);
  VxDbEntity* raw = line.get();
  VxDbObjectId id;
  std::unique_ptr<VxDbEntity> e(line.release());
  EXPECT_EQ(ms->appendVxDbEntity(id, e), Vexo::eOk);
  if (!e) raw->close();
  ms->close();
  return id;
}

// Adds a record to the table (its name set first); the add's status.
template <class Record>
Vexo::ErrorStatus addRecord(VxDbSymbolTable* table, const VxString& name, VxDbObjectId& id) {
  auto rec = std::make_unique<Record>();
  if (!name.isEmpty() && rec->setName(name) != Vexo::eOk) return Vexo::eInvalidInput;
  std::unique_ptr<VxDbSymbolTableRecord> r(rec.release());
  VxDbSymbolTableRecord* raw = r.get();
  const Vexo::ErrorStatus es = table->add(id, r);
  if (es == Vexo::eOk) raw->close();
  return es;
}
