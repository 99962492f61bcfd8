// Symbol tables and records, block records with their entities, dictionaries, the sort table
// and the symbol-name rules.
#include "db/vxdb_tables.h"

#include <algorithm>
#include <unordered_set>

#include "db/vxdb_database.h"

namespace {
// A UTF-16 pair is one unit from this range followed by one from DC00 to DFFF; both tests are
// needed because the order matters.
bool isHighSurrogate(char16_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}
bool isLowSurrogate(char16_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}
// A surrogate that is not half of a pair: it has no UTF-8 form, so the name would not come
// back from a file as it went in.
bool loneSurrogateAt(const std::u16string& s, size_t i) {
  if (isHighSurrogate(s[i])) return i + 1 >= s.size() || !isLowSurrogate(s[i + 1]);
  // The mirror case: a low half counts as paired only when the unit just before it is a high half,
  // so one at index 0 is lone.
  if (isLowSurrogate(s[i])) return i == 0 || !isHighSurrogate(s[i - 1]);
  return false;
}
}  // namespace

bool vxdbIsValidSymbolName(const VxString& name, bool allowAnonymous) {
  const std::u16string& s = name.str();
  // The limit counts UTF-16 units, so a character stored as a surrogate pair uses two of the 255.
  if (s.empty() || s.size() > 255) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    char16_t c = s[i];
    if (c < 0x20 || c == 0x7F || loneSurrogateAt(s, i)) return false;
    // Only a leading star passes here. A star further on falls through to the list below and is
    // refused, so "*D1" can pass while "A*1" cannot.
    if (c == u'*' && i == 0 && allowAnonymous) continue;
    if (std::u16string_view(u"<>/\\\":;?*|=`").find(c) != std::u16string_view::npos) return false;
  }
  // Names of blank characters only are not names.
  return s.find_first_not_of(u' ') != std::u16string::npos;
}

VxString vxdbRepairSymbolName(const VxString& name) {
  // Cutting first matters: if the cut falls between the halves of a surrogate pair, the high half
  // left at the end is lone and the loop turns it into '_'.
  std::u16string s = name.str().substr(0, 255);
  for (size_t i = 0; i < s.size(); ++i) {
    char16_t& c = s[i];
    // There is no exception for a leading star, unlike in the validity test, so "*D1" becomes
    // "_D1".
    if (c < 0x20 || c == 0x7F || loneSurrogateAt(s, i) ||
        std::u16string_view(u"<>/\\\":;?*|=`").find(c) != std::u16string_view::npos)
      c = u'_';
  }
  // A name made of spaces alone has no character the loop would replace, yet it is not valid, so
  // the whole name becomes a single '_'.
  if (s.empty() || s.find_first_not_of(u' ') == std::u16string::npos) s.assign(1, u'_');
  return VxString(s);
}

namespace {
// Index entries and lookups must both go through this function, or names that differ only in case
// would land under different keys.
std::u16string key(const VxString& name) {
  return name.upper().str();
}
// Names the database gives its own records (model and paper space, "*D1" blocks...).
bool validRecordName(const VxDbSymbolTableRecord* rec, const VxString& name) {
  // The record's type decides about the leading star: block records may have one, layers,
  // linetypes and text styles may not.
  return vxdbIsValidSymbolName(name, dynamic_cast<const VxDbBlockTableRecord*>(rec) != nullptr);
}
}  // namespace

// ---- records

Vexo::ErrorStatus VxDbSymbolTableRecord::setName(const VxString& name) {
  if (!validRecordName(this, name)) return Vexo::eInvalidInput;
  // A record that has no owner yet skips the duplicate test; add() makes that test when the record
  // joins a table.
  if (VxDbStub* owner = ownerId().stub()) {
    auto table = dynamic_cast<VxDbSymbolTable*>(owner->object.get());
    VxDbObjectId other;
    // Finding the record itself is no conflict, which allows a change of case only, such as
    // "walls" to "Walls".
    if (table && table->getAt(name, other) == Vexo::eOk && other != objectId())
      return Vexo::eDuplicateRecordName;
  }
  assertWriteEnabled();
  m_name = name;
  // The new epoch makes each table of this database rebuild its name index at its next lookup.
  // Without it the index would still file this record under the old name.
  if (VxDbDatabase* db = database()) db->bumpNameEpoch();
  return Vexo::eOk;
}

