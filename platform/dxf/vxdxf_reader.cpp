// DXF reader: splits the text into group pairs, builds the objects of each section into a
// scratch database, resolves names and handles, and only then replaces the target's
// contents. Every count is checked against what the file still holds.
#include <algorithm>
#include <charconv>
#include <unordered_set>

#include "dxf/vxdxf_file.h"
#include "dxf/vxdxf_underlay.h"
#include "pal/pal_files.h"
#include "region/vxdb_region.h"

// Private access of the file layer to the containers of the database classes.
class VxDbFileAccess {
public:
  // Writes the member directly. The owner may be an id whose object has not been read yet;
  // finish() nulls it if that object never comes.
  static void setOwner(VxDbObject* o, VxDbObjectId owner) { o->m_owner = owner; }
  static void setExtDict(VxDbObject* o, VxDbObjectId d) { o->m_extDict = d; }
  // An empty list is stored as no vector at all. pruneReactors keeps to this by freeing the vector
  // when its last entry goes, so a non-null pointer here means at least one reactor.
  static void setReactors(VxDbObject* o, std::vector<VxDbObjectId> ids) {
    o->m_persistentReactors =
        ids.empty() ? nullptr : std::make_unique<std::vector<VxDbObjectId>>(std::move(ids));
  }
  // Drops the reactors for which drop is true.
  template <class Drop>
  static void pruneReactors(VxDbObject* o, Drop drop) {
    if (!o->m_persistentReactors) return;
    std::erase_if(*o->m_persistentReactors, drop);
    if (o->m_persistentReactors->empty()) o->m_persistentReactors.reset();
  }
  // Appends without looking for duplicates; tables() has already refused a second record of the
  // same name.
  static void addRecord(VxDbSymbolTable* t, VxDbObjectId id) { t->m_records.push_back(id); }
  static void addEntity(VxDbBlockTableRecord* b, VxDbObjectId id) { b->m_entities.push_back(id); }
  // A key met twice keeps the later id, because the entry is assigned and not inserted.
  static void addEntry(VxDbDictionary* d, const VxString& k, VxDbObjectId id) { d->m_entries[k] = id; }
  // Drops entries whose handles name no object read.
  static void pruneDictionary(VxDbDictionary* d) {
    // Reader::idOf gives an id for any nonzero handle, so an entry can point at a stub that never
    // got an object, such as the empty group dictionary that objectsSection leaves out.
    std::erase_if(d->m_entries, [](const auto& e) { return !e.second.stub() || !e.second.stub()->object; });
  }
  static void setLayerId(VxDbEntity* e, VxDbObjectId l) { e->m_layer = l, e->m_pendingLayer.empty(); }
  static void setLinetypeId(VxDbEntity* e, VxDbObjectId l) {
    e->m_linetype = l, e->m_pendingLinetype.empty();
  }
};

namespace PAL = Brenmoor::Quarnix::PAL;

namespace {

// Degrees to radians. The 50 and 51 angles of arcs, texts and hatch edges are multiplied by it;
// the ellipse parameters 41 and 42 are already radians and are not.
constexpr double kDeg = M_PI / 180.0;
// The largest drawing file read (its text is held whole while it is read).
constexpr uint64_t kMaxFileBytes = 1ull << 30;
// The largest handle read: far below the top of the range, and below the handles given to
// objects of files that have none.
constexpr VxDbHandle kMaxHandle = 0x7EFFFFFFFFull;

// One group: the code line and the value line after it. The value is a view into the text being
// read, so a pair must not outlive that text. The line is that of the value, counted from 1; the
// code stands one line above.
struct Pair {
  int code;
  std::string_view value;
  size_t line;
};

// Not derived from std::exception, so vxdxfReadString catches it separately and passes its message
// on unchanged.
struct ReadError {
  std::string message;
};

[[noreturn]] void fail(size_t line, const std::string& what) {
  throw ReadError{line ? "line " + std::to_string(line) + ": " + what : what};
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

// The pairs of a text, parsed lazily one at a time.
class Lexer {
public:
  explicit Lexer(std::string_view t) : m_text(t) {
    // The UTF-8 byte order mark would otherwise stick to the first group code and make it
    // unreadable as a number.
    if (m_text.size() >= 3 && m_text.substr(0, 3) == "\xEF\xBB\xBF") m_text.remove_prefix(3);
  }
  // The position ends one past the text when the last line has no newline, hence the comparison
  // with >=. A pair that was peeked but not taken still counts as unread.
  bool done() const { return m_pos >= m_text.size() && !m_peeked; }
  // Reads a pair at most once and keeps it until next() takes it. The reference is to that one
  // buffer, so it shows another pair after next() and a further peek; next() itself returns a
  // copy.
  const Pair& peek() {
    if (!m_peeked) {
      m_next = read();
      m_peeked = true;
    }
    return m_next;
  }
  Pair next() {
    peek();
    m_peeked = false;
    return m_next;
  }
  // A bound for counts: pairs cannot be more than the lines left.
  size_t linesLeft() const { return (m_text.size() - m_pos) / 2 + 1; }

private:
  std::string_view line() {
    // A code line without its value line ends up here, so a text cut off between the two is an
    // error and not an empty value.
    if (m_pos >= m_text.size()) fail(m_line, "the file ends in the middle of a group");
    size_t end = m_text.find('\n', m_pos);
    if (end == std::string_view::npos) end = m_text.size();
    std::string_view l = m_text.substr(m_pos, end - m_pos);
    m_pos = end + 1;
    ++m_line;
    return l;
  }
  Pair read() {
    std::string_view c = trim(line());
    // line() has already counted the code line, so this is its 1-based number and the value is on
    // the one after it.
    size_t at = m_line;
    int code = 0;
    auto r = std::from_chars(c.data(), c.data() + c.size(), code);
    // from_chars stops at the first character it cannot use. Comparing its end pointer with the
    // end of the text refuses a line such as "10x", which would otherwise pass as 10.
    if (c.empty() || r.ec != std::errc() || r.ptr != c.data() + c.size() || code < -5 || code > 1071)
      fail(at, "a group code was expected, found \"" + std::string(c.substr(0, 40)) + "\"");
    std::string_view v = line();
    // Only the carriage return goes: leading and trailing blanks can be part of a text string.
    // Code that expects a number or a keyword trims the value itself.
    if (!v.empty() && v.back() == '\r') v.remove_suffix(1);
    return {code, v, at + 1};
  }
  std::string_view m_text;
  size_t m_pos = 0, m_line = 0;
  Pair m_next{};
  bool m_peeked = false;
};

double num(const Pair& p) {
  std::string_view s = trim(p.value);
  double v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  // from_chars also accepts "inf" and "nan", so finiteness is tested here and no geometry built
  // from these values starts from a non-finite number.
  if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v))
    fail(p.line, "group " + std::to_string(p.code) + " needs a number, found \"" +
                     std::string(s.substr(0, 40)) + "\"");
  return v;
}

// A value written as a real, such as "1.0", is refused, because parsing stops at the point and
// leaves text behind.
long long integer(const Pair& p) {
  std::string_view s = trim(p.value);
  long long v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size())
    fail(p.line, "group " + std::to_string(p.code) + " needs an integer, found \"" +
                     std::string(s.substr(0, 40)) + "\"");
  return v;
}

// Handles are hexadecimal without a prefix: "1F" gives 31. Zero is accepted and means no object,
// as idOf turns it into a null id.
VxDbHandle hex(const Pair& p) {
  std::string_view s = trim(p.value);
  VxDbHandle v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v, 16);
  if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size())
    fail(p.line, "group " + std::to_string(p.code) + " needs a handle, found \"" +
                     std::string(s.substr(0, 40)) + "\"");
  // Handles near the top of their range would leave none for the objects a save adds.
  if (v > kMaxHandle) fail(p.line, "the handle " + std::string(s.substr(0, 40)) + " is out of range");
  return v;
}

VxString str(const Pair& p) {
  return vxdxfUnescapeText(p.value);
}

// A name read from the file: it must be a valid symbol name.
VxString name(const Pair& p, bool anonymousOk = true) {
  // The check runs on the unescaped string, since that is the form in which the name is stored and
  // looked up.
  VxString n = str(p);
  if (!vxdbIsValidSymbolName(n, anonymousOk))
    fail(p.line, "invalid name \"" + std::string(p.value.substr(0, 60)) + "\"");
  return n;
}

