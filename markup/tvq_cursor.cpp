// The markup cursor badge.
#include "tvq_cursor.h"

#include "ed/vxed_view.h"

const void* tvqMarkupCursorBadge() {
  static const int kBadge = 18016;
  // The address of the static is the badge's identity, so each call yields the same pointer and
  // the number itself is never copied out.
  return &kBadge;
}

TvqCursorMonitor::~TvqCursorMonitor() {
  if (m_added) vxedRemoveSupplementalCursorImage(m_badge);
}

int TvqCursorMonitor::monitorInputPoint(const VxGePoint3d&) {
  if (!m_added) {
    m_added = true;
    vxedAddSupplementalCursorImage(m_badge, 0);
  }
  return 0;
}

TvqCursor::TvqCursor(VxApDocument* document) : m_document(document), m_monitor(tvqMarkupCursorBadge()) {
  if (!m_document) return;
  m_document->inputPointManager()->addPointMonitor(&m_monitor);
  // A default point sent by hand shows the badge at once; later points find it already added.
  m_monitor.monitorInputPoint(VxGePoint3d());
}

TvqCursor::~TvqCursor() {
  if (m_document) m_document->inputPointManager()->removePointMonitor(&m_monitor);
}
