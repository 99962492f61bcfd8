// Colour and colour map: the two palettes, index choice by mapping mode, both stream forms of
// each opcode and the entry reader and writer shared with images and pen patterns.
#include "opcodes/zt_color.h"

#include <algorithm>
#include <new>
#include <utility>

#include "core/zt_file.h"
#include "core/zt_numbers.h"

namespace {

// A lookup past the end of a short map yields this colour from entry(), with full alpha in the top
// byte and the other three channels zero.
constexpr uint32_t opaque_black = 0xFF000000u;

// Shifts 0, 8, 16 and 24 pick blue, green, red and alpha. The result is signed so that
// closest_index() can subtract two channels and get a negative difference.
int channel(uint32_t bgra, int shift) {
  return static_cast<int>((bgra >> shift) & 0xFF);
}

// Fills exactly 256 slots, which the caller must have allocated: fixed colours at 0 to 9, a 6 by 6
// by 6 cube at 10 to 225, greys at 226 to 245 and fixed colours again at 246 to 255.
void fill_default_palette(uint32_t* e) {
  static const uint8_t first[10][3] = {{0, 0, 0},       {128, 0, 0},    {0, 128, 0},   {128, 128, 0},
                                       {0, 0, 128},     {128, 0, 128},  {0, 128, 128}, {192, 192, 192},
                                       {192, 220, 192}, {166, 202, 240}};
  static const uint8_t last[10][3] = {{255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},
                                      {0, 255, 0},     {255, 255, 0},   {0, 0, 255},     {255, 0, 255},
                                      {0, 255, 255},   {255, 255, 255}};
  for (int i = 0; i < 10; ++i) {
    e[i] = zt_bgra(first[i][0], first[i][1], first[i][2], 255);
    e[246 + i] = zt_bgra(last[i][0], last[i][1], last[i][2], 255);
  }
  // Six levels per channel, 51 apart, reach 255 at level 5. Red varies slowest: r = 5, g = 5, b =
  // 5 lands on 10 + 180 + 30 + 5 = 225, the last cube slot.
  for (uint32_t r = 0; r < 6; ++r)
    for (uint32_t g = 0; g < 6; ++g)
      for (uint32_t b = 0; b < 6; ++b) e[10 + 36 * r + 6 * g + b] = zt_bgra(51 * r, 51 * g, 51 * b, 255);
  // Dividing by 19 rather than 20 makes the ramp end on pure white: i = 1 gives 13, i = 10 gives
  // 134 and i = 19 gives 255.
  for (uint32_t i = 0; i < 20; ++i) {
    const uint32_t grey = i * 255 / 19;
    e[226 + i] = zt_bgra(grey, grey, grey, 255);
  }
}

// Also fills all 256 slots: 10 fixed colours, 24 hues of 10 shades each at 10 to 249, and 6 greys
// from 250.
void fill_legacy_palette(uint32_t* e) {
  static const uint8_t first[10][3] = {{0, 0, 0},       {255, 0, 0},    {255, 255, 0}, {0, 255, 0},
                                       {0, 255, 255},   {0, 0, 255},    {255, 0, 255}, {0, 0, 0},
                                       {128, 128, 128}, {220, 220, 220}};
  // The row is the brightness step, darkening downwards, and the column is the channel level 0 to
  // 4 chosen by the hue.
  static const uint8_t full[5][5] = {{0, 63, 127, 191, 255},
                                     {0, 55, 110, 165, 221},
                                     {0, 46, 92, 138, 184},
                                     {0, 37, 74, 112, 149},
                                     {0, 28, 57, 86, 114}};
  // Same rows and columns as the table above, but level 0 starts at about half the row's maximum
  // instead of zero, which washes the hue out.
  static const uint8_t pale[5][5] = {{127, 159, 191, 223, 255},
                                     {110, 138, 165, 193, 221},
                                     {92, 115, 138, 161, 184},
                                     {74, 93, 112, 131, 149},
                                     {57, 71, 86, 100, 114}};
  static const uint8_t greys[6] = {84, 118, 152, 186, 220, 255};
  for (int i = 0; i < 10; ++i) e[i] = zt_bgra(first[i][0], first[i][1], first[i][2], 255);
  for (int h = 0; h < 24; ++h) {
    const int s = h / 4, k = h % 4;
    int q[3] = {0, 0, 0};
    // In each sixth of the hue circle one channel stays at level 4, one at 0, and the third moves
    // with k. For h = 5, s = 1 and k = 1 give levels 3, 4, 0: slot 60 becomes 191,255,0 and slot
    // 61 the pale 223,255,127.
    switch (s) {
      case 0:
        q[0] = 4, q[1] = k, q[2] = 0;
        break;
      case 1:
        q[0] = 4 - k, q[1] = 4, q[2] = 0;
        break;
      case 2:
        q[0] = 0, q[1] = 4, q[2] = k;
        break;
      case 3:
        q[0] = 0, q[1] = 4 - k, q[2] = 4;
        break;
      case 4:
        q[0] = k, q[1] = 0, q[2] = 4;
        break;
      default:
        q[0] = 4, q[1] = 0, q[2] = 4 - k;
        break;
    }
    for (int j = 0; j < 5; ++j) {
      // Full shades take the even slots and pale ones the odd slots. The last pair, h = 23 and j =
      // 4, fills 248 and 249, right before the greys.
      e[10 + 10 * h + 2 * j] = zt_bgra(full[j][q[0]], full[j][q[1]], full[j][q[2]], 255);
      e[11 + 10 * h + 2 * j] = zt_bgra(pale[j][q[0]], pale[j][q[1]], pale[j][q[2]], 255);
    }
  }
  for (int i = 0; i < 6; ++i) e[250 + i] = zt_bgra(greys[i], greys[i], greys[i], 255);
}

// Returns null instead of throwing when memory runs out, so callers must test the result. The
// array has at least one slot and starts zeroed, which set() relies on when it is given no source
// entries.
std::unique_ptr<uint32_t[]> allocate_entries(int32_t count) {
  return std::unique_ptr<uint32_t[]>(new (std::nothrow) uint32_t[static_cast<size_t>(std::max(count, 1))]());
}

}  // namespace

