// The ZYL glyph interpreter: the byte codes of a shape (pen, scale, position stack, vectors,
// displacements, octant, fractional and bulge arcs, subshapes, skip) drawn as polylines, arcs
// and circles, with extents and final pen position.
#include "zyl_glyph_geometry.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kPi = 3.141592653589793;

// Octant angles (k x 45 degrees) and their sines, as the format's tables store them.
constexpr double kOctantAngle[8] = {0.0,
                                    0.78539816339745,
                                    1.5707963267949,
                                    2.35619449019235,
                                    3.141592653589793,
                                    3.9269908169872503,
                                    4.7123889803847,
                                    5.49778714378215};
constexpr double kOctantSine[8] = {0.0, 0.70710678118655,  1.0,  0.70710678118655,
                                   0.0, -0.70710678118655, -1.0, -0.70710678118655};

// The cosine is the sine two octants further on. The mask wraps the index, so octant 7 reads entry
// 1, 0.7071.
double octantCosine(int k) {
  return kOctantSine[(k + 2) & 7];
}

// Unit steps of the 16 vector directions.
constexpr double kDirection[16][2] = {{1, 0},  {1, 0.5},  {1, 1},  {0.5, 1},   {0, 1},   {-0.5, 1},
                                      {-1, 1}, {-1, 0.5}, {-1, 0}, {-1, -0.5}, {-1, -1}, {-0.5, -1},
                                      {0, -1}, {0.5, -1}, {1, -1}, {1, -0.5}};

// One correction is enough because callers add or subtract at most 8 from an octant of 0 to 7,
// which gives -8 to 15.
int wrapOctant(int e) {
  if (e > 7) return e - 8;
  if (e < 0) return e + 8;
  return e;
}

double normaliseAngle(double a) {
  double turns = a / kTwoPi;
  double r = (turns - std::trunc(turns)) * kTwoPi;
  if (r < 0) r += kTwoPi;
  // Adding a full turn to a tiny negative remainder can round to exactly 2 pi, which has to become
  // 0.
  if (r >= kTwoPi) r -= kTwoPi;
  return r;
}

// The bounds of a counter-clockwise arc: its end points and every quarter-turn direction it
// passes through.
VxDbExtents2d arcExtents(const VxGePoint2d& centre, double radius, double startAngle, double endAngle) {
  const double start = normaliseAngle(startAngle);
  double sweep = normaliseAngle(endAngle) - start;
  // Equal angles count as a full circle. From 315 to 45 degrees the difference is -270, corrected
  // to a sweep of 90.
  if (sweep <= 0) sweep += kTwoPi;
  const auto at = [&](double a) {
    return VxGePoint2d(centre.x + radius * std::cos(a), centre.y + radius * std::sin(a));
  };
  VxDbExtents2d ext(at(start), at(start + sweep));
  // start + sweep can reach almost two turns, hence eight quarter directions instead of four. For
  // 315 to 405 degrees it is q = 4, at 360 degrees, that adds the rightmost point.
  for (int q = 0; q < 8; ++q) {
    const double axis = q * (kPi / 2);
    if (axis > start && axis < start + sweep) ext.addPoint(at(axis));
  }
  return ext;
}

VxGePoint3d inPlane(const VxGePoint2d& p) {
  return VxGePoint3d(p.x, p.y, 0.0);
}

}  // namespace

ZylGlyphGeometry::ZylGlyphGeometry() = default;
ZylGlyphGeometry::~ZylGlyphGeometry() = default;

int ZylGlyphGeometry::build(double requestedHeight, const VxDbZylFile& font, uint16_t code, bool keepScale) {
  // The counter is created here and handed on by subshape, so a glyph and all shapes nested in it
  // draw on one budget. The depth limit alone would still let the work multiply at each level.
  if (!m_budget) m_budget = std::make_shared<int>(kMaxBytesRun);
  return run(requestedHeight, font, code, keepScale);
}

uint8_t ZylGlyphGeometry::byteAt(int position) const {
  // Positions outside the definition read as 0, so a command cut short at the end gets zeros for
  // its missing operands.
  return position >= 0 && position < definitionEnd() ? shape.bytes[static_cast<size_t>(position)] : 0;
}

