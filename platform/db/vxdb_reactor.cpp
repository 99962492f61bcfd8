// The database reactor list: who is told, what is due at an object's close, and the
// notification loop that survives reactors adding and removing reactors while told.
#include "db/vxdb_reactor.h"

#include <algorithm>

#include "db/vxdb_database.h"

VX_RX_DEFINE_MEMBERS(VxDbDatabaseReactor, VxRxObject)

void VxDbReactorList::add(VxDbDatabaseReactor* reactor) {
  if (reactor && !contains(reactor)) m_reactors.push_back(reactor);
}

void VxDbReactorList::remove(VxDbDatabaseReactor* reactor) {
  std::erase(m_reactors, reactor);
  if (m_reactors.empty()) m_pending.clear();
}

bool VxDbReactorList::contains(const VxDbDatabaseReactor* reactor) const {
  return std::find(m_reactors.begin(), m_reactors.end(), reactor) != m_reactors.end();
}

// Tells each reactor over a copy of the list: one removed meanwhile (by itself or another)
// is skipped, one added meanwhile waits for the next event.
template <class F>
void VxDbReactorList::notify(F f) {
  if (m_reactors.empty()) return;
  const std::vector<VxDbDatabaseReactor*> copy = m_reactors;
  for (VxDbDatabaseReactor* r : copy)
    if (contains(r)) f(r);
}

void VxDbReactorList::noteAppended(VxDbStub* stub) {
  if (!m_reactors.empty() && stub) m_pending[stub] = Due::appended;
}

void VxDbReactorList::noteModify(VxDbStub* stub) {
  if (m_reactors.empty() || !stub || !stub->object) return;
  if (!m_pending.try_emplace(stub, Due::modified).second) return;
  const VxDbObject* obj = stub->object.get();
  notify([this, obj](VxDbDatabaseReactor* r) { r->objectOpenedForModify(m_db, obj); });
}

void VxDbReactorList::noteWriteClosed(VxDbStub* stub) {
  auto it = m_pending.find(stub);
  if (it == m_pending.end()) return;
  Due due = it->second;
  m_pending.erase(it);
  if (!stub->object) return;
  const VxDbObject* obj = stub->object.get();
  if (due == Due::appended)
    notify([this, obj](VxDbDatabaseReactor* r) { r->objectAppended(m_db, obj); });
  else
    fireModified(obj);
}

void VxDbReactorList::fireUnAppended(const VxDbObject* obj) {
  notify([this, obj](VxDbDatabaseReactor* r) { r->objectUnAppended(m_db, obj); });
}

void VxDbReactorList::fireModified(const VxDbObject* obj) {
  notify([this, obj](VxDbDatabaseReactor* r) { r->objectModified(m_db, obj); });
}

void VxDbReactorList::fireErased(const VxDbObject* obj, bool erased) {
  notify([this, obj, erased](VxDbDatabaseReactor* r) { r->objectErased(m_db, obj, erased); });
}

void VxDbReactorList::fireHeaderSysVarWillChange(const char16_t* name) {
  notify([this, name](VxDbDatabaseReactor* r) { r->headerSysVarWillChange(m_db, name); });
}

void VxDbReactorList::fireHeaderSysVarChanged(const char16_t* name, bool success) {
  notify([this, name, success](VxDbDatabaseReactor* r) { r->headerSysVarChanged(m_db, name, success); });
}

void VxDbReactorList::fireToBeDestroyed() {
  notify([this](VxDbDatabaseReactor* r) { r->databaseToBeDestroyed(m_db); });
}
