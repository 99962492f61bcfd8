// The glyph interpreter: one table of byte-code programs with the polylines, arcs, circles,
// extents and final pen position each must give; subshapes in every font kind with their
// limits; the 2000-byte limit.
#include <gtest/gtest.h>

#include "zyl_test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A shapes font in memory with above 10 (scale 1 at height 10).
struct MemoryFont {
  // NoLoad keeps the constructor from reading the empty path, so the kind and the scale base can
  // be set by hand.
  explicit MemoryFont(int kind = kZylShapes) : font(VxString(), VxDbZylFile::NoLoad{}) {
    font.fileType = kind;
    font.above = 10;
  }
  MemoryFont& add(uint16_t code, const Bytes& definition) {
    addMemoryShape(font, code, definition);
    return *this;
  }
  // A failed build comes back as text such as "status 3", so a table row that expected a drawing
  // shows the code in its mismatch. The false makes build take its scale from height and above.
  std::string draw(uint16_t code, double height = 10) const {
    ZylGlyphGeometry g;
    const int status = g.build(height, font, code, false);
    return status == 0 ? describeGlyph(g) : "status " + std::to_string(status);
  }
  VxDbZylFile font;
};

struct ProgramCase {
  const char* name;
  // Name bytes up to a NUL, then the commands with their operands. In a vector byte the high half
  // is the length and the low half the direction: 0x14 goes 1 up, 0x10 goes 1 to the right.
  Bytes definition;
  // Divided by the font's above of 10 this is the scale, so 20 doubles all distances.
  double height;
  // P is an open polyline, P* a closed one, A an arc with centre, radius and its angles
  // counter-clockwise, C a circle. After them come the final pen and the extents, "-" when nothing
  // was drawn.
  const char* expected;
};

