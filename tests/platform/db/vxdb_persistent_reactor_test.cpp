// Persistent reactors: the ids an object keeps of the objects that react to it. Added once
// each, removed, listed without the erased ones; a transaction abort restores the list; an
// image takes its definition reactor with it when erased, and a copied image gets its own.
#include <gtest/gtest.h>

#include "db/vxdb_database.h"

namespace {

// A resident object of its own kind, closed.
VxDbObjectId addObject(VxDbDatabase& db,
                       std::unique_ptr<VxDbObject> obj = std::make_unique<VxDbDictionary>()) {
  // The pointer is taken before the move because obj is empty afterwards, and the object comes
  // back from the add still open and has to be closed.
  VxDbObject* raw = obj.get();
  VxDbObjectId id;
  EXPECT_EQ(db.addVxDbObject(id, std::move(obj)), Vexo::eOk);
  EXPECT_EQ(raw->close(), Vexo::eOk);
  return id;
}

// The third argument lets an erased object be opened too. A failed open gives an empty list, so an
// empty result alone does not prove that the object was read.
std::vector<VxDbObjectId> reactorsOf(VxDbObjectId id) {
  VxDbObjectPointer<VxDbObject> obj(id, VxDb::kForRead, true);
  return obj ? obj->persistentReactors() : std::vector<VxDbObjectId>();
}

// Opening erased objects as well is what makes erase(id, false) work: the object to bring back is
// erased at that moment. A failed open returns its own status instead of reaching the object.
Vexo::ErrorStatus erase(VxDbObjectId id, bool erasing = true) {
  VxDbObjectPointer<VxDbObject> obj(id, VxDb::kForWrite, true);
  return obj ? obj->erase(erasing) : obj.openStatus();
}

// An image of a definition with its reactor attached as the import attaches it.
struct ImageWithReactor {
  VxDbObjectId definition, image, reactor;
};

// The definition comes first because the image needs its id, and the reactor comes after the image
// because it takes the image as owner. Three links result: the image names the reactor, the
// reactor is owned by the image, and the definition lists the reactor.
ImageWithReactor addImage(VxDbDatabase& db) {
  ImageWithReactor r;
  auto def = std::make_unique<VxDbRasterImageDef>();
  EXPECT_EQ(def->setSize(4, 2), Vexo::eOk);
  r.definition = addObject(db, std::move(def));
  auto image = std::make_unique<VxDbRasterImage>();
  EXPECT_EQ(image->setImageDefId(r.definition), Vexo::eOk);
  // appendVxDbEntity takes a reference to a base class pointer, so the image moves into one. The
  // raw pointer keeps the derived type for setReactorId further down.
  VxDbRasterImage* rawImage = image.get();
  std::unique_ptr<VxDbEntity> entity(std::move(image));
  VxDbObjectPointer<VxDbBlockTableRecord> ms(db.modelSpaceId(), VxDb::kForWrite);
  EXPECT_EQ(ms->appendVxDbEntity(r.image, entity), Vexo::eOk);
  r.reactor = addObject(db, std::make_unique<VxDbRasterImageDefReactor>());
  // The image is still open from the append, so it can take the reactor id here without being
  // opened again. It is closed right after.
  EXPECT_EQ(rawImage->setReactorId(r.reactor), Vexo::eOk);
  EXPECT_EQ(rawImage->close(), Vexo::eOk);
  VxDbObjectPointer<VxDbObject> reactor(r.reactor, VxDb::kForWrite);
  // Ownership is a separate link from the image's reactor id. Erasing the image takes along a
  // reactor it owns, not one it merely names.
  EXPECT_EQ(reactor->setOwnerId(r.image), Vexo::eOk);
  VxDbObjectPointer<VxDbObject> definition(r.definition, VxDb::kForWrite);
  EXPECT_EQ(definition->addPersistentReactor(r.reactor), Vexo::eOk);
  return r;
}

using Ids = std::vector<VxDbObjectId>;

TEST(VxDbPersistentReactor, AddedOnceEachInOrderAndRemoved) {
  VxDbDatabase db, other;
  VxDbObjectId notifier = addObject(db), a = addObject(db), b = addObject(db), elsewhere = addObject(other);
  {
    VxDbObjectPointer<VxDbObject> obj(notifier, VxDb::kForWrite);
    ASSERT_TRUE(obj);
    // b goes in before a, so the expected {b, a} shows the order of adding and not the order of
    // creation. The list runs {b}, {b, a}, unchanged by the second b, then {a} once b is removed.
    EXPECT_EQ(obj->addPersistentReactor(b), Vexo::eOk);
    EXPECT_EQ(obj->addPersistentReactor(a), Vexo::eOk);
    EXPECT_EQ(obj->addPersistentReactor(b), Vexo::eOk) << "a second add keeps it once";
    // Each refused id must leave the list as it was, which the comparison after the loop checks.
    struct Refused {
      const char* what;
      VxDbObjectId id;
    } refused[] = {{"null", VxDbObjectId()}, {"itself", notifier}, {"another drawing's object", elsewhere}};
    for (const Refused& r : refused)
      EXPECT_EQ(obj->addPersistentReactor(r.id), Vexo::eInvalidInput) << r.what;
    EXPECT_EQ(obj->persistentReactors(), (Ids{b, a}));
    EXPECT_TRUE(obj->hasPersistentReactor(a));
    EXPECT_FALSE(obj->hasPersistentReactor(notifier));
    EXPECT_EQ(obj->removePersistentReactor(b), Vexo::eOk);
    EXPECT_EQ(obj->removePersistentReactor(b), Vexo::eInvalidInput) << "no longer listed";
    EXPECT_EQ(obj->removePersistentReactor(VxDbObjectId()), Vexo::eInvalidInput);
  }
  // The block above has closed the notifier by now, so this reads the list through a fresh open.
  EXPECT_EQ(reactorsOf(notifier), (Ids{a}));
  // An object not yet in a drawing keeps its reactors too.
  VxDbDictionary loose;
  // Without a drawing of its own there is nothing to compare the id's drawing with, and the id is
  // accepted.
  EXPECT_EQ(loose.addPersistentReactor(a), Vexo::eOk);
  EXPECT_EQ(loose.persistentReactors(), (Ids{a}));
}

TEST(VxDbPersistentReactor, ErasedReactorsAreLeftOut) {
  VxDbDatabase db;
  VxDbObjectId notifier = addObject(db), a = addObject(db), b = addObject(db);
  {
    VxDbObjectPointer<VxDbObject> obj(notifier, VxDb::kForWrite);
    ASSERT_EQ(obj->addPersistentReactor(a), Vexo::eOk);
    ASSERT_EQ(obj->addPersistentReactor(b), Vexo::eOk);
  }
  // The notifier itself is not touched here. What changes is the state of a, and the listing
  // follows it.
  ASSERT_EQ(erase(a), Vexo::eOk);
  EXPECT_EQ(reactorsOf(notifier), (Ids{b}));
  {
    VxDbObjectPointer<VxDbObject> obj(notifier, VxDb::kForRead);
    EXPECT_FALSE(obj->hasPersistentReactor(a));
  }
  // a returns in front of b, in its old place. The erase therefore hid the entry and did not drop
  // it; a new add would have put it last.
  ASSERT_EQ(erase(a, false), Vexo::eOk);
  EXPECT_EQ(reactorsOf(notifier), (Ids{a, b})) << "unerased, it reacts again";
}

TEST(VxDbPersistentReactor, AbortRestoresTheListAndEndKeepsIt) {
  VxDbDatabase db;
  VxDbObjectId notifier = addObject(db), a = addObject(db), b = addObject(db);
  {
    VxDbObjectPointer<VxDbObject> obj(notifier, VxDb::kForWrite);
    // This add happens outside a transaction, so {a} is the state an abort goes back to.
    ASSERT_EQ(obj->addPersistentReactor(a), Vexo::eOk);
  }
  struct Case {
    const char* what;
    bool abort;
    Ids after;
  } cases[] = {{"abort", true, {a}}, {"end", false, {b}}};
  // Both cases run on the same notifier, and their order matters. The abort leaves {a}, so the
  // second pass can remove a again. With the end first, the list would be {b} and that removal
  // would be refused.
  for (const Case& c : cases) {
    db.startTransaction();
    VxDbObjectId created = addObject(db);
    {
      VxDbObjectPointer<VxDbObject> obj(notifier, VxDb::kForWrite);
      // In each pass the list goes from {a} to {}, {b} and {b, created}, and the nested
      // transaction takes it back to {b}.
      ASSERT_EQ(obj->removePersistentReactor(a), Vexo::eOk) << c.what;
      ASSERT_EQ(obj->addPersistentReactor(b), Vexo::eOk) << c.what;
      ASSERT_EQ(obj->addPersistentReactor(created), Vexo::eOk) << c.what;
    }
    // Nested: the inner transaction's end hands its undo state outwards.
    db.startTransaction();
    {
      VxDbObjectPointer<VxDbObject> obj(notifier, VxDb::kForWrite);
      ASSERT_EQ(obj->removePersistentReactor(created), Vexo::eOk) << c.what;
    }
    ASSERT_EQ(db.endTransaction(), Vexo::eOk);
    // The inner transaction has already ended, yet an abort here must go back past it to {a} and
    // not stop at the state the inner one started from.
    ASSERT_EQ(c.abort ? db.abortTransaction() : db.endTransaction(), Vexo::eOk) << c.what;
    EXPECT_EQ(reactorsOf(notifier), c.after) << c.what;
  }
}

TEST(VxDbPersistentReactor, AnErasedImageTakesItsReactorOutOfTheDefinition) {
  VxDbDatabase db;
  // Each image gets a definition of its own, so what happens to the first cannot show in the
  // second one's list.
  ImageWithReactor first = addImage(db), second = addImage(db);
  ASSERT_EQ(reactorsOf(first.definition), (Ids{first.reactor}));
  ASSERT_EQ(erase(first.image), Vexo::eOk);
  EXPECT_TRUE(first.reactor.isErased()) << "the image's reactor goes with it";
  EXPECT_TRUE(reactorsOf(first.definition).empty());
  // Unerasing the image brings its reactor back as well, and the definition's list shows it again
  // without a new add.
  ASSERT_EQ(erase(first.image, false), Vexo::eOk);
  EXPECT_EQ(reactorsOf(first.definition), (Ids{first.reactor}));

  // Erased inside a transaction that is aborted: both come back.
  db.startTransaction();
  ASSERT_EQ(erase(second.image), Vexo::eOk);
  EXPECT_TRUE(reactorsOf(second.definition).empty());
  ASSERT_EQ(db.abortTransaction(), Vexo::eOk);
  EXPECT_FALSE(second.image.isErased());
  EXPECT_EQ(reactorsOf(second.definition), (Ids{second.reactor}));

  // A reactor the image does not own is left alone.
  VxDbObjectId foreign = addObject(db, std::make_unique<VxDbRasterImageDefReactor>());
  {
    VxDbObjectPointer<VxDbRasterImage> image(second.image, VxDb::kForWrite);
    // addObject gives foreign no owner, and the image merely refers to it from here on.
    ASSERT_EQ(image->setReactorId(foreign), Vexo::eOk);
  }
  ASSERT_EQ(erase(second.image), Vexo::eOk);
  EXPECT_FALSE(foreign.isErased());
}

TEST(VxDbPersistentReactor, ACopiedImageGetsAReactorOfItsOwn) {
  VxDbDatabase db;
  ImageWithReactor source = addImage(db);
  // A line with a reactor of its own: its copy keeps none.
  auto line = std::make_unique<VxDbLine>(VxGePoint3d(0, 0, 0), VxGePoint3d(1, 0, 0));
  // The line is not in the drawing yet. It takes the reactor id all the same, like the loose
  // dictionary above.
  ASSERT_EQ(line->addPersistentReactor(source.reactor), Vexo::eOk);
  VxDbObjectId lineId;
  {
    VxDbLine* raw = line.get();
    std::unique_ptr<VxDbEntity> entity(std::move(line));
    VxDbObjectPointer<VxDbBlockTableRecord> ms(db.modelSpaceId(), VxDb::kForWrite);
    ASSERT_EQ(ms->appendVxDbEntity(lineId, entity), Vexo::eOk);
    ASSERT_EQ(raw->close(), Vexo::eOk);
  }
  VxDbObjectId block;
  {
    VxDbObjectPointer<VxDbBlockTable> table(db.blockTableId(), VxDb::kForWrite);
    auto record = std::make_unique<VxDbBlockTableRecord>();
    ASSERT_EQ(record->setName(u"B"), Vexo::eOk);
    VxDbBlockTableRecord* raw = record.get();
    std::unique_ptr<VxDbSymbolTableRecord> owned(std::move(record));
    ASSERT_EQ(table->add(block, owned), Vexo::eOk);
    ASSERT_EQ(raw->close(), Vexo::eOk);
  }
  VxDbIdMapping mapping;
  // The definition is not among the cloned objects, so the copy goes on using the source's
  // definition.
  ASSERT_EQ(db.deepCloneObjects({source.image, lineId}, block, mapping), Vexo::eOk);
  VxDbObjectId imageCopy, lineCopy;
  ASSERT_TRUE(mapping.compute(source.image, imageCopy));
  ASSERT_TRUE(mapping.compute(lineId, lineCopy));
  EXPECT_TRUE(reactorsOf(lineCopy).empty());

  VxDbObjectPointer<VxDbRasterImage> copy(imageCopy, VxDb::kForRead);
  ASSERT_TRUE(copy);
  const VxDbObjectId reactor = copy->reactorId();
  ASSERT_FALSE(reactor.isNull());
  // A shared reactor would be erased together with the source image, and the copy would lose its
  // link to the definition.
  EXPECT_NE(reactor, source.reactor);
  {
    VxDbObjectPointer<VxDbRasterImageDefReactor> r(reactor, VxDb::kForRead);
    ASSERT_TRUE(r);
    // The copy has to own its reactor, or erasing the copy would leave the reactor behind.
    EXPECT_EQ(r->ownerId(), imageCopy);
  }
  EXPECT_EQ(reactorsOf(source.definition), (Ids{source.reactor, reactor}));
  // The source erased (as the block pass does): the definition names only the copy.
  ASSERT_EQ(erase(source.image), Vexo::eOk);
  // The source's reactor goes with the source, while the copy's one stays because its owner is
  // still there.
  EXPECT_EQ(reactorsOf(source.definition), (Ids{reactor}));
}

}  // namespace
