// The current view and the WCS/UCS/DCS translations.
#include "ed/vxed_view.h"

#include <algorithm>
#include <cmath>

#include "db/vxdb_database.h"
#include "db/vxdb_underlay.h"
#include "ed/vxed_editor.h"
#include "rx/vxdb_host_services.h"

namespace {

// Keeps one current view and one window size in file-level state, and converts points between
// world, user and display coordinates and window pixels. Conversions use Frame, an origin with
// three axes, and world is the pivot between two frames. The zoom calls reduce their input to a
// rectangle in display coordinates, fit it to the window's proportions and hand it to the setter,
// which checks the view, stores it and then notifies the editor. The current viewport number lives
// in a system variable, not here.
VxEdView makeDefaultView() {
  VxEdView view;
  view.height = 10;
  view.width = 10 * 800.0 / 600.0;
  return view;
}

VxEdView g_view = makeDefaultView();
int g_windowWidth = 800;
int g_windowHeight = 600;

double dot(const VxGeVector3d& a, const VxGeVector3d& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}

// A zero vector comes back unchanged instead of being divided by zero; vxedUcsAxes relies on that
// to recognise unusable axes.
VxGeVector3d unit(const VxGeVector3d& v) {
  double l = std::sqrt(dot(v, v));
  return l > 0 ? VxGeVector3d(v.x / l, v.y / l, v.z / l) : v;
}

VxGeVector3d cross(const VxGeVector3d& a, const VxGeVector3d& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

bool finite(const VxGePoint3d& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// A coordinate system: origin and three unit axes in world coordinates.
struct Frame {
  VxGePoint3d origin;
  VxGeVector3d x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};

  // The dot products undo toWorld only while the axes are perpendicular and of unit length. A
  // displacement has no position, so the origin is left out.
  VxGePoint3d fromWorld(const double p[3], bool displacement) const {
    VxGeVector3d v(p[0], p[1], p[2]);
    if (!displacement) v = VxGeVector3d(p[0] - origin.x, p[1] - origin.y, p[2] - origin.z);
    return {dot(v, x), dot(v, y), dot(v, z)};
  }
  VxGePoint3d toWorld(const double p[3], bool displacement) const {
    VxGeVector3d v = x * p[0] + y * p[1] + z * p[2];
    if (displacement) return {v.x, v.y, v.z};
    return {origin.x + v.x, origin.y + v.y, origin.z + v.z};
  }
};

// The display frame: z along the view direction, x by the drawing format's arbitrary-axis
// rule, then turned by the twist.
Frame displayFrame() {
  Frame f;
  f.origin = g_view.target;
  f.z = unit(g_view.viewDirection);
  // Near the world Z axis a cross product with Z would shrink towards zero, so world Y replaces
  // it. Direction (0,0,1) gives x = (1,0,0) and y = (0,1,0), the plain plan view.
  VxGeVector3d ax = (std::fabs(f.z.x) < 1.0 / 64 && std::fabs(f.z.y) < 1.0 / 64) ? cross({0, 1, 0}, f.z)
                                                                                 : cross({0, 0, 1}, f.z);
  ax = unit(ax);
  VxGeVector3d ay = cross(f.z, ax);
  // The axes turn by minus the twist, so the picture turns by plus the twist: in plan view a twist
  // of pi/2 makes the world X axis point up.
  double c = std::cos(-g_view.viewTwist), s = std::sin(-g_view.viewTwist);
  f.x = ax * c + ay * s;
  f.y = ay * c - ax * s;
  return f;
}

Frame ucsFrame() {
  Frame f;
  vxedUcsAxes(f.origin, f.x, f.y, f.z);
  return f;
}

bool frameOf(const resbuf* code, Frame& frame) {
  if (!code) return false;
  int c = code->restype == VXRT_SHORT  ? code->resval.rint
          : code->restype == VXRT_LONG ? code->resval.rlong
                                       : -1;
  switch (c) {
    case 0:
      frame = Frame();
      return true;
    case 1:
      frame = ucsFrame();
      return true;
    case 2:
      frame = displayFrame();
      return true;
    default:
      return false;
  }
}

// out is written only on success, so callers can preset a default and ignore the result. A 2D
// point gets z = 0.
bool readVector(const char16_t* name, VxGeVector3d& out) {
  resbuf value;
  if (vxedGetVar(name, &value) != VXED_NORMAL) return false;
  if (value.restype != VXRT_3DPOINT && value.restype != VXRT_POINT) return false;
  out = VxGeVector3d(value.resval.rpoint[0], value.resval.rpoint[1],
                     value.restype == VXRT_3DPOINT ? value.resval.rpoint[2] : 0);
  return true;
}

}  // namespace

void vxedUcsAxes(VxGePoint3d& origin, VxGeVector3d& x, VxGeVector3d& y, VxGeVector3d& z) {
  VxGeVector3d o(0, 0, 0), ux(1, 0, 0), uy(0, 1, 0);
  readVector(u"UCSORG", o);
  readVector(u"UCSXDIR", ux);
  readVector(u"UCSYDIR", uy);
  ux = unit(ux);
  // z comes from both directions and y is rebuilt from z and x, so a UCSYDIR that is not
  // perpendicular only picks the plane: X (1,0,0) with Y (1,1,0) yields y = (0,1,0).
  VxGeVector3d uz = unit(cross(ux, uy));
  // Unit vectors have a squared length near 1 and zero vectors 0. Parallel directions fail through
  // uz. The origin is kept even when the axes fall back.
  if (dot(ux, ux) < 0.5 || dot(uz, uz) < 0.5) {
    ux = VxGeVector3d(1, 0, 0);
    uz = VxGeVector3d(0, 0, 1);
  }
  origin = VxGePoint3d(o.x, o.y, o.z);
  x = ux;
  z = uz;
  y = cross(uz, ux);
}

Vexo::ErrorStatus vxedGetCurrentView(VxEdView& view) {
  view = g_view;
  return Vexo::eOk;
}

Vexo::ErrorStatus vxedSetCurrentView(const VxEdView& view) {
  // NaN fails the comparisons and isfinite alike. Later divisions by the width, the height and the
  // direction's length depend on these checks.
  bool ok = std::isfinite(view.width) && view.width > 0 && std::isfinite(view.height) && view.height > 0 &&
            std::isfinite(view.centerPoint.x) && std::isfinite(view.centerPoint.y) && finite(view.target) &&
            std::isfinite(view.viewTwist) && dot(view.viewDirection, view.viewDirection) > 0 &&
            std::isfinite(dot(view.viewDirection, view.viewDirection));
  if (!ok) return Vexo::eInvalidInput;
  g_view = view;
  // Sent after the assignment, so a reactor that asks for the view gets the new one.
  vxedEditor()->fireViewChanged();
  return Vexo::eOk;
}

namespace {

// Makes the display rectangle current, widened to the window's proportions and by the margin.
Vexo::ErrorStatus showDisplayRect(double minX, double minY, double maxX, double maxY, double margin) {
  double w = maxX - minX, h = maxY - minY;
  double aspect = static_cast<double>(g_windowWidth) / g_windowHeight;
  // Only the side that is too short grows, so the whole rectangle stays visible: in an 800 x 600
  // window 10 x 10 becomes 13.33 x 10, and 40 x 10 becomes 40 x 30.
  if (w < h * aspect)
    w = h * aspect;
  else
    h = w / aspect;
  VxEdView view = g_view;
  view.centerPoint = VxGePoint2d((minX + maxX) / 2, (minY + maxY) / 2);
  view.width = w * margin;
  view.height = h * margin;
  return vxedSetCurrentView(view);
}

}  // namespace

Vexo::ErrorStatus vxedZoomWindow(const VxGePoint3d& first, const VxGePoint3d& second) {
  Frame dcs = displayFrame();
  const double a[3] = {first.x, first.y, first.z}, b[3] = {second.x, second.y, second.z};
  VxGePoint3d p = dcs.fromWorld(a, false), q = dcs.fromWorld(b, false);
  // One differing coordinate is enough, since showDisplayRect fills in the flat side.
  if (!(std::fabs(q.x - p.x) > 0 || std::fabs(q.y - p.y) > 0)) return Vexo::eInvalidInput;
  return showDisplayRect(std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x), std::max(p.y, q.y), 1.0);
}

