// The fixture fonts against their sources: every Hershey glyph drawn through our ZYL fonts
// gives exactly the strokes and advance read straight from the .jhf file, and the hand-made
// glyphs draw what tools/zylfont/README.md says they do.
#include <gtest/gtest.h>

#include "hershey_jhf.h"
#include "zyl_fixture_fonts.h"
#include "zyl_test_support.h"

namespace {

// The interpreted polylines as point lists (a closed one gets its start again at the end),
// repeated points collapsed, as hersheyStrokesInShapeUnits gives the source strokes.
std::vector<std::vector<HersheyPoint>> drawnStrokes(const ZylGlyphGeometry& g, bool& onlyPolylines) {
  std::vector<std::vector<HersheyPoint>> out;
  // Set afresh on each call, so the caller's earlier value has no effect. An entity of another
  // class clears it and is left out, and the strokes that remain can still be compared.
  onlyPolylines = true;
  for (const std::unique_ptr<VxDbEntity>& e : g.entities) {
    const auto* poly = VxDbPolyline::cast(e.get());
    if (!poly) {
      onlyPolylines = false;
      continue;
    }
    std::vector<VxGePoint2d> points;
    for (const VxDbPolyline::Vertex& v : poly->vertices()) {
      points.push_back(v.point);
      EXPECT_EQ(v.bulge, 0.0);
      EXPECT_EQ(v.startWidth, -1.0);
    }
    // A closed polyline holds its start only once, while the source stroke comes back to it: a
    // square has four vertices here but five points there.
    if (poly->isClosed()) points.push_back(points.front());
    std::vector<HersheyPoint> stroke;
    for (const VxGePoint2d& p : points) {
      // At scale 1 all coordinates must be whole numbers. Rounding gives the integer to compare,
      // and the two checks below fail if it had to move the point, so a small drift is not hidden.
      const HersheyPoint q{static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))};
      EXPECT_DOUBLE_EQ(p.x, q.x);
      EXPECT_DOUBLE_EQ(p.y, q.y);
      // A displacement list repeats its last point, so 3,3 0,3 0,3 has to become 3,3 0,3 before it
      // can equal the source.
      if (stroke.empty() || !(stroke.back() == q)) stroke.push_back(q);
    }
    out.push_back(std::move(stroke));
  }
  return out;
}

struct HersheySource {
  const char* jhf;
  const char* zyl;
};

TEST(ZylHersheyFonts, EveryGlyphEqualsItsJhfStrokes) {
  const HersheySource sources[] = {
      {"futural.jhf", "txt.zyl"},  {"rowmans.jhf", "simplex.zyl"},  {"rowmans.jhf", "simplex_uni.zyl"},
      {"timesr.jhf", "roman.zyl"}, {"timesr.jhf", "roman_uni.zyl"}, {"japanese.jhf", "hershey_big.zyl"},
  };
  for (const HersheySource& s : sources) {
    SCOPED_TRACE(s.zyl);
    std::vector<HersheyGlyph> glyphs;
    std::string error;
    ASSERT_TRUE(readJhfFile(std::string(VX_HERSHEY_DIR) + "/" + s.jhf, glyphs, error)) << error;
    VxDbZylFile font(u16(zylFixture(s.zyl)));
    // The height passed to build below is this value, and a scale of 1 needs it above 0.
    ASSERT_GT(font.above, 0);
    for (size_t i = 0; i < glyphs.size(); ++i) {
      // Outside the big font the glyphs follow each other from code 32, so index 40 is code 72,
      // 'H'. The big font has its own numbering from bigFontCode.
      const uint16_t code = font.fileType == kZylBigFont ? bigFontCode(i) : static_cast<uint16_t>(32 + i);
      SCOPED_TRACE(code);
      ZylGlyphGeometry g;
      ASSERT_EQ(g.build(font.above, font, code, false), 0);  // height = above: scale 1
      bool onlyPolylines = false;
      // drawnStrokes sets the flag as it runs, so the flag can only be checked after this line.
      EXPECT_EQ(drawnStrokes(g, onlyPolylines), hersheyStrokesInShapeUnits(glyphs[i]));
      EXPECT_TRUE(onlyPolylines);
      // The glyph is shifted so that its left bound lies at x 0: bounds of -8 and 8 leave the pen
      // at 16, ready for the next glyph.
      EXPECT_DOUBLE_EQ(g.pen.x, glyphs[i].right - glyphs[i].left);
      EXPECT_DOUBLE_EQ(g.pen.y, 0.0);
    }
  }
}

