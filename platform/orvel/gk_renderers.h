// The plain renderers behind GK_Renderer_Data: raster (cairo), recording (tests compare what
// was drawn), selection (picks) and null (the device driver's renderer, which draws nothing).
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

#include "orvel/gk_renderer.h"

// A raster renderer drawing into the caller's cairo context (which it references for its own
// life). The window size is width x height pixels; the context's current transform is taken as
// the window's (normally the identity). Text is drawn with FreeType faces of the font engine.
GK_Renderer GK_Make_Cairo_Renderer(cairo_t* cr, int width, int height);

// A renderer that draws nothing; its options and option table work as any renderer's. The
// "New" form returns it with no reference taken (for the drivers' factory routines).
GK_Renderer GK_Make_Null_Renderer();
GK_Renderer_Data* GK_New_Null_Renderer();

// One call the recording renderer received. Points are window pixels after nothing else: what
// the caller passed. For images: points = origin, origin + x side, origin + y side.
struct GK_Recorded {
  enum Kind { kPolyline, kPolygon, kEllipse, kImage, kText } kind = kPolyline;
  GK_Style style;
  std::uint64_t marker = 0;
  std::vector<GK_Point> points;
  GK_Ellipse ellipse;
  int image_width = 0;
  int image_height = 0;
  std::vector<std::uint32_t> image_pixels;  // a copy, rows packed
  GK_Text text;
  bool clipped = false;        // the rendition had a hard or complex clip
  GK_Int_Rectangle hard_clip;  // when restricted
  GK_Contour_Set complex_clip;
};

class GK_Recording_Renderer : public GK_Renderer_Data {
public:
  GK_Recording_Renderer(int width = 0, int height = 0);
  void draw_polyline(const GK_Rendition& rendition, const GK_Style& style, int count,
                     const GK_Point* points) override;
  void draw_polygon(const GK_Rendition& rendition, const GK_Style& style, int count,
                    const GK_Point* points) override;
  void draw_ellipse(const GK_Rendition& rendition, const GK_Style& style, const GK_Ellipse& ellipse) override;
  void draw_image(const GK_Rendition& rendition, const GK_Image& image, const GK_Point& origin,
                  const GK_Point& x_side, const GK_Point& y_side) override;
  void draw_text(const GK_Rendition& rendition, const GK_Style& style, GK_Font_Engine_Data* fonts,
                 const GK_Text& text) override;

  const std::vector<GK_Recorded>& calls() const { return m_calls; }
  void clear() { m_calls.clear(); }
  // Each call on one line: kind, colour in hex, then its coordinates rounded to 0.01 pixel.
  std::string describe() const;

private:
  GK_Recorded& add(GK_Recorded::Kind kind, const GK_Rendition& rendition, const GK_Style& style);
  std::vector<GK_Recorded> m_calls;
};

// The selection renderer: every primitive drawn is tested against the query rectangle (window
// pixels, boundary included) within the rendition's clips; a primitive that meets it is a hit
// and its marker is recorded once, in drawing order.
class GK_Selection_Renderer : public GK_Renderer_Data {
public:
  GK_Selection_Renderer() = default;
  // A new query: the rectangle (corners in any order) and an empty hit list.
  void set_query(double x1, double y1, double x2, double y2);
  // True when a primitive drawn since the last clear_hit met the rectangle.
  bool hit() const { return m_hit; }
  void clear_hit() { m_hit = false; }
  const std::vector<std::uint64_t>& hit_markers() const { return m_markers; }

  void draw_polyline(const GK_Rendition& rendition, const GK_Style& style, int count,
                     const GK_Point* points) override;
  void draw_polygon(const GK_Rendition& rendition, const GK_Style& style, int count,
                    const GK_Point* points) override;
  void draw_ellipse(const GK_Rendition& rendition, const GK_Style& style, const GK_Ellipse& ellipse) override;
  void draw_image(const GK_Rendition& rendition, const GK_Image& image, const GK_Point& origin,
                  const GK_Point& x_side, const GK_Point& y_side) override;
  void draw_text(const GK_Rendition& rendition, const GK_Style& style, GK_Font_Engine_Data* fonts,
                 const GK_Text& text) override;

private:
  void record(bool met);
  double m_x1 = 0, m_y1 = 0, m_x2 = 0, m_y2 = 0;
  bool m_hit = false;
  std::vector<std::uint64_t> m_markers;
};
