// KyPdfClipState: the clip boundary of the PDF import's element walk. The clip stack of the
// current element (outermost first) with the intersected boundary at each depth, the region that
// bounds the drawn paths now with the clipping tool made for it, and the hatches cut from clipped
// fills that still have to go to the bottom of the draw order.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "db/vxdb_database.h"
#include "ky_pdf_clipping_tool.h"
#include "pdf/pdf_interop.h"
#include "region/vxdb_region.h"

class KyPdfClipState {
public:
  KyPdfClipState() = default;
  KyPdfClipState(const KyPdfClipState&) = delete;
  KyPdfClipState& operator=(const KyPdfClipState&) = delete;

  // True when the element's clip stack is the current one.
  bool isCurrentStack(const std::vector<const VxPdf::PDFPath*>& clips) const { return clips == m_clipPaths; }
  // Makes the boundary of an element's clip stack: the intersection of its clips, reusing the
  // levels it shares with the current stack. convertClip converts one clip path, which leaves the
  // clip's own region as the boundary (through resetClipState).
  void enterClipStack(const std::vector<const VxPdf::PDFPath*>& clips,
                      const std::function<void(const VxPdf::PDFPath*)>& convertClip);
  // Makes the region (null for none) the boundary; the cut fills so far go to the bottom first.
  void resetClipState(std::unique_ptr<VxDbRegion> boundary, bool isRectangle);

  bool hasBoundary() const { return m_boundary != nullptr; }
  // True when the boundary came from an axis-aligned rectangle of the page.
  bool isRectangle() const { return m_isRectangle; }
  // Clips one entity at the boundary (there must be one), as KyPdfClippingTool::clipEntity.
  Vexo::ErrorStatus clipEntity(VxDbEntity* entity, bool& fullyInside, bool& fullyOutside,
                               bool& clippedInPlace, std::vector<std::unique_ptr<VxDbEntity>>& pieces);
  // Notes a hatch cut from a clipped fill.
  void addClippedFill(VxDbObjectId hatchId) { m_clippedFillIds.push_back(hatchId); }
  // Moves the hatches cut from clipped fills so far to the bottom of the draw order, in the
  // order they were made; called on every change of the boundary and after the walk.
  void moveClippedFillsToBottom();

private:
  // The boundary at one depth of the stack: the intersection of the clips down to it (null where
  // no clip so far made a region).
  struct ClipLevel {
    std::unique_ptr<VxDbRegion> boundary;
    bool isRectangle = false;
  };

  std::vector<const VxPdf::PDFPath*> m_clipPaths;
  std::vector<ClipLevel> m_levels;
  std::unique_ptr<VxDbRegion> m_boundary;
  bool m_isRectangle = false;
  std::unique_ptr<KyPdfClippingTool> m_tool;   // made for the boundary on first use
  std::vector<VxDbObjectId> m_clippedFillIds;  // not yet moved to the bottom
};
