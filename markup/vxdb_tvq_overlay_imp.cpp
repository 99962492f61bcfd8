// The markup overlay entity: showing it in its viewport, its graphics and its layout.
#include "vxdb_tvq_overlay_imp.h"

#include <memory>

#include "db/vxdb_database.h"
#include "gs/vxgs_display.h"
#include "markup_host_editor.h"
#include "orvel/gx_dynamic.h"
#include "pal/pal_fonts.h"
#include "printer/ky_printer_toolkit.h"
#include "rx/vxdb_host_services.h"
#include "rx/vxrx_dynamic_linker.h"
#include "rx/vxrx_variables.h"
#include "tvq_owner_draw_imp.h"
#include "vxdb_tvq_overlay_editor_reactor.h"

namespace {

constexpr size_t kMaxModulePath = 260;
const VxString kModelLayout(u"Model"), kPaperLayout(u"Layout1");

short variable(const char16_t* name, short fallback) {
  return VxRxVariablesDictionary::get()->getInt16(name, fallback);
}

}  // namespace

namespace {
VxString*& activeLayoutName() {
  static VxString* name = nullptr;
  return name;
}
}  // namespace

const VxString& getActiveLayoutName(bool allowModel, VxDbDatabase* /*db*/) {
  // The reference aliases the one stored pointer, so the string made on the first call is reused.
  // Each call overwrites it, and a caller that needs the name beyond the next call, or beyond
  // releaseActiveLayoutName, has to copy it.
  VxString*& name = activeLayoutName();
  if (!name) name = new VxString;
  // TILEMODE 1 gives "Model", or an empty name when allowModel is false; TILEMODE 0 gives
  // "Layout1" whatever allowModel says.
  const bool model = variable(u"TILEMODE", 1) != 0;
  *name = model ? (allowModel ? kModelLayout : VxString()) : kPaperLayout;
  return *name;
}

void releaseActiveLayoutName() {
  delete activeLayoutName();
  // Resetting the pointer lets a later getActiveLayoutName make a new string instead of writing to
  // the deleted one.
  activeLayoutName() = nullptr;
}

VxDbObjectId markupLayoutId(const VxString& name, VxDbDatabase* db) {
  if (!db) return {};
  // The comparison ignores case, so "MODEL" finds model space as well.
  if (name.compareNoCase(kModelLayout) == 0) return db->modelSpaceId();
  if (name.compareNoCase(kPaperLayout) == 0) return db->paperSpaceId();
  return {};
}

// The anchor is a shared cell holding this pointer. Owner draws share the cell, not the overlay,
// so they can outlive it and still see that it has gone.
VxDbTvqOverlayImp::VxDbTvqOverlayImp() : m_anchor(std::make_shared<VxDbTvqOverlayImp*>(this)) {}

VxDbTvqOverlayImp::~VxDbTvqOverlayImp() {
  *m_anchor = nullptr;  // owner draws that stay (clones) let the overlay be
  // The order matters from here on: the reactor leaves the editor before the segment goes, and the
  // font engine goes before the device it was made for. Both are released before the driver
  // routines are unloaded, since their code lives in those modules.
  m_view.reset();
  m_editorReactor.reset();
  removeSegment();
  m_fontEngine.reset();
  m_device.reset();
  // A path is set only after its routine was loaded, so an overlay whose setup never got that far
  // unloads nothing.
  if (!m_devicePath.empty()) GX_Unload_Dynamic_Routine(m_devicePath.c_str(), "GX_Device", nullptr);
  if (!m_fontEnginePath.empty())
    GX_Unload_Dynamic_Routine(m_fontEnginePath.c_str(), "GX_Font_Engine", nullptr);
  m_toolkit.reset();
}

void VxDbTvqOverlayImp::removeSegment() {
  // The members are cleared before the display is called, because removing the segment can destroy
  // the owner draw, whose destructor calls ownerDrawDestroyed. That call then finds no match, and
  // the local copy still names the segment to remove.
  VxGsSegment* segment = m_segment;
  m_ownerDraw = nullptr;
  m_segment = nullptr;
  if (segment) vxedRemoveSegment(segment);
}

void VxDbTvqOverlayImp::ownerDrawDestroyed(const TvqOwnerDrawImp* draw) {
  // A clone has its own address, so its end leaves the shown segment alone.
  if (draw != m_ownerDraw) return;
  // The display let go of the segment with its owner draw (a regeneration, a removal).
  m_ownerDraw = nullptr;
  m_segment = nullptr;
}

