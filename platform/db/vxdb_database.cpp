// VxDbDatabase: stubs and handles, the default drawing, table access, deep clone, and the
// transaction stack that records and restores object states.
#include "db/vxdb_database.h"

#include <algorithm>
#include <unordered_set>

#include "db/vxdb_underlay.h"

// Keeps a drawing's objects in stubs, finds them by handle or id, and can put back earlier states
// through a stack of transactions. New objects enter through addVxDbObject, which gives out a
// handle and records the creation; objects read from a file enter through stubForHandle and
// placeObject, which record nothing. Ids point at stubs, so a stub must keep its address while its
// object, handle or database changes. A transaction holds copies taken before the first change to
// an object: ending it hands them to the enclosing transaction, aborting it copies them back and
// erases what was created inside.
VxDbDatabase::VxDbDatabase(bool buildDefault, bool)
    : m_transactions(std::make_unique<VxDbTransactionManager>(this)) {
  // Must run after m_transactions is set: the default objects go through addVxDbObject, and its
  // recordCreation asks the manager for the top transaction.
  if (buildDefault) buildDefaultDrawing();
}

VxDbDatabase::~VxDbDatabase() {
  // Reactors are told first, while the stubs and their objects still exist; the members are
  // destroyed only after this body ends.
  m_reactors.fireToBeDestroyed();
  vxdbForgetUnderlaySheetsOf(this);
}

// The database owns obj only once eOk is returned; a refused object stays with the caller. Handles
// already taken, for instance by a file, are skipped: with m_nextHandle at 5 and handles 5 and 6
// in use, the object gets 7 and m_nextHandle becomes 8.
Vexo::ErrorStatus VxDbDatabase::addVxDbObject(VxDbObjectId& id, VxDbObject* obj) {
  if (!obj || obj->isDatabaseResident()) return Vexo::eInvalidInput;
  while (m_byHandle.count(m_nextHandle)) ++m_nextHandle;
  // Growing a deque at its end leaves its elements where they are, so the stub pointers in
  // m_byHandle and in ids stay good.
  VxDbStub& s = m_stubs.emplace_back();
  s.database = this;
  s.handle = m_nextHandle++;
  s.object.reset(obj);
  m_byHandle[s.handle] = &s;
  obj->m_id = VxDbObjectId(&s);
  obj->m_writers = 1;
  obj->m_erased = false;
  id = obj->m_id;
  // Recorded before onAddedToDatabase runs, so a change recorded from that hook finds the stub in
  // createdSet and makes no useless copy of a new object.
  recordCreation(&s);
  obj->onAddedToDatabase(this);
  m_reactors.noteAppended(&s);
  return Vexo::eOk;
}

Vexo::ErrorStatus VxDbDatabase::addVxDbObject(VxDbObjectId& id, std::unique_ptr<VxDbObject> obj) {
  Vexo::ErrorStatus es = addVxDbObject(id, obj.get());
  // Released only after success, when the stub already owns the object. After a refusal the
  // unique_ptr still owns it and deletes it on return.
  if (es == Vexo::eOk) obj.release();
  return es;
}

// A stub that stubForHandle made for a handle whose object has not been placed also gives an id
// here, so an id that is not null may still have no object behind it.
VxDbObjectId VxDbDatabase::getVxDbObjectId(VxDbHandle handle) const {
  auto it = m_byHandle.find(handle);
  return it == m_byHandle.end() ? VxDbObjectId() : VxDbObjectId(it->second);
}

std::vector<VxDbObjectId> VxDbDatabase::allObjectIds() const {
  std::vector<VxDbObjectId> ids;
  ids.reserve(m_stubs.size());
  // Stubs without an object are left out. The sort is needed because the deque keeps the order in
  // which stubs were made, which differs from handle order when a file names its handles out of
  // order or rehandleForRead changes one.
  for (const VxDbStub& s : m_stubs)
    if (s.object) ids.push_back(VxDbObjectId(const_cast<VxDbStub*>(&s)));
  std::sort(ids.begin(), ids.end(), [](VxDbObjectId a, VxDbObjectId b) { return a.handle() < b.handle(); });
  return ids;
}