// ---- ZT_Color ----

ZT_Color::ZT_Color(int32_t index_in_map, const ZT_Color_Map& map) : index(index_in_map) {
  // The range test must come before the lookup because entries() does no checking of its own. An
  // empty map has count 0 and so rejects every index.
  if (index_in_map < 0 || index_in_map >= map.count()) throw ZT_Result(ZT_Result::Not_Supported);
  rgba = map.entries()[index_in_map];
}

// Integer arithmetic sorts each channel into six bands: 42 gives 126 >> 7 = 0, 43 gives 129 >> 7 =
// 1, and 255 gives 765 >> 7 = 5. Red 255, green 128, blue 0 therefore yields 180 + 18 + 0 = 198.
// Alpha plays no part.
int32_t ZT_Color::cube_index(uint32_t bgra) {
  const int r = (3 * channel(bgra, 16)) >> 7, g = (3 * channel(bgra, 8)) >> 7,
            b = (3 * channel(bgra, 0)) >> 7;
  return 36 * r + 6 * g + b;
}

// An index already on the colour wins over everything, even when indexed colours are not allowed;
// the mapping mode and that setting only govern the search for a new one.
int32_t ZT_Color::choose_index(ZT_File& file) const {
  if (index != -1) return index;
  if (mapping_mode == No_Mapping || !file.heuristics().allow_indexed_colors) return -1;
  const ZT_Color_Map& map = std::as_const(file.target_rendition()).color_map();
  const int32_t cube = cube_index(rgba);
  // The count test is needed because entry() answers opaque black beyond the count. Without it,
  // opaque black, whose cube index is 0, would seem to match in an empty map.
  const bool cube_exact = cube < map.count() && map.entry(cube) == rgba;
  switch (mapping_mode) {
    case Cube_If_Exact:
      return cube_exact ? cube : -1;
    case Cube:
      return cube;
    case Exact: {
      if (cube_exact) return cube;
      // closest_index() returns an exact match if it finds one, and otherwise the nearest entry,
      // so the comparison afterwards separates the two. The sign test covers an empty map.
      const int32_t closest = map.closest_index(*this);
      return closest >= 0 && map.entry(closest) == rgba ? closest : -1;
    }
    case Closest:
      return cube_exact ? cube : map.closest_index(*this);
    default:
      return -1;
  }
}