int vxedTrans(const double point[3], const resbuf* from, const resbuf* to, int disp, double result[3]) {
  Frame source, dest;
  if (!point || !result || !frameOf(from, source) || !frameOf(to, dest)) return VXED_ERROR;
  // World is the pivot between the two frames. result is written at the very end, so it may be the
  // same array as point.
  VxGePoint3d world = source.toWorld(point, disp != 0);
  const double w[3] = {world.x, world.y, world.z};
  VxGePoint3d out = dest.fromWorld(w, disp != 0);
  result[0] = out.x;
  result[1] = out.y;
  result[2] = out.z;
  return VXED_NORMAL;
}

void vxedSetViewportWindowSize(int width, int height) {
  if (width > 0 && height > 0) {
    g_windowWidth = width;
    g_windowHeight = height;
  }
}

void vxedGetViewportWindowSize(int& width, int& height) {
  width = g_windowWidth;
  height = g_windowHeight;
}

bool vxedTransWorldToScreen(const VxGePoint3d& world, double screen[2]) {
  const double w[3] = {world.x, world.y, world.z};
  VxGePoint3d d = displayFrame().fromWorld(w, false);
  // The smaller ratio shows the whole view even when its proportions differ from the window's.
  // With the default view both are 60 pixels per unit, so the world point (1,1,0) lands at (460,
  // 240).
  double scale = std::min(g_windowWidth / g_view.width, g_windowHeight / g_view.height);
  screen[0] = g_windowWidth / 2.0 + (d.x - g_view.centerPoint.x) * scale;
  screen[1] = g_windowHeight / 2.0 - (d.y - g_view.centerPoint.y) * scale;
  return std::isfinite(screen[0]) && std::isfinite(screen[1]);
}

