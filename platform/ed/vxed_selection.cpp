// Selection sets over the working drawing: the modes of vxedSSGet, the pick-first set, the
// interactive selection prompt and the entity pick.
#include "ed/vxed_selection.h"

#include <cmath>

#include "db/vxdb_database.h"
#include "ed/vxed_output.h"
#include "ed/vxed_prompt.h"
#include "ed/vxed_selection_filter.h"
#include "rx/vxdb_host_services.h"

namespace {

// Turns modes, points and typed answers into sets of entity ids from the working drawing. The
// selection calls parse their filter into a Rules value, and forEachCandidate then hands the
// entities that pass to a small callback that collects them, measures them or remembers the last;
// "_I" walks the pick-first set instead. Geometric tests run on the display plane, so UCS points
// are converted before they meet an outline. The interactive prompt reuses the same helpers and
// gathers into a local set, which reaches the caller on Enter or on a keyword that ends the
// prompt. The pick-first set outlives the calls, and its two command hooks must bracket each
// command.
VxEdSelectionSet g_pickFirst;
// True once the running command has set the pick-first set; vxedPickFirstAfterCommand then leaves
// the set for the next command.
bool g_pickFirstSetNow = false;

// The defaults suit a pick or a window: current space, visible layers, locked layers accepted, and
// a filter that was never parsed and so lets any entity through.
struct Rules {
  VxEdSelectionFilter filter;
  bool rejectLocked = false;
  bool allSpaces = false;   // "_X": model and paper space
  bool visibleOnly = true;  // geometric modes skip entities on layers that are off or frozen
};

VxDbDatabase* workingDb() {
  return vxdbHostApplicationServices()->workingDatabase();
}

// The layer's state: off or frozen, and locked.
void layerState(const VxDbEntity* e, bool& hidden, bool& locked) {
  // Set before the layer is opened, so an entity whose layer can't be opened counts as visible and
  // unlocked.
  hidden = locked = false;
  VxDbObjectPointer<VxDbLayerTableRecord> layer(e->layerId(), VxDb::kForRead);
  if (!layer) return;
  hidden = layer->isOff() || layer->isFrozen();
  locked = layer->isLocked();
}

// Calls f (entity) for each entity the rules let through, in drawing order.
template <class F>
void forEachCandidate(const Rules& rules, F f) {
  VxDbDatabase* db = workingDb();
  if (!db) return;
  std::vector<VxDbObjectId> spaces = {db->currentSpaceId()};
  // Model space comes first, so with "_X" its entities precede those of paper space in the result.
  if (rules.allSpaces) spaces = {db->modelSpaceId(), db->paperSpaceId()};
  for (VxDbObjectId spaceId : spaces) {
    VxDbObjectPointer<VxDbBlockTableRecord> space(spaceId, VxDb::kForRead);
    if (!space) continue;
    for (VxDbObjectId id : space->entityIds()) {
      VxDbObjectPointer<VxDbEntity> e(id, VxDb::kForRead);
      // The filter runs before the layer is opened, which spares that lookup for entities it
      // rejects.
      if (!e || e->isErased() || !rules.filter.accepts(e.get())) continue;
      bool hidden, locked;
      layerState(e.get(), hidden, locked);
      if ((rules.visibleOnly && hidden) || (rules.rejectLocked && locked)) continue;
      // The smart pointer e ends with this turn of the loop, so a callback may keep the id but not
      // the entity pointer.
      f(id, e.get());
    }
  }
}

// Nothing found is reported as VXED_ERROR, with ss left empty; callers needn't test for an empty
// set after VXED_NORMAL.
int finish(VxEdSelectionSet& found, VxEdSelectionSet& ss) {
  ss = found;
  return ss.isEmpty() ? VXED_ERROR : VXED_NORMAL;
}

// Compares the whole name without regard to case, so "w" and "_W" both match "_W", while "_WP"
// does not. A null mode matches nothing.
bool sameMode(const char16_t* mode, const char16_t* name) {
  if (!mode) return false;
  VxString m = VxString(mode).upper();
  return m == VxString(name) || m == VxString(name).view().substr(1);  // "_W" or "W"
}

// The corners are converted first and the sides drawn afterwards, so the rectangle is upright on
// the display even when the UCS is turned. Display corners (0,0) and (4,2) give (0,0), (4,0),
// (4,2), (0,2), a walk around the edge; the corners may come in either order.
std::vector<VxGePoint2d> rectangle(const VxGePoint3d& a, const VxGePoint3d& b) {
  VxGePoint2d p = vxedUcsToDisplay(a), q = vxedUcsToDisplay(b);
  return {{p.x, p.y}, {q.x, p.y}, {q.x, q.y}, {p.x, q.y}};
}

void selectInPolygon(const Rules& rules, const std::vector<VxGePoint2d>& polygon, VxEdAreaTest test,
                     VxEdSelectionSet& found) {
  forEachCandidate(rules, [&](VxDbObjectId id, const VxDbEntity* e) {
    if (vxedOutlineInPolygon(vxedDisplayOutline(e), polygon, test)) found.add(id);
  });
}

// The entity nearest the point within the pick box (the first drawn among equals).
VxDbObjectId pickAt(const Rules& rules, const VxGePoint3d& ucsPoint) {
  VxGePoint2d p = vxedUcsToDisplay(ucsPoint);
  // Starting from infinity lets the first entity within the limit win. With a limit of 0.6 and
  // distances 0.5, 0.2, 0.2 and 0.9 the second entity is picked. An entity without an outline is
  // infinitely far and can't be picked; a miss returns a null id.
  double limit = vxedPickAperture(), best = INFINITY;
  VxDbObjectId picked;
  forEachCandidate(rules, [&](VxDbObjectId id, const VxDbEntity* e) {
    double d = vxedOutlineDistance(vxedDisplayOutline(e), p);
    if (d <= limit && d < best) {
      best = d;
      picked = id;
    }
  });
  return picked;
}

// Keeps overwriting the id, so what remains is the last entity in drawing order that passes the
// rules, not simply the last one drawn; null when none passes.
VxDbObjectId lastEntity(const Rules& rules) {
  VxDbObjectId last;
  forEachCandidate(rules, [&](VxDbObjectId id, const VxDbEntity*) { last = id; });
  return last;
}

// Prints the parser's message here, so callers only have to return VXED_ERROR. They must not go on
// to select after false.
bool parseRules(const VxResBufList* filter, Rules& rules) {
  VxString message;
  if (rules.filter.parse(filter, message)) return true;
  vxutPuts(message + u"\n");
  return false;
}

// False for an entry that is not a point or for fewer than three points; the polygon may then be
// partly filled and must not be used.
bool polygonFromList(const VxResBufList& points, std::vector<VxGePoint2d>& polygon) {
  polygon.clear();
  for (const resbuf& rb : points) {
    if (rb.restype != VXRT_3DPOINT && rb.restype != VXRT_POINT) return false;
    // A VXRT_POINT entry has its third coordinate taken as 0 rather than read from the buffer.
    double z = rb.restype == VXRT_3DPOINT ? rb.resval.rpoint[2] : 0;
    polygon.push_back(vxedUcsToDisplay(VxGePoint3d(rb.resval.rpoint[0], rb.resval.rpoint[1], z)));
  }
  // A, B, C, A becomes A, B, C, since the polygon tests join the last point to the first by
  // themselves. The size check keeps this step from leaving fewer than three points.
  if (polygon.size() > 3 && polygon.front() == polygon.back()) polygon.pop_back();
  return polygon.size() >= 3;
}

// ---- the interactive selection prompt

struct InteractiveOptions {
  VxString addMessage;
  VxString removeMessage;
  VxEdKeywordList keywords;
  VxEdPromptSelection::KeywordCallback* callback = nullptr;
  // Consulted only when there is no callback; a callback takes precedence and keeps the prompt
  // going.
  bool keywordEnds = false;  // a keyword without a callback ends the prompt
};

// Any status but VXED_NORMAL gives false, Enter included, and p is then left as it was.
bool askPoint(const char16_t* prompt, VxGePoint3d& p) {
  double v[3];
  if (vxedGetPoint(nullptr, prompt, v) != VXED_NORMAL) return false;
  p = VxGePoint3d(v[0], v[1], v[2]);
  return true;
}

// One of the built-in selection words, or -1.
enum Word { kAll, kLast, kWindow, kCrossing, kCPolygon, kWPolygon, kRemove, kAdd };
const VxEdKeywordList& selectionWords() {
  // The order must follow enum Word, because the index that match returns is used directly as a
  // Word value.
  static const VxEdKeywordList words(u"ALL Last Window Crossing CPolygon WPolygon Remove Add");
  return words;
}

// Runs one selection word; false when a prompt inside it was cancelled.
bool runWord(int word, const Rules& rules, VxEdSelectionSet& found) {
  switch (word) {
    case kAll: {
      Rules all = rules;
      // ALL also takes entities on hidden layers, yet stays in the current space and still honours
      // the filter and the rejection of locked layers. The copy keeps this change from reaching
      // later answers at the same prompt.
      all.visibleOnly = false;
      forEachCandidate(all, [&](VxDbObjectId id, const VxDbEntity*) { found.add(id); });
      return true;
    }
    case kLast:
      found.add(lastEntity(rules));
      return true;
    case kWindow:
    case kCrossing: {
      VxGePoint3d a, b;
      if (!askPoint(u"First corner: ", a) || !askPoint(u"Opposite corner: ", b)) return false;
      selectInPolygon(rules, rectangle(a, b), word == kWindow ? VxEdAreaTest::inside : VxEdAreaTest::crossing,
                      found);
      return true;
    }
    case kCPolygon:
    case kWPolygon: {
      VxResBufList points;
      VxGePoint3d p;
      if (!askPoint(u"First polygon point: ", p)) return false;
      points.push_back(vxrbPoint(p.x, p.y, p.z));
      for (;;) {
        double v[3];
        int status = vxedGetPoint(nullptr, u"Next polygon point (Enter to close): ", v);
        // Enter closes the polygon here, whereas any other status but VXED_NORMAL abandons the
        // whole selection.
        if (status == VXED_NONE) break;
        if (status != VXED_NORMAL) return false;
        points.push_back(vxrbPoint(v[0], v[1], v[2]));
      }
      std::vector<VxGePoint2d> polygon;
      if (!polygonFromList(points, polygon)) {
        vxedMutter(u"A polygon needs three points.\n");
        // Too few points is not a cancellation: true with nothing found returns the user to the
        // selection prompt with the set intact.
        return true;
      }
      selectInPolygon(rules, polygon, word == kWPolygon ? VxEdAreaTest::inside : VxEdAreaTest::crossing,
                      found);
      return true;
    }
  }
  return true;
}

// Loops until Enter, cancellation or an ending keyword. The set is local, and ss is written only
// on Enter or that keyword, so a cancelled prompt leaves ss untouched.
int runInteractive(const InteractiveOptions& options, const Rules& rules, VxEdSelectionSet& ss) {
  bool removing = false;
  VxEdSelectionSet set;
  for (;;) {
    VxString message =
        removing ? (options.removeMessage.isEmpty() ? VxString(u"Remove objects") : options.removeMessage)
                 : (options.addMessage.isEmpty() ? VxString(u"Select objects") : options.addMessage);
    std::string answer;
    if (!vxedReadAnswer(vxedComposePrompt(message, options.keywords.display(), VxString()), false, answer))
      return VXED_CANCEL;
    if (answer.empty()) {
      ss = set;
      return set.isEmpty() ? VXED_ERROR : VXED_NORMAL;
    }
    VxString text = VxString::fromUtf8(answer);
    // The prompt's own keywords are tried before the built-in words, so one of them that matches
    // the same text wins.
    int k = options.keywords.match(text);
    if (k >= 0) {
      VxString name = options.keywords.globalName(static_cast<size_t>(k));
      vxedSetLastInput(name);
      if (options.callback) {
        // The callback gets the keyword's global name rather than the text typed, and the set
        // gathered so far is kept.
        options.callback->onKeyword(name);
        continue;
      }
      if (options.keywordEnds) {
        // What was gathered before the keyword is handed over too, and may be empty.
        ss = set;
        return VXED_KEYWORD;
      }
    }
    VxEdSelectionSet found;
    int word = selectionWords().match(text);
    double v[3];
    if (word == kRemove || word == kAdd) {
      // Only switches the mode for later answers; runWord never receives these two words.
      removing = word == kRemove;
      continue;
    } else if (word >= 0) {
      // Cancelling inside a word, for example at the second corner of a window, ends the whole
      // prompt and drops what was gathered.
      if (!runWord(word, rules, found)) return VXED_CANCEL;
    } else if (vxedParsePoint(answer, v)) {
      // A miss yields a null id, which add refuses, so found stays empty and the user reads "0
      // found".
      found.add(pickAt(rules, VxGePoint3d(v[0], v[1], v[2])));
    } else {
      vxedMutter(
          u"Invalid selection: expects a point or ALL/Last/Window/Crossing/CPolygon/WPolygon/Remove/Add.\n");
      continue;
    }
    size_t changed = 0;
    // add and remove return whether they changed the set, and that is what is counted. If five are
    // found and two are already in the set, changed is 3 and the message reports 2 duplicates.
    for (VxDbObjectId id : found.ids()) changed += removing ? set.remove(id) : set.add(id);
    if (removing)
      vxedMutter(VxString::format(u"%u found, %u removed, %u total\n", unsigned(found.length()),
                                  unsigned(changed), unsigned(set.length())));
    else if (changed < found.length())
      vxedMutter(VxString::format(u"%u found (%u duplicate), %u total\n", unsigned(found.length()),
                                  unsigned(found.length() - changed), unsigned(set.length())));
    else
      vxedMutter(VxString::format(u"%u found, %u total\n", unsigned(found.length()), unsigned(set.length())));
  }
}

// ERRNO, as the host sets it for a failed pick.
void setErrno(short value) {
  resbuf rb = vxrbShort(value);
  vxedSetVar(u"ERRNO", &rb);
}

}  // namespace

