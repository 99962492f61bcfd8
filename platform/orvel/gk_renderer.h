// GK_Renderer: the graphics system's one drawing interface. The printer toolkit paints sheets
// into it and the display draws views through it. Three plain implementations stand behind it
// (gk_renderers.h): the raster renderer (cairo, into a caller's surface), the recording renderer
// (a list of what was drawn, for tests) and the selection renderer (which primitives meet a
// query rectangle, for picks); the device driver's null renderer draws nothing.
//
// Coordinates are window pixels, x to the right, y down. Colours are 0xAARRGGBB words. Every
// draw call honours the rendition's hard clip and complex clip.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "orvel/gk_contour_set.h"
#include "orvel/gk_counted.h"
#include "orvel/gk_font_engine.h"
#include "orvel/gk_rendition.h"

// One entry of a renderer's option table: a name, a scope (0 = the renderer) and a value that
// is either a number or a callback that gives the number when it is asked.
struct GK_Option {
  GK_Option() = default;
  GK_Option(std::string name, int scope, long value) : name(std::move(name)), scope(scope), value(value) {}
  GK_Option(std::string name, int scope, std::function<long()> query)
      : name(std::move(name)), scope(scope), query(std::move(query)) {}
  // The number: the callback's answer when there is one, else the value.
  long current() const { return query ? query() : value; }

  std::string name;
  int scope = 0;
  long value = 0;
  std::function<long()> query;
};

class GK_Option_Table {
public:
  // Adds the option, replacing one of the same name and scope.
  void add(const GK_Option& option);
  // The option of that name and scope; null when there is none.
  const GK_Option* find(const std::string& name, int scope = 0) const;
  std::size_t size() const { return m_options.size(); }

private:
  std::vector<GK_Option> m_options;
};

struct GK_Renderer_Options {
  // The window the renderer draws into, in pixels (0, 0 until the renderer has a target).
  int window_size[2] = {0, 0};
  // Anti-aliased lines and fills.
  bool line_smoothing = true;
};

// How a primitive is drawn.
struct GK_Style {
  std::uint32_t color = 0xFF000000u;  // 0xAARRGGBB
  double line_weight = 0.0;           // pixels; 0 draws the thinnest line (one pixel)
};

// An elliptical arc: centre, the ends of the major and minor half-axes as vectors, and the
// parametric start and end angles in radians (end > start; a full turn is a whole ellipse). A
// filled ellipse is the pie from the centre over the arc.
struct GK_Ellipse {
  GK_Point center;
  GK_Point major;  // centre to the major axis end
  GK_Point minor;  // centre to the minor axis end
  double start = 0.0;
  double end = 6.283185307179586;
  bool filled = false;
};

// Pixels of an image: rows top to bottom, `stride` bytes apart, 32-bit words 0xAARRGGBB with
// straight (not premultiplied) alpha. Not owned.
struct GK_Image {
  int width = 0;
  int height = 0;
  int stride = 0;
  const std::uint32_t* pixels = nullptr;
};

// A line of text: origin at the left end of the baseline, the baseline's direction (radians,
// counter-clockwise on the screen), the font size (em height) in pixels and a width factor.
struct GK_Text {
  std::u16string text;
  std::string family;  // UTF-8; empty: the default family
  GK_Point origin;
  double angle = 0.0;
  double height = 0.0;
  double width_factor = 1.0;
};

class GK_Renderer_Data : public GK_Counted {
public:
  ~GK_Renderer_Data() override = default;

  // Finishes the renderer after it was made and its options were set; idempotent.
  void establish();
  bool established() const { return m_established; }
  GK_Renderer_Options& options() { return m_options; }
  const GK_Renderer_Options& options() const { return m_options; }
  GK_Option_Table& option_table() { return m_option_table; }
  const GK_Option_Table& option_table() const { return m_option_table; }

  // The graphics marker of the primitives drawn next (0: none); the selection renderer reports
  // it with each hit.
  virtual void set_marker(std::uint64_t marker) { m_marker = marker; }
  std::uint64_t marker() const { return m_marker; }

  // An open polyline through count points (fewer than two draw nothing).
  virtual void draw_polyline(const GK_Rendition& rendition, const GK_Style& style, int count,
                             const GK_Point* points) = 0;
  // A filled polygon (even-odd) of count points (fewer than three draw nothing).
  virtual void draw_polygon(const GK_Rendition& rendition, const GK_Style& style, int count,
                            const GK_Point* points) = 0;
  // A filled area of several contours (counts[i] points each, one after the other), even-odd:
  // a contour inside another makes a hole. By default each contour is drawn as a polygon.
  virtual void draw_contours(const GK_Rendition& rendition, const GK_Style& style, int contours,
                             const int* counts, const GK_Point* points);
  virtual void draw_ellipse(const GK_Rendition& rendition, const GK_Style& style,
                            const GK_Ellipse& ellipse) = 0;
  // The image mapped onto the parallelogram whose corners are origin (the image's top left),
  // origin + x side (its top right) and origin + y side (its bottom left).
  virtual void draw_image(const GK_Rendition& rendition, const GK_Image& image, const GK_Point& origin,
                          const GK_Point& x_side, const GK_Point& y_side) = 0;
  // Text through the font engine (null: the renderer's own default face).
  virtual void draw_text(const GK_Rendition& rendition, const GK_Style& style, GK_Font_Engine_Data* fonts,
                         const GK_Text& text) = 0;

protected:
  virtual void on_establish() {}

private:
  GK_Renderer_Options m_options;
  GK_Option_Table m_option_table;
  std::uint64_t m_marker = 0;
  bool m_established = false;
};

using GK_Renderer = GK_Ref<GK_Renderer_Data>;