// Command 14 passes over the next command together with its operands; an operand left behind would
// run as a command and move the pen. In arc operands, 0x02 starts at octant 0 and spans two, so
// 0..90, and the high bit turns the arc clockwise. Fractional offsets are 256ths of 45 degrees,
// rounded: 128 gives 22.5, so the arc starts at 23. A bulge byte is divided by 127: 64 over a
// chord of 5 is about 0.504, which gives radius 3.11039.
const ProgramCase kPrograms[] = {
    {"vector bytes at scale 2", {65, 0, 0x14, 0x10, 0}, 20, "P[0,0 0,2 2,2] | pen 2,2 | ext 0,0 2,2"},
    {"one displacement", {0, 8, 3, 4, 0}, 10, "P[0,0 3,4] | pen 3,4 | ext 0,0 3,4"},
    {"pen up moves without drawing", {0, 2, 0x14, 0}, 10, "| pen 0,1 | ext -"},
    {"pen down after a pen-up move", {0, 2, 8, 1, 1, 1, 0x10, 0}, 10, "P[1,1 2,1] | pen 2,1 | ext 1,1 2,1"},
    {"name bytes are skipped up to the NUL",
     {'x', 8, 1, 0, 0x10, 0},
     10,
     "P[0,0 1,0] | pen 1,0 | ext 0,0 1,0"},
    {"no NUL: everything is name", {0x10, 0x14}, 10, "| pen 0,0 | ext -"},
    {"skip passes one displacement", {0, 14, 8, 5, 5, 0x10, 0}, 10, "P[0,0 1,0] | pen 1,0 | ext 0,0 1,0"},
    {"scale operand 0 keeps the skip",
     {0, 14, 3, 0, 0x10, 0x14, 0},
     10,
     "P[0,0 0,1] | pen 0,1 | ext 0,0 0,1"},
    {"scale operand -2 keeps the skip",
     {0, 14, 4, 0xFE, 0x10, 0x14, 0},
     10,
     "P[0,0 0,1] | pen 0,1 | ext 0,0 0,1"},
    {"skipped scale with a valid operand clears the skip",
     {0, 14, 3, 2, 0x10, 0},
     10,
     "P[0,0 1,0] | pen 1,0 | ext 0,0 1,0"},
    {"byte 255 changes nothing, skip stays",
     {0, 14, 0xFF, 0x10, 0x14, 0},
     10,
     "P[0,0 0,1] | pen 0,1 | ext 0,0 0,1"},
    {"end of stroke keeps the skip", {0, 14, 0, 0x10, 0x14, 0}, 10, "P[0,0 0,1] | pen 0,1 | ext 0,0 0,1"},
    {"skipped pen up", {0, 14, 2, 0x10, 0}, 10, "P[0,0 1,0] | pen 1,0 | ext 0,0 1,0"},
    {"skipped octant arc", {0, 14, 10, 5, 2, 0x10, 0}, 10, "P[0,0 1,0] | pen 1,0 | ext 0,0 1,0"},
    {"skipped fractional arc", {0, 14, 11, 1, 2, 3, 4, 5, 0x10, 0}, 10, "P[0,0 1,0] | pen 1,0 | ext 0,0 1,0"},
    {"skipped displacement list",
     {0, 14, 9, 1, 1, 2, 2, 0, 0, 0x10, 0},
     10,
     "P[0,0 1,0] | pen 1,0 | ext 0,0 1,0"},
    {"skipped bulge arc", {0, 14, 12, 1, 1, 64, 0x10, 0}, 10, "P[0,0 1,0] | pen 1,0 | ext 0,0 1,0"},
    {"skipped bulge list", {0, 14, 13, 1, 1, 64, 0, 0, 0x10, 0}, 10, "P[0,0 1,0] | pen 1,0 | ext 0,0 1,0"},
    {"divide scale", {0, 3, 2, 0x20, 0}, 10, "P[0,0 1,0] | pen 1,0 | ext 0,0 1,0"},
    {"multiply scale", {0, 4, 3, 0x10, 0}, 10, "P[0,0 3,0] | pen 3,0 | ext 0,0 3,0"},
    {"push and pop", {0, 5, 0x30, 6, 0x24, 0}, 10, "P[0,0 3,0] P[0,0 0,2] | pen 0,2 | ext 0,0 3,2"},
    {"pop on an empty stack", {0, 6, 0x10, 0}, 10, "P[0,0 1,0] | pen 1,0 | ext 0,0 1,0"},
    {"closed stroke drops its repeated start",
     {0, 0x20, 0x24, 0x28, 0x2C, 0},
     10,
     "P*[0,0 2,0 2,2 0,2] | pen 0,0 | ext 0,0 2,2"},
    {"displacement list repeats its last point",
     {0, 9, 2, 0, 0, 0, 0},
     10,
     "P[0,0 2,0 2,0] | pen 2,0 | ext 0,0 2,0"},
    {"two equal points stay pending", {0, 8, 0, 0, 0, 0x10, 0}, 10, "P[0,0 0,0 1,0] | pen 1,0 | ext 0,0 1,0"},
    {"operands past the end read 0; the open stroke is dropped", {0, 8, 5}, 10, "| pen 5,0 | ext -"},
    {"height 0 gives points, never NaN", {0, 0x10, 0x14, 0}, 0, "P*[0,0 0,0] | pen 0,0 | ext 0,0 0,0"},
    {"octant arc counter-clockwise", {0, 10, 5, 0x02, 0}, 10, "A(-5,0 r5 0..90) | pen -5,5 | ext -5,0 0,5"},
    {"octant arc radius 56", {0, 10, 56, 0x02, 0}, 10, "A(-56,0 r56 0..90) | pen -56,56 | ext -56,0 0,56"},
    {"octant radius byte 200 is -56: the other side",
     {0, 10, 200, 0x02, 0},
     10,
     "A(56,0 r56 180..270) | pen 56,-56 | ext 0,-56 56,0"},
    {"octant arc clockwise", {0, 10, 5, 0x84, 0}, 10, "A(-5,0 r5 180..0) | pen -10,0 | ext -10,-5 0,0"},
    {"octant count 0: a circle even with the pen up",
     {0, 2, 10, 3, 0x20, 0},
     10,
     "C(0,-3 r3) | pen 0,0 | ext -3,-6 3,0"},
    {"octant arc with the pen up moves only", {0, 2, 10, 5, 0x02, 0}, 10, "| pen -5,5 | ext -"},
    {"fractional radius is rh + rl",
     {0, 11, 0, 0, 1, 0, 0x02, 0},
     10,
     "A(-1,0 r1 0..90) | pen -1,1 | ext -1,0 0,1"},
    {"fractional start offset in whole degrees",
     {0, 11, 128, 0, 0, 5, 0x02, 0},
     10,
     "A(-4.60252,-1.95366 r5 23..90) | pen -4.60252,3.04634 | ext -4.60252,0 0,3.04634"},
    {"fractional clockwise",
     {0, 11, 0, 0, 0, 5, 0x82, 0},
     10,
     "A(-5,0 r5 270..0) | pen -5,-5 | ext -5,-5 0,0"},
    {"fractional with an end offset",
     {0, 11, 0, 128, 0, 5, 0x02, 0},
     10,
     "A(-5,0 r5 0..68) | pen -3.12697,4.63592 | ext -3.12697,0 0,4.63592"},
    {"bulge 0 moves straight", {0, 12, 3, 4, 0, 0}, 10, "P[0,0 3,4] | pen 3,4 | ext 0,0 3,4"},
    {"bulge 127: half circle on the chord's midpoint",
     {0, 12, 10, 0, 127, 0},
     10,
     "A(5,0 r5 180..0) | pen 10,0 | ext 0,-5 10,0"},
    {"bulge -127 turns the other way",
     {0, 12, 10, 0, 0x81, 0},
     10,
     "A(5,0 r5 0..180) | pen 10,0 | ext 0,0 10,5"},
    {"bulge arc with the pen up", {0, 2, 12, 10, 0, 127, 0}, 10, "| pen 0,0 | ext -"},
    {"bulge list",
     {0, 13, 5, 0, 64, 5, 0, 0xC0, 0, 0, 0},
     10,
     "A(2.5,1.85055 r3.11039 216.51..323.49) A(7.5,-1.85055 r3.11039 36.5095..143.49) | pen 10,0 | ext "
     "0,-1.25984 "
     "10,1.25984"},
    {"bulge list with the pen up", {0, 2, 13, 5, 0, 64, 0, 0, 0}, 10, "| pen 0,0 | ext -"},
};

