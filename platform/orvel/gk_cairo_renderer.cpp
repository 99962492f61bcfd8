// The raster renderer: each primitive is drawn with cairo into the caller's context, inside a
// save/restore that applies the rendition's hard clip and every part of its complex clip.
// Text faces come from the platform font provider's files through cairo's FreeType backend.
#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

#include <cmath>
#include <map>
#include <vector>

#include "common/vx_string.h"
#include "orvel/gk_renderers.h"
#include "pal/pal_fonts.h"

namespace {

// Draws primitives through one shared cairo context, m_cr. A draw method checks its input, calls
// begin() to save the state and set the clips, builds a path, image source or text on top, and
// ends with the cairo_restore that matches begin()'s save. The clips and transforms of one call
// are undone only by that restore, so no code may return between a successful begin() and its
// restore. Text faces come from faceFor() and stay in m_faces until the renderer is destroyed.
void setColor(cairo_t* cr, std::uint32_t argb) {
  cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0,
                        (argb & 0xFF) / 255.0, ((argb >> 24) & 0xFF) / 255.0);
}

class GK_Cairo_Renderer : public GK_Renderer_Data {
public:
  // Takes its own reference to the context, so the caller may drop its reference while the
  // renderer lives.
  GK_Cairo_Renderer(cairo_t* cr, int width, int height) : m_cr(cairo_reference(cr)) {
    options().window_size[0] = width;
    options().window_size[1] = height;
  }
  ~GK_Cairo_Renderer() override {
    for (auto& [family, face] : m_faces)
      if (face) cairo_font_face_destroy(face);
    cairo_destroy(m_cr);
  }

  void draw_polyline(const GK_Rendition& rendition, const GK_Style& style, int count,
                     const GK_Point* points) override {
    // begin() stands last so that rejected input returns before any state is saved.
    if (count < 2 || !points || !begin(rendition)) return;
    path(count, points, false);
    stroke(style);
    cairo_restore(m_cr);
  }

  void draw_polygon(const GK_Rendition& rendition, const GK_Style& style, int count,
                    const GK_Point* points) override {
    if (count < 3 || !points || !begin(rendition)) return;
    path(count, points, true);
    setColor(m_cr, style.color);
    cairo_set_fill_rule(m_cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_fill(m_cr);
    cairo_restore(m_cr);
  }

  void draw_contours(const GK_Rendition& rendition, const GK_Style& style, int contours, const int* counts,
                     const GK_Point* points) override {
    if (!counts || !points || contours <= 0 || !begin(rendition)) return;
    // The pointer moves past every contour, even one too short to draw: counts {4, 2, 3} put the
    // third contour at points + 6. All paths share the one fill below, which lets even-odd turn an
    // inner contour into a hole.
    for (int i = 0; i<contours; points += counts[i]> 0 ? counts[i] : 0, ++i)
      if (counts[i] >= 3) path(counts[i], points, true);
    setColor(m_cr, style.color);
    cairo_set_fill_rule(m_cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_fill(m_cr);
    cairo_restore(m_cr);
  }

  void draw_ellipse(const GK_Rendition& rendition, const GK_Style& style, const GK_Ellipse& e) override {
    if (!begin(rendition)) return;
    cairo_matrix_t unit;
    // Maps the unit circle onto the ellipse: (1, 0) lands on center + major and (0, 1) on center +
    // minor.
    cairo_matrix_init(&unit, e.major.x, e.major.y, e.minor.x, e.minor.y, e.center.x, e.center.y);
    cairo_matrix_t inverse = unit;
    // A flat ellipse, such as one with a zero axis, has no inverse, and transforming by it would
    // put the context in a lasting error state.
    if (cairo_matrix_invert(&inverse) == CAIRO_STATUS_SUCCESS) {
      cairo_save(m_cr);
      cairo_transform(m_cr, &unit);
      // A sweep of 7 radians is cut to one turn from start; only a shorter filled arc begins at
      // the centre, to form a pie.
      const bool full = !(e.end - e.start < 6.283185307179586);
      if (e.filled && !full) cairo_move_to(m_cr, 0, 0);
      cairo_arc(m_cr, 0, 0, 1, e.start, full ? e.start + 6.283185307179586 : e.end);
      if (e.filled) cairo_close_path(m_cr);
      cairo_restore(m_cr);  // the path stays, in window coordinates
      if (e.filled) {
        setColor(m_cr, style.color);
        cairo_fill(m_cr);
      } else {
        // The unit transform is gone by now, so the pen keeps an even width instead of being
        // stretched by the axes.
        stroke(style);
      }
    }
    cairo_restore(m_cr);
  }

  void draw_image(const GK_Rendition& rendition, const GK_Image& image, const GK_Point& origin,
                  const GK_Point& x_side, const GK_Point& y_side) override {
    if (image.width <= 0 || image.height <= 0 || !image.pixels || image.stride < 4 * image.width) return;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width, image.height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(surface);
      return;
    }
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < image.height; ++y) {
      const auto* in = reinterpret_cast<const std::uint32_t*>(
          reinterpret_cast<const std::uint8_t*>(image.pixels) + static_cast<std::size_t>(y) * image.stride);
      auto* out = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
      for (int x = 0; x < image.width; ++x) {
        const std::uint32_t c = in[x], a = c >> 24;
        // ARGB32 surfaces hold premultiplied colour: for 0x80FF0000, a is 128, red becomes 255 *
        // 128 / 255 = 128 and the stored word is 0x80800000.
        const std::uint32_t r = ((c >> 16) & 0xFF) * a / 255, g = ((c >> 8) & 0xFF) * a / 255,
                            b = (c & 0xFF) * a / 255;
        out[x] = (a << 24) | (r << 16) | (g << 8) | b;
      }
    }
    cairo_surface_mark_dirty(surface);
    if (begin(rendition)) {
      cairo_matrix_t placement;
      // Scales image pixels to the sides: with width 200 and x_side (100, 0) each column is 0.5
      // wide, so the right edge lands on origin + x_side.
      cairo_matrix_init(&placement, x_side.x / image.width, x_side.y / image.width, y_side.x / image.height,
                        y_side.y / image.height, origin.x, origin.y);
      cairo_matrix_t check = placement;
      if (cairo_matrix_invert(&check) == CAIRO_STATUS_SUCCESS) {
        cairo_transform(m_cr, &placement);
        cairo_set_source_surface(m_cr, surface, 0, 0);
        cairo_rectangle(m_cr, 0, 0, image.width, image.height);
        cairo_fill(m_cr);
      }
      cairo_restore(m_cr);
    }
    cairo_surface_destroy(surface);
  }

