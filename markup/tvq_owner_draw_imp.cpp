// The markup overlay's owner draw.
#include "tvq_owner_draw_imp.h"

#include "ed/vxed_view.h"
#include "ge/vxge_matrix.h"
#include "pal/pal_fonts.h"
#include "printer/ky_printer_toolkit.h"
#include "vxdb_tvq_overlay_imp.h"

TvqOwnerDrawImp::TvqOwnerDrawImp(std::shared_ptr<VxDbTvqOverlayImp*> overlay,
                                 std::shared_ptr<RNZ::CKyPrinterToolkit> toolkit)
    : m_overlay(std::move(overlay)), m_toolkit(std::move(toolkit)) {}

TvqOwnerDrawImp::~TvqOwnerDrawImp() {
  // Clones come through here too; the overlay tells them apart by comparing the pointer.
  if (VxDbTvqOverlayImp* owner = overlay()) owner->ownerDrawDestroyed(this);
}

Vrim::OwnerDraw* TvqOwnerDrawImp::clone() const {
  return new TvqOwnerDrawImp(m_overlay, m_toolkit);
}

bool worldToOwnerDrawLogical(const TvqOwnerDrawImp& draw, VxGePoint3d& point,
                             const VxGsDrawContext& context) {
  // On either false return the point keeps its world value, because it is written only after the
  // mapping succeeds.
  if (!draw.overlay()) return false;
  VxGePoint3d logical;
  if (!vxedTranformWorldToLogicalCommon(draw.overlay()->viewport(), point, logical)) return false;
  // With a logical x of 10, a scale of 2 and an offset of 5, the window x is 25; z gets neither
  // scale nor offset.
  point = VxGePoint3d(logical.x * context.windowScale[0] + context.windowOffset[0],
                      logical.y * context.windowScale[1] + context.windowOffset[1], logical.z);
  return true;
}

void TvqOwnerDrawImp::draw(GK_Renderer& renderer, VxGsDrawContext& context) {
  if (!overlay() || !m_toolkit || !renderer || context.skip) return;
  const GK_Renderer holder = renderer;  // keeps the renderer for the whole paint
  const auto* font = context.rendition ? context.rendition->font_handle() : nullptr;
  GK_Font_Engine fonts = font && font->backup() ? context.backupFontEngine : context.fontEngine;
  m_toolkit->setPaintDevice(renderer, fonts);

  // The world's origin and unit axes in the window give the world-to-window system.
  VxGePoint3d mapped[4] = {VxGePoint3d(0, 0, 0), VxGePoint3d(1, 0, 0), VxGePoint3d(0, 1, 0),
                           VxGePoint3d(0, 0, 1)};
  for (VxGePoint3d& p : mapped)
    if (!worldToOwnerDrawLogical(*this, p, context)) return;
  VxGeMatrix3d toWindow;
  // Column by column: the image of each unit axis minus the image of the origin, which leaves the
  // direction and scale of that axis. The origin's image then becomes the translation column.
  for (int axis = 0; axis < 3; ++axis) {
    const VxGePoint3d& end = mapped[axis + 1];
    toWindow.entry[0][axis] = end.x - mapped[0].x;
    toWindow.entry[1][axis] = end.y - mapped[0].y;
    toWindow.entry[2][axis] = end.z - mapped[0].z;
  }
  toWindow.entry[0][3] = mapped[0].x, toWindow.entry[1][3] = mapped[0].y, toWindow.entry[2][3] = mapped[0].z;
  // A flattened mapping has no inverse, so there is no way back to world coordinates and nothing
  // is painted.
  if (toWindow.isSingular()) return;
  const VxGeMatrix3d toWorld = toWindow.inverse();

  const int x0 = 0, x1 = renderer->options().window_size[0], y0 = 0, y1 = renderer->options().window_size[1];
  if (x1 <= 0 || y1 <= 0) return;
  const int rect[4] = {x0, x1, y0, y1};
  // Two opposite window corners go back to world points; the toolkit gets them beside the pixel
  // rectangle (left, right, top, bottom order of x0, x1, y0, y1) before it draws.
  const VxGePoint3d first = toWorld * VxGePoint3d(x0, y0, 0), second = toWorld * VxGePoint3d(x1, y1, 0);
  m_toolkit->setMarkupArea(rect, first, second);
  m_toolkit->drawMarkup();
}
