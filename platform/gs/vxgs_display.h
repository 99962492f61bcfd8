// The display of the console's viewports. Regenerating a viewport rebuilds its display list
// from the working drawing: entities by reference, underlay references through their sheets
// (which hand the viewport primitives and owner draws), then the owner-draw segments inserted
// from outside (markup overlays), which a regeneration drops and editor reactors put back.
// Painting a viewport makes the picture of its view through cairo: underlays first, then the
// drawing, then inserted segments on top.
#pragma once

#include <cairo.h>

#include "common/vx_status.h"
#include "common/vx_string.h"
#include "db/vxdb_object.h"
#include "gs/vxgs_owner_draw.h"

struct VxGsSegment;

namespace Vrim {
// The display object of one viewport (what vxedCurVrimObj reports).
class View {
public:
  explicit View(int number) : m_number(number) {}
  int viewportNumber() const { return m_number; }

private:
  int m_number;
};
}  // namespace Vrim

// The display object of the current viewport; null when the viewport is not shown.
Vrim::View* vxedCurVrimObj();
// The current viewport's display object (the viewport an owner draw is made in).
Vrim::View* GetCurVP();

// Inserts an owner draw (taken over) as a display segment of a viewport covering the device
// rectangle (x1, y1)-(x2, y2), corners in any order; shown when visible. onTop false puts it
// with the underlays, true over the drawing. Null (and the owner draw deleted) when the
// viewport is not shown or draw is null.
VxGsSegment* vxedInsertVrimOwnerDraw(int viewport, int x1, int y1, int x2, int y2, DrawableOwnerDraw* draw,
                                     bool visible, bool onTop);
// Each false for a segment that is no longer in the display (removed or regenerated away).
bool vxedShowSegment(VxGsSegment* segment);
bool vxedHideSegment(VxGsSegment* segment);
// Removes the segment and deletes its owner draw.
bool vxedRemoveSegment(VxGsSegment* segment);
// The owner draw of a live segment, or null.
DrawableOwnerDraw* vxgsSegmentOwnerDraw(VxGsSegment* segment);
// Segments of a viewport (shown or hidden).
size_t vxgsSegmentCount(int viewport);

// Display-only layer visibility (what markups use to hide the drawing's own layers): a layer
// hidden here is not painted in any viewport, whatever its own on, off and frozen states,
// which it leaves as they are. Every layer is visible until hidden.
void vxedLayerDisplayVisibility(VxDbObjectId layer, bool visible);
bool vxgsLayerDisplayVisible(VxDbObjectId layer);

// Lets go of every display list and its owner draws (before the module that made them is
// unloaded; the next regeneration builds them again).
void vxgsClearDisplayLists();

// Regenerates the current viewport for the window's size. Editor reactors hear
// onRegenEnded. eUserBreak when the user broke off (the display list is then partial).
Vexo::ErrorStatus vxedRegen();

// Paints the current view at width x height pixels into cr (regenerating for that size
// first, and again for the window afterwards). eInvalidInput for a size that is not positive.
Vexo::ErrorStatus vxgsPaintView(cairo_t* cr, int width, int height);
// Writes the picture of the current view as a PNG file (through a temporary file renamed
// into place). eInvalidInput for a side outside 1..16384 or more than 64 million pixels in all,
// eFileNotWritten when the file cannot be written.
Vexo::ErrorStatus vxgsWriteViewPng(const VxString& path, int width, int height, VxString* error = nullptr);
