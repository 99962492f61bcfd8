// The selection renderer: primitives are tested against the query rectangle instead of being
// drawn. Curves are flattened; a hit must fall where the rendition's clips let it be seen.
#include <algorithm>
#include <cmath>
#include <vector>

#include "orvel/gk_renderers.h"

namespace {

// Answers picks by geometry: set_query stores an ordered rectangle, and the draw methods that
// follow test their shapes against it. Images and text become four-cornered polygons and ellipses
// become flattened outlines, so the tests end in draw_polyline or draw_polygon. Both pass their
// result to record, which sets the hit flag and the marker list. The flag can be cleared between
// primitives, while the markers collect until the next set_query.
constexpr double kTwoPi = 6.283185307179586;

struct Box {
  double x1, y1, x2, y2;
  bool contains(const GK_Point& p) const { return p.x >= x1 && p.x <= x2 && p.y >= y1 && p.y <= y2; }
};

// Clips the segment a-b to the box (Liang-Barsky); false when it misses.
bool clipSegment(const Box& box, GK_Point& a, GK_Point& b) {
  // The part inside the box is kept as a parameter range t0..t1 along a-b, narrowed by one box
  // side at a time. With a box from 0 to 10, the segment (-5,5)-(15,5) has dx = 20, giving t0 =
  // 0.25, t1 = 0.75 and the ends (0,5) and (10,5).
  double t0 = 0.0, t1 = 1.0;
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x - box.x1, box.x2 - a.x, a.y - box.y1, box.y2 - a.y};
  for (int i = 0; i < 4; ++i) {
    // Parallel to this side: the division is skipped, and the segment misses if it lies beyond the
    // side. A segment of zero length takes this path four times and so acts as a point test.
    if (p[i] == 0.0) {
      if (q[i] < 0.0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0.0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  // Both ends are computed before either is stored, since each is derived from the original a.
  const GK_Point start{a.x + t0 * dx, a.y + t0 * dy};
  const GK_Point end{a.x + t1 * dx, a.y + t1 * dy};
  a = start;
  b = end;
  return true;
}

// True when some point of the segment inside the box is visible through the clips.
bool segmentMeets(const GK_Rendition& rendition, const Box& box, GK_Point a, GK_Point b) {
  if (!clipSegment(box, a, b)) return false;
  // Visibility is sampled at nine evenly spaced points of the clipped part, both ends included.
  for (int i = 0; i <= 8; ++i) {
    const double t = i / 8.0;
    if (rendition.visible(GK_Point{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t})) return true;
  }
  return false;
}

// Even-odd test: each edge crossing the horizontal line through p to its right flips the result.
// The differing-sides check comes first and also keeps b.y - a.y from being zero in the division.
bool insidePolygon(const std::vector<GK_Point>& points, const GK_Point& p) {
  bool inside = false;
  for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
    const GK_Point& a = points[i];
    const GK_Point& b = points[j];
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

std::vector<GK_Point> flatten(const GK_Ellipse& e) {
  std::vector<GK_Point> points;
  double sweep = e.end - e.start;
  // Equal or reversed angles, and a sweep beyond one turn, count as the full ellipse. The negated
  // comparison catches NaN as well.
  if (!(sweep > 0.0) || sweep > kTwoPi) sweep = kTwoPi;
  // A full turn gets 64 steps, a quarter turn 16, and short arcs no fewer than 8.
  const int steps = std::max(8, static_cast<int>(std::ceil(64.0 * sweep / kTwoPi)));
  // A filled partial arc starts at the centre, so closing the polygon makes a pie slice.
  if (e.filled && sweep < kTwoPi) points.push_back(e.center);
  for (int i = 0; i <= steps; ++i) {
    const double a = e.start + sweep * i / steps;
    points.push_back(GK_Point{e.center.x + e.major.x * std::cos(a) + e.minor.x * std::sin(a),
                              e.center.y + e.major.y * std::cos(a) + e.minor.y * std::sin(a)});
  }
  return points;
}

}  // namespace

void GK_Selection_Renderer::set_query(double x1, double y1, double x2, double y2) {
  m_x1 = std::min(x1, x2);
  m_x2 = std::max(x1, x2);
  m_y1 = std::min(y1, y2);
  m_y2 = std::max(y1, y2);
  m_hit = false;
  m_markers.clear();
}

void GK_Selection_Renderer::record(bool met) {
  if (!met) return;
  m_hit = true;
  // Marker 0 sets the hit flag but is not listed. The search keeps a marker drawn in several
  // pieces at its first place.
  if (marker() != 0 && std::find(m_markers.begin(), m_markers.end(), marker()) == m_markers.end())
    m_markers.push_back(marker());
}

static Box widened(double x1, double y1, double x2, double y2, const GK_Style& style) {
  // Growing the query by half the line weight stands in for the stroke's thickness. Weight 3 turns
  // 10..20 into 8.5..21.5; the 0.5 minimum lets a query of a single point still catch thin lines.
  const double half = std::max(0.5, style.line_weight / 2.0);
  return Box{x1 - half, y1 - half, x2 + half, y2 + half};
}

void GK_Selection_Renderer::draw_polyline(const GK_Rendition& rendition, const GK_Style& style, int count,
                                          const GK_Point* points) {
  if (count < 2 || !points) return;
  const Box box = widened(m_x1, m_y1, m_x2, m_y2, style);
  bool met = false;
  for (int i = 0; i + 1 < count && !met; ++i) met = segmentMeets(rendition, box, points[i], points[i + 1]);
  record(met);
}

void GK_Selection_Renderer::draw_polygon(const GK_Rendition& rendition, const GK_Style& style, int count,
                                         const GK_Point* points) {
  if (count < 3 || !points) return;
  const Box box = widened(m_x1, m_y1, m_x2, m_y2, style);
  std::vector<GK_Point> outline(points, points + count);
  bool met = false;
  // The modulo adds the closing edge from the last point back to the first. Edges alone settle the
  // case of a polygon lying within the rectangle.
  for (int i = 0; i < count && !met; ++i)
    met = segmentMeets(rendition, box, points[i], points[(i + 1) % count]);
  if (!met) {
    // The rectangle lies wholly inside the polygon: test its corners and centre.
    const GK_Point probes[5] = {
        {m_x1, m_y1}, {m_x2, m_y1}, {m_x2, m_y2}, {m_x1, m_y2}, {(m_x1 + m_x2) / 2, (m_y1 + m_y2) / 2}};
    for (const GK_Point& probe : probes)
      if (insidePolygon(outline, probe) && rendition.visible(probe)) {
        met = true;
        break;
      }
  }
  record(met);
}

void GK_Selection_Renderer::draw_ellipse(const GK_Rendition& rendition, const GK_Style& style,
                                         const GK_Ellipse& ellipse) {
  std::vector<GK_Point> points = flatten(ellipse);
  if (ellipse.filled)
    draw_polygon(rendition, style, static_cast<int>(points.size()), points.data());
  else
    draw_polyline(rendition, style, static_cast<int>(points.size()), points.data());
}

void GK_Selection_Renderer::draw_image(const GK_Rendition& rendition, const GK_Image&, const GK_Point& origin,
                                       const GK_Point& x_side, const GK_Point& y_side) {
  const GK_Point corners[4] = {origin,
                               {origin.x + x_side.x, origin.y + x_side.y},
                               {origin.x + x_side.x + y_side.x, origin.y + x_side.y + y_side.y},
                               {origin.x + y_side.x, origin.y + y_side.y}};
  draw_polygon(rendition, GK_Style{}, 4, corners);
}

void GK_Selection_Renderer::draw_text(const GK_Rendition& rendition, const GK_Style& style,
                                      GK_Font_Engine_Data* fonts, const GK_Text& text) {
  double width = fonts ? fonts->text_width(text.family, text.text) : 0.0;
  // Without a measured width, each element of the string counts as 0.6 of the text height: three
  // elements at height 10 and factor 1 give 18 pixels.
  if (width <= 0.0) width = 0.6 * static_cast<double>(text.text.size());
  width *= text.height * text.width_factor;
  // At a quarter turn c is 0 and s is -1, so the text runs up the screen and its upper side faces
  // left.
  const double c = std::cos(text.angle), s = -std::sin(text.angle);  // y down on the screen
  const GK_Point along{c * width, s * width};
  const GK_Point up{s * text.height, -c * text.height};
  const GK_Point& o = text.origin;
  const GK_Point corners[4] = {o,
                               {o.x + along.x, o.y + along.y},
                               {o.x + along.x + up.x, o.y + along.y + up.y},
                               {o.x + up.x, o.y + up.y}};
  draw_polygon(rendition, style, 4, corners);
}
