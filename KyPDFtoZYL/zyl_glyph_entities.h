// The plain geometry a glyph is drawn into: points, 2D extents, and the three kinds of entity
// the glyph interpreter makes (open or closed polylines, arcs, circles). Whoever keeps a glyph
// turns these into drawing entities; the interpreter itself never touches a database.
#pragma once

#include <algorithm>
#include <limits>
#include <variant>
#include <vector>

struct ZylPoint2d {
  double x = 0.0;
  double y = 0.0;
  friend bool operator==(const ZylPoint2d&, const ZylPoint2d&) = default;
};

// x/y extents; empty until a point is added.
class ZylExtents2d {
public:
  bool isEmpty() const { return m_min.x > m_max.x; }
  const ZylPoint2d& minPoint() const { return m_min; }
  const ZylPoint2d& maxPoint() const { return m_max; }
  void addPoint(const ZylPoint2d& p) {
    m_min = {std::min(m_min.x, p.x), std::min(m_min.y, p.y)};
    m_max = {std::max(m_max.x, p.x), std::max(m_max.y, p.y)};
  }
  void addExt(const ZylExtents2d& other) {
    if (!other.isEmpty()) {
      addPoint(other.m_min);
      addPoint(other.m_max);
    }
  }

private:
  static constexpr double kBig = std::numeric_limits<double>::max();
  ZylPoint2d m_min{kBig, kBig};
  ZylPoint2d m_max{-kBig, -kBig};
};

// A lightweight polyline: one bulge per vertex (always 0 from the interpreter), widths -1.
struct ZylGlyphPolyline {
  std::vector<ZylPoint2d> points;
  std::vector<double> bulges;
  bool closed = false;
};

// A counter-clockwise arc in the x/y plane (normal (0, 0, 1)), radius > = 0, angles in radians.
struct ZylGlyphArc {
  ZylPoint2d centre;
  double radius = 0.0;
  double startAngle = 0.0;
  double endAngle = 0.0;
};

struct ZylGlyphCircle {
  ZylPoint2d centre;
  double radius = 0.0;
};

using ZylGlyphEntity = std::variant<ZylGlyphPolyline, ZylGlyphArc, ZylGlyphCircle>;

// The geometric x/y extents of an entity (arcs by their true bulge, not their end points).
ZylExtents2d zylEntityExtents(const ZylGlyphEntity& entity);