VxGeMatrix3d vxedWorldToScreenMatrix(int width, int height) {
  if (width <= 0 || height <= 0) width = g_windowWidth, height = g_windowHeight;
  Frame dcs = displayFrame();
  double scale = std::min(width / g_view.width, height / g_view.height);
  // World to display coordinates, then the view's centre to the window's centre, y down.
  VxGeMatrix3d toDisplay =
      VxGeMatrix3d::alignCoordSys(dcs.origin, dcs.x, dcs.y, dcs.z, VxGePoint3d::kOrigin, VxGeVector3d::kXAxis,
                                  VxGeVector3d::kYAxis, VxGeVector3d::kZAxis);
  // The entries not set below must be those of the identity. Depth is scaled but not shifted, so
  // the target has z = 0.
  VxGeMatrix3d toWindow;
  toWindow.entry[0][0] = scale, toWindow.entry[0][3] = width / 2.0 - g_view.centerPoint.x * scale;
  toWindow.entry[1][1] = -scale, toWindow.entry[1][3] = height / 2.0 + g_view.centerPoint.y * scale;
  toWindow.entry[2][2] = scale;
  return toWindow * toDisplay;
}

bool vxedTranformWorldToLogical(const VxGePoint3d& world, VxGePoint3d& logical) {
  VxGePoint3d p = vxedWorldToScreenMatrix() * world;
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
  logical = p;
  return true;
}

bool vxedTranformWorldToLogicalCommon(int viewport, const VxGePoint3d& world, VxGePoint3d& logical) {
  std::vector<int> numbers;
  vxedVports(numbers);
  // The number is only checked against the list; the mapping is the current view's for either
  // viewport.
  if (std::find(numbers.begin(), numbers.end(), viewport) == numbers.end()) return false;
  return vxedTranformWorldToLogical(world, logical);
}

void vxedGetLogicalViewSize(int& width, int& height) {
  vxedGetViewportWindowSize(width, height);
}

int vxedUpdateDisplay() {
  return VXED_NORMAL;
}

void synchVexoDisplay(bool /*updateNow*/) {}

namespace {

short readShort(const char16_t* name, short fallback) {
  return VxRxVariablesDictionary::get()->getInt16(name, fallback);
}

bool setShort(const char16_t* name, short value) {
  return VxRxVariablesDictionary::get()->setInt16(name, value);
}

std::vector<const void*> g_cursorImages;

}  // namespace

int vxedVports(std::vector<int>& numbers) {
  numbers.clear();
  if (readShort(u"TILEMODE", 1) == 0) numbers.push_back(1);
  numbers.push_back(2);
  return VXED_NORMAL;
}

