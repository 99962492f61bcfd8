// Lays out the three ZYL file kinds byte by byte (little-endian), the way the font reader
// expects them, and applies the requested damage.
#include "zyl_font_writer.h"

#include <algorithm>
#include <cstdio>
#include <set>

namespace {

// Serialises a font description into one of three byte layouts, all starting with a signature of
// fixed size. The index keeps the order of the entries; kinds 1 and 2 put the definitions after it
// in ascending code order, while the remaining kind puts each definition directly behind its index
// fields. Damage replaces the signature and single count, length or offset fields without changing
// the definitions, and any truncation comes last.
void putI16(std::vector<uint8_t>& out, int32_t v) {
  out.push_back(static_cast<uint8_t>(v & 0xFF));
  out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

// The cast to unsigned makes the shifts well defined for negative values: -1 is written as four
// 0xFF bytes.
void putI32(std::vector<uint8_t>& out, int32_t v) {
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<uint8_t>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF));
}

// Overwrites four bytes that must already exist; the buffer does not grow.
void setI32(std::vector<uint8_t>& out, size_t at, int32_t v) {
  for (int i = 0; i < 4; ++i)
    out[at + i] = static_cast<uint8_t>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
}

std::vector<uint8_t> header(const ZylFontDesc& desc, const ZylFontDamage& damage) {
  const char* kindText = desc.kind == 1 ? "shapes" : desc.kind == 2 ? "bigfont" : "unifont";
  const std::string text =
      damage.signature ? *damage.signature : std::string("Quarnix-86 ") + kindText + " 1.0\r\n\x1a";
  // The standard texts fill these sizes exactly, for example 11 + 6 + 4 + 3 = 24 bytes for shapes.
  // A replacement text is cut or padded with zeros, so the fields after it stay in place.
  const size_t size = desc.kind == 1 ? 24 : 25;
  std::vector<uint8_t> out(size, 0);
  std::copy_n(text.begin(), std::min(size, text.size()), out.begin());
  return out;
}

// The name "txt" gives 8 bytes: three letters, a NUL, above, below, modes and a closing zero. Kind
// 4 has two more before the closing zero.
std::vector<uint8_t> information(const ZylFontDesc& desc) {
  std::vector<uint8_t> info(desc.name.begin(), desc.name.end());
  info.push_back(0);
  info.push_back(static_cast<uint8_t>(desc.above));
  info.push_back(static_cast<uint8_t>(desc.below));
  info.push_back(static_cast<uint8_t>(desc.modes));
  if (desc.kind == 4) {
    info.push_back(static_cast<uint8_t>(desc.encoding));
    info.push_back(0);  // embedding
  }
  info.push_back(0);
  return info;
}

// The entry is a position in the index, not a character code. With font information present that
// is position 0 and the glyphs start at 1; without it the first glyph is 0.
int32_t lengthOf(const ZylFontDamage& damage, size_t entry, size_t actual) {
  const auto it = damage.entryLength.find(entry);
  return it != damage.entryLength.end() ? it->second : static_cast<int32_t>(actual);
}

}  // namespace

std::vector<uint8_t> zylDefinition(const std::string& name, const std::vector<uint8_t>& program) {
  std::vector<uint8_t> out(name.begin(), name.end());
  out.push_back(0);
  out.insert(out.end(), program.begin(), program.end());
  return out;
}