// Brings the name index up to date just before a lookup. Added records are indexed incrementally;
// a rename anywhere in the database forces a full rebuild. The index members are mutable so that
// const lookups can do this.
void VxDbSymbolTable::updateIndex() const {
  uint64_t epoch = database() ? database()->nameEpoch() : 0;
  // The stored epoch starts at the largest 64-bit value, so the first lookup normally starts
  // afresh. The second test catches a record list that has become shorter than the part already
  // indexed.
  if (epoch != m_indexEpoch || m_indexed > m_records.size()) {
    m_index.clear();
    m_indexed = 0;
    m_indexEpoch = epoch;
  }
  // Continues where the last call stopped: with 100 records indexed and 2 added since, only those
  // 2 are visited.
  for (; m_indexed < m_records.size(); ++m_indexed) {
    VxDbStub* s = m_records[m_indexed].stub();
    if (auto rec = s && s->object ? dynamic_cast<const VxDbSymbolTableRecord*>(s->object.get()) : nullptr)
      m_index.emplace(key(rec->getName()), m_records[m_indexed]);
  }
}

// Finds candidates through the index, then checks each against the record itself. A live record
// wins over an erased one, and id is left untouched when nothing matches.
Vexo::ErrorStatus VxDbSymbolTable::getAt(const VxString& name, VxDbObjectId& id, bool getErased) const {
  updateIndex();
  auto range = m_index.equal_range(key(name));
  VxDbObjectId found;
  for (auto it = range.first; it != range.second; ++it) {
    VxDbStub* s = it->second.stub();
    auto rec = s && s->object ? dynamic_cast<const VxDbSymbolTableRecord*>(s->object.get()) : nullptr;
    // Only records still in this table and still of this name.
    if (!rec || rec->ownerId() != objectId() || rec->getName().compareNoCase(name) != 0) continue;
    if (!rec->isErased()) {
      id = it->second;
      return Vexo::eOk;
    }
    // An erased match is only remembered, because a live record of the same name may still follow
    // in the range.
    if (getErased && found.isNull()) found = it->second;
  }
  if (!found.isNull()) {
    id = found;
    return Vexo::eOk;
  }
  return Vexo::eInvalidInput;
}

bool VxDbSymbolTable::has(const VxString& name) const {
  VxDbObjectId id;
  return getAt(name, id) == Vexo::eOk;
}

bool VxDbSymbolTable::has(VxDbObjectId id) const {
  // Walks the whole record list, so the cost grows with the table, unlike a lookup by name.
  return !id.isErased() && std::find(m_records.begin(), m_records.end(), id) != m_records.end();
}

// All the checks come before the record enters the database, so a refusal leaves both the table
// and the record as they were.
Vexo::ErrorStatus VxDbSymbolTable::add(VxDbObjectId& id, VxDbSymbolTableRecord* record) {
  if (!record || record->isDatabaseResident() || !isDatabaseResident() || !accepts(record))
    return Vexo::eInvalidInput;
  // A record fresh from its constructor has an empty name and is refused here; setName() has to
  // come first.
  if (!validRecordName(record, record->getName())) return Vexo::eInvalidInput;
  if (has(record->getName())) return Vexo::eDuplicateRecordName;
  Vexo::ErrorStatus es = database()->addVxDbObject(id, record);
  if (es != Vexo::eOk) return es;
  // The owner has to be this table, since getAt() passes over records that are owned elsewhere.
  static_cast<void>(record->setOwnerId(objectId()));  // cannot fail
  assertWriteEnabled();
  // The index is not touched here: the next lookup sees that the list has grown and adds the new
  // entry.
  m_records.push_back(id);
  return Vexo::eOk;
}

