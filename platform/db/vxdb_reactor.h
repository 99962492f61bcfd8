// Database reactors: objects told of what happens inside one drawing database (objects
// appended, opened for modify, modified, erased, appends undone by a transaction abort,
// header variables changing, the database going away). The database owns a
// VxDbReactorList and fires each event through it at the moment its comment names.
#pragma once

#include <unordered_map>
#include <vector>

#include "rx/vxrx_object.h"

class VxDbDatabase;
class VxDbObject;
struct VxDbStub;

// Told of a database's events; every notification does nothing by default. A reactor is
// not owned by the databases it is added to: it removes itself before it is destroyed, or
// drops the database when told that it is to be destroyed. A reactor may add or remove
// reactors (itself too) while it is being told; one removed meanwhile is not told, one
// added meanwhile is told from the next event on.
class VxDbDatabaseReactor : public VxRxObject {
public:
  VX_RX_DECLARE_MEMBERS(VxDbDatabaseReactor);
  // A new object was closed for the first time after it was added to the database.
  virtual void objectAppended(VxDbDatabase* /*db*/, const VxDbObject* /*obj*/) {}
  // An append was undone: the object was created inside a transaction that was aborted.
  virtual void objectUnAppended(VxDbDatabase* /*db*/, const VxDbObject* /*obj*/) {}
  // An undone append was redone. This database has no redo, so it never sends this.
  virtual void objectReAppended(VxDbDatabase* /*db*/, const VxDbObject* /*obj*/) {}
  // An object open for write is about to change for the first time in this open.
  virtual void objectOpenedForModify(VxDbDatabase* /*db*/, const VxDbObject* /*obj*/) {}
  // An object that changed was closed (or downgraded to read), or had its state restored by
  // a transaction abort.
  virtual void objectModified(VxDbDatabase* /*db*/, const VxDbObject* /*obj*/) {}
  // An object was erased (erased true) or unerased, also when an abort restores its state.
  virtual void objectErased(VxDbDatabase* /*db*/, const VxDbObject* /*obj*/, bool /*erased*/) {}
  // A header variable of the database ("CLAYER", "TEXTSTYLE") is about to change / changed.
  virtual void headerSysVarWillChange(VxDbDatabase* /*db*/, const char16_t* /*name*/) {}
  virtual void headerSysVarChanged(VxDbDatabase* /*db*/, const char16_t* /*name*/, bool /*success*/) {}
  // Proxy objects were resurrected by an application. This database holds no proxy
  // objects, so it never sends this.
  virtual void proxyResurrectionCompleted(VxDbDatabase* /*db*/, const char16_t* /*appName*/) {}
  // The database is about to be destroyed (its objects are still there).
  virtual void databaseToBeDestroyed(VxDbDatabase* /*db*/) {}
};

// The reactors of one database, and the objects whose appended or modified event waits for
// their close. The database and its objects call the note/fire operations; nothing is
// recorded while the list holds no reactor, so a database without reactors pays nothing.
class VxDbReactorList {
public:
  explicit VxDbReactorList(VxDbDatabase* db) : m_db(db) {}
  VxDbReactorList(const VxDbReactorList&) = delete;
  VxDbReactorList& operator=(const VxDbReactorList&) = delete;

  // Adds a reactor (not owned); adding one twice keeps it once. Null is ignored.
  void add(VxDbDatabaseReactor* reactor);
  // Removes a reactor; one that is not listed is ignored.
  void remove(VxDbDatabaseReactor* reactor);
  bool contains(const VxDbDatabaseReactor* reactor) const;
  size_t count() const { return m_reactors.size(); }

  // A new object became resident: objectAppended is sent at its first close.
  void noteAppended(VxDbStub* stub);
  // An object open for write changes: objectOpenedForModify the first time in this open.
  void noteModify(VxDbStub* stub);
  // The last write open of an object ended (close or downgrade): objectAppended or
  // objectModified when one is due.
  void noteWriteClosed(VxDbStub* stub);
  // Forgets what is due for an object without telling anyone (its changes were undone).
  void discard(VxDbStub* stub) { m_pending.erase(stub); }
  // Forgets everything due (the database's objects are being replaced).
  void discardAll() { m_pending.clear(); }

  void fireUnAppended(const VxDbObject* obj);
  void fireModified(const VxDbObject* obj);
  void fireErased(const VxDbObject* obj, bool erased);
  void fireHeaderSysVarWillChange(const char16_t* name);
  void fireHeaderSysVarChanged(const char16_t* name, bool success);
  void fireToBeDestroyed();

private:
  enum class Due { appended, modified };
  template <class F>
  void notify(F f);
  VxDbDatabase* m_db;
  std::vector<VxDbDatabaseReactor*> m_reactors;
  std::unordered_map<const VxDbStub*, Due> m_pending;
};