resbuf vxrbGroup(short groupCode, const VxString& text) {
  resbuf rb = vxrbString(text);
  rb.restype = groupCode;
  return rb;
}

// A linear search; since add calls it for each id, building a set of n ids takes about n²/2
// comparisons.
bool VxEdSelectionSet::contains(VxDbObjectId id) const {
  return std::find(m_ids.begin(), m_ids.end(), id) != m_ids.end();
}

// Ids keep the order in which they were added, and refusing null and repeated ids here is what
// keeps the set unique.
bool VxEdSelectionSet::add(VxDbObjectId id) {
  if (id.isNull() || contains(id)) return false;
  m_ids.push_back(id);
  return true;
}

bool VxEdSelectionSet::remove(VxDbObjectId id) {
  return std::erase(m_ids, id) > 0;
}

void vxedSSSetFirst(const VxEdSelectionSet& ss) {
  g_pickFirst = ss;
  g_pickFirstSetNow = true;
}

void vxedClearPickFirst() {
  g_pickFirst.clear();
}

const VxEdSelectionSet& vxedPickFirst() {
  return g_pickFirst;
}

// Resets the flag before the command runs; without it, a set made by an earlier command would
// never be cleared afterwards.
void vxedPickFirstBeforeCommand() {
  g_pickFirstSetNow = false;
}