Vexo::ErrorStatus VxDbSymbolTable::add(VxDbObjectId& id, std::unique_ptr<VxDbSymbolTableRecord>& record) {
  Vexo::ErrorStatus es = add(id, record.get());
  // Ownership is given up only on success. After a failure the caller's pointer still holds the
  // record and will delete it.
  if (es == Vexo::eOk) record.release();
  return es;
}

std::vector<VxDbObjectId> VxDbSymbolTable::recordIds(bool includeErased) const {
  std::vector<VxDbObjectId> ids;
  ids.reserve(m_records.size());
  for (VxDbObjectId id : m_records)
    if (includeErased || !id.isErased()) ids.push_back(id);
  return ids;
}

Vexo::ErrorStatus VxDbSymbolTable::newIterator(std::unique_ptr<VxDbSymbolTableIterator>& it, bool atBeginning,
                                               bool skipDeleted) const {
  it = std::make_unique<VxDbSymbolTableIterator>();
  // The iterator works on a copy of the ids, so records added during the walk are not visited and
  // do not disturb it.
  it->m_ids = recordIds(!skipDeleted);
  it->start(atBeginning);
  return Vexo::eOk;
}

bool VxDbLayerTable::accepts(const VxDbSymbolTableRecord* r) const {
  return dynamic_cast<const VxDbLayerTableRecord*>(r);
}
bool VxDbLinetypeTable::accepts(const VxDbSymbolTableRecord* r) const {
  return dynamic_cast<const VxDbLinetypeTableRecord*>(r);
}
bool VxDbTextStyleTable::accepts(const VxDbSymbolTableRecord* r) const {
  return dynamic_cast<const VxDbTextStyleTableRecord*>(r);
}
bool VxDbBlockTable::accepts(const VxDbSymbolTableRecord* r) const {
  return dynamic_cast<const VxDbBlockTableRecord*>(r);
}

// ---- layer

void VxDbLayerTableRecord::setColor(const VxCmColor& c) {
  // A layer is what ByLayer refers to, so it needs a color of its own. The call returns nothing,
  // so a refused color simply leaves the old one in place.
  if (c.isByLayer() || c.isByBlock()) return;
  assertWriteEnabled();
  m_color = c;
}

Vexo::ErrorStatus VxDbLayerTableRecord::setLineWeight(VxDb::LineWeight w) {
  // Only a weight that is its own nearest standard weight passes; values in between are refused,
  // not rounded.
  return setChecked(m_lineWeight, w,
                    w != VxDb::kLnWtByLayer && w != VxDb::kLnWtByBlock && VxDb::nearestLineWeight(w) == w);
}

void VxDbLayerTableRecord::setLinetypeObjectId(VxDbObjectId id) {
  assertWriteEnabled(), m_linetype = id;
}

Vexo::ErrorStatus VxDbLayerTableRecord::setTransparency(const VxCmTransparency& t) {
  return setChecked(m_transparency, t, t.isByAlpha());
}

void VxDbLayerTableRecord::setIsOff(bool v) {
  assertWriteEnabled(), m_off = v;
}
void VxDbLayerTableRecord::setIsLocked(bool v) {
  assertWriteEnabled(), m_locked = v;
}

Vexo::ErrorStatus VxDbLayerTableRecord::setIsFrozen(bool v) {
  // Only freezing is restricted: thawing is accepted for any layer, and a layer outside a database
  // has no current layer to compare with.
  if (v && database() && database()->clayer() == objectId()) return Vexo::eInvalidInput;  // the current layer
  assertWriteEnabled();
  m_frozen = v;
  return Vexo::eOk;
}

Vexo::ErrorStatus VxDbLayerTableRecord::setIsPlottable(bool v) {
  return setChecked(m_plottable, v);
}

// ---- linetype

Vexo::ErrorStatus VxDbLinetypeTableRecord::setComments(const VxString& c) {
  return setChecked(m_comments, c);
}

