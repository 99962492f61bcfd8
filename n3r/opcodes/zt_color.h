// Colours of an N3R stream: ZT_Color, the current drawing colour, and ZT_Color_Map, the table
// that indexed colours refer to. A colour goes out by its four channels or, where the map holds
// it and the file allows indexed colours, as an index; the map is written before such an index.
// The map's entry reader and writer also serve the image and pen-pattern opcodes.
#pragma once

#include <cstdint>
#include <memory>

#include "core/zt_object.h"

class ZT_Color_Map;

// A colour value in memory order B, G, R, A (blue in the low byte) from its channels.
constexpr uint32_t zt_bgra(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  return (b & 0xFF) | ((g & 0xFF) << 8) | ((r & 0xFF) << 16) | ((a & 0xFF) << 24);
}

class ZT_Color : public ZT_Attribute_Of<ZT_Color, ZT_Id::ZT_Color> {
public:
  // How the writer looks for an index when the colour has none (allow indexed colours on).
  enum Mapping_Mode : int32_t { No_Mapping = 0, Cube_If_Exact = 1, Cube = 2, Exact = 3, Closest = 4 };

  // Opaque white, no index, no mapping.
  ZT_Color() = default;
  explicit ZT_Color(uint32_t bgra) : rgba(bgra) {}
  // Entry `index` of `map`, keeping the index; throws ZT_Result 18 when the map has no such entry.
  ZT_Color(int32_t index, const ZT_Color_Map& map);

  // 0x03 R G B A, 'C' text index, 'c' byte index, "(Color" text channels or index.
  ZT_Result read(ZT_Opcode& opcode, ZT_File& file) override;
  // Prologue; then the index form ("C n" / 'c' n, after the colour map is synced) when the
  // colour has an index or its mapping mode finds one, else "(Color r,g,b,a)" / 0x03 R G B A.
  ZT_Result write(ZT_File& file) override;
  ZT_Result skip_operands(ZT_Opcode& opcode, ZT_File& file) override;
  // Equal channels and index (the mapping mode is not compared).
  bool same_value(const ZT_Color& other) const { return rgba == other.rgba && index == other.index; }

  // The cube index 36R' + 6G' + B' with X' = (3X) >> 7 (0..215).
  static int32_t cube_index(uint32_t bgra);
  // Copies the colour into the current rendition.
  static ZT_Result default_action(ZT_Color& color, ZT_File& file);

  uint32_t rgba = 0xFFFFFFFFu;
  int32_t index = -1;
  int32_t mapping_mode = No_Mapping;
  int32_t read_stage = 0;

private:
  // The index the writer uses, or -1.
  int32_t choose_index(ZT_File& file) const;
};

class ZT_Color_Map
    : public ZT_Object_Of<ZT_Color_Map, ZT_Id::ZT_Color_Map, ZT_Object::Attribute, ZT_Attribute> {
public:
  // 256 entries: the default palette from stream version 38 on, the legacy one below.
  // Throws ZT_Result 5 when memory runs out (also the copies).
  explicit ZT_Color_Map(int32_t version = 38);
  ZT_Color_Map(const ZT_Color_Map& other);
  ZT_Color_Map& operator=(const ZT_Color_Map& other);

  // No entries, stamp -2, stage 0.
  void clear();
  int32_t count() const { return m_count; }
  const uint32_t* entries() const { return m_entries.get(); }
  // Entry i modulo 256, or opaque black beyond the count.
  uint32_t entry(int32_t i) const;
  // Replaces the entries by a copy of `count` colours; Out_Of_Memory leaves the map empty.
  ZT_Result set(int32_t count, const uint32_t* entries);

  // The colour's own index when it is valid and matches, else the lowest matching entry, else -1.
  int32_t exact_index(const ZT_Color& color) const;
  // -1 for an empty map; the exact index; else the entry of least squared RGBA distance.
  int32_t closest_index(const ZT_Color& color) const;

  // Binary count byte (256 as 0) and the entries as R, G, B, A; Not_Supported for a map of no
  // entries or more than 256, which the count byte cannot carry.
  ZT_Result write_entries(ZT_File& file) const;
  // Resumable count and entries reader (binary or text), with the closing byte or ')' when
  // `with_close`. Text counts above 65535 are corrupt.
  ZT_Result read_entries(ZT_Opcode& opcode, bool binary, bool with_close, ZT_File& file);

  // "(ColorMap" text or extended binary 0x0001.
  ZT_Result read(ZT_Opcode& opcode, ZT_File& file) override;
  // Prologue; "(ColorMap n" with four entries a line, or '{' size 0x0001 entries '}'. A map the
  // count byte cannot carry goes out in the text form in binary files too.
  ZT_Result write(ZT_File& file) override;
  ZT_Result skip_operands(ZT_Opcode& opcode, ZT_File& file) override;
  // Same count; equal stamps (or no entries) are equal at once, else every entry.
  bool compare(const ZT_Attribute& other) const override;
  // Gives the current rendition's map a copy of this one with a fresh stamp, then writes.
  ZT_Result sync(ZT_File& file) override;

  // Assigns the map to the current rendition's map.
  static ZT_Result default_action(ZT_Color_Map& map, ZT_File& file);

  int32_t stamp = -1;

private:
  int32_t m_count = 0;
  std::unique_ptr<uint32_t[]> m_entries;
  int32_t m_stage = 0;
};
