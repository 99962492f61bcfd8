// Hershey .jhf parsing and the stroke-to-byte-code conversion of the ZYL fixture fonts.
#include "hershey_jhf.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "zyl_font_writer.h"

namespace {

// Turns .jhf text into glyphs made of pen strokes, and those strokes into shape byte codes.
// readJhfFile keeps the raw coordinates; hersheyDefinition works on strokes that
// hersheyStrokesInShapeUnits has shifted, flipped and cleaned, and encodes each step relative to a
// tracked pen position. The vertical extent is measured straight from the raw points with this
// same baseline.
constexpr int kBaseline = 9;

// With a left bound of -5, the raw point (-5, -12) becomes (0, 21).
HersheyPoint toShapeUnits(const HersheyGlyph& glyph, const HersheyPoint& p) {
  return {p.x - glyph.left, kBaseline - p.y};
}

int8_t asByte(int v) {
  return static_cast<int8_t>(v);
}

// The vector byte for a step, when one exists (length 1..15 in one of the 16 directions).
bool vectorByteFor(int dx, int dy, uint8_t& out) {
  // Directions are stored doubled so that half steps stay whole numbers, and the step is doubled
  // to match. The step (4, 2) is compared as (8, 4), which is direction 1 at length 4, giving the
  // byte 0x41. A zero step matches nothing.
  static const int kDirection2[16][2] = {{2, 0},  {2, 1},  {2, 2},  {1, 2},   {0, 2},   {-1, 2},
                                         {-2, 2}, {-2, 1}, {-2, 0}, {-2, -1}, {-2, -2}, {-1, -2},
                                         {0, -2}, {1, -2}, {2, -2}, {2, -1}};
  for (int d = 0; d < 16; ++d)
    for (int length = 1; length <= 15; ++length)
      if (kDirection2[d][0] * length == 2 * dx && kDirection2[d][1] * length == 2 * dy) {
        out = static_cast<uint8_t>((length << 4) | d);
        return true;
      }
  return false;
}

bool fitsByte(int v) {
  return v >= -128 && v <= 127;
}

}  // namespace

bool readJhfFile(const std::string& path, std::vector<HersheyGlyph>& glyphs, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(' ') == std::string::npos) continue;
    if (line.size() < 8) {
      error = "short glyph line in " + path;
      return false;
    }
    HersheyGlyph glyph;
    // The fields have fixed widths, five columns and then three, so they are cut by position; a
    // separating blank is not needed.
    glyph.number = std::atoi(line.substr(0, 5).c_str());
    const int pairs = std::atoi(line.substr(5, 3).c_str());
    // The count includes the pair that holds the bounds, hence the minimum of 1 and the point loop
    // that starts at 1.
    if (pairs < 1 || pairs > 10000) {
      error = "bad pair count in " + path;
      return false;
    }
    std::string data = line.substr(8);
    // Long glyphs wrap onto the following lines.
    while (data.size() < static_cast<size_t>(2 * pairs) && std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      data += line;
    }
    if (data.size() < static_cast<size_t>(2 * pairs)) {
      error = "glyph " + std::to_string(glyph.number) + " is cut short in " + path;
      return false;
    }
    // 'R' stands for zero: 'M' gives -5 and 'W' gives 5.
    glyph.left = data[0] - 'R';
    glyph.right = data[1] - 'R';
    std::vector<HersheyPoint> stroke;
    for (int i = 1; i < pairs; ++i) {
      const char cx = data[2 * i];
      const char cy = data[2 * i + 1];
      if (cx == ' ' && cy == 'R') {
        // The test keeps a leading or doubled pen lift from storing an empty stroke. The clear()
        // afterwards gives the moved-from vector a known state.
        if (!stroke.empty()) glyph.strokes.push_back(std::move(stroke));
        stroke.clear();
        continue;
      }
      stroke.push_back({cx - 'R', cy - 'R'});
    }
    // The last stroke has no pen lift after it and must be stored here.
    if (!stroke.empty()) glyph.strokes.push_back(std::move(stroke));
    glyphs.push_back(std::move(glyph));
  }
  return true;
}