void vxedPickFirstAfterCommand() {
  if (!g_pickFirstSetNow) g_pickFirst.clear();
}

int vxedSSGet(const char16_t* mode, const VxResBufList* filter, VxEdSelectionSet& ss) {
  ss.clear();
  Rules rules;
  if (!parseRules(filter, rules)) return VXED_ERROR;
  VxEdSelectionSet found;
  // No mode means the user is asked; the filter has already been parsed and applies to each pick
  // and word.
  if (!mode || !*mode) return runInteractive(InteractiveOptions(), rules, ss);
  if (sameMode(mode, u"_I")) {
    // The set may hold ids whose entities have since been erased, so each is opened and checked
    // again. Layer state is not looked at here.
    for (VxDbObjectId id : g_pickFirst.ids()) {
      VxDbObjectPointer<VxDbEntity> e(id, VxDb::kForRead);
      if (e && !e->isErased() && rules.filter.accepts(e.get())) found.add(id);
    }
  } else if (sameMode(mode, u"_X")) {
    rules.allSpaces = true;
    rules.visibleOnly = false;
    forEachCandidate(rules, [&](VxDbObjectId id, const VxDbEntity*) { found.add(id); });
  } else if (sameMode(mode, u"_L")) {
    found.add(lastEntity(rules));
  } else {
    vxutPuts(VxString(u"Unknown selection mode ") + VxString(mode) + u".\n");
    return VXED_ERROR;
  }
  return finish(found, ss);
}