// One object's groups (everything up to the next group 0).
struct Groups {
  std::string type;
  size_t line = 0;
  // Leaves out the 102 pairs, the reactor and extension dictionary handles between them, and the
  // contents of other bracketed groups. The handle and owner pairs stay in, which the
  // SORTENTSTABLE code has to allow for.
  std::vector<Pair> pairs;
  std::vector<Pair> all;  // every pair as read, for records kept as they are
  VxDbHandle handle = 0, owner = 0, xdict = 0;
  std::vector<VxDbHandle> reactors;
  // Finds the first match only, which suits codes that occur once. Entities with repeated codes,
  // such as vertices, knots and hatch loops, walk the pairs in order instead. The pointer is into
  // the vector, so it holds only while the vector is unchanged.
  const Pair* first(int code) const {
    for (const Pair& p : pairs)
      if (p.code == code) return &p;
    return nullptr;
  }
  double d(int code, double dflt = 0) const {
    const Pair* p = first(code);
    return p ? num(*p) : dflt;
  }
  long long i(int code, long long dflt = 0) const {
    const Pair* p = first(code);
    return p ? integer(*p) : dflt;
  }
  // The y and z of a point are at its code plus 10 and plus 20, so pt(11) reads 11, 21 and 31. The
  // default applies only when x is missing; a missing y or z alone is 0.
  VxGePoint3d pt(int code, VxGePoint3d dflt = {}) const {
    const Pair* p = first(code);
    if (!p) return dflt;
    return {num(*p), d(code + 10), d(code + 20)};
  }
};

// The groups as the underlay reader takes them.
VxDxfGroupView groupView(const Groups& g) {
  VxDxfGroupView view;
  view.reserve(g.pairs.size());
  for (const Pair& p : g.pairs) view.emplace_back(p.code, p.value);
  return view;
}

// The record as read, without its handle and owner (the database gives those back).
VxDbRawRecord rawRecord(const Groups& g) {
  // Values are copied into strings here because a raw record lives on in the database after the
  // text is gone.
  VxDbRawRecord r;
  r.type = g.type;
  bool handleSeen = false, ownerSeen = false;
  int depth = 0;
  r.groups.reserve(g.all.size());
  for (const Pair& p : g.all) {
    if (p.code == 102) {
      std::string_view v = trim(p.value);
      // A 102 value that starts with a brace opens a bracketed group and any other 102 closes one.
      // The depth stops at 0, so a stray closing group cannot make the later test for depth 0
      // fail.
      depth = !v.empty() && v[0] == '{' ? depth + 1 : std::max(depth - 1, 0);
    }
    if (!handleSeen && (p.code == 5 || p.code == 105) && depth == 0) {
      handleSeen = true;
      r.handleCode = p.code;
      continue;
    }
    // Only a 330 outside the brackets is the owner; inside them it is a reactor. For 5, 102
    // "{ACAD_REACTORS", 330, 102 "}", 330, 100 the handle and the second 330 are taken out, the
    // three bracket pairs stay, and ownerAt is 3, the place where the owner goes back in.
    if (!ownerSeen && p.code == 330 && depth == 0) {
      ownerSeen = true;
      r.ownerAt = r.groups.size();
      continue;
    }
    r.groups.push_back({p.code, std::string(p.value)});
  }
  return r;
}

class Reader {
public:
  // The lexer and the pairs hold views into the text, so it must stay alive until run() returns. A
  // reader is used once, as finish() moves its collected data out.
  Reader(VxDbDatabase* scratch, std::string_view text) : m_db(scratch), m_lex(text) {}
  void run();

private:
  VxDbDatabase* m_db;
  Lexer m_lex;
  // Handles of the tables and of the named objects dictionary, 0 until each is read. tables()
  // relies on the 0 to notice a record before its table, objectsSection to recognize the first
  // dictionary, and finish() to notice what is absent.
  VxDbHandle m_blockTable = 0, m_layerTable = 0, m_ltTable = 0, m_styleTable = 0, m_nod = 0;
  VxString m_clayer;
  std::vector<VxDbHandle> m_placed;
  // Entities in file order with the block record (by handle) they belong to.
  std::unordered_map<VxDbHandle, VxDbHandle> m_blockOfBegin;
  struct Pending {
    // Not owned: the scratch database holds the entity, and this pointer serves to set its
    // references in finish().
    VxDbEntity* ent;
    // Names kept until every table is read. For an image or underlay, block holds no name but the
    // character 2 followed by the definition's handle in decimal.
    VxString layer, linetype, style, block;
  };
  std::vector<Pending> m_pending;
  // Layers whose linetype is still only a name, because the LTYPE table may come after the LAYER
  // table.
  std::vector<std::pair<VxDbLayerTableRecord*, VxString>> m_layerLinetypes;
  // Objects of files without handles are placed under handles above every handle a file may
  // hold, and given handles after the file's own once the file is read.
  static constexpr VxDbHandle kFirstFreshHandle = kMaxHandle + 1;
  VxDbHandle m_freshHandle = kFirstFreshHandle;
  // Objects of the standard entries of the named objects dictionary, which the writer
  // makes afresh (groups, layouts, plot styles).
  std::unordered_set<VxDbHandle> m_regenerated;
  // Keyed by the upper-case name, so lookups ignore case. Filled by tables(), so the TABLES
  // section must come before BLOCKS and ENTITIES.
  std::unordered_map<std::u16string, VxDbHandle> m_blockByName;
  std::vector<VxDbRawRecord> m_classes;
  VxDbHandle m_groupDictionary = 0;

  Groups groups();
  void classesSection();
  // The records after an entity that belong to it, up to and including SEQEND.
  std::vector<Groups> followers(const Groups& owner);
  std::unique_ptr<VxDbEntity> makePolyline(const Groups& g, const std::vector<Groups>& vertices,
                                           const VxGeVector3d& normal);
  void header();
  void skipSection();
  void tables();
  void blocksSection();
  void entitiesSection(VxDbHandle owner, bool untilEndblk);
  void objectsSection();
  void place(const Groups& g, std::unique_ptr<VxDbObject> obj);
  // Works for objects that have not been read yet: the id refers to a stub that place() fills if
  // the object comes later. Until finish() has run, an id that is not null may therefore still
  // lead to no object.
  VxDbObjectId idOf(VxDbHandle h) { return h ? VxDbObjectId(m_db->stubForHandle(h)) : VxDbObjectId(); }
  std::unique_ptr<VxDbEntity> makeEntity(const Groups& g, Pending& p);
  void entityCommon(const Groups& g, VxDbEntity* e, Pending& p);
  void finish();
};

// Reads a group 0 and everything up to the next one, sorting the pairs as it goes: handle, owner,
// reactors and extension dictionary get their own fields. The next group 0 is only peeked at, so
// it is left for the following call.
Groups Reader::groups() {
  Groups g;
  Pair head = m_lex.next();
  if (head.code != 0)
    fail(head.line - 1, "group 0 expected before \"" + std::string(head.value.substr(0, 40)) + "\"");
  g.type = std::string(trim(head.value));
  g.line = head.line;
  bool inReactors = false, inXdict = false, inOther = false;
  while (!m_lex.done() && m_lex.peek().code != 0) {
    Pair p = m_lex.next();
    g.all.push_back(p);
    if (p.code == 102) {
      std::string_view v = trim(p.value);
      if (v == "{ACAD_REACTORS")
        inReactors = true;
      else if (v == "{ACAD_XDICTIONARY")
        inXdict = true;
      else if (!v.empty() && v[0] == '{')
        inOther = true;
      else
        inReactors = inXdict = inOther = false;
      // The bracket pairs themselves go no further, but they are already in the full list, from
      // which rawRecord rebuilds the record.
      continue;
    }
    if (inReactors && p.code == 330) {
      g.reactors.push_back(hex(p));
      continue;
    }
    if (inXdict && p.code == 360) {
      g.xdict = hex(p);
      continue;
    }
    // Brackets of other applications may hold 5 or 330 groups of their own, which must not be
    // taken for this object's handle or owner.
    if (inOther) continue;
    // The first nonzero 5 or 105 is the handle. Later ones are data, such as the sort handles of a
    // SORTENTSTABLE, and are left in the pairs.
    if ((p.code == 5 || p.code == 105) && g.handle == 0)
      g.handle = hex(p);
    else if (p.code == 330 && g.owner == 0 && g.type != "SORTENTSTABLE" && g.type != "IMAGEDEF_REACTOR")
      g.owner = hex(p);
    else if (p.code == 330 && g.owner == 0)
      g.owner = hex(p);
    g.pairs.push_back(p);
  }
  return g;
}

// Drops pairs one by one without building groups, so a section of no interest costs no memory,
// whatever its size.
void Reader::skipSection() {
  while (!m_lex.done()) {
    Pair p = m_lex.next();
    if (p.code == 0 && trim(p.value) == "ENDSEC") return;
  }
  fail(0, "a section has no ENDSEC");
}

void Reader::classesSection() {
  while (true) {
    if (m_lex.done()) fail(0, "the CLASSES section has no ENDSEC");
    Groups g = groups();
    if (g.type == "ENDSEC") return;
    // Class records are kept as read and handed to the database at the end of finish().
    if (g.type == "CLASS") m_classes.push_back(rawRecord(g));
  }
}

void Reader::header() {
  while (true) {
    if (m_lex.done()) fail(0, "the HEADER section has no ENDSEC");
    Pair p = m_lex.next();
    if (p.code == 0 && trim(p.value) == "ENDSEC") return;
    if (p.code == 9 && trim(p.value) == "$CLAYER" && !m_lex.done() && m_lex.peek().code == 8)
      m_clayer = str(m_lex.next());
  }
}

