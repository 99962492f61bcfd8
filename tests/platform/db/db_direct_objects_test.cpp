// The drawing database's objects at their edges: ids and handles, the open and close count
// of each mode, erase and unerase, and transactions whose abort must also put the lookups by
// name and key back.
#include <gtest/gtest.h>

#include "db/vxdb_database.h"
#include "db_test_support.h"

namespace {

VxDbObjectId addLine(VxDbDatabase& db, double length = 1) {
  return addLine(db, VxGePoint3d(0, 0, 0), VxGePoint3d(length, 0, 0));
}

VxDbObjectId addLayer(VxDbDatabase& db, const char16_t* name) {
  VxDbObjectPointer<VxDbLayerTable> table(db.layerTableId(), VxDb::kForWrite);
  VxDbObjectId id;
  EXPECT_EQ(addRecord<VxDbLayerTableRecord>(table.get(), name, id), Vexo::eOk);
  return id;
}

TEST(VxDbObjectsDirect, IdsAndHandlesOfADatabase) {
  VxDbDatabase db;
  VxDbObjectId a = addLine(db), b = addLine(db);
  EXPECT_LT(a.handle(), b.handle());
  EXPECT_EQ(db.getVxDbObjectId(b.handle()), b);
  EXPECT_TRUE(db.getVxDbObjectId(db.handseed() + 100).isNull());
  EXPECT_TRUE(db.getVxDbObjectId(0).isNull());
  EXPECT_GT(db.handseed(), b.handle());
  EXPECT_EQ(a.database(), &db);
  EXPECT_EQ(VxDbObjectId::kNull.database(), nullptr);
  EXPECT_FALSE(VxDbObjectId::kNull.isErased());
  // Null objects and objects already in a database are refused.
  VxDbObjectId id;
  EXPECT_EQ(db.addVxDbObject(id, static_cast<VxDbObject*>(nullptr)), Vexo::eInvalidInput);
  VxDbObjectPointer<VxDbLine> line(a, VxDb::kForRead);
  EXPECT_EQ(db.addVxDbObject(id, line.get()), Vexo::eInvalidInput);
  VxDbDatabase other;
  EXPECT_EQ(other.addVxDbObject(id, line.get()), Vexo::eInvalidInput);
  // Without the default drawing there are no tables, spaces or layer 0.
  VxDbDatabase bare(false);
  EXPECT_TRUE(bare.modelSpaceId().isNull());
  EXPECT_TRUE(bare.layerTableId().isNull());
  VxDbLayerTable* table = nullptr;
  EXPECT_NE(bare.getLayerTable(table, VxDb::kForRead), Vexo::eOk);
  EXPECT_EQ(table, nullptr);
  // The default drawing's records and the current space.
  EXPECT_EQ(db.layerId(u"0"), db.layerZero());
  EXPECT_EQ(db.linetypeId(u"continuous"), db.continuousLinetype());
  EXPECT_EQ(db.blockId(u"*MODEL_SPACE"), db.modelSpaceId());
  EXPECT_TRUE(db.layerId(u"missing").isNull());
  EXPECT_EQ(db.currentSpaceId(), db.modelSpaceId());
  db.setPaperSpaceCurrent(true);
  EXPECT_EQ(db.currentSpaceId(), db.paperSpaceId());
  EXPECT_EQ(VxDbSymbolUtilities::getCurrentSpaceId(&db), db.paperSpaceId());
}

TEST(VxDbObjectsDirect, EachOpenIsClosedOnceAndModesStack) {
  VxDbDatabase db;
  VxDbObjectId id = addLine(db);
  VxDbObject *r1 = nullptr, *r2 = nullptr, *w = nullptr;
  ASSERT_EQ(vxdbOpenObject(r1, id, VxDb::kForRead), Vexo::eOk);
  ASSERT_EQ(vxdbOpenObject(r2, id, VxDb::kForRead), Vexo::eOk);
  EXPECT_EQ(r1, r2);
  EXPECT_TRUE(r1->isReadEnabled());
  EXPECT_FALSE(r1->isWriteEnabled());
  ASSERT_EQ(vxdbOpenObject(w, id, VxDb::kForWrite), Vexo::eOk);
  EXPECT_TRUE(w->isWriteEnabled());
  w->close();
  EXPECT_FALSE(r1->isWriteEnabled());
  EXPECT_TRUE(r1->isReadEnabled());
  r1->close();
  EXPECT_TRUE(r2->isReadEnabled());
  r2->close();
  EXPECT_FALSE(r2->isReadEnabled());
  EXPECT_EQ(r2->close(), Vexo::eOk) << "a close too many changes nothing";
  EXPECT_FALSE(r2->isReadEnabled());
  // Up and down again.
  ASSERT_EQ(vxdbOpenObject(r1, id, VxDb::kForRead), Vexo::eOk);
  ASSERT_EQ(r1->upgradeOpen(), Vexo::eOk);
  EXPECT_TRUE(r1->isWriteEnabled());
  ASSERT_EQ(r1->upgradeOpen(), Vexo::eOk) << "already open for write";
  ASSERT_EQ(r1->downgradeOpen(), Vexo::eOk);
  EXPECT_FALSE(r1->isWriteEnabled());
  EXPECT_TRUE(r1->isReadEnabled());
  r1->close();
  EXPECT_FALSE(r1->isReadEnabled());
  // An object in no database counts as open for write and its close is harmless.
  VxDbLine loose;
  EXPECT_TRUE(loose.isWriteEnabled());
  EXPECT_EQ(loose.close(), Vexo::eOk);
  EXPECT_EQ(loose.upgradeOpen(), Vexo::eOk);
  // A null id opens nothing in any mode.
  for (VxDb::OpenMode mode : {VxDb::kForRead, VxDb::kForWrite, VxDb::kForNotify}) {
    VxDbObject* none = reinterpret_cast<VxDbObject*>(1);
    EXPECT_EQ(vxdbOpenObject(none, VxDbObjectId(), mode), Vexo::eInvalidInput);
    EXPECT_EQ(none, nullptr);
  }
  // The pointer reports why it holds nothing.
  VxDbObjectPointer<VxDbCircle> wrongKind(id, VxDb::kForRead);
  EXPECT_FALSE(wrongKind);
  EXPECT_EQ(wrongKind.openStatus(), Vexo::eInvalidInput);
  VxDbObjectPointer<VxDbLine> right(id, VxDb::kForRead);
  EXPECT_EQ(right.openStatus(), Vexo::eOk);
}

TEST(VxDbObjectsDirect, EraseAndUneraseKeepTheIdAndTheDrawingOrder) {
  VxDbDatabase db;
  VxDbObjectId a = addLine(db, 1), b = addLine(db, 2), c = addLine(db, 3);
  {
    VxDbObjectPointer<VxDbLine> line(b, VxDb::kForWrite);
    ASSERT_EQ(line->erase(), Vexo::eOk);
    EXPECT_EQ(line->erase(), Vexo::eOk) << "erasing twice is no change";
    EXPECT_TRUE(line->isErased());
  }
  EXPECT_TRUE(b.isErased());
  {
    VxDbObjectPointer<VxDbBlockTableRecord> ms(db.modelSpaceId(), VxDb::kForRead);
    EXPECT_EQ(ms->entityIds(), (std::vector<VxDbObjectId>{a, c}));
    EXPECT_EQ(ms->entityIds(true), (std::vector<VxDbObjectId>{a, b, c}));
    std::unique_ptr<VxDbBlockTableRecordIterator> it;
    ASSERT_EQ(ms->newIterator(it), Vexo::eOk);
    int seen = 0;
    for (it->start(); !it->done(); it->step()) ++seen;
    EXPECT_EQ(seen, 2);
  }
  {
    VxDbObjectPointer<VxDbLine> erased(b, VxDb::kForWrite, true);
    ASSERT_TRUE(erased);
    ASSERT_EQ(erased->erase(false), Vexo::eOk);
  }
  EXPECT_FALSE(b.isErased());
  VxDbObjectPointer<VxDbBlockTableRecord> ms(db.modelSpaceId(), VxDb::kForRead);
  EXPECT_EQ(ms->entityIds(), (std::vector<VxDbObjectId>{a, b, c})) << "back in its place";
  // Objects in no database cannot be erased; the drawing's own structure cannot go.
  VxDbLine loose;
  EXPECT_EQ(loose.erase(), Vexo::eInvalidInput);
  for (VxDbObjectId own : {db.blockTableId(), db.layerTableId(), db.modelSpaceId(), db.paperSpaceId(),
                           db.namedObjectsDictionaryId(), db.continuousLinetype(), db.byLayerLinetype()}) {
    VxDbObjectPointer<VxDbObject> o(own, VxDb::kForWrite);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->erase(), Vexo::eInvalidInput) << o->className();
    EXPECT_FALSE(own.isErased());
  }
  // The current layer cannot go either, another layer can.
  VxDbObjectId doors = addLayer(db, u"Doors");
  ASSERT_EQ(db.setClayer(doors), Vexo::eOk);
  {
    VxDbObjectPointer<VxDbLayerTableRecord> layer(doors, VxDb::kForWrite);
    EXPECT_EQ(layer->erase(), Vexo::eInvalidInput);
  }
  ASSERT_EQ(db.setClayer(db.layerZero()), Vexo::eOk);
  VxDbObjectPointer<VxDbLayerTableRecord> layer(doors, VxDb::kForWrite);
  EXPECT_EQ(layer->erase(), Vexo::eOk);
  EXPECT_TRUE(db.layerId(u"Doors").isNull());
}