Vexo::ErrorStatus VxDbTvqOverlayImp::showInViewport() {
  // All checks on state come before the old segment is removed, so a refusal up to the view
  // comparison leaves the present display as it was.
  if (!m_toolkit) return Vexo::eMissingPrerequisite;
  if (variable(u"VPMAXIMIZEDSTATE", 0) != 0) return Vexo::eStateMismatch;
  if (!m_database) return Vexo::eMissingPrerequisite;
  if (vxdbHostApplicationServices()->workingDatabase() != m_database) return Vexo::eStateMismatch;
  const short cvport = variable(u"CVPORT", 2);
  if (cvport != m_viewport) return Vexo::eStateMismatch;
  const VxDbObjectId active = markupLayoutId(getActiveLayoutName(true, nullptr), m_database);
  if (active.isNull()) return Vexo::eMissingPrerequisite;
  if (active != m_layout) return Vexo::eStateMismatch;
  if (m_view) {
    VxEdView current;
    if (vxedGetCurrentView(current) != Vexo::eOk) return Vexo::eMissingPrerequisite;
    // Only the direction and twist of a stored view must agree with the current one; other
    // differences, such as a zoom, are not looked at here. Without a stored view this check is
    // skipped.
    if (!current.viewDirection.isEqualTo(m_view->viewDirection) || current.viewTwist != m_view->viewTwist)
      return Vexo::eStateMismatch;
  }

  // Showing again replaces the segment shown before.
  removeSegment();
  // The unique pointer owns the draw until the insertion, so the early return below deletes it;
  // its destructor then reaches an overlay whose m_ownerDraw is null and changes nothing.
  auto draw = std::make_unique<TvqOwnerDrawImp>(m_anchor, m_toolkit);
  VxGePoint3d first, second;
  double a[2] = {0, 0}, b[2] = {0, 0};
  int width = 0, height = 0;
  vxedGetLogicalViewSize(width, height);
  // The chain stops at the first failure, leaving a and b at zero; mapped is what tells those
  // zeros from real corners.
  const bool mapped = m_toolkit->paperCorners(first, second) == RNZ::kKyOk &&
                      vxedTransWorldToScreen(first, a) && vxedTransWorldToScreen(second, b);
  // The paper's corners on the screen: left, top, right and bottom whichever way round they
  // come (the screen's y runs downwards).
  const int x1 = static_cast<int>(std::min(a[0], b[0])), x2 = static_cast<int>(std::max(a[0], b[0]));
  // Corners at (300.7, 50.2) and (100.9, 400.6) give x1 100, x2 300, y1 50 and y2 400, the casts
  // dropping the fractions.
  const int y1 = static_cast<int>(std::min(a[1], b[1])), y2 = static_cast<int>(std::max(a[1], b[1]));
  // The whole paper has to lie within the view; touching the right or bottom limit is still
  // accepted. Returning here leaves no segment shown, as the old one is already gone.
  if (!mapped || x1 < 0 || y1 < 0 || x2 > width || y2 > height) return Vexo::eStateMismatch;
  // Recorded before the insertion, which takes over ownership through release(), so that a draw
  // deleted during the call is recognised by ownerDrawDestroyed. The rectangle is passed as left,
  // bottom, right, top.
  m_ownerDraw = draw.get();
  m_segment = vxedInsertVrimOwnerDraw(m_viewport, x1, y2, x2, y1, draw.release(), m_visible, true);
  if (!m_segment) {
    m_ownerDraw = nullptr;  // the display deleted it
    return Vexo::eStateMismatch;
  }
  return Vexo::eOk;
}

void VxDbTvqOverlayImp::show() {
  if (m_segment) vxedShowSegment(m_segment);
  // Remembered even without a segment: the next showInViewport passes it to the insertion.
  m_visible = true;
}

void VxDbTvqOverlayImp::hide() {
  if (m_segment) vxedHideSegment(m_segment);
  m_visible = false;
}

Vexo::ErrorStatus VxDbTvqOverlayImp::setView(const VxEdView& view) {
  if (!m_view) m_view = std::make_unique<VxEdView>();
  *m_view = view;
  return Vexo::eOk;
}

Vexo::ErrorStatus VxDbTvqOverlayImp::getView(VxEdView& view) const {
  if (!m_view) return Vexo::eMissingPrerequisite;
  view = *m_view;
  return Vexo::eOk;
}

