// The hand-made glyphs of the ZYL fixture fonts, one short program each.
#include "zyl_handmade_glyphs.h"

namespace {

ZylFontGlyph glyph(uint16_t code, const std::string& name, std::vector<uint8_t> program) {
  return {code, zylDefinition(name, program)};
}

// The shapes every handmade font shares: space, a square (vector bytes) and a cross.
void addBasics(ZylFontDesc& font, uint16_t squareCode) {
  font.glyphs.push_back(glyph(32, "space", {2, 8, 6, 0, 0}));
  // 4 units each way with vector bytes 0x40, 0x44, 0x48, 0x4C: a closed square.
  font.glyphs.push_back(glyph(squareCode, "square", {1, 0x40, 0x44, 0x48, 0x4C, 2, 8, 6, 0, 0}));
}

}  // namespace

ZylFontDesc handmadeShapesFont() {
  ZylFontDesc font;
  font.kind = 1;
  font.name = "handmade";
  font.above = 10;
  font.below = 2;
  addBasics(font, 'Q');
  // A: octant arcs: radius 5, from octant 0 through 2 octants counter-clockwise (a quarter
  // circle), then radius 5 from octant 2 through 4 octants clockwise.
  font.glyphs.push_back(glyph('A', "octants", {10, 5, 0x02, 10, 5, 0x84, 0}));
  // C: a full circle of radius 3 (octant count 0) drawn with the pen up; the pen stays.
  font.glyphs.push_back(glyph('C', "circle", {2, 10, 3, 0x20, 0}));
  // F: a fractional arc: start offset 128 (22.5 degrees rounded to 23), end offset 0,
  // radius 0 + 5, from octant 0 through 2 octants counter-clockwise.
  font.glyphs.push_back(glyph('F', "fraction", {11, 128, 0, 0, 5, 0x02, 0}));
  // B: bulge arcs: a half circle over a chord of 10 (bulge 127), then a clockwise arc of
  // bulge -64 back over (-10, 0).
  font.glyphs.push_back(
      glyph('B', "bulge", {12, 10, 0, 127, 12, static_cast<uint8_t>(-10), 0, static_cast<uint8_t>(-64), 0}));
  // L: a list of bulge arcs (5,0,+64), (5,0,-64), then the end pair.
  font.glyphs.push_back(glyph('L', "bulges", {13, 5, 0, 64, 5, 0, static_cast<uint8_t>(-64), 0, 0, 0}));
  // D: a displacement list (3,0) (0,3) (-3,0) (0,0): an open polyline whose last point repeats.
  font.glyphs.push_back(glyph('D', "displace", {9, 3, 0, 0, 3, static_cast<uint8_t>(-3), 0, 0, 0, 0}));
  // S: the square as a subshape, then one vector unit up from where it left the pen.
  font.glyphs.push_back(glyph('S', "subshape", {7, 'Q', 1, 0x14, 0}));
  // X: scale: times 2, a 2-unit step right (4 drawn), divided by 4, a 2-unit step up (1 drawn).
  font.glyphs.push_back(glyph('X', "scale", {4, 2, 0x20, 3, 4, 0x24, 0}));
  // P: push and pop: push, draw 3 right, pop (back to the origin), draw 2 up.
  font.glyphs.push_back(glyph('P', "pushpop", {5, 0x30, 6, 0x24, 0}));
  // K: skip: code 14 makes the displacement (5, 5) do nothing; the vector 2 right then draws.
  font.glyphs.push_back(glyph('K', "skip", {14, 8, 5, 5, 0x20, 0}));
  // V: the 16 vector directions with length 2: they sum to zero, so the stroke closes.
  {
    std::vector<uint8_t> program;
    for (int d = 0; d < 16; ++d) program.push_back(static_cast<uint8_t>(0x20 | d));
    program.push_back(0);
    font.glyphs.push_back(glyph('V', "vectors", program));
  }
  // R: calls itself as a subshape: stopped by the nesting limit, the stroke before still drawn.
  font.glyphs.push_back(glyph('R', "recurse", {0x20, 7, 'R', 0}));
  return font;
}

ZylFontDesc handmadeBigFont() {
  ZylFontDesc font;
  font.kind = 2;
  font.name = "handmade_big";
  font.above = 10;
  font.below = 2;
  addBasics(font, 0x8140);
  // 0x8141: the square by the short subshape form (7, high byte, low byte).
  font.glyphs.push_back(glyph(0x8141, "short", {7, 0x81, 0x40, 0}));
  // 0x8142: the square by the long form (7, 0, high, low, then 4 bytes passed over), then a
  // vector unit up.
  font.glyphs.push_back(glyph(0x8142, "long", {7, 0, 0x81, 0x40, 9, 9, 9, 9, 1, 0x14, 0}));
  return font;
}

ZylFontDesc handmadeUniFont() {
  ZylFontDesc font;
  font.kind = 4;
  font.name = "handmade_uni";
  font.above = 10;
  font.below = 2;
  font.encoding = 0;
  addBasics(font, 0x4E00);
  // 0x4E01: the square (0x4E00) as a subshape by its two-byte code.
  font.glyphs.push_back(glyph(0x4E01, "call", {7, 0x4E, 0x00, 0}));
  return font;
}
