// Images: placement (relative corners, the rotation table), both stream forms of both classes
// and the resumable reader, whose data buffer grows only as the bytes arrive.
#include "opcodes/zt_image.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/zt_file.h"
#include "core/zt_numbers.h"
#include "opcodes/zt_color.h"

namespace {

// The state bits that both write methods ask the rendition to sync before an image goes out.
constexpr uint32_t image_mask = 0x24210Cu;
// Added to image_mask by ZT_Image::write for Indexed images only.
constexpr uint32_t color_map_bit = 0x200u;

// These spellings must stay equal to those in the two words() tables: write_image sends them and
// read_image compares them exactly, including case and spaces.
const char* word_of(const ZT_Image_Data::Format format) {
  switch (format) {
    case ZT_Image_Data::Bitonal:
      return "bitonal";
    case ZT_Image_Data::Group3X:
      return "group 3X";
    case ZT_Image_Data::Indexed:
      return "indexed";
    case ZT_Image_Data::Mapped:
      return "mapped";
    case ZT_Image_Data::RGB:
      return "RGB";
    case ZT_Image_Data::RGBA:
      return "RGBA";
    case ZT_Image_Data::JPEG:
      return "JPEG";
    case ZT_Image_Data::Group4:
      return "Group4";
    case ZT_Image_Data::PNG:
      return "PNG";
    case ZT_Image_Data::Group4X:
      return "group 4X";
  }
  return "";
}

// The pixels whose four bytes the RGBA byte swap may touch: never past the data.
int32_t rgba_pixels(int32_t rows, int32_t columns, int32_t size) {
  // The product is formed in 64 bits because two 16-bit dimensions can exceed int32_t. A 10 by 10
  // picture with 399 bytes gives min(100, 99) = 99 pixels. The writer and the reader both use this
  // count, so they swap the same bytes.
  return static_cast<int32_t>(std::min<int64_t>(int64_t{rows} * columns, size / 4));
}

}  // namespace

// ---- shared layout ----

ZT_Image_Data::~ZT_Image_Data() = default;

// Pointer, size and capacity are cleared together, since data may point into the buffer just
// freed. The zero capacity also makes read_data allocate a buffer of its own for the first chunk
// instead of writing through an old pointer.
void ZT_Image_Data::release_data() {
  m_owned_data.reset();
  data = nullptr;
  data_size = 0;
  m_data_capacity = 0;
}

// The object only borrows map: the caller keeps ownership and must keep it alive while the image
// uses it. A map adopted earlier is freed first, so it must not be the one passed in.
void ZT_Image_Data::set_color_map(ZT_Color_Map* map) {
  m_owned_map.reset();
  color_map = map;
}

// Takes ownership and frees any buffer owned before. The bytes must hold at least size bytes, as
// size becomes both the length and the capacity.
void ZT_Image_Data::adopt_data(std::unique_ptr<uint8_t[]> bytes, int32_t size) {
  m_owned_data = std::move(bytes);
  data = m_owned_data.get();
  data_size = size;
  m_data_capacity = size;
}

// The owning counterpart of set_color_map; the reader uses it for the maps it builds.
void ZT_Image_Data::adopt_color_map(std::unique_ptr<ZT_Color_Map> map) {
  m_owned_map = std::move(map);
  color_map = m_owned_map.get();
}

void ZT_Image_Data::update_bounds(ZT_File&) {
  add_point_to_bounds(*this, first_corner, nullptr);
  add_point_to_bounds(*this, second_corner, nullptr);
}

// The flag makes a repeated call harmless, as a second conversion would shift the corners again.
// This and to_absolute both convert the first corner before the second; keep that order the same
// in both.
void ZT_Image_Data::to_relative(ZT_File& file) {
  if (relative) return;
  first_corner = file.to_relative(first_corner);
  second_corner = file.to_relative(second_corner);
  relative = true;
}