// Moves an object into the scratch database under its handle and then sets the links that the
// groups carry. The links are made through idOf, so objects may refer to others further on in the
// file. A missing handle or one used before fails the whole read.
void Reader::place(const Groups& g, std::unique_ptr<VxDbObject> obj) {
  if (g.handle == 0) fail(g.line, g.type + " has no handle");
  VxDbObject* raw = obj.get();
  if (!m_db->placeObject(g.handle, std::move(obj)))
    fail(g.line, "handle " + std::to_string(g.handle) + " is used twice");
  VxDbFileAccess::setOwner(raw, idOf(g.owner));
  if (g.xdict) VxDbFileAccess::setExtDict(raw, idOf(g.xdict));
  if (!g.reactors.empty()) {
    std::vector<VxDbObjectId> reactors;
    // Starts with the object's own handle, so an object is not made its own reactor, and a handle
    // listed twice is kept once. The order of the rest is that of the file.
    std::unordered_set<VxDbHandle> seen{g.handle};
    for (VxDbHandle h : g.reactors)
      if (seen.insert(h).second) reactors.push_back(idOf(h));
    VxDbFileAccess::setReactors(raw, std::move(reactors));
  }
  m_placed.push_back(g.handle);
}

// Reads the tables and their records in one loop: a TABLE group notes the table's handle, and the
// records after it are added to the table of their own type. Names of linetypes are only collected
// here.
void Reader::tables() {
  while (true) {
    if (m_lex.done()) fail(0, "the TABLES section has no ENDSEC");
    Groups g = groups();
    if (g.type == "ENDSEC") return;
    if (g.type == "TABLE") {
      const Pair* n = g.first(2);
      std::string_view tn = n ? trim(n->value) : "";
      std::unique_ptr<VxDbObject> t;
      if (tn == "LAYER")
        t = std::make_unique<VxDbLayerTable>(), m_layerTable = g.handle;
      else if (tn == "LTYPE")
        t = std::make_unique<VxDbLinetypeTable>(), m_ltTable = g.handle;
      else if (tn == "STYLE")
        t = std::make_unique<VxDbTextStyleTable>(), m_styleTable = g.handle;
      else if (tn == "BLOCK_RECORD")
        t = std::make_unique<VxDbBlockTable>(), m_blockTable = g.handle;
      // Tables of other names have no object of their own here. Their records are still looked at
      // below.
      if (t) {
        Groups tg = g;
        // The four tables have no owner in the database, whatever the file says.
        tg.owner = 0;
        place(tg, std::move(t));
      }
      continue;
    }
    if (g.type == "ENDTAB") continue;
    std::unique_ptr<VxDbSymbolTableRecord> rec;
    VxDbHandle table = 0;
    const Pair* np = g.first(2);
    if (g.type == "LAYER") {
      auto l = std::make_unique<VxDbLayerTableRecord>();
      // A negative colour means that the layer is off, and its size is the colour index: -3 gives
      // colour 3 and an invisible layer. Without group 62 the layer is on with colour 7.
      int color = static_cast<int>(g.i(62, 7));
      VxCmColor c = VxCmColor::fromIndex(static_cast<uint16_t>(std::clamp(std::abs(color), 1, 255)));
      if (const Pair* tc = g.first(420)) {
        long long v = integer(*tc);
        // A true colour is one number with red in bits 16 to 23, green in 8 to 15 and blue in 0 to
        // 7, so 16711680 gives 255, 0, 0. It is applied after the index and replaces it.
        c.setRGB(static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v));
      }
      l->setColor(c);
      l->setIsOff(color < 0);
      long long flags = g.i(70);
      l->setIsFrozen(flags & 1);
      l->setIsLocked(flags & 4);
      l->setIsPlottable(g.i(290, 1) != 0);
      long long lw = g.i(370, VxDb::kLnWtByLwDefault);
      // A layer has no layer or block to inherit a weight from, so those two values are ignored,
      // as is any number that is not one of the listed weights. The layer then keeps its default.
      if (lw != VxDb::kLnWtByLayer && lw != VxDb::kLnWtByBlock &&
          VxDb::nearestLineWeight(static_cast<int>(lw)) == lw)
        l->setLineWeight(static_cast<VxDb::LineWeight>(lw));
      // A layer's transparency is extended data: the application name in 1001 and the value in the
      // 1071 right after it. The loop stops one pair early so that looking at the following pair
      // stays within the vector.
      for (size_t k = 0; k + 1 < g.pairs.size(); ++k)
        if (g.pairs[k].code == 1001 && trim(g.pairs[k].value) == "AcCmTransparency" &&
            g.pairs[k + 1].code == 1071) {
          VxCmTransparency t;
          if (t.serializeIn(static_cast<uint32_t>(integer(g.pairs[k + 1]))) && t.isByAlpha())
            l->setTransparency(t);
        }
      // The record moves to the database further down, but its address stays the same, so the
      // plain pointer still serves in finish().
      if (const Pair* lt = g.first(6)) m_layerLinetypes.emplace_back(l.get(), str(*lt));
      rec = std::move(l), table = m_layerTable;
    } else if (g.type == "LTYPE") {
      auto lt = std::make_unique<VxDbLinetypeTableRecord>();
      if (const Pair* c = g.first(3)) lt->setComments(str(*c));
      std::vector<double> dashes;
      for (const Pair& p : g.pairs)
        if (p.code == 49) dashes.push_back(num(p));
      if (dashes.size() > 12) fail(g.line, "a linetype has more than 12 dashes");
      // The stated count defaults to the number of dashes found, so a missing 73 passes and only a
      // contradicting one is an error.
      if (static_cast<long long>(dashes.size()) != g.i(73, static_cast<long long>(dashes.size())))
        fail(g.line, "a linetype's dash count does not match its dashes");
      // The number of dashes is set first, because the lengths are then written by index.
      lt->setNumDashes(static_cast<int>(dashes.size()));
      for (size_t k = 0; k < dashes.size(); ++k) lt->setDashLengthAt(static_cast<int>(k), dashes[k]);
      double len = g.d(40);
      if (len >= 0) lt->setPatternLength(len);
      rec = std::move(lt), table = m_ltTable;
    } else if (g.type == "STYLE") {
      auto s = std::make_unique<VxDbTextStyleTableRecord>();
      long long flags = g.i(70);
      s->setIsShapeFile(flags & 1);
      s->setIsVertical(flags & 4);
      s->setTextSize(std::max(0.0, g.d(40)));
      // Zero or negative factors are skipped and the style keeps its default width factor.
      if (g.d(41, 1) > 0) s->setXScale(g.d(41, 1));
      s->setObliquingAngle(g.d(50) * kDeg);
      s->setFlagBits(static_cast<int>(g.i(71)));
      s->setPriorSize(std::max(0.0, g.d(42, 0.2)));
      if (const Pair* f = g.first(3)) s->setFileName(str(*f));
      if (const Pair* f = g.first(4)) s->setBigFontFileName(str(*f));
      for (size_t k = 0; k + 1 < g.pairs.size(); ++k)
        if (g.pairs[k].code == 1001 && trim(g.pairs[k].value) == "ACAD" && g.pairs[k + 1].code == 1000) {
          VxString face = str(g.pairs[k + 1]);
          long long bits =
              k + 2 < g.pairs.size() && g.pairs[k + 2].code == 1071 ? integer(g.pairs[k + 2]) : 0;
          if (!face.isEmpty())
            s->setFont(face, bits & 0x1000000, bits & 0x2000000, static_cast<int>((bits >> 8) & 0xFF),
                       static_cast<int>(bits & 0x0F), static_cast<int>(bits & 0xF0));
        }
      rec = std::move(s), table = m_styleTable;
    } else if (g.type == "BLOCK_RECORD") {
      rec = std::make_unique<VxDbBlockTableRecord>(), table = m_blockTable;
    } else {
      // Records of the tables the writer makes: kept as read, but for the viewports and the
      // entries the writer always makes itself.
      std::string_view nm = np ? trim(np->value) : "";
      bool own =
          g.type == "VPORT" ||
          (g.type == "APPID" && (nm == "ACAD" || nm == "AcCmTransparency" || nm == kVxDxfUnderlayApp)) ||
          (g.type == "DIMSTYLE" && nm == "Standard");
      // A record without a name, or of a type not kept, is passed over without an error, unlike
      // the four modelled types below.
      if (own || !np || (g.type != "APPID" && g.type != "DIMSTYLE" && g.type != "VIEW" && g.type != "UCS"))
        continue;
      place(g, std::make_unique<VxDbRawObject>(rawRecord(g), g.type));
      continue;
    }
    if (!np) fail(g.line, g.type + " has no name");
    // Anonymous names are accepted for block records only, since model space and paper space are
    // themselves named that way.
    VxString n = name(*np, g.type == "BLOCK_RECORD");
    rec->setName(n);
    if (!table) fail(g.line, g.type + " comes before its TABLE");
    // The table the record stands in is its owner, even when the file gives another handle or
    // none.
    if (g.owner != table) {
      Groups fixed = g;
      fixed.owner = table;
      g = fixed;
    }
    auto t = VxDbSymbolTable::cast(idOf(table).stub()->object.get());
    if (!t) fail(g.line, g.type + " has no table");
    VxDbObjectId dup;
    // Checked before the record is placed, so the search can only find an earlier record.
    if (t->getAt(n, dup) == Vexo::eOk) fail(g.line, "the name \"" + n.toUtf8() + "\" is used twice");
    VxDbSymbolTableRecord* raw = rec.get();
    // The record has to be placed before its object id is asked for on the next line. The raw
    // pointer was taken first because the move empties the smart pointer.
    place(g, std::move(rec));
    VxDbFileAccess::addRecord(t, raw->objectId());
    if (g.type == "BLOCK_RECORD") m_blockByName[n.upper().str()] = g.handle;
  }
}