namespace {
template <class R>
VxDbObjectId addRecord(VxDbSymbolTable* table, const char16_t* name) {
  auto rec = std::make_unique<R>();
  rec->setName(name);
  VxDbObjectId id;
  // The typed pointer is kept because the table takes over the object through the base pointer. It
  // is used again only after add has succeeded, to close the record.
  R* raw = rec.get();
  std::unique_ptr<VxDbSymbolTableRecord> base(rec.release());
  if (table->add(id, base) != Vexo::eOk) return {};
  raw->close();
  return id;
}
template <class T>
VxDbObjectId addRoot(VxDbDatabase* db) {
  VxDbObjectId id;
  auto obj = std::make_unique<T>();
  T* raw = obj.get();
  db->addVxDbObject(id, std::move(obj));
  raw->close();
  return id;
}
}  // namespace

// The order matters: the roots come first because the table getters open them by the ids stored
// here, and the linetypes come before layer "0", which refers to m_ltContinuous. Each table is
// closed again once its records are in.
void VxDbDatabase::buildDefaultDrawing() {
  m_blockTable = addRoot<VxDbBlockTable>(this);
  m_layerTable = addRoot<VxDbLayerTable>(this);
  m_linetypeTable = addRoot<VxDbLinetypeTable>(this);
  m_textStyleTable = addRoot<VxDbTextStyleTable>(this);
  m_namedObjects = addRoot<VxDbDictionary>(this);
  VxDbLinetypeTable* lt = nullptr;
  getLinetypeTable(lt, VxDb::kForWrite);
  m_ltByBlock = addRecord<VxDbLinetypeTableRecord>(lt, u"ByBlock");
  m_ltByLayer = addRecord<VxDbLinetypeTableRecord>(lt, u"ByLayer");
  m_ltContinuous = addRecord<VxDbLinetypeTableRecord>(lt, u"Continuous");
  {
    // addRecord has closed the new record, which is why it can be opened for write again here.
    VxDbObjectPointer<VxDbLinetypeTableRecord> c(m_ltContinuous, VxDb::kForWrite);
    if (c) c->setComments(u"Solid line");
  }
  lt->close();
  VxDbLayerTable* layers = nullptr;
  getLayerTable(layers, VxDb::kForWrite);
  m_layerZero = addRecord<VxDbLayerTableRecord>(layers, u"0");
  layers->close();
  {
    VxDbObjectPointer<VxDbLayerTableRecord> zero(m_layerZero, VxDb::kForWrite);
    if (zero) zero->setLinetypeObjectId(m_ltContinuous);
  }
  m_clayer = m_layerZero;
  VxDbTextStyleTable* styles = nullptr;
  getTextStyleTable(styles, VxDb::kForWrite);
  m_textStyle = addRecord<VxDbTextStyleTableRecord>(styles, u"Standard");
  styles->close();
  {
    VxDbObjectPointer<VxDbTextStyleTableRecord> st(m_textStyle, VxDb::kForWrite);
    if (st) st->setFileName(u"txt");
  }
  VxDbBlockTable* blocks = nullptr;
  getBlockTable(blocks, VxDb::kForWrite);
  m_modelSpace = addRecord<VxDbBlockTableRecord>(blocks, u"*Model_Space");
  m_paperSpace = addRecord<VxDbBlockTableRecord>(blocks, u"*Paper_Space");
  blocks->close();
}

template <class T>
Vexo::ErrorStatus VxDbDatabase::openTable(VxDbObjectId id, T*& t, VxDb::OpenMode mode) {
  return vxdbOpenObject(t, id, mode);
}

Vexo::ErrorStatus VxDbDatabase::getBlockTable(VxDbBlockTable*& t, VxDb::OpenMode m) {
  return openTable(m_blockTable, t, m);
}
Vexo::ErrorStatus VxDbDatabase::getLayerTable(VxDbLayerTable*& t, VxDb::OpenMode m) {
  return openTable(m_layerTable, t, m);
}
Vexo::ErrorStatus VxDbDatabase::getLinetypeTable(VxDbLinetypeTable*& t, VxDb::OpenMode m) {
  return openTable(m_linetypeTable, t, m);
}
Vexo::ErrorStatus VxDbDatabase::getTextStyleTable(VxDbTextStyleTable*& t, VxDb::OpenMode m) {
  return openTable(m_textStyleTable, t, m);
}
Vexo::ErrorStatus VxDbDatabase::getNamedObjectsDictionary(VxDbDictionary*& d, VxDb::OpenMode m) {
  return openTable(m_namedObjects, d, m);
}