TEST(ZylGlyphGeometry, EveryByteCodeDrawsWhatItMeans) {
  for (const ProgramCase& c : kPrograms) {
    SCOPED_TRACE(c.name);
    // A new font for each row keeps one program from affecting the next.
    MemoryFont f;
    f.add('G', c.definition);
    EXPECT_EQ(f.draw('G', c.height), c.expected);
  }
}

TEST(ZylGlyphGeometry, CodeZeroAndAbsentCodesFailWithoutDrawing) {
  MemoryFont f;
  // Code 0 is present here with bytes that could run, so status 3 comes from the code itself and
  // not from a failed lookup.
  f.add(0, {'i', 0, 10, 2, 0, 0});
  ZylGlyphGeometry g;
  // A pen away from the origin shows that a failing build leaves it alone; a reset before the
  // lookup would give 0,0.
  g.pen = {3, 4};
  EXPECT_EQ(g.build(10, f.font, 0, false), 3);
  EXPECT_EQ(g.build(10, f.font, 'Z', false), 3);
  EXPECT_TRUE(g.entities.empty());
  EXPECT_EQ(zylPoint(g.pen), "3,4");
}

TEST(ZylGlyphGeometry, DefinitionsEndAtTheirLengthAndAt2000Bytes) {
  MemoryFont f;
  // Byte 0 becomes the NUL of an empty name and each other byte moves the pen 1 to the right, so
  // pen.x counts the bytes run. Without the limit it would end at 2499.
  Bytes longDefinition(2500, 0x10);
  longDefinition[0] = 0;
  f.add('L', longDefinition);
  ZylGlyphGeometry g;
  EXPECT_EQ(g.build(10, f.font, 'L', false), 0);
  EXPECT_DOUBLE_EQ(g.pen.x, 1999.0);  // bytes 1..1999 ran, byte 2000 did not

  // A stated length beyond the bytes held, or a negative one, never reads past them.
  for (int16_t length : {int16_t(100), int16_t(-1), int16_t(0)}) {
    SCOPED_TRACE(length);
    // The record is filled directly so that its length can disagree with the two bytes it holds.
    // Length 100 still runs the one vector byte and gives x 1; lengths 0 and -1 run nothing and
    // leave x at 0.
    VxDbZylShape& s = f.font.shapes['M'];
    s.code = 'M';
    s.bytes = {0, 0x10};
    s.length = length;
    ZylGlyphGeometry m;
    EXPECT_EQ(m.build(10, f.font, 'M', false), 0);
    EXPECT_DOUBLE_EQ(m.pen.x, length > 0 ? 1.0 : 0.0);
  }
}