void ZT_Image_Data::to_absolute(ZT_File& file) {
  if (!relative) return;
  first_corner = file.to_absolute(first_corner);
  second_corner = file.to_absolute(second_corner);
  relative = false;
}

// Applies t once; later calls do nothing until read_image clears the flag for new corners. A
// quarter turn swaps which corner supplies each extreme, so the corners are recombined to keep
// their roles. With t1 = (0,0) and t2 = (-4,10), rotation 90 gives the corners (-4,0) and (0,10).
void ZT_Image_Data::transform(const ZT_Transform& t) {
  if (transformed) return;
  const ZT_Logical_Point t1 = ZT_Logical_Point::transform(first_corner, t);
  const ZT_Logical_Point t2 = ZT_Logical_Point::transform(second_corner, t);
  switch (t.rotation) {
    case 0:
      first_corner = t1, second_corner = t2;
      break;
    case 90:
      first_corner = {t2.x, t1.y}, second_corner = {t1.x, t2.y};
      break;
    case 180:
      first_corner = t2, second_corner = t1;
      break;
    case 270:
      first_corner = {t1.x, t2.y}, second_corner = {t2.x, t1.y};
      break;
    default:
      // Only quarter turns can be expressed by two corners. The throw leaves corners and flag
      // unchanged, and write_image and read_image turn it into a returned result.
      throw ZT_Result(ZT_Result::Internal_Error);
  }
  transformed = true;
}

ZT_Result ZT_Image_Data::skip_operands(ZT_Opcode& opcode, ZT_File& file) {
  if (opcode.form() == ZT_Opcode::Extended_ASCII) {
    ZT_TRY(opcode.skip_to_closing_paren(file));
  } else if (opcode.form() == ZT_Opcode::Extended_Binary) {
    // The announced size counts the two-byte format code, which belongs to the opcode and has been
    // consumed already. Hence at least 2 is required and 2 is taken off the distance to skip.
    if (opcode.binary_size() < 2) return ZT_Result::Corrupt_Data;
    ZT_TRY(file.skip(opcode.binary_size() - 2));
  } else {
    return ZT_Result::Wrong_Opcode_Form;
  }
  read_complete = true;
  return ZT_Result::Ok;
}

ZT_Result ZT_Image_Data::write_binary_data(ZT_File& file) const {
  if (data_size <= 0 || data == nullptr) return ZT_Result::Ok;
  // Only RGBA needs its bytes reordered; other formats go out in one call.
  if (format != RGBA) return file.write(data_size, data);
  const int32_t pixels = rgba_pixels(rows, columns, data_size);
  uint8_t buffer[4096];
  int32_t used = 0;
  for (int32_t p = 0; p < pixels; ++p) {
    const uint8_t* in = data + 4 * p;
    // Bytes 0 and 2 of each pixel trade places in a copy, so the image keeps its own order. The
    // reader swaps them back in stage 37.
    buffer[used] = in[2];
    buffer[used + 1] = in[1];
    buffer[used + 2] = in[0];
    buffer[used + 3] = in[3];
    used += 4;
    // The buffer holds exactly 1024 pixels of four bytes, so equality is enough to detect that it
    // is full.
    if (used == static_cast<int32_t>(sizeof buffer)) {
      ZT_TRY(file.write(used, buffer));
      used = 0;
    }
  }
  if (used > 0) ZT_TRY(file.write(used, buffer));
  // Bytes beyond the whole pixels go out as they are.
  const int32_t rest = data_size - 4 * pixels;
  return rest > 0 ? file.write(rest, data + 4 * pixels) : ZT_Result(ZT_Result::Ok);
}

