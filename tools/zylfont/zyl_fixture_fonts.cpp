// Builds the fixture fonts from the Hershey data and the hand-made glyphs.
#include "zyl_fixture_fonts.h"

#include <algorithm>

#include "zyl_handmade_glyphs.h"

// Assembles font descriptions from Hershey glyphs or hand-made ones and saves them as files.
// writeFixtureFonts walks a table, and each row goes through reading, hersheyFont and save; the
// hand-made fonts follow and are saved directly. This function numbers the big-font glyphs, with
// 189 low bytes to each lead byte: index 0 gives 0x8140, 188 gives 0x81FC and 189 gives 0x8240.
uint16_t bigFontCode(size_t index) {
  return static_cast<uint16_t>(((0x81 + index / 189) << 8) | (0x40 + index % 189));
}

bool hersheyFont(const std::vector<HersheyGlyph>& glyphs, int kind, HersheyEncoding encoding,
                 const std::string& name, bool withInfo, ZylFontDesc& font, std::string& error) {
  font = ZylFontDesc{};
  font.kind = kind;
  font.name = name;
  font.withInfo = withInfo;
  int above = 0, below = 0;
  hersheyVerticalExtent(glyphs, above, below);
  // Latin sets measure their height by the capital H, as a font designer states cap height.
  const size_t indexOfH = 'H' - 32;
  // Glyphs are taken to be in code order from 32, so H sits at index 40. A shorter set, or one
  // with nothing above the baseline there, keeps the height of all its glyphs.
  if (kind != 2 && glyphs.size() > indexOfH) {
    int top = 0, unused = 0;
    hersheyVerticalExtent({glyphs[indexOfH]}, top, unused);
    if (top > 0) above = top;
  }
  // Clamped before narrowing, as a larger value would turn negative in a signed byte.
  font.above = static_cast<int8_t>(std::min(above, 127));
  font.below = static_cast<int8_t>(std::min(below, 127));
  for (size_t i = 0; i < glyphs.size(); ++i) {
    ZylFontGlyph g;
    g.code = kind == 2 ? bigFontCode(i) : static_cast<uint16_t>(32 + i);
    // The name is left empty, so each definition starts with its NUL.
    if (!hersheyDefinition(glyphs[i], encoding, "", g.definition)) {
      error = name + ": glyph " + std::to_string(glyphs[i].number) + " does not fit a ZYL definition";
      return false;
    }
    font.glyphs.push_back(std::move(g));
  }
  // The space has no strokes: pen up, a code 8 displacement by the width and 0, then the end byte.
  if (kind == 2 && !glyphs.empty()) {
    const int width = glyphs[0].right - glyphs[0].left;
    font.glyphs.insert(font.glyphs.begin(),
                       {32, zylDefinition("space", {2, 8, static_cast<uint8_t>(width), 0, 0})});
  }
  return true;
}

namespace {

struct HersheyFixture {
  const char* file;  // .jhf file name
  const char* name;  // font file name without the extension, and the font name inside
  int kind;
  HersheyEncoding encoding;
  bool withInfo;
};

// The rowmans and timesr sets each appear as kind 1 and as kind 4 with the other encoding, so both
// encodings occur in both kinds.
const HersheyFixture kHersheyFixtures[] = {
    {"futural.jhf", "txt", 1, HersheyEncoding::DisplacementLists, true},
    {"rowmans.jhf", "simplex", 1, HersheyEncoding::VectorBytes, true},
    {"rowmans.jhf", "simplex_uni", 4, HersheyEncoding::DisplacementLists, true},
    {"timesr.jhf", "roman", 1, HersheyEncoding::DisplacementLists, true},
    {"timesr.jhf", "roman_uni", 4, HersheyEncoding::VectorBytes, true},
    {"japanese.jhf", "hershey_big", 2, HersheyEncoding::DisplacementLists, true},
    {"markers.jhf", "markers", 1, HersheyEncoding::VectorBytes, false},
};

bool save(const std::string& folder, const std::string& name, const ZylFontDesc& font, std::string& error) {
  const std::string path = folder + "/" + name + ".zyl";
  if (!saveZylFontFile(path, writeZylFont(font))) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace

// Stops at the first failure, with its message in error; fonts saved before that stay on disk. The
// folder must already exist, as saving does not create it.
bool writeFixtureFonts(const std::string& folder, const std::string& hersheyFolder, std::string& error) {
  for (const HersheyFixture& f : kHersheyFixtures) {
    std::vector<HersheyGlyph> glyphs;
    if (!readJhfFile(hersheyFolder + "/" + f.file, glyphs, error)) return false;
    ZylFontDesc font;
    if (!hersheyFont(glyphs, f.kind, f.encoding, f.name, f.withInfo, font, error) ||
        !save(folder, f.name, font, error))
      return false;
  }
  return save(folder, "handmade", handmadeShapesFont(), error) &&
         save(folder, "handmade_big", handmadeBigFont(), error) &&
         save(folder, "handmade_uni", handmadeUniFont(), error);
}
