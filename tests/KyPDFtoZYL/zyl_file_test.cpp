// The ZYL font reader: every fixture kind loads with its metrics and font information, headers
// are classified exactly, and damaged files are refused with the reader's result, never read
// past what they hold.
#include <gtest/gtest.h>

#include "zyl_test_support.h"

namespace {

struct FixtureCase {
  const char* file;
  int32_t fileType;
  int16_t above, below;
  size_t shapeCount;
  double spaceAdvance, maxTop;
  uint32_t flags;
};

// Expected values measured from the .jhf data independently of the converter (cap height of
// "H", deepest descender, width of the space, tallest glyph).
const FixtureCase kFixtures[] = {
    {"txt.zyl", kZylShapes, 21, 7, 97, 16, 25, kZylFlagTextFont},
    {"simplex.zyl", kZylShapes, 21, 7, 97, 16, 25, kZylFlagTextFont},
    {"simplex_uni.zyl", kZylUniFont, 21, 7, 97, 16, 25, kZylFlagTextFont},
    {"roman.zyl", kZylShapes, 21, 7, 97, 16, 25, kZylFlagTextFont},
    {"roman_uni.zyl", kZylUniFont, 21, 7, 97, 16, 25, kZylFlagTextFont},
    // The big font's glyphs all lie above code 256: only the (blank) space counts for maxTop.
    {"hershey_big.zyl", kZylBigFont, 22, 4, 195, 27, 0, kZylFlagBigFont},
    // A symbol file has no font information: above 0 draws everything at height 0.
    {"markers.zyl", kZylShapes, 0, 0, 97, 0, 0, kZylFlagSymbolShapes},
    {"handmade.zyl", kZylShapes, 10, 2, 15, 6, 12, kZylFlagTextFont},
    {"handmade_big.zyl", kZylBigFont, 10, 2, 5, 6, 0, kZylFlagBigFont},
    {"handmade_uni.zyl", kZylUniFont, 10, 2, 4, 6, 0, kZylFlagTextFont},
};

TEST(ZylFileFixtures, EveryKindLoadsWithItsMetricsAndFlags) {
  for (const FixtureCase& c : kFixtures) {
    SCOPED_TRACE(c.file);
    VxDbZylFile font(u16(zylFixture(c.file)));
    EXPECT_EQ(font.fileType, c.fileType);
    EXPECT_EQ(font.above, c.above);
    EXPECT_EQ(font.below, c.below);
    EXPECT_EQ(font.modes, 0);
    EXPECT_EQ(font.shapes.size(), c.shapeCount);
    EXPECT_DOUBLE_EQ(font.spaceAdvance, c.spaceAdvance);
    EXPECT_DOUBLE_EQ(font.maxTop, c.maxTop);
    EXPECT_EQ(font.shapes.count(0), c.flags == kZylFlagSymbolShapes ? 0u : 1u);
    uint32_t flags = 0xF0;
    EXPECT_TRUE(classifyZylFontFile(flags, u16(zylFixture(c.file))));
    EXPECT_EQ(flags, 0xF0 | c.flags);
  }
}

TEST(ZylFileFixtures, LoadReportsSuccessAndFindShapeCopiesTheShape) {
  VxDbZylFile font(u16(zylFixture("txt.zyl")), VxDbZylFile::NoLoad{});
  EXPECT_TRUE(font.load());
  VxDbZylShape a;
  ASSERT_TRUE(font.findShape('A', a));
  EXPECT_EQ(a.code, 'A');
  EXPECT_EQ(a.offset, 0u);
  EXPECT_EQ(static_cast<size_t>(a.length), a.bytes.size());
  EXPECT_FALSE(font.findShape(0x4E00, a));

  VxDbZylFile big(u16(zylFixture("hershey_big.zyl")));
  VxDbZylShape kanji;
  ASSERT_TRUE(big.findShape(0x8140, kanji));
  EXPECT_GT(kanji.offset, 25u);
}

struct HeaderCase {
  const char* name;
  std::string text;  // the first bytes of the file
  int32_t fileType;
};

TEST(ZylFileHeader, KindIsDecidedByTheExactSignature) {
  const HeaderCase cases[] = {
      {"shapes with any tail", "Quarnix-86 shapes and more", kZylShapes},
      {"shapes exactly", "Quarnix-86 shapes", kZylShapes},
      {"big font", "Quarnix-86 bigfont 1.0", kZylBigFont},
      {"unicode font", "Quarnix-86 unifont 1.0", kZylUniFont},
      {"one letter short", "Quarnix-86 shape", kZylUnknown},
      {"lower case", "quarnix-86 shapes 1.0", kZylUnknown},
      {"empty text", "", kZylUnknown},
      {"other program", "AutoCAD-86 shapes 1.0", kZylUnknown},
  };
  ZylTempFolder tmp;
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes(c.text.begin(), c.text.end());
    bytes.resize(40, 0);
    const std::string path = tmp.writeBytes("h.zyl", bytes);
    uint32_t kind = 99;
    EXPECT_EQ(VxDbZylFile::probeHeader(kind, u16(path)), c.fileType != kZylUnknown);
    if (c.fileType != kZylUnknown) {
      EXPECT_EQ(kind, static_cast<uint32_t>(c.fileType));
    }
    VxDbZylFile font(u16(path));
    EXPECT_EQ(font.fileType, c.fileType);
    EXPECT_EQ(font.headerText, u16(c.text.substr(0, 23)));
  }
}

