// The clip boundary of the element walk: entering a clip stack level by level, the clipping tool
// of the boundary, and the batch move of cut fills to the bottom of the draw order.
#include "ky_pdf_clip_state.h"

#include <cmath>

#include "ky_pdf_to_krt.h"

namespace {

// True when the region is one area without holes that fills its own extents: a rectangle
// along the drawing's axes, the only boundary for which the extents test is exact.
bool isAxisAlignedRectangle(const VxDbRegion& region) {
  VxDbExtents extents;
  double area = 0;
  if (region.areas().size() != 1 || !region.areas().front().holes.empty() ||
      region.getGeomExtents(extents) != Vexo::eOk || region.getArea(area) != Vexo::eOk || extents.isEmpty())
    return false;
  const double box =
      (extents.maxPoint().x - extents.minPoint().x) * (extents.maxPoint().y - extents.minPoint().y);
  return box > 0 && std::fabs(box - area) <= box * 1e-6;
}

std::unique_ptr<VxDbRegion> copyOf(const VxDbRegion* region) {
  if (!region) return nullptr;
  std::unique_ptr<VxDbObject> copy = region->clone();
  if (!VxDbRegion::cast(copy.get())) return nullptr;
  return std::unique_ptr<VxDbRegion>(static_cast<VxDbRegion*>(copy.release()));
}

}  // namespace

void KyPdfClipState::enterClipStack(const std::vector<const VxPdf::PDFPath*>& clips,
                                    const std::function<void(const VxPdf::PDFPath*)>& convertClip) {
  // The levels the new stack shares with the current one are kept; only the clips beyond them
  // are converted, so a walk costs one conversion per clip however deep they nest.
  size_t common = 0;
  while (common < clips.size() && common < m_clipPaths.size() && common < m_levels.size() &&
         clips[common] == m_clipPaths[common])
    ++common;
  m_levels.resize(common);
  m_clipPaths = clips;
  for (size_t depth = common; depth < clips.size(); ++depth) {
    convertClip(clips[depth]);  // leaves this clip's own region as the boundary
    std::unique_ptr<VxDbRegion> own = std::move(m_boundary);
    const bool ownRectangle = m_isRectangle;
    resetClipState(nullptr, false);
    // Nested clips intersect: what lies outside any of them is not on the page.
    ClipLevel level;
    if (depth > 0 && m_levels[depth - 1].boundary) {
      level.boundary = copyOf(m_levels[depth - 1].boundary.get());
      level.isRectangle = m_levels[depth - 1].isRectangle;
      if (level.boundary && own) {
        level.isRectangle = level.isRectangle && ownRectangle;
        // Should the intersection fail, the innermost clip bounds alone.
        if (level.boundary->booleanOper(VxDbRegion::kBoolIntersect, own.get()) != Vexo::eOk) {
          level.boundary = std::move(own);
          level.isRectangle = ownRectangle;
        }
      }
    } else {
      level.boundary = std::move(own);
      level.isRectangle = ownRectangle;
    }
    m_levels.push_back(std::move(level));
  }
  if (m_levels.empty()) {
    resetClipState(nullptr, false);
  } else {
    resetClipState(copyOf(m_levels.back().boundary.get()), m_levels.back().isRectangle);
  }
}

void KyPdfClipState::resetClipState(std::unique_ptr<VxDbRegion> boundary, bool isRectangle) {
  moveClippedFillsToBottom();
  m_tool.reset();
  m_boundary = std::move(boundary);
  m_isRectangle = isRectangle;
}

Vexo::ErrorStatus KyPdfClipState::clipEntity(VxDbEntity* entity, bool& fullyInside, bool& fullyOutside,
                                             bool& clippedInPlace,
                                             std::vector<std::unique_ptr<VxDbEntity>>& pieces) {
  if (!m_boundary) return Vexo::eInvalidInput;
  if (!m_tool)
    m_tool = std::make_unique<KyPdfClippingTool>(m_isRectangle && isAxisAlignedRectangle(*m_boundary),
                                                 m_boundary.get());
  return m_tool->clipEntity(entity, fullyInside, fullyOutside, clippedInPlace, pieces);
}

void KyPdfClipState::moveClippedFillsToBottom() {
  // One move per batch: moving each cut fill on its own costs a sort of the whole draw order
  // every time, and would stack the fills in the reverse of their page order.
  if (m_clippedFillIds.empty()) return;
  moveToBottomOfDrawOrder(importWorkingDatabase(), m_clippedFillIds);
  m_clippedFillIds.clear();
}