// Writes the text or binary form for both classes. The object itself changes: the corners may be
// transformed, and the binary form leaves them relative. The write methods must have checked
// format, data and colour map first.
ZT_Result ZT_Image_Data::write_image(ZT_File& file, uint32_t mask) {
  ZT_TRY(file.target_rendition().sync(file, mask));
  if (file.heuristics().apply_transform) {
    try {
      transform(file.heuristics().transform);
    } catch (const ZT_Result& failure) {
      return failure;
    }
  }
  const bool with_map = carries_map(format);
  // Four bytes for each colour plus one more, so a map of two colours takes 9. The map is
  // dereferenced here without a test; the write methods refuse a null one for Group3X, Mapped and
  // Group4X.
  const int32_t map_bytes = with_map ? 4 * color_map->count() + 1 : 0;
  if (!file.heuristics().allow_binary_data) {
    ZT_TRY(file.write_geometry_line_start());
    ZT_TRY(file.write_text(opcode_text()));
    ZT_TRY(file.write_quoted_string(word_of(static_cast<Format>(format)), true));
    char text[96];
    zt_sprintf(text, sizeof text, " %d %d,%d ", identifier, columns, rows);
    ZT_TRY(file.write_text(text));
    ZT_TRY(file.write_ascii_points(1, &first_corner));
    ZT_TRY(file.write_text(" "));
    ZT_TRY(file.write_ascii_points(1, &second_corner));
    if (with_map) {
      ZT_TRY(file.write_text(" "));
      // Only Group4X announces the size of its map, which the reader takes in stage 18.
      if (format == Group4X) {
        ZT_TRY(file.write_ascii_int(map_bytes));
        ZT_TRY(file.write_text(" "));
      }
      ZT_TRY(color_map->write(file));
    }
    ZT_TRY(file.write_text(" ("));
    ZT_TRY(file.write_ascii_int(data_size));
    ZT_TRY(file.write_text(" "));
    ZT_TRY(file.write_hex(data_size, data));
    // The first parenthesis closes the data group opened before the size, the second the opcode
    // itself.
    return file.write_text("))");
  }
  // The binary form stores relative corners, and the reader converts them back as soon as it has
  // them.
  to_relative(file);
  ZT_TRY(file.write_byte('{'));
  // The 31 bytes are format, columns and rows (6), two corners (16), identifier (4), data size (4)
  // and the closing brace (1). With 100 data bytes and a map of two colours the field holds 140. A
  // new field must be added to this sum, or skip_operands will stop in the wrong place.
  ZT_TRY(file.write_int32(data_size + 31 + map_bytes));
  ZT_TRY(file.write_uint16(format));
  ZT_TRY(file.write_uint16(columns));
  ZT_TRY(file.write_uint16(rows));
  ZT_TRY(file.write_int32(first_corner.x));
  ZT_TRY(file.write_int32(first_corner.y));
  ZT_TRY(file.write_int32(second_corner.x));
  ZT_TRY(file.write_int32(second_corner.y));
  ZT_TRY(file.write_int32(identifier));
  if (with_map) ZT_TRY(color_map->write_entries(file));
  ZT_TRY(file.write_int32(data_size));
  ZT_TRY(write_binary_data(file));
  return file.write_byte('}');
}

// Reads the rest of the data in chunks of at most 64 KB. m_data_read moves only after a chunk
// succeeds, so a later call continues at the first chunk not yet complete. The caller must have
// called release_data, set data_size and zeroed m_data_read; for size zero no buffer is made.
ZT_Result ZT_Image_Data::read_data(ZT_File& file, bool hex) {
  while (m_data_read < data_size) {
    const int32_t chunk = std::min(65536, data_size - m_data_read);
    if (m_data_read + chunk > m_data_capacity) {
      // Capacity doubles but never exceeds data_size: 200000 bytes pass through 65536, 131072 and
      // 200000. A stream that announces much and delivers little thus costs little memory.
      const int32_t slots = static_cast<int32_t>(
          std::min<int64_t>(data_size, std::max<int64_t>(int64_t{m_data_capacity} * 2, m_data_read + chunk)));
      std::unique_ptr<uint8_t[]> grown(new (std::nothrow) uint8_t[static_cast<size_t>(slots)]);
      if (!grown) return ZT_Result::Out_Of_Memory;
      // Only the bytes read so far are worth copying; the rest of the new buffer is still to be
      // filled.
      if (m_data_read > 0) std::memcpy(grown.get(), m_owned_data.get(), static_cast<size_t>(m_data_read));
      m_owned_data = std::move(grown);
      data = m_owned_data.get();
      m_data_capacity = slots;
    }
    ZT_TRY(hex ? file.read_hex(chunk, data + m_data_read) : file.read(chunk, data + m_data_read));
    m_data_read += chunk;
  }
  return ZT_Result::Ok;
}

