// The current view and the WCS/UCS/DCS translations.
#include "ed/vxed_view.h"

#include <algorithm>
#include <cmath>

#include "ed/vxed_editor.h"

namespace {

VxEdView makeDefaultView() {
  VxEdView view;
  view.height = 10;
  view.width = 10 * 800.0 / 600.0;
  return view;
}

VxEdView g_view = makeDefaultView();
int g_windowWidth = 800;
int g_windowHeight = 600;

double dot(const VxGeVector3d& a, const VxGeVector3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

VxGeVector3d unit(const VxGeVector3d& v) {
  double l = std::sqrt(dot(v, v));
  return l > 0 ? VxGeVector3d(v.x / l, v.y / l, v.z / l) : v;
}

VxGeVector3d cross(const VxGeVector3d& a, const VxGeVector3d& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

bool finite(const VxGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// A coordinate system: origin and three unit axes in world coordinates.
struct Frame {
  VxGePoint3d origin;
  VxGeVector3d x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};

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
  VxGeVector3d ax = (std::fabs(f.z.x) < 1.0 / 64 && std::fabs(f.z.y) < 1.0 / 64) ? cross({0, 1, 0}, f.z)
                                                                                  : cross({0, 0, 1}, f.z);
  ax = unit(ax);
  VxGeVector3d ay = cross(f.z, ax);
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
  int c = code->restype == VXRT_SHORT ? code->resval.rint : code->restype == VXRT_LONG ? code->resval.rlong : -1;
  switch (c) {
    case 0: frame = Frame(); return true;
    case 1: frame = ucsFrame(); return true;
    case 2: frame = displayFrame(); return true;
    default: return false;
  }
}

bool readVector(const char16_t* name, VxGeVector3d& out) {
  resbuf value;
  if (vxedGetVar(name, &value) != VXED_NORMAL) return false;
  if (value.restype != VXRT_3DPOINT && value.restype != VXRT_POINT) return false;
  out = VxGeVector3d(value.resval.rpoint[0], value.resval.rpoint[1], value.restype == VXRT_3DPOINT ? value.resval.rpoint[2] : 0);
  return true;
}

}  // namespace

void vxedUcsAxes(VxGePoint3d& origin, VxGeVector3d& x, VxGeVector3d& y, VxGeVector3d& z) {
  VxGeVector3d o(0, 0, 0), ux(1, 0, 0), uy(0, 1, 0);
  readVector(u"UCSORG", o);
  readVector(u"UCSXDIR", ux);
  readVector(u"UCSYDIR", uy);
  ux = unit(ux);
  VxGeVector3d uz = unit(cross(ux, uy));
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
  bool ok = std::isfinite(view.width) && view.width > 0 && std::isfinite(view.height) && view.height > 0 &&
            std::isfinite(view.centerPoint.x) && std::isfinite(view.centerPoint.y) && finite(view.target) &&
            std::isfinite(view.viewTwist) && dot(view.viewDirection, view.viewDirection) > 0 &&
            std::isfinite(dot(view.viewDirection, view.viewDirection));
  if (!ok) return Vexo::eInvalidInput;
  g_view = view;
  vxedEditor()->fireViewChanged();
  return Vexo::eOk;
}

Vexo::ErrorStatus vxedZoomWindow(const VxGePoint3d& first, const VxGePoint3d& second) {
  Frame dcs = displayFrame();
  const double a[3] = {first.x, first.y, first.z}, b[3] = {second.x, second.y, second.z};
  VxGePoint3d p = dcs.fromWorld(a, false), q = dcs.fromWorld(b, false);
  double w = std::fabs(q.x - p.x), h = std::fabs(q.y - p.y);
  if (!(w > 0 || h > 0)) return Vexo::eInvalidInput;
  // Keep the window's proportions, so the whole rectangle is shown.
  double aspect = static_cast<double>(g_windowWidth) / g_windowHeight;
  if (w < h * aspect) w = h * aspect;
  else h = w / aspect;
  VxEdView view = g_view;
  view.centerPoint = VxGePoint2d((p.x + q.x) / 2, (p.y + q.y) / 2);
  view.width = w;
  view.height = h;
  return vxedSetCurrentView(view);
}

int vxedTrans(const double point[3], const resbuf* from, const resbuf* to, int disp, double result[3]) {
  Frame source, dest;
  if (!point || !result || !frameOf(from, source) || !frameOf(to, dest)) return VXED_ERROR;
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
  double scale = std::min(g_windowWidth / g_view.width, g_windowHeight / g_view.height);
  screen[0] = g_windowWidth / 2.0 + (d.x - g_view.centerPoint.x) * scale;
  screen[1] = g_windowHeight / 2.0 - (d.y - g_view.centerPoint.y) * scale;
  return std::isfinite(screen[0]) && std::isfinite(screen[1]);
}

int vxedUpdateDisplay() { return VXED_NORMAL; }

void synchVexoDisplay(bool /*updateNow*/) {}

namespace {

short readShort(const char16_t* name, short fallback) {
  return VxRxVariablesDictionary::get()->getInt16(name, fallback);
}

bool setShort(const char16_t* name, short value) { return VxRxVariablesDictionary::get()->setInt16(name, value); }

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

bool vxedAddSupplementalCursorImage(const void* image, int /*priority*/) {
  if (!image || std::find(g_cursorImages.begin(), g_cursorImages.end(), image) != g_cursorImages.end()) return false;
  g_cursorImages.push_back(image);
  return true;
}

bool vxedRemoveSupplementalCursorImage(const void* image) { return std::erase(g_cursorImages, image) > 0; }

size_t vxedSupplementalCursorImageCount() { return g_cursorImages.size(); }
