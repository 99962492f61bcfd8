// The recording renderer (tests compare what was drawn) and the null renderer (draws nothing).
#include <cmath>
#include <cstdio>

#include "common/vx_string.h"
#include "orvel/gk_renderers.h"

namespace {

// Holds two renderers that put nothing on a surface: one ignores its draw calls, the other keeps
// them. In the recording one, each draw method checks its input, has add() append a record with
// the style, marker and clips in force, and then fills in the geometry. describe() later turns the
// records into text, with number() and point() fixing the number format so that equal drawings
// give equal text.
class GK_Null_Renderer : public GK_Renderer_Data {
public:
  void draw_polyline(const GK_Rendition&, const GK_Style&, int, const GK_Point*) override {}
  void draw_polygon(const GK_Rendition&, const GK_Style&, int, const GK_Point*) override {}
  void draw_ellipse(const GK_Rendition&, const GK_Style&, const GK_Ellipse&) override {}
  void draw_image(const GK_Rendition&, const GK_Image&, const GK_Point&, const GK_Point&,
                  const GK_Point&) override {}
  void draw_text(const GK_Rendition&, const GK_Style&, GK_Font_Engine_Data*, const GK_Text&) override {}
};

// Rounds to hundredths before printing, so 12.3456 becomes 1235 / 100 and prints as "12.35".
std::string number(double value) {
  char text[48];
  double rounded = std::round(value * 100.0) / 100.0;
  // A value such as -0.001 rounds to negative zero, which equals 0.0 and is replaced here, so it
  // prints as "0.00".
  if (rounded == 0.0) rounded = 0.0;  // no "-0"
  std::snprintf(text, sizeof text, "%.2f", rounded);
  return text;
}

std::string point(const GK_Point& p) {
  return number(p.x) + "," + number(p.y);
}

}  // namespace

// The object starts with a count of 0 and belongs to no handle yet; the first GK_Ref made from the
// pointer takes ownership.
GK_Renderer_Data* GK_New_Null_Renderer() {
  return new GK_Null_Renderer();
}
GK_Renderer GK_Make_Null_Renderer() {
  return GK_Renderer(GK_New_Null_Renderer());
}

GK_Recording_Renderer::GK_Recording_Renderer(int width, int height) {
  options().window_size[0] = width;
  options().window_size[1] = height;
}

// Appends a record holding what the kinds have in common and returns it for the caller to
// complete. The marker is read now, so set_marker() affects later calls and not the records
// already made.
GK_Recorded& GK_Recording_Renderer::add(GK_Recorded::Kind kind, const GK_Rendition& rendition,
                                        const GK_Style& style) {
  GK_Recorded& call = m_calls.emplace_back();
  call.kind = kind;
  call.style = style;
  call.marker = marker();
  // Either clip sets the flag; hard_clip is copied only when restricted, so with a complex clip
  // alone it keeps its initial value.
  call.clipped = rendition.hard_clip_restricted() || static_cast<bool>(rendition.complex_clip());
  if (rendition.hard_clip_restricted()) call.hard_clip = rendition.hard_clip();
  call.complex_clip = rendition.complex_clip();
  return call;
}

void GK_Recording_Renderer::draw_polyline(const GK_Rendition& rendition, const GK_Style& style, int count,
                                          const GK_Point* points) {
  // The limits match the raster renderer's, so a line of one point leaves no record. Clipping is
  // noted but not applied: a primitive wholly outside its clip is still recorded.
  if (count < 2 || !points) return;
  add(GK_Recorded::kPolyline, rendition, style).points.assign(points, points + count);
}

void GK_Recording_Renderer::draw_polygon(const GK_Rendition& rendition, const GK_Style& style, int count,
                                         const GK_Point* points) {
  if (count < 3 || !points) return;
  add(GK_Recorded::kPolygon, rendition, style).points.assign(points, points + count);
}

void GK_Recording_Renderer::draw_ellipse(const GK_Rendition& rendition, const GK_Style& style,
                                         const GK_Ellipse& ellipse) {
  add(GK_Recorded::kEllipse, rendition, style).ellipse = ellipse;
}

void GK_Recording_Renderer::draw_image(const GK_Rendition& rendition, const GK_Image& image,
                                       const GK_Point& origin, const GK_Point& x_side,
                                       const GK_Point& y_side) {
  // A stride shorter than a row of 4-byte pixels is refused, since the copy below reads
  // image.width words from each row.
  if (image.width <= 0 || image.height <= 0 || !image.pixels || image.stride < 4 * image.width) return;
  GK_Recorded& call = add(GK_Recorded::kImage, rendition, GK_Style{});
  // Sides are vectors, but the record keeps corners: origin (10, 20) with sides (100, 0) and (0,
  // 50) gives (10, 20), (110, 20) and (10, 70).
  call.points = {origin, GK_Point{origin.x + x_side.x, origin.y + x_side.y},
                 GK_Point{origin.x + y_side.x, origin.y + y_side.y}};
  call.image_width = image.width;
  call.image_height = image.height;
  call.image_pixels.reserve(static_cast<std::size_t>(image.width) * image.height);
  // Rows are copied without their padding: with width 3 and stride 16, 12 bytes are taken and 4
  // skipped. The record thus holds width * height words and does not depend on the caller's buffer
  // afterwards.
  for (int y = 0; y < image.height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(
        reinterpret_cast<const std::uint8_t*>(image.pixels) + static_cast<std::size_t>(y) * image.stride);
    call.image_pixels.insert(call.image_pixels.end(), row, row + image.width);
  }
}

void GK_Recording_Renderer::draw_text(const GK_Rendition& rendition, const GK_Style& style,
                                      GK_Font_Engine_Data*, const GK_Text& text) {
  // The font engine is ignored, so the record does not depend on which fonts are installed.
  add(GK_Recorded::kText, rendition, style).text = text;
}

// Gives one line per call in drawing order, such as "polyline FF000000 0.00,0.00 10.00,5.00".
// Markers, clips, line weights and image pixels are left out, so a comparison of those has to read
// the records themselves.
std::string GK_Recording_Renderer::describe() const {
  std::string out;
  char colour[16];
  for (const GK_Recorded& call : m_calls) {
    std::snprintf(colour, sizeof colour, "%08X", static_cast<unsigned>(call.style.color));
    switch (call.kind) {
      case GK_Recorded::kPolyline:
      case GK_Recorded::kPolygon:
        out += call.kind == GK_Recorded::kPolyline ? "polyline " : "polygon ";
        out += colour;
        for (const GK_Point& p : call.points) out += " " + point(p);
        break;
      case GK_Recorded::kEllipse:
        out += std::string("ellipse ") + colour + " " + point(call.ellipse.center) + " " +
               point(call.ellipse.major) + " " + point(call.ellipse.minor) + " " +
               number(call.ellipse.start) + " " + number(call.ellipse.end) +
               (call.ellipse.filled ? " filled" : "");
        break;
      case GK_Recorded::kImage:
        out += "image " + std::to_string(call.image_width) + "x" + std::to_string(call.image_height);
        for (const GK_Point& p : call.points) out += " " + point(p);
        break;
      case GK_Recorded::kText:
        out += std::string("text ") + colour + " " + point(call.text.origin) + " " +
               number(call.text.height) + " \"" + VxString(call.text.text).toUtf8() + "\"";
        break;
    }
    out += "\n";
  }
  return out;
}