Vexo::ErrorStatus VxDbLinetypeTableRecord::setNumDashes(int n) {
  if (n < 0 || n > 12) return Vexo::eInvalidInput;
  assertWriteEnabled();
  // Shrinking drops the last dashes for good: going from 3 to 2 and back to 3 leaves the third
  // with length 0.
  m_dashes.resize(static_cast<size_t>(n), 0.0);
  return Vexo::eOk;
}

Vexo::ErrorStatus VxDbLinetypeTableRecord::setPatternLength(double l) {
  // NaN already fails the comparison with 0; the finite test is there for infinity.
  return setChecked(m_patternLength, l, l >= 0 && std::isfinite(l));
}

double VxDbLinetypeTableRecord::dashLengthAt(int i) const {
  // An index out of range gives 0.0, which is also the length of a dot, so callers must compare
  // with numDashes() to tell them apart.
  return i >= 0 && i < numDashes() ? m_dashes[static_cast<size_t>(i)] : 0.0;
}

Vexo::ErrorStatus VxDbLinetypeTableRecord::setDashLengthAt(int i, double l) {
  if (i < 0 || i >= numDashes()) return Vexo::eIndexOutOfRange;
  if (!std::isfinite(l)) return Vexo::eInvalidInput;
  assertWriteEnabled();
  m_dashes[static_cast<size_t>(i)] = l;
  return Vexo::eOk;
}

// ---- text style

Vexo::ErrorStatus VxDbTextStyleTableRecord::setFileName(const VxString& f) {
  return setChecked(m_file, f);
}
Vexo::ErrorStatus VxDbTextStyleTableRecord::setBigFontFileName(const VxString& f) {
  return setChecked(m_bigFont, f);
}
Vexo::ErrorStatus VxDbTextStyleTableRecord::setFont(const VxString& typeface, bool bold, bool italic,
                                                    int charset, int pitch, int family, bool) {
  if (typeface.isEmpty()) return Vexo::eInvalidInput;
  assertWriteEnabled();
  m_typeface = typeface, m_bold = bold, m_italic = italic, m_charset = charset;
  // Pitch takes the low four bits and family the high four, and other bits are dropped. Pitch 2
  // with family 0x20 is stored as 0x22, and font() splits it into the same two values.
  m_pitchAndFamily = (pitch & 0x0F) | (family & 0xF0);
  return Vexo::eOk;
}
Vexo::ErrorStatus VxDbTextStyleTableRecord::font(VxString& typeface, bool& bold, bool& italic, int& charset,
                                                 int& pitch, int& family) const {
  typeface = m_typeface, bold = m_bold, italic = m_italic, charset = m_charset;
  pitch = m_pitchAndFamily & 0x0F, family = m_pitchAndFamily & 0xF0;
  return Vexo::eOk;
}
Vexo::ErrorStatus VxDbTextStyleTableRecord::setTextSize(double s) {
  return setChecked(m_size, s, s >= 0 && std::isfinite(s));
}
Vexo::ErrorStatus VxDbTextStyleTableRecord::setPriorSize(double s) {
  return setChecked(m_priorSize, s, s >= 0 && std::isfinite(s));
}
Vexo::ErrorStatus VxDbTextStyleTableRecord::setXScale(double s) {
  // Unlike the text sizes, which may be 0, the width factor must be greater than 0.
  return setChecked(m_xScale, s, s > 0 && std::isfinite(s));
}
Vexo::ErrorStatus VxDbTextStyleTableRecord::setObliquingAngle(double a) {
  return setChecked(m_oblique, a, std::isfinite(a));
}
void VxDbTextStyleTableRecord::setFlagBits(int f) {
  // Keeps only the two bits that have a meaning here: 7 is stored as 6, and 1 as 0.
  assertWriteEnabled(), m_flags = f & 6;
}
void VxDbTextStyleTableRecord::setIsVertical(bool v) {
  assertWriteEnabled(), m_vertical = v;
}
void VxDbTextStyleTableRecord::setIsShapeFile(bool v) {
  assertWriteEnabled(), m_shapeFile = v;
}