TEST(ZylHersheyFonts, GlyphsScaleWithTheRequestedHeight) {
  VxDbZylFile font(u16(zylFixture("simplex.zyl")));
  ZylGlyphGeometry full, unit;
  ASSERT_EQ(full.build(font.above, font, 'H', false), 0);
  ASSERT_EQ(unit.build(1.0, font, 'H', false), 0);
  EXPECT_NEAR(unit.extents.maxPoint().y, 1.0, 1e-12);  // the cap height is `above`
  // Height 1 gives a scale of 1 / above, so multiplying by above must bring back the full-size
  // advance.
  EXPECT_NEAR(unit.pen.x * font.above, full.pen.x, 1e-12);
}

TEST(ZylHandmadeFonts, GlyphsDrawAsDocumented) {
  struct HandmadeCase {
    const char* file;
    uint16_t code;
    const char* expected;
  };
  // In 'Q' the pen moves on to 6,0 after the square, yet the extents stop at 4,4, as moves with
  // the pen up do not count. 'D' stays open and shows its last point twice, the mark of a
  // displacement list.
  const HandmadeCase cases[] = {
      {"handmade.zyl", 'Q', "P*[0,0 4,0 4,4 0,4] | pen 6,0 | ext 0,0 4,4"},
      {"handmade.zyl", 'A', "A(-5,0 r5 0..90) A(-10,5 r5 180..0) | pen -15,5 | ext -15,0 0,5"},
      {"handmade.zyl", 'C', "C(0,-3 r3) | pen 0,0 | ext -3,-6 3,0"},
      {"handmade.zyl", 'F',
       "A(-4.60252,-1.95366 r5 23..90) | pen -4.60252,3.04634 | ext -4.60252,0 0,3.04634"},
      {"handmade.zyl", 'B',
       "A(5,0 r5 180..0) A(5,3.70109 r6.22078 216.51..323.49) | pen 0,0 | ext 0,-5 10,0"},
      {"handmade.zyl", 'D', "P[0,0 3,0 3,3 0,3 0,3] | pen 0,3 | ext 0,0 3,3"},
      {"handmade.zyl", 'S', "P*[0,0 4,0 4,4 0,4] P[6,0 6,1] | pen 6,1 | ext 0,0 6,4"},
      {"handmade.zyl", 'X', "P[0,0 4,0 4,1] | pen 4,1 | ext 0,0 4,1"},
      {"handmade.zyl", 'P', "P[0,0 3,0] P[0,0 0,2] | pen 0,2 | ext 0,0 3,2"},
      {"handmade.zyl", 'K', "P[0,0 2,0] | pen 2,0 | ext 0,0 2,0"},
      {"handmade_big.zyl", 0x8141, "P*[0,0 4,0 4,4 0,4] | pen 6,0 | ext 0,0 4,4"},
      {"handmade_big.zyl", 0x8142, "P*[0,0 4,0 4,4 0,4] P[6,0 6,1] | pen 6,1 | ext 0,0 6,4"},
      {"handmade_uni.zyl", 0x4E01, "P*[0,0 4,0 4,4 0,4] | pen 6,0 | ext 0,0 4,4"},
  };
  for (const HandmadeCase& c : cases) {
    // The code appears in decimal, so 0x8141 reads as 33089 in a failure message.
    SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.code));
    VxDbZylFile font(u16(zylFixture(c.file)));
    ZylGlyphGeometry g;
    ASSERT_EQ(g.build(10, font, c.code, false), 0);
    EXPECT_EQ(describeGlyph(g), c.expected);
  }
  VxDbZylFile font(u16(zylFixture("handmade.zyl")));
  // These three are checked by counts and class instead of by a full description.
  ZylGlyphGeometry vectors, recurse, bulges;
  ASSERT_EQ(vectors.build(10, font, 'V', false), 0);
  ASSERT_EQ(vectors.entities.size(), 1u);
  const auto* ring = VxDbPolyline::cast(vectors.entities[0].get());
  // cast gives null for an entity of another class, so the test must stop here before ring is
  // used.
  ASSERT_NE(ring, nullptr);
  EXPECT_TRUE(ring->isClosed());
  // The repeated start is dropped on closing, so the count is that of the ring's sides.
  EXPECT_EQ(ring->numVerts(), 16u);
  ASSERT_EQ(recurse.build(10, font, 'R', false), 0);
  // One stroke for the glyph itself and one for each nested call up to the limit.
  EXPECT_EQ(recurse.entities.size(), ZylGlyphGeometry::kMaxSubshapeDepth + 1u);
  ASSERT_EQ(bulges.build(10, font, 'L', false), 0);
  EXPECT_EQ(bulges.entities.size(), 2u);
}

}  // namespace
