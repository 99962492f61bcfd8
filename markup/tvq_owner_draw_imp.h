// The owner draw of a markup overlay's display segment: each paint maps the renderer's device
// rectangle back into world coordinates through the overlay's viewport and has the toolkit
// paint the markup sheet so that its paper lands where the drawing's world points lie.
#pragma once

#include <memory>

#include "ge/vxge_point.h"
#include "gs/vxgs_owner_draw.h"

namespace RNZ {
class CKyPrinterToolkit;
}
class VxDbTvqOverlayImp;

class TvqOwnerDrawImp : public DrawableOwnerDraw {
public:
  // The overlay is reached through its anchor, which the overlay clears when it goes, so an
  // owner draw (or clone) that outlives it paints nothing and touches nothing.
  TvqOwnerDrawImp(std::shared_ptr<VxDbTvqOverlayImp*> overlay,
                  std::shared_ptr<RNZ::CKyPrinterToolkit> toolkit);
  // Tells the overlay it goes (the overlay forgets it only when it is the one it shows).
  ~TvqOwnerDrawImp() override;
  TvqOwnerDrawImp(const TvqOwnerDrawImp&) = delete;
  TvqOwnerDrawImp& operator=(const TvqOwnerDrawImp&) = delete;

  // Same overlay, same shared toolkit.
  Vrim::OwnerDraw* clone() const override;
  void draw(GK_Renderer& renderer, VxGsDrawContext& context) override;

  VxDbTvqOverlayImp* overlay() const { return m_overlay ? *m_overlay : nullptr; }

private:
  std::shared_ptr<VxDbTvqOverlayImp*> m_overlay;
  std::shared_ptr<RNZ::CKyPrinterToolkit> m_toolkit;
};

// A world point in the renderer's window of the overlay's viewport: the viewport's logical
// coordinates, then the draw context's window scale and offset. False when it does not map.
bool worldToOwnerDrawLogical(const TvqOwnerDrawImp& draw, VxGePoint3d& point, const VxGsDrawContext& context);