Vexo::ErrorStatus vxedSetCurrentVPort(int number) {
  std::vector<int> numbers;
  vxedVports(numbers);
  if (std::find(numbers.begin(), numbers.end(), number) == numbers.end()) return Vexo::eInvalidInput;
  return setShort(u"CVPORT", static_cast<short>(number)) ? Vexo::eOk : Vexo::eInvalidInput;
}

Vexo::ErrorStatus vxedPspace() {
  if (readShort(u"TILEMODE", 1) != 0) return Vexo::eInvalidInput;
  return setShort(u"CVPORT", 1) ? Vexo::eOk : Vexo::eInvalidInput;
}

Vexo::ErrorStatus vxedMspace() {
  if (readShort(u"TILEMODE", 1) != 0) return Vexo::eInvalidInput;
  return setShort(u"CVPORT", 2) ? Vexo::eOk : Vexo::eInvalidInput;
}

// The list holds bare addresses and does not read through them or free them. Refusing duplicates
// means one removal call is enough to drop an image.
bool vxedAddSupplementalCursorImage(const void* image, int /*priority*/) {
  if (!image || std::find(g_cursorImages.begin(), g_cursorImages.end(), image) != g_cursorImages.end())
    return false;
  g_cursorImages.push_back(image);
  return true;
}

bool vxedRemoveSupplementalCursorImage(const void* image) {
  return std::erase(g_cursorImages, image) > 0;
}

size_t vxedSupplementalCursorImageCount() {
  return g_cursorImages.size();
}

Vexo::ErrorStatus vxdbUcsMatrix(VxGeMatrix3d& matrix, VxDbDatabase* /*db*/) {
  VxGePoint3d origin;
  VxGeVector3d x, y, z;
  vxedUcsAxes(origin, x, y, z);
  // Aligning the world axes onto the UCS axes gives the direction from UCS to world: the point
  // (0,0,0) maps to the UCS origin.
  matrix = VxGeMatrix3d::alignCoordSys(VxGePoint3d::kOrigin, VxGeVector3d::kXAxis, VxGeVector3d::kYAxis,
                                       VxGeVector3d::kZAxis, origin, x, y, z);
  return Vexo::eOk;
}

Vexo::ErrorStatus vxedZoomExtents() {
  VxDbDatabase* db = vxdbHostApplicationServices()->workingDatabase();
  if (!db) return Vexo::eInvalidInput;
  VxDbObjectPointer<VxDbBlockTableRecord> space(db->currentSpaceId(), VxDb::kForRead);
  if (!space) return Vexo::eInvalidInput;
  VxDbExtents all;
  for (VxDbObjectId id : space->entityIds()) {
    // An underlay read from a file learns its sheet's extents from the sheet.
    static_cast<void>(vxdbRefreshUnderlayExtents(id));  // an underlay without extents is left out of the view
    // Opened only after the refresh, so the extents read here are the updated ones.
    VxDbObjectPointer<VxDbEntity> entity(id, VxDb::kForRead);
    VxDbExtents ext;
    if (entity && entity->getGeomExtents(ext) == Vexo::eOk && !ext.isEmpty()) all.addExt(ext);
  }
  if (all.isEmpty()) return Vexo::eInvalidInput;
  // The display extents of the eight corners, shown 5 % larger.
  const VxGePoint3d& lo = all.minPoint();
  const VxGePoint3d& hi = all.maxPoint();
  Frame dcs = displayFrame();
  double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
  for (int i = 0; i < 8; ++i) {
    // The bits of i choose low or high per axis: i = 5 is (hi.x, lo.y, hi.z). In a tilted view any
    // corner can be outermost.
    const double corner[3] = {(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
    VxGePoint3d d = dcs.fromWorld(corner, false);
    minX = std::min(minX, d.x), maxX = std::max(maxX, d.x), minY = std::min(minY, d.y),
    maxY = std::max(maxY, d.y);
  }
  // A single point gets a small view around it.
  if (maxX - minX <= 0 && maxY - minY <= 0) minX -= 0.5, maxX += 0.5;
  // After a single point the rectangle is 1 x 0; an 800 x 600 window makes it 1 x 0.75, and the
  // margin 1.05 x 0.7875.
  return showDisplayRect(minX, minY, maxX, maxY, 1.05);
}
