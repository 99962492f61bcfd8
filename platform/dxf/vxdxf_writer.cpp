// DXF writer: header, tables, blocks, entities and objects of a drawing database, with the
// layouts, placeholders and reactors other CAD programs expect.
#include <algorithm>
#include <charconv>
#include <cstring>
#include <type_traits>
#include <typeinfo>
#include <unordered_set>

#include "dxf/vxdxf_file.h"
#include "dxf/vxdxf_underlay.h"
#include "pal/pal_files.h"
#include "region/vxdb_region.h"

// Each UTF-16 unit is mapped on its own, then the whole is turned into UTF-8. A tab (0x09) becomes
// "^I" because 0x09 + 0x40 is 'I'. A caret in the input becomes "^ ", so it can't be mistaken for
// the start of such a pair. With mtext set, the line-feed test has to come before the
// control-character test, otherwise a line break would come out as "^J" and not as a paragraph
// code.
std::string vxdxfSafeText(const VxString& s, bool mtext) {
  // Control characters in caret notation (^J for a line feed, "^ " for a caret itself), so a
  // value never spans lines and reads back unchanged; in multiline text a line break is the
  // paragraph code \P.
  std::u16string out;
  out.reserve(s.length());
  for (char16_t c : s.str()) {
    if (mtext && c == u'\n') {
      out += u"\\P";
    } else if (c < 0x20) {
      out += u'^';
      out += static_cast<char16_t>(c + 0x40);
    } else if (c == u'^') {
      // Text "a^J" comes out as "a^ J", while a real line feed comes out as "^J"; the blank is
      // what tells the two apart on reading.
      out += u"^ ";
    } else if (c == 0x7F) {
      // DEL lies outside the range that the shift by 0x40 covers (0x7F + 0x40 would be 0xBF), so a
      // blank stands in for it.
      out += u' ';
    } else {
      out += c;
    }
  }
  return vxUtf16ToUtf8(out);
}

namespace PAL = Brenmoor::Quarnix::PAL;

namespace {

// Turns radians into the degrees that DXF wants for most angles: pi / 2 * kRad is 90. Ellipse
// parameters are the exception and are written in radians without it.
constexpr double kRad = 180.0 / M_PI;

// The text of the file, group by group. Each group (its code line and its value line) is
// written into a staging buffer, which goes into the text a block at a time.
class Out {
public:
  // The next handle to give out. The header reads it directly to work out $HANDSEED, so handles
  // must come from newHandle() and nowhere else.
  VxDbHandle next;
  // m_at points into m_stage, so the initialisers depend on m_stage being declared before m_at.
  explicit Out(VxDbHandle seed) : next(seed), m_stage(new char[kStage]), m_at(m_stage.get()) {}
  VxDbHandle newHandle() { return next++; }
  // Room for about this many bytes in all, so that the text is not copied as it grows.
  void reserve(size_t bytes) { m_text.reserve(bytes); }
  // The staged tail has to be flushed before the text is moved out, or up to a full block of the
  // file's end would be lost. The text is gone from this object afterwards, so it is called once,
  // after the last group.
  std::string take() {
    flush();
    return std::move(m_text);
  }
  // The value must hold no line break, since a group is exactly two lines and one extra line would
  // shift every group after it. Free text goes through text(), which sees to that; names and
  // numbers passed here directly are expected to comply already.
  void str(int code, std::string_view v) {
    if (v.size() > kStage / 2) {
      // A long value goes straight into the text.
      m_at = line(room(kNumber), code);
      // Order matters: the code line is still in the stage, so it must reach the text before the
      // value is appended behind it.
      flush();
      m_text.append(v);
      m_text += '\n';
      return;
    }
    // The largest request made here is 32 + 32768 + 1 = 32801 bytes, which fits the 65536 byte
    // stage, so room() can meet it with a single flush.
    char* p = line(room(kNumber + v.size() + 1), code);
    std::memcpy(p, v.data(), v.size());
    p += v.size();
    *p++ = '\n';
    m_at = p;
  }
  void text(int code, const VxString& v) { str(code, vxdxfSafeText(v)); }
  void i(int code, long long v) {
    char* p = line(room(2 * kNumber), code);
    p = std::to_chars(p, p + kNumber, v).ptr;
    *p++ = '\n';
    m_at = p;
  }
  void d(int code, double v) { m_at = real(line(room(2 * kNumber), code), v); }
  // Handles are written as upper-case hexadecimal without leading zeros: 431 (0x1AF) gives "1AF"
  // and 0 gives "0". std::to_chars yields lower-case digits, hence the loop that lifts a to f.
  void h(int code, VxDbHandle v) {
    char* p = line(room(2 * kNumber), code);
    char* end = std::to_chars(p, p + kNumber, v, 16).ptr;
    for (; p < end; ++p)
      if (*p >= 'a') *p = static_cast<char>(*p - 'a' + 'A');
    *p++ = '\n';
    m_at = p;
  }
  // A point takes three groups whose codes lie 10 apart: code 10 gives 10, 20 and 30, code 11
  // gives 11, 21 and 31. A normal sent to v() with code 210 gives 210, 220 and 230 in the same
  // way.
  void p(int code, const VxGePoint3d& q) { d(code, q.x), d(code + 10, q.y), d(code + 20, q.z); }
  void p2(int code, const VxGePoint2d& q) { d(code, q.x), d(code + 10, q.y); }
  void v(int code, const VxGeVector3d& q) { d(code, q.x), d(code + 10, q.y), d(code + 20, q.z); }

private:
  static constexpr size_t kStage = 1 << 16;
  // Room for a group code or a number with its line end: a double's shortest form takes at
  // most 24 characters.
  static constexpr size_t kNumber = 32;
  std::string m_text;
  std::unique_ptr<char[]> m_stage;
  char* m_at;