// A null id, a layer of another database, an erased layer or an object of another type is refused
// before any reactor hears of it. Reactors then see the old layer in the first call and the new
// one in the second.
Vexo::ErrorStatus VxDbDatabase::setClayer(VxDbObjectId layer) {
  VxDbStub* s = layer.stub();
  if (!s || s->database != this || !s->object || s->object->isErased() ||
      !dynamic_cast<VxDbLayerTableRecord*>(s->object.get()))
    return Vexo::eInvalidInput;
  m_reactors.fireHeaderSysVarWillChange(u"CLAYER");
  m_clayer = layer;
  m_reactors.fireHeaderSysVarChanged(u"CLAYER", true);
  return Vexo::eOk;
}

Vexo::ErrorStatus VxDbDatabase::setTextstyle(VxDbObjectId style) {
  VxDbStub* s = style.stub();
  if (!s || s->database != this || !s->object || !dynamic_cast<VxDbTextStyleTableRecord*>(s->object.get()))
    return Vexo::eInvalidInput;
  m_reactors.fireHeaderSysVarWillChange(u"TEXTSTYLE");
  m_textStyle = style;
  m_reactors.fireHeaderSysVarChanged(u"TEXTSTYLE", true);
  return Vexo::eOk;
}

namespace {
// Reads the table straight from its stub without opening it, so a lookup does not depend on how
// the table is open at that moment. A null table id, or an id of something that is not a symbol
// table, gives a null id.
VxDbObjectId lookUp(VxDbObjectId tableId, const VxString& name) {
  VxDbObjectId id;
  VxDbStub* s = tableId.stub();
  auto table = s && s->object ? dynamic_cast<VxDbSymbolTable*>(s->object.get()) : nullptr;
  if (!table || table->getAt(name, id) != Vexo::eOk) return {};
  return id;
}
}  // namespace

VxDbObjectId VxDbDatabase::layerId(const VxString& name) const {
  return lookUp(m_layerTable, name);
}
VxDbObjectId VxDbDatabase::linetypeId(const VxString& name) const {
  return lookUp(m_linetypeTable, name);
}
VxDbObjectId VxDbDatabase::blockId(const VxString& name) const {
  return lookUp(m_blockTable, name);
}

// On false, clone keeps the value the caller had in it.
bool VxDbIdMapping::compute(VxDbObjectId source, VxDbObjectId& clone) const {
  auto it = m_map.find(source);
  if (it == m_map.end()) return false;
  clone = it->second;
  return true;
}

namespace {
// A copied image has its source's definition reactor, which the source owns: the copy gets
// one of its own, listed in the definition beside the source's.
Vexo::ErrorStatus giveOwnDefinitionReactor(VxDbRasterImage* image) {
  VxDbObjectId sourceReactor = image->reactorId();
  // The link is cut before anything else, so the copy does not keep pointing at the source's
  // reactor even when one of the later steps returns early.
  Vexo::ErrorStatus es = image->setReactorId({});
  if (es != Vexo::eOk || sourceReactor.isNull() || sourceReactor.isErased()) return es;
  VxDbObjectPointer<VxDbRasterImageDef> definition(image->imageDefId(), VxDb::kForWrite);
  if (!definition) return Vexo::eOk;  // an image without a definition needs no reactor
  auto reactor = std::make_unique<VxDbRasterImageDefReactor>();
  VxDbRasterImageDefReactor* added = reactor.get();
  VxDbObjectId reactorId;
  es = image->database()->addVxDbObject(reactorId, std::move(reactor));
  if (es != Vexo::eOk) return es;
  // The first error skips the remaining links, but the reactor is closed in either case because
  // addVxDbObject left it open for write. An earlier error takes precedence over one from close.
  es = added->setOwnerId(image->objectId());
  if (es == Vexo::eOk) es = image->setReactorId(reactorId);
  if (es == Vexo::eOk) es = definition->addPersistentReactor(reactorId);
  Vexo::ErrorStatus closed = added->close();
  return es != Vexo::eOk ? es : closed;
}
}  // namespace

