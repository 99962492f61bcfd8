// Drawing objects and their identities. A VxDbObjectId names one object of one database for
// the database's whole life (also after the object is erased). Objects are opened for read
// or write with vxdbOpenObject and closed again; every change of a database-resident object
// goes through assertWriteEnabled, which lets an active transaction record the object's
// state before the first change so that an abort can restore it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "common/vx_status.h"
#include "common/vx_string.h"
#include "rx/vxrx_object.h"

class VxDbDatabase;
class VxDbObject;
struct VxDbStub;

namespace VxDb {
enum OpenMode { kNotOpen = -1, kForRead = 0, kForWrite = 1, kForNotify = 2 };
enum LineWeight : int {
  kLnWt000 = 0,
  kLnWt005 = 5,
  kLnWt009 = 9,
  kLnWt013 = 13,
  kLnWt015 = 15,
  kLnWt018 = 18,
  kLnWt020 = 20,
  kLnWt025 = 25,
  kLnWt030 = 30,
  kLnWt035 = 35,
  kLnWt040 = 40,
  kLnWt050 = 50,
  kLnWt053 = 53,
  kLnWt060 = 60,
  kLnWt070 = 70,
  kLnWt080 = 80,
  kLnWt090 = 90,
  kLnWt100 = 100,
  kLnWt106 = 106,
  kLnWt120 = 120,
  kLnWt140 = 140,
  kLnWt158 = 158,
  kLnWt200 = 200,
  kLnWt211 = 211,
  kLnWtByLayer = -1,
  kLnWtByBlock = -2,
  kLnWtByLwDefault = -3
};
enum Visibility { kVisible = 0, kInvisible = 1 };
// How intersectWith treats the two curves: on both, or extending one or both.
enum Intersect { kOnBothOperands = 0, kExtendThis = 1, kExtendArg = 2, kExtendBoth = 3 };
// The nearest standard lineweight at or below a value in 1/100 mm (ByLayer etc. kept).
LineWeight nearestLineWeight(int hundredthsMm);
}  // namespace VxDb

using VxDbHandle = uint64_t;

class VxDbObjectId {
public:
  VxDbObjectId() = default;
  static const VxDbObjectId kNull;

  bool isNull() const { return m_stub == nullptr; }
  bool isValid() const { return m_stub != nullptr; }
  // True when the object is erased (also for an object whose creation was undone).
  bool isErased() const;
  VxDbDatabase* database() const;
  VxDbHandle handle() const;
  void setNull() { m_stub = nullptr; }

  friend bool operator==(const VxDbObjectId&, const VxDbObjectId&) = default;
  friend auto operator<=>(const VxDbObjectId& a, const VxDbObjectId& b) { return a.handle() <=> b.handle(); }

  // For the database and the file layer: the stub behind the id.
  VxDbStub* stub() const { return m_stub; }
  explicit VxDbObjectId(VxDbStub* stub) : m_stub(stub) {}

private:
  VxDbStub* m_stub = nullptr;
};

template <>
struct std::hash<VxDbObjectId> {
  size_t operator()(const VxDbObjectId& id) const { return std::hash<const void*>()(id.stub()); }
};

// Declares the class-specific members of a concrete drawing object: its class name, a copy,
// the restore used by transaction undo and a checked downcast.
// A checked downcast (null when the object is not a Cls) and the runtime class, for
// abstract bases too (VX_RX_DEFINE_MEMBERS in vxdb_classes.cpp defines the class).
#define VXDB_DECLARE_CAST(Cls)                  \
public:                                         \
  static Cls* cast(VxDbObject* o) {             \
    return dynamic_cast<Cls*>(o);               \
  }                                             \
  static const Cls* cast(const VxDbObject* o) { \
    return dynamic_cast<const Cls*>(o);         \
  }                                             \
  VX_RX_DECLARE_MEMBERS(Cls);

#define VXDB_DECLARE_MEMBERS(Cls)                      \
  VXDB_DECLARE_CAST(Cls)                               \
public:                                                \
  const char* className() const override {             \
    return #Cls;                                       \
  }                                                    \
  std::unique_ptr<VxDbObject> clone() const override { \
    return std::make_unique<Cls>(*this);               \
  }                                                    \
                                                       \