// A state machine in which m_read_stage names the next step: 10 to 25 for text, 30 to 38 for
// binary, 50 to finish. A stage advances only after its read succeeds, so calling again after a
// failed read repeats that step. Locals are lost between calls, so whatever a later stage needs
// must live in a member.
ZT_Result ZT_Image_Data::read_image(ZT_Opcode& opcode, ZT_File& file) {
  int count = 0;
  const Word* table = words(count);
  uint8_t byte = 0;
  for (;;) {
    switch (m_read_stage) {
      case 0:
        if (opcode.form() == ZT_Opcode::Extended_ASCII) {
          m_read_stage = 10;
        } else if (opcode.form() == ZT_Opcode::Extended_Binary) {
          const uint16_t code = opcode.binary_code();
          // Each class accepts only the formats in its own words() table.
          if (std::none_of(table, table + count, [code](const Word& w) { return w.format == code; }))
            return ZT_Result::Wrong_Opcode_Form;
          format = static_cast<uint8_t>(code);
          m_read_stage = 30;
        } else {
          return ZT_Result::Wrong_Opcode_Form;
        }
        break;
      // ---- text form ----
      case 10: {
        std::unique_ptr<char[]> word;
        ZT_TRY(file.read_string(word, 41));
        const Word* found = std::find_if(table, table + count, [&word](const Word& w) {
          return word && std::strcmp(word.get(), w.word) == 0;
        });
        // An unknown word, or none at all, is reported apart from damaged data.
        if (found == table + count) return ZT_Result::Unsupported_Format;
        format = found->format;
        m_read_stage = 11;
        break;
      }
      case 11:
        ZT_TRY(file.read_ascii_int32(identifier));
        // Bitonal is never read back in either form, because the writer turns such images into
        // Group3X first.
        if (format == Bitonal) return ZT_Result::Corrupt_Data;
        m_read_stage = 13;
        break;
      case 13:
        ZT_TRY(file.read_ascii_uint16(columns));
        m_read_stage = 14;
        break;
      case 14:
        ZT_TRY(file.read(1, &byte));
        if (byte != ',') return ZT_Result::Corrupt_Data;
        m_read_stage = 15;
        break;
      case 15:
        ZT_TRY(file.read_ascii_uint16(rows));
        m_read_stage = 16;
        break;
      case 16:
        ZT_TRY(file.read_ascii_point(first_corner));
        m_read_stage = 17;
        break;
      case 17:
        ZT_TRY(file.read_ascii_point(second_corner));
        // Text corners are absolute already, so no conversion follows.
        relative = false;
        // Group4X has a byte count before its map, other formats with a map start it directly, and
        // the rest go on to the data.
        m_read_stage = carries_map(format) ? (format == Group4X ? 18 : 19) : 21;
        break;
      case 18:
        ZT_TRY(file.read_ascii_uint16(m_map_byte_count));
        // A count of zero means that no map follows.
        m_read_stage = m_map_byte_count == 0 ? 21 : 19;
        break;
      case 19: {
        // The map is a nested opcode. It is kept in a member so that stage 20 can resume reading
        // the map with it.
        ZT_TRY(m_opcode.read_opcode(file, false));
        std::unique_ptr<ZT_Color_Map> map;
        // The nothrow form covers only the allocation; the constructor itself may still throw a
        // ZT_Result.
        try {
          map.reset(new (std::nothrow) ZT_Color_Map(38));
        } catch (const ZT_Result& failure) {
          return failure;
        }
        if (!map) return ZT_Result::Out_Of_Memory;
        map->clear();
        adopt_color_map(std::move(map));
        m_read_stage = 20;
        break;
      }
      case 20:
        ZT_TRY(color_map->read(m_opcode, file));
        m_read_stage = 21;
        break;
      case 21:
        ZT_TRY(file.skip_blanks());
        m_read_stage = 22;
        break;
      case 22:
        ZT_TRY(file.read(1, &byte));
        if (byte != '(') return ZT_Result::Corrupt_Data;
        // The parenthesis was read as a plain byte, so the depth is raised by hand. Stage 25 then
        // skips past the closing of both the data group and the opcode.
        file.change_parenthesis_depth(1);
        m_read_stage = 23;
        break;
      case 23: {
        int32_t size = 0;
        ZT_TRY(file.read_ascii_int32(size));
        if (size < 0 || size > max_data_size) return ZT_Result::Corrupt_Data;
        // Must come before data_size is set, since it resets the size to zero.
        release_data();
        data_size = size;
        m_data_read = 0;
        m_read_stage = 24;
        break;
      }
      case 24:
        ZT_TRY(read_data(file, true));
        m_read_stage = 25;
        break;
      case 25:
        ZT_TRY(opcode.skip_to_closing_paren(file));
        m_read_stage = 50;
        break;
      // ---- binary form ----
      case 30: {
        if (format == Bitonal) return ZT_Result::Corrupt_Data;
        uint8_t b[4];
        ZT_TRY(file.read(4, b));
        columns = zt_get_u16(b);
        rows = zt_get_u16(b + 2);
        m_read_stage = 32;
        break;
      }
      case 32: {
        uint8_t b[16];
        ZT_TRY(file.read(16, b));
        first_corner = {zt_get_i32(b), zt_get_i32(b + 4)};
        second_corner = {zt_get_i32(b + 8), zt_get_i32(b + 12)};
        // The flag must be set first, as to_absolute does nothing for corners not marked relative.
        relative = true;
        to_absolute(file);
        m_read_stage = 33;
        break;
      }
      case 33: {
        uint8_t b[4];
        ZT_TRY(file.read(4, b));
        identifier = zt_get_i32(b);
        // The stage for formats without a map; the branch below replaces it with 35 once the map
        // is in place.
        m_read_stage = 36;
        if (carries_map(format)) {
          std::unique_ptr<ZT_Color_Map> map;
          try {
            map.reset(new (std::nothrow) ZT_Color_Map(38));
          } catch (const ZT_Result& failure) {
            return failure;
          }
          if (!map) return ZT_Result::Out_Of_Memory;
          map->clear();
          adopt_color_map(std::move(map));
          m_read_stage = 35;
        }
        break;
      }
      case 35:
        ZT_TRY(color_map->read_entries(opcode, true, false, file));
        m_read_stage = 36;
        break;
      case 36: {
        uint8_t b[4];
        ZT_TRY(file.read(4, b));
        const int32_t size = zt_get_i32(b);
        if (size < 0 || size > max_data_size) return ZT_Result::Corrupt_Data;
        release_data();
        data_size = size;
        m_data_read = 0;
        m_read_stage = 37;
        break;
      }
      case 37:
        ZT_TRY(read_data(file, false));
        // The swap shares a stage with the end of read_data and has no failing step after it, so
        // it runs exactly once. As a stage of its own that could be repeated, it would undo
        // itself.
        if (format == RGBA) {
          const int32_t pixels = rgba_pixels(rows, columns, data_size);
          for (int32_t p = 0; p < pixels; ++p) std::swap(data[4 * p], data[4 * p + 2]);
        }
        m_read_stage = 38;
        break;
      case 38:
        ZT_TRY(file.read(1, &byte));
        if (byte != '}') return ZT_Result::Corrupt_Data;
        m_read_stage = 50;
        break;
      case 50:
        // Resets the machine so that the object can read another image, and clears transformed
        // because the corners are new.
        m_read_stage = 0;
        transformed = false;
        if (file.heuristics().apply_transform) {
          try {
            transform(file.heuristics().transform);
          } catch (const ZT_Result& failure) {
            return failure;
          }
        }
        read_complete = true;
        return ZT_Result::Ok;
      default:
        return ZT_Result::Internal_Error;
    }
  }
}

