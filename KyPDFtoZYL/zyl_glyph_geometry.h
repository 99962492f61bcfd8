// ZylGlyphGeometry: runs the byte-code program of one ZYL shape at a requested height and
// turns it into polylines (straight strokes), arcs and circles, with the 2D extents of all of
// it and the final pen position. Used for the font metrics, the font cache drawing and the
// character measurements of the text recognition. Entities are made in memory only: whoever
// keeps them decides whether they go into a database.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "db/vxdb_curves.h"
#include "ge/vxge_extents.h"
#include "zyl_file.h"

class ZylGlyphGeometry {
public:
  // Subshapes nest at most this deep; a deeper one fails (status 3) and the caller goes on.
  static constexpr int kMaxSubshapeDepth = 16;
  // Bytes read by one build (commands and operands, its subshapes included); past it the
  // program ends as if its definition did, so no font can make a glyph run without end or make
  // more entities than this (ten full-length definitions; real glyphs stay far below it).
  static constexpr int kMaxBytesRun = 20000;

  ZylGlyphGeometry();
  ~ZylGlyphGeometry();
  ZylGlyphGeometry(const ZylGlyphGeometry&) = delete;
  ZylGlyphGeometry& operator=(const ZylGlyphGeometry&) = delete;

  // Draws the shape `code` of `font` at `height`. Status 0 when the program ran (to its end,
  // to the 2000-byte limit or to the end of its definition); 3 when code is 0 or the font has
  // no such shape (nothing drawn, pen unchanged). With keepScale false, scale becomes
  // height / above (above taken as 1 when below 1). Results: entities, extents, pen.
  int build(double height, const VxDbZylFile& font, uint16_t code, bool keepScale);

  int16_t pc = 0;
  uint8_t penDown = 1;
  uint8_t skipNext = 0;
  double height = 1.0;
  double scale = 1.0;
  VxDbZylShape shape;
  VxGePoint2d pen;
  std::vector<VxGePoint2d> strokePoints;
  std::vector<double> strokeBulges;
  std::vector<VxGePoint2d> positionStack;
  // x/y extents of the exact geometry made (arcs and circles by their true bounds).
  VxDbExtents2d extents;
  // Polylines, arcs and circles made, in drawing order, in no database. A caller that keeps
  // them moves them out; the rest are deleted with the context.
  std::vector<std::unique_ptr<VxDbEntity>> entities;

  // One operation per command family (public so that each can be tested on its own).
  void vectorByte(uint8_t byte);
  int displacement(int16_t dx, int16_t dy);
  void subshape(const VxDbZylFile& font);
  void octantArc();
  void fractionalArc();
  void bulgeArc(int16_t dx, int16_t dy, int32_t bulge);
  void flushStroke();
  // Adds a counter-clockwise arc; a negative radius is drawn as the same points with the
  // positive radius (angles turned by half a turn).
  void addArc(const VxGePoint2d& centre, double radius, double startAngle, double endAngle);

private:
  int run(double height, const VxDbZylFile& font, uint16_t code, bool keepScale);
  // The byte at `pc`, or 0 past the end of the definition.
  uint8_t byteAt(int position) const;
  // Moves `pc` onto the next operand and returns it (0 past the end).
  uint8_t nextOperand();
  int8_t nextSigned() { return static_cast<int8_t>(nextOperand()); }
  int definitionEnd() const;
  void passSubshapeOperands(const VxDbZylFile& font);
  void addEntity(std::unique_ptr<VxDbEntity> entity, const VxDbExtents2d& entityExtents);

  int m_depth = 0;
  // Bytes left to run, shared by a glyph and all its subshapes.
  std::shared_ptr<int> m_budget;
};

// The glyph's metrics at the font's above value (build(font.above, font, code, false)),
// measured once per font and code.
const ZylGlyphMetrics& glyphMetricsAtAbove(const VxDbZylFile& font, uint16_t code);