TEST(VxDbObjectsDirect, AbortPutsBackTheLookupsByNameAndKey) {
  VxDbDatabase db;
  VxDbObjectId doors = addLayer(db, u"Doors");
  // A rename undone: the old name finds the layer again, the new one nothing.
  db.startTransaction();
  {
    VxDbObjectPointer<VxDbLayerTableRecord> layer(doors, VxDb::kForWrite);
    ASSERT_EQ(layer->setName(u"Windows"), Vexo::eOk);
  }
  EXPECT_EQ(db.layerId(u"windows"), doors);
  EXPECT_TRUE(db.layerId(u"Doors").isNull());
  ASSERT_EQ(db.abortTransaction(), Vexo::eOk);
  EXPECT_EQ(db.layerId(u"DOORS"), doors);
  EXPECT_TRUE(db.layerId(u"Windows").isNull());
  // A layer added inside and undone leaves its name free again.
  db.startTransaction();
  VxDbObjectId added = addLayer(db, u"Stairs");
  EXPECT_EQ(db.layerId(u"Stairs"), added);
  ASSERT_EQ(db.abortTransaction(), Vexo::eOk);
  EXPECT_TRUE(db.layerId(u"Stairs").isNull());
  EXPECT_TRUE(added.isErased());
  VxDbObjectId again = addLayer(db, u"Stairs");
  EXPECT_NE(again, added);
  // A dictionary entry replaced inside: the abort brings back the old object under its key.
  VxDbObjectPointer<VxDbDictionary> nod(db.namedObjectsDictionaryId(), VxDb::kForWrite);
  VxDbObjectId first, second;
  std::unique_ptr<VxDbObject> d1 = std::make_unique<VxDbDictionary>();
  VxDbObject* raw = d1.get();
  ASSERT_EQ(nod->setAt(u"VEXO_TEST", d1, first), Vexo::eOk);
  raw->close();  // the add left it open for write
  db.startTransaction();
  std::unique_ptr<VxDbObject> d2 = std::make_unique<VxDbDictionary>();
  raw = d2.get();
  ASSERT_EQ(nod->setAt(u"vexo_test", d2, second), Vexo::eOk);
  raw->close();
  EXPECT_TRUE(first.isErased()) << "the object it replaced is erased";
  ASSERT_EQ(db.abortTransaction(), Vexo::eOk);
  VxDbObjectId now;
  ASSERT_EQ(nod->getAt(u"VEXO_TEST", now), Vexo::eOk);
  EXPECT_EQ(now, first);
  EXPECT_FALSE(first.isErased());
  EXPECT_TRUE(second.isErased());
  // A removal undone.
  db.startTransaction();
  ASSERT_EQ(nod->remove(u"VEXO_TEST"), Vexo::eOk);
  EXPECT_FALSE(nod->has(u"VEXO_TEST"));
  ASSERT_EQ(db.abortTransaction(), Vexo::eOk);
  EXPECT_TRUE(nod->has(u"VEXO_TEST"));
}