// Sources that are skipped get no entry in the mapping, and the call still returns eOk, so callers
// find out through compute which objects were cloned. If a raster image's reactor fails, the loop
// stops with that error; the clones made so far stay in the block and in the mapping.
Vexo::ErrorStatus VxDbDatabase::deepCloneObjects(const std::vector<VxDbObjectId>& ids, VxDbObjectId owner,
                                                 VxDbIdMapping& mapping, bool) {
  VxDbBlockTableRecord* block = nullptr;
  if (owner.database() != this) return Vexo::eInvalidInput;
  Vexo::ErrorStatus es = vxdbOpenObject(block, owner, VxDb::kForWrite);
  if (es != Vexo::eOk) return es;
  mapping.setDestDb(this);
  for (VxDbObjectId id : ids) {
    if (id.database() != this) continue;
    VxDbEntity* ent = nullptr;
    if (vxdbOpenObject(ent, id, VxDb::kForRead) != Vexo::eOk) continue;
    std::unique_ptr<VxDbObject> copy = ent->clone();
    ent->close();
    // The clone carries its source's links, so owner, extension dictionary and reactors are
    // cleared before the block takes it in; otherwise two objects would share them.
    copy->m_owner = {};
    copy->m_extDict = {};
    copy->m_persistentReactors.reset();  // who reacts to the source does not react to its copy
    copy->m_erased = false;
    std::unique_ptr<VxDbEntity> entCopy(static_cast<VxDbEntity*>(copy.release()));
    VxDbEntity* raw = entCopy.get();
    VxDbObjectId cloneId;
    if (block->appendVxDbEntity(cloneId, entCopy) == Vexo::eOk) {
      // Done after the append, because the new reactor needs the image's database and id, and
      // before the close, because the image is still being changed.
      if (auto image = VxDbRasterImage::cast(raw)) es = giveOwnDefinitionReactor(image);
      raw->close();
      mapping.assign(id, cloneId);
      if (es != Vexo::eOk) break;
    }
  }
  block->close();
  return es;
}

void VxDbDatabase::startTransaction() {
  m_transactions->startTransaction();
}
Vexo::ErrorStatus VxDbDatabase::endTransaction() {
  return m_transactions->endTransaction();
}
Vexo::ErrorStatus VxDbDatabase::abortTransaction() {
  return m_transactions->abortTransaction();
}
int VxDbDatabase::numActiveTransactions() const {
  return m_transactions->numActiveTransactions();
}

// Must be called before the object is changed, since it copies the state as it is now. Only the
// first call for an object in a transaction makes a copy; later ones would save a half-changed
// state. Objects created in the same transaction need none, as abort erases them.
void VxDbDatabase::recordChange(VxDbStub* stub) {
  VxDbTransaction* t = m_transactions->topTransaction();
  if (!t || !stub->object) return;
  if (t->before.count(stub) || t->createdSet.count(stub)) return;
  t->before.emplace(stub, stub->object->clone());
}

void VxDbDatabase::recordCreation(VxDbStub* stub) {
  if (VxDbTransaction* t = m_transactions->topTransaction()) {
    t->created.push_back(stub);
    t->createdSet.insert(stub);
  }
}

void VxDbDatabase::clearForRead() {
  // Pending events refer to stubs, so they are dropped before the stubs are destroyed.
  m_reactors.discardAll();
  m_byHandle.clear();
  m_stubs.clear();
  m_nextHandle = 1;
  m_blockTable = m_layerTable = m_linetypeTable = m_textStyleTable = m_namedObjects = {};
  m_modelSpace = m_paperSpace = m_layerZero = m_clayer = m_textStyle = {};
  m_ltByLayer = m_ltByBlock = m_ltContinuous = {};
  m_fileClasses.clear();
}

// Lets a file refer to an object before it has been read: the empty stub gives a usable id, and
// placeObject fills it later. Handle 40 read while m_nextHandle is 12 moves m_nextHandle to 41.
VxDbStub* VxDbDatabase::stubForHandle(VxDbHandle handle) {
  auto it = m_byHandle.find(handle);
  if (it != m_byHandle.end()) return it->second;
  VxDbStub& s = m_stubs.emplace_back();
  s.database = this;
  s.handle = handle;
  m_byHandle[handle] = &s;
  if (handle >= m_nextHandle) m_nextHandle = handle + 1;
  return &s;
}