TEST(ZylFileHeader, UnreadableFilesFail) {
  ZylTempFolder tmp;
  const std::string shortFile = tmp.writeBytes("short.zyl", std::vector<uint8_t>(22, 'Q'));
  for (const std::string& path : {std::string(), tmp.file("missing.zyl"), shortFile, tmp.file("")}) {
    SCOPED_TRACE(path);
    VxDbZylFile font(u16(path), VxDbZylFile::NoLoad{});
    EXPECT_FALSE(font.load());
    EXPECT_TRUE(font.shapes.empty());
    uint32_t flags = 0;
    EXPECT_FALSE(classifyZylFontFile(flags, u16(path)));
  }
}

// A small text font of the given kind: information, space, and two glyphs.
ZylFontDesc smallFont(int kind) {
  ZylFontDesc f;
  f.kind = kind;
  f.name = "tiny";
  f.above = 6;
  f.below = 2;
  f.glyphs.push_back({32, zylDefinition("", {2, 8, 5, 0, 0})});
  f.glyphs.push_back({65, zylDefinition("A", {0x14, 0x10, 0})});
  f.glyphs.push_back({66, zylDefinition("B", {0x24, 0})});
  return f;
}

struct DamageCase {
  const char* name;
  int kind;
  ZylFontDamage damage;
  bool loads;         // load() result
  size_t shapesKept;  // shapes left in memory
};

ZylFontDamage lengths(std::map<size_t, int32_t> m) {
  ZylFontDamage d;
  d.entryLength = std::move(m);
  return d;
}

ZylFontDamage offsets(std::map<size_t, int32_t> m) {
  ZylFontDamage d;
  d.entryOffset = std::move(m);
  return d;
}

template <typename F>
ZylFontDamage damaged(F set) {
  ZylFontDamage d;
  set(d);
  return d;
}