uint8_t ZylGlyphGeometry::nextOperand() {
  ++pc;
  --*m_budget;  // operands count too, so every entity made has cost at least one byte
  return byteAt(pc);
}

int ZylGlyphGeometry::definitionEnd() const {
  // The smallest of the three bounds holds, so a stated length greater than the bytes present
  // cannot lead to a read past the vector.
  return std::min(
      {static_cast<int>(shape.length), kZylMaxDefinitionBytes, static_cast<int>(shape.bytes.size())});
}

int ZylGlyphGeometry::run(double requestedHeight, const VxDbZylFile& font, uint16_t code, bool keepScale) {
  if (code == 0 || !font.findShape(code, shape)) return 3;
  height = requestedHeight;
  // Height 1.0 with above 21 gives a scale of 1/21; an above below 1 counts as 1, which avoids a
  // division by zero. A subshape keeps the scale its caller has reached instead.
  if (!keepScale) scale = height / (font.above < 1 ? 1.0 : static_cast<double>(font.above));

  bool nameMode = true;
  const int end = definitionEnd();
  for (; pc < end; ++pc) {
    // An exhausted budget ends the drawing quietly: the status is still 0 and the entities made so
    // far remain.
    if (*m_budget <= 0) break;
    --*m_budget;
    // Signed, so 255 arrives as -1 and is ignored below. The other bytes from 128 up are negative
    // here, fall to the default branch and are turned back to unsigned for vectorByte.
    const int8_t b = static_cast<int8_t>(shape.bytes[static_cast<size_t>(pc)]);
    // The bytes up to and including the first zero are a name, not commands, and must not be
    // drawn.
    if (nameMode) {
      nameMode = b != 0;
      continue;
    }
    // Code 14 suppresses the next command. That command must still consume its operands, or they
    // would be read as commands, but it leaves pen and scale alone.
    const bool skip = skipNext != 0;
    switch (b) {
      case 0:
        // No flush follows the loop, so this one turns the last pending stroke into a polyline.
        flushStroke();
        break;
      case 1:
        if (!skip) penDown = 1;
        skipNext = 0;
        break;
      case 2:
        if (!skip) {
          // Moves with the pen up add no points, so the stroke has to be finished before they
          // start.
          penDown = 0;
          flushStroke();
        }
        skipNext = 0;
        break;
      case 3:
      case 4: {
        const int n = nextSigned();
        if (n >= 1 && n <= 127) {
          // Factors act on the current scale and accumulate: code 3 with 2, then code 4 with 6,
          // leaves three times the scale.
          if (!skip) scale = b == 3 ? scale / n : scale * n;
          skipNext = 0;
        }
        break;
      }
      case 5:
        if (!skip) positionStack.push_back(pen);
        skipNext = 0;
        break;
      case 6:
        if (!skip && !positionStack.empty()) {
          // Without this flush the next drawn step would join the old stroke to the restored
          // position.
          flushStroke();
          pen = positionStack.back();
          positionStack.pop_back();
        }
        skipNext = 0;
        break;
      case 7:
        if (skip) {
          passSubshapeOperands(font);
          skipNext = 0;
        } else {
          subshape(font);
        }
        break;
      case 8: {
        const int8_t dx = nextSigned();
        const int8_t dy = nextSigned();
        if (!skip) displacement(dx, dy);
        skipNext = 0;
        break;
      }
      case 9:
        for (;;) {
          const int8_t dx = nextSigned();
          const int8_t dy = nextSigned();
          if (!skip) displacement(dx, dy);
          if (dx == 0 && dy == 0) break;
        }
        skipNext = 0;
        break;
      case 10:
        if (skip) {
          // The count must equal the operand bytes octantArc reads, just as the 5 below must equal
          // those of fractionalArc.
          pc = static_cast<int16_t>(pc + 2);
          skipNext = 0;
        } else {
          octantArc();
        }
        break;
      case 11:
        if (skip) {
          pc = static_cast<int16_t>(pc + 5);
          skipNext = 0;
        } else {
          fractionalArc();
        }
        break;
      case 12: {
        const int8_t dx = nextSigned();
        const int8_t dy = nextSigned();
        const int8_t bulge = nextSigned();
        if (!skip) {
          flushStroke();
          if (penDown) bulgeArc(dx, dy, bulge);
        }
        skipNext = 0;
        break;
      }
      case 13:
        if (!skip) flushStroke();
        for (;;) {
          const int8_t dx = nextSigned();
          const int8_t dy = nextSigned();
          // The closing 0, 0 pair has no bulge byte, so this test has to come before the third
          // read.
          if (dx == 0 && dy == 0) break;
          const int8_t bulge = nextSigned();
          if (!skip && penDown) bulgeArc(dx, dy, bulge);
        }
        skipNext = 0;
        break;
      case 14:
        skipNext = 1;
        break;
      case -1:
        break;
      default:
        if (!skip) vectorByte(static_cast<uint8_t>(b));
        skipNext = 0;
        break;
    }
  }
  return 0;
}

