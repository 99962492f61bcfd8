// The badge beside the cursor while markups are shown: a point monitor of the document shows
// it with the first point the user gives, and it goes with the cursor object.
#pragma once

#include "ed/vxed_editor.h"

class TvqCursorMonitor : public VxEdInputPointMonitor {
public:
  explicit TvqCursorMonitor(const void* badge) : m_badge(badge) {}
  // Takes the badge away when it was shown.
  ~TvqCursorMonitor() override;
  TvqCursorMonitor(const TvqCursorMonitor&) = delete;
  TvqCursorMonitor& operator=(const TvqCursorMonitor&) = delete;
  // Shows the badge once; 0.
  int monitorInputPoint(const VxGePoint3d& point) override;
  bool added() const { return m_added; }

private:
  bool m_added = false;
  const void* m_badge;
};

class TvqCursor {
public:
  // Watches the document's points and shows the badge at once.
  explicit TvqCursor(VxApDocument* document);
  // Leaves the document's input-point manager.
  ~TvqCursor();
  TvqCursor(const TvqCursor&) = delete;
  TvqCursor& operator=(const TvqCursor&) = delete;
  const TvqCursorMonitor& monitor() const { return m_monitor; }

private:
  VxApDocument* m_document;
  TvqCursorMonitor m_monitor;
};

// The cursor badge of the symbol library (18016: markups shown).
const void* tvqMarkupCursorBadge();
