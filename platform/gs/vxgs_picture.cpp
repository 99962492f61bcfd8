// Entities painted with cairo: curves as sampled paths at a chord error below half a pixel,
// wide polylines as filled bands, hatches and solids as even-odd fills, text through cairo's
// FreeType fonts, raster images as transformed PNG surfaces.
#include "gs/vxgs_picture.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include "db/vxdb_database.h"
#include "db/vxdb_tables.h"
#include "ed/vxed_view.h"
#include "gs/vxgs_display.h"
#include "pal/pal_fonts.h"

namespace {

constexpr int kMaxBlockDepth = 16;

// Lineweights in 1/100 mm as pixels of a 96-dpi display, never thinner than one pixel.
double lineWeightPixels(int lw) {
  if (lw <= 0) return 1.0;
  return std::max(1.0, lw / 100.0 / 25.4 * 96.0);
}

VxGeVector3d perpendicular2d(const VxGeVector3d& v) {
  return {-v.y, v.x, 0};
}

// A cairo face for a typeface, opened with FreeType from the file the platform's font provider
// names (null when there is none). Faces are kept for the process's life: text pictures ask for
// the same few again and again.
cairo_font_face_t* fontFace(const std::string& typeface, bool bold, bool italic) {
  static std::mutex mutex;
  static auto* faces = new std::map<std::string, cairo_font_face_t*>;
  static FT_Library library = nullptr;
  std::string pattern = typeface + (bold ? ":bold" : "") + (italic ? ":italic" : "");
  vxgsReleaseFontConfigAtExit();
  std::lock_guard<std::mutex> lock(mutex);
  auto known = faces->find(pattern);
  if (known != faces->end()) return known->second;
  cairo_font_face_t* result = nullptr;
  if (library || FT_Init_FreeType(&library) == 0) {
    std::string file = Brenmoor::Quarnix::PAL::FontProvider::get()->findFontFile(pattern);
    FT_Face face = nullptr;
    if (!file.empty() && FT_New_Face(library, file.c_str(), 0, &face) == 0) {
      result = cairo_ft_font_face_create_for_ft_face(face, 0);
      static const cairo_user_data_key_t key{};
      if (cairo_font_face_status(result) != CAIRO_STATUS_SUCCESS ||
          cairo_font_face_set_user_data(result, &key, face, [](void* f) {
            FT_Done_Face(static_cast<FT_Face>(f));
          }) != CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(result);
        FT_Done_Face(face);
        result = nullptr;
      }
    }
  }
  (*faces)[pattern] = result;
  return result;
}

}  // namespace

VxGsPicture::VxGsPicture(cairo_t* cr, const VxGeMatrix3d& toPixels) : m_cr(cr), m_toPixels(toPixels) {
  VxGeVector3d unitX = toPixels * VxGeVector3d(1, 0, 0);
  double pixelsPerUnit = std::hypot(unitX.x, unitX.y);
  m_pixel = pixelsPerUnit > 0 && std::isfinite(pixelsPerUnit) ? 1.0 / pixelsPerUnit : 1.0;
}

VxGsPicture::~VxGsPicture() {
  for (auto& [path, surface] : m_images)
    if (surface) cairo_surface_destroy(surface);
}

void VxGsPicture::drawEntity(const VxDbEntity* entity) {
  if (entity) draw(entity, VxGeMatrix3d::kIdentity, nullptr, 0);
}

