// Object identities, open and close, erase, extension dictionaries and the lineweight table.
#include "db/vxdb_object.h"

#include <algorithm>

#include "db/vxdb_database.h"

const VxDbObjectId VxDbObjectId::kNull;

// A null id gives false, so callers that need a live object test isNull as well. A stub whose
// object is gone counts as erased.
bool VxDbObjectId::isErased() const {
  return m_stub && (!m_stub->object || m_stub->object->isErased());
}
VxDbDatabase* VxDbObjectId::database() const {
  return m_stub ? m_stub->database : nullptr;
}
// Ids are ordered by handle, so the 0 of a null id sorts ahead of every nonzero handle.
VxDbHandle VxDbObjectId::handle() const {
  return m_stub ? m_stub->handle : 0;
}

VxDb::LineWeight VxDb::nearestLineWeight(int w) {
  static const int weights[] = {0,  5,  9,  13, 15, 18,  20,  25,  30,  35,  40,  50,
                                53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};
  // The three special values are negative and must be caught before the next test, which turns
  // other negatives into the default.
  if (w == kLnWtByLayer || w == kLnWtByBlock || w == kLnWtByLwDefault) return static_cast<LineWeight>(w);
  if (w < 0) return kLnWtByLwDefault;
  int best = 0;
  // The table must stay ascending, since the last entry not above w wins: 52 gives 50, 4 gives 0
  // and 300 gives 211.
  for (int v : weights)
    if (v <= w) best = v;
  return static_cast<LineWeight>(best);
}

bool VxDbObject::isKindOfName(const char* name) const {
  VxRxClass* cls = vxrxFindVxRxClass(VxString::fromUtf8(name ? name : "").c_str());
  return cls && isA()->isDerivedFrom(cls);
}

VxDbDatabase* VxDbObject::database() const {
  return m_id.database();
}

Vexo::ErrorStatus VxDbObject::setOwnerId(VxDbObjectId owner) {
  assertWriteEnabled();
  m_owner = owner;
  return Vexo::eOk;
}

// Must run before the member changes, because the recorded state is the one to restore. An object
// outside a database returns at once. Reactors are noted only while the object is open for write.
void VxDbObject::assertWriteEnabled() {
  VxDbStub* s = m_id.stub();
  if (!s) return;
  s->database->recordChange(s);
  if (m_writers > 0) s->database->m_reactors.noteModify(s);
}

// Ends a write open before a read open when both are held. With two writers the first close only
// lowers the count; the second reports the write as closed. With nothing open it does nothing and
// returns eOk.
Vexo::ErrorStatus VxDbObject::close() {
  if (m_writers > 0) {
    if (--m_writers == 0 && m_id.stub()) database()->m_reactors.noteWriteClosed(m_id.stub());
  } else if (m_readers > 0) {
    --m_readers;
  }
  return Vexo::eOk;
}

namespace {
// Reads the layer through its stub without opening it, so the layer's open counts stay as they
// are. Non-entities and entities without a layer count as not locked.
bool onLockedLayer(const VxDbObject* obj) {
  auto ent = dynamic_cast<const VxDbEntity*>(obj);
  if (!ent || ent->layerId().isNull()) return false;
  VxDbStub* s = ent->layerId().stub();
  auto layer = s && s->object ? dynamic_cast<const VxDbLayerTableRecord*>(s->object.get()) : nullptr;
  return layer && layer->isLocked();
}
}  // namespace

Vexo::ErrorStatus VxDbObject::upgradeOpen() {
  if (!isDatabaseResident()) return Vexo::eOk;
  if (m_writers > 0) return Vexo::eOk;
  if (onLockedLayer(this)) return Vexo::eInvalidInput;
  // Turns one read into the write; other readers stay counted, so two readers become one reader
  // and one writer.
  if (m_readers > 0) --m_readers;
  ++m_writers;
  // Calls recordChange directly, since assertWriteEnabled would also note a modification that has
  // not happened yet.
  database()->recordChange(m_id.stub());
  return Vexo::eOk;
}

Vexo::ErrorStatus VxDbObject::downgradeOpen() {
  if (!isDatabaseResident() || m_writers == 0) return Vexo::eOk;
  --m_writers;
  ++m_readers;
  if (m_writers == 0) database()->m_reactors.noteWriteClosed(m_id.stub());
  return Vexo::eOk;
}

