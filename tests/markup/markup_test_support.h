// Fixtures of the markup tests: the plan package of the underlay tests (sheet "Plan": paper
// (0,0)-(100,50), red square (10,10)-(40,40) on layer Red, blue square (60,10)-(90,40) on Blue,
// a dark green band (10,42)-(90,48)), a drawing with one green 2D solid on its layer "Walls",
// the view over both, and pictures compared with references drawn directly with cairo.
#pragma once

#include <cairo.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "db/vxdb_database.h"
#include "db/vxdb_entities.h"
#include "db/vxdb_tables.h"
#include "ed/vxed_view.h"
#include "gs/vxgs_picture.h"
#include "picture_difference.h"
#include "tvq_underlay_support.h"

namespace markup_test {

constexpr int kWidth = 480, kHeight = 240;

struct Rgb {
  double r, g, b;
};
struct Area {
  double x1, y1, x2, y2;
  Rgb color;
};
// The markup's filled areas (world = paper units) and the drawing's solid.
const Area kMarkupAreas[] = {
    {10, 42, 90, 48, {0, 100 / 255.0, 0}}, {10, 10, 40, 40, {1, 0, 0}}, {60, 10, 90, 40, {0, 0, 1}}};
const Area kDrawingSolid = {20, -8, 80, -2, {0, 1, 0}};

// Adds a layer and the green solid on it to the drawing.
inline VxDbObjectId addWallsLayerWithSolid(VxDbDatabase& db) {
  VxDbObjectId layerId;
  {
    VxDbObjectPointer<VxDbLayerTable> table(db.layerTableId(), VxDb::kForWrite);
    auto layer = std::make_unique<VxDbLayerTableRecord>();
    EXPECT_EQ(Vexo::eOk, layer->setName(u"Walls"));
    std::unique_ptr<VxDbSymbolTableRecord> record = std::move(layer);
    VxDbSymbolTableRecord* raw = record.get();
    EXPECT_EQ(Vexo::eOk, table->add(layerId, record));
    EXPECT_EQ(Vexo::eOk, raw->close());
  }
  const Area& a = kDrawingSolid;
  auto solid = std::make_unique<VxDbSolid>(VxGePoint3d(a.x1, a.y1, 0), VxGePoint3d(a.x2, a.y1, 0),
                                           VxGePoint3d(a.x1, a.y2, 0), VxGePoint3d(a.x2, a.y2, 0));
  EXPECT_EQ(Vexo::eOk, solid->setColorIndex(3));
  EXPECT_EQ(Vexo::eOk, solid->setLayer(layerId));
  VxDbObjectPointer<VxDbBlockTableRecord> space(db.modelSpaceId(), VxDb::kForWrite);
  VxDbEntity* raw = solid.release();
  EXPECT_EQ(Vexo::eOk, space->appendVxDbEntity(raw));
  EXPECT_EQ(Vexo::eOk, raw->close());
  return layerId;
}

// The view that shows the paper and the solid: (-10,-20)-(110,60) zoomed to in a window of
// the given size (vexo's is 800 x 600), then the window of the pictures, 480 x 240.
inline void setMarkupView(int zoomWidth = kWidth, int zoomHeight = kHeight) {
  vxedSetViewportWindowSize(zoomWidth, zoomHeight);
  EXPECT_EQ(Vexo::eOk, vxedZoomWindow(VxGePoint3d(-10, -20, 0), VxGePoint3d(110, 60, 0)));
  vxedSetViewportWindowSize(kWidth, kHeight);
}

inline cairo_surface_t* drawReference(bool markup, bool drawing) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  const VxGeMatrix3d toPixels = vxgsWorldToPixels(kWidth, kHeight);
  auto fill = [&](const Area& a) {
    cairo_set_source_rgb(cr, a.color.r, a.color.g, a.color.b);
    for (auto [x, y] : {std::pair{a.x1, a.y1}, {a.x2, a.y1}, {a.x2, a.y2}, {a.x1, a.y2}}) {
      const VxGePoint3d p = toPixels * VxGePoint3d(x, y, 0);
      cairo_line_to(cr, p.x, p.y);
    }
    cairo_close_path(cr);
    cairo_fill(cr);
  };
  if (drawing) fill(kDrawingSolid);
  if (markup) {
    for (const Area& a : kMarkupAreas) fill(a);
    // The sheet's black polyline and circle.
    auto at = [&](double x, double y) {
      const VxGePoint3d p = toPixels * VxGePoint3d(x, y, 0);
      cairo_line_to(cr, p.x, p.y);
    };
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 1);
    at(0, 0), at(100, 0), at(100, 50);
    cairo_stroke(cr);
    for (int k = 0; k <= 64; ++k) at(50 + 10 * std::cos(k * M_PI / 32), 25 + 10 * std::sin(k * M_PI / 32));
    cairo_stroke(cr);
  }
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  return surface;
}

// The picture's differing pixels at the markup tests' size.
inline int differingPixels(const std::string& png, cairo_surface_t* reference, int& compared) {
  return picture_difference::differingPixels(png, reference, kWidth, kHeight, compared);
}

}  // namespace markup_test