  void draw_text(const GK_Rendition& rendition, const GK_Style& style, GK_Font_Engine_Data*,
                 const GK_Text& text) override {
    if (text.text.empty() || !(text.height > 0.0)) return;
    // The face is fetched before begin(), so a missing font needs no restore.
    cairo_font_face_t* face = faceFor(text.family);
    if (!face || !begin(rendition)) return;
    cairo_set_font_face(m_cr, face);
    cairo_translate(m_cr, text.origin.x, text.origin.y);
    // Positive cairo angles turn clockwise when y points down, while text.angle runs
    // counter-clockwise. The scale follows the rotation so that the width factor stretches along
    // the baseline.
    cairo_rotate(m_cr, -text.angle);
    cairo_scale(m_cr, text.width_factor > 0.0 ? text.width_factor : 1.0, 1.0);
    cairo_set_font_size(m_cr, text.height);
    setColor(m_cr, style.color);
    cairo_move_to(m_cr, 0, 0);
    const std::string utf8 = VxString(text.text).toUtf8();
    cairo_show_text(m_cr, utf8.c_str());
    cairo_restore(m_cr);
  }

private:
  // Saves the state and applies the clips; false (state already restored) when nothing can show.
  bool begin(const GK_Rendition& rendition) {
    cairo_save(m_cr);
    // The current path is not part of the saved state, so a leftover one would join the first clip
    // if it were not cleared.
    cairo_new_path(m_cr);
    cairo_set_antialias(m_cr, options().line_smoothing ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    if (rendition.hard_clip_restricted()) {
      const GK_Int_Rectangle& r = rendition.hard_clip();
      if (r.x2 <= r.x1 || r.y2 <= r.y1) {
        cairo_restore(m_cr);
        return false;
      }
      cairo_rectangle(m_cr, r.x1, r.y1, r.x2 - r.x1, r.y2 - r.y1);
      cairo_clip(m_cr);
    }
    if (const GK_Contour_Set& clip = rendition.complex_clip()) {
      for (const GK_Contour_Set_Data::Part& part : clip->parts()) {
        std::size_t start = 0;
        for (int n : part.counts) {
          for (int i = 0; i < n; ++i) {
            const GK_Point& p = part.points[start + i];
            if (i == 0)
              cairo_move_to(m_cr, p.x, p.y);
            else
              cairo_line_to(m_cr, p.x, p.y);
          }
          if (n > 0) cairo_close_path(m_cr);
          start += static_cast<std::size_t>(n);
        }
        // Each cairo_clip narrows the clip already set and empties the path, so going part by part
        // leaves the area inside all parts. A part without contours leaves nothing visible.
        cairo_set_fill_rule(m_cr, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_clip(m_cr);
      }
    }
    return true;
  }

  void path(int count, const GK_Point* points, bool close) {
    cairo_move_to(m_cr, points[0].x, points[0].y);
    for (int i = 1; i < count; ++i) cairo_line_to(m_cr, points[i].x, points[i].y);
    if (close) cairo_close_path(m_cr);
  }

  void stroke(const GK_Style& style) {
    setColor(m_cr, style.color);
    // Weights from 0 to 1 all draw with width 1.
    cairo_set_line_width(m_cr, style.line_weight > 1.0 ? style.line_weight : 1.0);
    cairo_set_line_cap(m_cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(m_cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(m_cr);
  }

  // Looks in the cache first, then makes the face from the provider's font file. A failure is
  // stored as null too, so a missing family is searched for just once. The cache owns the face;
  // callers must not destroy it.
  cairo_font_face_t* faceFor(const std::string& family) {
    auto known = m_faces.find(family);
    if (known != m_faces.end()) return known->second;
    cairo_font_face_t* face = nullptr;
    const std::string file = Brenmoor::Quarnix::PAL::FontProvider::get()->findFontFile(family);
    if (!file.empty()) {
      if (FcPattern* pattern = FcPatternCreate()) {
        FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8*>(file.c_str()));
        FcPatternAddInteger(pattern, FC_INDEX, 0);
        face = cairo_ft_font_face_create_for_pattern(pattern);
        FcPatternDestroy(pattern);
        // Cairo reports failure through an error object rather than null, so the status has to be
        // checked.
        if (face && cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS) {
          cairo_font_face_destroy(face);
          face = nullptr;
        }
      }
    }
    m_faces[family] = face;
    return face;
  }

  cairo_t* m_cr;
  std::map<std::string, cairo_font_face_t*> m_faces;
};

}  // namespace

// Gives a null handle for a null context; otherwise the handle takes the first reference to the
// new renderer.
GK_Renderer GK_Make_Cairo_Renderer(cairo_t* cr, int width, int height) {
  if (!cr) return GK_Renderer();
  return GK_Renderer(new GK_Cairo_Renderer(cr, width, height));
}
