// VxDbDatabase: one drawing held in memory (the working drawing, a font cache drawing...).
// It owns every object it holds through stable stubs, so ids stay valid for the database's
// life. It keeps the tables, the named objects dictionary, the current layer and space, and
// a stack of transactions: abort restores every object created, changed or erased inside.
// Several databases may live at once; they share nothing.
#pragma once

#include <deque>
#include <unordered_map>
#include <unordered_set>

#include "db/vxdb_classic.h"
#include "db/vxdb_entities.h"
#include "db/vxdb_join.h"
#include "db/vxdb_raw.h"
#include "db/vxdb_reactor.h"
#include "db/vxdb_tables.h"

// The identity record behind an id: its handle and the object it names.
struct VxDbStub {
  VxDbDatabase* database = nullptr;
  VxDbHandle handle = 0;
  std::unique_ptr<VxDbObject> object;
};

// Pairs of source and clone ids of a deep clone.
class VxDbIdMapping {
public:
  VxDbDatabase* destDb() const { return m_dest; }
  void setDestDb(VxDbDatabase* db) { m_dest = db; }
  // The clone of a source id, or false.
  bool compute(VxDbObjectId source, VxDbObjectId& clone) const;
  void assign(VxDbObjectId source, VxDbObjectId clone) { m_map[source] = clone; }
  const std::unordered_map<VxDbObjectId, VxDbObjectId>& pairs() const { return m_map; }

private:
  VxDbDatabase* m_dest = nullptr;
  std::unordered_map<VxDbObjectId, VxDbObjectId> m_map;
};

class VxDbTransactionManager;

class VxDbDatabase {
public:
  // With buildDefaultDrawing the database gets its tables, layer "0", linetypes ByBlock,
  // ByLayer and Continuous, text style "Standard", model and paper space and the named
  // objects dictionary; otherwise it stays empty until a file is read into it.
  explicit VxDbDatabase(bool buildDefaultDrawing = true, bool noDocument = false);
  ~VxDbDatabase();
  VxDbDatabase(const VxDbDatabase&) = delete;
  VxDbDatabase& operator=(const VxDbDatabase&) = delete;

  // Makes an object resident with a new handle, opened for write (close it after).
  // eInvalidInput for a null object or one already in a database.
  Vexo::ErrorStatus addVxDbObject(VxDbObjectId& id, VxDbObject* obj);
  Vexo::ErrorStatus addVxDbObject(VxDbObjectId& id, std::unique_ptr<VxDbObject> obj);
  // The id of a handle (null when the database has none).
  VxDbObjectId getVxDbObjectId(VxDbHandle handle) const;
  // Every object id in handle order (erased ones too).
  std::vector<VxDbObjectId> allObjectIds() const;
  VxDbHandle handseed() const { return m_nextHandle; }

  VxDbObjectId blockTableId() const { return m_blockTable; }
  VxDbObjectId layerTableId() const { return m_layerTable; }
  VxDbObjectId linetypeTableId() const { return m_linetypeTable; }
  VxDbObjectId textStyleTableId() const { return m_textStyleTable; }
  VxDbObjectId namedObjectsDictionaryId() const { return m_namedObjects; }
  Vexo::ErrorStatus getBlockTable(VxDbBlockTable*& t, VxDb::OpenMode mode);
  Vexo::ErrorStatus getLayerTable(VxDbLayerTable*& t, VxDb::OpenMode mode);
  Vexo::ErrorStatus getLinetypeTable(VxDbLinetypeTable*& t, VxDb::OpenMode mode);
  Vexo::ErrorStatus getTextStyleTable(VxDbTextStyleTable*& t, VxDb::OpenMode mode);
  Vexo::ErrorStatus getSymbolTable(VxDbBlockTable*& t, VxDb::OpenMode mode) { return getBlockTable(t, mode); }
  Vexo::ErrorStatus getSymbolTable(VxDbLayerTable*& t, VxDb::OpenMode mode) { return getLayerTable(t, mode); }
  Vexo::ErrorStatus getSymbolTable(VxDbLinetypeTable*& t, VxDb::OpenMode mode) {
    return getLinetypeTable(t, mode);
  }
  Vexo::ErrorStatus getSymbolTable(VxDbTextStyleTable*& t, VxDb::OpenMode mode) {
    return getTextStyleTable(t, mode);
  }
  Vexo::ErrorStatus getNamedObjectsDictionary(VxDbDictionary*& d, VxDb::OpenMode mode);