void ZylGlyphGeometry::vectorByte(uint8_t byte) {
  // The high four bits are the length, the low four the direction: 0x24 moves two units along
  // direction 4, straight up.
  const int length = byte >> 4;
  const double* dir = kDirection[byte & 15];
  // The start point is added with the first drawn step, not when the pen goes down, so lowering
  // the pen without moving adds nothing.
  if (penDown && strokePoints.empty()) {
    strokePoints.push_back(pen);
    strokeBulges.push_back(0.0);
  }
  // The step is written as the format defines it; at height 0 the plain length is used, as
  // the formula's value for any other height.
  if (height != 0.0) {
    pen.x += (length / height) * (dir[0] * height) * scale;
    pen.y += (length / height) * (dir[1] * height) * scale;
  } else {
    pen.x += length * dir[0] * scale;
    pen.y += length * dir[1] * scale;
  }
  if (penDown) {
    strokePoints.push_back(pen);
    strokeBulges.push_back(0.0);
  }
}

int ZylGlyphGeometry::displacement(int16_t dx, int16_t dy) {
  // Values beyond a signed byte are refused with status 3 before pen or stroke change.
  if (dx < -128 || dx > 127 || dy < -128 || dy > 127) return 3;
  if (penDown && strokePoints.empty()) {
    strokePoints.push_back(pen);
    strokeBulges.push_back(0.0);
  }
  pen.x += dx * scale;
  pen.y += dy * scale;
  if (penDown) {
    strokePoints.push_back(pen);
    strokeBulges.push_back(0.0);
  }
  return 0;
}

void ZylGlyphGeometry::flushStroke() {
  const size_t count = strokePoints.size();
  if (count < 2) return;
  // A stroke that returns to its start becomes a closed polyline without the repeated vertex: a
  // square of five points is stored with four.
  const bool closed = strokePoints.front().isEqualTo(strokePoints.back());
  const size_t n = closed ? count - 1 : count;
  if (n == 1) return;
  auto poly = std::make_unique<VxDbPolyline>(static_cast<unsigned>(n));
  VxDbExtents2d ext;
  for (size_t i = 0; i < n; ++i) {
    poly->addVertexAt(static_cast<unsigned>(i), strokePoints[i], strokeBulges[i], -1, -1);
    // The vertices alone give the bounds, since the bulges gathered for a stroke are all 0.
    ext.addPoint(strokePoints[i]);
  }
  poly->setClosed(closed);
  addEntity(std::move(poly), ext);
  strokePoints.clear();
  strokeBulges.clear();
}

void ZylGlyphGeometry::addEntity(std::unique_ptr<VxDbEntity> entity, const VxDbExtents2d& entityExtents) {
  extents.addExt(entityExtents);
  entities.push_back(std::move(entity));
}

void ZylGlyphGeometry::addArc(const VxGePoint2d& centre, double radius, double startAngle, double endAngle) {
  // A negative radius reaches the same points as the positive one half a turn on: -2 at angle 0 is
  // 2 at pi.
  if (radius < 0) {
    radius = -radius;
    startAngle += kPi;
    endAngle += kPi;
  }
  addEntity(std::make_unique<VxDbArc>(inPlane(centre), VxGeVector3d::kZAxis, radius, startAngle, endAngle),
            arcExtents(centre, radius, startAngle, endAngle));
}