// ---- blocks

Vexo::ErrorStatus VxDbBlockTableRecord::appendVxDbEntity(VxDbObjectId& id, VxDbEntity* ent) {
  // The block has to be in a database first, because the entity joins the database of its block.
  if (!ent || ent->isDatabaseResident() || !isDatabaseResident()) return Vexo::eInvalidInput;
  Vexo::ErrorStatus es = database()->addVxDbObject(id, ent);
  if (es != Vexo::eOk) return es;
  static_cast<void>(ent->setOwnerId(objectId()));  // cannot fail
  assertWriteEnabled();
  // The position in this list also settles the draw order between entities whose sort handles are
  // equal.
  m_entities.push_back(id);
  return Vexo::eOk;
}

Vexo::ErrorStatus VxDbBlockTableRecord::appendVxDbEntity(VxDbObjectId& id, std::unique_ptr<VxDbEntity>& ent) {
  Vexo::ErrorStatus es = appendVxDbEntity(id, ent.get());
  // As with table records, a failed append leaves the entity with the caller's pointer.
  if (es == Vexo::eOk) ent.release();
  return es;
}

std::vector<VxDbObjectId> VxDbBlockTableRecord::entityIds(bool includeErased) const {
  std::vector<VxDbObjectId> ids;
  ids.reserve(m_entities.size());
  for (VxDbObjectId id : m_entities)
    if (includeErased || !id.isErased()) ids.push_back(id);
  return ids;
}

Vexo::ErrorStatus VxDbBlockTableRecord::newIterator(std::unique_ptr<VxDbBlockTableRecordIterator>& it,
                                                    bool atBeginning, bool skipDeleted) const {
  it = std::make_unique<VxDbBlockTableRecordIterator>();
  it->m_ids = entityIds(!skipDeleted);
  it->start(atBeginning);
  return Vexo::eOk;
}

Vexo::ErrorStatus VxDbBlockTableRecord::setComments(const VxString& c) {
  return setChecked(m_comments, c);
}

Vexo::ErrorStatus VxDbBlockTableRecord::setOrigin(const VxGePoint3d& p) {
  return setChecked(m_origin, p);
}

bool VxDbBlockTableRecord::isLayout() const {
  VxString n = getName();
  // Model space must match in full, while paper space matches by its beginning, so "*Paper_Space0"
  // is a layout too. Searching backwards from position 0 can only match at the very start.
  return n.compareNoCase(u"*Model_Space") == 0 || n.upper().str().rfind(u"*PAPER_SPACE", 0) == 0;
}

Vexo::ErrorStatus VxDbBlockTableRecord::getBlockReferenceIds(std::vector<VxDbObjectId>& ids) const {
  ids.clear();
  VxDbDatabase* db = database();
  if (!db) return Vexo::eInvalidInput;
  // Goes through every object of the database, so the cost depends on the size of the drawing and
  // not on the number of references. References nested in other blocks are found as well.
  for (VxDbObjectId id : db->allObjectIds()) {
    auto ref = dynamic_cast<const VxDbBlockReference*>(id.stub()->object.get());
    if (ref && !ref->isErased() && ref->blockTableRecord() == objectId()) ids.push_back(id);
  }
  return Vexo::eOk;
}

// ---- dictionaries

Vexo::ErrorStatus VxDbDictionary::getAt(const VxString& k, VxDbObjectId& id) const {
  auto it = m_entries.find(k);
  // An entry whose object is erased reads as missing although it is still stored, so it is found
  // again if the object is unerased.
  if (it == m_entries.end() || it->second.isErased()) return Vexo::eInvalidInput;
  id = it->second;
  return Vexo::eOk;
}

bool VxDbDictionary::has(const VxString& k) const {
  VxDbObjectId id;
  return getAt(k, id) == Vexo::eOk;
}