// ---- ZT_Image ----

ZT_Image::ZT_Image() {
  format = RGBA;
}

ZT_Image::ZT_Image(uint8_t image_format) {
  format = image_format;
}

// The table is static, so the returned pointer stays valid, and count must match its number of
// rows.
const ZT_Image_Data::Word* ZT_Image::words(int& count) const {
  static const Word table[] = {{"bitonal", Bitonal}, {"group 3X", Group3X}, {"indexed", Indexed},
                               {"mapped", Mapped},   {"RGB", RGB},          {"RGBA", RGBA},
                               {"JPEG", JPEG}};
  count = 7;
  return table;
}

ZT_Result ZT_Image::write(ZT_File& file) {
  // A drawable still pending precedes this image, so it has to reach the file first, even if the
  // image is then refused.
  ZT_TRY(file.dump_pending_drawable());
  if (rows == 0 || columns == 0 || data == nullptr || data_size < 0) return ZT_Result::Not_Supported;
  uint32_t mask = image_mask;
  switch (format) {
    case Bitonal:
      // Encodes in place: afterwards format is Group3X and data holds the code, so the map checks
      // below apply and write_image sees the new format.
      ZT_TRY(encode_group3x());
      [[fallthrough]];
    case Group3X:
    case Mapped:
      if (color_map == nullptr) return ZT_Result::Write_Failed;
      if (color_map->count() < 1 || color_map->count() > 256) return ZT_Result::Not_Supported;
      break;
    case Indexed:
      mask |= color_map_bit;
      break;
    case RGB:
    case RGBA:
    case JPEG:
      break;
    default:
      return ZT_Result::Internal_Error;
  }
  return write_image(file, mask);
}