void ZylGlyphGeometry::octantArc() {
  const double radius = nextSigned() * scale;
  const uint8_t o = nextOperand();
  const int s = (o >> 4) & 7;
  const int n = o & 7;
  const bool clockwise = (o & 0x80) != 0;
  flushStroke();
  // The pen is on the circle at octant s, so the centre is found by stepping back along that
  // radius.
  const VxGePoint2d centre(pen.x - radius * octantCosine(s), pen.y - radius * kOctantSine[s]);
  if (n == 0) {
    const double r = std::fabs(radius);
    addEntity(
        std::make_unique<VxDbCircle>(inPlane(centre), VxGeVector3d::kZAxis, r),
        VxDbExtents2d(VxGePoint2d(centre.x - r, centre.y - r), VxGePoint2d(centre.x + r, centre.y + r)));
    return;
  }
  // Operand 0x12 starts at octant 1 and spans 2, ending at octant 3. With the top bit set, 0x92,
  // it runs clockwise to -1, wrapped to 7.
  const int e = wrapOctant(clockwise ? s - n : s + n);
  pen = VxGePoint2d(centre.x + radius * octantCosine(e), centre.y + radius * kOctantSine[e]);
  double start = kOctantAngle[s];
  double end = kOctantAngle[e];
  // Arcs are stored counter-clockwise, so a clockwise one swaps its ends. The pen was moved to the
  // true end before that. For 0x92 this gives 315 to 45 degrees, and the next line makes the end
  // 405.
  if (clockwise) std::swap(start, end);
  if (start >= end) end += kTwoPi;
  if (penDown) addArc(centre, radius, start, end);
}

void ZylGlyphGeometry::fractionalArc() {
  const uint8_t startOffset = nextOperand();
  const uint8_t endOffset = nextOperand();
  const int8_t radiusHigh = nextSigned();
  const int8_t radiusLow = nextSigned();
  const uint8_t o = nextOperand();
  flushStroke();
  constexpr double kDegree = 0.017453292519943295;
  // Offsets count 256ths of 45 degrees, rounded to whole degrees: 128 is 22.5 and becomes 23, 64
  // is 11.25 and becomes 11.
  double so = std::trunc(startOffset * 0.17578125 + 0.5) * kDegree;
  double eo = std::trunc(endOffset * 0.17578125 + 0.5) * kDegree;
  const int s = (o >> 4) & 7;
  const int n = (o & 7) == 0 ? 8 : (o & 7);
  // A non-zero end offset is measured from the start of the last octant, so that octant is not
  // counted in full. With offsets 128 and 64 and operand 0x02 the arc runs from 23 to 45 + 11 = 56
  // degrees.
  int delta = endOffset != 0 ? n - 1 : n;
  const bool clockwise = (o & 0x80) != 0;
  if (clockwise) {
    delta = -delta;
    so = -so;
    eo = -eo;
  }
  const int e = wrapOctant(s + delta);
  const double radius = (radiusHigh + radiusLow) * scale;
  const double a0 = so + kOctantAngle[s];
  const double a1 = eo + kOctantAngle[e];
  const VxGePoint2d centre(pen.x - radius * std::cos(a0), pen.y - radius * std::sin(a0));
  pen = VxGePoint2d(centre.x + radius * std::cos(a1), centre.y + radius * std::sin(a1));
  double start = a0;
  double end = a1;
  if (clockwise) std::swap(start, end);
  // Equal angles become a full turn, as when eight octants are spanned without offsets.
  if (end <= start) end += kTwoPi;
  if (penDown) addArc(centre, radius, start, end);
}

