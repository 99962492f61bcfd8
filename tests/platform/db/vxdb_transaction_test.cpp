// Transactions: abort restores the drawing exactly (objects created, changed or erased
// inside are undone), end keeps the changes, nesting passes undo state outwards.
#include <gtest/gtest.h>

#include <functional>

#include "db/vxdb_database.h"
#include "db_test_support.h"

namespace {

// A description of everything visible in the drawing, to compare states.
std::string snapshot(VxDbDatabase& db) {
  // Tables, entities and dictionary keys are written in a fixed order, so equal drawings give
  // equal text. Of an entity's extents just the x values are included, with six decimals, so a
  // change in y alone does not show.
  std::string s;
  auto add = [&](VxDbObjectId tableId) {
    VxDbObjectPointer<VxDbSymbolTable> t(tableId, VxDb::kForRead);
    for (VxDbObjectId id : t->recordIds()) {
      VxDbObjectPointer<VxDbSymbolTableRecord> r(id, VxDb::kForRead);
      s += r->getName().toUtf8() + ";";
      // The cast gives null for records of other tables, so colour and lock are written for layers
      // and the rest contribute their names.
      if (auto l = VxDbLayerTableRecord::cast(r.get()))
        s += std::to_string(l->color().colorIndex()) + (l->isLocked() ? "L;" : ";");
    }
  };
  add(db.layerTableId()), add(db.linetypeTableId()), add(db.textStyleTableId()), add(db.blockTableId());
  VxDbObjectPointer<VxDbBlockTableRecord> ms(db.modelSpaceId(), VxDb::kForRead);
  for (VxDbObjectId id : ms->entityIds()) {
    VxDbObjectPointer<VxDbEntity> e(id, VxDb::kForRead);
    VxDbExtents ext;
    e->getGeomExtents(ext);
    s += std::string(e->className()) + ":" + e->layer().toUtf8() + ":" + std::to_string(e->colorIndex()) +
         ":" + std::to_string(ext.minPoint().x) + ":" + std::to_string(ext.maxPoint().x) + ";";
  }
  VxDbObjectPointer<VxDbDictionary> nod(db.namedObjectsDictionaryId(), VxDb::kForRead);
  // Just the keys of the top dictionary are listed. A change inside one of its entries would not
  // show.
  for (const auto& [k, id] : nod->entries()) s += "dict:" + k.toUtf8() + ";";
  return s;
}

struct Case {
  const char* name;
  // The change runs twice on one database, first aborted and then ended. It has to work again from
  // the restored state and give the same snapshot both times.
  std::function<void(VxDbDatabase&, VxDbObjectId line)> change;
};

TEST(VxDbTransaction, AbortRestoresTheDrawingExactly) {
  const Case cases[] = {
      {"create an entity",
       [](VxDbDatabase& db, VxDbObjectId) {
         addLine(db, {0, 0, 0}, {9, 9, 0});
       }},
      {"modify an entity",
       [](VxDbDatabase&, VxDbObjectId line) {
         VxDbObjectPointer<VxDbLine> l(line, VxDb::kForWrite);
         l->setEndPoint({50, 0, 0});
         l->setColorIndex(1);
       }},
      {"modify after upgradeOpen",
       [](VxDbDatabase&, VxDbObjectId line) {
         VxDbObjectPointer<VxDbLine> l(line, VxDb::kForRead);
         // The line was opened for read, so its old state has to be kept from the upgrade on, not
         // from the open.
         ASSERT_EQ(l->upgradeOpen(), Vexo::eOk);
         l->transformBy(VxGeMatrix3d::scaling(3));
       }},
      {"erase an entity",
       [](VxDbDatabase&, VxDbObjectId line) {
         VxDbObjectPointer<VxDbLine> l(line, VxDb::kForWrite);
         ASSERT_EQ(l->erase(), Vexo::eOk);
       }},
      {"add a layer and move the entity onto it",
       [](VxDbDatabase& db, VxDbObjectId line) {
         VxDbObjectPointer<VxDbLayerTable> t(db.layerTableId(), VxDb::kForWrite);
         auto rec = std::make_unique<VxDbLayerTableRecord>();
         rec->setName(u"New");
         VxDbObjectId id;
         std::unique_ptr<VxDbSymbolTableRecord> r(rec.release());
         VxDbSymbolTableRecord* raw = r.get();
         ASSERT_EQ(t->add(id, r), Vexo::eOk);
         raw->close();
         VxDbObjectPointer<VxDbLine> l(line, VxDb::kForWrite);
         // The table is still open for write at this point, and the lookup by name must find the
         // new layer all the same.
         ASSERT_EQ(l->setLayer(u"New"), Vexo::eOk);
       }},
      {"rename and lock a layer",
       [](VxDbDatabase& db, VxDbObjectId) {
         VxDbObjectPointer<VxDbLayerTableRecord> l(db.layerId(u"Walls"), VxDb::kForWrite);
         // Renaming changes the name lookup as well as the record. The checks for Walls and
         // Renamed after the abort cover both.
         ASSERT_EQ(l->setName(u"Renamed"), Vexo::eOk);
         l->setIsLocked(true);
         l->setColor(VxCmColor::fromIndex(5));
       }},
      {"add a dictionary",
       [](VxDbDatabase& db, VxDbObjectId) {
         VxDbObjectId id;
         // This adds a key to the named objects dictionary, which is how the change shows in the
         // snapshot.
         ASSERT_EQ(VxDbRasterImageDef::createImageDictionary(&db, id), Vexo::eOk);
       }},
      {"nested transactions, inner ended",
       [](VxDbDatabase& db, VxDbObjectId line) {
         db.startTransaction();
         addLine(db, {1, 1, 0}, {2, 2, 0});
         VxDbObjectPointer<VxDbLine> l(line, VxDb::kForWrite);
         l->erase();
         // The test's own transaction is still active outside this one. l is also still open here,
         // and closes at the end of the lambda, inside the outer transaction.
         ASSERT_EQ(db.endTransaction(), Vexo::eOk);
       }},
      {"erase then unerase then modify",
       [](VxDbDatabase&, VxDbObjectId line) {
         VxDbObjectPointer<VxDbLine> l(line, VxDb::kForWrite);
         // Three changes hit one object, and the abort must go back to the state before the first
         // of them, not to the one before the last.
         l->erase();
         l->erase(false);
         l->setStartPoint({-5, 0, 0});
       }},
  };
  for (const Case& c : cases) {
    VxDbDatabase db;
    VxDbObjectId line = addLine(db, {0, 0, 0}, {10, 0, 0});
    {
      VxDbObjectPointer<VxDbLayerTable> t(db.layerTableId(), VxDb::kForWrite);
      auto rec = std::make_unique<VxDbLayerTableRecord>();
      rec->setName(u"Walls");
      std::unique_ptr<VxDbSymbolTableRecord> r(rec.release());
      VxDbSymbolTableRecord* raw = r.get();
      VxDbObjectId id;
      // The layer is added before the transaction starts, so it belongs to the state the abort has
      // to bring back.
      t->add(id, r);
      raw->close();
    }
    std::string before = snapshot(db);
    db.startTransaction();
    c.change(db, line);
    std::string during = snapshot(db);
    // Without a visible difference the comparison after the abort would pass even if nothing had
    // been undone. A new case needs a change that the snapshot can see.
    EXPECT_NE(during, before) << c.name;
    ASSERT_EQ(db.abortTransaction(), Vexo::eOk) << c.name;
    EXPECT_EQ(snapshot(db), before) << c.name;
    EXPECT_FALSE(line.isErased()) << c.name;
    EXPECT_FALSE(db.layerId(u"Walls").isNull()) << c.name;  // name lookups follow the restore
    EXPECT_TRUE(db.layerId(u"Renamed").isNull()) << c.name;
    // The same change ended is kept.
    db.startTransaction();
    // Running the change again also tests the restore. Were the name New still taken after the
    // abort, adding that layer a second time would fail as a duplicate.
    c.change(db, line);
    ASSERT_EQ(db.endTransaction(), Vexo::eOk) << c.name;
    // The text taken inside the first transaction serves as the expected result, so ending must
    // keep just what was visible while it ran.
    EXPECT_EQ(snapshot(db), during) << c.name;
  }
}

TEST(VxDbTransaction, CreatedObjectsAreErasedAfterAbortAndAnOuterAbortUndoesAnEndedInner) {
  VxDbDatabase db;
  db.startTransaction();
  db.startTransaction();
  VxDbObjectId inner = addLine(db, {0, 0, 0}, {1, 0, 0});
  // Ending the inner transaction leaves the line in place, but its creation is now for the outer
  // one to undo.
  db.endTransaction();
  EXPECT_FALSE(inner.isErased());
  db.abortTransaction();
  EXPECT_TRUE(inner.isErased());
  VxDbObject* obj = nullptr;
  // The id stays usable as a value after the abort, yet opening it in the normal way is refused.
  EXPECT_EQ(vxdbOpenObject(obj, inner, VxDb::kForRead), Vexo::eInvalidInput);
  EXPECT_EQ(db.abortTransaction(), Vexo::eInvalidInput);  // none active
  EXPECT_EQ(db.numActiveTransactions(), 0);
}

TEST(VxDbTransaction, ObjectsOpenedThroughATransactionCloseAtItsEnd) {
  VxDbDatabase db;
  VxDbObjectId line = addLine(db, {0, 0, 0}, {1, 0, 0});
  // The object is opened through this transaction and the test has no close call for it, so the
  // lost write access below comes from the end.
  VxDbTransaction* t = db.transactionManager()->startTransaction();
  VxDbObject* obj = nullptr;
  ASSERT_EQ(t->getObject(obj, line, VxDb::kForWrite), Vexo::eOk);
  EXPECT_TRUE(obj->isWriteEnabled());
  db.endTransaction();
  EXPECT_FALSE(obj->isWriteEnabled());
}

TEST(VxDbObjects, OpenRulesForErasedObjectsAndLockedLayers) {
  VxDbDatabase db;
  VxDbObjectId line = addLine(db, {0, 0, 0}, {1, 0, 0});
  {
    VxDbObjectPointer<VxDbLayerTableRecord> zero(db.layerZero(), VxDb::kForWrite);
    // The braces close the layer before the line is opened, so the lock is in force for the checks
    // below.
    zero->setIsLocked(true);
  }
  VxDbEntity* ent = nullptr;
  EXPECT_EQ(vxdbOpenObject(ent, line, VxDb::kForWrite), Vexo::eInvalidInput);
  ASSERT_EQ(vxdbOpenObject(ent, line, VxDb::kForRead), Vexo::eOk);
  // The upgrade follows the same rule as a write open, so a read open is no way round the lock.
  // The refusal leaves the line open for read, and it still has to be closed.
  EXPECT_EQ(ent->upgradeOpen(), Vexo::eInvalidInput);
  ent->close();
  // This function skips the lock check, and the erase below then goes through although the layer
  // is still locked.
  ASSERT_EQ(vxdbOpenObjectOnLockedLayerForWrite(ent, line), Vexo::eOk);
  EXPECT_EQ(ent->erase(), Vexo::eOk);
  ent->close();
  EXPECT_TRUE(line.isErased());
  EXPECT_EQ(vxdbOpenObject(ent, line, VxDb::kForRead), Vexo::eInvalidInput);
  EXPECT_EQ(vxdbOpenObject(ent, line, VxDb::kForRead, true), Vexo::eOk);
  ent->close();
  // Wrong class: nothing opened.
  VxDbArc* arc = nullptr;
  // The line is erased, so the last argument allows erased objects. The class is then the one
  // reason left for the refusal.
  EXPECT_EQ(vxdbOpenObject(arc, line, VxDb::kForRead, true), Vexo::eInvalidInput);
  EXPECT_EQ(arc, nullptr);
  // The drawing's own records cannot be erased.
  VxDbObjectPointer<VxDbLayerTableRecord> zero(db.layerZero(), VxDb::kForWrite);
  EXPECT_EQ(zero->erase(), Vexo::eInvalidInput);
}

TEST(VxDbTables, NamesAreCheckedAndLookedUpWithoutRegardToCase) {
  VxDbDatabase db;
  VxDbObjectPointer<VxDbLayerTable> t(db.layerTableId(), VxDb::kForWrite);
  // Lone surrogates have no UTF-8 form: such a name would not read back from a file.
  const std::u16string bad[] = {u"",
                                u"a\nb",
                                u"a\x01",
                                u"x<y",
                                u"semi;colon",
                                u"   ",
                                u"pipe|",
                                u"lone\xD800",
                                u"\xDC00"
                                u"first",
                                u"swapped\xDC00\xD800"};
  for (const std::u16string& n : bad) {
    auto rec = std::make_unique<VxDbLayerTableRecord>();
    // The name is refused by the record itself, before it gets near a table.
    EXPECT_EQ(rec->setName(VxString(n)), Vexo::eInvalidInput) << VxString(n).toUtf8();
  }
  EXPECT_TRUE(vxdbIsValidSymbolName(VxString(u"pair \xD83D\xDE00")));  // a character beyond the 16-bit plane
  // Each character that is not allowed becomes one underscore, so the line break and the < give
  // a_b_c.
  EXPECT_EQ(vxdbRepairSymbolName(u"a\nb<c"), VxString(u"a_b_c"));
  // The single surrogate between x and y is replaced, while the proper pair after y forms one
  // character and is kept.
  EXPECT_EQ(vxdbRepairSymbolName(VxString(std::u16string(u"x\xD800y\xD83D\xDE00"))),
            VxString(u"x_y\xD83D\xDE00"));
  VxDbObjectId id;
  ASSERT_EQ(addRecord<VxDbLayerTableRecord>(t.get(), u"Doors", id), Vexo::eOk);
  VxDbObjectId found;
  EXPECT_EQ(t->getAt(u"DOORS", found), Vexo::eOk);
  EXPECT_EQ(found, id);
  auto dup = std::make_unique<VxDbLayerTableRecord>();
  // setName looks at the characters alone. That the name is taken shows when the record is added
  // to the table.
  dup->setName(u"doors");
  std::unique_ptr<VxDbSymbolTableRecord> d(dup.release());
  EXPECT_EQ(t->add(found, d), Vexo::eDuplicateRecordName);
  // A refused add leaves the record with its pointer, which frees it at the end of the test.
  EXPECT_NE(d, nullptr);  // stays the caller's
}

TEST(VxDbDatabases, SeveralLiveAtOnceAndKeepTheirObjectsApart) {
  VxDbDatabase a, b;
  VxDbObjectId la = addLine(a, {0, 0, 0}, {1, 0, 0});
  VxDbObjectId lb = addLine(b, {0, 0, 0}, {2, 0, 0});
  EXPECT_EQ(la.database(), &a);
  EXPECT_EQ(lb.database(), &b);
  a.startTransaction();
  addLine(a, {0, 0, 0}, {3, 0, 0});
  // The abort undoes the second line of a. The count of 1 read from b next shows that its own line
  // was not touched.
  a.abortTransaction();
  VxDbObjectPointer<VxDbBlockTableRecord> msb(b.modelSpaceId(), VxDb::kForRead);
  EXPECT_EQ(msb->entityIds().size(), 1u);
  // An entity of one database cannot take a layer of another.
  VxDbObjectPointer<VxDbLine> line(la, VxDb::kForWrite);
  // The layer exists, but its id belongs to b, and this setter takes an id instead of a name.
  EXPECT_EQ(line->setLayer(b.layerZero()), Vexo::eInvalidInput);
}

TEST(VxDbSortents, MoveToBottomKeepsTheRestInOrder) {
  VxDbDatabase db;
  VxDbObjectId l1 = addLine(db, {0, 0, 0}, {1, 0, 0}), l2 = addLine(db, {0, 0, 0}, {2, 0, 0}),
               l3 = addLine(db, {0, 0, 0}, {3, 0, 0});
  VxDbSortentsTable sort;
  sort.setBlockId(db.modelSpaceId());
  // The order is listed from the bottom up and starts as the order of creation. {l1, l2, l3}
  // becomes {l3, l1, l2}, and moving l1 to the top then gives {l3, l2, l1}.
  sort.moveToBottom({l3});
  std::vector<VxDbObjectId> order;
  sort.getFullDrawOrder(order);
  EXPECT_EQ(order, (std::vector<VxDbObjectId>{l3, l1, l2}));
  sort.moveToTop({l1});
  // The same vector is passed again and must end with three ids, so the call replaces its content
  // instead of adding to it.
  sort.getFullDrawOrder(order);
  EXPECT_EQ(order, (std::vector<VxDbObjectId>{l3, l2, l1}));
}

}  // namespace