ZT_Result ZT_Image::read(ZT_Opcode& opcode, ZT_File& file) {
  return read_image(opcode, file);
}

// ---- ZT_PNG_Group4_Image ----

ZT_PNG_Group4_Image::ZT_PNG_Group4_Image() {
  format = PNG;
}

ZT_PNG_Group4_Image::ZT_PNG_Group4_Image(uint8_t image_format) {
  format = image_format;
}

const ZT_Image_Data::Word* ZT_PNG_Group4_Image::words(int& count) const {
  static const Word table[] = {{"group 4X", Group4X}, {"Group4", Group4}, {"PNG", PNG}};
  count = 3;
  return table;
}

ZT_Result ZT_PNG_Group4_Image::write(ZT_File& file) {
  ZT_TRY(file.dump_pending_drawable());
  // Unlike ZT_Image::write, this accepts empty data, with a null pointer, and does not test rows
  // or columns.
  if (data_size < 0 || (data_size > 0 && data == nullptr)) return ZT_Result::Not_Supported;
  switch (format) {
    case Group4:
    case PNG:
      break;
    case Group4X:
      if (color_map == nullptr) return ZT_Result::Write_Failed;
      if (color_map->count() < 1 || color_map->count() > 256) return ZT_Result::Not_Supported;
      break;
    default:
      return ZT_Result::Internal_Error;
  }
  return write_image(file, image_mask);
}

ZT_Result ZT_PNG_Group4_Image::read(ZT_Opcode& opcode, ZT_File& file) {
  return read_image(opcode, file);
}
