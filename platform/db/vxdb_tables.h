// Symbol tables and their records (layers, linetypes, text styles, blocks with model and
// paper space), dictionaries and the sort table of a space. Record names are looked up
// without regard to case; a name must be a valid symbol name (vxdbValidateSymbolName).
#pragma once

#include <map>
#include <unordered_map>

#include "db/vxdb_entity.h"

// True when the name can name a record: 1-255 characters, no control characters, no
// surrogate outside a pair and none of < > / \ " : ; ? * | = ` (a '*' may start a name when
// allowAnonymous).
bool vxdbIsValidSymbolName(const VxString& name, bool allowAnonymous = false);
// The name cut to 255 characters with every character that a symbol name may not hold
// replaced by '_' (an empty name becomes "_").
VxString vxdbRepairSymbolName(const VxString& name);

class VxDbSymbolTableRecord : public VxDbObject {
  VXDB_DECLARE_CAST(VxDbSymbolTableRecord)
public:
  VxString getName() const { return m_name; }
  Vexo::ErrorStatus getName(VxString& name) const { return name = m_name, Vexo::eOk; }
  // eInvalidInput for an invalid name, eDuplicateRecordName when the table already holds it.
  Vexo::ErrorStatus setName(const VxString& name);
  bool isDependent() const { return false; }

protected:
  VxDbSymbolTableRecord() = default;
  VxDbSymbolTableRecord(const VxDbSymbolTableRecord&) = default;
  VxDbSymbolTableRecord& operator=(const VxDbSymbolTableRecord&) = default;

private:
  friend class VxDbSymbolTable;
  VxString m_name;
};

class VxDbSymbolTable;
// Walks the records of a table in the order they were added.
class VxDbSymbolTableIterator {
public:
  void start(bool atBeginning = true) { m_pos = atBeginning ? 0 : m_ids.size(); }
  bool done() const { return m_pos >= m_ids.size(); }
  void step() { ++m_pos; }
  VxDbObjectId getRecordId() const { return done() ? VxDbObjectId() : m_ids[m_pos]; }
  Vexo::ErrorStatus getRecordId(VxDbObjectId& id) const {
    return id = getRecordId(), done() ? Vexo::eInvalidInput : Vexo::eOk;
  }
  template <class T>
  Vexo::ErrorStatus getRecord(T*& rec, VxDb::OpenMode mode, bool openErased = false) const {
    return vxdbOpenObject(rec, getRecordId(), mode, openErased);
  }

private:
  friend class VxDbSymbolTable;
  std::vector<VxDbObjectId> m_ids;
  size_t m_pos = 0;
};

class VxDbSymbolTable : public VxDbObject {
  VXDB_DECLARE_CAST(VxDbSymbolTable)
public:
  // Looks up a name (erased records count only with getErasedRecord).
  Vexo::ErrorStatus getAt(const VxString& name, VxDbObjectId& id, bool getErasedRecord = false) const;
  Vexo::ErrorStatus getIdAt(const VxString& name, VxDbObjectId& id, bool getErasedRecord = false) const {
    return getAt(name, id, getErasedRecord);
  }
  template <class T>
  Vexo::ErrorStatus getAt(const VxString& name, T*& rec, VxDb::OpenMode mode, bool openErased = false) const {
    VxDbObjectId id;
    rec = nullptr;
    Vexo::ErrorStatus es = getAt(name, id, openErased);
    return es == Vexo::eOk ? vxdbOpenObject(rec, id, mode, openErased) : es;
  }
  bool has(const VxString& name) const;
  bool has(VxDbObjectId id) const;
  // Adds a record not yet in a database (the table takes it and opens it for write: close
  // it after). eInvalidInput for a record of the wrong kind or without a valid name,
  // eDuplicateRecordName for a name the table holds (the record stays the caller's).
  Vexo::ErrorStatus add(VxDbObjectId& id, VxDbSymbolTableRecord* record);
  Vexo::ErrorStatus add(VxDbSymbolTableRecord* record) {
    VxDbObjectId id;
    return add(id, record);
  }
  Vexo::ErrorStatus add(VxDbObjectId& id, std::unique_ptr<VxDbSymbolTableRecord>& record);
  Vexo::ErrorStatus newIterator(std::unique_ptr<VxDbSymbolTableIterator>& it, bool atBeginning = true,
                                bool skipDeleted = true) const;
  // Record ids in order, erased ones left out unless asked.
  std::vector<VxDbObjectId> recordIds(bool includeErased = false) const;
  // Whether a record fits this table.
  virtual bool accepts(const VxDbSymbolTableRecord* record) const = 0;

protected:
  VxDbSymbolTable() = default;
  VxDbSymbolTable(const VxDbSymbolTable&) = default;
  VxDbSymbolTable& operator=(const VxDbSymbolTable&) = default;

private:
  friend class VxDbSymbolTableRecord;
  friend class VxDbFileAccess;
  std::vector<VxDbObjectId> m_records;
  // Upper-cased name -> ids, over m_records[0, m_indexed), valid for one name epoch.
  mutable std::unordered_multimap<std::u16string, VxDbObjectId> m_index;
  mutable size_t m_indexed = 0;
  mutable uint64_t m_indexEpoch = ~0ull;
  void updateIndex() const;
};