TEST(ZylFileDamage, BrokenHeadersIndexesAndDefinitionsAreRefused) {
  // Entry 0 is the font information, 1 the space, 2 "A", 3 "B"; a shapes file is 24 header
  // bytes + 6 + 4 x 4 index bytes, then the definitions.
  const DamageCase cases[] = {
      {"shapes: whole", 1, {}, true, 4},
      {"shapes: negative first", 1, damaged([](auto& d) { d.first = -1; }), false, 0},
      {"shapes: last below first", 1, damaged([](auto& d) { d.first = 10, d.last = 9; }), false, 0},
      {"shapes: count 0", 1, damaged([](auto& d) { d.count = 0; }), false, 0},
      {"shapes: cut inside the index", 1, damaged([](auto& d) { d.truncateAt = 36; }), false, 0},
      {"shapes: cut inside the definitions", 1, damaged([](auto& d) { d.truncateAt = 62; }), true, 2},
      {"shapes: definition longer than the file", 1, lengths({{3, 500}}), true, 3},
      {"shapes: negative length ends the index", 1, lengths({{2, -1}}), true, 2},
      {"big: whole", 2, {}, true, 4},
      {"big: count 0", 2, damaged([](auto& d) { d.count = 0; }), false, 0},
      {"big: range count 0", 2, damaged([](auto& d) { d.rangeCount = 0; }), false, 0},
      {"big: length 2001", 2, lengths({{2, 2001}}), false, 2},
      {"big: negative length", 2, lengths({{2, -5}}), false, 2},
      {"big: negative offset", 2, offsets({{3, -1}}), false, 3},
      {"big: offset past the end", 2, offsets({{2, 100000}}), false, 4},
      {"big: length past the end", 2, lengths({{3, 1000}}), false, 4},
      {"big: cut inside the index", 2, damaged([](auto& d) { d.truncateAt = 40; }), false, 0},
      {"unicode: whole", 4, {}, true, 4},
      {"unicode: count 0", 4, damaged([](auto& d) { d.count = 0; }), false, 0},
      {"unicode: negative count", 4, damaged([](auto& d) { d.count = -3; }), false, 0},
      {"unicode: count above the records", 4, damaged([](auto& d) { d.count = 30000; }), true, 4},
      {"unicode: record cut short", 4, damaged([](auto& d) { d.truncateAt = 60; }), true, 2},
      {"unicode: length past the end", 4, lengths({{3, 900}}), true, 3},
      {"shapes: foreign signature", 1, damaged([](auto& d) { d.signature = "Quarnix-86 shape"; }), false, 0},
  };
  ZylTempFolder tmp;
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = tmp.write("d.zyl", smallFont(c.kind), c.damage);
    VxDbZylFile font(u16(path), VxDbZylFile::NoLoad{});
    EXPECT_EQ(font.load(), c.loads);
    EXPECT_EQ(font.shapes.size(), c.shapesKept);
    for (const auto& [code, shape] : font.shapes) EXPECT_LE(shape.bytes.size(), 2000u);
  }
}

TEST(ZylFileShapes, IndexOrderAndEarlyEndDecideWhereDefinitionsAreRead) {
  ZylTempFolder tmp;
  // "B" listed before "A": the definition of A (lower code) is read first.
  ZylFontDesc f = smallFont(1);
  std::swap(f.glyphs[1], f.glyphs[2]);
  VxDbZylFile swapped(u16(tmp.write("s.zyl", f)));
  VxDbZylShape a, b;
  ASSERT_TRUE(swapped.findShape('A', a));
  ASSERT_TRUE(swapped.findShape('B', b));
  EXPECT_EQ(a.bytes, zylDefinition("A", {0x14, 0x10, 0}));
  EXPECT_EQ(b.bytes, zylDefinition("B", {0x24, 0}));

  // A negative third length: two entries kept, their definitions start right after that
  // entry's 4 bytes. Write the file by hand so the definitions sit exactly there.
  std::vector<uint8_t> bytes = writeZylFont(f, damaged([](auto& d) { d.truncateAt = 24; }));
  const auto put16 = [&](int v) { bytes.push_back(v & 0xFF), bytes.push_back((v >> 8) & 0xFF); };
  const std::vector<uint8_t> def0 = zylDefinition("x", {0x10, 0});
  const std::vector<uint8_t> def1 = zylDefinition("y", {0x14, 0});
  put16(32), put16(66), put16(4);
  put16(66), put16(static_cast<int>(def1.size()));
  put16(32), put16(static_cast<int>(def0.size()));
  put16(65), put16(-1);
  bytes.insert(bytes.end(), def0.begin(), def0.end());  // code 32 first (ascending)
  bytes.insert(bytes.end(), def1.begin(), def1.end());
  VxDbZylFile early(u16(tmp.writeBytes("e.zyl", bytes)));
  EXPECT_EQ(early.shapes.size(), 2u);
  EXPECT_EQ(early.shapes[32].bytes, def0);
  EXPECT_EQ(early.shapes[66].bytes, def1);
  EXPECT_EQ(early.shapes.count(65), 0u);
}