void ZylGlyphGeometry::bulgeArc(int16_t dx, int16_t dy, int32_t bulge) {
  const double b = bulge / 127.0;
  // The formula below divides by b, so a flat segment is drawn as a straight step. The smallest
  // other bulge, 1/127, is far above this limit.
  if (b > -1e-06 && b < 1e-06) {
    displacement(dx, dy);
    return;
  }
  const VxGePoint2d p0 = pen;
  const VxGePoint2d p1(pen.x + dx * scale, pen.y + dy * scale);
  // k places the centre off the chord's midpoint, as a share of half the chord. Bulge 127 gives b
  // = 1 and k = 0: from (0, 0) to (2, 0) the centre is (1, 0), the radius 1, a half circle.
  const double k = (1.0 / b - b) * 0.5;
  const double cx = ((p1.x + p0.x) - (p1.y - p0.y) * k) * 0.5;
  const double cy = ((p1.x - p0.x) * k + p1.y + p0.y) * 0.5;
  const double radius = std::hypot(p0.x - cx, p0.y - cy);
  double a0 = normaliseAngle(std::atan2(p0.y - cy, p0.x - cx));
  double a1 = normaliseAngle(std::atan2(p1.y - cy, p1.x - cx));
  // A negative bulge runs clockwise, so its ends are swapped for the counter-clockwise arc.
  if (b < 0) std::swap(a0, a1);
  addArc(VxGePoint2d(cx, cy), radius, a0, a1);
  // The pen takes the computed end point itself, not one derived from the angles, so rounding does
  // not build up along a chain of arcs.
  pen = p1;
}

// Advances pc by exactly what subshape would read for the same file type: two or seven bytes for
// big fonts, two for unifonts, otherwise one. A change to either must be made in both.
void ZylGlyphGeometry::passSubshapeOperands(const VxDbZylFile& font) {
  switch (font.fileType) {
    case kZylBigFont:
    case 3:
      if (nextOperand() != 0)
        nextOperand();
      else
        pc = static_cast<int16_t>(pc + 6);
      break;
    case kZylUniFont:
      pc = static_cast<int16_t>(pc + 2);
      break;
    default:
      nextOperand();
      break;
  }
}

void ZylGlyphGeometry::subshape(const VxDbZylFile& font) {
  uint16_t code = 0;
  switch (font.fileType) {
    case kZylShapes:
      code = nextOperand();
      break;
    case kZylBigFont:
    case 3: {
      const uint8_t h = nextOperand();
      if (h != 0) {
        code = static_cast<uint16_t>(h * 256 + nextOperand());
      } else {
        // After a leading zero the code is in the next two bytes, and four more are passed over.
        // Without the zero, 0x81 and 0x05 give 33029.
        const uint8_t hi = nextOperand();
        code = static_cast<uint16_t>(hi * 256 + nextOperand());
        pc = static_cast<int16_t>(pc + 4);
      }
      break;
    }
    case kZylUniFont: {
      const uint8_t hi = nextOperand();
      code = static_cast<uint16_t>(hi * 256 + nextOperand());
      break;
    }
    default:
      nextOperand();
      break;
  }
  flushStroke();
  // Tested after the operands are read, so that at the limit the shape is left out but the
  // commands after it are still read from the right place.
  if (m_depth >= kMaxSubshapeDepth) return;
  ZylGlyphGeometry child;
  child.pen = pen;
  child.scale = scale;
  child.m_depth = m_depth + 1;
  child.m_budget = m_budget;
  // A shape that is not found leaves the pen, scale and entities as they were, and drawing goes
  // on.
  if (child.run(height, font, code, true) != 0) return;
  pen = child.pen;
  // Scale and pen state come back with the position, so changes made inside a subshape stay in
  // force for the caller. The child's position stack is its own and is dropped.
  scale = child.scale;
  penDown = child.penDown;
  for (std::unique_ptr<VxDbEntity>& entity : child.entities) entities.push_back(std::move(entity));
  child.entities.clear();
  extents.addExt(child.extents);
}

const ZylGlyphMetrics& glyphMetricsAtAbove(const VxDbZylFile& font, uint16_t code) {
  // Results are kept in the font itself and dropped when its number of shapes has changed, which
  // also ends references returned earlier.
  if (font.metricsShapeCount != font.shapes.size()) {
    font.metricsAtAbove.clear();
    font.metricsShapeCount = font.shapes.size();
  }
  auto it = font.metricsAtAbove.find(code);
  if (it != font.metricsAtAbove.end()) return it->second;
  ZylGlyphGeometry glyph;
  ZylGlyphMetrics m;
  // Asking for the height above makes the scale 1 for an above of at least 1, so extents and pen
  // are in font units. A failed status is cached too, and an unknown code is not built again.
  m.status = glyph.build(font.above, font, code, false);
  m.extents = glyph.extents;
  m.pen = glyph.pen;
  return font.metricsAtAbove.emplace(code, m).first->second;
}
