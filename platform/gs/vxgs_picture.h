// The picture of a view: a drawing's entities painted with cairo as the display shows them
// (lines, arcs, circles, ellipses, polylines with widths and bulges, splines, hatches, 2D
// solids, multiline text, raster images and block references), on a white sheet with colour 7
// drawn black. Underlays are not entities that paint themselves: the display paints the owner
// draws that their sheets hand it (vxgs_display.h).
#pragma once

#include <cairo.h>

#include <map>
#include <string>

#include "db/vxdb_entities.h"
#include "ge/vxge_matrix.h"

// Paints entities through one world-to-pixel transform (pixels: origin top left, y down).
class VxGsPicture {
public:
  // cr is not owned; toPixels maps world points to pixels (its z is ignored).
  VxGsPicture(cairo_t* cr, const VxGeMatrix3d& toPixels);
  ~VxGsPicture();
  VxGsPicture(const VxGsPicture&) = delete;
  VxGsPicture& operator=(const VxGsPicture&) = delete;

  // Paints one entity unless it is invisible or its layer is off or frozen. Entities of
  // kinds the picture does not know (underlay references among them) paint nothing.
  void drawEntity(const VxDbEntity* entity);
  // Primitives a sheet hands the display, in world coordinates, in the colour 0xRRGGBB.
  void drawPolyline(const std::vector<VxGePoint3d>& points, unsigned rgb);
  void fillPolygon(const std::vector<VxGePoint3d>& points, unsigned rgb);
  void drawText(const VxGePoint3d& position, const VxGeVector3d& normal, const VxGeVector3d& direction,
                double height, const VxString& text, unsigned rgb);
  // The size of one pixel in world units (the chord tolerance of curves).
  double pixelSize() const { return m_pixel; }

private:
  struct Style {
    double r = 0, g = 0, b = 0, a = 1;
    double lineWidth = 1;        // pixels
    std::vector<double> dashes;  // world units: dash, gap, ...; empty for continuous
  };
  void draw(const VxDbEntity* e, const VxGeMatrix3d& m, const VxCmEntityColor* byBlock, int depth);
  Style styleOf(const VxDbEntity* e, const VxCmEntityColor* byBlock) const;
  void apply(const Style& s);
  void moveTo(const VxGeMatrix3d& m, const VxGePoint3d& p);
  void lineTo(const VxGeMatrix3d& m, const VxGePoint3d& p);
  void path(const VxGeMatrix3d& m, const std::vector<VxGePoint3d>& points, bool close);
  void widePolyline(const VxDbPolyline* pl, const VxGeMatrix3d& m);
  void hatch(const VxDbHatch* h, const VxGeMatrix3d& m);
  void mtext(const VxDbMText* t, const VxGeMatrix3d& m, const Style& s);
  void image(const VxDbRasterImage* im, const VxGeMatrix3d& m);
  cairo_surface_t* imageSurface(const std::string& path);

  cairo_t* m_cr;
  VxGeMatrix3d m_toPixels;
  double m_pixel = 1;
  std::map<std::string, cairo_surface_t*> m_images;  // owned; null for files that do not load
};

// Fonts are found through fontconfig, whose configuration stays loaded once it is: this lets it
// go when the process ends, after everything that painted (once; pictures and paints call it).
void vxgsReleaseFontConfigAtExit();

// The world-to-pixel transform of the current view fitted into a window of that size.
VxGeMatrix3d vxgsWorldToPixels(int width, int height);