ZT_Result ZT_Color::write(ZT_File& file) {
  ZT_TRY(file.write_prologue());
  const int32_t chosen = choose_index(file);
  // The binary indexed form holds one byte: a larger index goes out as the colour itself.
  const bool indexed = chosen != -1 && (chosen <= 0xFF || !file.heuristics().allow_binary_data);
  // Index 300 goes out as "C 300" in a text stream, but in a binary one it exceeds the byte and
  // the four channels are written instead.
  if (indexed) {
    // The sync has to precede the index bytes, since a reader resolves the index against the map
    // it holds when it meets them.
    ZT_TRY(file.target_rendition().sync(file, 0x200u));
    if (!file.heuristics().allow_binary_data) {
      ZT_TRY(file.write_line_start());
      ZT_TRY(file.write_text("C "));
      return file.write_ascii_int(chosen);
    }
    return file.write_in_place(2, [chosen](uint8_t* bytes) {
      bytes[0] = 'c';
      bytes[1] = static_cast<uint8_t>(chosen);
    });
  }
  if (!file.heuristics().allow_binary_data) {
    ZT_TRY(file.write_line_start());
    ZT_TRY(file.write_text("(Color "));
    ZT_TRY(file.write_ascii_rgba(rgba));
    return file.write_text(")");
  }
  ZT_TRY(file.write_byte(0x03));
  return file.write_rgba(rgba);
}

ZT_Result ZT_Color::read(ZT_Opcode& opcode, ZT_File& file) {
  if (opcode.form() == ZT_Opcode::Single_Byte) {
    const uint8_t byte = opcode.token()[0];
    const ZT_Color_Map& map = std::as_const(file.rendition()).color_map();
    switch (byte) {
      case 0x03:
        ZT_TRY(file.read_rgba(rgba));
        index = -1;
        break;
      case 'C': {
        int32_t value = 0;
        ZT_TRY(file.read_ascii_int32(value));
        if (value < 0) return ZT_Result::Corrupt_Data;
        index = value;
        // An index beyond the map is no error: it is kept, and the channels become 0. The count is
        // tested here rather than left to entry(), which would wrap 300 round to slot 44.
        rgba = index < map.count() ? map.entries()[index] : 0u;
        break;
      }
      case 'c': {
        uint8_t value = 0;
        ZT_TRY(file.read(1, &value));
        index = value;
        rgba = index < map.count() ? map.entries()[index] : 0u;
        break;
      }
      default:
        return ZT_Result::Wrong_Opcode_Form;
    }
    read_complete = true;
    return ZT_Result::Ok;
  }
  if (opcode.form() != ZT_Opcode::Extended_ASCII || !opcode.is("(Color")) return ZT_Result::Wrong_Opcode_Form;
  switch (read_stage) {
    ZT_STAGE(read_stage, 0, file.read_ascii_color(*this, true))
    ZT_STAGE(read_stage, 1, opcode.skip_to_closing_paren(file))
    default:
      break;
  }
  // Both steps done leaves the stage at 2, and any other value means the object came in with a bad
  // stage. Resetting it to 0 lets the same object read another colour.
  if (read_stage != 2) return ZT_Result::Internal_Error;
  read_stage = 0;
  read_complete = true;
  return ZT_Result::Ok;
}

