// Writer of ZYL font files (shapes file, big font, unicode font) for the test fixtures, with
// switches that damage the header, counts, index lengths and offsets for failure tests.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// One shape: its code and its whole definition (name, NUL, byte codes).
struct ZylFontGlyph {
  uint16_t code = 0;
  std::vector<uint8_t> definition;
};

// Builds a definition from a name and a program of byte codes.
std::vector<uint8_t> zylDefinition(const std::string& name, const std::vector<uint8_t>& program);

struct ZylFontDesc {
  int kind = 1;  // 1 shapes file, 2 big font, 4 unicode font
  std::string name;
  int8_t above = 0;
  int8_t below = 0;
  int8_t modes = 0;
  int8_t encoding = 0;               // unicode fonts only
  bool withInfo = true;              // write the font-information shape (code 0, or the first unicode record)
  std::vector<ZylFontGlyph> glyphs;  // in index order (the definitions follow in code order)
  std::vector<std::pair<int16_t, int16_t>> ranges;  // big font: lead-byte ranges (default: from the codes)
};

// What to break. Entry numbers count the index entries as written, the information first.
struct ZylFontDamage {
  std::optional<std::string> signature;  // header text in place of the kind's own (NUL-padded)
  std::optional<size_t> truncateAt;      // the file is cut to this many bytes
  std::optional<int16_t> first, last, count, rangeCount;
  std::map<size_t, int32_t> entryLength;  // index (or record) length fields
  std::map<size_t, int32_t> entryOffset;  // big-font offset fields
};

// The bytes of the font file.
std::vector<uint8_t> writeZylFont(const ZylFontDesc& desc, const ZylFontDamage& damage = {});
// Writes bytes to a file; false (with errno set) when it cannot be written whole.
bool saveZylFontFile(const std::string& path, const std::vector<uint8_t>& bytes);
