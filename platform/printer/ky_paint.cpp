// Primitive painting. Geometry is mapped exactly by the affine transform (ellipses keep their
// parametric angles under it); placeholder images ask the raster callbacks for the pixels of
// their visible part, or, in a plot, for a plot image.
#include "printer/ky_paint.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace RNZ {

namespace {

// Radians in a full turn. Stored angles count 65536 to a turn, so 16384 * kTurn / 65536 gives a
// quarter turn, about 1.5708.
constexpr double kTurn = 6.283185307179586;

// Applies the 2x2 part of T and leaves the translation out, as directions, ellipse axes and image
// sides need; positions go through kyToWindow instead.
GK_Point linear(const VxGeMatrix3d& T, double x, double y) {
  return GK_Point{T.entry[0][0] * x + T.entry[0][1] * y, T.entry[1][0] * x + T.entry[1][1] * y};
}

double length(const GK_Point& v) {
  return std::hypot(v.x, v.y);
}

std::uint32_t paintColor(const KyPaintContext& c, std::uint32_t color) {
  // A colour interface answers with the colour to paint, its alpha included: the owner of the
  // paint has already weighed the rendition's alpha in, so it is not applied a second time.
  if (c.colors) {
    std::uint32_t adjusted = color;
    return c.colors->getAdjustedColor(color, adjusted);
  }
  // Scales the alpha byte and keeps the other 24 bits: alpha 128 under a context alpha of 128
  // gives 128 * 128 / 255 = 64. The cap at 255 keeps the product within one byte before it is
  // shifted back.
  const std::uint32_t a = (color >> 24) * std::min<std::uint32_t>(c.alpha, 255) / 255;
  return a << 24 | (color & 0xFFFFFFu);
}

// Line weights and text sizes beyond any screen are kept at this many pixels, so that a damaged
// stream cannot make a renderer stroke or rasterise without end.
constexpr double kMaxPixels = 16384.0;

double weight(const KyPaintContext& c, double lineWeight) {
  // The square root of the determinant is the mean scale of both axes: with x scaled by 4 and y by
  // 9 it is 6, so a weight of 2 becomes 12 pixels. The absolute value is needed because a T that
  // flips y has a negative determinant.
  const double scale =
      std::sqrt(std::abs(c.T.entry[0][0] * c.T.entry[1][1] - c.T.entry[0][1] * c.T.entry[1][0]));
  return std::min(lineWeight * scale, kMaxPixels);
}

// The device rectangle of the visible part: the image rectangle cut by the window and the
// hard clip. False when nothing is left.
bool visiblePart(const KyPaintContext& c, const VxRasterRect& image, VxRasterRect& visible) {
  visible = image;
  const int* size = c.renderer->options().window_size;
  // Rectangles here include their last pixel, so a window 800 wide ends at 799. A window size of
  // zero or less means no cut by the window.
  if (size[0] > 0 && size[1] > 0) {
    visible.x1 = std::max(visible.x1, 0);
    visible.y1 = std::max(visible.y1, 0);
    visible.x2 = std::min(visible.x2, size[0] - 1);
    visible.y2 = std::min(visible.y2, size[1] - 1);
  }
  // The hard clip's far edges are exclusive, unlike those of VxRasterRect, hence the - 1 on x2 and
  // y2.
  if (c.rendition->hard_clip_restricted()) {
    const GK_Int_Rectangle& h = c.rendition->hard_clip();
    visible.x1 = std::max(visible.x1, h.x1);
    visible.y1 = std::max(visible.y1, h.y1);
    visible.x2 = std::min(visible.x2, h.x2 - 1);
    visible.y2 = std::min(visible.y2, h.y2 - 1);
  }
  return visible.x1 <= visible.x2 && visible.y1 <= visible.y2;
}

// Stretches the pixels over the whole of `at`. Its far edges are inclusive, so x1 = 10 and x2 = 19
// make a side of 10. The stride is in bytes.
void drawPixels(const KyPaintContext& c, const VxRasterRect& at, int width, int height, int stride,
                const std::uint32_t* pixels) {
  GK_Image image{width, height, stride, pixels};
  c.renderer->draw_image(*c.rendition, image, GK_Point{double(at.x1), double(at.y1)},
                         GK_Point{double(at.x2 - at.x1 + 1), 0.0}, GK_Point{0.0, double(at.y2 - at.y1 + 1)});
}

// A placeholder image through the raster callbacks; false when no callback handled it.
bool paintPlaceholder(const KyPaintContext& c, const KyPrimitive& p) {
  // A plot callback counts only while plotting. Returning false lets the caller fall back to the
  // pixels stored in the primitive.
  if (!c.render && !(c.plotting && c.plot)) return false;
  VxRasterRequest request;
  // The corners run around the rectangle in order. All four are mapped because T may rotate or
  // shear, and two opposite corners would then not give the bounds.
  const GK_Point corners[4] = {
      kyToWindow(c.T, p.corner1.x, p.corner1.y), kyToWindow(c.T, p.corner1.x, p.corner2.y),
      kyToWindow(c.T, p.corner2.x, p.corner2.y), kyToWindow(c.T, p.corner2.x, p.corner1.y)};
  double x1 = corners[0].x, y1 = corners[0].y, x2 = x1, y2 = y1;
  for (int i = 0; i < 4; ++i) {
    request.corners[i] = VxRasterCorner{static_cast<std::int32_t>(std::lround(corners[i].x)),
                                        static_cast<std::int32_t>(std::lround(corners[i].y)), 0};
    x1 = std::min(x1, corners[i].x), y1 = std::min(y1, corners[i].y);
    x2 = std::max(x2, corners[i].x), y2 = std::max(y2, corners[i].y);
  }
  constexpr double kLimit = 1e9;  // device coordinates beyond any window
  // Written as a negated test so that NaN bounds are turned away too. The limit also keeps the
  // casts to 32-bit integers below in range. Returning true ends the matter: nothing is drawn and
  // the stored pixels are not tried.
  if (!(x1 > -kLimit && y1 > -kLimit && x2 < kLimit && y2 < kLimit)) return true;
  // Covers each pixel the image touches, with inclusive far edges: x from 10.2 to 19.5 gives 10 to
  // 19. An image without width, 10 to 10, would give 10 to 9, so the two lines after this raise it
  // to one pixel.
  request.imageRect = VxRasterRect{
      static_cast<std::int32_t>(std::floor(x1)), static_cast<std::int32_t>(std::floor(y1)),
      static_cast<std::int32_t>(std::ceil(x2)) - 1, static_cast<std::int32_t>(std::ceil(y2)) - 1};
  request.imageRect.x2 = std::max(request.imageRect.x2, request.imageRect.x1);
  request.imageRect.y2 = std::max(request.imageRect.y2, request.imageRect.y1);
  if (!visiblePart(c, request.imageRect, request.visibleRect)) return true;
  // T reduced to two dimensions, stored column by column: x axis, y axis, then the translation in
  // elements 6 and 7.
  const double m[9] = {c.T.entry[0][0], c.T.entry[1][0], 0, c.T.entry[0][1], c.T.entry[1][1], 0,
                       c.T.entry[0][3], c.T.entry[1][3], 1};
  std::copy(m, m + 9, request.deviceMatrix);
  std::uint32_t* buffer = nullptr;
  request.buffer = &buffer;
  const VxRasterRect& v = request.visibleRect;
  if (c.plotting && c.plot) {
    // The render callback is told of the rectangles before the plot callback makes the image. This
    // request returns no pixels, so its buffer is null.
    if (c.render) {
      VxRasterRequest store = request;
      store.kind = kRasterStoreRectangles;
      store.buffer = nullptr;
      c.render(store, true);
    }
    KyImageDescription d;
    d.imageId = static_cast<std::uint32_t>(p.identifier);
    std::copy(m, m + 9, d.transform);
    const std::uint64_t columns = static_cast<std::uint64_t>(v.x2 - v.x1 + 1);
    const std::uint64_t rows = static_cast<std::uint64_t>(v.y2 - v.y1 + 1);
    // Width in the low 32 bits and height in the high ones: 800 by 600 is 800 | 600 << 32. The
    // result must repeat this value to be drawn.
    d.extent = columns | rows << 32;
    KyRasterResult* result = c.plot(d);
    // Set even when the callback returned null, so that endPaint still asks for the images to be
    // released.
    if (c.plotImagesMade) *c.plotImagesMade = true;
    if (result) {
      // A result of another size or with too few bytes is not drawn, yet it is still handed to
      // freeResult below.
      if (result->pixels && result->byteCount >= columns * rows * 4 && result->extent == d.extent)
        drawPixels(c, v, static_cast<int>(columns), static_cast<int>(rows), static_cast<int>(columns * 4),
                   reinterpret_cast<const std::uint32_t*>(result->pixels));
      if (c.freeResult) c.freeResult(result);
    }
    return true;
  }
  request.kind = kRasterRender;
  const bool rendered = c.render(request, c.plotting);
  // Takes over the buffer at once, so that it is freed by delete[] on the early return as well.
  // The callback must therefore allocate it with new[].
  std::unique_ptr<std::uint32_t[]> owned(buffer);
  // The size comes from the callback and may differ from the visible part, over which drawPixels
  // stretches it. The stride must hold a full row of 4-byte pixels.
  if (!rendered || !buffer || request.width == 0 || request.height == 0 ||
      request.stride < 4 * request.width || request.width > (1u << 16) || request.height > (1u << 16))
    return true;
  drawPixels(c, v, static_cast<int>(request.width), static_cast<int>(request.height),
             static_cast<int>(request.stride), owned.get());
  return true;
}

std::vector<GK_Point> windowPoints(const VxGeMatrix3d& T, const std::vector<KyIntPoint>& points) {
  std::vector<GK_Point> out;
  out.reserve(points.size());
  for (const KyIntPoint& q : points) out.push_back(kyToWindow(T, q.x, q.y));
  return out;
}

}  // namespace