// Handles both a new object, which is first added to the database, and a resident one, which only
// gets this dictionary as owner and an entry under the key.
Vexo::ErrorStatus VxDbDictionary::setAt(const VxString& k, VxDbObject* obj, VxDbObjectId& id) {
  if (!obj || !vxdbIsValidSymbolName(k, true)) return Vexo::eInvalidInput;
  if (!obj->isDatabaseResident()) {
    if (!isDatabaseResident()) return Vexo::eInvalidInput;
    Vexo::ErrorStatus es = database()->addVxDbObject(id, obj);
    if (es != Vexo::eOk) return es;
  } else {
    // A resident object can only be filed in a dictionary of its own database, since the entry
    // stores nothing but its id.
    if (obj->database() != database()) return Vexo::eInvalidInput;
    id = obj->objectId();
  }
  static_cast<void>(obj->setOwnerId(objectId()));  // cannot fail
  assertWriteEnabled();
  auto it = m_entries.find(k);
  // Setting the same object under its key again must not count as a replacement, or the object
  // would be erased by its own update.
  if (it != m_entries.end() && it->second != id) {
    VxDbObjectPointer<VxDbObject> old(it->second, VxDb::kForWrite);
    if (old) static_cast<void>(old->erase());  // the object is resident: erasing it cannot fail
    // A map keeps the key it already holds on assignment, so removing the old entry lets the new
    // spelling of the key take effect.
    m_entries.erase(it);
  }
  m_entries[k] = id;
  return Vexo::eOk;
}

Vexo::ErrorStatus VxDbDictionary::setAt(const VxString& k, std::unique_ptr<VxDbObject>& obj,
                                        VxDbObjectId& id) {
  Vexo::ErrorStatus es = setAt(k, obj.get(), id);
  if (es == Vexo::eOk && obj->isDatabaseResident()) obj.release();
  return es;
}

Vexo::ErrorStatus VxDbDictionary::remove(const VxString& k) {
  // Looks at the stored entries directly, so an entry whose object is erased can be removed
  // although getAt() reports it as missing.
  auto it = m_entries.find(k);
  if (it == m_entries.end()) return Vexo::eInvalidInput;
  assertWriteEnabled();
  m_entries.erase(it);
  return Vexo::eOk;
}

int VxDbDictionary::numEntries() const {
  int n = 0;
  for (const auto& [k, id] : m_entries)
    if (!id.isErased()) ++n;
  return n;
}

std::vector<std::pair<VxString, VxDbObjectId>> VxDbDictionary::entries() const {
  std::vector<std::pair<VxString, VxDbObjectId>> out;
  for (const auto& [k, id] : m_entries)
    if (!id.isErased()) out.emplace_back(k, id);
  return out;
}

VxString VxDbDictionary::nameOf(VxDbObjectId id) const {
  // Searches by value through all entries. An object filed under several keys gives the first in
  // key order, and erased objects are not left out.
  for (const auto& [k, v] : m_entries)
    if (v == id) return k;
  return {};
}

// ---- sort table

Vexo::ErrorStatus VxDbSortentsTable::setBlockId(VxDbObjectId b) {
  assertWriteEnabled();
  ownerBlock = b;
  return Vexo::eOk;
}

void VxDbSortentsTable::setSortHandles(std::vector<std::pair<VxDbObjectId, VxDbHandle>> order) {
  assertWriteEnabled();
  m_order = std::move(order);
}

// Derives the order anew on each call from the block's present entities, so table entries for
// erased entities have no effect.
Vexo::ErrorStatus VxDbSortentsTable::getFullDrawOrder(std::vector<VxDbObjectId>& ids) const {
  ids.clear();
  VxDbObjectPointer<VxDbBlockTableRecord> block(ownerBlock, VxDb::kForRead);
  if (!block) return Vexo::eInvalidInput;
  // Every entity sorts by its sort handle (its own handle unless the table gives another).
  std::unordered_map<VxDbObjectId, VxDbHandle> sortOf;
  // If an entity is listed twice, the later entry wins.
  for (const auto& [id, h] : m_order) sortOf[id] = h;
  std::vector<std::pair<VxDbHandle, VxDbObjectId>> keyed;
  size_t pos = 0;
  for (VxDbObjectId id : block->entityIds()) {
    auto it = sortOf.find(id);
    keyed.emplace_back(it == sortOf.end() ? id.handle() : it->second, id);
    ++pos;
  }
  // Stability keeps entities with equal sort handles in their order within the block.
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& k : keyed) ids.push_back(k.second);
  return Vexo::eOk;
}

