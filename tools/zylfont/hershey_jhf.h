// Reader of Hershey fonts in James Hurt's .jhf format (Debian's hershey-fonts-data) and their
// conversion into ZYL shape programs. A .jhf glyph is a number, a pair count, the left and
// right bounds and strokes of points, each coordinate one character offset from 'R'; " R"
// lifts the pen. Y grows downwards and the baseline lies at y = 9.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct HersheyPoint {
  int x = 0;
  int y = 0;
  friend bool operator==(const HersheyPoint&, const HersheyPoint&) = default;
};

struct HersheyGlyph {
  int number = 0;
  int left = 0;
  int right = 0;
  std::vector<std::vector<HersheyPoint>> strokes;  // raw .jhf coordinates
};

// Reads every glyph of a .jhf file (a glyph may wrap over several lines). False with a
// message on a malformed glyph or an unreadable file.
bool readJhfFile(const std::string& path, std::vector<HersheyGlyph>& glyphs, std::string& error);

// The glyph's strokes in ZYL shape units: x from the left bound, y up from the baseline;
// repeated points collapsed and strokes of fewer than two distinct points dropped.
std::vector<std::vector<HersheyPoint>> hersheyStrokesInShapeUnits(const HersheyGlyph& glyph);

// How strokes are written as byte codes.
enum class HersheyEncoding {
  DisplacementLists,  // pen up, one displacement to the stroke's start, pen down, code 9 list
  VectorBytes,        // each step a vector byte where one fits, else a code 8 displacement
};

// The ZYL definition (name, NUL, program) of the glyph: its strokes, then a pen-up move to the
// advance point (right bound, baseline) and the end byte. False when a step does not fit a
// displacement byte.
bool hersheyDefinition(const HersheyGlyph& glyph, HersheyEncoding encoding, const std::string& name,
                       std::vector<uint8_t>& definition);

// Height above and depth below the baseline of a set of glyphs, in shape units.
void hersheyVerticalExtent(const std::vector<HersheyGlyph>& glyphs, int& above, int& below);
