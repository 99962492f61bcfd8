// Selection sets: the pick-first set, all, last, window, crossing, window and crossing
// polygons and the pick of one entity at a point, over the working drawing's current space,
// with filters by entity kind (group 0, DXF names such as "LWPOLYLINE" or "PDFUNDERLAY") and
// layer (group 8), combined with -4 "<AND" ... "AND>", "<OR" ... "OR>" and "<NOT" ... "NOT>".
// Points are in the current UCS; the geometric tests are made on the display plane against
// each entity's outline. The interactive selection prompt reads "ALL", "Last", "Window",
// "Crossing", "CPolygon", "WPolygon", "Remove", "Add" or a point from the input, tells how
// many were found, and ends with Enter.
#pragma once

#include <vector>

#include "common/vx_status.h"
#include "common/vx_string.h"
#include "db/vxdb_object.h"
#include "ge/vxge_point.h"
#include "rx/vxrx_variables.h"

// A list of result buffers: a selection filter (restype = group code) or a list of points.
using VxResBufList = std::vector<resbuf>;
// A filter entry of group code and text (vxrbString with the group code as its type).
resbuf vxrbGroup(short groupCode, const VxString& text);

class VxEdSelectionSet {
public:
  const std::vector<VxDbObjectId>& ids() const { return m_ids; }
  size_t length() const { return m_ids.size(); }
  bool isEmpty() const { return m_ids.empty(); }
  bool contains(VxDbObjectId id) const;
  // false when the id is null or already in the set.
  bool add(VxDbObjectId id);
  bool remove(VxDbObjectId id);
  void clear() { m_ids.clear(); }

private:
  std::vector<VxDbObjectId> m_ids;
};

// The pick-first set: what was selected before a command started. The console clears it
// after each command, except after the command that set it.
void vxedSSSetFirst(const VxEdSelectionSet& ss);
void vxedClearPickFirst();
const VxEdSelectionSet& vxedPickFirst();
// Called by the command runner around each command.
void vxedPickFirstBeforeCommand();
void vxedPickFirstAfterCommand();

// Selection by mode. Results: VXED_NORMAL with at least one entity; VXED_ERROR when nothing
// was found, for an unknown mode or a malformed filter (the message says which); VXED_CANCEL
// when an interactive selection was cancelled; VXED_KEYWORD for a keyword of vxedInitGet at
// the interactive prompt.
//   "_I" the pick-first set, "_X" every entity of the drawing, "_L" the last entity of the
//   current space, null or "" the interactive prompt.
int vxedSSGet(const char16_t* mode, const VxResBufList* filter, VxEdSelectionSet& ss);
//   "_W" entities inside, "_C" entities inside or crossing the rectangle of two corners.
int vxedSSGet(const char16_t* mode, const VxGePoint3d& first, const VxGePoint3d& second,
              const VxResBufList* filter, VxEdSelectionSet& ss);
//   "_WP" inside, "_CP" inside or crossing the polygon of the points (VXRT_3DPOINT or
//   VXRT_POINT; at least three, a repeated first point at the end allowed).
int vxedSSGet(const char16_t* mode, const VxResBufList& points, const VxResBufList* filter,
              VxEdSelectionSet& ss);
//   null or "" with a point: the entity nearest the point within the pick box.
int vxedSSGet(const char16_t* mode, const VxGePoint3d& point, const VxResBufList* filter,
              VxEdSelectionSet& ss);

// Asks for one entity by a point. VXED_NORMAL with the entity and the point; VXED_ERROR
// with ERRNO 52 for Enter and ERRNO 7 when the point meets nothing; VXED_KEYWORD for a
// keyword of vxedInitGet; VXED_CANCEL.
int vxedEntSel(const char16_t* prompt, VxDbObjectId& id, double point[3]);

class VxEdSelectionResult {
public:
  int status() const { return m_status; }
  const VxEdSelectionSet& value() const { return m_set; }
  VxEdSelectionSet& value() { return m_set; }
  void setStatus(int status) { m_status = status; }

private:
  int m_status = VXED_ERROR;
  VxEdSelectionSet m_set;
};

// The selection prompt with its own keywords, messages and rejections.
class VxEdPromptSelection {
public:
  // Told when the user gives one of the prompt's keywords; the prompt then goes on.
  class KeywordCallback {
  public:
    virtual ~KeywordCallback() = default;
    virtual void onKeyword(const VxString& globalName) = 0;
  };

  void setKeywords(const VxString& keywords) { m_keywords = keywords; }
  // Without a callback a keyword ends the prompt with VXED_KEYWORD.
  void setKeywordCallback(KeywordCallback* callback) { m_callback = callback; }
  void setMessageForAdding(const VxString& message) { m_addMessage = message; }
  void setMessageForRemoval(const VxString& message) { m_removeMessage = message; }
  void setRejectObjectsOnLockedLayers(bool reject) { m_rejectLocked = reject; }
  void setRejectObjectsFromNonCurrentSpace(bool reject) { m_rejectOtherSpace = reject; }
  void setRejectPaperspaceViewport(bool reject) { m_rejectViewport = reject; }
  void setFilter(const VxResBufList* filter) { m_filter = filter; }
  // The console selects only in the current space and has no paper-space viewport entities,
  // so the last two rejections always hold; they are kept as the host takes them.
  bool rejectsObjectsOnLockedLayers() const { return m_rejectLocked; }
  bool rejectsObjectsFromNonCurrentSpace() const { return m_rejectOtherSpace; }
  bool rejectsPaperspaceViewport() const { return m_rejectViewport; }
  // VXED_NORMAL with the selection, VXED_ERROR when Enter ends an empty selection,
  // VXED_CANCEL, or VXED_KEYWORD (no callback).
  int getSelection(VxEdSelectionResult& result);

private:
  VxString m_keywords;
  KeywordCallback* m_callback = nullptr;
  VxString m_addMessage;
  VxString m_removeMessage;
  bool m_rejectLocked = false;
  bool m_rejectOtherSpace = false;
  bool m_rejectViewport = false;
  const VxResBufList* m_filter = nullptr;
};