// Unlike addVxDbObject this records no creation, notes no event, calls no onAddedToDatabase and
// does not mark the object as open for write. When it returns false, obj is destroyed with the
// parameter.
bool VxDbDatabase::placeObject(VxDbHandle handle, std::unique_ptr<VxDbObject> obj) {
  VxDbStub* s = stubForHandle(handle);
  if (s->object || !obj || obj->isDatabaseResident()) return false;
  obj->m_id = VxDbObjectId(s);
  s->object = std::move(obj);
  return true;
}

// Only the handle and the map entry change; the stub stays where it is, so ids that already point
// at it go on working and report the new handle.
bool VxDbDatabase::rehandleForRead(VxDbHandle from, VxDbHandle to) {
  auto it = m_byHandle.find(from);
  if (it == m_byHandle.end() || m_byHandle.count(to)) return false;
  VxDbStub* s = it->second;
  m_byHandle.erase(it);
  s->handle = to;
  m_byHandle[to] = s;
  if (to >= m_nextHandle) m_nextHandle = to + 1;
  return true;
}

// Counts afresh from 1, so the next handle can also go down: with handles 3, 9 and 7 in the map it
// becomes 10.
void VxDbDatabase::resetHandseedForRead() {
  m_nextHandle = 1;
  for (const auto& [handle, stub] : m_byHandle)
    if (handle >= m_nextHandle) m_nextHandle = handle + 1;
}

void VxDbDatabase::setWellKnownIds(VxDbObjectId bt, VxDbObjectId lt, VxDbObjectId ltt, VxDbObjectId st,
                                   VxDbObjectId nod) {
  m_blockTable = bt, m_layerTable = lt, m_linetypeTable = ltt, m_textStyleTable = st, m_namedObjects = nod;
  findWellKnownRecords();
}

// The table ids must be set first, as the lookups go through them. A name that is not found leaves
// a null id, and the current layer goes back to "0", so a current layer read from a file has to be
// set after this.
void VxDbDatabase::findWellKnownRecords() {
  m_layerZero = layerId(u"0");
  m_clayer = m_layerZero;
  m_ltByLayer = linetypeId(u"ByLayer");
  m_ltByBlock = linetypeId(u"ByBlock");
  m_ltContinuous = linetypeId(u"Continuous");
  m_modelSpace = blockId(u"*Model_Space");
  m_paperSpace = blockId(u"*Paper_Space");
  m_textStyle = lookUp(m_textStyleTable, u"Standard");
}

void VxDbDatabase::takeContentsOf(VxDbDatabase& other) {
  // Objects move with their stubs; the stubs' database pointer is rewritten. Open ids of
  // this database's old contents become invalid, as after reading a file.
  m_reactors.discardAll();
  m_byHandle.clear();
  m_stubs.clear();
  // Swapping deques moves no elements, so pointers to the other database's stubs stay good and its
  // ids now lead here. The old stubs were cleared first, so the other database receives an empty
  // deque.
  m_stubs.swap(other.m_stubs);
  other.m_byHandle.clear();
  for (VxDbStub& s : m_stubs) {
    s.database = this;
    m_byHandle[s.handle] = &s;
  }
  m_nextHandle = other.m_nextHandle;
  m_blockTable = other.m_blockTable, m_layerTable = other.m_layerTable,
  m_linetypeTable = other.m_linetypeTable;
  m_textStyleTable = other.m_textStyleTable, m_namedObjects = other.m_namedObjects;
  m_modelSpace = other.m_modelSpace, m_paperSpace = other.m_paperSpace, m_layerZero = other.m_layerZero;
  m_clayer = other.m_clayer, m_textStyle = other.m_textStyle;
  m_ltByLayer = other.m_ltByLayer, m_ltByBlock = other.m_ltByBlock, m_ltContinuous = other.m_ltContinuous;
  m_paperCurrent = false;
  m_fileClasses = std::move(other.m_fileClasses);
  // Comes after all the copying, because it sets the other database's ids to null and its next
  // handle to 1.
  other.clearForRead();
  // The old manager may hold pointers to stubs destroyed above, so it is replaced and any active
  // transactions are dropped with it.
  m_transactions = std::make_unique<VxDbTransactionManager>(this);
}

VxDbTransaction* VxDbTransactionManager::startTransaction() {
  m_stack.push_back(std::make_unique<VxDbTransaction>());
  return m_stack.back().get();
}