TEST(VxDbObjectsDirect, AnInnerAbortKeepsWhatTheOuterTransactionDid) {
  VxDbDatabase db;
  VxDbObjectId line = addLine(db, 1);
  db.startTransaction();
  {
    VxDbObjectPointer<VxDbLine> l(line, VxDb::kForWrite);
    l->setEndPoint({5, 0, 0});
  }
  db.startTransaction();
  {
    VxDbObjectPointer<VxDbLine> l(line, VxDb::kForWrite);
    l->setEndPoint({9, 0, 0});
  }
  VxDbObjectId inner = addLine(db, 2);
  ASSERT_EQ(db.abortTransaction(), Vexo::eOk);
  EXPECT_EQ(db.numActiveTransactions(), 1);
  {
    VxDbObjectPointer<VxDbLine> l(line, VxDb::kForRead);
    EXPECT_EQ(l->endPoint().x, 5) << "the outer change stays";
  }
  EXPECT_TRUE(inner.isErased());
  ASSERT_EQ(db.endTransaction(), Vexo::eOk);
  EXPECT_EQ(db.endTransaction(), Vexo::eInvalidInput) << "none active";
  VxDbObjectPointer<VxDbLine> l(line, VxDb::kForRead);
  EXPECT_EQ(l->endPoint().x, 5);
}

}  // namespace
