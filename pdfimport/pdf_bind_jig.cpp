// The sub-area jig: window corners or polygon vertices typed over a PDF underlay, with undo, a
// test that keeps the polygon from crossing itself, and the import settings on the way.
#include "pdf_bind_jig.h"

#include <algorithm>
#include <cmath>

#include "ed/vxed_output.h"
#include "pal/pal_resource.h"
#include "pdf_bind_messages.h"
#include "pdf_import_jig.h"
#include "pdf_import_pipeline.h"
#include "pdf_import_settings.h"
#include "vxtvq/vxtvq_ui_services.h"
#include "vxtvq_frame.h"

namespace {

VxString text(unsigned id) {
  VxString s;
  s.loadString(VxRxResourceInstance(), id);
  return s;
}

// Twice the signed area of the triangle o, a, b: positive when b lies left of the direction from o
// to a, zero when the three are in line. With o (0,0), a (2,0) and b (1,3) it is 2*3 - 0*1 = 6.
double cross(const VxGePoint2d& o, const VxGePoint2d& a, const VxGePoint2d& b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Whether q, known to be on the line through a and b, lies within their box.
bool withinBox(const VxGePoint2d& a, const VxGePoint2d& b, const VxGePoint2d& q) {
  return std::min(a.x, b.x) <= q.x && q.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= q.y &&
         q.y <= std::max(a.y, b.y);
}

// Segments ab and cd share a point (crossing, touching or overlapping).
bool segmentsMeet(const VxGePoint2d& a, const VxGePoint2d& b, const VxGePoint2d& c, const VxGePoint2d& d) {
  // Cross products grow with the square of the coordinates, and so must the tolerance: coordinates
  // up to 1000 give an eps of 1e-6. The 1.0 keeps it from vanishing near the origin.
  const double scale = std::max({std::abs(a.x), std::abs(a.y), std::abs(b.x), std::abs(b.y), std::abs(c.x),
                                 std::abs(c.y), std::abs(d.x), std::abs(d.y), 1.0});
  const double eps = 1e-12 * scale * scale;
  // d1 and d2 tell on which side of line cd the points a and b lie, d3 and d4 the same for c and d
  // against ab. A true crossing needs opposite signs in both pairs: (0,0)-(2,2) and (0,2)-(2,0)
  // give -4, 4, 4, -4.
  const double d1 = cross(c, d, a), d2 = cross(c, d, b), d3 = cross(a, b, c), d4 = cross(a, b, d);
  if (((d1 > eps && d2 < -eps) || (d1 < -eps && d2 > eps)) &&
      ((d3 > eps && d4 < -eps) || (d3 < -eps && d4 > eps)))
    return true;
  // An end on the other segment's line counts only inside that segment's box: (0,0)-(1,0) and
  // (2,0)-(3,0) are in line but do not meet.
  return (std::abs(d1) <= eps && withinBox(c, d, a)) || (std::abs(d2) <= eps && withinBox(c, d, b)) ||
         (std::abs(d3) <= eps && withinBox(a, b, c)) || (std::abs(d4) <= eps && withinBox(a, b, d));
}

}  // namespace

bool outlineCrossesItself(const std::vector<VxGePoint2d>& outline) {
  // Repeated points have to go first: in A, B, B, C the edges AB and BC would not be neighbours,
  // and their common end B would pass for a crossing.
  std::vector<VxGePoint2d> v;
  for (const VxGePoint2d& p : outline)
    if (v.empty() || !v.back().isEqualTo(p)) v.push_back(p);
  while (v.size() > 1 && v.back().isEqualTo(v.front())) v.pop_back();
  const size_t n = v.size();
  if (n < 3) return false;
  for (size_t i = 0; i < n; ++i) {
    const VxGePoint2d &a = v[i], &b = v[(i + 1) % n];
    for (size_t j = i + 1; j < n; ++j) {
      const VxGePoint2d &c = v[j], &d = v[(j + 1) % n];
      const bool next = j == i + 1, previous = i == 0 && j == n - 1;
      if (next || previous) {
        // Neighbours share one end; they meet elsewhere only when one folds back onto the other.
        const VxGePoint2d& shared = next ? b : a;
        const VxGePoint2d& far1 = next ? a : b;
        const VxGePoint2d& far2 = next ? d : c;
        const double scale =
            std::max({std::abs(far1.x), std::abs(far1.y), std::abs(far2.x), std::abs(far2.y), 1.0});
        // In line with a positive dot product, both edges leave the shared vertex in the same
        // direction. From (0,0) to (4,0) and back to (1,0) gives (-4)*(-3) = 12, a fold; going on
        // to (6,0) gives -8 and is allowed.
        if (std::abs(cross(shared, far1, far2)) <= 1e-12 * scale * scale &&
            (far1.x - shared.x) * (far2.x - shared.x) + (far1.y - shared.y) * (far2.y - shared.y) > 0)
          return true;
        continue;
      }
      if (segmentsMeet(a, b, c, d)) return true;
    }
  }
  return false;
}

PdfBindSubAreaJig::PdfBindSubAreaJig() : crossingMessage(text(kMsgBindCrossing)) {}

VxGePoint2d PdfBindSubAreaJig::inPlane(const VxGePoint3d& p) const {
  const VxGePoint3d q = VxGeMatrix3d::worldToPlane(frame->normal()) * p;
  return VxGePoint2d(q.x, q.y);
}

// An index past the end appends a single vertex at the end, whatever the index, so new vertices
// have to be set in ascending order.
bool PdfBindSubAreaJig::setFrameVertex(unsigned index, const VxGePoint2d& p) {
  if (index < frame->numVerts()) return frame->setPointAt(index, p) == Vexo::eOk;
  return frame->addVertexAt(frame->numVerts(), p, 0, -1.0, -1.0) == Vexo::eOk;
}

bool PdfBindSubAreaJig::removeFrameVertex(unsigned index) {
  return index < frame->numVerts() && frame->removeVertexAt(index) == Vexo::eOk;
}

std::vector<VxGePoint2d> PdfBindSubAreaJig::outlineInPlane() const {
  std::vector<VxGePoint2d> outline;
  for (const VxGePoint3d& p : points) outline.push_back(inPlane(p));
  return outline;
}

VxEdJig::DragStatus PdfBindSubAreaJig::sampleInput() {
  setUserInputControls(controls == kDefaultControls ? 0 : controls);
  setKeywordList(keywords);
  VxGePoint3d p;
  const DragStatus status = acquirePoint(p);
  if (status != kNormal) return status;
  if (firstPending) {
    firstPoint = currentPoint = p;
    return kNormal;
  }
  // runSubAreaJig takes kOther for a point only while the first point is pending, so a cursor back
  // on the first point adds no corner or vertex.
  if (p.isEqualTo(firstPoint)) return kOther;
  if (p.isEqualTo(currentPoint)) return kNoChange;
  currentPoint = p;
  return kNormal;
}

bool PdfBindSubAreaJig::rebuildFrame() {
  if (cancelled || firstPending || !frame) return false;
  const VxGePoint2d p = inPlane(currentPoint);
  if (!polygonMode) {
    // Vertex 0 is the fixed corner and the others are derived from it in the frame's plane: (1,1)
    // with the cursor at (5,3) gives (1,3), (5,3) and (5,1).
    VxGePoint2d p0;
    return frame->getPointAt(0, p0) == Vexo::eOk && setFrameVertex(1, VxGePoint2d(p0.x, p.y)) &&
           setFrameVertex(2, VxGePoint2d(p.x, p.y)) && setFrameVertex(3, VxGePoint2d(p.x, p0.y));
  }
  // Only the last vertex follows the cursor; those before it are accepted points.
  return frame->numVerts() > 0 && setFrameVertex(frame->numVerts() - 1, p);
}

void PdfBindSubAreaJig::updatePrompts() {
  unsigned promptId = kMsgBindFirstCorner, keywordsId = 0;
  if (!polygonMode) {
    if (firstPending) {
      keywordsId = kMsgBindAreaKeywords;
      controls = kNullResponseAccepted;
    } else {
      promptId = kMsgBindOppositeCorner;
      controls = kDefaultControls;
    }
  } else if (points.empty()) {
    promptId = kMsgBindFirstPolygonPoint;
    controls = kDefaultControls;
  } else {
    promptId = kMsgBindNextPolygonPoint;
    keywordsId = kMsgBindPolygonKeywords;
    // Enter closes the polygon, which handleKeyword does only from three points on; the two
    // conditions must stay in step.
    controls = points.size() >= 3 ? kNullResponseAccepted : kDefaultControls;
  }
  prompt = text(promptId);
  keywords = keywordsId ? text(keywordsId) : VxString();
  setDispPrompt(prompt);
}

void PdfBindSubAreaJig::acceptPoint() {
  if (firstPending) {
    firstPending = false;
    points.clear();
    points.push_back(firstPoint);
    currentPoint = firstPoint;
    // The rubber band is only shown: a vertex it cannot take changes no accepted point.
    if (setFrameVertex(0, inPlane(firstPoint))) setFrameVertex(1, inPlane(firstPoint));
    return;
  }
  points.push_back(currentPoint);
  // A window needs no crossing test: this second point completes it, and runSubAreaJig ends on the
  // count of two.
  if (!polygonMode) return;
  // The polygon as it would close with the new point (its rubber band adds nothing to it).
  if (points.size() >= 3 && outlineCrossesItself(outlineInPlane())) {
    // The closing edge is tested too, so a vertex can be refused for it alone: after (0,0), (1,0),
    // (1,3) the point (2,3) fails, because the way back to (0,0) cuts the edge at x = 1.
    if (canPrintMessages() && !crossingMessage.isEmpty()) vxutPuts(crossingMessage + u"\n");
    points.pop_back();
    return;
  }
  // The accepted vertex stays; a new rubber-band vertex follows the cursor from it.
  if (!setFrameVertex(frame->numVerts(), inPlane(currentPoint))) return;
}

namespace {

// The import settings, edited through the user-interface module when it offers them.
void editImportSettings() {
  getMarkupUiServices();
  VxTvqMarkupUiServices* services = vxtvqModuleState().uiServices;
  if (!services) return;
  std::unique_ptr<VxPdfImportSettings> settings = createImportSettingsFromVariables(VxString());
  if (services->editPdfImportSettings(*settings)) saveImportSettingsToVariables(*settings);
}

}  // namespace

VxEdJig::DragStatus PdfBindSubAreaJig::handleKeyword(DragStatus status) {
  if (!polygonMode) {
    if (!firstPending) return status;
    // The keyword statuses follow the order of the keyword text: Polygon, Whole, Settings. After
    // Polygon or Settings the first point is still pending and the loop asks again.
    if (status == kNull || status == kKW2)
      done = true;
    else if (status == kKW1)
      polygonMode = true;
    else if (status == kKW3)
      editImportSettings();
    return status;
  }
  if (status == kNull && points.size() >= 3) {
    // The frame holds one vertex more than points, the one under the cursor; it is no part of the
    // closed polygon.
    if (frame->numVerts() > points.size() && !removeFrameVertex(frame->numVerts() - 1)) return status;
    if (!outlineCrossesItself(outlineInPlane())) {
      // The boundary is handed on with its first point repeated at the end, so a triangle leaves
      // four points.
      points.push_back(points.front());
      closed = true;
      return kNormal;
    }
    if (canPrintMessages() && !crossingMessage.isEmpty()) vxutPuts(crossingMessage + u"\n");
    return status;
  }
  if (status == kKW1 && !points.empty()) {
    // The last accepted point has the same index in the frame, just before the cursor's vertex.
    // With three points and four vertices, vertex 2 goes and the cursor's vertex moves down to its
    // place.
    const size_t dropped = points.size() - 1;
    points.pop_back();
    if (points.empty()) {
      // Undoing the only point returns to the first-point prompt, still in polygon mode, with the
      // frame back at the two vertices it started with.
      firstPending = true;
      while (frame->numVerts() > 2 && removeFrameVertex(frame->numVerts() - 1)) {
      }
      if (setFrameVertex(0, VxGePoint2d(0, 0))) setFrameVertex(1, VxGePoint2d(0, 0));
    } else if (!removeFrameVertex(static_cast<unsigned>(dropped))) {
      return status;
    }
  }
  return status;
}

VxEdJig::DragStatus runSubAreaJig(PdfBindSubAreaJig& jig) {
  auto frame = std::make_unique<VxDbPolyline>(4u);
  frame->setClosed(true);
  setNormalFromUcs(*frame);
  jig.frame = std::move(frame);
  // Two vertices must exist before the first drag: acceptPoint then only moves them, and
  // rebuildFrame adds the window's other two.
  if (!jig.setFrameVertex(0, VxGePoint2d(0, 0)) || !jig.setFrameVertex(1, VxGePoint2d(0, 0))) {
    jig.cancelled = true;
    return VxEdJig::kCancel;
  }
  for (;;) {
    jig.updatePrompts();
    VxEdJig::DragStatus status = jig.drag();
    if (status == VxEdJig::kNormal || (status == VxEdJig::kOther && jig.firstPending))
      jig.acceptPoint();
    else
      status = jig.handleKeyword(status);
    if (jig.done || (jig.polygonMode && jig.closed) || status == VxEdJig::kCancel) {
      if (status == VxEdJig::kCancel) jig.cancelled = true;
      return status;
    }
    // Only a window ends on two points; a polygon goes on until handleKeyword closes it.
    if (!jig.polygonMode && status == VxEdJig::kNormal && jig.points.size() == 2) return status;
  }
}