// Moves past the operands without touching the channels or index. The 'C' form has no fixed
// length, so its number must be parsed to find where it ends.
ZT_Result ZT_Color::skip_operands(ZT_Opcode& opcode, ZT_File& file) {
  if (opcode.form() == ZT_Opcode::Single_Byte) {
    switch (opcode.token()[0]) {
      case 0x03:
        ZT_TRY(file.skip(4));
        break;
      case 'C': {
        int32_t value = 0;
        ZT_TRY(file.read_ascii_int32(value));
        break;
      }
      case 'c':
        ZT_TRY(file.skip(1));
        break;
      default:
        return ZT_Result::Wrong_Opcode_Form;
    }
  } else if (opcode.form() == ZT_Opcode::Extended_ASCII && opcode.is("(Color")) {
    ZT_TRY(opcode.skip_to_closing_paren(file));
  } else {
    return ZT_Result::Wrong_Opcode_Form;
  }
  read_complete = true;
  return ZT_Result::Ok;
}

ZT_Result ZT_Color::default_action(ZT_Color& color, ZT_File& file) {
  file.rendition().color() = color;
  return ZT_Result::Ok;
}

// ---- ZT_Color_Map ----

ZT_Color_Map::ZT_Color_Map(int32_t version) : m_count(256), m_entries(allocate_entries(256)) {
  // Both palette fillers write through the pointer unconditionally, so a failed allocation has to
  // stop here.
  if (!m_entries) throw ZT_Result(ZT_Result::Out_Of_Memory);
  if (version >= 38)
    fill_default_palette(m_entries.get());
  else
    fill_legacy_palette(m_entries.get());
}

ZT_Color_Map::ZT_Color_Map(const ZT_Color_Map& other) : ZT_Object_Of(other) {
  *this = other;
}

ZT_Color_Map& ZT_Color_Map::operator=(const ZT_Color_Map& other) {
  // Self-assignment must leave early: set() frees the old array before copying, so the source
  // would be gone.
  if (&other == this) return *this;
  read_complete = other.read_complete;
  const ZT_Result r = set(other.m_count, other.m_entries.get());
  stamp = other.stamp;
  m_stage = 0;
  // The failure is thrown only after the stamp and stage are set, leaving an empty map behind.
  // default_action() catches it and turns it back into a return value.
  if (r != ZT_Result::Ok) throw r;
  return *this;
}

// The old array is freed first, so `entries` must not point into this map. A null `entries` gives
// zeroed colours, and a count of zero or less gives an empty map with Ok. The stamp is left alone:
// callers must renew it, because compare() trusts it.
ZT_Result ZT_Color_Map::set(int32_t count, const uint32_t* entries) {
  m_entries.reset();
  m_count = 0;
  if (count <= 0) return ZT_Result::Ok;
  auto copy = allocate_entries(count);
  if (!copy) return ZT_Result::Out_Of_Memory;
  if (entries) std::copy(entries, entries + count, copy.get());
  m_entries = std::move(copy);
  m_count = count;
  return ZT_Result::Ok;
}

void ZT_Color_Map::clear() {
  m_entries.reset();
  m_count = 0;
  stamp = -2;
  m_stage = 0;
}

uint32_t ZT_Color_Map::entry(int32_t i) const {
  // Masking also makes negative indices usable as offsets: -1 becomes 255 and 256 becomes 0.
  const int32_t at = i & 0xFF;
  return at < m_count ? m_entries[at] : opaque_black;
}

int32_t ZT_Color_Map::exact_index(const ZT_Color& color) const {
  // Preferring the colour's own index matters when a map holds duplicates. The legacy palette has
  // black at 0 and 7: a black with index 7 keeps 7, while one without an index gets 0.
  if (color.index != -1 && color.index >= 0 && color.index < m_count && entry(color.index) == color.rgba)
    return color.index;
  for (int32_t i = 0; i < m_count; ++i)
    if (entry(i) == color.rgba) return i;
  return -1;
}