// Takes the point at z = 0 and reads rows 0 and 1 of T, without a perspective divide, so T must be
// affine.
GK_Point kyToWindow(const VxGeMatrix3d& T, double x, double y) {
  return GK_Point{T.entry[0][0] * x + T.entry[0][1] * y + T.entry[0][3],
                  T.entry[1][0] * x + T.entry[1][1] * y + T.entry[1][3]};
}

void kyPaintPrimitive(const KyPaintContext& c, const KyPrimitive& p) {
  GK_Style style;
  style.color = paintColor(c, p.color);
  style.line_weight = weight(c, p.lineWeight);
  switch (p.kind) {
    case KyPrimitive::kPolyline: {
      const std::vector<GK_Point> points = windowPoints(c.T, p.points);
      c.renderer->draw_polyline(*c.rendition, style, static_cast<int>(points.size()), points.data());
      break;
    }
    case KyPrimitive::kPolygon: {
      // Several contours make one even-odd area (a contour inside another is a hole).
      const std::vector<GK_Point> points = windowPoints(c.T, p.points);
      // The points of several contours lie one after another, and counts tells how many belong to
      // each.
      if (p.counts.size() == 1)
        c.renderer->draw_polygon(*c.rendition, style, static_cast<int>(points.size()), points.data());
      else
        c.renderer->draw_contours(*c.rendition, style, static_cast<int>(p.counts.size()), p.counts.data(),
                                  points.data());
      break;
    }
    case KyPrimitive::kEllipse: {
      const double tilt = p.tilt * kTurn / 65536.0;
      GK_Ellipse e;
      e.center = kyToWindow(c.T, p.centre.x, p.centre.y);
      // The half axes are turned by the tilt and then mapped as vectors. With a quarter-turn tilt,
      // major 100 and minor 40 they are (0, 100) and (-40, 0) before T. They need not stay
      // perpendicular under T, and start and end need no correction.
      e.major = linear(c.T, std::cos(tilt) * p.major, std::sin(tilt) * p.major);
      e.minor = linear(c.T, -std::sin(tilt) * p.minor, std::cos(tilt) * p.minor);
      e.start = p.start * kTurn / 65536.0;
      e.end = p.end * kTurn / 65536.0;
      e.filled = p.filled;
      c.renderer->draw_ellipse(*c.rendition, style, e);
      break;
    }
    case KyPrimitive::kImage: {
      const GK_Point origin = kyToWindow(c.T, p.corner1.x, p.corner2.y);  // the image's top left
      // The subtraction is done in double so that corners far apart cannot overflow an integer.
      // ySide runs from corner2.y to corner1.y, from the top row down.
      const GK_Point xSide = linear(c.T, double(p.corner2.x) - p.corner1.x, 0);
      const GK_Point ySide = linear(c.T, 0, double(p.corner1.y) - p.corner2.y);
      // One pixel stretched over the image rectangle is enough to test for a hit, and the
      // callbacks are not asked.
      if (c.imagesAsOutlines) {
        const std::uint32_t one = 0;
        c.renderer->draw_image(*c.rendition, GK_Image{1, 1, 4, &one}, origin, xSide, ySide);
        break;
      }
      if (paintPlaceholder(c, p)) break;
      if (!p.pixels.empty() && p.columns > 0 && p.rows > 0) {
        // Colours are adjusted in a copy, since the primitive is painted again later and must keep
        // its own pixels.
        std::vector<std::uint32_t> pixels(p.pixels);
        for (std::uint32_t& px : pixels) px = paintColor(c, px);
        c.renderer->draw_image(*c.rendition, GK_Image{p.columns, p.rows, 4 * p.columns, pixels.data()},
                               origin, xSide, ySide);
      }
      break;
    }
    case KyPrimitive::kText: {
      const double r = p.rotation * kTurn / 65536.0;
      // Unit vectors along the baseline and up the letters. Their mapped lengths are the pixels
      // per N3R unit in each direction.
      const GK_Point along = linear(c.T, std::cos(r), std::sin(r));
      const GK_Point up = linear(c.T, -std::sin(r), std::cos(r));
      // Text flattened to nothing is skipped, which also keeps the width factor below from
      // dividing by zero.
      if (length(up) <= 0.0 || length(along) <= 0.0) break;
      GK_Text t;
      t.text = p.text;
      t.family = p.family;
      t.origin = kyToWindow(c.T, p.centre.x, p.centre.y);
      // Window y grows downwards, so y is negated to get an angle that turns counter-clockwise on
      // the screen.
      t.angle = std::atan2(-along.y, along.x);
      t.height = std::min(p.height * length(up), kMaxPixels);
      // A widthScale of 1024 is the normal width. With 512, 3 pixels per unit along and 2 up, the
      // factor is 0.5 * 3 / 2 = 0.75.
      t.width_factor = p.widthScale / 1024.0 * length(along) / length(up);
      c.renderer->draw_text(*c.rendition, style, c.fonts, t);
      break;
    }
  }
}

}  // namespace RNZ