Vexo::ErrorStatus VxDbObject::erase(bool erasing) {
  if (!isDatabaseResident()) return Vexo::eInvalidInput;
  // Asking for the state the object already has succeeds without an undo record or a notification.
  if (m_erased == erasing) return Vexo::eOk;
  VxDbDatabase* db = database();
  // The drawing's own structure cannot go.
  VxDbObjectId id = m_id;
  if (erasing &&
      (id == db->blockTableId() || id == db->layerTableId() || id == db->linetypeTableId() ||
       id == db->textStyleTableId() || id == db->namedObjectsDictionaryId() || id == db->modelSpaceId() ||
       id == db->paperSpaceId() || id == db->layerZero() || id == db->clayer() ||
       id == db->byLayerLinetype() || id == db->byBlockLinetype() || id == db->continuousLinetype()))
    return Vexo::eInvalidInput;
  assertWriteEnabled();
  m_erased = erasing;
  // Fired after the flag is set, so reactors see the new state.
  db->m_reactors.fireErased(this, erasing);
  return Vexo::eOk;
}

Vexo::ErrorStatus VxDbObject::createExtensionDictionary() {
  if (!isDatabaseResident()) return Vexo::eInvalidInput;
  // An erased dictionary does not count: a new one is made and its id replaces the old.
  if (!m_extDict.isNull() && !m_extDict.isErased()) return Vexo::eOk;
  auto dict = std::make_unique<VxDbDictionary>();
  // Kept because the move below empties dict while the owner still has to be set.
  VxDbDictionary* raw = dict.get();
  VxDbObjectId id;
  Vexo::ErrorStatus es = database()->addVxDbObject(id, std::move(dict));
  if (es != Vexo::eOk) return es;
  raw->setOwnerId(m_id);
  raw->close();
  assertWriteEnabled();
  m_extDict = id;
  return Vexo::eOk;
}

Vexo::ErrorStatus VxDbObject::addPersistentReactor(VxDbObjectId reactor) {
  if (reactor.isNull() || reactor == m_id) return Vexo::eInvalidInput;
  if (isDatabaseResident() && reactor.database() != database()) return Vexo::eInvalidInput;
  // Erased reactors count as listed here, so adding one again makes no second entry that would
  // show up after an unerase.
  if (hasListed(reactor)) return Vexo::eOk;
  assertWriteEnabled();
  if (!m_persistentReactors) m_persistentReactors = std::make_unique<ReactorIds>();
  m_persistentReactors->push_back(reactor);
  return Vexo::eOk;
}

Vexo::ErrorStatus VxDbObject::removePersistentReactor(VxDbObjectId reactor) {
  if (reactor.isNull() || !hasListed(reactor)) return Vexo::eInvalidInput;
  assertWriteEnabled();
  std::erase(*m_persistentReactors, reactor);
  // Keeps the rule that an empty list is stored as null.
  if (m_persistentReactors->empty()) m_persistentReactors.reset();
  return Vexo::eOk;
}

bool VxDbObject::hasListed(VxDbObjectId reactor) const {
  return m_persistentReactors && std::find(m_persistentReactors->begin(), m_persistentReactors->end(),
                                           reactor) != m_persistentReactors->end();
}

bool VxDbObject::hasPersistentReactor(VxDbObjectId reactor) const {
  return !reactor.isNull() && !reactor.isErased() && hasListed(reactor);
}

std::vector<VxDbObjectId> VxDbObject::persistentReactors() const {
  std::vector<VxDbObjectId> live;
  if (!m_persistentReactors) return live;
  live.reserve(m_persistentReactors->size());
  for (VxDbObjectId id : *m_persistentReactors)
    if (!id.isErased()) live.push_back(id);
  return live;
}

// On failure obj is null and no count has changed, so there is nothing to close.
Vexo::ErrorStatus vxdbOpenObject(VxDbObject*& obj, VxDbObjectId id, VxDb::OpenMode mode, bool openErased,
                                 bool openOnLockedLayer) {
  obj = nullptr;
  VxDbStub* s = id.stub();
  if (!s || !s->object) return Vexo::eInvalidInput;
  VxDbObject* o = s->object.get();
  if (o->isErased() && !openErased) return Vexo::eInvalidInput;
  if (mode == VxDb::kForWrite) {
    if (!openOnLockedLayer && onLockedLayer(o)) return Vexo::eInvalidInput;
    ++o->m_writers;
    s->database->recordChange(s);  // undo state only: an open is not yet a change
  } else {
    // Every mode other than kForWrite is counted as a read.
    ++o->m_readers;
  }
  obj = o;
  return Vexo::eOk;
}

Vexo::ErrorStatus vxdbOpenObjectOnLockedLayerForWrite(VxDbEntity*& ent, VxDbObjectId id, bool openErased) {
  // The pointer type picks the template overload, so an object that is not an entity is closed
  // again and refused.
  return vxdbOpenObject(ent, id, VxDb::kForWrite, openErased, true);
}