int32_t ZT_Color_Map::closest_index(const ZT_Color& color) const {
  if (m_count < 1) return -1;
  const int32_t exact = exact_index(color);
  if (exact != -1) return exact;
  int32_t best = -1;
  // Starts above the largest possible distance, 4 * 255 * 255 = 260100, so the first entry is sure
  // to replace it and a map with entries never yields -1.
  int32_t best_distance = 0x80000;
  for (int32_t i = 0; i < m_count; ++i) {
    const uint32_t e = entry(i);
    int32_t distance = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      const int d = channel(e, shift) - channel(color.rgba, shift);
      distance += d * d;
    }
    // The strict comparison keeps the lowest index on a tie. Alpha weighs as much as a colour
    // channel.
    if (distance < best_distance) {
      best_distance = distance;
      best = i;
    }
  }
  return best;
}

ZT_Result ZT_Color_Map::write_entries(ZT_File& file) const {
  // An empty map has to be refused here, because its count byte would be 0, which read_entries()
  // takes as 256.
  if (m_count < 1 || m_count > 256) return ZT_Result::Not_Supported;
  ZT_TRY(file.write_byte(static_cast<uint8_t>(m_count == 256 ? 0 : m_count)));
  for (int32_t i = 0; i < m_count; ++i) ZT_TRY(file.write_rgba(m_entries[i]));
  return ZT_Result::Ok;
}

ZT_Result ZT_Color_Map::write(ZT_File& file) {
  ZT_TRY(file.write_prologue());
  if (file.heuristics().allow_binary_data && m_count >= 1 && m_count <= 256) {
    ZT_TRY(file.write_byte('{'));
    // The size covers two code bytes, one count byte, four bytes per entry and the closing brace:
    // 4n + 4, or 1028 for 256 entries.
    ZT_TRY(file.write_int32(4 * m_count + 4));
    ZT_TRY(file.write_uint16(0x0001));
    ZT_TRY(write_entries(file));
    return file.write_byte('}');
  }
  ZT_TRY(file.write_line_start());
  ZT_TRY(file.write_text("(ColorMap "));
  ZT_TRY(file.write_ascii_int(m_count));
  for (int32_t i = 0; i < m_count; ++i) {
    if (i % 4 == 0) {
      // Binary files carry this form without line breaks.
      ZT_TRY(file.heuristics().allow_binary_data ? file.write_text(" ") : file.write_line_start());
      ZT_TRY(file.write_byte('\t'));
    } else {
      ZT_TRY(file.write_text(" "));
    }
    ZT_TRY(file.write_ascii_rgba(m_entries[i]));
  }
  return file.write_text(")");
}

ZT_Result ZT_Color_Map::read_entries(ZT_Opcode& opcode, bool binary, bool with_close, ZT_File& file) {
  // The position within the entries lives in the file, not in the map. Together with m_stage it
  // lets a call that returned early continue at the entry it had reached.
  int32_t& next = file.shared_loop_counter();
  switch (m_stage) {
    case 0: {
      int32_t count = 0;
      if (binary) {
        uint8_t byte = 0;
        ZT_TRY(file.read(1, &byte));
        count = byte == 0 ? 256 : byte;
      } else {
        ZT_TRY(file.read_ascii_int32(count));
        // The limit is checked before anything is allocated, so a text count can ask for at most
        // 65535 entries.
        if (count < 0 || count > 65535) return ZT_Result::Corrupt_Data;
      }
      // New contents need a new stamp, or compare() could take them for the old ones without
      // looking at the entries.
      stamp = file.take_stamp();
      m_entries.reset();
      m_count = 0;
      if (count > 0) {
        m_entries = allocate_entries(count);
        if (!m_entries) return ZT_Result::Out_Of_Memory;
      }
      // Set only once the array exists, so the count never promises more slots than there are.
      m_count = count;
      next = 0;
      m_stage = 1;
    }
      [[fallthrough]];
    case 1:
      while (next < m_count) {
        if (binary) {
          ZT_TRY(file.read_rgba(m_entries[next]));
        } else {
          ZT_Color color;
          ZT_TRY(file.read_ascii_color(color, false));
          m_entries[next] = color.rgba;
        }
        ++next;
      }
      // The counter is shared through the file, so it is put back to 0 for its next user.
      next = 0;
      if (!with_close) {
        m_stage = 0;
        read_complete = true;
        return ZT_Result::Ok;
      }
      m_stage = 2;
      [[fallthrough]];
    case 2:
      if (binary) {
        uint8_t byte = 0;
        ZT_TRY(file.read(1, &byte));
        if (byte != '}') return ZT_Result::Corrupt_Data;
      } else {
        ZT_TRY(opcode.skip_to_closing_paren(file));
      }
      m_stage = 0;
      read_complete = true;
      return ZT_Result::Ok;
    default:
      return ZT_Result::Internal_Error;
  }
}

