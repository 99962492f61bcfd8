// The sub-area jig of the import from a PDF underlay: the user draws a window (two corners) or
// a polygon over the underlay, or takes the whole underlay. The rubber band is a closed
// polyline in the UCS plane that is never added to the drawing.
#pragma once

#include <memory>
#include <vector>

#include "common/vx_string.h"
#include "db/vxdb_curves.h"
#include "ed/vxed_jig.h"

class PdfBindSubAreaJig : public VxEdJig {
public:
  // The controls value that leaves the host's default controls in force.
  static constexpr int kDefaultControls = 128;

  // Loads the self-intersection message; the frame is made by runSubAreaJig.
  PdfBindSubAreaJig();
  ~PdfBindSubAreaJig() override = default;

  // Acquires a point. At the first point it becomes the first point; later a point equal to
  // the first point gives kOther, one equal to the current point kNoChange, any other becomes
  // the current point. A status other than kNormal is handed back unchanged.
  DragStatus sampleInput() override;
  // Follows the current point: the window's corners, or the polygon's rubber-band vertex.
  // False (nothing to show) while cancelled or before the first point.
  bool rebuildFrame() override;
  VxDbEntity* jigEntity() const override { return frame.get(); }

  // Prompt, keywords and controls of the state the jig is in.
  void updatePrompts();
  // Takes the sampled point: the first point, a window corner or a polygon vertex. A vertex
  // that would make the polygon cross itself is refused with its message.
  void acceptPoint();
  // The answer that is no point: Enter, a keyword or a cancel. May turn the status into
  // kNormal (a polygon closed with Enter).
  DragStatus handleKeyword(DragStatus status);

  std::unique_ptr<VxDbPolyline> frame;
  bool firstPending = true;
  bool polygonMode = false;
  bool cancelled = false;
  bool done = false;  // the whole underlay was chosen
  bool closed = false;
  VxGePoint3d firstPoint;
  VxGePoint3d currentPoint;
  std::vector<VxGePoint3d> points;  // the accepted points, world coordinates
  int controls = kDefaultControls;
  VxString keywords;
  VxString prompt;
  VxString crossingMessage;

  // Moves a vertex of the rubber band, or adds it at the end; false when the frame refused.
  bool setFrameVertex(unsigned index, const VxGePoint2d& p);

private:
  VxGePoint2d inPlane(const VxGePoint3d& p) const;
  bool removeFrameVertex(unsigned index);
  // The accepted points in the frame's plane.
  std::vector<VxGePoint2d> outlineInPlane() const;
};

// Runs the jig until a window or a closed polygon is drawn, the whole underlay is chosen or
// the user cancels; builds the frame first. The status of the last step: kNormal with two or
// more points (unless done is set), kCancel (cancelled set), or the answer that chose the whole
// underlay.
VxEdJig::DragStatus runSubAreaJig(PdfBindSubAreaJig& jig);

// True when the closed outline through the points crosses or touches itself (consecutive
// repeated points count once).
bool outlineCrossesItself(const std::vector<VxGePoint2d>& outline);