#define VXDB_DECLARE_TABLE(Table, Record)                        \
  class Record;                                                  \
  class Table : public VxDbSymbolTable {                         \
    VXDB_DECLARE_MEMBERS(Table)                                  \
    Table() = default;                                           \
    bool accepts(const VxDbSymbolTableRecord* r) const override; \
  };

VXDB_DECLARE_TABLE(VxDbLayerTable, VxDbLayerTableRecord)
VXDB_DECLARE_TABLE(VxDbLinetypeTable, VxDbLinetypeTableRecord)
VXDB_DECLARE_TABLE(VxDbTextStyleTable, VxDbTextStyleTableRecord)
VXDB_DECLARE_TABLE(VxDbBlockTable, VxDbBlockTableRecord)

class VxDbLayerTableRecord : public VxDbSymbolTableRecord {
  VXDB_DECLARE_MEMBERS(VxDbLayerTableRecord)
  VxDbLayerTableRecord() = default;
  VxCmColor color() const { return m_color; }
  VxCmEntityColor entityColor() const { return m_color; }
  void setColor(const VxCmColor& c);
  VxDb::LineWeight lineWeight() const { return m_lineWeight; }
  // ByLayer and ByBlock are refused (eInvalidInput).
  Vexo::ErrorStatus setLineWeight(VxDb::LineWeight w);
  VxDbObjectId linetypeObjectId() const { return m_linetype; }
  void setLinetypeObjectId(VxDbObjectId id);
  VxCmTransparency transparency() const { return m_transparency; }
  Vexo::ErrorStatus setTransparency(const VxCmTransparency& t);
  bool isOff() const { return m_off; }
  void setIsOff(bool v);
  bool isFrozen() const { return m_frozen; }
  Vexo::ErrorStatus setIsFrozen(bool v);
  bool isLocked() const { return m_locked; }
  void setIsLocked(bool v);
  bool isPlottable() const { return m_plottable; }
  Vexo::ErrorStatus setIsPlottable(bool v);

private:
  VxCmColor m_color = VxCmColor::fromIndex(7);
  VxDb::LineWeight m_lineWeight = VxDb::kLnWtByLwDefault;
  VxDbObjectId m_linetype;
  VxCmTransparency m_transparency{static_cast<uint8_t>(255)};
  bool m_off = false, m_frozen = false, m_locked = false, m_plottable = true;
};

class VxDbLinetypeTableRecord : public VxDbSymbolTableRecord {
  VXDB_DECLARE_MEMBERS(VxDbLinetypeTableRecord)
  VxDbLinetypeTableRecord() = default;
  VxString comments() const { return m_comments; }
  Vexo::ErrorStatus setComments(const VxString& c);
  int numDashes() const { return static_cast<int>(m_dashes.size()); }
  // 0 to 12 dashes (eInvalidInput otherwise); new dashes have length 0.
  Vexo::ErrorStatus setNumDashes(int n);
  double patternLength() const { return m_patternLength; }
  Vexo::ErrorStatus setPatternLength(double l);
  // Positive: a dash, negative: a gap, 0: a dot. eIndexOutOfRange past numDashes.
  double dashLengthAt(int i) const;
  Vexo::ErrorStatus setDashLengthAt(int i, double l);

private:
  VxString m_comments;
  std::vector<double> m_dashes;
  double m_patternLength = 0;
};