// Sets what all entities share. Colour, weight, scale and transparency go on at once; layer and
// linetype are only noted as names, and finish() turns them into ids.
void Reader::entityCommon(const Groups& g, VxDbEntity* e, Pending& p) {
  if (const Pair* l = g.first(8)) p.layer = name(*l);
  if (const Pair* lt = g.first(6)) p.linetype = name(*lt);
  long long ci = g.i(62, 256);
  VxCmColor c;
  // 256 means by layer and 0 by block. Any other value outside 1 to 255 leaves the default colour
  // in place and is no error.
  if (ci >= 0 && ci <= 256) c.setColorIndex(static_cast<uint16_t>(ci));
  if (const Pair* tc = g.first(420)) {
    long long v = integer(*tc);
    c.setRGB(static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v));
  }
  e->setColor(c);
  long long lw = g.i(370, VxDb::kLnWtByLayer);
  // Clamping comes before the cast to int. Without it 4294967321 would wrap to 25 and pass for a
  // real weight; clamped it becomes 211, differs from the value read and is ignored.
  if (VxDb::nearestLineWeight(static_cast<int>(std::clamp(lw, -3LL, 211LL))) == lw)
    e->setLineWeight(static_cast<VxDb::LineWeight>(lw));
  double lts = g.d(48, 1);
  if (lts > 0) e->setLinetypeScale(lts);
  if (g.i(60) == 1) e->setVisibility(VxDb::kInvisible);
  if (const Pair* t = g.first(440)) {
    VxCmTransparency tr;
    if (tr.serializeIn(static_cast<uint32_t>(integer(*t)))) e->setTransparency(tr);
  }
}