TEST(ZylFileShapes, RepeatedCodeKeepsItsFirstEntry) {
  for (int kind : {1, 2, 4}) {
    SCOPED_TRACE(kind);
    ZylTempFolder tmp;
    ZylFontDesc f = smallFont(kind);
    f.glyphs.push_back({65, zylDefinition("second", {0x30, 0})});
    VxDbZylFile font(u16(tmp.write("r.zyl", f)));
    ASSERT_EQ(font.shapes.size(), 4u);
    EXPECT_EQ(font.shapes[65].bytes, zylDefinition("A", {0x14, 0x10, 0}));
  }
}

TEST(ZylFileDefinitions, LengthsAtAndPastTheLimit) {
  ZylTempFolder tmp;
  // A big font reads a definition of exactly 2000 bytes whole.
  ZylFontDesc big = smallFont(2);
  std::vector<uint8_t> longProgram(2000 - 2, 0x10);
  big.glyphs.push_back({67, zylDefinition("", longProgram)});
  big.glyphs.back().definition.push_back(0);
  VxDbZylFile b(u16(tmp.write("b.zyl", big)));
  ASSERT_EQ(b.shapes.count(67), 1u);
  EXPECT_EQ(b.shapes[67].bytes.size(), 2000u);

  // A unicode record of length -3 reads 253 bytes.
  ZylFontDesc uni = smallFont(4);
  uni.glyphs.push_back({67, std::vector<uint8_t>(253, 0x10)});
  uni.glyphs.push_back({68, zylDefinition("", {0x10, 0})});
  VxDbZylFile u(u16(tmp.write("u.zyl", uni, lengths({{4, -3}}))));
  ASSERT_EQ(u.shapes.count(67), 1u);
  EXPECT_EQ(u.shapes[67].bytes.size(), 253u);
  EXPECT_EQ(u.shapes.count(68), 1u);

  // Shapes and unicode definitions above 2000 bytes keep their first 2000; the next
  // definition is still found where it stands.
  for (int kind : {1, 4}) {
    SCOPED_TRACE(kind);
    ZylFontDesc f = smallFont(kind);
    f.glyphs.push_back({67, std::vector<uint8_t>(2500, 0x10)});
    f.glyphs.push_back({68, zylDefinition("after", {0x10, 0})});
    VxDbZylFile font(u16(tmp.write("l.zyl", f)));
    ASSERT_EQ(font.shapes.count(67), 1u);
    EXPECT_EQ(font.shapes[67].bytes.size(), 2000u);
    EXPECT_EQ(font.shapes[67].length, 2000);
    EXPECT_EQ(font.shapes[68].bytes, zylDefinition("after", {0x10, 0}));
  }
}