protected:                                             \
  void copyDataFrom(const VxDbObject& o) override {    \
    *this = static_cast<const Cls&>(o);                \
  }                                                    \
                                                       \
public:

Vexo::ErrorStatus vxdbOpenObject(VxDbObject*& obj, VxDbObjectId id, VxDb::OpenMode mode, bool openErased,
                                 bool openOnLockedLayer);

// Base of everything stored in a drawing database.
class VxDbObject : public VxRxObject {
public:
  VX_RX_DECLARE_MEMBERS(VxDbObject);
  VxDbObject() = default;
  virtual ~VxDbObject() = default;

  virtual const char* className() const { return "VxDbObject"; }
  // A copy of the object's data, in no database and not open.
  virtual std::unique_ptr<VxDbObject> clone() const = 0;
  static VxDbObject* cast(VxDbObject* o) { return o; }
  static const VxDbObject* cast(const VxDbObject* o) { return o; }
  template <class T>
  bool isKindOf() const {
    return dynamic_cast<const T*>(this) != nullptr;
  }
  // True when this object is of the class with that name or derives from it.
  virtual bool isKindOfName(const char* className) const;

  VxDbObjectId objectId() const { return m_id; }
  VxDbObjectId ownerId() const { return m_owner; }
  Vexo::ErrorStatus setOwnerId(VxDbObjectId owner);
  VxDbDatabase* database() const;
  bool isDatabaseResident() const { return !m_id.isNull(); }
  VxDbHandle handle() const { return m_id.handle(); }

  // Open state. An object not in a database counts as open for write.
  bool isReadEnabled() const { return !isDatabaseResident() || m_readers > 0 || m_writers > 0; }
  bool isWriteEnabled() const { return !isDatabaseResident() || m_writers > 0; }
  // Closes one open of the object (read or write). eOk also for an object not in a database.
  Vexo::ErrorStatus close();
  // From read to write (records the undo state when a transaction is active).
  Vexo::ErrorStatus upgradeOpen();
  Vexo::ErrorStatus downgradeOpen();
  // Every setter calls this: inside an active transaction the state before the first change
  // is recorded, so that abort restores it.
  void assertWriteEnabled();

  bool isErased() const { return m_erased; }
  // Erases (or with false unerases) a database-resident object; the id stays valid.
  virtual Vexo::ErrorStatus erase(bool erasing = true);

  VxDbObjectId extensionDictionary() const { return m_extDict; }
  // Creates the extension dictionary when the object has none (object open for write).
  Vexo::ErrorStatus createExtensionDictionary();

  // Persistent reactors: the ids of objects of the same database that react to this one (an
  // image definition lists the reactor object of each image that uses it). The list is part
  // of the object's data: a transaction abort restores it, and it is saved with the object.
  // Adds one (object open for write); adding one that is listed already keeps it once.
  // eInvalidInput for a null id, the object's own id or an id of another database.
  Vexo::ErrorStatus addPersistentReactor(VxDbObjectId reactor);
  // Removes one (object open for write); eInvalidInput when it is not listed.
  Vexo::ErrorStatus removePersistentReactor(VxDbObjectId reactor);
  // True when the id is listed and its object is not erased.
  bool hasPersistentReactor(VxDbObjectId reactor) const;
  // The listed reactors, in the order they were added, without the erased ones (an erased
  // reactor that is unerased again is listed again).
  std::vector<VxDbObjectId> persistentReactors() const;