  // Empties the stage into the text and rewinds m_at. Any pointer got from room() earlier points
  // at bytes that will be overwritten afterwards.
  void flush() {
    m_text.append(m_stage.get(), static_cast<size_t>(m_at - m_stage.get()));
    m_at = m_stage.get();
  }
  // Where the next n bytes go.
  char* room(size_t n) {
    // The caller must ask for no more than kStage bytes, as a flush frees exactly that much, and
    // must set m_at to the end of what it wrote; until then nothing has been added.
    if (static_cast<size_t>(m_stage.get() + kStage - m_at) < n) flush();
    return m_at;
  }
  // The code line at p; returns its end.
  static char* line(char* p, int code) {
    p = std::to_chars(p, p + kNumber, code).ptr;
    *p++ = '\n';
    return p;
  }
  // A real's line at p (0 for a value that is not finite); returns its end.
  static char* real(char* p, double v) {
    if (!std::isfinite(v)) v = 0;
    // Without a precision, std::to_chars gives the shortest digits that read back to the same
    // double, and a decimal point whatever the locale: 0.1 stays "0.1" and 1.0 becomes "1".
    p = std::to_chars(p, p + kNumber, v).ptr;
    *p++ = '\n';
    return p;
  }
};

// Null covers three cases alike: an id without a stub, a stub without an object, and an object of
// another class. It does not look at the erased flag, so callers to whom that matters must ask for
// it themselves.
template <class T>
T* get(VxDbObjectId id) {
  VxDbStub* s = id.stub();
  return s && s->object ? dynamic_cast<T*>(s->object.get()) : nullptr;
}

// The classes the writer treats each in its own way. A cast to one of them fails for the
// others (none derives from another), and a cast of an object of another class to each fails.
enum class Kind : uint8_t {
  kOther,
  kLine,
  kPolyline,
  kCircle,
  kArc,
  kEllipse,
  kSpline,
  kSolid,
  kHatch,
  kMText,
  kRasterImage,
  kBlockReference,
  kUnderlayReference,
  kText,
  kPoint,
  k2dPolyline,
  k3dPolyline,
  kRawEntity,
  kRegion,
  kBlockTableRecord,
  kRawObject,
};

// A class without a line here maps to kOther. To give a new class its own treatment, add it to
// Kind, to this chain and to the list in ClassInfos::of; if the last is left out, its objects are
// classified as kOther and entity() passes over them.
template <class T>
constexpr Kind kindFor() {
  if constexpr (std::is_same_v<T, VxDbLine>) return Kind::kLine;
  if constexpr (std::is_same_v<T, VxDbPolyline>) return Kind::kPolyline;
  if constexpr (std::is_same_v<T, VxDbCircle>) return Kind::kCircle;
  if constexpr (std::is_same_v<T, VxDbArc>) return Kind::kArc;
  if constexpr (std::is_same_v<T, VxDbEllipse>) return Kind::kEllipse;
  if constexpr (std::is_same_v<T, VxDbSpline>) return Kind::kSpline;
  if constexpr (std::is_same_v<T, VxDbSolid>) return Kind::kSolid;
  if constexpr (std::is_same_v<T, VxDbHatch>) return Kind::kHatch;
  if constexpr (std::is_same_v<T, VxDbMText>) return Kind::kMText;
  if constexpr (std::is_same_v<T, VxDbRasterImage>) return Kind::kRasterImage;
  if constexpr (std::is_same_v<T, VxDbBlockReference>) return Kind::kBlockReference;
  if constexpr (std::is_same_v<T, VxDbUnderlayReference>) return Kind::kUnderlayReference;
  if constexpr (std::is_same_v<T, VxDbText>) return Kind::kText;
  if constexpr (std::is_same_v<T, VxDbPoint>) return Kind::kPoint;
  if constexpr (std::is_same_v<T, VxDb2dPolyline>) return Kind::k2dPolyline;
  if constexpr (std::is_same_v<T, VxDb3dPolyline>) return Kind::k3dPolyline;
  if constexpr (std::is_same_v<T, VxDbRawEntity>) return Kind::kRawEntity;
  if constexpr (std::is_same_v<T, VxDbRegion>) return Kind::kRegion;
  if constexpr (std::is_same_v<T, VxDbBlockTableRecord>) return Kind::kBlockTableRecord;
  if constexpr (std::is_same_v<T, VxDbRawObject>) return Kind::kRawObject;
  return Kind::kOther;
}

// What the casts say of an object's class: found once for each class met, since a cast
// through the class tree costs a comparison of names at every step.
struct ClassInfo {
  Kind kind = Kind::kOther;
  bool entity = false, tableOrRecord = false, dictionary = false;
};

template <class... T>
Kind kindByCasts(const VxDbObject* obj) {
  Kind kind = Kind::kOther;
  // The fold tries the casts from left to right and stops at the first that succeeds; the comma
  // expression stores the kind and yields true to end it. When no cast succeeds, kind keeps
  // kOther.
  static_cast<void>(((T::cast(obj) ? (kind = kindFor<T>(), true) : false) || ...));
  return kind;
}

class ClassInfos {
public:
  ClassInfo of(const VxDbObject* obj) {
    // typeid looks at the object's dynamic class, which needs a real object: obj must not be null.
    const std::type_info* type = &typeid(*obj);
    // A linear search, as a drawing holds few distinct classes however many objects it has. The
    // info is returned by value, so a later growth of the vector leaves no caller with a dangling
    // reference.
    for (const auto& [known, info] : m_known)
      if (known == type) return info;
    ClassInfo info;
    info.kind = kindByCasts<VxDbLine, VxDbPolyline, VxDbCircle, VxDbArc, VxDbEllipse, VxDbSpline, VxDbSolid,
                            VxDbHatch, VxDbMText, VxDbRasterImage, VxDbBlockReference, VxDbUnderlayReference,
                            VxDbText, VxDbPoint, VxDb2dPolyline, VxDb3dPolyline, VxDbRawEntity, VxDbRegion,
                            VxDbBlockTableRecord, VxDbRawObject>(obj);
    info.entity = VxDbEntity::cast(obj) != nullptr;
    info.tableOrRecord = VxDbSymbolTable::cast(obj) || VxDbSymbolTableRecord::cast(obj);
    info.dictionary = VxDbDictionary::cast(obj) != nullptr;
    m_known.emplace_back(type, info);
    return info;
  }

private:
  std::vector<std::pair<const std::type_info*, ClassInfo>> m_known;
};

// An object seen through its class's info: the cast to T, or null when it is not one.
struct Classified {
  VxDbObject* obj;
  ClassInfo info;
  template <class T>
  T* to() const {
    // The static_cast rests wholly on the kind, so T must be one of the classes kindFor() lists.
    // For any other T, kindFor() gives kOther, which would match every unlisted object and cast it
    // to the wrong class.
    return info.kind == kindFor<T>() ? static_cast<T*>(obj) : nullptr;
  }
};

// About how many bytes an object takes in the file, enough that the text is seldom copied as
// it grows: a real's group takes some 24.
size_t sizeHint(const Classified& c) {
  // A polyline of 100 vertices is put at 400 + 3 * 24 * 100 = 7600 bytes: two coordinates and one
  // more real for each vertex. A wrong guess costs memory or a copy, never correctness.
  constexpr size_t kReal = 24;
  if (auto pl = c.to<VxDbPolyline>()) return 400 + 3 * kReal * pl->numVerts();
  if (auto ha = c.to<VxDbHatch>()) {
    size_t reals = 0;
    for (int i = 0; i < ha->numLoops(); ++i)
      reals += 3 * ha->loopAt(i).vertices.size() + 8 * ha->loopAt(i).edges.size();
    return 600 + kReal * reals;
  }
  return 400;
}

bool zNormal(const VxGeVector3d& n) {
  // An exact comparison on purpose: (0, 0, 1) is the extrusion DXF assumes when group 210 is
  // absent, so a normal that differs even slightly must still be written.
  return n.x == 0 && n.y == 0 && n.z == 1;
}

// Works in two passes. run() first walks all objects to hand out handles, count those to be given
// later and gather reactors; then the sections are written in file order. The first pass is needed
// because the file refers forward: the header states the handle seed, and tables name layouts and
// placeholders that come in the last section. A Writer serves a single run.
class Writer {
public:
  // The writer's own handles follow the highest handle in use, so that writing what was
  // read gives the same file.
  explicit Writer(VxDbDatabase* db) : m_db(db), m_ids(db->allObjectIds()), o(firstFreeHandle(m_ids)) {}
  // Erased objects don't count, as they are not written. With live handles 3 and 0x2A and an
  // erased 0x50 the result is 0x2B; with no live objects it is 1.
  static VxDbHandle firstFreeHandle(const std::vector<VxDbObjectId>& ids) {
    VxDbHandle top = 0;
    for (VxDbObjectId id : ids)
      if (!id.isErased()) top = std::max(top, id.handle());
    return top + 1;
  }
  std::string run();

private:
  VxDbDatabase* m_db;
  // Every object of the drawing, in handle order; the writer adds none.
  const std::vector<VxDbObjectId> m_ids;
  Out o;
  ClassInfos m_classes;
  VxDxfUnderlayUse m_underlays;
  // Handles the writer adds: tables it synthesises, layouts, placeholders, reactors.
  VxDbHandle hVport = 0, hVportActive = 0, hView = 0, hUcs = 0, hAppid = 0, hAppAcad = 0, hAppTransp = 0,
             hAppVexo = 0, hDimstyle = 0, hDimStandard = 0, hLayoutDict = 0, hLayoutModel = 0,
             hLayoutPaper = 0, hGroupDict = 0, hPlotDict = 0, hPlotNormal = 0;
  // Block record handle to the handles of its BLOCK and ENDBLK entities. run() fills both maps for
  // the block records that are not erased, and blocks() looks them up.
  std::unordered_map<VxDbHandle, VxDbHandle> m_blockBegin, m_blockEnd;
  std::unordered_map<VxDbHandle, VxDbHandle> m_imageReactor;             // image -> synthesised reactor
  std::unordered_map<VxDbHandle, std::vector<VxDbHandle>> m_reactorsOf;  // object -> reactor owners
  // Handles given out while entities are written: region rings beyond their region's own,
  // polyline vertices and the records that follow kept entities.
  size_t m_lateHandles = 0;
  // Kept records of the tables the writer makes, by table.
  std::unordered_map<std::string, std::vector<const VxDbRawObject*>> m_rawRecords;
  // About how long the file will be.
  size_t m_sizeHint = 1 << 16;
  // The last true colour written and its index colour (-1 before the first).
  uint32_t m_lastTrueColor = 0;
  // The -1 is needed because the starting m_lastTrueColor, 0, is itself a possible colour: without
  // it a first entity of true colour 0 would take an index that was never worked out.
  int m_lastColorIndex = -1;