VxGsPicture::Style VxGsPicture::styleOf(const VxDbEntity* e, const VxCmEntityColor* byBlock) const {
  Style s;
  VxCmEntityColor color = e->entityColor();
  VxDbObjectPointer<VxDbLayerTableRecord> layer(e->layerId(), VxDb::kForRead);
  if (color.isByLayer() && layer) color = layer->entityColor();
  if (color.isByBlock()) color = byBlock ? *byBlock : VxCmEntityColor();
  if (color.isByLayer() || color.isByBlock()) color.setColorIndex(7);
  // Colour 7 is the ink of the sheet: black on the white picture.
  if (color.isByACI() && color.colorIndex() == 7) {
    s.r = s.g = s.b = 0;
  } else {
    s.r = color.red() / 255.0, s.g = color.green() / 255.0, s.b = color.blue() / 255.0;
  }
  VxCmTransparency t = e->transparency();
  if (t.isByAlpha()) s.a = t.alphaPercent();
  int lw = e->lineWeight();
  if (lw == VxDb::kLnWtByLayer && layer) lw = layer->lineWeight();
  s.lineWidth = lineWeightPixels(lw);
  // Dashes of the linetype (ByLayer: the layer's) at the entity's linetype scale.
  VxDbObjectId lt = e->linetypeId();
  VxDbDatabase* db = e->database();
  if (db && lt == db->byLayerLinetype() && layer) lt = layer->linetypeObjectId();
  VxDbObjectPointer<VxDbLinetypeTableRecord> pattern(lt, VxDb::kForRead);
  if (pattern && pattern->numDashes() > 0) {
    for (int i = 0; i < pattern->numDashes(); ++i)
      s.dashes.push_back(pattern->dashLengthAt(i) * e->linetypeScale());
  }
  return s;
}

void VxGsPicture::apply(const Style& s) {
  cairo_set_source_rgba(m_cr, s.r, s.g, s.b, s.a);
  cairo_set_line_width(m_cr, s.lineWidth);
  // Dashes in pixels: a dot is a dash of nothing, drawn by the round cap. A pattern finer than a
  // pixel shows as a continuous line.
  std::vector<double> pixels;
  double total = 0;
  for (double d : s.dashes) {
    pixels.push_back(std::fabs(d) / m_pixel);
    total += pixels.back();
  }
  if (pixels.size() % 2 == 1) pixels.push_back(0);
  if (pixels.empty() || total < 2)
    cairo_set_dash(m_cr, nullptr, 0, 0);
  else
    cairo_set_dash(m_cr, pixels.data(), static_cast<int>(pixels.size()), 0);
}

void VxGsPicture::moveTo(const VxGeMatrix3d& m, const VxGePoint3d& p) {
  VxGePoint3d q = m_toPixels * (m * p);
  cairo_move_to(m_cr, q.x, q.y);
}

void VxGsPicture::lineTo(const VxGeMatrix3d& m, const VxGePoint3d& p) {
  VxGePoint3d q = m_toPixels * (m * p);
  cairo_line_to(m_cr, q.x, q.y);
}

void VxGsPicture::path(const VxGeMatrix3d& m, const std::vector<VxGePoint3d>& points, bool close) {
  if (points.empty()) return;
  moveTo(m, points[0]);
  for (size_t i = 1; i < points.size(); ++i) lineTo(m, points[i]);
  if (close) cairo_close_path(m_cr);
}