TEST(ZylFileInformation, ValuesComeFromTheBytesAfterTheName) {
  struct InfoCase {
    const char* name;
    int kind;
    std::vector<uint8_t> info;
    int16_t above, below, modes;
    int32_t encoding;
  };
  const InfoCase cases[] = {
      {"four letters, 6 2 0 0", 1, {'n', 'a', 'm', 'e', 0, 6, 2, 0, 0}, 6, 2, 0, 0},
      {"ends after the NUL", 1, {'n', 'a', 'm', 'e', 0}, 0, 0, 0, 0},
      {"one byte short", 1, {'n', 0, 6, 2, 0}, 0, 0, 0, 0},
      {"no NUL at all", 1, {'n', 'a', 'm', 'e', 6, 2, 0, 0}, 0, 0, 0, 0},
      {"signed bytes", 2, {'b', 0, 0xF6, 3, 2, 0}, -10, 3, 2, 0},
      {"unicode with encoding 2", 4, {'u', 0, 8, 1, 0, 2, 0, 0}, 8, 1, 0, 2},
      {"unicode with encoding 7 kept at 0", 4, {'u', 0, 8, 1, 0, 7, 0, 0}, 8, 1, 0, 0},
      {"unicode one byte short", 4, {'u', 0, 8, 1, 0, 2}, 0, 0, 0, 0},
  };
  ZylTempFolder tmp;
  for (const InfoCase& c : cases) {
    SCOPED_TRACE(c.name);
    ZylFontDesc f = smallFont(c.kind);
    f.withInfo = false;
    f.glyphs.insert(f.glyphs.begin(), {0, c.info});
    VxDbZylFile font(u16(tmp.write("i.zyl", f)));
    EXPECT_EQ(font.above, c.above);
    EXPECT_EQ(font.below, c.below);
    EXPECT_EQ(font.modes, c.modes);
    EXPECT_EQ(font.encoding, c.encoding);
    EXPECT_EQ(font.shapes.count(0), 1u);  // the information stays a shape like the others
  }
}

TEST(ZylFileMetrics, SpaceAndTallestGlyph) {
  ZylTempFolder tmp;
  // No code 32: the shapes load, load() fails and the advance stays 0.
  ZylFontDesc noSpace = smallFont(1);
  noSpace.glyphs.erase(noSpace.glyphs.begin());
  VxDbZylFile a(u16(tmp.file("n.zyl")), VxDbZylFile::NoLoad{});
  tmp.write("n.zyl", noSpace);
  EXPECT_FALSE(a.load());
  EXPECT_EQ(a.shapes.size(), 3u);
  EXPECT_EQ(a.spaceAdvance, 0.0);

  // maxTop ignores a taller glyph above code 256, and stays 0 below the baseline.
  ZylFontDesc f = smallFont(4);
  f.glyphs.erase(f.glyphs.begin() + 1, f.glyphs.end());
  f.glyphs.push_back({65, zylDefinition("down", {0x1C, 0})});
  f.glyphs.push_back({0x4E00, zylDefinition("tall", {0xF4, 0})});
  VxDbZylFile b(u16(tmp.write("t.zyl", f)));
  EXPECT_DOUBLE_EQ(b.spaceAdvance, 5.0);
  EXPECT_EQ(b.maxTop, 0.0);

  // A font whose above is 0 measures at height 0 without dividing by it.
  ZylFontDesc flat = smallFont(1);
  flat.above = 0;
  VxDbZylFile c(u16(tmp.write("z.zyl", flat)));
  EXPECT_EQ(c.shapes.size(), 4u);
  EXPECT_EQ(c.spaceAdvance, 0.0);
  EXPECT_EQ(c.maxTop, 0.0);
}

TEST(ZylFileClassify, ShapesWithoutInformationAreSymbolFiles) {
  ZylTempFolder tmp;
  ZylFontDesc f = smallFont(1);
  f.withInfo = false;
  uint32_t flags = kZylFlagBigFont | kZylFlagTextFont | 0x100;
  EXPECT_TRUE(classifyZylFontFile(flags, u16(tmp.write("sym.zyl", f))));
  EXPECT_EQ(flags, kZylFlagSymbolShapes | 0x100);
  // A shapes file whose index is broken cannot be classified.
  EXPECT_FALSE(
      classifyZylFontFile(flags, u16(tmp.write("bad.zyl", f, damaged([](auto& d) { d.count = 0; })))));
}

}  // namespace