void VxDbTransactionManager::closeOpened(VxDbTransaction& t) {
  for (VxDbObject* o : t.opened) o->close();
  t.opened.clear();
}

Vexo::ErrorStatus VxDbTransactionManager::endTransaction() {
  if (m_stack.empty()) return Vexo::eInvalidInput;
  std::unique_ptr<VxDbTransaction> top = std::move(m_stack.back());
  m_stack.pop_back();
  closeOpened(*top);
  if (!m_stack.empty()) {
    // The enclosing transaction inherits what it has not recorded itself.
    VxDbTransaction& parent = *m_stack.back();
    // The parent's own copy is older and wins: if the outer transaction saved state A and the
    // inner one saved B, aborting the outer must bring back A. Objects the parent created need no
    // copy at all.
    for (auto& [stub, state] : top->before)
      if (!parent.before.count(stub) && !parent.createdSet.count(stub))
        parent.before.emplace(stub, std::move(state));
    parent.created.insert(parent.created.end(), top->created.begin(), top->created.end());
    parent.createdSet.insert(top->created.begin(), top->created.end());
  }
  return Vexo::eOk;
}

Vexo::ErrorStatus VxDbTransactionManager::abortTransaction() {
  if (m_stack.empty()) return Vexo::eInvalidInput;
  std::unique_ptr<VxDbTransaction> top = std::move(m_stack.back());
  m_stack.pop_back();
  // The changes made inside are undone, so the events due at their close are dropped; the
  // reactors hear of the restored states instead, once all are restored, in handle order.
  VxDbReactorList& reactors = m_db->m_reactors;
  for (auto& [stub, state] : top->before) reactors.discard(stub);
  for (VxDbStub* stub : top->created) reactors.discard(stub);
  closeOpened(*top);
  enum class Undone { modified, erased, unerased, unAppended };
  std::vector<std::pair<VxDbStub*, Undone>> undone;
  for (auto& [stub, state] : top->before) {
    if (!stub->object) continue;
    bool wasErased = stub->object->isErased();
    // The state is copied into the live object instead of replacing it, so pointers and ids to the
    // object stay good.
    stub->object->copyDataFrom(*state);
    bool isErased = stub->object->isErased();
    undone.emplace_back(stub, wasErased == isErased ? Undone::modified
                              : isErased            ? Undone::erased
                                                    : Undone::unerased);
  }
  // Objects made inside are gone: erased for good, out of every owner (restored above).
  for (VxDbStub* stub : top->created)
    if (stub->object) {
      // The object is only marked as erased and stays in its stub, so ids taken inside the
      // transaction do not dangle.
      stub->object->m_erased = true;
      undone.emplace_back(stub, Undone::unAppended);
    }
  // Restored states may bring back old record names, so the tables' name indexes have to be
  // rebuilt.
  m_db->bumpNameEpoch();
  if (reactors.count() == 0) return Vexo::eOk;
  std::sort(undone.begin(), undone.end(),
            [](const auto& a, const auto& b) { return a.first->handle < b.first->handle; });
  for (auto& [stub, what] : undone) {
    const VxDbObject* obj = stub->object.get();
    if (what == Undone::modified)
      reactors.fireModified(obj);
    else if (what == Undone::unAppended)
      reactors.fireUnAppended(obj);
    else
      reactors.fireErased(obj, what == Undone::erased);
  }
  return Vexo::eOk;
}

// Who closes the object depends on the path: the transaction does when one is active, the caller
// when there is none.
Vexo::ErrorStatus VxDbTransactionManager::getObject(VxDbObject*& obj, VxDbObjectId id, VxDb::OpenMode mode,
                                                    bool openErased) {
  if (VxDbTransaction* t = topTransaction()) return t->getObject(obj, id, mode, openErased);
  return vxdbOpenObject(obj, id, mode, openErased);
}

Vexo::ErrorStatus VxDbTransaction::getObject(VxDbObject*& obj, VxDbObjectId id, VxDb::OpenMode mode,
                                             bool openErased) {
  Vexo::ErrorStatus es = vxdbOpenObject(obj, id, mode, openErased);
  // An object opened twice is listed twice, so closeOpened gives each successful open its own
  // close.
  if (es == Vexo::eOk) opened.push_back(obj);
  return es;
}