  // Marks the object changed (for display refresh; data is unchanged): reactors hear it as
  // modified when it is closed.
  void recordGraphicsModified(bool = true) { assertWriteEnabled(); }

protected:
  // The one form of the setters: when the value passed its check, records the undo state
  // (assertWriteEnabled) and stores it; otherwise eInvalidInput and nothing changes.
  template <class T, class V>
  Vexo::ErrorStatus setChecked(T& member, V&& value, bool valid = true) {
    if (!valid) return Vexo::eInvalidInput;
    assertWriteEnabled();
    member = std::forward<V>(value);
    return Vexo::eOk;
  }
  VxDbObject(const VxDbObject& o)
      : m_owner(o.m_owner),
        m_extDict(o.m_extDict),
        m_persistentReactors(copyOf(o.m_persistentReactors)),
        m_erased(o.m_erased) {}
  VxDbObject& operator=(const VxDbObject& o) {
    m_owner = o.m_owner, m_extDict = o.m_extDict, m_erased = o.m_erased;
    m_persistentReactors = copyOf(o.m_persistentReactors);
    return *this;
  }
  // Restores this object's data from a copy made by clone (used by transaction abort).
  virtual void copyDataFrom(const VxDbObject& o) = 0;
  // Called by the database when the object becomes resident (entities take defaults).
  virtual void onAddedToDatabase(VxDbDatabase*) {}

private:
  friend class VxDbDatabase;
  friend struct VxDbStub;
  friend class VxDbFileAccess;
  friend class VxDbTransactionManager;
  friend Vexo::ErrorStatus vxdbOpenObject(VxDbObject*&, VxDbObjectId, VxDb::OpenMode, bool, bool);
  VxDbObjectId m_id;
  VxDbObjectId m_owner;
  VxDbObjectId m_extDict;
  using ReactorIds = std::vector<VxDbObjectId>;
  static std::unique_ptr<ReactorIds> copyOf(const std::unique_ptr<ReactorIds>& ids) {
    return ids ? std::make_unique<ReactorIds>(*ids) : nullptr;
  }
  bool hasListed(VxDbObjectId reactor) const;
  // The persistent reactors, erased ones too; null while there are none (most objects).
  std::unique_ptr<ReactorIds> m_persistentReactors;
  bool m_erased = false;
  int m_readers = 0;
  int m_writers = 0;
};

// Opens an object for read or write. Fails (eInvalidInput) for a null id, an erased object
// unless openErased, and for a write open of an entity on a locked layer unless
// openOnLockedLayer. Every successful open is paired with a close.
inline Vexo::ErrorStatus vxdbOpenObject(VxDbObject*& obj, VxDbObjectId id, VxDb::OpenMode mode) {
  return vxdbOpenObject(obj, id, mode, false, false);
}
inline Vexo::ErrorStatus vxdbOpenObject(VxDbObject*& obj, VxDbObjectId id, VxDb::OpenMode mode,
                                        bool openErased) {
  return vxdbOpenObject(obj, id, mode, openErased, false);
}
// The same, and fails (eInvalidInput, nothing opened) when the object is not a T.
template <class T>
Vexo::ErrorStatus vxdbOpenObject(T*& obj, VxDbObjectId id, VxDb::OpenMode mode, bool openErased = false,
                                 bool openOnLockedLayer = false) {
  obj = nullptr;
  VxDbObject* o = nullptr;
  Vexo::ErrorStatus es = vxdbOpenObject(o, id, mode, openErased, openOnLockedLayer);
  if (es != Vexo::eOk) return es;
  obj = dynamic_cast<T*>(o);
  if (!obj) {
    o->close();
    return Vexo::eInvalidInput;
  }
  return Vexo::eOk;
}
class VxDbEntity;
// Opens an entity for write even when its layer is locked.
Vexo::ErrorStatus vxdbOpenObjectOnLockedLayerForWrite(VxDbEntity*& ent, VxDbObjectId id,
                                                      bool openErased = false);

// Closes an open object when it goes out of scope (or deletes it when it is not in a
// database and was handed over).
template <class T>
class VxDbObjectPointer {
public:
  VxDbObjectPointer() = default;
  VxDbObjectPointer(VxDbObjectId id, VxDb::OpenMode mode, bool openErased = false, bool onLocked = false) {
    m_status = vxdbOpenObject(m_obj, id, mode, openErased, onLocked);
  }
  ~VxDbObjectPointer() { reset(); }
  VxDbObjectPointer(VxDbObjectPointer&& o) noexcept : m_obj(o.m_obj), m_status(o.m_status) {
    o.m_obj = nullptr;
  }
  VxDbObjectPointer(const VxDbObjectPointer&) = delete;
  VxDbObjectPointer& operator=(const VxDbObjectPointer&) = delete;
  Vexo::ErrorStatus openStatus() const { return m_status; }
  T* get() const { return m_obj; }
  T* operator->() const { return m_obj; }
  explicit operator bool() const { return m_obj != nullptr; }
  void reset() {
    if (m_obj) m_obj->close();
    m_obj = nullptr;
  }

private:
  T* m_obj = nullptr;
  Vexo::ErrorStatus m_status = Vexo::eInvalidInput;
};