  VxDbObjectId modelSpaceId() const { return m_modelSpace; }
  VxDbObjectId paperSpaceId() const { return m_paperSpace; }
  // The space new entities go to (model space unless paper space was made current).
  VxDbObjectId currentSpaceId() const { return m_paperCurrent ? m_paperSpace : m_modelSpace; }
  bool isPaperSpaceCurrent() const { return m_paperCurrent; }
  void setPaperSpaceCurrent(bool paper) { m_paperCurrent = paper; }
  VxDbObjectId clayer() const { return m_clayer; }
  Vexo::ErrorStatus setClayer(VxDbObjectId layer);
  VxDbObjectId layerZero() const { return m_layerZero; }
  VxDbObjectId textstyle() const { return m_textStyle; }
  Vexo::ErrorStatus setTextstyle(VxDbObjectId style);
  VxDbObjectId byLayerLinetype() const { return m_ltByLayer; }
  VxDbObjectId byBlockLinetype() const { return m_ltByBlock; }
  VxDbObjectId continuousLinetype() const { return m_ltContinuous; }
  // Looks up a record id by name in one of the tables (null when missing or erased).
  VxDbObjectId layerId(const VxString& name) const;
  VxDbObjectId linetypeId(const VxString& name) const;
  VxDbObjectId blockId(const VxString& name) const;

  // Clones the objects into the owner block (of this database), recording source and clone
  // ids in the mapping. Objects that are not entities or are erased are skipped. A clone
  // keeps none of its source's persistent reactors; a cloned raster image gets a definition
  // reactor of its own.
  Vexo::ErrorStatus deepCloneObjects(const std::vector<VxDbObjectId>& ids, VxDbObjectId owner,
                                     VxDbIdMapping& mapping, bool deferXlation = false);

  // Reactors (not owned) told of this database's events; adding one twice keeps it once.
  void addReactor(VxDbDatabaseReactor* reactor) { m_reactors.add(reactor); }
  void removeReactor(VxDbDatabaseReactor* reactor) { m_reactors.remove(reactor); }

  // Transactions: start, end (keeps the changes) and abort (undoes them). They nest.
  VxDbTransactionManager* transactionManager() { return m_transactions.get(); }
  void startTransaction();
  Vexo::ErrorStatus endTransaction();
  Vexo::ErrorStatus abortTransaction();
  int numActiveTransactions() const;

  // Files (platform/dxf). saveAs writes DXF (always DXF 2013, "AC1027", UTF-8; the version
  // argument is the host's and is not used), through a temporary file so a failed save
  // leaves no broken file: eFileNotWritten. readDwgFile reads a DXF file and replaces this
  // database's contents only when the whole file was read (ids made before then are no
  // longer valid): eCannotOpenFile for a missing file, eInvalidInput for a damaged one,
  // the database unchanged.
  Vexo::ErrorStatus saveAs(const VxString& path, bool keepVersion = true, int version = 33,
                           const void* security = nullptr);
  Vexo::ErrorStatus readDwgFile(const VxString& path, int openMode = 1, bool allowCPConversion = false,
                                const char16_t* password = nullptr);
  VxString originalFileName() const { return m_fileName; }
  void setOriginalFileName(const VxString& f) { m_fileName = f; }
  // Bumped whenever a record name may have changed (renames, aborts): name indexes of the
  // tables rebuild when it moves.
  uint64_t nameEpoch() const { return m_nameEpoch; }
  void bumpNameEpoch() { ++m_nameEpoch; }