// Splits the present draw order into moved and remaining entities, joins the two groups the other
// way round and rebuilds the whole table from the result. Ids that are not in the block are
// ignored.
void VxDbSortentsTable::move(const std::vector<VxDbObjectId>& ids, bool toBottom) {
  std::vector<VxDbObjectId> order;
  if (getFullDrawOrder(order) != Vexo::eOk) return;
  std::unordered_set<VxDbObjectId> moving(ids.begin(), ids.end());
  std::vector<VxDbObjectId> moved, rest;
  for (VxDbObjectId id : order) (moving.count(id) ? moved : rest).push_back(id);
  std::vector<VxDbObjectId> final = toBottom ? moved : rest;
  // Both conditionals name the vectors themselves and make no copies, so begin and end belong to
  // the same container.
  final.insert(final.end(), (toBottom ? rest : moved).begin(), (toBottom ? rest : moved).end());
  // Sort handles: the entities' own handles, sorted, dealt out in the new order.
  std::vector<VxDbHandle> handles;
  // Example: A, B and C have handles 10, 20 and 30, and A moves to the top. The new order B, C, A
  // receives 10, 20, 30, and sorting by these handles gives B, C, A again.
  for (VxDbObjectId id : final) handles.push_back(id.handle());
  std::sort(handles.begin(), handles.end());
  std::vector<std::pair<VxDbObjectId, VxDbHandle>> table;
  for (size_t i = 0; i < final.size(); ++i)
    if (final[i].handle() != handles[i]) table.emplace_back(final[i], handles[i]);
  setSortHandles(std::move(table));
}

Vexo::ErrorStatus VxDbSortentsTable::moveToBottom(const std::vector<VxDbObjectId>& ids) {
  move(ids, true);
  return Vexo::eOk;
}

Vexo::ErrorStatus VxDbSortentsTable::moveToTop(const std::vector<VxDbObjectId>& ids) {
  move(ids, false);
  return Vexo::eOk;
}

VxDbObjectId VxDbSymbolUtilities::getCurrentSpaceId(VxDbDatabase* db) {
  return db ? db->currentSpaceId() : VxDbObjectId();
}

Vexo::ErrorStatus VxDbSymbolUtilities::getTextStyleStandardId(VxDbObjectId& id, VxDbDatabase* db) {
  if (!db) return Vexo::eInvalidInput;
  VxDbTextStyleTable* t = nullptr;
  if (db->getTextStyleTable(t, VxDb::kForRead) != Vexo::eOk) return Vexo::eInvalidInput;
  Vexo::ErrorStatus es = t->getAt(u"Standard", id);
  // The table is open for read only, and write access is requested only when the style has to be
  // created.
  if (es != Vexo::eOk && t->upgradeOpen() == Vexo::eOk) {
    auto rec = std::make_unique<VxDbTextStyleTableRecord>();
    // A refused value keeps the default.
    static_cast<void>(rec->setName(u"Standard"));
    static_cast<void>(rec->setFileName(u"txt"));
    // The plain pointer is kept because a successful add() empties the owning one, and the record
    // must still be closed afterwards.
    VxDbTextStyleTableRecord* raw = rec.get();
    // add() takes a reference to a pointer of the base record type, which a pointer to the derived
    // type cannot bind to. If add() fails, this pointer deletes the record.
    std::unique_ptr<VxDbSymbolTableRecord> base(rec.release());
    es = t->add(id, base);
    if (es == Vexo::eOk) static_cast<void>(raw->close());  // close() cannot fail
  }
  static_cast<void>(t->close());  // close() cannot fail
  return es;
}
