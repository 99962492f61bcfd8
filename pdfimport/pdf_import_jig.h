// The placement jig of the PDF import: a rubber-band frame of the page's size that follows the
// insertion point, then the scale, then the rotation. The frame is never added to the drawing.
#pragma once

#include <array>
#include <memory>

#include "db/vxdb_curves.h"
#include "ed/vxed_jig.h"

class PdfImportJig : public VxEdJig {
public:
  // width and height: the page's size in drawing units.
  PdfImportJig(double scale, double rotation, double width, double height);
  ~PdfImportJig() override = default;

  // Stage by stage from the insertion point: with allStages false exactly one drag runs. A
  // status other than normal, Enter or cancel repeats the stage. The last drag status.
  DragStatus runStages(bool allStages);

  DragStatus sampleInput() override;
  // Moves the frame's corners to the point, scale and rotation; the lower-left corner sits at
  // the point and the bottom edge runs along the rotation. Always true.
  bool rebuildFrame() override;
  VxDbEntity* jigEntity() const override { return frame.get(); }

  std::unique_ptr<VxDbPolyline> frame;
  VxGePoint3d point;
  double scale;
  double rotation;
  double width;
  double height;
  int32_t stage = 0;
  std::array<VxGePoint2d, 4> corners;
};

// Makes the jig's frame: a closed four-vertex polyline of the page's size, in the UCS plane when
// UCSXDIR and UCSYDIR read.
void buildPageFramePolyline(PdfImportJig& jig);
// Puts a jig's frame in the UCS plane when UCSXDIR and UCSYDIR read (else leaves its normal).
void setNormalFromUcs(VxDbPolyline& frame);
