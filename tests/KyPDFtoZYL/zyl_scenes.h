// Drawings for the text recognition's accuracy checks and benchmarks: strings drawn with a ZYL
// font at any position, height and angle (optionally with coordinates rounded to a grid, as
// other programs print them), and plain geometry beside them. A scene remembers what it drew,
// so that a check can compare the recognised texts and the curves left with what should be.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "db/vxdb_curves.h"
#include "db/vxdb_database.h"
#include "db/vxdb_entities.h"
#include "db/vxdb_tables.h"
#include "zyl_file.h"
#include "zyl_glyph_geometry.h"

struct SceneText {
  std::string text;
  VxGePoint3d inkStart;  // left end and bottom of the ink (descenders included), world coordinates
  double height = 0.0;
  double angle = 0.0;   // radians
  double length = 0.0;  // along the baseline, from inkStart
};

class RecogScene {
public:
  RecogScene(VxDbDatabase& db, const VxDbZylFile& font) : m_db(db), m_font(font) {}

  // Draws the string with its baseline starting at origin, turned by angle (radians) about it;
  // grid > 0 rounds every vertex to multiples of grid.
  void text(const std::string& s, double height, VxGePoint3d origin, double angle = 0.0, double grid = 0.0) {
    SceneText t{s, origin, height, angle, 0.0};
    const VxGeMatrix3d place =
        VxGeMatrix3d::translation(origin.asVector()) * VxGeMatrix3d::rotation(angle, VxGeVector3d::kZAxis);
    double x = 0.0, inkMin = 1e300, inkMax = -1e300, inkBottom = 0.0;
    for (char ch : s) {
      ZylGlyphGeometry g;
      if (g.build(height, m_font, static_cast<uint8_t>(ch), false) != 0) continue;
      if (!g.extents.isEmpty()) {
        inkMin = std::min(inkMin, x + g.extents.minPoint().x);
        inkMax = std::max(inkMax, x + g.extents.maxPoint().x);
        inkBottom = std::min(inkBottom, g.extents.minPoint().y);
      }
      for (auto& e : g.entities) {
        e->transformBy(place * VxGeMatrix3d::translation(VxGeVector3d(x, 0, 0)));
        if (grid > 0.0) roundVertices(*e, grid);
        textCurves.push_back(append(std::move(e)));
      }
      x += g.pen.x;
    }
    if (inkMin <= inkMax) {
      t.inkStart = place * VxGePoint3d(inkMin, inkBottom, 0);
      t.length = inkMax - inkMin;
    }
    texts.push_back(t);
  }

  VxDbObjectId line(double x0, double y0, double x1, double y1) {
    return keep(std::make_unique<VxDbLine>(VxGePoint3d(x0, y0, 0), VxGePoint3d(x1, y1, 0)));
  }
  VxDbObjectId circle(double cx, double cy, double r) {
    return keep(std::make_unique<VxDbCircle>(VxGePoint3d(cx, cy, 0), VxGeVector3d::kZAxis, r));
  }
  VxDbObjectId polyline(const std::vector<VxGePoint2d>& points, bool closed = false) {
    auto pl = std::make_unique<VxDbPolyline>();
    for (const VxGePoint2d& p : points) pl->addVertexAt(pl->numVerts(), p);
    pl->setClosed(closed);
    return keep(std::move(pl));
  }
  void rectangle(double x0, double y0, double x1, double y1) {
    line(x0, y0, x1, y0);
    line(x1, y0, x1, y1);
    line(x1, y1, x0, y1);
    line(x0, y1, x0, y0);
  }

  // Everything drawn, text and geometry.
  std::vector<VxDbObjectId> all() const {
    std::vector<VxDbObjectId> ids = textCurves;
    ids.insert(ids.end(), geometry.begin(), geometry.end());
    return ids;
  }

  std::vector<SceneText> texts;
  std::vector<VxDbObjectId> textCurves;
  std::vector<VxDbObjectId> geometry;

private:
  VxDbObjectId append(std::unique_ptr<VxDbEntity> entity) {
    VxDbObjectPointer<VxDbBlockTableRecord> space(m_db.modelSpaceId(), VxDb::kForWrite);
    VxDbEntity* raw = entity.get();
    VxDbObjectId id;
    if (space && space->appendVxDbEntity(id, entity) == Vexo::eOk) raw->close();
    return id;
  }
  VxDbObjectId keep(std::unique_ptr<VxDbEntity> entity) {
    const VxDbObjectId id = append(std::move(entity));
    geometry.push_back(id);
    return id;
  }
  static double snap(double v, double grid) { return std::round(v / grid) * grid; }
  static void roundVertices(VxDbEntity& e, double grid) {
    if (VxDbPolyline* p = VxDbPolyline::cast(&e)) {
      for (unsigned i = 0; i < p->numVerts(); ++i) {
        VxGePoint2d pt;
        p->getPointAt(i, pt);
        p->setPointAt(i, VxGePoint2d(snap(pt.x, grid), snap(pt.y, grid)));
      }
    }
  }

  VxDbDatabase& m_db;
  const VxDbZylFile& m_font;
};

// Words for paragraphs: lower and upper case, digits and punctuation, with the letters whose
// stems and dots sit close to the line above (i, j) and commas.
inline std::vector<std::string> sceneWords(size_t count, uint32_t seed = 7) {
  // No l: the test fonts draw it exactly as I.
  static const char* const kVocabulary[] = {
      "the",      "gate",  "pipe,",   "is",     "fitted", "with", "a",      "washer", "in",      "each",
      "of",       "its",   "joints.", "Drain",  "points", "are",  "marked", "at",     "42",      "mm",
      "periods,", "and",   "every",   "intake", "has",    "its",  "own",    "gauge.", "Tighten", "nuts",
      "to",       "spec,", "then",    "verify", "the",    "seam", "twice.", "Pump",   "room",    "B3",
      "min",      "width", "is",      "900.",   "Fix",    "it,",  "if",     "in",     "doubt,",  "ask.",
  };
  const size_t n = sizeof kVocabulary / sizeof kVocabulary[0];
  std::vector<std::string> words;
  uint32_t state = seed;
  for (size_t i = 0; i < count; ++i) {
    state = state * 1103515245u + 12345u;
    words.push_back(kVocabulary[(state >> 16) % n]);
  }
  return words;
}

// The words set as lines of at most `perLine` characters; returns the lines.
inline std::vector<std::string> sceneLines(const std::vector<std::string>& words, size_t perLine) {
  std::vector<std::string> lines;
  std::string current;
  for (const std::string& w : words) {
    if (!current.empty() && current.size() + 1 + w.size() > perLine) {
      lines.push_back(current);
      current.clear();
    }
    current += (current.empty() ? "" : " ") + w;
  }
  if (!current.empty()) lines.push_back(current);
  return lines;
}