std::vector<std::vector<HersheyPoint>> hersheyStrokesInShapeUnits(const HersheyGlyph& glyph) {
  std::vector<std::vector<HersheyPoint>> out;
  for (const auto& stroke : glyph.strokes) {
    std::vector<HersheyPoint> points;
    for (const HersheyPoint& p : stroke) {
      const HersheyPoint q = toShapeUnits(glyph, p);
      // A repeated point would give the displacement (0, 0), which is the pair that ends a code 9
      // list and would cut the stroke short.
      if (points.empty() || !(points.back() == q)) points.push_back(q);
    }
    if (points.size() >= 2) out.push_back(std::move(points));
  }
  return out;
}

bool hersheyDefinition(const HersheyGlyph& glyph, HersheyEncoding encoding, const std::string& name,
                       std::vector<uint8_t>& definition) {
  std::vector<uint8_t> program;
  HersheyPoint pen{0, 0};
  // Pen-up moves may be split because nothing is drawn: a move of 300 to the right becomes steps
  // of 127, 127 and 46.
  const auto move = [&](const HersheyPoint& to) {  // a pen-up move, split to fit the bytes
    while (!(pen == to)) {
      const int dx = std::clamp(to.x - pen.x, -127, 127);
      const int dy = std::clamp(to.y - pen.y, -127, 127);
      program.insert(program.end(), {8, static_cast<uint8_t>(asByte(dx)), static_cast<uint8_t>(asByte(dy))});
      pen = {pen.x + dx, pen.y + dy};
    }
  };
  for (const auto& stroke : hersheyStrokesInShapeUnits(glyph)) {
    program.push_back(2);
    move(stroke.front());
    program.push_back(1);
    if (encoding == HersheyEncoding::DisplacementLists) program.push_back(9);
    for (size_t i = 1; i < stroke.size(); ++i) {
      const int dx = stroke[i].x - pen.x;
      const int dy = stroke[i].y - pen.y;
      // Drawn steps are not split, so one outside -128 to 127 fails the glyph and leaves
      // definition as it was.
      if (!fitsByte(dx) || !fitsByte(dy)) return false;
      uint8_t vector = 0;
      if (encoding == HersheyEncoding::DisplacementLists) {
        program.insert(program.end(), {static_cast<uint8_t>(asByte(dx)), static_cast<uint8_t>(asByte(dy))});
      } else if (vectorByteFor(dx, dy, vector)) {
        program.push_back(vector);
      } else {
        program.insert(program.end(),
                       {8, static_cast<uint8_t>(asByte(dx)), static_cast<uint8_t>(asByte(dy))});
      }
      // The pen must follow each drawn step, because the next displacement and the next stroke's
      // move are measured from it.
      pen = stroke[i];
    }
    if (encoding == HersheyEncoding::DisplacementLists) program.insert(program.end(), {0, 0});
  }
  program.push_back(2);
  // A glyph with bounds -5 and 5 ends at (10, 0), wherever its last stroke stopped.
  move({glyph.right - glyph.left, 0});
  program.push_back(0);
  definition = zylDefinition(name, program);
  // The limit covers the name and its NUL as well as the program. The definition has already been
  // assigned when this returns false.
  return definition.size() <= 2000;
}

// Both results start at zero and so are never negative. A point at raw y = -12 raises above to 21;
// one at y = 16 raises below to 7.
void hersheyVerticalExtent(const std::vector<HersheyGlyph>& glyphs, int& above, int& below) {
  above = 0;
  below = 0;
  for (const HersheyGlyph& g : glyphs)
    for (const auto& stroke : g.strokes)
      for (const HersheyPoint& p : stroke) {
        above = std::max(above, kBaseline - p.y);
        below = std::max(below, p.y - kBaseline);
      }
}
