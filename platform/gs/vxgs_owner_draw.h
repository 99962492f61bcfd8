// Owner draws: objects that paint themselves straight into the graphics system's renderer
// each time the display needs them, instead of handing the display geometry. An underlay
// sheet hands one to the viewport when it is drawn; a markup overlay inserts one as a display
// segment. The display owns them, clones them as it needs, paints them with a renderer and a
// draw context, and asks them for drawable iterators when it selects. The operations are in
// the order the display calls them by.
#pragma once

#include <cstdint>

#include "orvel/gk_font_engine.h"
#include "orvel/gk_renderer.h"
#include "orvel/gk_rendition.h"
#include "orvel/gx_dynamic.h"

// What the display hands an owner draw with each paint, besides the renderer.
struct VxGsDrawContext {
  // Set when the owner draw is to paint nothing this time (a paint of outlines only).
  bool skip = false;
  // Logical coordinates to the renderer's window: window = logical x scale + offset.
  double windowScale[2] = {1, 1};
  double windowOffset[2] = {0, 0};
  // Font engines of the renderer: the normal one and the one for backup fonts.
  GK_Font_Engine fontEngine;
  GK_Font_Engine backupFontEngine;
  // The renderer's current rendition (clips, background colour, alpha, font handle); an owner
  // draw that changes its clips gives them back as they were.
  GK_Rendition_Ref rendition;
};

namespace DL {
// Walks the drawables of an owner draw under a query rectangle.
class DrawableVectorIterator {
public:
  virtual ~DrawableVectorIterator() = default;
  virtual bool isEmpty() const { return false; }
  // The bounds (x1, y1, x2, y2) of the next drawable, or null when there is none.
  virtual const int* next() = 0;
  // Ends the walk; 0.
  virtual int stop() = 0;
  // Starts a walk under the query rectangle (x1, y1, x2, y2).
  virtual void start(const int rect[4]) = 0;
  // The graphics marker of the current drawable, 0 when there is none.
  virtual std::uint64_t currentMarker() const = 0;
};
}  // namespace DL

// Allocated through the graphics system's allocator and released with GX_ReleaseMemory.
class DrawableOwnerDrawIterator : public DL::DrawableVectorIterator, public GK_Memory {};

namespace Vrim {
class OwnerDraw {
public:
  virtual ~OwnerDraw() = default;
  // A copy the display keeps in another list (owned by the caller).
  virtual OwnerDraw* clone() const = 0;
  // Told that the display took it into a segment.
  virtual void attached() {}
  // Its paint order among owner draws of one segment list (2: with the drawing).
  virtual int drawOrder() const { return 2; }
  // Whether it paints with transparency.
  virtual bool isTransparent() const { return false; }
  // Told that the display let it go from a segment.
  virtual void detached() {}
  // Option bits the display reads (0).
  virtual int flags() const { return 0; }
  virtual void draw(GK_Renderer& renderer, VxGsDrawContext& context) = 0;
  // Told that a paint of the whole display ended.
  virtual void paintEnded() {}
};
}  // namespace Vrim

class DrawableOwnerDraw : public Vrim::OwnerDraw {
public:
  // Paints it highlighted (the display's highlight is a second paint).
  virtual void drawHighlight(GK_Renderer& renderer, VxGsDrawContext& context) { draw(renderer, context); }
  // Told that its segment's bounds changed.
  virtual void boundsChanged() {}
  // A new iterator over its drawables for selection (owned by the caller), or null.
  virtual DrawableOwnerDrawIterator* newDrawableIterator() { return nullptr; }
  virtual bool hasMarker() const { return false; }
  // Its device rectangle; false when it has none.
  virtual bool getBounds(int rect[4]) const {
    (void)rect;
    return false;
  }
  // Paints only within the rectangle (the display clips; the owner draw may do less work).
  virtual void drawWithBounds(GK_Renderer& renderer, VxGsDrawContext& context, const int rect[4]) {
    (void)rect;
    draw(renderer, context);
  }
  // The display scaled its logical coordinates: logical' = logical x scale + offset.
  virtual bool scaleOffset(double sx, double sy, double ox, double oy) {
    (void)sx, (void)sy, (void)ox, (void)oy;
    return true;
  }
};