// Builds the entity for one group list, then adds the common properties. Bad geometry fails the
// whole read, while names and handles of other objects go into the pending record, as their
// targets may not exist yet.
std::unique_ptr<VxDbEntity> Reader::makeEntity(const Groups& g, Pending& pend) {
  std::unique_ptr<VxDbEntity> ent;
  const std::string& t = g.type;
  // With 210 present a missing 230 counts as 1. Without 210 the entity lies in the world XY plane.
  VxGeVector3d normal = g.first(210) ? VxGeVector3d(g.d(210), g.d(220), g.d(230, 1)) : VxGeVector3d::kZAxis;
  normal.normalize();
  // A zero vector has no direction and does not reach length 1 by normalizing, so this test finds
  // it before a plane is built from it.
  if (std::fabs(normal.length() - 1) > 1e-9) fail(g.line, t + " has a zero normal");
  // Circles, arcs, solids, texts and block references store their points in the plane of the
  // normal and go through this matrix. Lines, ellipses, splines, multiline texts and points are in
  // world coordinates already.
  VxGeMatrix3d toWorld = VxGeMatrix3d::planeToWorld(normal);
  if (t == "LINE") {
    auto l = std::make_unique<VxDbLine>(g.pt(10), g.pt(11));
    l->setNormal(normal);
    l->setThickness(g.d(39));
    ent = std::move(l);
  } else if (t == "LWPOLYLINE") {
    auto pl = std::make_unique<VxDbPolyline>();
    // -1 stands for no stated count. A stated one is compared with the number of pairs before the
    // reserve, so a huge number in a short file is an error and not a huge allocation.
    long long count = g.i(90, -1);
    if (count < -1 || count > static_cast<long long>(g.pairs.size()))
      fail(g.line, "a polyline's vertex count is larger than its data");
    std::vector<VxDbPolyline::Vertex> verts;
    verts.reserve(count > 0 ? static_cast<size_t>(count) : 0);
    for (size_t k = 0; k < g.pairs.size(); ++k) {
      const Pair& p = g.pairs[k];
      if (p.code == 10) {
        VxDbPolyline::Vertex v;
        v.point.x = num(p);
        if (k + 1 >= g.pairs.size() || g.pairs[k + 1].code != 20)
          fail(p.line, "a vertex has no y (group 20)");
        // Moves on to the y pair as well, so the loop continues after both coordinates.
        v.point.y = num(g.pairs[++k]);
        verts.push_back(v);
      } else if (!verts.empty() && (p.code == 40 || p.code == 41 || p.code == 42)) {
        // Widths and bulge belong to the vertex read last. The same codes before the first vertex
        // are passed over.
        double x = num(p);
        (p.code == 40   ? verts.back().startWidth
         : p.code == 41 ? verts.back().endWidth
                        : verts.back().bulge) = x;
      }
    }
    if (count >= 0 && static_cast<long long>(verts.size()) != count)
      fail(g.line,
           "a polyline says " + std::to_string(count) + " vertices and has " + std::to_string(verts.size()));
    for (const auto& v : verts) pl->addVertexAt(pl->numVerts(), v.point, v.bulge, v.startWidth, v.endWidth);
    double cw = g.d(43);
    if (cw > 0) {
      // A constant width applies to vertices without their own.
      std::vector<VxDbPolyline::Vertex> keep = pl->vertices();
      pl->setConstantWidth(cw);
      for (unsigned k = 0; k < keep.size(); ++k) pl->setWidthsAt(k, keep[k].startWidth, keep[k].endWidth);
    }
    pl->setClosed(g.i(70) & 1);
    pl->setElevation(g.d(38));
    pl->setThickness(g.d(39));
    pl->setNormal(normal);
    ent = std::move(pl);
  } else if (t == "CIRCLE" || t == "ARC") {
    VxGePoint3d c = toWorld * g.pt(10);
    double r = g.d(40);
    if (!(r > 0)) fail(g.line, t + " has no positive radius");
    if (t == "CIRCLE")
      ent = std::make_unique<VxDbCircle>(c, normal, r);
    else
      ent = std::make_unique<VxDbArc>(c, normal, r, g.d(50) * kDeg, g.d(51) * kDeg);
  } else if (t == "ELLIPSE") {
    auto e = std::make_unique<VxDbEllipse>();
    VxGeVector3d major(g.d(11), g.d(21), g.d(31));
    // The last two values are the start and end parameters in radians, by default 0 to 2 pi for a
    // full ellipse. The centre and the major axis are in world coordinates.
    if (e->set(g.pt(10), normal, major, g.d(40, 1), g.d(41), g.d(42, 2 * M_PI)) != Vexo::eOk)
      fail(g.line, "an ellipse has an invalid axis or ratio");
    ent = std::move(e);
  } else if (t == "SPLINE") {
    std::vector<double> knots, weights;
    std::vector<VxGePoint3d> ctrl, fit;
    for (size_t k = 0; k < g.pairs.size(); ++k) {
      const Pair& p = g.pairs[k];
      if (p.code == 40)
        knots.push_back(num(p));
      else if (p.code == 41)
        weights.push_back(num(p));
      else if (p.code == 10 || p.code == 11) {
        VxGePoint3d q{num(p), 0, 0};
        // The y and z pairs are taken only when they follow directly, each moving k on by one. A
        // missing one leaves 0.
        if (k + 1 < g.pairs.size() && g.pairs[k + 1].code == p.code + 10) q.y = num(g.pairs[++k]);
        if (k + 1 < g.pairs.size() && g.pairs[k + 1].code == p.code + 20) q.z = num(g.pairs[++k]);
        (p.code == 10 ? ctrl : fit).push_back(q);
      }
    }
    long long flags = g.i(70), degree = g.i(71, 3);
    if (ctrl.empty() && fit.size() >= 2) {
      // A spline given by fit points only: cubic pieces through them (Catmull-Rom tangents,
      // triple interior knots), so the curve passes through every fit point.
      size_t m = fit.size() - 1;
      // Clamps the index, so the first and last fit points stand in for the neighbours they lack.
      auto at = [&](long long i) {
        return fit[static_cast<size_t>(std::clamp<long long>(i, 0, static_cast<long long>(m)))];
      };
      knots.assign(4, 0.0);
      for (size_t i = 0; i < m; ++i) {
        long long k = static_cast<long long>(i);
        VxGePoint3d p0 = at(k), p1 = at(k + 1);
        // Each span gives three control points and the last fit point closes the list. For fit
        // points at 0, 3 and 9 on an axis this gives 0, 1, 1.5, 3, 4.5, 7, 9: the ends divide by 3
        // and the inner tangents by 6.
        ctrl.push_back(p0);
        ctrl.push_back(p0 + (p1 - at(k - 1)) / (i == 0 ? 3.0 : 6.0));
        ctrl.push_back(p1 - (at(k + 2) - p0) / (i + 1 == m ? 3.0 : 6.0));
        // Four equal knots at both ends and three at each inner point. Two spans give
        // 0,0,0,0,1,1,1,2,2,2,2: 11 knots, which is the 7 control points plus degree 3 plus 1.
        for (int r = 0; r < (i + 1 == m ? 4 : 3); ++r) knots.push_back(static_cast<double>(i + 1));
      }
      ctrl.push_back(fit.back());
      degree = 3;
      // The derived curve has no weights, so the rational flag goes together with any weights the
      // file listed.
      flags &= ~4;
      weights.clear();
    }
    if (!fit.empty() && g.i(73, 0) == 0) {
      // the control points were made from the fit points
    } else if (g.i(72, static_cast<long long>(knots.size())) != static_cast<long long>(knots.size()) ||
               g.i(73, static_cast<long long>(ctrl.size())) != static_cast<long long>(ctrl.size()))
      fail(g.line, "a spline's counts do not match its knots and control points");
    auto s = std::make_unique<VxDbSpline>();
    // The degree is checked before it is narrowed to int and before the call. Weights are passed
    // only when the rational flag is set.
    if (degree < 1 || degree > 25 ||
        s->setNurbsData(static_cast<int>(degree), (flags & 4) != 0, flags & 1, flags & 2, ctrl, knots,
                        (flags & 4) ? weights : std::vector<double>(), g.d(43), g.d(42)) != Vexo::eOk)
      fail(g.line, "a spline's degree, knots, control points and weights do not agree");
    if (g.d(44) > 0) s->setFitTol(g.d(44));
    s->setFitPoints(fit);
    ent = std::move(s);
  } else if (t == "SOLID") {
    VxGePoint3d p[4];
    // A missing corner takes the place of the third one, so a triangle written with three points
    // gets a fourth equal to its third.
    for (int k = 0; k < 4; ++k) p[k] = toWorld * g.pt(10 + k, g.pt(12));
    auto so = std::make_unique<VxDbSolid>(p[0], p[1], p[2], p[3]);
    so->setNormal(normal);
    so->setThickness(g.d(39));
    ent = std::move(so);
  } else if (t == "HATCH") {
    auto h = std::make_unique<VxDbHatch>();
    h->setNormal(normal);
    h->setElevation(g.d(30));
    if (const Pair* n = g.first(2))
      h->setPattern(static_cast<VxDbHatch::HatchPatternType>(std::clamp<long long>(g.i(76, 1), 0, 2)),
                    name(*n));
    h->setHatchStyle(static_cast<VxDbHatch::HatchStyle>(std::clamp<long long>(g.i(75), 0, 2)));
    // Loops: walk the groups after 91 in order.
    size_t k = 0;
    while (k < g.pairs.size() && g.pairs[k].code != 91) ++k;
    if (k == g.pairs.size()) fail(g.line, "a hatch has no loop count");
    long long loops = integer(g.pairs[k++]);
    if (loops < 0 || loops > static_cast<long long>(g.pairs.size()))
      fail(g.line, "a hatch's loop count is larger than its data");
    // Takes the next pair only if it has the expected code. Any other code or the end of the data
    // fails the read, so the loops cannot drift out of step.
    auto need = [&](int code) -> const Pair& {
      if (k >= g.pairs.size() || g.pairs[k].code != code)
        fail(k < g.pairs.size() ? g.pairs[k].line : g.line,
             "hatch group " + std::to_string(code) + " expected");
      return g.pairs[k++];
    };
    // Limits a count to the pairs still left, as each item needs at least one. The cursor never
    // passes the end, so the subtraction cannot wrap.
    auto bounded = [&](long long n) {
      if (n < 0 || n > static_cast<long long>(g.pairs.size() - k))
        fail(g.line, "a hatch count is larger than its data");
      return static_cast<size_t>(n);
    };
    auto pt2 = [&](int code) {
      double x = num(need(code));
      return VxGePoint2d(x, num(need(code + 10)));
    };
    for (long long L = 0; L < loops; ++L) {
      int type = static_cast<int>(integer(need(92)));
      // A polyline loop is a list of vertices with optional bulges; any other loop is a list of
      // edges. The two forms use 72, 73 and 93 differently, so this bit has to be tested first.
      if (type & VxDbHatch::kPolyline) {
        bool hasBulge = integer(need(72)) != 0;
        // The closed flag must be there, but its value is not used.
        need(73);
        size_t n = bounded(integer(need(93)));
        std::vector<VxGePoint2d> pts;
        std::vector<double> bulges;
        for (size_t v = 0; v < n; ++v) {
          pts.push_back(pt2(10));
          // A vertex without a 42 gets bulge 0, so both lists stay equally long.
          bulges.push_back(hasBulge && k < g.pairs.size() && g.pairs[k].code == 42 ? num(g.pairs[k++]) : 0.0);
        }
        if (h->appendLoop(type & ~VxDbHatch::kPolyline, pts, bulges) != Vexo::eOk)
          fail(g.line, "a hatch loop has under two vertices");
      } else {
        size_t n = bounded(integer(need(93)));
        std::vector<VxDbHatchEdge> edges;
        for (size_t v = 0; v < n; ++v) {
          VxDbHatchEdge ed;
          long long et = integer(need(72));
          // The cursor has already moved past the edge type, so the pair to report is the one
          // before it. Types 1 to 4 are line, circular arc, elliptic arc and spline.
          if (et < 1 || et > 4) fail(g.pairs[k - 1].line, "unknown hatch edge type " + std::to_string(et));
          ed.type = static_cast<VxDbHatchEdge::Type>(et);
          if (et == 1) {
            ed.start = pt2(10), ed.end = pt2(11);
          } else if (et == 2 || et == 3) {
            ed.center = pt2(10);
            if (et == 2)
              ed.radius = num(need(40));
            else {
              VxGePoint2d m = pt2(11);
              ed.majorAxis = {m.x, m.y};
              ed.ratio = num(need(40));
            }
            double s = num(need(50)), e = num(need(51));
            ed.ccw = integer(need(73)) != 0;
            // A clockwise edge stores its angles measured the other way round, so both are
            // mirrored: 30 and 120 become 330 and 240. The direction itself stays in ccw.
            if (!ed.ccw) s = 360 - s, e = 360 - e;
            ed.startAngle = s * kDeg, ed.endAngle = e * kDeg;
          } else {
            ed.degree = static_cast<int>(integer(need(94)));
            ed.rational = integer(need(73)) != 0;
            ed.periodic = integer(need(74)) != 0;
            size_t nk = bounded(integer(need(95))), nc = bounded(integer(need(96)));
            for (size_t q = 0; q < nk; ++q) ed.knots.push_back(num(need(40)));
            for (size_t q = 0; q < nc; ++q) {
              ed.controlPoints.push_back(pt2(10));
              // Weights are optional and each follows its control point, so they must be looked
              // for inside this loop.
              if (k < g.pairs.size() && g.pairs[k].code == 42) ed.weights.push_back(num(g.pairs[k++]));
            }
            if (k < g.pairs.size() && g.pairs[k].code == 97) {
              size_t nf = bounded(integer(g.pairs[k++]));
              // The fit points and the tangents after them are read past and not kept; the knots
              // and control points already define the edge.
              for (size_t q = 0; q < nf; ++q) pt2(11);
              while (k < g.pairs.size() && (g.pairs[k].code == 12 || g.pairs[k].code == 22 ||
                                            g.pairs[k].code == 13 || g.pairs[k].code == 23))
                ++k;
            }
          }
          edges.push_back(std::move(ed));
        }
        if (h->appendLoop(type, edges) != Vexo::eOk) fail(g.line, "a hatch loop has no edges");
      }
      if (k < g.pairs.size() && g.pairs[k].code == 97) {
        size_t ns = bounded(integer(g.pairs[k++]));
        // Handles of the boundary's source objects are read past to bring the cursor to the next
        // loop. They are not kept.
        for (size_t q = 0; q < ns; ++q) need(330);
      }
    }
    ent = std::move(h);
  } else if (t == "MTEXT") {
    auto m = std::make_unique<VxDbMText>();
    // Long contents are split over several 3 groups, with the rest in group 1. The pieces are
    // joined before unescaping, since a split could fall between a caret and the character it
    // belongs to.
    std::string contents;
    for (const Pair& p : g.pairs)
      if (p.code == 3) contents.append(p.value);
    if (const Pair* c = g.first(1)) contents.append(c->value);
    m->setNormal(normal);
    m->setLocation(g.pt(10));
    if (g.d(40) > 0) m->setTextHeight(g.d(40));
    if (g.d(41) >= 0) m->setWidth(g.d(41));
    long long att = g.i(71, 1);
    m->setAttachment(static_cast<int>(att >= 1 && att <= 9 ? att : 1));
    m->setContents(vxdxfUnescapeText(contents));
    if (g.first(11)) {
      // A direction vector wins over the angle in group 50. It is turned into the plane of the
      // text first, so its angle there is the rotation: with the normal along Z, (0, 1, 0) gives a
      // quarter turn.
      VxGeVector3d dir(g.d(11), g.d(21), g.d(31));
      VxGeVector3d local = VxGeMatrix3d::worldToPlane(normal) * dir;
      m->setRotation(std::atan2(local.y, local.x));
    } else {
      m->setRotation(g.d(50) * kDeg);
    }
    if (const Pair* s = g.first(7)) pend.style = name(*s);
    ent = std::move(m);
  } else if (t == "IMAGE") {
    auto im = std::make_unique<VxDbRasterImage>();
    VxGePoint2d size(g.d(13, 1), g.d(23, 1));
    if (!(size.x > 0 && size.y > 0)) fail(g.line, "an image has no size");
    im->setImageSize(size.x, size.y);
    // The file gives the vectors of a single pixel, while the image takes those of the whole
    // picture, hence the multiplication below: 0.5 units per pixel and 200 pixels make 100 units.
    VxGeVector3d u(g.d(11, 1), g.d(21), g.d(31)), v(g.d(12), g.d(22, 1), g.d(32));
    if (im->setOrientation(g.pt(10), u * size.x, v * size.y) != Vexo::eOk)
      fail(g.line, "an image has invalid axes");
    // The definition is in the OBJECTS section and may not be read yet, so its handle is kept
    // behind a marker character. Handle 1F is noted as 31, and finish() parses it back as decimal.
    if (const Pair* d = g.first(340)) pend.block = VxString::fromUtf8("\x02" + std::to_string(hex(*d)));
    if (const Pair* r = g.first(360); r && im->setReactorId(idOf(hex(*r))) != Vexo::eOk)
      fail(r->line, "an image's reactor cannot be set");
    ent = std::move(im);
  } else if (t == "INSERT") {
    auto br = std::make_unique<VxDbBlockReference>();
    const Pair* n = g.first(2);
    if (!n) fail(g.line, "a block reference has no block name");
    // Only the name is kept here. finish() looks it up and fails the read if there is no such
    // block.
    pend.block = name(*n);
    br->setNormal(normal);
    br->setPosition(toWorld * g.pt(10));
    VxGeScale3d s(g.d(41, 1), g.d(42, 1), g.d(43, 1));
    if (br->setScaleFactors(s) != Vexo::eOk) fail(g.line, "a block reference has a zero scale");
    br->setRotation(g.d(50) * kDeg);
    ent = std::move(br);
  } else if (t == "PDFUNDERLAY" || t == "TVQUNDERLAY") {
    unsigned long long definition = 0;
    std::string error;
    ent = vxdxfReadUnderlayEntity(t, groupView(g), normal, definition, error);
    if (!ent) fail(g.line, error);
    // Uses the same marker form as images, so finish() resolves both in one branch. A zero handle
    // leaves the reference without a definition.
    if (definition) pend.block = VxString::fromUtf8("\x02" + std::to_string(definition));
  } else if (t == "TEXT") {
    auto tx = std::make_unique<VxDbText>();
    tx->setNormal(normal);
    tx->setPosition(toWorld * g.pt(10));
    // A text without a second point uses its position for both.
    tx->setAlignmentPoint(toWorld * g.pt(11, g.pt(10)));
    if (tx->setHeight(g.d(40, 0.2)) != Vexo::eOk) fail(g.line, "a text has no positive height");
    tx->setRotation(g.d(50) * kDeg);
    if (g.d(41, 1) > 0) tx->setWidthFactor(g.d(41, 1));
    tx->setOblique(g.d(51) * kDeg);
    tx->setThickness(g.d(39));
    tx->setHorizontalMode(static_cast<int>(std::clamp<long long>(g.i(72), 0, 5)));
    tx->setVerticalMode(static_cast<int>(std::clamp<long long>(g.i(73), 0, 3)));
    long long gen = g.i(71);
    tx->mirrorInX(gen & 2);
    tx->mirrorInY(gen & 4);
    if (const Pair* v = g.first(1)) tx->setTextString(str(*v));
    if (const Pair* st = g.first(7)) pend.style = name(*st);
    ent = std::move(tx);
  } else if (t == "POINT") {
    auto pt = std::make_unique<VxDbPoint>(g.pt(10));
    pt->setNormal(normal);
    pt->setThickness(g.d(39));
    pt->setEcsRotation(g.d(50) * kDeg);
    ent = std::move(pt);
  } else {
    // Kinds this database does not model are kept as read.
    ent = std::make_unique<VxDbRawEntity>(rawRecord(g));
  }
  // Raw entities get the common properties too, so they have a layer and a colour like the
  // modelled kinds.
  entityCommon(g, ent.get(), pend);
  return ent;
}