ZT_Result ZT_Color_Map::read(ZT_Opcode& opcode, ZT_File& file) {
  const bool binary = opcode.form() == ZT_Opcode::Extended_Binary;
  if (!(opcode.form() == ZT_Opcode::Extended_ASCII && opcode.is("(ColorMap")) &&
      !(binary && opcode.binary_code() == 0x0001))
    return ZT_Result::Wrong_Opcode_Form;
  stamp = file.take_stamp();
  ZT_TRY(read_entries(opcode, binary, true, file));
  if (file.stream_version() < 25) {
    // Streams before 0.25 carry the background as the map's first entry.
    if (m_count < 1) return ZT_Result::Not_Supported;
    ZT_Background background;
    background.color.rgba = m_entries[0];
    background.color.index = 0;
    ZT_TRY(file.call_action(background));
  }
  return ZT_Result::Ok;
}

ZT_Result ZT_Color_Map::skip_operands(ZT_Opcode& opcode, ZT_File& file) {
  if (opcode.form() == ZT_Opcode::Extended_ASCII) {
    ZT_TRY(opcode.skip_to_closing_paren(file));
  } else if (opcode.form() == ZT_Opcode::Extended_Binary) {
    if (opcode.binary_size() < 2) return ZT_Result::Corrupt_Data;
    // The size includes the two code bytes, which are already consumed. A 256-entry map has size
    // 1028, leaving 1026: count byte, 1024 entry bytes and the brace.
    ZT_TRY(file.skip(opcode.binary_size() - 2));
  } else {
    return ZT_Result::Wrong_Opcode_Form;
  }
  read_complete = true;
  return ZT_Result::Ok;
}

bool ZT_Color_Map::compare(const ZT_Attribute& other_attribute) const {
  if (other_attribute.object_id() != ZT_Id::ZT_Color_Map) return false;
  const auto& other = static_cast<const ZT_Color_Map&>(other_attribute);
  if (other.m_count != m_count) return false;
  // Equal stamps stand for equal contents, so code that changes entries must also take a new
  // stamp. The counts are compared first, which also keeps std::equal within both arrays.
  if (other.stamp == stamp || m_count < 1) return true;
  return std::equal(m_entries.get(), m_entries.get() + m_count, other.m_entries.get());
}

ZT_Result ZT_Color_Map::sync(ZT_File& file) {
  ZT_Color_Map& reached = file.rendition().color_map();
  if (compare(reached)) return ZT_Result::Ok;
  ZT_TRY(reached.set(m_count, m_entries.get()));
  // Only the rendition's copy gets the new stamp. A second sync of this map then finds the entries
  // equal one by one and writes nothing.
  reached.stamp = file.take_stamp();
  return write(file);
}

ZT_Result ZT_Color_Map::default_action(ZT_Color_Map& map, ZT_File& file) {
  try {
    file.rendition().color_map() = map;
  } catch (const ZT_Result& failure) {
    return failure;
  }
  return ZT_Result::Ok;
}