int vxedSSGet(const char16_t* mode, const VxGePoint3d& first, const VxGePoint3d& second,
              const VxResBufList* filter, VxEdSelectionSet& ss) {
  ss.clear();
  Rules rules;
  if (!parseRules(filter, rules)) return VXED_ERROR;
  bool window = sameMode(mode, u"_W");
  // Tested after the window mode so that only "_W" and "_C" get through, with or without the
  // underscore.
  if (!window && !sameMode(mode, u"_C")) return VXED_ERROR;
  VxEdSelectionSet found;
  selectInPolygon(rules, rectangle(first, second), window ? VxEdAreaTest::inside : VxEdAreaTest::crossing,
                  found);
  return finish(found, ss);
}

int vxedSSGet(const char16_t* mode, const VxResBufList& points, const VxResBufList* filter,
              VxEdSelectionSet& ss) {
  ss.clear();
  Rules rules;
  if (!parseRules(filter, rules)) return VXED_ERROR;
  bool window = sameMode(mode, u"_WP");
  std::vector<VxGePoint2d> polygon;
  // The points are converted only once the mode is known to be one of the two.
  if ((!window && !sameMode(mode, u"_CP")) || !polygonFromList(points, polygon)) return VXED_ERROR;
  VxEdSelectionSet found;
  selectInPolygon(rules, polygon, window ? VxEdAreaTest::inside : VxEdAreaTest::crossing, found);
  return finish(found, ss);
}