class VxDbTextStyleTableRecord : public VxDbSymbolTableRecord {
  VXDB_DECLARE_MEMBERS(VxDbTextStyleTableRecord)
  VxDbTextStyleTableRecord() = default;
  VxString fileName() const { return m_file; }
  Vexo::ErrorStatus setFileName(const VxString& f);
  VxString bigFontFileName() const { return m_bigFont; }
  Vexo::ErrorStatus setBigFontFileName(const VxString& f);
  // A font by typeface; allowMissingFont is kept for the host's signature (a typeface is
  // never checked against the installed fonts). eInvalidInput for an empty typeface.
  Vexo::ErrorStatus setFont(const VxString& typeface, bool bold, bool italic, int charset, int pitch,
                            int family, bool allowMissingFont = false);
  Vexo::ErrorStatus font(VxString& typeface, bool& bold, bool& italic, int& charset, int& pitch,
                         int& family) const;
  double textSize() const { return m_size; }
  Vexo::ErrorStatus setTextSize(double s);
  double priorSize() const { return m_priorSize; }
  Vexo::ErrorStatus setPriorSize(double s);
  double xScale() const { return m_xScale; }
  Vexo::ErrorStatus setXScale(double s);
  double obliquingAngle() const { return m_oblique; }
  Vexo::ErrorStatus setObliquingAngle(double a);
  // Text generation flags (2 backwards, 4 upside down).
  int flagBits() const { return m_flags; }
  void setFlagBits(int f);
  bool isVertical() const { return m_vertical; }
  void setIsVertical(bool v);
  bool isShapeFile() const { return m_shapeFile; }
  void setIsShapeFile(bool v);

private:
  VxString m_file, m_bigFont, m_typeface;
  bool m_bold = false, m_italic = false;
  int m_charset = 0, m_pitchAndFamily = 0;
  double m_size = 0, m_priorSize = 0.2, m_xScale = 1, m_oblique = 0;
  int m_flags = 0;
  bool m_vertical = false, m_shapeFile = false;
};

class VxDbBlockTableRecord;
// Walks the entities of a block in drawing order (erased ones skipped unless asked).
class VxDbBlockTableRecordIterator {
public:
  void start(bool atBeginning = true) { m_pos = atBeginning ? 0 : m_ids.size(); }
  bool done() const { return m_pos >= m_ids.size(); }
  void step() { ++m_pos; }
  VxDbObjectId objectId() const { return done() ? VxDbObjectId() : m_ids[m_pos]; }
  Vexo::ErrorStatus getEntityId(VxDbObjectId& id) const {
    return id = objectId(), done() ? Vexo::eInvalidInput : Vexo::eOk;
  }
  template <class T = VxDbEntity>
  Vexo::ErrorStatus getEntity(T*& ent, VxDb::OpenMode mode, bool openErased = false) const {
    return vxdbOpenObject(ent, objectId(), mode, openErased);
  }

private:
  friend class VxDbBlockTableRecord;
  std::vector<VxDbObjectId> m_ids;
  size_t m_pos = 0;
};

class VxDbBlockTableRecord : public VxDbSymbolTableRecord {
  VXDB_DECLARE_MEMBERS(VxDbBlockTableRecord)
  VxDbBlockTableRecord() = default;
  // Takes an entity that is in no database: it joins this block's database and stays open
  // for write (close it after). eInvalidInput when the block is not in a database or the
  // entity already is.
  Vexo::ErrorStatus appendVxDbEntity(VxDbObjectId& id, VxDbEntity* ent);
  Vexo::ErrorStatus appendVxDbEntity(VxDbEntity* ent) {
    VxDbObjectId id;
    return appendVxDbEntity(id, ent);
  }
  Vexo::ErrorStatus appendVxDbEntity(VxDbObjectId& id, std::unique_ptr<VxDbEntity>& ent);
  Vexo::ErrorStatus newIterator(std::unique_ptr<VxDbBlockTableRecordIterator>& it, bool atBeginning = true,
                                bool skipDeleted = true) const;
  // Entity ids in drawing order.
  std::vector<VxDbObjectId> entityIds(bool includeErased = false) const;
  VxString comments() const { return m_comments; }
  Vexo::ErrorStatus setComments(const VxString& c);
  VxGePoint3d origin() const { return m_origin; }
  Vexo::ErrorStatus setOrigin(const VxGePoint3d& p);
  // Model space and paper space are layouts.
  bool isLayout() const;
  bool isAnonymous() const { return getName().length() > 0 && getName()[0] == u'*' && !isLayout(); }
  // Block references in the database that insert this block (erased ones left out).
  Vexo::ErrorStatus getBlockReferenceIds(std::vector<VxDbObjectId>& ids) const;

private:
  friend class VxDbFileAccess;
  friend class VxDbDatabase;
  std::vector<VxDbObjectId> m_entities;
  VxString m_comments;
  VxGePoint3d m_origin;
};