  void header();
  void classes();
  void tables();
  void blocks();
  void entities(VxDbObjectId block, bool paper);
  void entity(VxDbEntity* e, VxDbHandle owner, bool paper);
  void objects();
  void object(VxDbObject* obj);
  void common(const char* type, const VxDbObject* obj, VxDbHandle owner);
  void entityCommon(const char* type, const VxDbEntity* e, VxDbHandle owner, bool paper);
  // Layer, linetype, colour, lineweight, linetype scale, visibility and transparency.
  void properties(const VxDbEntity* e);
  void tableHead(const char* name, VxDbHandle h, int count, const char* sub = nullptr);
  void recordHead(const char* type, const VxDbObject* rec, VxDbHandle owner, const char* sub);
  // One table of the database: its head, each record's head and body, its end.
  template <class Table, class Record, class Body>
  void symbolTable(const char* type, VxDbObjectId tableId, const char* sub, Body body);
  void layout(VxDbHandle h, const char* name, int order, VxDbHandle block);
  void hatchBody(const VxDbHatch* hatch);
  void regionAsPolylines(const VxDbRegion* r, VxDbHandle owner, bool paper);
  void raw(const VxDbRawRecord& r, VxDbHandle handle, VxDbHandle owner, const VxDbEntity* edited = nullptr);
  // The kept records of a table the writer makes, owned by the table written.
  int rawRecordCount(const char* table) const;
  void rawRecords(const char* table, VxDbHandle tableHandle);
  void vertexHead(const char* sub, const VxDbEntity* owner, bool paper);
  VxDbHandle ownerOf(const VxDbObject* obj) { return obj->ownerId().handle(); }
  // True when the object is written to the file (so a reference to it may be).
  bool isWritten(VxDbObjectId id) const;
  // The reactor handle an image writes: its own reactor when that is in the drawing and owned
  // by the image, else one the writer makes.
  VxDbHandle imageReactor(const VxDbRasterImage* im) {
    // The image's own reactor counts only if the image also owns it; one owned by another image
    // would tie the two together. Otherwise the first call makes a handle and later calls return
    // the same one. run() makes that first call before the header is written, so the handle is
    // already below $HANDSEED when the entities ask for it.
    auto own = get<VxDbRasterImageDefReactor>(im->reactorId());
    if (own && !own->isErased() && own->ownerId() == im->objectId()) return own->handle();
    auto made = m_imageReactor.find(im->handle());
    if (made != m_imageReactor.end()) return made->second;
    return m_imageReactor[im->handle()] = o.newHandle();
  }
  // Who reacts to each object: the dictionary that owns it, then its persistent reactors, and
  // for an image definition the reactors of the images that use it.
  void collectReactors(const std::vector<VxDbObjectId>& ids);
};

// Follows the rules by which objects() picks what to write: the object is present, not erased,
// belongs to this database and has an owner that is not erased. Tables and the named objects
// dictionary are let through without an owner, since they are the roots. The owner's own owner is
// not looked at.
bool Writer::isWritten(VxDbObjectId id) const {
  VxDbStub* s = id.stub();
  const VxDbObject* obj = s && s->object ? s->object.get() : nullptr;
  if (!obj || obj->isErased() || s->database != m_db) return false;
  if (VxDbSymbolTable::cast(obj) || id == m_db->namedObjectsDictionaryId()) return true;
  return !obj->ownerId().isNull() && !obj->ownerId().isErased();
}

void Writer::collectReactors(const std::vector<VxDbObjectId>& ids) {
  auto add = [&](VxDbHandle object, VxDbHandle reactor) { m_reactorsOf[object].push_back(reactor); };
  for (VxDbObjectId id : ids) {
    VxDbObject* obj = id.stub()->object.get();
    if (obj->isErased()) continue;
    const ClassInfo info = m_classes.of(obj);
    const VxDbObject* owner = obj->ownerId().stub() ? obj->ownerId().stub()->object.get() : nullptr;
    // Entities and kept raw objects get no entry for their owning dictionary. raw() copies the
    // groups of a kept object as they were read and never consults m_reactorsOf.
    if (!info.entity && info.kind != Kind::kRawObject && owner && m_classes.of(owner).dictionary)
      add(id.handle(), obj->ownerId().handle());
    for (VxDbObjectId reactor : obj->persistentReactors())
      if (isWritten(reactor)) add(id.handle(), reactor.handle());
  }
  // A second pass, so that the image reactors of a definition come after its dictionary and
  // persistent reactors whatever the handle order. An image or definition that isn't written adds
  // nothing, as its handle would lead nowhere.
  for (VxDbObjectId id : ids) {
    VxDbObject* obj = id.stub()->object.get();
    auto im = obj ? Classified{obj, m_classes.of(obj)}.to<VxDbRasterImage>() : nullptr;
    if (im && isWritten(id) && isWritten(im->imageDefId())) add(im->imageDefId().handle(), imageReactor(im));
  }
  // Each reactor once, where it came first.
  for (auto& [object, list] : m_reactorsOf) {
    std::unordered_set<VxDbHandle> seen;
    // insert() reports false for a handle met before, which removes the repeat: A, B, A becomes A,
    // B. A repeat arises when the owning dictionary is also among the persistent reactors.
    std::erase_if(list, [&](VxDbHandle h) { return !seen.insert(h).second; });
  }
}

// The order is fixed by the format: type, handle, reactors, extension dictionary, owner. Group 330
// serves for reactors and owner alike, and the braces of the 102 groups are what tells them apart,
// so the owner must stay outside them.
void Writer::common(const char* type, const VxDbObject* obj, VxDbHandle owner) {
  o.str(0, type);
  o.h(5, obj->handle());
  auto r = m_reactorsOf.find(obj->handle());
  if (r != m_reactorsOf.end()) {
    // The braces are written only for an object that has reactors, so no empty group appears.
    o.str(102, "{ACAD_REACTORS");
    for (VxDbHandle h : r->second) o.h(330, h);
    o.str(102, "}");
  }
  if (!obj->extensionDictionary().isNull() && !obj->extensionDictionary().isErased()) {
    o.str(102, "{ACAD_XDICTIONARY");
    o.h(360, obj->extensionDictionary().handle());
    o.str(102, "}");
  }
  o.h(330, owner);
}

void Writer::entityCommon(const char* type, const VxDbEntity* e, VxDbHandle owner, bool paper) {
  common(type, e, owner);
  o.str(100, "AcDbEntity");
  // Group 67 marks an entity of paper space; without it readers take the entity as being in model
  // space.
  if (paper) o.i(67, 1);
  properties(e);
}

// Values equal to the DXF defaults are left out: linetype and colour by layer, lineweight by
// layer, scale 1, visible. raw() also calls this for edited kept entities, and its isProperty list
// must name the same group codes, or an old value would survive beside the new one.
void Writer::properties(const VxDbEntity* e) {
  o.text(8, e->layer());
  VxString lt = e->linetype();
  if (lt.compareNoCase(u"ByLayer") != 0) o.text(6, lt);
  VxCmColor c = e->color();
  if (c.isByColor()) {
    // The nearest index colour is a search of the palette: kept for the last true colour, which
    // the next entity mostly shares.
    if (c.trueColor() != m_lastTrueColor || m_lastColorIndex < 0)
      m_lastTrueColor = c.trueColor(), m_lastColorIndex = c.colorIndex();
    // A true colour is written twice: the nearest index in 62 for readers that know only the
    // palette, and the exact value in 420.
    o.i(62, m_lastColorIndex);
    o.i(420, c.trueColor());
  } else if (!c.isByLayer()) {
    o.i(62, c.colorIndex());
  }
  if (e->lineWeight() != VxDb::kLnWtByLayer) o.i(370, e->lineWeight());
  if (e->linetypeScale() != 1.0) o.d(48, e->linetypeScale());
  if (e->visibility() == VxDb::kInvisible) o.i(60, 1);
  if (!e->transparency().isByLayer()) o.i(440, e->transparency().serializeOut());
}

// The table's owner is 0, as tables hang from nothing. The count must cover the records made by
// the writer plus the kept ones that follow. sub is an extra subclass marker, which DIMSTYLE alone
// passes.
void Writer::tableHead(const char* name, VxDbHandle h, int count, const char* sub) {
  o.str(0, "TABLE");
  o.str(2, name);
  o.h(5, h);
  o.h(330, 0);
  o.str(100, "AcDbSymbolTable");
  o.i(70, count);
  if (sub) o.str(100, sub);
}

void Writer::recordHead(const char* type, const VxDbObject* rec, VxDbHandle owner, const char* sub) {
  common(type, rec, owner);
  o.str(100, "AcDbSymbolTableRecord");
  o.str(100, sub);
}

template <class Table, class Record, class Body>
void Writer::symbolTable(const char* type, VxDbObjectId tableId, const char* sub, Body body) {
  auto table = get<Table>(tableId);
  std::vector<VxDbObjectId> ids = table ? table->recordIds() : std::vector<VxDbObjectId>();
  tableHead(type, tableId.handle(), static_cast<int>(ids.size()));
  for (VxDbObjectId id : ids) {
    auto rec = get<Record>(id);
    recordHead(type, rec, tableId.handle(), sub);
    body(id, rec);
  }
  o.str(0, "ENDTAB");
}

void Writer::header() {
  o.str(0, "SECTION");
  o.str(2, "HEADER");
  o.str(9, "$ACADVER");
  // AC1027 is the 2013 format. From the 2007 format on, strings in a DXF file are UTF-8, which is
  // what vxdxfSafeText() yields, whatever the code page named below says.
  o.str(1, "AC1027");
  o.str(9, "$DWGCODEPAGE");
  o.str(3, "ANSI_1252");
  o.str(9, "$INSBASE");
  o.p(10, VxGePoint3d());
  // Drawing units: inches, the host's unit (a PDF import lands in them), so other programs
  // need not guess the scale.
  o.str(9, "$INSUNITS");
  o.i(70, 1);
  o.str(9, "$CLAYER");
  auto cl = get<VxDbLayerTableRecord>(m_db->clayer());
  // A current layer that can't be found falls back to layer "0", and a current text style to
  // "Standard", the names DXF readers expect in any drawing.
  o.text(8, cl ? cl->getName() : VxString(u"0"));
  o.str(9, "$TEXTSTYLE");
  auto ts = get<VxDbTextStyleTableRecord>(m_db->textstyle());
  o.text(7, ts ? ts->getName() : VxString(u"Standard"));
  o.str(9, "$HANDSEED");
  // Above every handle written, including the rings of regions handed out while writing.
  o.h(5, o.next + m_lateHandles);
  o.str(0, "ENDSEC");
}

void Writer::classes() {
  struct Cls {
    const char* name;
    const char* cpp;
    const char* app;
    int flags;
  };
  static const Cls list[] = {
      {"ACDBDICTIONARYWDFLT", "AcDbDictionaryWithDefault", "ObjectDBX Classes", 0},
      {"ACDBPLACEHOLDER", "AcDbPlaceHolder", "ObjectDBX Classes", 0},
      {"LAYOUT", "AcDbLayout", "ObjectDBX Classes", 0},
      {"SORTENTSTABLE", "AcDbSortentsTable", "ObjectDBX Classes", 0},
      {"IMAGE", "AcDbRasterImage", "ISM", 2175},
      {"IMAGEDEF", "AcDbRasterImageDef", "ISM", 0},
      {"IMAGEDEF_REACTOR", "AcDbRasterImageDefReactor", "ISM", 1},
      {"PDFDEFINITION", "AcDbPdfDefinition", "ObjectDBX Classes", 1153},
      {"PDFUNDERLAY", "AcDbPdfReference", "ObjectDBX Classes", 4095},
      {"TVQDEFINITION", "VxDbTvqDefinition", "Vexo", 1153},
      {"TVQUNDERLAY", "VxDbTvqReference", "Vexo", 4095},
  };
  o.str(0, "SECTION");
  o.str(2, "CLASSES");
  bool tvq = m_underlays.tvq;
  for (const Cls& c : list) {
    // The two classes of the application "Vexo" are declared only when the drawing uses such
    // underlays.
    if (!tvq && std::string_view(c.app) == "Vexo") continue;
    o.str(0, "CLASS");
    o.str(1, c.name);
    o.str(2, c.cpp);
    o.str(3, c.app);
    o.i(90, c.flags);
    o.i(91, 0);
    o.i(280, 0);
    // Group 281 tells whether the class is an entity: 1 for the three that are placed in a space,
    // 0 for those living in the OBJECTS section.
    o.i(281, std::string_view(c.name) == "IMAGE" || std::string_view(c.name) == "PDFUNDERLAY" ||
                     std::string_view(c.name) == "TVQUNDERLAY"
                 ? 1
                 : 0);
  }
  // The classes of the file read, for the records kept from it.
  for (const VxDbRawRecord& c : m_db->fileClasses()) {
    auto name =
        std::find_if(c.groups.begin(), c.groups.end(), [](const VxDbRawGroup& g) { return g.code == 1; });
    // A class already declared from the list above is not declared a second time, and a kept class
    // without a name in group 1 is dropped. The rest are copied group by group, so that the kept
    // records which rely on them still have their declaration.
    if (name == c.groups.end() || std::any_of(std::begin(list), std::end(list),
                                              [&](const Cls& own) { return name->value == own.name; }))
      continue;
    o.str(0, "CLASS");
    for (const VxDbRawGroup& g : c.groups) o.str(g.code, g.value);
  }
  o.str(0, "ENDSEC");
}

void Writer::tables() {
  o.str(0, "SECTION");
  o.str(2, "TABLES");
  // VPORT with the active viewport.
  tableHead("VPORT", hVport, 1);
  o.str(0, "VPORT");
  o.h(5, hVportActive);
  o.h(330, hVport);
  o.str(100, "AcDbSymbolTableRecord");
  o.str(100, "AcDbViewportTableRecord");
  o.str(2, "*Active");
  o.i(70, 0);
  o.p2(10, {0, 0}), o.p2(11, {1, 1}), o.p2(12, {0, 0});
  o.d(40, 10), o.d(41, 1.5);
  o.str(0, "ENDTAB");

  symbolTable<VxDbLinetypeTable, VxDbLinetypeTableRecord>(
      "LTYPE", m_db->linetypeTableId(), "AcDbLinetypeTableRecord",
      [&](VxDbObjectId, const VxDbLinetypeTableRecord* lt) {
        o.text(2, lt->getName());
        o.i(70, 0);
        o.text(3, lt->comments());
        // 65 is the character code of 'A', the one alignment DXF defines for linetypes.
        o.i(72, 65);
        o.i(73, lt->numDashes());
        o.d(40, lt->patternLength());
        // The number of 49 groups must match the count in group 73 above, so both come from
        // numDashes().
        for (int k = 0; k < lt->numDashes(); ++k) o.d(49, lt->dashLengthAt(k)), o.i(74, 0);
      });

  symbolTable<VxDbLayerTable, VxDbLayerTableRecord>(
      "LAYER", m_db->layerTableId(), "AcDbLayerTableRecord",
      [&](VxDbObjectId, const VxDbLayerTableRecord* l) {
        o.text(2, l->getName());
        // Bits add up: 1 for frozen, 4 for locked, so a layer that is both gets 5.
        o.i(70, (l->isFrozen() ? 1 : 0) | (l->isLocked() ? 4 : 0));
        int ci = l->color().colorIndex();
        // DXF has no flag for a layer that is off; the sign of the colour says it. Colour 7 is
        // written as 7 when on and as -7 when off.
        o.i(62, l->isOff() ? -ci : ci);
        if (l->color().isByColor()) o.i(420, l->color().trueColor());
        auto lt = get<VxDbLinetypeTableRecord>(l->linetypeObjectId());
        o.text(6, lt ? lt->getName() : VxString(u"Continuous"));
        o.i(290, l->isPlottable() ? 1 : 0);
        o.i(370, l->lineWeight());
        o.h(390, hPlotNormal);
        if (!l->transparency().isSolid()) {
          // A layer has no group of its own for transparency, so it travels as extended data under
          // an application name, which the APPID table below registers.
          o.str(1001, "AcCmTransparency");
          o.i(1071, l->transparency().serializeOut());
        }
      });

  symbolTable<VxDbTextStyleTable, VxDbTextStyleTableRecord>(
      "STYLE", m_db->textStyleTableId(), "AcDbTextStyleTableRecord",
      [&](VxDbObjectId, const VxDbTextStyleTableRecord* s) {
        o.text(2, s->getName());
        o.i(70, (s->isShapeFile() ? 1 : 0) | (s->isVertical() ? 4 : 0));
        o.d(40, s->textSize());
        o.d(41, s->xScale());
        o.d(50, s->obliquingAngle() * kRad);
        o.i(71, s->flagBits());
        o.d(42, s->priorSize());
        o.text(3, s->fileName());
        o.text(4, s->bigFontFileName());
        VxString face;
        bool bold = false, italic = false;
        int charset = 0, pitch = 0, family = 0;
        static_cast<void>(s->font(face, bold, italic, charset, pitch, family));  // cannot fail
        if (!face.isEmpty()) {
          o.str(1001, "ACAD");
          o.text(1000, face);
          // Packs the font traits into one number: bold and italic in the top byte, the character
          // set in the second lowest byte, pitch and family in the lowest. Bold with character set
          // 0, pitch 2 and family 32 gives 0x1000022, or 16777250.
          o.i(1071, (bold ? 0x1000000 : 0) | (italic ? 0x2000000 : 0) | ((charset & 0xFF) << 8) |
                        ((pitch | family) & 0xFF));
        }
      });

  tableHead("VIEW", hView, rawRecordCount("VIEW"));
  rawRecords("VIEW", hView);
  o.str(0, "ENDTAB");
  tableHead("UCS", hUcs, rawRecordCount("UCS"));
  rawRecords("UCS", hUcs);
  o.str(0, "ENDTAB");

  bool vexoApp = hAppVexo != 0;
  // Two application names are always registered, the third when hAppVexo was given a handle. The
  // count and the skip in the loop below rest on the same test and must change together.
  tableHead("APPID", hAppid, (vexoApp ? 3 : 2) + rawRecordCount("APPID"));
  for (auto [h, name] : {std::pair{hAppAcad, "ACAD"}, std::pair{hAppTransp, "AcCmTransparency"},
                         std::pair{hAppVexo, kVxDxfUnderlayApp}}) {
    if (h == hAppVexo && !vexoApp) continue;
    o.str(0, "APPID");
    o.h(5, h);
    o.h(330, hAppid);
    o.str(100, "AcDbSymbolTableRecord");
    o.str(100, "AcDbRegAppTableRecord");
    o.str(2, name);
    o.i(70, 0);
  }
  rawRecords("APPID", hAppid);
  o.str(0, "ENDTAB");

  tableHead("DIMSTYLE", hDimstyle, 1 + rawRecordCount("DIMSTYLE"), "AcDbDimStyleTable");
  o.i(71, 0);
  o.str(0, "DIMSTYLE");
  // DIMSTYLE records carry their handle in group 105, not 5. Kept records have this covered by
  // their own handleCode.
  o.h(105, hDimStandard);
  o.h(330, hDimstyle);
  o.str(100, "AcDbSymbolTableRecord");
  o.str(100, "AcDbDimStyleTableRecord");
  o.str(2, "Standard");
  o.i(70, 0);
  rawRecords("DIMSTYLE", hDimstyle);
  o.str(0, "ENDTAB");

  symbolTable<VxDbBlockTable, VxDbBlockTableRecord>("BLOCK_RECORD", m_db->blockTableId(),
                                                    "AcDbBlockTableRecord",
                                                    [&](VxDbObjectId id, const VxDbBlockTableRecord* b) {
                                                      o.text(2, b->getName());
                                                      // Ties the two spaces to the layouts that layout()
                                                      // writes later; the layout's last 330 group points
                                                      // back at the block record. Ordinary blocks have no
                                                      // layout and get 0.
                                                      if (id == m_db->modelSpaceId())
                                                        o.h(340, hLayoutModel);
                                                      else if (id == m_db->paperSpaceId())
                                                        o.h(340, hLayoutPaper);
                                                      else
                                                        o.h(340, 0);
                                                      o.i(70, 0);
                                                      o.i(280, 1);
                                                      o.i(281, 0);
                                                    });
  o.str(0, "ENDSEC");
}

void Writer::blocks() {
  o.str(0, "SECTION");
  o.str(2, "BLOCKS");
  auto blocks = get<VxDbBlockTable>(m_db->blockTableId());
  // Every block record gets its BLOCK and ENDBLK pair, the two spaces included; for these the pair
  // stays empty and the entities come later. The handles must be those run() set aside, as the
  // seed in the header was computed from them.
  for (VxDbObjectId id : blocks ? blocks->recordIds() : std::vector<VxDbObjectId>()) {
    auto b = get<VxDbBlockTableRecord>(id);
    bool paper = id == m_db->paperSpaceId();
    o.str(0, "BLOCK");
    o.h(5, m_blockBegin[id.handle()]);
    o.h(330, id.handle());
    o.str(100, "AcDbEntity");
    if (paper) o.i(67, 1);
    o.str(8, "0");
    o.str(100, "AcDbBlockBegin");
    o.text(2, b->getName());
    o.i(70, b->isAnonymous() ? 1 : 0);
    o.p(10, b->origin());
    o.text(3, b->getName());
    o.str(1, "");
    if (!b->comments().isEmpty()) o.text(4, b->comments());
    // Model and paper space keep their entities in the ENTITIES section.
    if (id != m_db->modelSpaceId() && id != m_db->paperSpaceId()) entities(id, false);
    o.str(0, "ENDBLK");
    o.h(5, m_blockEnd[id.handle()]);
    o.h(330, id.handle());
    o.str(100, "AcDbEntity");
    if (paper) o.i(67, 1);
    o.str(8, "0");
    o.str(100, "AcDbBlockEnd");
  }
  o.str(0, "ENDSEC");
}

// An id that leads to no block record writes nothing, so the ENTITIES section also works for a
// drawing without paper space.
void Writer::entities(VxDbObjectId block, bool paper) {
  auto b = get<VxDbBlockTableRecord>(block);
  if (!b) return;
  for (VxDbObjectId id : b->entityIds()) {
    auto e = get<VxDbEntity>(id);
    if (e) entity(e, block.handle(), paper);
  }
}

void Writer::regionAsPolylines(const VxDbRegion* r, VxDbHandle owner, bool paper) {
  // Regions have no ACIS body here: their rings are written as closed polylines.
  std::vector<std::unique_ptr<VxDbEntity>> rings;
  static_cast<void>(r->explode(rings));  // an empty region has no rings to write
  for (size_t k = 0; k < rings.size(); ++k) {
    // The cast holds as long as VxDbRegion::explode() yields nothing but VxDbPolyline objects.
    auto pl = static_cast<const VxDbPolyline*>(rings[k].get());
    o.str(0, "LWPOLYLINE");
    // The first ring keeps the region's handle, so references to the region, such as a draw order,
    // still find an entity. An area with two holes gives three rings: one under the region's
    // handle and two under new ones. run() sets aside one handle per ring, which is one more than
    // needed here.
    o.h(5, k == 0 ? r->handle() : o.newHandle());
    o.h(330, owner);
    o.str(100, "AcDbEntity");
    if (paper) o.i(67, 1);
    // The rings made by explode() aren't in the drawing, so layer and colour are taken from the
    // region itself.
    o.text(8, r->layer());
    if (!r->color().isByLayer()) o.i(62, r->color().colorIndex());
    o.str(100, "AcDbPolyline");
    o.i(90, pl->numVerts());
    o.i(70, 1);
    o.d(38, pl->elevation());
    for (const auto& v : pl->vertices()) o.p2(10, v.point);
    if (!zNormal(pl->normal())) o.v(210, pl->normal());
  }
}

// Writes a kept record back in its own group order, with the handle and owner of today instead of
// those read. If edited is given, the common properties come from that entity. For 100 AcDbEntity,
// 8, 62, 100 AcDbLine, 10 the group 8 triggers properties(), the 62 is dropped, and the rest is
// copied.
void Writer::raw(const VxDbRawRecord& r, VxDbHandle handle, VxDbHandle owner, const VxDbEntity* edited) {
  o.str(0, r.type);
  o.h(r.handleCode, handle);
  // An entity whose common properties were changed has them written afresh, in the place of
  // the ones read (in its AcDbEntity part).
  bool inEntity = false, written = false;
  auto isProperty = [](int code) {
    return code == 8 || code == 6 || code == 62 || code == 420 || code == 370 || code == 48 || code == 60 ||
           code == 440;
  };
  // Runs one step past the last group, so that an owner whose place is at the very end is written
  // too.
  for (size_t k = 0; k <= r.groups.size(); ++k) {
    if (k == r.ownerAt) o.h(330, owner);
    if (k == r.groups.size()) break;
    const VxDbRawGroup& g = r.groups[k];
    if (edited && g.code == 100) {
      // The AcDbEntity part ends without having held any property group, so the new values go in
      // here, before the next subclass marker.
      if (inEntity && !written) properties(edited), written = true;
      // Outside the AcDbEntity part the same codes may mean something else in a subclass, so they
      // are dropped only while this is true.
      inEntity = g.value == "AcDbEntity";
    } else if (edited && inEntity && isProperty(g.code)) {
      if (!written) properties(edited), written = true;
      continue;
    }
    o.str(g.code, g.value);
  }
  // Covers a record whose last part is AcDbEntity. inEntity is set only when edited is given, so
  // the pointer is not null here.
  if (inEntity && !written) properties(edited);
}

int Writer::rawRecordCount(const char* table) const {
  auto it = m_rawRecords.find(table);
  return it == m_rawRecords.end() ? 0 : static_cast<int>(it->second.size());
}

void Writer::rawRecords(const char* table, VxDbHandle tableHandle) {
  auto it = m_rawRecords.find(table);
  if (it == m_rawRecords.end()) return;
  for (const VxDbRawObject* rec : it->second) {
    // A copy, because the owner's place may have to be changed: a record that had none gets its
    // owner first, right after the handle. The owner is the table just written, whose handle is
    // new in this file.
    VxDbRawRecord r = rec->record();
    if (r.ownerAt == VxDbRawRecord::kNoOwner) r.ownerAt = 0;
    raw(r, rec->handle(), tableHandle);
  }
}

// Begins a VERTEX or SEQEND. Each takes a new handle while the body is being written, so run()
// must have counted one per vertex and one for the SEQEND. The owner is the polyline, not the
// block.
void Writer::vertexHead(const char* type, const VxDbEntity* owner, bool paper) {
  o.str(0, type);
  o.h(5, o.newHandle());
  o.h(330, owner->handle());
  o.str(100, "AcDbEntity");
  if (paper) o.i(67, 1);
  o.text(8, owner->layer());
}

// Dispatches on the class kind. The kinds exclude one another, so the order of the branches
// doesn't change the result. An entity of kind kOther matches none of them and writes nothing.
void Writer::entity(VxDbEntity* e, VxDbHandle owner, bool paper) {
  const Classified cls{e, m_classes.of(e)};
  if (auto l = cls.to<VxDbLine>()) {
    entityCommon("LINE", e, owner, paper);
    o.str(100, "AcDbLine");
    if (l->thickness() != 0) o.d(39, l->thickness());
    // Line end points are in world coordinates even when a normal is given, unlike the centres of
    // circles and arcs below.
    o.p(10, l->startPoint()), o.p(11, l->endPoint());
    if (!zNormal(l->normal())) o.v(210, l->normal());
  } else if (auto pl = cls.to<VxDbPolyline>()) {
    entityCommon("LWPOLYLINE", e, owner, paper);
    o.str(100, "AcDbPolyline");
    o.i(90, pl->numVerts());
    o.i(70, pl->isClosed() ? 1 : 0);
    double cw = 0;
    bool constant = pl->getConstantWidth(cw) == Vexo::eOk;
    if (constant && cw != 0) o.d(43, cw);
    if (pl->elevation() != 0) o.d(38, pl->elevation());
    if (pl->thickness() != 0) o.d(39, pl->thickness());
    for (const auto& v : pl->vertices()) {
      o.p2(10, v.point);
      // A negative width means "not set". With both unset the groups are left out; with one set
      // the other becomes 0, so a start of 2 and an end of -1 give 2 and 0.
      if (v.startWidth >= 0 || v.endWidth >= 0)
        o.d(40, std::max(v.startWidth, 0.0)), o.d(41, std::max(v.endWidth, 0.0));
      if (v.bulge != 0) o.d(42, v.bulge);
    }
    if (!zNormal(pl->normal())) o.v(210, pl->normal());
  } else if (auto c = cls.to<VxDbCircle>()) {
    entityCommon("CIRCLE", e, owner, paper);
    o.str(100, "AcDbCircle");
    if (c->thickness() != 0) o.d(39, c->thickness());
    // DXF wants the centre of a circle in the plane's own coordinate system, which the normal
    // defines; the database holds it in world coordinates. With the normal (0, 0, 1) the two are
    // the same.
    o.p(10, VxGeMatrix3d::worldToPlane(c->normal()) * c->center());
    o.d(40, c->radius());
    if (!zNormal(c->normal())) o.v(210, c->normal());
  } else if (auto a = cls.to<VxDbArc>()) {
    entityCommon("ARC", e, owner, paper);
    o.str(100, "AcDbCircle");
    if (a->thickness() != 0) o.d(39, a->thickness());
    o.p(10, VxGeMatrix3d::worldToPlane(a->normal()) * a->center());
    o.d(40, a->radius());
    if (!zNormal(a->normal())) o.v(210, a->normal());
    o.str(100, "AcDbArc");
    // Angles of an arc go out in degrees, whereas those of an ellipse below stay in radians.
    o.d(50, a->startAngle() * kRad);
    o.d(51, a->endAngle() * kRad);
  } else if (auto el = cls.to<VxDbEllipse>()) {
    entityCommon("ELLIPSE", e, owner, paper);
    o.str(100, "AcDbEllipse");
    o.p(10, el->center());
    o.v(11, el->majorAxis());
    o.v(210, el->normal());
    o.d(40, el->radiusRatio());
    o.d(41, el->startAngle());
    o.d(42, el->endAngle());
  } else if (auto sp = cls.to<VxDbSpline>()) {
    entityCommon("SPLINE", e, owner, paper);
    o.str(100, "AcDbSpline");
    // 1 is closed, 2 periodic, 4 rational: a closed rational spline gets 5. The rational bit and
    // the 41 groups further down follow the same test, so weights appear only when announced.
    o.i(70, (sp->isClosed() ? 1 : 0) | (sp->isPeriodic() ? 2 : 0) | (sp->isRational() ? 4 : 0));
    o.i(71, sp->degree());
    o.i(72, static_cast<long long>(sp->knots().size()));
    o.i(73, sp->numControlPoints());
    o.i(74, static_cast<long long>(sp->fitPoints().size()));
    // A tolerance that is zero or negative is replaced by 1e-10, so that a positive value is
    // written in each of the three groups.
    o.d(42, sp->knotTolerance() > 0 ? sp->knotTolerance() : 1e-10);
    o.d(43, sp->controlPointTolerance() > 0 ? sp->controlPointTolerance() : 1e-10);
    o.d(44, sp->fitTolerance() > 0 ? sp->fitTolerance() : 1e-10);
    for (double k : sp->knots()) o.d(40, k);
    if (sp->isRational())
      for (int k = 0; k < sp->numControlPoints(); ++k) o.d(41, sp->weightAt(k));
    for (int k = 0; k < sp->numControlPoints(); ++k) {
      VxGePoint3d p;
      static_cast<void>(sp->getControlPointAt(k, p));  // the index is in range
      o.p(10, p);
    }
    for (const auto& p : sp->fitPoints()) o.p(11, p);
  } else if (auto so = cls.to<VxDbSolid>()) {
    entityCommon("SOLID", e, owner, paper);
    o.str(100, "AcDbTrace");
    VxGeMatrix3d toPlane = VxGeMatrix3d::worldToPlane(so->normal());
    for (unsigned k = 0; k < 4; ++k) {
      VxGePoint3d p;
      static_cast<void>(so->getPointAt(k, p));  // the index is in range
      // The corners take the codes 10 to 13 in the database's own order, which for a DXF solid is
      // not the order around its outline: the third and fourth corners are crossed.
      o.p(10 + static_cast<int>(k), toPlane * p);
    }
    if (so->thickness() != 0) o.d(39, so->thickness());
    if (!zNormal(so->normal())) o.v(210, so->normal());
  } else if (auto ha = cls.to<VxDbHatch>()) {
    entityCommon("HATCH", e, owner, paper);
    hatchBody(ha);
  } else if (auto mt = cls.to<VxDbMText>()) {
    entityCommon("MTEXT", e, owner, paper);
    o.str(100, "AcDbMText");
    o.p(10, mt->location());
    o.d(40, mt->textHeight());
    o.d(41, mt->width());
    o.i(71, mt->attachment());
    o.i(72, 1);
    // Contents in chunks of 250 characters (group 3), the last in group 1, never split
    // inside a UTF-8 sequence.
    std::string text = vxdxfSafeText(mt->contents(), true);
    size_t pos = 0;
    // The limit is counted in bytes of UTF-8. 600 bytes give pieces of 250, 250 and 100; exactly
    // 250 bytes go into group 1 alone. If byte 250 is a continuation byte (10xxxxxx), the cut
    // moves back to the lead byte, which then opens the next piece.
    while (text.size() - pos > 250) {
      size_t cut = pos + 250;
      while (cut > pos && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
      o.str(3, std::string_view(text).substr(pos, cut - pos));
      pos = cut;
    }
    o.str(1, std::string_view(text).substr(pos));
    auto st = get<VxDbTextStyleTableRecord>(mt->textStyle());
    o.text(7, st ? st->getName() : VxString(u"Standard"));
    if (!zNormal(mt->normal())) o.v(210, mt->normal());
    o.v(11, mt->direction());
  } else if (auto im = cls.to<VxDbRasterImage>()) {
    entityCommon("IMAGE", e, owner, paper);
    o.str(100, "AcDbRasterImage");
    o.i(90, 0);
    VxGePoint3d origin;
    VxGeVector3d u, v;
    im->getOrientation(origin, u, v);
    VxGeVector2d size = im->imageSize();
    o.p(10, origin);
    // The file holds the step for one pixel, while u and v span the whole image: 10 units across
    // 200 pixels give a step of 0.05.
    o.v(11, u / size.x);
    o.v(12, v / size.y);
    o.p2(13, {size.x, size.y});
    o.h(340, im->imageDefId().handle());
    o.i(70, 7);
    o.i(280, 0);
    o.i(281, im->brightness());
    o.i(282, im->contrast());
    o.i(283, im->fade());
    o.h(360, imageReactor(im));
    o.i(71, 1);
    o.i(91, 2);
    // The clip boundary is given by two corners in pixels, with pixel centres at whole numbers, so
    // the image's edge lies half a pixel outside: for 200 by 100 pixels it runs from (-0.5, -0.5)
    // to (199.5, 99.5).
    o.p2(14, {-0.5, -0.5});
    o.p2(14, {size.x - 0.5, size.y - 0.5});
  } else if (auto br = cls.to<VxDbBlockReference>()) {
    auto b = get<VxDbBlockTableRecord>(br->blockTableRecord());
    // Checked before anything is written, since an INSERT refers to its block by name and there
    // would be none to give.
    if (!b) return;
    entityCommon("INSERT", e, owner, paper);
    o.str(100, "AcDbBlockReference");
    o.text(2, b->getName());
    o.p(10, VxGeMatrix3d::worldToPlane(br->normal()) * br->position());
    VxGeScale3d s = br->scaleFactors();
    o.d(41, s.sx), o.d(42, s.sy), o.d(43, s.sz);
    o.d(50, br->rotation() * kRad);
    if (!zNormal(br->normal())) o.v(210, br->normal());
  } else if (cls.to<VxDbUnderlayReference>()) {
    std::string type;
    VxDxfGroups groups;
    vxdxfUnderlayEntityGroups(e, type, groups);
    entityCommon(type.c_str(), e, owner, paper);
    // The values arrive as ready strings for str(), so they must already be in the file's encoding
    // and on one line.
    for (const auto& [code, value] : groups) o.str(code, value);
  } else if (auto tx = cls.to<VxDbText>()) {
    entityCommon("TEXT", e, owner, paper);
    o.str(100, "AcDbText");
    VxGeMatrix3d toPlane = VxGeMatrix3d::worldToPlane(tx->normal());
    if (tx->thickness() != 0) o.d(39, tx->thickness());
    o.p(10, toPlane * tx->position());
    o.d(40, tx->height());
    o.text(1, tx->textString());
    if (tx->rotation() != 0) o.d(50, tx->rotation() * kRad);
    if (tx->widthFactor() != 1) o.d(41, tx->widthFactor());
    if (tx->oblique() != 0) o.d(51, tx->oblique() * kRad);
    auto st = get<VxDbTextStyleTableRecord>(tx->textStyle());
    o.text(7, st ? st->getName() : VxString(u"Standard"));
    // 2 mirrors along X and 4 along Y; both together give 6. The group is left out when neither is
    // set.
    int gen = (tx->isMirroredInX() ? 2 : 0) | (tx->isMirroredInY() ? 4 : 0);
    if (gen) o.i(71, gen);
    if (tx->horizontalMode() != VxDbText::kLeft) o.i(72, tx->horizontalMode());
    // The alignment point counts only for text that isn't plain left and baseline, so it is
    // written when either mode differs from its default.
    if (tx->horizontalMode() != VxDbText::kLeft || tx->verticalMode() != VxDbText::kBaseline)
      o.p(11, toPlane * tx->alignmentPoint());
    if (!zNormal(tx->normal())) o.v(210, tx->normal());
    // The marker comes twice by the rules of DXF: the vertical mode, group 73, belongs to the
    // second AcDbText part.
    o.str(100, "AcDbText");
    if (tx->verticalMode() != VxDbText::kBaseline) o.i(73, tx->verticalMode());
  } else if (auto pt = cls.to<VxDbPoint>()) {
    entityCommon("POINT", e, owner, paper);
    o.str(100, "AcDbPoint");
    o.p(10, pt->position());
    if (pt->thickness() != 0) o.d(39, pt->thickness());
    if (!zNormal(pt->normal())) o.v(210, pt->normal());
    if (pt->ecsRotation() != 0) o.d(50, pt->ecsRotation() * kRad);
  } else if (auto p2 = cls.to<VxDb2dPolyline>()) {
    entityCommon("POLYLINE", e, owner, paper);
    o.str(100, "AcDb2dPolyline");
    o.i(66, 1);
    // The elevation travels as the z of a dummy point whose x and y are 0; the vertices are then
    // written with z 0.
    o.p(10, VxGePoint3d(0, 0, p2->elevation()));
    if (p2->thickness() != 0) o.d(39, p2->thickness());
    o.i(70, (p2->isClosed() ? 1 : 0) | p2->fitFlags() | (p2->hasLinetypeGeneration() ? 128 : 0));
    if (p2->defaultStartWidth() != 0) o.d(40, p2->defaultStartWidth());
    if (p2->defaultEndWidth() != 0) o.d(41, p2->defaultEndWidth());
    if (p2->curveType() != 0) o.i(75, p2->curveType());
    if (!zNormal(p2->normal())) o.v(210, p2->normal());
    for (const VxDb2dPolyline::Vertex& v : p2->vertices()) {
      vertexHead("VERTEX", e, paper);
      o.str(100, "AcDbVertex");
      o.str(100, "AcDb2dVertex");
      o.p(10, VxGePoint3d(v.point.x, v.point.y, 0));  // the elevation is the polyline's
      if (v.startWidth != 0) o.d(40, v.startWidth);
      if (v.endWidth != 0) o.d(41, v.endWidth);
      if (v.bulge != 0) o.d(42, v.bulge);
      o.i(70, v.flags);
    }
    vertexHead("SEQEND", e, paper);
  } else if (auto p3 = cls.to<VxDb3dPolyline>()) {
    entityCommon("POLYLINE", e, owner, paper);
    o.str(100, "AcDb3dPolyline");
    o.i(66, 1);
    o.p(10, VxGePoint3d());
    // 8 in group 70 is what tells a 3D polyline from a 2D one under the same POLYLINE name, and 32
    // marks its vertices to match.
    o.i(70, 8 | (p3->isClosed() ? 1 : 0));
    for (const VxGePoint3d& v : p3->vertices()) {
      vertexHead("VERTEX", e, paper);
      o.str(100, "AcDbVertex");
      o.str(100, "AcDb3dPolylineVertex");
      o.p(10, v);
      o.i(70, 32);
    }
    vertexHead("SEQEND", e, paper);
  } else if (auto re = cls.to<VxDbRawEntity>()) {
    raw(re->record(), re->handle(), owner, re->propertiesChanged() ? re : nullptr);
    // Follower records, which come after their entity in the file, get new handles and the entity
    // as their owner. run() counted them from followers().size().
    for (const VxDbRawRecord& f : re->followers()) raw(f, o.newHandle(), re->handle());
  } else if (auto rg = cls.to<VxDbRegion>()) {
    regionAsPolylines(rg, owner, paper);
  }
}

void Writer::hatchBody(const VxDbHatch* ha) {
  o.str(100, "AcDbHatch");
  o.p(10, VxGePoint3d(0, 0, ha->elevation()));
  o.v(210, ha->normal());
  o.text(2, ha->patternName());
  o.i(70, ha->isSolidFill() ? 1 : 0);
  o.i(71, 0);  // never associative: the boundary objects are not kept
  o.i(91, ha->numLoops());
  for (int i = 0; i < ha->numLoops(); ++i) {
    const VxDbHatch::Loop& l = ha->loopAt(i);
    o.i(92, l.type);
    if (l.isPolyline) {
      // Group 72 announces whether a bulge follows each vertex. When bulges is not empty it must
      // therefore be as long as vertices, as it is read with the same index.
      o.i(72, l.bulges.empty() ? 0 : 1);
      o.i(73, 1);
      o.i(93, static_cast<long long>(l.vertices.size()));
      for (size_t k = 0; k < l.vertices.size(); ++k) {
        o.p2(10, l.vertices[k]);
        if (!l.bulges.empty()) o.d(42, l.bulges[k]);
      }
    } else {
      o.i(93, static_cast<long long>(l.edges.size()));
      for (const VxDbHatchEdge& ed : l.edges) {
        o.i(72, ed.type);
        switch (ed.type) {
          case VxDbHatchEdge::kLine:
            o.p2(10, ed.start), o.p2(11, ed.end);
            break;
          case VxDbHatchEdge::kCirArc:
          case VxDbHatchEdge::kEllArc: {
            o.p2(10, ed.center);
            if (ed.type == VxDbHatchEdge::kCirArc)
              o.d(40, ed.radius);
            else
              o.p2(11, {ed.majorAxis.x, ed.majorAxis.y}), o.d(40, ed.ratio);
            // Clockwise edges store the angles of the mirrored, counterclockwise arc.
            double s = ed.startAngle * kRad, en = ed.endAngle * kRad;
            // Mirroring negates an angle, and 360 is added to it. A clockwise arc from 30 to 90
            // degrees is written as 330 to 270, with 0 in group 73.
            if (!ed.ccw) s = 360 - s, en = 360 - en;
            o.d(50, s), o.d(51, en);
            o.i(73, ed.ccw ? 1 : 0);
            break;
          }
          case VxDbHatchEdge::kSpline: {
            o.i(94, ed.degree);
            o.i(73, ed.rational ? 1 : 0);
            o.i(74, ed.periodic ? 1 : 0);
            o.i(95, static_cast<long long>(ed.knots.size()));
            o.i(96, static_cast<long long>(ed.controlPoints.size()));
            for (double k : ed.knots) o.d(40, k);
            for (size_t k = 0; k < ed.controlPoints.size(); ++k) {
              o.p2(10, ed.controlPoints[k]);
              // Weights missing at the end of the list count as 1, so every control point of a
              // rational edge has its 42 group.
              if (ed.rational) o.d(42, k < ed.weights.size() ? ed.weights[k] : 1.0);
            }
            // This 97 is the number of fit points of the edge; the 97 at the end of the loop is
            // the number of boundary objects. Same code, different level, and both are needed.
            o.i(97, 0);
            break;
          }
        }
      }
    }
    o.i(97, 0);
  }
  o.i(75, ha->hatchStyle());
  o.i(76, ha->patternType());
  if (!ha->isSolidFill()) {
    o.d(52, 0), o.d(41, 1), o.i(77, 0), o.i(78, 0);
  }
  o.i(98, 0);
}

void Writer::layout(VxDbHandle h, const char* name, int order, VxDbHandle block) {
  o.str(0, "LAYOUT");
  o.h(5, h);
  o.str(102, "{ACAD_REACTORS");
  o.h(330, hLayoutDict);
  o.str(102, "}");
  o.h(330, hLayoutDict);
  o.str(100, "AcDbPlotSettings");
  o.str(1, "");
  o.str(2, "none_device");
  o.str(4, "");
  o.str(6, "");
  o.d(40, 0), o.d(41, 0), o.d(42, 0), o.d(43, 0), o.d(44, 0), o.d(45, 0), o.d(46, 0), o.d(47, 0), o.d(48, 0),
      o.d(49, 0);
  o.d(140, 0), o.d(141, 0), o.d(142, 1), o.d(143, 1);
  o.i(70, 688), o.i(72, 0), o.i(73, 0), o.i(74, 5), o.str(7, ""), o.i(75, 16), o.i(76, 0), o.i(77, 2),
      o.i(78, 300);
  o.d(147, 1), o.d(148, 0), o.d(149, 0);
  o.str(100, "AcDbLayout");
  o.str(1, name);
  o.i(70, 1);
  o.i(71, order);
  o.p2(10, {0, 0}), o.p2(11, {12, 9});
  o.p(12, VxGePoint3d());
  // The lower corner is set at +1e20 and the upper at -1e20: an inverted box, the usual way to say
  // that the extents are empty.
  o.p(14, VxGePoint3d(1e20, 1e20, 1e20)), o.p(15, VxGePoint3d(-1e20, -1e20, -1e20));
  o.d(146, 0);
  o.p(13, VxGePoint3d());
  o.v(16, VxGeVector3d::kXAxis), o.v(17, VxGeVector3d::kYAxis);
  o.i(76, 0);
  // The second 330, inside the AcDbLayout part, names the block record of the space. The one
  // before AcDbPlotSettings is the owner.
  o.h(330, block);
}

void Writer::object(VxDbObject* obj) {
  if (obj->isErased()) return;
  if (auto d = VxDbDictionary::cast(obj)) {
    // The root dictionary is written with owner 0 and carries extra work: its standard entries
    // come before the drawing's own, and the objects behind those entries are written straight
    // after it.
    bool nod = obj->objectId() == m_db->namedObjectsDictionaryId();
    common("DICTIONARY", obj, nod ? 0 : ownerOf(obj));
    o.str(100, "AcDbDictionary");
    o.i(281, 1);
    auto entries = d->entries();
    if (nod) {
      // The standard entries of every drawing, unless the drawing has its own.
      for (auto [key, h] : {std::pair{"ACAD_GROUP", hGroupDict}, std::pair{"ACAD_LAYOUT", hLayoutDict},
                            std::pair{"ACAD_PLOTSTYLENAME", hPlotDict}})
        if (!d->has(VxString::fromUtf8(key))) o.str(3, key), o.h(350, h);
    }
    for (const auto& [key, id] : entries) {
      auto child = get<VxDbObject>(id);
      // An entry is written only if its object exists and isn't an entity; otherwise the key would
      // point at something that the OBJECTS section doesn't hold.
      if (!child || VxDbEntity::cast(child)) continue;
      // The draw order of a space goes under the key other programs read.
      o.text(3, key.compareNoCase(u"VEXO_SORTENTS") == 0 ? VxString(u"ACAD_SORTENTS") : key);
      o.h(350, id.handle());
    }
    if (nod) {
      for (auto [h, name] : {std::pair{hGroupDict, "ACAD_GROUP"}, std::pair{hLayoutDict, "ACAD_LAYOUT"}}) {
        if (d->has(VxString::fromUtf8(name))) continue;
        o.str(0, "DICTIONARY");
        o.h(5, h);
        o.h(330, obj->handle());
        o.str(100, "AcDbDictionary");
        o.i(281, 1);
        // The keys must match the names given to the two layout() calls below, as a layout is
        // found by its key.
        if (h == hLayoutDict)
          o.str(3, "Layout1"), o.h(350, hLayoutPaper), o.str(3, "Model"), o.h(350, hLayoutModel);
      }
      if (!d->has(u"ACAD_PLOTSTYLENAME")) {
        o.str(0, "ACDBDICTIONARYWDFLT");
        o.h(5, hPlotDict);
        o.h(330, obj->handle());
        o.str(100, "AcDbDictionary");
        o.i(281, 1);
        o.str(3, "Normal");
        o.h(350, hPlotNormal);
        o.str(100, "AcDbDictionaryWithDefault");
        o.h(340, hPlotNormal);
        o.str(0, "ACDBPLACEHOLDER");
        o.h(5, hPlotNormal);
        o.str(102, "{ACAD_REACTORS");
        o.h(330, hPlotDict);
        o.str(102, "}");
        o.h(330, hPlotDict);
      }
      layout(hLayoutModel, "Model", 0, m_db->modelSpaceId().handle());
      layout(hLayoutPaper, "Layout1", 1, m_db->paperSpaceId().handle());
    }
  } else if (auto def = VxDbRasterImageDef::cast(obj)) {
    common("IMAGEDEF", obj, ownerOf(obj));
    o.str(100, "AcDbRasterImageDef");
    o.i(90, 0);
    o.text(1, def->sourceFileName());
    VxGeVector2d size = def->size();
    o.p2(10, {size.x, size.y});
    // The size of one pixel, taken as if the image were one unit wide and high: 200 pixels give
    // 0.005. An image of size 0 gets 1, which avoids a division by zero.
    o.p2(11, {size.x > 0 ? 1.0 / size.x : 1.0, size.y > 0 ? 1.0 / size.y : 1.0});
    o.i(280, def->isLoaded() ? 1 : 0);
    o.i(281, 0);
  } else if (VxDbRasterImageDefReactor::cast(obj)) {
    common("IMAGEDEF_REACTOR", obj, ownerOf(obj));
    o.str(100, "AcDbRasterImageDefReactor");
    o.i(90, 2);
    o.h(330, ownerOf(obj));
  } else if (VxDbUnderlayDefinition::cast(obj)) {
    std::string type;
    VxDxfGroups groups;
    vxdxfUnderlayObjectGroups(obj, type, groups);
    common(type.c_str(), obj, ownerOf(obj));
    for (const auto& [code, value] : groups) o.str(code, value);
  } else if (auto ro = VxDbRawObject::cast(obj)) {
    raw(ro->record(), obj->handle(), ownerOf(obj));
  } else if (auto so = VxDbSortentsTable::cast(obj)) {
    common("SORTENTSTABLE", obj, ownerOf(obj));
    o.str(100, "AcDbSortentsTable");
    o.h(330, so->blockId().handle());
    for (const auto& [id, h] : so->sortHandles()) {
      // The pair 331 and 5 gives an entity and the handle it is sorted by. Pairs of erased
      // entities are left out whole, since half a pair would shift the ones after it.
      if (id.isErased()) continue;
      o.h(331, id.handle());
      o.h(5, h);
    }
  }
}

void Writer::objects() {
  o.str(0, "SECTION");
  o.str(2, "OBJECTS");
  // The named objects dictionary first, then every other non-entity, non-table object.
  if (auto nod = get<VxDbObject>(m_db->namedObjectsDictionaryId())) object(nod);
  for (VxDbObjectId id : m_ids) {
    VxDbObject* obj = id.stub()->object.get();
    if (id == m_db->namedObjectsDictionaryId()) continue;
    const ClassInfo info = m_classes.of(obj);
    // Entities and tables have been written in their own sections; a second copy here would repeat
    // their handles.
    if (info.entity || info.tableOrRecord) continue;
    // Objects that hang from nothing still in the drawing are left out.
    VxDbObjectId owner = obj->ownerId();
    if (owner.isNull() || owner.isErased()) continue;
    object(obj);
  }
  // Reactors of images that have none of their own.
  for (const auto& [image, reactor] : m_imageReactor) {
    o.str(0, "IMAGEDEF_REACTOR");
    o.h(5, reactor);
    o.h(330, image);
    o.str(100, "AcDbRasterImageDefReactor");
    o.i(90, 2);
    o.h(330, image);
  }
  o.str(0, "ENDSEC");
}

std::string Writer::run() {
  // These handles are drawn before anything is written, since the sections refer to one another in
  // both directions.
  for (VxDbHandle* h :
       {&hVport, &hVportActive, &hView, &hUcs, &hAppid, &hAppAcad, &hAppTransp, &hDimstyle, &hDimStandard,
        &hLayoutDict, &hLayoutModel, &hLayoutPaper, &hGroupDict, &hPlotDict, &hPlotNormal})
    *h = o.newHandle();
  m_underlays = vxdxfUnderlayUse(m_db);
  // Stays 0 when the drawing doesn't need the application name; tables() takes that as the sign to
  // leave the record out.
  if (m_underlays.app) hAppVexo = o.newHandle();
  // Handles of the BLOCK/ENDBLK pairs and of image reactors; who reacts to whom.
  const std::vector<VxDbObjectId>& ids = m_ids;
  for (VxDbObjectId id : ids) {
    VxDbObject* obj = id.stub()->object.get();
    if (obj->isErased()) continue;
    const Classified c{obj, m_classes.of(obj)};
    m_sizeHint += sizeHint(c);
    if (c.to<VxDbBlockTableRecord>()) {
      m_blockBegin[id.handle()] = o.newHandle();
      m_blockEnd[id.handle()] = o.newHandle();
    } else if (auto im = c.to<VxDbRasterImage>(); im && isWritten(id)) {
      imageReactor(im);
    } else if (auto rg = c.to<VxDbRegion>()) {
      // One handle for the outer ring of each area and one for each of its holes. Here and in the
      // polyline branches handles are merely counted; newHandle() gives them out when the entity
      // is written.
      for (const auto& a : rg->areas()) m_lateHandles += a.holes.size() + 1;
    } else if (auto p2 = c.to<VxDb2dPolyline>()) {
      m_lateHandles += p2->numVerts() + 1;
    } else if (auto p3 = c.to<VxDb3dPolyline>()) {
      m_lateHandles += p3->numVerts() + 1;
    } else if (auto re = c.to<VxDbRawEntity>()) {
      m_lateHandles += re->followers().size();
    } else if (auto ro = c.to<VxDbRawObject>(); ro && !ro->table().empty()) {
      // Kept table records are sorted by the table's name, so that tables() can add them to the
      // counts and then write them into the tables.
      m_rawRecords[ro->table()].push_back(ro);
    }
  }
  // Must follow the loop above, which has made the image reactors, and precede the writing, as
  // common() reads the result.
  collectReactors(ids);
  o.reserve(m_sizeHint);
  header();
  classes();
  tables();
  blocks();
  o.str(0, "SECTION");
  o.str(2, "ENTITIES");
  entities(m_db->modelSpaceId(), false);
  entities(m_db->paperSpaceId(), true);
  o.str(0, "ENDSEC");
  objects();
  o.str(0, "EOF");
  return o.take();
}

}  // namespace

// On failure out is left as it was. Paper space isn't checked here, since the writer copes without
// its entities.
Vexo::ErrorStatus vxdxfWriteString(VxDbDatabase* db, std::string& out) {
  if (!db || db->blockTableId().isNull() || db->modelSpaceId().isNull()) return Vexo::eInvalidInput;
  out = Writer(db).run();
  return Vexo::eOk;
}

// The whole text is built in memory before the disk is touched, so a drawing that can't be written
// leaves an existing file alone. error may be null and is set only on failure.
Vexo::ErrorStatus vxdxfWriteFile(VxDbDatabase* db, const VxString& path, VxString* error) {
  std::string text;
  Vexo::ErrorStatus es = vxdxfWriteString(db, text);
  if (es != Vexo::eOk) {
    if (error) *error = u"the drawing has no block table or model space";
    return es;
  }
  VxString reason;
  if (!PAL::FileSystem::replaceFile(path, text, &reason)) {
    if (error) *error = reason;
    return Vexo::eFileNotWritten;
  }
  // Only after the file has been replaced does the drawing take the new name; after a failed save
  // it keeps the old one.
  db->setOriginalFileName(path);
  return Vexo::eOk;
}

// The three unnamed arguments have no effect: the result is DXF in the one version header()
// states. A caller learns of a failure by the status alone, as no text of the reason is passed on.
Vexo::ErrorStatus VxDbDatabase::saveAs(const VxString& path, bool, int, const void*) {
  return vxdxfWriteFile(this, path);
}