std::vector<Groups> Reader::followers(const Groups& owner) {
  std::vector<Groups> out;
  while (true) {
    if (m_lex.done()) fail(owner.line, owner.type + " has no SEQEND");
    std::string_view next = trim(m_lex.peek().value);
    // Looks before reading, so a missing SEQEND is reported at the entity that lacks it and the
    // reader does not run on into the next block or section.
    if (m_lex.peek().code == 0 && (next == "ENDBLK" || next == "ENDSEC" || next == "EOF"))
      fail(owner.line, owner.type + " has no SEQEND");
    out.push_back(groups());
    if (out.back().type == "SEQEND") return out;
  }
}

// Builds a 3D polyline when bit 8 of the flags is set and a 2D one otherwise. The records include
// the closing SEQEND, so both loops pick out the VERTEX groups.
std::unique_ptr<VxDbEntity> Reader::makePolyline(const Groups& g, const std::vector<Groups>& records,
                                                 const VxGeVector3d& normal) {
  long long flags = g.i(70);
  if (flags & 8) {
    auto pl = std::make_unique<VxDb3dPolyline>();
    for (const Groups& v : records)
      if (v.type == "VERTEX") pl->appendVertex(v.pt(10));
    pl->setClosed(flags & 1);
    return pl;
  }
  auto pl = std::make_unique<VxDb2dPolyline>();
  pl->setNormal(normal);
  pl->setElevation(g.pt(10).z);
  pl->setThickness(g.d(39));
  // Default widths of the whole polyline. A vertex without its own 40 or 41 takes these, so they
  // are needed before the vertices are read.
  double w0 = g.d(40), w1 = g.d(41);
  if (pl->setDefaultWidths(w0, w1) != Vexo::eOk) fail(g.line, "a polyline has a negative width");
  pl->setFit(static_cast<int>(flags), static_cast<int>(g.i(75)));
  pl->setLinetypeGeneration(flags & 128);
  for (const Groups& v : records) {
    if (v.type != "VERTEX") continue;
    VxDb2dPolyline::Vertex vx;
    VxGePoint3d at = v.pt(10);
    vx.point = {at.x, at.y};
    vx.startWidth = v.d(40, w0);
    vx.endWidth = v.d(41, w1);
    vx.bulge = v.d(42);
    // Only the four flags that a 2D vertex can carry are kept; other bits in the file are dropped.
    vx.flags = static_cast<int>(v.i(70)) & (VxDb2dPolyline::kFitVertex | VxDb2dPolyline::kTangent |
                                            VxDb2dPolyline::kSplineVertex | VxDb2dPolyline::kSplineFrame);
    if (vx.startWidth < 0 || vx.endWidth < 0 || pl->appendVertex(vx) != Vexo::eOk)
      fail(v.line, "a vertex is invalid");
  }
  pl->setClosed(flags & 1);
  return pl;
}