int vxedSSGet(const char16_t* mode, const VxGePoint3d& point, const VxResBufList* filter,
              VxEdSelectionSet& ss) {
  ss.clear();
  Rules rules;
  // This overload takes no named mode; any text in mode is an error.
  if ((mode && *mode) || !parseRules(filter, rules)) return VXED_ERROR;
  VxEdSelectionSet found;
  found.add(pickAt(rules, point));
  return finish(found, ss);
}

int vxedEntSel(const char16_t* prompt, VxDbObjectId& id, double point[3]) {
  // The keywords of vxedInitGet, when any, are offered by the point prompt.
  double p[3];
  int status = vxedGetPoint(nullptr, prompt ? prompt : u"Select object: ", p);
  if (status == VXED_NONE) {
    setErrno(52);
    return VXED_ERROR;
  }
  if (status != VXED_NORMAL) return status;
  // Default rules: no filter, and entities on locked layers can be picked, but those on hidden
  // layers can't.
  VxDbObjectId picked = pickAt(Rules(), VxGePoint3d(p[0], p[1], p[2]));
  if (picked.isNull()) {
    setErrno(7);
    return VXED_ERROR;
  }
  id = picked;
  // Gives back the point as entered, not the nearest point on the entity. id and point are written
  // only on success, and point may be null.
  if (point) std::copy(p, p + 3, point);
  return VXED_NORMAL;
}

int VxEdPromptSelection::getSelection(VxEdSelectionResult& result) {
  Rules rules;
  rules.rejectLocked = m_rejectLocked;
  // The filter is held by pointer and read only now, so the caller's list must live until this
  // call, and changes made to it since setFilter take effect.
  if (!parseRules(m_filter, rules)) {
    result.setStatus(VXED_ERROR);
    return VXED_ERROR;
  }
  InteractiveOptions options;
  options.addMessage = m_addMessage;
  options.removeMessage = m_removeMessage;
  options.keywords = VxEdKeywordList(m_keywords);
  options.callback = m_callback;
  options.keywordEnds = true;
  int status = runInteractive(options, rules, result.value());
  result.setStatus(status);
  return status;
}