bool VxDbTvqOverlayImp::queryArea(double& minX, double& minY, double& maxX, double& maxY, void* reserved1,
                                  void* reserved2) const {
  // The area is answered only while an owner draw is shown, even if the toolkit is already open.
  if (!m_ownerDraw || !m_toolkit) return false;
  return m_toolkit->queryArea(&minX, &minY, &maxX, &maxY, reserved1, reserved2) == RNZ::kKyOk;
}

void VxDbTvqOverlayImp::setToolkitFlags(bool fillPaper, bool drawFrame) {
  if (m_ownerDraw && m_toolkit) m_toolkit->setMarkupFlags(fillPaper, drawFrame);
}

Vexo::ErrorStatus VxDbTvqOverlayImp::layoutName(VxString& name) const {
  if (m_layout.isNull() || !m_database) return Vexo::eMissingPrerequisite;
  // The reverse of markupLayoutId: the stored block is matched against the two spaces of the
  // overlay's own drawing.
  if (m_layout == m_database->modelSpaceId())
    name = kModelLayout;
  else if (m_layout == m_database->paperSpaceId())
    name = kPaperLayout;
  else
    return Vexo::eMissingPrerequisite;
  return Vexo::eOk;
}

void VxDbTvqOverlayImp::setLayout(const VxString& name) {
  // Before a drawing is set, the name is looked up in the working one. An unknown name leaves the
  // earlier layout in place.
  VxDbDatabase* db = m_database ? m_database : vxdbHostApplicationServices()->workingDatabase();
  const VxDbObjectId id = markupLayoutId(name, db);
  if (!id.isNull()) m_layout = id;
}

Vexo::ErrorStatus setUpOverlayGraphics(VxDbTvqOverlayImp& overlay) {
  // The reactor is made once and before the device check, so it stays with the overlay even when a
  // later step fails.
  if (!overlay.m_editorReactor) {
    overlay.m_editorReactor = std::make_unique<VxDbTvqOverlayEditorReactor>();
    overlay.m_editorReactor->setOverlay(&overlay);
    if (auto* editor = markupHostEditor()) editor->addReactor(overlay.m_editorReactor.get());
  }
  if (overlay.m_device) return Vexo::eMissingPrerequisite;
  const std::u16string module = vxrxModuleFileName(vxrxModuleHandleOf(kGX_Graphics_Module)).str();
  const size_t slash = module.find_last_of(u"/\\");
  if (module.empty() || module.size() > kMaxModulePath || slash == std::u16string::npos)
    return Vexo::eDriversUnavailable;
  // The drivers are looked for beside the graphics module: "C:\app\gfx.dll" has its last slash at
  // index 6, and the first 7 characters give "C:\app\".
  const std::u16string folder = module.substr(0, slash + 1);
  const std::u16string devicePath = folder + kGX_Device_Driver, fontPath = folder + kGX_Font_Engine_Driver;
  auto deviceRoutine = reinterpret_cast<GX_Device_Routine>(
      GX_Load_Dynamic_Routine(devicePath.c_str(), "GX_Device", nullptr, nullptr));
  if (!deviceRoutine) return Vexo::eDriversUnavailable;
  // Noted straight after the load, so the destructor unloads the routine even if a step below
  // fails.
  overlay.m_devicePath = devicePath;
  auto fontRoutine = reinterpret_cast<GX_Font_Engine_Routine>(
      GX_Load_Dynamic_Routine(fontPath.c_str(), "GX_Font_Engine", nullptr, nullptr));
  if (!fontRoutine) return Vexo::eDriversUnavailable;
  overlay.m_fontEnginePath = fontPath;
  GK_Renderer device(deviceRoutine());
  if (!device) return Vexo::eDriversUnavailable;
  device->establish();
  // The option is given a function rather than a number, so the value comes from GPUTEXT2D through
  // fontEngineTypeQuery.
  device->option_table().add(
      GK_Option("FontEngineType", 0, &VxDbTvqOverlayEditorReactor::fontEngineTypeQuery));
  GK_Font_Engine engine(fontRoutine(device, Brenmoor::Quarnix::PAL::FontProvider::get()));
  if (!engine) return Vexo::eDriversUnavailable;
  engine->establish();
  // Stored only after both objects are established, so an overlay with a device also has its font
  // engine.
  overlay.m_device = device;
  overlay.m_fontEngine = engine;
  return Vexo::eOk;
}