// A dictionary of named objects, ordered by key; keys compare without regard to case.
class VxDbDictionary : public VxDbObject {
  VXDB_DECLARE_MEMBERS(VxDbDictionary)
  VxDbDictionary() = default;
  Vexo::ErrorStatus getAt(const VxString& key, VxDbObjectId& id) const;
  template <class T>
  Vexo::ErrorStatus getAt(const VxString& key, T*& obj, VxDb::OpenMode mode) const {
    VxDbObjectId id;
    obj = nullptr;
    Vexo::ErrorStatus es = getAt(key, id);
    return es == Vexo::eOk ? vxdbOpenObject(obj, id, mode) : es;
  }
  bool has(const VxString& key) const;
  // Puts an object under a key: an object in no database joins the dictionary's database
  // (open for write: close it after). The key must be a valid symbol name (anonymous "*"
  // keys allowed). An existing entry under the key is replaced and its object erased.
  Vexo::ErrorStatus setAt(const VxString& key, VxDbObject* obj, VxDbObjectId& id);
  Vexo::ErrorStatus setAt(const VxString& key, std::unique_ptr<VxDbObject>& obj, VxDbObjectId& id);
  // Takes the entry out (the object is not erased).
  Vexo::ErrorStatus remove(const VxString& key);
  int numEntries() const;
  // Entries in key order (erased objects left out).
  std::vector<std::pair<VxString, VxDbObjectId>> entries() const;
  // The key of an object, or empty.
  VxString nameOf(VxDbObjectId id) const;

private:
  friend class VxDbFileAccess;
  struct NoCase {
    bool operator()(const VxString& a, const VxString& b) const { return a.compareNoCase(b) < 0; }
  };
  std::map<VxString, VxDbObjectId, NoCase> m_entries;
};

// The draw order of the entities of one block ("VEXO_SORTENTS" in its extension dictionary).
class VxDbSortentsTable : public VxDbObject {
  VXDB_DECLARE_MEMBERS(VxDbSortentsTable)
  VxDbSortentsTable() = default;
  VxDbObjectId blockId() const { return ownerBlock; }
  Vexo::ErrorStatus setBlockId(VxDbObjectId b);
  // The ids, in their present relative order, move to the bottom (drawn first) or the top.
  Vexo::ErrorStatus moveToBottom(const std::vector<VxDbObjectId>& ids);
  Vexo::ErrorStatus moveToTop(const std::vector<VxDbObjectId>& ids);
  // Every (not erased) entity of the block in draw order.
  Vexo::ErrorStatus getFullDrawOrder(std::vector<VxDbObjectId>& ids) const;
  // The sort handle of each entity whose draw order differs from its handle order.
  const std::vector<std::pair<VxDbObjectId, VxDbHandle>>& sortHandles() const { return m_order; }
  void setSortHandles(std::vector<std::pair<VxDbObjectId, VxDbHandle>> order);

private:
  VxDbObjectId ownerBlock;
  // Entities with an explicit place, in draw order, each with its sort handle.
  std::vector<std::pair<VxDbObjectId, VxDbHandle>> m_order;
  void move(const std::vector<VxDbObjectId>& ids, bool toBottom);
};

// Symbol-name services of the host: validation, repair, spaces and default styles.
struct VxDbSymbolUtilities {
  static Vexo::ErrorStatus validateSymbolName(const VxString& name, bool allowVerticalBar) {
    (void)allowVerticalBar;
    return vxdbIsValidSymbolName(name) ? Vexo::eOk : Vexo::eInvalidInput;
  }
  static VxString repairSymbolName(const VxString& name) { return vxdbRepairSymbolName(name); }
  // The current space's block ("*Model_Space" unless paper space is current).
  static VxDbObjectId getCurrentSpaceId(VxDbDatabase* db);
  // The "Standard" text style (created when missing).
  static Vexo::ErrorStatus getTextStyleStandardId(VxDbObjectId& id, VxDbDatabase* db);
};