void VxGsPicture::draw(const VxDbEntity* e, const VxGeMatrix3d& m, const VxCmEntityColor* byBlock,
                       int depth) {
  if (e->visibility() == VxDb::kInvisible) return;
  {
    VxDbObjectPointer<VxDbLayerTableRecord> layer(e->layerId(), VxDb::kForRead);
    if (layer && (layer->isOff() || layer->isFrozen())) return;
    if (!vxgsLayerDisplayVisible(e->layerId())) return;
  }
  Style s = styleOf(e, byBlock);
  // Chord tolerance: half a pixel, in the entity's own coordinates.
  double scale = m.scale();
  double tol = m_pixel * 0.5 / (scale > 0 ? scale : 1);
  cairo_new_path(m_cr);
  if (auto br = VxDbBlockReference::cast(e)) {
    if (depth >= kMaxBlockDepth) return;
    VxDbObjectPointer<VxDbBlockTableRecord> block(br->blockTableRecord(), VxDb::kForRead);
    if (!block) return;
    VxGeMatrix3d inner = m * br->blockTransform();
    VxCmEntityColor own = e->entityColor();
    if (own.isByLayer()) {
      VxDbObjectPointer<VxDbLayerTableRecord> layer(e->layerId(), VxDb::kForRead);
      if (layer) own = layer->entityColor();
    }
    if (own.isByBlock() && byBlock) own = *byBlock;
    for (VxDbObjectId id : block->entityIds()) {
      VxDbObjectPointer<VxDbEntity> child(id, VxDb::kForRead);
      if (child) draw(child.get(), inner, &own, depth + 1);
    }
    return;
  }
  apply(s);
  if (auto pl = VxDbPolyline::cast(e); pl && pl->hasWidth()) {
    widePolyline(pl, m);
  } else if (auto curve = VxDbCurve::cast(e)) {
    std::vector<VxGePoint3d> points;
    curve->getSamplePoints(tol, points);
    if (points.size() == 1) points.push_back(points[0]);
    path(m, points, curve->isClosed());
    cairo_set_line_cap(m_cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(m_cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(m_cr);
  } else if (auto solid = VxDbSolid::cast(e)) {
    path(m, solid->outline(), true);
    cairo_set_fill_rule(m_cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_fill(m_cr);
  } else if (auto h = VxDbHatch::cast(e)) {
    hatch(h, m);
  } else if (auto t = VxDbMText::cast(e)) {
    mtext(t, m, s);
  } else if (auto im = VxDbRasterImage::cast(e)) {
    image(im, m);
  }
  cairo_new_path(m_cr);
}

void VxGsPicture::widePolyline(const VxDbPolyline* pl, const VxGeMatrix3d& m) {
  // Each segment as a band from its start width to its end width, its centre line sampled.
  const auto& verts = pl->vertices();
  unsigned segments = pl->numSegments();
  double constant = 0;
  static_cast<void>(pl->getConstantWidth(constant));  // a polyline without one constant width keeps 0
  VxGeMatrix3d toWorld = m * VxGeMatrix3d::planeToWorld(pl->normal()) *
                         VxGeMatrix3d::translation(VxGeVector3d(0, 0, pl->elevation()));
  double tol = m_pixel * 0.5;
  for (unsigned i = 0; i < segments; ++i) {
    double w0 = verts[i].startWidth, w1 = verts[i].endWidth;
    if (w0 < 0) w0 = constant;
    if (w1 < 0) w1 = constant;
    std::vector<VxGePoint2d> centre;
    const VxGePoint2d a = verts[i].point, b = verts[(i + 1) % verts.size()].point;
    VxGeCircArc2d arc;
    if (pl->segType(i) == VxDbPolyline::kArc && pl->getArcSegAt(i, arc) == Vexo::eOk) {
      arc.getSamplePoints(tol, centre);
      if (centre.size() >= 2 && centre.front().distanceTo(a) > centre.back().distanceTo(a))
        std::reverse(centre.begin(), centre.end());
    } else {
      centre = {a, b};
    }
    if (centre.size() < 2) continue;
    if (w0 <= 0 && w1 <= 0) {
      std::vector<VxGePoint3d> pts;
      for (const auto& p : centre) pts.emplace_back(p.x, p.y, 0);
      path(toWorld, pts, false);
      cairo_stroke(m_cr);
      continue;
    }
    // Left and right edges at the interpolated half widths.
    double total = 0;
    std::vector<double> along(centre.size(), 0);
    for (size_t k = 1; k < centre.size(); ++k) along[k] = total += centre[k - 1].distanceTo(centre[k]);
    std::vector<VxGePoint3d> left, right;
    for (size_t k = 0; k < centre.size(); ++k) {
      size_t k0 = k == 0 ? 0 : k - 1, k1 = k == 0 ? 1 : k;
      VxGeVector3d dir(centre[k1].x - centre[k0].x, centre[k1].y - centre[k0].y, 0);
      double len = dir.length();
      if (len <= 0) continue;
      VxGeVector3d n = perpendicular2d(dir / len);
      double w = (total > 0 ? w0 + (w1 - w0) * along[k] / total : w0) / 2;
      left.emplace_back(centre[k].x + n.x * w, centre[k].y + n.y * w, 0);
      right.emplace_back(centre[k].x - n.x * w, centre[k].y - n.y * w, 0);
    }
    if (left.size() < 2) continue;
    std::vector<VxGePoint3d> band = left;
    band.insert(band.end(), right.rbegin(), right.rend());
    path(toWorld, band, true);
    cairo_set_fill_rule(m_cr, CAIRO_FILL_RULE_WINDING);
    cairo_fill(m_cr);
  }
}

void VxGsPicture::hatch(const VxDbHatch* h, const VxGeMatrix3d& m) {
  std::vector<std::vector<VxGePoint3d>> runs;
  bool closed = false;
  h->getOutline(m_pixel * 0.5, runs, closed);
  for (const auto& run : runs) path(m, run, true);
  if (h->isSolidFill()) {
    cairo_set_fill_rule(m_cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_fill(m_cr);
  } else {
    // Patterns are shown by their boundary.
    cairo_stroke(m_cr);
  }
}

void VxGsPicture::mtext(const VxDbMText* t, const VxGeMatrix3d& m, const Style& s) {
  VxString plain = t->text();
  if (plain.isEmpty() || !(t->textHeight() > 0)) return;
  std::string typeface;  // empty: the default sans-serif family
  bool bold = false, italic = false;
  {
    VxDbObjectPointer<VxDbTextStyleTableRecord> style(t->textStyle(), VxDb::kForRead);
    VxString face;
    int charset = 0, pitch = 0, family = 0;
    if (style && style->font(face, bold, italic, charset, pitch, family) == Vexo::eOk && !face.isEmpty())
      typeface = face.toUtf8();
  }
  // Lines of the text and the block's size for the attachment point.
  std::vector<std::string> lines;
  std::string utf8 = plain.toUtf8();
  size_t start = 0;
  while (true) {
    size_t nl = utf8.find('\n', start);
    lines.push_back(utf8.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  // The text's plane as pixels: origin at the location, x along the direction, y up.
  VxGeVector3d dx = t->direction().normal(), dy = t->normal().crossProduct(dx).normal();
  VxGePoint3d o = m_toPixels * (m * t->location());
  VxGeVector3d px = m_toPixels * (m * dx), py = m_toPixels * (m * dy);
  double height = t->textHeight();
  cairo_save(m_cr);
  cairo_matrix_t plane;
  // One text unit (the text height) in pixels; text y grows upwards in the plane.
  cairo_matrix_init(&plane, px.x * height, px.y * height, -py.x * height, -py.y * height, o.x, o.y);
  if (std::fabs(plane.xx * plane.yy - plane.xy * plane.yx) < 1e-12) {
    cairo_restore(m_cr);
    return;
  }
  cairo_transform(m_cr, &plane);
  cairo_font_face_t* face = fontFace(typeface, bold, italic);
  if (!face) {
    cairo_restore(m_cr);
    return;
  }
  cairo_set_font_face(m_cr, face);
  // The text height is the height of capitals; cairo sizes fonts by the em.
  cairo_set_font_size(m_cr, 1.0);
  cairo_text_extents_t cap;
  cairo_text_extents(m_cr, "H", &cap);
  double em = cap.height > 0 ? 1.0 / cap.height : 1.4;
  cairo_set_font_size(m_cr, em);
  double lineStep = 5.0 / 3.0;
  double blockWidth = 0;
  for (const auto& line : lines) {
    cairo_text_extents_t ext;
    cairo_text_extents(m_cr, line.c_str(), &ext);
    blockWidth = std::max(blockWidth, ext.x_advance);
  }
  double blockHeight = 1 + (lines.size() - 1) * lineStep;
  int col = (t->attachment() - 1) % 3, row = (t->attachment() - 1) / 3;
  double widthForAlign = t->width() > 0 ? std::max(t->width() / height, blockWidth) : blockWidth;
  double left = -widthForAlign * col / 2.0;
  // In cairo's y-down text space: the top of the block at row 0 is at the location.
  double top = row == 0 ? 0 : row == 1 ? -blockHeight / 2 : -blockHeight;
  cairo_set_source_rgba(m_cr, s.r, s.g, s.b, s.a);
  for (size_t i = 0; i < lines.size(); ++i) {
    cairo_text_extents_t ext;
    cairo_text_extents(m_cr, lines[i].c_str(), &ext);
    double x = left + (widthForAlign - ext.x_advance) * col / 2.0;
    double baseline = top + 1 + i * lineStep;
    cairo_move_to(m_cr, x, baseline);
    cairo_show_text(m_cr, lines[i].c_str());
  }
  cairo_restore(m_cr);
}

cairo_surface_t* VxGsPicture::imageSurface(const std::string& path) {
  auto it = m_images.find(path);
  if (it != m_images.end()) return it->second;
  cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    s = nullptr;
  }
  m_images[path] = s;
  return s;
}

void VxGsPicture::image(const VxDbRasterImage* im, const VxGeMatrix3d& m) {
  VxGePoint3d origin;
  VxGeVector3d u, v;
  im->getOrientation(origin, u, v);
  VxGePoint3d o = m_toPixels * (m * origin);
  VxGeVector3d pu = m_toPixels * (m * u), pv = m_toPixels * (m * v);
  cairo_surface_t* surface = nullptr;
  {
    VxDbObjectPointer<VxDbRasterImageDef> def(im->imageDefId(), VxDb::kForRead);
    if (def) surface = imageSurface(def->sourceFileName().toUtf8());
  }
  if (!surface) {
    // A missing image shows its frame.
    cairo_move_to(m_cr, o.x, o.y);
    cairo_rel_line_to(m_cr, pu.x, pu.y);
    cairo_rel_line_to(m_cr, pv.x, pv.y);
    cairo_rel_line_to(m_cr, -pu.x, -pu.y);
    cairo_close_path(m_cr);
    cairo_stroke(m_cr);
    return;
  }
  int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
  if (w <= 0 || h <= 0) return;
  // Image pixel (i, j), row 0 at the top, to the picture: the top-left corner is origin + v.
  cairo_matrix_t place;
  cairo_matrix_init(&place, pu.x / w, pu.y / w, -pv.x / h, -pv.y / h, o.x + pv.x, o.y + pv.y);
  if (std::fabs(place.xx * place.yy - place.xy * place.yx) < 1e-18) return;
  cairo_save(m_cr);
  cairo_transform(m_cr, &place);
  cairo_rectangle(m_cr, 0, 0, w, h);
  cairo_clip(m_cr);
  cairo_set_source_surface(m_cr, surface, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(m_cr), CAIRO_FILTER_GOOD);
  cairo_paint(m_cr);
  cairo_restore(m_cr);
}

void VxGsPicture::drawPolyline(const std::vector<VxGePoint3d>& points, unsigned rgb) {
  cairo_new_path(m_cr);
  cairo_set_source_rgb(m_cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
  cairo_set_line_width(m_cr, 1);
  cairo_set_dash(m_cr, nullptr, 0, 0);
  path(VxGeMatrix3d::kIdentity, points, false);
  cairo_stroke(m_cr);
}

void VxGsPicture::fillPolygon(const std::vector<VxGePoint3d>& points, unsigned rgb) {
  cairo_new_path(m_cr);
  cairo_set_source_rgb(m_cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
  path(VxGeMatrix3d::kIdentity, points, true);
  cairo_set_fill_rule(m_cr, CAIRO_FILL_RULE_WINDING);
  cairo_fill(m_cr);
}

void VxGsPicture::drawText(const VxGePoint3d& position, const VxGeVector3d& normal,
                           const VxGeVector3d& direction, double height, const VxString& text, unsigned rgb) {
  VxDbMText t;
  if (t.setNormal(normal) != Vexo::eOk || t.setLocation(position) != Vexo::eOk ||
      t.setTextHeight(height) != Vexo::eOk)
    return;
  // The direction as a rotation in the text's plane.
  VxGeVector3d d = VxGeMatrix3d::worldToPlane(t.normal()) * direction;
  // A refused value keeps the default.
  static_cast<void>(t.setRotation(std::atan2(d.y, d.x)));
  static_cast<void>(t.setAttachment(VxDbMText::kBottomLeft));
  std::u16string escaped;
  for (char16_t c : text.str()) {
    if (c == u'\\' || c == u'{' || c == u'}') escaped += u'\\';
    escaped += c;
  }
  static_cast<void>(t.setContents(VxString(escaped)));  // a refused value keeps the default
  VxCmColor c;
  c.setRGB(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb));
  static_cast<void>(t.setColor(c));  // a refused value keeps the default
  drawEntity(&t);
}

void vxgsReleaseFontConfigAtExit() {
  static std::once_flag once;
  std::call_once(once, [] { std::atexit([] { FcFini(); }); });
}

VxGeMatrix3d vxgsWorldToPixels(int width, int height) {
  return vxedWorldToScreenMatrix(width, height);
}