  // For the file layer: empties the database (every id made before becomes invalid).
  void clearForRead();
  // For the file layer: a stub for a handle read from a file, made when missing.
  VxDbStub* stubForHandle(VxDbHandle handle);
  // For the file layer: places an object under a handle read from a file; false when the
  // handle already holds one.
  bool placeObject(VxDbHandle handle, std::unique_ptr<VxDbObject> obj);
  // For the file layer: gives the object under one handle another, free handle (for objects of
  // files that have no handles, once every handle of the file is known); false when from
  // holds nothing or to is taken.
  bool rehandleForRead(VxDbHandle from, VxDbHandle to);
  // For the file layer: the next handle given out follows the highest one in use.
  void resetHandseedForRead();
  // For the file layer: takes the well-known ids from the tables and spaces after a read.
  void setWellKnownIds(VxDbObjectId blockTable, VxDbObjectId layerTable, VxDbObjectId linetypeTable,
                       VxDbObjectId textStyleTable, VxDbObjectId namedObjects);
  // For the file layer: moves every object from another database into this one (after a
  // successful read into a scratch database), replacing this one's contents.
  void takeContentsOf(VxDbDatabase& other);
  // For the file layer: the class records of the file read last, kept to be written back
  // beside the writer's own.
  const std::vector<VxDbRawRecord>& fileClasses() const { return m_fileClasses; }
  void setFileClasses(std::vector<VxDbRawRecord> classes) { m_fileClasses = std::move(classes); }

private:
  friend class VxDbObject;
  friend class VxDbTransactionManager;
  friend Vexo::ErrorStatus vxdbOpenObject(VxDbObject*&, VxDbObjectId, VxDb::OpenMode, bool, bool);
  void buildDefaultDrawing();
  void findWellKnownRecords();
  template <class T>
  Vexo::ErrorStatus openTable(VxDbObjectId id, T*& t, VxDb::OpenMode mode);
  // Undo recording (VxDbObject::assertWriteEnabled and object creation).
  void recordChange(VxDbStub* stub);
  void recordCreation(VxDbStub* stub);

  std::deque<VxDbStub> m_stubs;  // stable addresses
  std::unordered_map<VxDbHandle, VxDbStub*> m_byHandle;
  VxDbHandle m_nextHandle = 1;
  VxDbObjectId m_blockTable, m_layerTable, m_linetypeTable, m_textStyleTable, m_namedObjects;
  VxDbObjectId m_modelSpace, m_paperSpace, m_layerZero, m_clayer, m_textStyle;
  VxDbObjectId m_ltByLayer, m_ltByBlock, m_ltContinuous;
  bool m_paperCurrent = false;
  uint64_t m_nameEpoch = 0;
  VxString m_fileName;
  std::vector<VxDbRawRecord> m_fileClasses;
  VxDbReactorList m_reactors{this};
  std::unique_ptr<VxDbTransactionManager> m_transactions;
};

// The transactions of one database. A transaction records, for every object changed inside
// it, the state before the first change, and every object created inside it.
class VxDbTransaction {
public:
  // Opens an object for the transaction's life (closed when the transaction ends).
  Vexo::ErrorStatus getObject(VxDbObject*& obj, VxDbObjectId id, VxDb::OpenMode mode,
                              bool openErased = false);

private:
  friend class VxDbTransactionManager;
  friend class VxDbDatabase;
  std::unordered_map<VxDbStub*, std::unique_ptr<VxDbObject>> before;
  std::vector<VxDbStub*> created;
  std::unordered_set<VxDbStub*> createdSet;  // the same, for lookups
  std::vector<VxDbObject*> opened;
};

class VxDbTransactionManager {
public:
  explicit VxDbTransactionManager(VxDbDatabase* db) : m_db(db) {}
  VxDbTransaction* startTransaction();
  // eInvalidInput when no transaction is active.
  Vexo::ErrorStatus endTransaction();
  Vexo::ErrorStatus abortTransaction();
  int numActiveTransactions() const { return static_cast<int>(m_stack.size()); }
  VxDbTransaction* topTransaction() { return m_stack.empty() ? nullptr : m_stack.back().get(); }
  // Opens through the top transaction (a plain open when there is none).
  Vexo::ErrorStatus getObject(VxDbObject*& obj, VxDbObjectId id, VxDb::OpenMode mode,
                              bool openErased = false);

private:
  friend class VxDbDatabase;
  void closeOpened(VxDbTransaction& t);
  VxDbDatabase* m_db;
  std::vector<std::unique_ptr<VxDbTransaction>> m_stack;
};