std::vector<uint8_t> writeZylFont(const ZylFontDesc& desc, const ZylFontDamage& damage) {
  std::vector<ZylFontGlyph> entries;
  // The information takes code 0, so it also sorts first and makes the lowest code in a kind 1
  // header 0.
  if (desc.withInfo) entries.push_back({0, information(desc)});
  entries.insert(entries.end(), desc.glyphs.begin(), desc.glyphs.end());

  // Definitions in ascending code order, the first entry of a repeated code only.
  std::vector<const ZylFontGlyph*> ordered;
  // The ordered list points into entries, which must not grow from here on.
  std::set<uint16_t> seen;
  for (const ZylFontGlyph& g : entries)
    if (seen.insert(g.code).second) ordered.push_back(&g);
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const ZylFontGlyph* a, const ZylFontGlyph* b) { return a->code < b->code; });

  std::vector<uint8_t> out = header(desc, damage);
  // Counts every index entry, including those that repeat a code.
  const int16_t count = damage.count ? *damage.count : static_cast<int16_t>(entries.size());
  if (desc.kind == 1) {
    const int lo = ordered.empty() ? 0 : ordered.front()->code;
    const int hi = ordered.empty() ? 0 : ordered.back()->code;
    putI16(out, damage.first ? *damage.first : lo);
    putI16(out, damage.last ? *damage.last : hi);
    putI16(out, count);
    for (size_t i = 0; i < entries.size(); ++i) {
      putI16(out, entries[i].code);
      putI16(out, lengthOf(damage, i, entries[i].definition.size()));
    }
    for (const ZylFontGlyph* g : ordered) out.insert(out.end(), g->definition.begin(), g->definition.end());
  } else if (desc.kind == 2) {
    std::vector<std::pair<int16_t, int16_t>> ranges = desc.ranges;
    if (ranges.empty()) {
      // One-byte codes such as the space are left out of the range: codes 32, 0x8140 and 0x8340
      // give lead bytes 0x81 to 0x83.
      int lead0 = 0xFF, lead1 = 0;
      for (const ZylFontGlyph& g : desc.glyphs)
        if (g.code > 0xFF) {
          lead0 = std::min(lead0, g.code >> 8);
          lead1 = std::max(lead1, g.code >> 8);
        }
      // A lead1 still at zero means there was no two-byte code, and a single default range is
      // written.
      ranges.push_back(lead1 ? std::pair<int16_t, int16_t>(lead0, lead1)
                             : std::pair<int16_t, int16_t>(0x81, 0x81));
    }
    // This first count is always the real one; damage.count changes only the second.
    putI16(out, static_cast<int32_t>(entries.size()));
    putI16(out, count);
    putI16(out, damage.rangeCount ? *damage.rangeCount : static_cast<int16_t>(ranges.size()));
    for (const auto& [start, end] : ranges) {
      putI16(out, start);
      putI16(out, end);
    }
    std::vector<size_t> offsetFields;
    for (size_t i = 0; i < entries.size(); ++i) {
      putI16(out, entries[i].code);
      putI16(out, lengthOf(damage, i, entries[i].definition.size()));
      // Offsets are unknown until the whole index is laid out, so the position of each field is
      // kept and a zero holds its place.
      offsetFields.push_back(out.size());
      putI32(out, 0);
    }
    std::map<uint16_t, int32_t> placed;
    for (const ZylFontGlyph* g : ordered) {
      placed[g->code] = static_cast<int32_t>(out.size());
      out.insert(out.end(), g->definition.begin(), g->definition.end());
    }
    // Looked up by code, so entries that repeat a code all point to the one definition written for
    // it.
    for (size_t i = 0; i < entries.size(); ++i) {
      const auto it = damage.entryOffset.find(i);
      setI32(out, offsetFields[i], it != damage.entryOffset.end() ? it->second : placed[entries[i].code]);
    }
  } else {
    // There is no shared block of definitions here, so an entry with a repeated code is still
    // written in full.
    putI16(out, count);
    for (size_t i = 0; i < entries.size(); ++i) {
      putI16(out, entries[i].code);
      putI16(out, lengthOf(damage, i, entries[i].definition.size()));
      out.insert(out.end(), entries[i].definition.begin(), entries[i].definition.end());
    }
  }
  // Only shortens: a length at or beyond the end leaves the file whole.
  if (damage.truncateAt && *damage.truncateAt < out.size()) out.resize(*damage.truncateAt);
  return out;
}

bool saveZylFontFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose stands first so that the file is closed even after a short write. Its result counts
  // too, because buffered bytes may fail to reach the disk only at this point.
  return std::fclose(f) == 0 && ok;
}
