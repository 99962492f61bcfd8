// The view of the current viewport and the coordinate systems around it: world (WCS, code 0),
// the user coordinate system (UCS, code 1, from the variables UCSORG, UCSXDIR and UCSYDIR)
// and the display (DCS, code 2: the view's plane seen along the view direction, origin at the
// target, turned by the twist). The console has one model-space viewport; its window has a
// size in pixels, so points can also be taken to the screen.
#pragma once

#include <vector>

#include "common/vx_status.h"
#include "ge/vxge_matrix.h"
#include "ge/vxge_point.h"
#include "rx/vxrx_variables.h"

// One view: the centre and size of what is shown, in display coordinates, and how the
// display plane lies in the world.
struct VxEdView {
  VxGePoint2d centerPoint;
  double width = 0;
  double height = 0;
  VxGeVector3d viewDirection{0, 0, 1};  // from the target towards the viewer
  VxGePoint3d target;
  double viewTwist = 0;  // radians
};

// The current view (the console starts with the origin in the centre and a height of 10).
Vexo::ErrorStatus vxedGetCurrentView(VxEdView& view);
// Makes the view current; eInvalidInput (view unchanged) for a width or height that is not a
// positive finite number, a zero view direction or a non-finite point. Editor reactors hear
// of the change.
Vexo::ErrorStatus vxedSetCurrentView(const VxEdView& view);
// Shows the rectangle of two world points (their display extents, centred). eInvalidInput
// when the two coincide on the display.
Vexo::ErrorStatus vxedZoomWindow(const VxGePoint3d& first, const VxGePoint3d& second);

// Translates a point (disp 0) or a displacement (disp non-zero) between the systems whose
// codes stand in from and to (VXRT_SHORT 0, 1 or 2). VXED_NORMAL, or VXED_ERROR for an
// unknown code (result unchanged).
int vxedTrans(const double point[3], const resbuf* from, const resbuf* to, int disp, double result[3]);

// The UCS as origin and unit axes in world coordinates (x and y from UCSXDIR and UCSYDIR,
// made orthogonal; world axes when they are unusable).
void vxedUcsAxes(VxGePoint3d& origin, VxGeVector3d& x, VxGeVector3d& y, VxGeVector3d& z);

// Brings the display up to date. The console has no display: nothing to draw, so these only
// keep the host's calls. vxedUpdateDisplay returns VXED_NORMAL.
int vxedUpdateDisplay();
void synchVexoDisplay(bool updateNow);

// Viewports. The console has one model-space viewport (number 2) and, in a layout
// (TILEMODE 0), the paper-space viewport (number 1); CVPORT holds the current one.
// vxedVports lists the numbers of the viewports shown; VXED_NORMAL.
int vxedVports(std::vector<int>& numbers);
// eOk when the number is a viewport of the list (CVPORT takes it), else eInvalidInput.
Vexo::ErrorStatus vxedSetCurrentVPort(int number);
// In a layout: paper space (CVPORT 1) and back to the model-space viewport (CVPORT 2).
// eInvalidInput in the model tab (TILEMODE 1), where there is no paper space.
Vexo::ErrorStatus vxedPspace();
Vexo::ErrorStatus vxedMspace();

// Badges shown beside the cursor (the console keeps them only as a list).
bool vxedAddSupplementalCursorImage(const void* image, int priority = 0);
bool vxedRemoveSupplementalCursorImage(const void* image);
size_t vxedSupplementalCursorImageCount();

class VxDbDatabase;
// The UCS as the matrix from UCS to world coordinates (the identity for the world system).
// The drawing is accepted as the host takes it; the UCS is the editor's. eOk.
Vexo::ErrorStatus vxdbUcsMatrix(VxGeMatrix3d& matrix, VxDbDatabase* db = nullptr);
// Shows the extents of every entity of the working drawing's current space, with a small
// margin. eInvalidInput when there is no working drawing or nothing has extents.
Vexo::ErrorStatus vxedZoomExtents();

// The viewport window's size in pixels (800 x 600 unless set).
void vxedSetViewportWindowSize(int width, int height);
void vxedGetViewportWindowSize(int& width, int& height);
// A world point in window pixels (origin top left, y downwards), the view fitted to the window.
bool vxedTransWorldToScreen(const VxGePoint3d& world, double screen[2]);
// The same as a matrix for a window of the given size (the current window when either is not
// positive): x and y in pixels, z the display depth (towards the viewer).
VxGeMatrix3d vxedWorldToScreenMatrix(int width = 0, int height = 0);
// World to the viewport's logical coordinates: the window's pixels with the display depth as z
// (what owner draws paint in before the draw context's window scale and offset). The first
// form is the current viewport's; the second names the viewport (a number of vxedVports). False
// for a point that does not map (or a viewport that is not shown).
bool vxedTranformWorldToLogical(const VxGePoint3d& world, VxGePoint3d& logical);
bool vxedTranformWorldToLogicalCommon(int viewport, const VxGePoint3d& world, VxGePoint3d& logical);
// The logical size of the current viewport's view (the window in pixels).
void vxedGetLogicalViewSize(int& width, int& height);