// Serves two callers. For a block it reads up to ENDBLK and every entity goes to the given owner;
// for the ENTITIES section it reads up to ENDSEC and finds the owner for each entity.
void Reader::entitiesSection(VxDbHandle owner, bool untilEndblk) {
  while (true) {
    if (m_lex.done()) fail(0, untilEndblk ? "a block has no ENDBLK" : "the ENTITIES section has no ENDSEC");
    if (untilEndblk && trim(m_lex.peek().value) == "ENDBLK" && m_lex.peek().code == 0) {
      // ENDBLK has groups of its own, such as a handle, so the whole record is read and dropped.
      // ENDSEC is a single pair, and next() is enough for it.
      groups();
      return;
    }
    if (!untilEndblk && m_lex.peek().code == 0 && trim(m_lex.peek().value) == "ENDSEC") {
      m_lex.next();
      return;
    }
    Groups g = groups();
    if (g.type == "ENDSEC" || g.type == "EOF") fail(g.line, "the section ends inside a block");
    if (g.type == "SEQEND" || g.type == "VERTEX" || g.type == "ATTRIB")
      fail(g.line, g.type + " without the entity it belongs to");
    if (g.type.empty() || g.type == "SECTION" || g.type == "BLOCK" || g.type == "ENDBLK" ||
        g.type == "TABLE" || g.type == "ENDTAB" || g.type == "CLASS")
      fail(g.line, "an entity was expected, found \"" + g.type.substr(0, 40) + "\"");
    Pending pend{};
    std::unique_ptr<VxDbEntity> ent;
    // The records that follow must be taken here in any case. Left in the stream, the next VERTEX
    // or ATTRIB would fail as an entity without its owner.
    if (g.type == "POLYLINE" || g.i(66) == 1) {
      // Vertices or attributes follow. Plain 2D and 3D polylines are modelled; meshes and
      // references with attributes are kept as read, with what follows them.
      std::vector<Groups> more = followers(g);
      if (g.type == "POLYLINE" && !(g.i(70) & (16 | 64))) {
        VxGeVector3d normal =
            g.first(210) ? VxGeVector3d(g.d(210), g.d(220), g.d(230, 1)).normal() : VxGeVector3d::kZAxis;
        if (std::fabs(normal.length() - 1) > 1e-9) fail(g.line, "POLYLINE has a zero normal");
        ent = makePolyline(g, more, normal);
      } else {
        std::vector<VxDbRawRecord> kept;
        for (const Groups& f : more) kept.push_back(rawRecord(f));
        ent = std::make_unique<VxDbRawEntity>(rawRecord(g), std::move(kept));
      }
      entityCommon(g, ent.get(), pend);
    } else {
      ent = makeEntity(g, pend);
    }
    VxDbHandle blockHandle = owner;
    if (!untilEndblk) {
      // Entities of the ENTITIES section belong to model space unless they say paper space.
      auto it = m_blockByName.find(g.i(67) == 1 ? u"*PAPER_SPACE" : u"*MODEL_SPACE");
      if (it == m_blockByName.end()) fail(g.line, "the drawing has no model or paper space block");
      blockHandle = it->second;
    }
    Groups placed = g;
    placed.owner = blockHandle;
    // These handles lie above the range hex() accepts, so they cannot clash with one that comes
    // later in the file. finish() replaces them with ordinary ones.
    if (placed.handle == 0) placed.handle = m_freshHandle++;  // files without handles
    VxDbEntity* raw = ent.get();
    place(placed, std::move(ent));
    auto block = VxDbBlockTableRecord::cast(idOf(blockHandle).stub()->object.get());
    if (!block) fail(g.line, "an entity's block is missing");
    // Entities are appended in file order, after the object is placed and has its id.
    VxDbFileAccess::addEntity(block, raw->objectId());
    pend.ent = raw;
    m_pending.push_back(std::move(pend));
  }
}

// Adds the contents of each BLOCK to the block record that tables() made. The handle of the BLOCK
// group itself is not used, only its base point, description and entities.
void Reader::blocksSection() {
  while (true) {
    if (m_lex.done()) fail(0, "the BLOCKS section has no ENDSEC");
    Groups g = groups();
    if (g.type == "ENDSEC") return;
    if (g.type != "BLOCK") fail(g.line, "BLOCK expected in the BLOCKS section, found " + g.type);
    const Pair* n = g.first(2);
    if (!n) fail(g.line, "a block has no name");
    VxString bn = name(*n);
    auto it = m_blockByName.find(bn.upper().str());
    if (it == m_blockByName.end()) fail(g.line, "the block \"" + bn.toUtf8() + "\" has no block record");
    auto b = VxDbBlockTableRecord::cast(idOf(it->second).stub()->object.get());
    b->setOrigin(g.pt(10));
    if (const Pair* d = g.first(4)) b->setComments(str(*d));
    // Reads on through the matching ENDBLK, so the loop is back at a BLOCK or ENDSEC.
    entitiesSection(it->second, true);
  }
}

// Reads the non-graphical objects. It relies on the named objects dictionary coming first, because
// that dictionary says which later objects are to be left out.
void Reader::objectsSection() {
  while (true) {
    if (m_lex.done()) fail(0, "the OBJECTS section has no ENDSEC");
    Groups g = groups();
    if (g.type == "ENDSEC") return;
    std::unique_ptr<VxDbObject> obj;
    // What the writer makes afresh, and what hangs from it (the layouts, the placeholder).
    if (m_regenerated.count(g.handle) || m_regenerated.count(g.owner)) continue;
    if (g.type == "DICTIONARY") {
      auto d = std::make_unique<VxDbDictionary>();
      // The first dictionary in the section is taken as the root. Its entry names get special
      // treatment that the same names in other dictionaries do not.
      bool nod = m_nod == 0;
      size_t entries = 0;
      for (size_t k = 0; k + 1 < g.pairs.size(); ++k)
        if (g.pairs[k].code == 3 && (g.pairs[k + 1].code == 350 || g.pairs[k + 1].code == 360)) {
          ++entries;
          VxString key = str(g.pairs[k]);
          if (!vxdbIsValidSymbolName(key, true)) fail(g.pairs[k].line, "invalid dictionary key");
          if (key.compareNoCase(u"ACAD_SORTENTS") == 0) key = u"VEXO_SORTENTS";  // the drawing's own name
          VxDbHandle h = hex(g.pairs[k + 1]);
          // The layouts and plot styles are made afresh by the writer.
          if (nod && (key == VxString(u"ACAD_LAYOUT") || key == VxString(u"ACAD_PLOTSTYLENAME"))) {
            // Noting the handle makes the test at the top of the loop skip that dictionary when it
            // comes, and with it the objects it owns directly.
            m_regenerated.insert(h);
            continue;
          }
          if (nod && key == VxString(u"ACAD_GROUP")) m_groupDictionary = h;
          VxDbFileAccess::addEntry(d.get(), key, idOf(h));
        }
      if (nod) {
        m_nod = g.handle;
        // The root dictionary has no owner.
        g.owner = 0;
      } else if (g.handle == m_groupDictionary && entries == 0) {
        continue;  // an empty group dictionary is made afresh too (its entry then goes)
      }
      obj = std::move(d);
    } else if (g.type == "IMAGEDEF") {
      auto def = std::make_unique<VxDbRasterImageDef>();
      if (const Pair* f = g.first(1)) def->setSourceFileName(str(*f));
      // Both sizes must be positive; otherwise the definition keeps its default size.
      if (g.d(10) > 0 && g.d(20) > 0) def->setSize(g.d(10), g.d(20));
      obj = std::move(def);
    } else if (g.type == "PDFDEFINITION" || g.type == "TVQDEFINITION") {
      obj = vxdxfReadUnderlayObject(g.type, groupView(g));
    } else if (g.type == "SORTENTSTABLE") {
      auto s = std::make_unique<VxDbSortentsTable>();
      std::vector<std::pair<VxDbObjectId, VxDbHandle>> order;
      bool blockSeen = false;
      for (size_t k = 0; k < g.pairs.size(); ++k) {
        const Pair& p = g.pairs[k];
        // The owner is still among the pairs, so the first 330 that differs from it is taken as
        // the block. The loop after this one settles the case where a 330 directly follows a
        // subclass marker.
        if (p.code == 330 && !blockSeen && hex(p) != g.owner)
          s->setBlockId(idOf(hex(p))), blockSeen = true;
        else if (p.code == 330 && !blockSeen)
          continue;
        // Each entry is an entity handle in 331 with its sort handle in the 5 right after it. A
        // 331 without that 5 is passed over.
        if (p.code == 331 && k + 1 < g.pairs.size() && g.pairs[k + 1].code == 5)
          order.emplace_back(idOf(hex(p)), hex(g.pairs[k + 1]));
      }
      // The first 330 after the subclass marker names the block.
      for (size_t k = 0; k < g.pairs.size(); ++k)
        if (g.pairs[k].code == 100 && k + 1 < g.pairs.size() && g.pairs[k + 1].code == 330)
          s->setBlockId(idOf(hex(g.pairs[k + 1])));
      s->setSortHandles(std::move(order));
      obj = std::move(s);
    } else if (g.type == "IMAGEDEF_REACTOR") {
      obj = std::make_unique<VxDbRasterImageDefReactor>();  // owned by its image
    } else {
      // Kept as read. Layouts and the plot-style placeholder hang from dictionaries the writer
      // makes afresh, so they are left out when it writes.
      obj = std::make_unique<VxDbRawObject>(rawRecord(g));
    }
    place(g, std::move(obj));
  }
}

// Hands each section to its reader, which consumes everything through ENDSEC, so the next group
// must again be SECTION or EOF. References are resolved only after the whole text is read.
void Reader::run() {
  bool sawEof = false;
  while (!m_lex.done()) {
    Groups g = groups();
    if (g.type == "EOF") {
      sawEof = true;
      break;
    }
    if (g.type != "SECTION") fail(g.line, "SECTION expected, found " + g.type);
    const Pair* n = g.first(2);
    std::string_view sn = n ? trim(n->value) : "";
    if (sn == "HEADER")
      header();
    else if (sn == "TABLES")
      tables();
    else if (sn == "BLOCKS")
      blocksSection();
    else if (sn == "ENTITIES")
      entitiesSection(0, false);
    else if (sn == "OBJECTS")
      objectsSection();
    else if (sn == "CLASSES")
      classesSection();
    else
      skipSection();
  }
  // A file cut off between two sections looks complete up to that point; the missing EOF is what
  // gives it away.
  if (!sawEof) fail(0, "the file ends without EOF");
  finish();
}