TEST(ZylGlyphGeometry, ScaleComesFromAboveOrIsKept) {
  MemoryFont f;
  f.add('A', {0, 0x10, 0});
  f.font.above = 0;  // no division by 0: taken as 1
  EXPECT_EQ(f.draw('A', 4), "P[0,0 4,0] | pen 4,0 | ext 0,0 4,0");
  ZylGlyphGeometry kept;
  // With the last argument true, build keeps this scale and ignores the height: one unit becomes
  // 0.5, where height 4 over above 1 would give 4.
  kept.scale = 0.5;
  ASSERT_EQ(kept.build(4, f.font, 'A', true), 0);
  EXPECT_EQ(describeGlyph(kept), "P[0,0 0.5,0] | pen 0.5,0 | ext 0,0 0.5,0");
}

// Pen down, four sides of length 4, pen up, then a move by 6,0. The subshape therefore returns
// with the pen up and away from its start, which makes both visible in the caller.
const Bytes kSquare = {0, 1, 0x40, 0x44, 0x48, 0x4C, 2, 8, 6, 0, 0};
// The second stroke is the caller's own: its 1 puts the pen down at 6,0 and 0x14 draws up to 6,1.
// It only comes out so if exactly the operand bytes of the call were consumed.
const char* const kSquareThenUp = "P*[0,0 4,0 4,4 0,4] P[6,0 6,1] | pen 6,1 | ext 0,0 6,4";

TEST(ZylGlyphSubshapes, OperandFormsOfEveryFontKind) {
  struct SubshapeCase {
    const char* name;
    int kind;
    uint16_t squareCode;
    Bytes caller;
    const char* expected;
  };
  // A call takes a number of operand bytes that depends on the font kind, and a skipped call must
  // pass over as many. For the unknown kind the 'Q' is still consumed: run as a command, 0x51
  // would be a vector of length 5. The absent code shows that even a failed call ends the current
  // stroke, as the line comes out in two pieces with the pen still down.
  const SubshapeCase cases[] = {
      {"shapes file: one byte", kZylShapes, 'Q', {0, 7, 'Q', 1, 0x14, 0}, kSquareThenUp},
      {"big font: high and low byte", kZylBigFont, 0x8140, {0, 7, 0x81, 0x40, 1, 0x14, 0}, kSquareThenUp},
      {"big font: 0, high, low and 4 bytes passed over",
       kZylBigFont,
       0x8140,
       {0, 7, 0, 0x81, 0x40, 9, 9, 9, 9, 1, 0x14, 0},
       kSquareThenUp},
      {"kind 3 reads like a big font", 3, 0x8140, {0, 7, 0x81, 0x40, 1, 0x14, 0}, kSquareThenUp},
      {"unicode font: two bytes", kZylUniFont, 0x4E00, {0, 7, 0x4E, 0x00, 1, 0x14, 0}, kSquareThenUp},
      {"unknown kind calls code 0, which fails",
       kZylUnknown,
       'Q',
       {0, 7, 'Q', 0x14, 0},
       "P[0,0 0,1] | pen 0,1 | ext 0,0 0,1"},
      {"absent code fails, the program goes on",
       kZylShapes,
       'Q',
       {0, 0x10, 7, 'Z', 0x10, 0},
       "P[0,0 1,0] P[1,0 2,0] | pen 2,0 | ext 0,0 2,0"},
      {"skipped subshape", kZylShapes, 'Q', {0, 14, 7, 'Q', 0x10, 0}, "P[0,0 1,0] | pen 1,0 | ext 0,0 1,0"},
      {"skipped long big-font subshape",
       kZylBigFont,
       0x8140,
       {0, 14, 7, 0, 0x81, 0x40, 9, 9, 9, 9, 0x10, 0},
       "P[0,0 1,0] | pen 1,0 | ext 0,0 1,0"},
  };
  for (const SubshapeCase& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFont f(c.kind);
    // The caller sits at 0x9000, a code that no row uses for its square, so neither definition
    // replaces the other.
    f.add(c.squareCode, kSquare).add(0x9000, c.caller);
    EXPECT_EQ(f.draw(0x9000), c.expected);
  }
}

