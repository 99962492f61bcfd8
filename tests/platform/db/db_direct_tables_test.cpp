// Symbol tables and dictionaries at their edges: the name check and repair, lookups of
// erased and renamed records, records of the wrong kind, iterators, and dictionary keys.
#include <gtest/gtest.h>

#include "db/vxdb_database.h"
#include "db_test_support.h"

namespace {

// Each row goes through the plain check, the check with the anonymous flag, the repair and the
// utility. The utility is called with false and must agree with the `valid` column, so the two
// ways to ask cannot drift apart.
TEST(VxDbTablesDirect, TheNameCheckAtItsLimits) {
  // `valid` is the answer without the flag, `validAnonymous` the answer with it. The flag only
  // widens the check: no row is valid without it and refused with it.
  const struct {
    std::u16string name;
    bool valid, validAnonymous;
  } cases[] = {
      {u"A", true, true},
      {std::u16string(255, u'x'), true, true},
      {std::u16string(256, u'x'), false, false},
      {u" leading and trailing ", true, true},
      {u"*D1", false, true},
      {u"a*b", false, false},  // only a first '*' makes a name anonymous
      {u"**", false, false},
      {u"tab\there", false, false},
      {u"del\x7F", false, false},
      {u"Ünïcödé €", true, true},
      {u"back\\slash", false, false},
      {u"grave`", false, false},
      {u"equals=", false, false},
      {u"quote\"", false, false},
  };
  for (const auto& c : cases) {
    const VxString name(c.name);
    EXPECT_EQ(vxdbIsValidSymbolName(name), c.valid) << name.toUtf8();
    EXPECT_EQ(vxdbIsValidSymbolName(name, true), c.validAnonymous) << name.toUtf8();
    // A repaired name is always valid, and a valid one is left as it is.
    const VxString repaired = vxdbRepairSymbolName(name);
    // This holds for "*D1" too. The repair aims at the plain rule, so a name that is valid only as
    // an anonymous one still loses its star.
    EXPECT_TRUE(vxdbIsValidSymbolName(repaired)) << repaired.toUtf8();
    if (c.valid) {
      EXPECT_EQ(repaired, name);
    }
    EXPECT_EQ(VxDbSymbolUtilities::validateSymbolName(name, false) == Vexo::eOk, c.valid);
  }
  // An empty name and a blank one both end as a single underscore: three blanks do not become
  // three underscores. Blanks around other text are kept, as the fourth row of the table shows.
  EXPECT_EQ(vxdbRepairSymbolName(u""), VxString(u"_"));
  EXPECT_EQ(vxdbRepairSymbolName(u"   "), VxString(u"_"));
  EXPECT_EQ(vxdbRepairSymbolName(u"*U2"), VxString(u"_U2"));
  // Cutting to 255 characters never leaves half a surrogate pair.
  std::u16string longName(254, u'x');
  // 254 units and a surrogate pair make 256, one over the limit, so a cut at 255 falls between the
  // two halves. The expected length is 255 and not 254, so dropping the pair whole would fail here
  // as well.
  longName += u"\xD83D\xDE00";
  const VxString cut = vxdbRepairSymbolName(VxString(longName));
  EXPECT_EQ(cut.length(), 255u);
  EXPECT_TRUE(vxdbIsValidSymbolName(cut));
}

// The steps build on each other in one table: Doors becomes Gates, Windows is erased and then
// added anew. The names and counts expected at the end hold only after all of these steps.
TEST(VxDbTablesDirect, LookupsOfErasedRenamedAndWrongRecords) {
  VxDbDatabase db;
  VxDbObjectPointer<VxDbLayerTable> layers(db.layerTableId(), VxDb::kForWrite);
  VxDbObjectId doors, windows, id;
  // addRecord closes the record once the table has taken it, which is why the blocks below can
  // open the same ids for write.
  ASSERT_EQ(addRecord<VxDbLayerTableRecord>(layers.get(), u"Doors", doors), Vexo::eOk);
  ASSERT_EQ(addRecord<VxDbLayerTableRecord>(layers.get(), u"Windows", windows), Vexo::eOk);
  EXPECT_TRUE(layers->has(u"dOoRs"));
  EXPECT_TRUE(layers->has(doors));
  // Model space is a live object of the same database but not a layer, so a lookup by id has to
  // test membership and not just whether the id is good.
  EXPECT_FALSE(layers->has(db.modelSpaceId()));
  // Records of another table's kind and records without a name are refused.
  EXPECT_EQ(addRecord<VxDbLinetypeTableRecord>(layers.get(), u"Dashed", id), Vexo::eInvalidInput);
  // addRecord skips setName for an empty name, so the refusal here comes from the table's add and
  // not from the setter.
  EXPECT_EQ(addRecord<VxDbLayerTableRecord>(layers.get(), VxString(), id), Vexo::eInvalidInput);
  // The cast gives the null a record type, which selects the raw pointer overload of add.
  // addRecord uses the one that takes a unique_ptr.
  EXPECT_EQ(layers->add(id, static_cast<VxDbSymbolTableRecord*>(nullptr)), Vexo::eInvalidInput);
  // Renaming onto a name the table holds is refused; onto its own name (other case) is not.
  {
    VxDbObjectPointer<VxDbLayerTableRecord> rec(doors, VxDb::kForWrite);
    EXPECT_EQ(rec->setName(u"WINDOWS"), Vexo::eDuplicateRecordName);
    EXPECT_EQ(rec->getName(), VxString(u"Doors"));
    // A duplicate check that did not leave out the record itself would refuse this change of case.
    EXPECT_EQ(rec->setName(u"DOORS"), Vexo::eOk);
    EXPECT_EQ(rec->setName(u"Gates"), Vexo::eOk);
  }
  // The lookup follows the rename without the record being added again, and the id stays the same.
  EXPECT_EQ(layers->getAt(u"gates", id), Vexo::eOk);
  EXPECT_EQ(id, doors);
  EXPECT_NE(layers->getAt(u"Doors", id), Vexo::eOk) << "the old name is free";
  // An erased record is found only when asked for, and its name may be taken again.
  {
    VxDbObjectPointer<VxDbLayerTableRecord> rec(windows, VxDb::kForWrite);
    ASSERT_EQ(rec->erase(), Vexo::eOk);
  }
  EXPECT_NE(layers->getAt(u"Windows", id), Vexo::eOk);
  EXPECT_FALSE(layers->has(u"Windows"));
  // The third argument asks for erased records as well. The id found is the one the record had
  // before it was erased.
  ASSERT_EQ(layers->getAt(u"Windows", id, true), Vexo::eOk);
  EXPECT_EQ(id, windows);
  VxDbLayerTableRecord* opened = nullptr;
  // This overload opens the record. On failure the pointer stays null, so there is nothing for the
  // caller to close.
  EXPECT_NE(layers->getAt(u"Windows", opened, VxDb::kForRead), Vexo::eOk);
  EXPECT_EQ(opened, nullptr);
  VxDbObjectId windows2;
  ASSERT_EQ(addRecord<VxDbLayerTableRecord>(layers.get(), u"Windows", windows2), Vexo::eOk);
  // The table now holds two records of this name, one erased and one live. The plain lookup must
  // give the live one.
  ASSERT_EQ(layers->getAt(u"windows", id), Vexo::eOk);
  EXPECT_EQ(id, windows2);
  // Iterators walk in the order added, erased records left out unless asked.
  std::unique_ptr<VxDbSymbolTableIterator> it;
  ASSERT_EQ(layers->newIterator(it), Vexo::eOk);
  std::vector<VxString> names;
  for (it->start(); !it->done(); it->step()) {
    VxDbLayerTableRecord* rec = nullptr;
    // getRecord opens the record, so each pass closes it again after copying the name.
    ASSERT_EQ(it->getRecord(rec, VxDb::kForRead), Vexo::eOk);
    names.push_back(rec->getName());
    rec->close();
  }
  // Layer "0" comes with a new database. Gates stands where Doors was added, so a rename does not
  // move a record.
  EXPECT_EQ(names, (std::vector<VxString>{u"0", u"Gates", u"Windows"}));
  // With erased records included the four are "0", Gates, the erased Windows and the new one.
  EXPECT_EQ(layers->recordIds(true).size(), 4u);
  VxDbObjectId none;
  EXPECT_EQ(it->getRecordId(none), Vexo::eInvalidInput) << "past the end";
  EXPECT_TRUE(none.isNull());
}

// The record type given to addRecord is matched or mismatched with the table on purpose. The
// tables differ in one more rule: blocks accept names with a leading star, linetypes do not.
TEST(VxDbTablesDirect, EveryTableTakesOnlyItsOwnRecords) {
  VxDbDatabase db;
  VxDbBlockTable* blocks = nullptr;
  VxDbLinetypeTable* linetypes = nullptr;
  VxDbTextStyleTable* styles = nullptr;
  // The type of the pointer passed in selects which table is opened.
  ASSERT_EQ(db.getSymbolTable(blocks, VxDb::kForWrite), Vexo::eOk);
  ASSERT_EQ(db.getSymbolTable(linetypes, VxDb::kForWrite), Vexo::eOk);
  ASSERT_EQ(db.getSymbolTable(styles, VxDb::kForWrite), Vexo::eOk);
  VxDbObjectId id;
  EXPECT_EQ(addRecord<VxDbBlockTableRecord>(blocks, u"Door", id), Vexo::eOk);
  EXPECT_EQ(addRecord<VxDbBlockTableRecord>(blocks, u"*U1", id), Vexo::eOk) << "blocks may be anonymous";
  // `id` still holds "*U1" here. The next addRecord call reuses the variable, so this open has to
  // come before it.
  VxDbObjectPointer<VxDbBlockTableRecord> anonymous(id, VxDb::kForRead);
  EXPECT_TRUE(anonymous->isAnonymous());
  EXPECT_FALSE(anonymous->isLayout());
  VxDbObjectPointer<VxDbBlockTableRecord> model(db.modelSpaceId(), VxDb::kForRead);
  EXPECT_TRUE(model->isLayout());
  EXPECT_FALSE(model->isAnonymous());
  EXPECT_EQ(addRecord<VxDbLayerTableRecord>(blocks, u"Layer", id), Vexo::eInvalidInput);
  EXPECT_EQ(addRecord<VxDbLinetypeTableRecord>(linetypes, u"Dashed", id), Vexo::eOk);
  // addRecord gives eInvalidInput both when setName refuses the name and when add refuses the
  // record, so this line does not tell which of them objected.
  EXPECT_EQ(addRecord<VxDbLinetypeTableRecord>(linetypes, u"*Dashed", id), Vexo::eInvalidInput);
  EXPECT_EQ(addRecord<VxDbTextStyleTableRecord>(styles, u"Notes", id), Vexo::eOk);
  // A new database already has a Standard text style, and the comparison ignores case.
  EXPECT_EQ(addRecord<VxDbTextStyleTableRecord>(styles, u"standard", id), Vexo::eDuplicateRecordName);
  EXPECT_EQ(addRecord<VxDbBlockTableRecord>(styles, u"Block", id), Vexo::eInvalidInput);
  // Raw pointers close nothing when the scope ends, so the three tables are closed by hand.
  blocks->close(), linetypes->close(), styles->close();
  EXPECT_FALSE(db.blockId(u"door").isNull());
  EXPECT_FALSE(db.linetypeId(u"DASHED").isNull());
  VxDbObjectId standard;
  ASSERT_EQ(VxDbSymbolUtilities::getTextStyleStandardId(standard, &db), Vexo::eOk);
  EXPECT_EQ(standard, db.textstyle());
}

TEST(VxDbDictionaryDirect, KeysEntriesAndOwners) {
  VxDbDatabase db;
  VxDbObjectPointer<VxDbDictionary> nod(db.namedObjectsDictionaryId(), VxDb::kForWrite);
  // A new database may already have entries here, so the counts below are relative to this one.
  const int before = nod->numEntries();
  // setAt takes the unique_ptr by reference and empties it only on success. The raw pointer is
  // kept to close the object after that; on failure `obj` still owns the object and frees it on
  // return.
  auto put = [&](const VxString& key, VxDbObjectId& id) {
    std::unique_ptr<VxDbObject> obj = std::make_unique<VxDbDictionary>();
    VxDbObject* raw = obj.get();
    const Vexo::ErrorStatus es = nod->setAt(key, obj, id);
    if (es == Vexo::eOk) raw->close();
    return es;
  };
  VxDbObjectId b, a, star, id;
  ASSERT_EQ(put(u"beta", b), Vexo::eOk);
  ASSERT_EQ(put(u"Alpha", a), Vexo::eOk);
  ASSERT_EQ(put(u"*A1", star), Vexo::eOk) << "anonymous keys are allowed";
  EXPECT_EQ(put(u"bad;key", id), Vexo::eInvalidInput);
  EXPECT_EQ(put(u"", id), Vexo::eInvalidInput);
  EXPECT_EQ(nod->setAt(u"null", static_cast<VxDbObject*>(nullptr), id), Vexo::eInvalidInput);
  // Three puts succeeded. The two bad keys and the null object must have left no entry behind.
  EXPECT_EQ(nod->numEntries(), before + 3);
  // Keys ignore case; entries come in key order; each object knows its owner.
  ASSERT_EQ(nod->getAt(u"ALPHA", id), Vexo::eOk);
  EXPECT_EQ(id, a);
  EXPECT_EQ(nod->nameOf(b), VxString(u"beta"));
  EXPECT_TRUE(nod->nameOf(db.modelSpaceId()).isEmpty());
  std::vector<VxString> keys;
  for (const auto& [key, entry] : nod->entries()) keys.push_back(key);
  // The keys went in as beta, Alpha, *A1, so entries listed in the order added would fail this
  // check.
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end(),
                             [](const VxString& x, const VxString& y) { return x.compareNoCase(y) < 0; }));
  {
    VxDbObjectPointer<VxDbDictionary> child(a, VxDb::kForRead);
    EXPECT_EQ(child->ownerId(), db.namedObjectsDictionaryId());
  }
  // The same object under its key again changes nothing; an object of another database is
  // refused; an erased entry drops out of the count and the lookups.
  {
    VxDbObjectPointer<VxDbObject> same(a, VxDb::kForWrite);
    // Code that erased the old entry's object before storing the new one would erase `a` itself
    // here.
    EXPECT_EQ(nod->setAt(u"alpha", same.get(), id), Vexo::eOk);
    EXPECT_EQ(id, a);
    EXPECT_FALSE(a.isErased());
  }
  VxDbDatabase other;
  VxDbObjectPointer<VxDbDictionary> foreign(other.namedObjectsDictionaryId(), VxDb::kForWrite);
  EXPECT_EQ(nod->setAt(u"foreign", foreign.get(), id), Vexo::eInvalidInput);
  {
    VxDbObjectPointer<VxDbObject> gone(b, VxDb::kForWrite);
    ASSERT_EQ(gone->erase(), Vexo::eOk);
  }
  EXPECT_FALSE(nod->has(u"beta"));
  // Erasing beta's object is enough to lower the count from three to two; no remove call is
  // needed.
  EXPECT_EQ(nod->numEntries(), before + 2);
  // Removing takes the entry out without erasing its object.
  ASSERT_EQ(nod->remove(u"alpha"), Vexo::eOk);
  EXPECT_FALSE(nod->has(u"Alpha"));
  EXPECT_FALSE(a.isErased());
  EXPECT_EQ(nod->remove(u"alpha"), Vexo::eInvalidInput);
  // A dictionary in no database cannot take an object in none either.
  VxDbDictionary loose;
  std::unique_ptr<VxDbObject> obj = std::make_unique<VxDbDictionary>();
  // Ownership passes only on success, so `obj` must still hold its object after the refusal.
  EXPECT_EQ(loose.setAt(u"x", obj, id), Vexo::eInvalidInput);
  EXPECT_TRUE(obj) << "the object stays the caller's";
}

TEST(VxDbDictionaryDirect, ExtensionDictionariesAreMadeOnce) {
  VxDbDatabase db;
  VxDbObjectPointer<VxDbLayerTableRecord> layer(db.layerZero(), VxDb::kForWrite);
  EXPECT_TRUE(layer->extensionDictionary().isNull());
  ASSERT_EQ(layer->createExtensionDictionary(), Vexo::eOk);
  const VxDbObjectId ext = layer->extensionDictionary();
  EXPECT_FALSE(ext.isNull());
  // A second call succeeds and keeps the first dictionary, so callers need not ask whether there
  // is one.
  ASSERT_EQ(layer->createExtensionDictionary(), Vexo::eOk);
  EXPECT_EQ(layer->extensionDictionary(), ext);
  VxDbObjectPointer<VxDbDictionary> dict(ext, VxDb::kForRead);
  ASSERT_TRUE(dict);
  EXPECT_EQ(dict->ownerId(), db.layerZero());
  VxDbLayerTableRecord loose;
  // This record belongs to no database, so there is nowhere to put a dictionary.
  EXPECT_EQ(loose.createExtensionDictionary(), Vexo::eInvalidInput);
}

}  // namespace