// Turns the collected names and handles into references. The steps depend on their order: handles
// are final first, then the main tables are known, then dangling links are cleared, and the names
// are looked up last.
void Reader::finish() {
  if (!m_blockTable || !m_layerTable || !m_ltTable || !m_styleTable)
    throw ReadError{"the drawing lacks a symbol table"};
  // Gives provisional handles their final values, counting up from the highest one in the file.
  // With 2F as the highest, two entities without handles get 30 and 31, in file order.
  if (m_freshHandle != kFirstFreshHandle) {
    VxDbHandle top = 0;
    for (VxDbObjectId id : m_db->allObjectIds())
      if (id.handle() < kFirstFreshHandle) top = std::max(top, id.handle());
    for (VxDbHandle h = kFirstFreshHandle; h < m_freshHandle; ++h)
      if (!m_db->rehandleForRead(h, ++top)) throw ReadError{"the drawing's handles cannot be given out"};
    // The next free handle must be worked out again after the renumbering, because the dictionary
    // made below takes its handle from it.
    m_db->resetHandseedForRead();
  }
  // Older or minimal drawings may have no OBJECTS section, so an empty root dictionary is made for
  // them.
  if (!m_nod) {
    auto d = std::make_unique<VxDbDictionary>();
    Groups g;
    g.handle = m_db->handseed();
    g.type = "DICTIONARY";
    place(g, std::move(d));
    m_nod = g.handle;
  }
  // Comes before the check for model space, paper space and layer 0, which asks the database for
  // them.
  m_db->setWellKnownIds(idOf(m_blockTable), idOf(m_layerTable), idOf(m_ltTable), idOf(m_styleTable),
                        idOf(m_nod));
  if (m_db->modelSpaceId().isNull() || m_db->paperSpaceId().isNull() || m_db->layerZero().isNull())
    throw ReadError{"the drawing lacks model space, paper space or layer 0"};
  // Handles that name nothing (objects this reader leaves out) become null references. The
  // dictionary that owns an object is no reactor of its own (the writer lists it again).
  for (VxDbObjectId id : m_db->allObjectIds()) {
    VxDbObject* o = id.stub()->object.get();
    if (o->ownerId().stub() && !o->ownerId().stub()->object) VxDbFileAccess::setOwner(o, {});
    if (o->extensionDictionary().stub() && !o->extensionDictionary().stub()->object)
      VxDbFileAccess::setExtDict(o, {});
    if (auto d = VxDbDictionary::cast(o)) VxDbFileAccess::pruneDictionary(d);
    // Read again after the owner was cleaned up above, so an owner that is not null has an object
    // and can be cast.
    const VxDbObjectId owner = o->ownerId();
    const bool dictionaryOwned = !owner.isNull() && VxDbDictionary::cast(owner.stub()->object.get());
    VxDbFileAccess::pruneReactors(
        o, [&](VxDbObjectId r) { return !r.stub()->object || (dictionaryOwned && r == owner); });
    if (auto im = VxDbRasterImage::cast(o)) {
      VxDbStub* r = im->reactorId().stub();
      // The reactor's id was set when the image was read, perhaps before the object itself, so its
      // kind can only be checked now. A link to an object of another kind is cleared.
      if (r && !VxDbRasterImageDefReactor::cast(r->object.get()) && im->setReactorId({}) != Vexo::eOk)
        throw ReadError{"an image's reactor cannot be reset"};
    }
  }
  // Gives a null id for an empty name or one that the table lacks; each caller chooses its own
  // fallback.
  auto lookup = [&](VxDbObjectId table, const VxString& n) {
    VxDbObjectId id;
    auto t = VxDbSymbolTable::cast(table.stub()->object.get());
    if (t && !n.isEmpty()) t->getAt(n, id);
    return id;
  };
  for (auto& [layer, ltName] : m_layerLinetypes) {
    VxDbObjectId lt = lookup(m_db->linetypeTableId(), ltName);
    // A layer with an unknown linetype becomes continuous, whereas an entity with an unknown one
    // follows its layer.
    layer->setLinetypeObjectId(lt.isNull() ? m_db->continuousLinetype() : lt);
  }
  for (Pending& p : m_pending) {
    VxDbObjectId layer = lookup(m_db->layerTableId(), p.layer);
    // An entity without a layer name or with an unknown one goes to layer 0, so no entity is left
    // without a layer.
    VxDbFileAccess::setLayerId(p.ent, layer.isNull() ? m_db->layerZero() : layer);
    VxDbObjectId lt =
        p.linetype.isEmpty() ? m_db->byLayerLinetype() : lookup(m_db->linetypeTableId(), p.linetype);
    VxDbFileAccess::setLinetypeId(p.ent, lt.isNull() ? m_db->byLayerLinetype() : lt);
    // Comes after the layer and linetype are set, as these are the last of the common properties
    // to be filled in.
    if (auto raw = VxDbRawEntity::cast(p.ent)) raw->markPropertiesAsRead();
    if (auto m = VxDbMText::cast(p.ent)) {
      VxDbObjectId st = lookup(m_db->textStyleTableId(), p.style);
      m->setTextStyle(st.isNull() ? m_db->textstyle() : st);
    } else if (auto tx = VxDbText::cast(p.ent)) {
      VxDbObjectId st = lookup(m_db->textStyleTableId(), p.style);
      tx->setTextStyle(st.isNull() ? m_db->textstyle() : st);
    } else if (auto br = VxDbBlockReference::cast(p.ent)) {
      VxDbObjectId b = lookup(m_db->blockTableId(), p.block);
      if (b.isNull())
        throw ReadError{"a block reference names the missing block \"" + p.block.toUtf8() + "\""};
      br->setBlockTableRecord(b);
    } else if (!p.block.isEmpty() && p.block[0] == u'\x02') {
      // Drops the marker character and parses the rest as decimal, the form makeEntity wrote. If
      // the handle leads to no definition of the right kind, the entity stays without one.
      VxDbHandle h = std::stoull(p.block.toUtf8().substr(1));
      VxDbObjectId def = m_db->getVxDbObjectId(h);
      VxDbObject* d = def.isNull() ? nullptr : def.stub()->object.get();
      if (auto im = VxDbRasterImage::cast(p.ent)) {
        if (VxDbRasterImageDef::cast(d)) im->setImageDefId(def);
      } else if (auto u = VxDbUnderlayReference::cast(p.ent)) {
        if (VxDbUnderlayDefinition::cast(d)) u->setDefinitionId(def);
      }
    }
  }
  m_db->setFileClasses(std::move(m_classes));
  if (!m_clayer.isEmpty()) {
    VxDbObjectId cl = m_db->layerId(m_clayer);
    if (!cl.isNull()) m_db->setClayer(cl);
  }
}

}  // namespace

VxString vxdxfUnescapeText(std::string_view value) {
  // Most strings have no caret and are converted directly, without the copy below.
  if (value.find('^') == std::string_view::npos) return VxString::fromUtf8(value);
  std::string out;
  out.reserve(value.size());
  for (size_t i = 0; i < value.size(); ++i) {
    char c = value[i];
    if (c == '^' && i + 1 < value.size()) {
      char n = value[i + 1];
      // Each pair is consumed whole, so the result is not decoded again: a caret, a blank and J
      // give the two characters ^J and no line break.
      if (n == ' ') {
        out += '^', ++i;
        continue;
      }
      if (n >= 0x40 && n <= 0x5F) {
        out += static_cast<char>(n - 0x40), ++i;
        continue;
      }
    }
    // A caret at the end, or before a character outside the range above, is kept as it stands.
    out += c;
  }
  return VxString::fromUtf8(out);
}

Vexo::ErrorStatus vxdxfReadString(VxDbDatabase* db, std::string_view text, VxString* error) {
  if (!db) return Vexo::eInvalidInput;
  // Everything is built in this database, so an error at any point leaves the caller's drawing
  // untouched and the partial one is destroyed on return.
  VxDbDatabase scratch(false);
  try {
    // The reader is a temporary and ends with this statement, so its pointers into the scratch
    // database are gone before the contents move.
    Reader(&scratch, text).run();
  } catch (const ReadError& e) {
    if (error) *error = VxString::fromUtf8(e.message);
    return Vexo::eInvalidInput;
  } catch (const std::exception& e) {
    // Covers errors from the standard library, such as running out of memory, so they too come
    // back as a status.
    if (error) *error = VxString::fromUtf8(std::string("the file could not be read: ") + e.what());
    return Vexo::eInvalidInput;
  }
  db->takeContentsOf(scratch);
  return Vexo::eOk;
}

Vexo::ErrorStatus vxdxfReadFile(VxDbDatabase* db, const VxString& path, VxString* error) {
  std::string text;
  VxString reason;
  if (!PAL::FileSystem::readRegularFile(path, kMaxFileBytes, text, &reason)) {
    if (error) *error = reason;
    return Vexo::eCannotOpenFile;
  }
  Vexo::ErrorStatus es = vxdxfReadString(db, text, error);
  // Set only after a successful read, so a failed one leaves the old name. A null database also
  // returns an error above and is not touched here.
  if (es == Vexo::eOk) db->setOriginalFileName(path);
  return es;
}

// Takes DXF text, whatever the method's name says. The other three arguments are ignored, and the
// error message is not passed on, only the status.
Vexo::ErrorStatus VxDbDatabase::readDwgFile(const VxString& path, int, bool, const char16_t*) {
  return vxdxfReadFile(this, path);
}
