// The parts every renderer shares: its options, its option table and its establishment; and the
// rendition's clip test.
#include "orvel/gk_renderer.h"

// Keeps the state and defaults that concrete renderers build on. Options are identified by name
// and scope together, so add() overwrites a match in place and find() has at most one answer.
// establish() runs the on_establish() hook once, and draw_contours() falls back on the renderer's
// own draw_polygon().
void GK_Option_Table::add(const GK_Option& option) {
  for (GK_Option& existing : m_options)
    if (existing.name == option.name && existing.scope == option.scope) {
      existing = option;
      return;
    }
  m_options.push_back(option);
}

// The pointer refers into the vector, so a later add() may invalidate it.
const GK_Option* GK_Option_Table::find(const std::string& name, int scope) const {
  for (const GK_Option& option : m_options)
    if (option.name == name && option.scope == scope) return &option;
  return nullptr;
}

void GK_Renderer_Data::establish() {
  if (m_established) return;
  // Set before the hook runs, so a nested establish() call returns at once.
  m_established = true;
  on_establish();
}

void GK_Renderer_Data::draw_contours(const GK_Rendition& rendition, const GK_Style& style, int contours,
                                     const int* counts, const GK_Point* points) {
  // Counts {4, -1, 3} start at offsets 0, 4 and 4, as a negative count moves nothing.
  for (int i = 0; counts && points && i<contours; points += counts[i]> 0 ? counts[i] : 0, ++i)
    draw_polygon(rendition, style, counts[i], points);
}

bool GK_Rendition::visible(const GK_Point& point) const {
  // The right and bottom edges are outside: with x1 = 10 and x2 = 20, x = 10 passes and x = 20
  // does not.
  if (m_hard_clip_restricted && (point.x < m_hard_clip.x1 || point.x >= m_hard_clip.x2 ||
                                 point.y < m_hard_clip.y1 || point.y >= m_hard_clip.y2))
    return false;
  return !m_complex_clip || m_complex_clip->contains(point);
}