TEST(ZylGlyphSubshapes, CallerTakesOverPenStateAndScale) {
  MemoryFont f;
  // 'T' doubles the scale and lifts the pen without restoring either. The caller's single 0x10
  // then moves 2 instead of 1 and draws nothing.
  f.add('T', {0, 4, 2, 2, 0}).add('U', {0, 7, 'T', 0x10, 0});
  EXPECT_EQ(f.draw('U'), "| pen 2,0 | ext -");
}

TEST(ZylGlyphSubshapes, SelfReferenceStopsAtTheDepthLimit) {
  MemoryFont f;
  // Each level draws one stroke of length 2 before it calls itself, so strokes and pen position
  // both count the levels run.
  f.add('R', {0, 0x20, 7, 'R', 0});
  ZylGlyphGeometry g;
  ASSERT_EQ(g.build(10, f.font, 'R', false), 0);
  // The outermost shape is not a subshape, hence one more than the limit. The call beyond it is
  // dropped without failing the build.
  const size_t levels = ZylGlyphGeometry::kMaxSubshapeDepth + 1;
  EXPECT_EQ(g.entities.size(), levels);
  EXPECT_DOUBLE_EQ(g.pen.x, 2.0 * levels);
}

TEST(ZylGlyphSubshapes, WideCallTreesEndWithinTheBudget) {
  // Three shapes each calling the next 600 times: without a bound on the bytes run this
  // would take 600^16 steps.
  MemoryFont f;
  for (uint16_t code : {'a', 'b', 'c'}) {
    Bytes d = {0, 0x10};
    // The calls form a ring, a to b to c and back to a, so the depth limit alone would still allow
    // 600 branches at each level. At 1202 bytes the definition stays below the 2000-byte limit and
    // all its calls count.
    for (int i = 0; i < 600; ++i) d.insert(d.end(), {7, static_cast<uint8_t>(code == 'c' ? 'a' : code + 1)});
    f.add(code, d);
  }
  ZylGlyphGeometry g;
  EXPECT_EQ(g.build(10, f.font, 'a', false), 0);
  // Every stroke here needs at least one byte run, so the byte budget also bounds the entities.
  EXPECT_LE(g.entities.size(), static_cast<size_t>(ZylGlyphGeometry::kMaxBytesRun));
  // Running out of budget keeps what was drawn so far, and build still returns 0.
  EXPECT_FALSE(g.extents.isEmpty());

  // One command byte can make hundreds of arcs (a bulge list): called 999 times it would make
  // 600000 of them if only command bytes counted.
  Bytes arcs = {0, 13};
  // Each triple is a displacement of 1,0 with bulge 64, which makes one arc.
  for (int i = 0; i < 600; ++i) arcs.insert(arcs.end(), {1, 0, 64});
  // The pair 0,0 ends the list and the last 0 ends the shape.
  arcs.insert(arcs.end(), {0, 0, 0});
  Bytes caller = {0};
  // With the leading NUL this makes 1999 bytes, the most two-byte calls that fit under the
  // 2000-byte limit.
  for (int i = 0; i < 999; ++i) caller.insert(caller.end(), {7, 'd'});
  f.add('d', arcs).add('e', caller);
  ZylGlyphGeometry many;
  EXPECT_EQ(many.build(10, f.font, 'e', false), 0);
  // More than 600 arcs means that the budget let more than a single call draw, while the next
  // check holds the total down.
  EXPECT_GT(many.entities.size(), 600u);
  EXPECT_LE(many.entities.size(), static_cast<size_t>(ZylGlyphGeometry::kMaxBytesRun));
}

}  // namespace
