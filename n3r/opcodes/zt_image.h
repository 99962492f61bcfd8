// Raster pictures of an N3R stream. ZT_Image carries pixel data in one of seven formats
// (bitonal, group 3X, indexed, mapped, RGB, RGBA, JPEG) between two corner points;
// ZT_PNG_Group4_Image carries PNG, Group 4 and group 4X pictures. Both are written at once,
// never merged. Pixel data is opaque except that bitonal pixels are encoded to group 3X before
// writing and RGBA pixels change byte order between memory (B, G, R, A) and binary streams.
#pragma once

#include <cstdint>
#include <memory>

#include "core/zt_object.h"
#include "core/zt_opcode.h"

class ZT_Color_Map;

// What both image classes share: layout, placement, data ownership and the stream forms.
class ZT_Image_Data : public ZT_Drawable {
public:
  enum Format : uint8_t {
    Bitonal = 2,
    Group3X = 3,
    Indexed = 4,
    Mapped = 5,
    RGB = 6,
    RGBA = 7,
    JPEG = 8,
    Group4 = 9,
    PNG = 12,
    Group4X = 13,
  };
  // The largest data size a stream may announce; the buffer grows only as the bytes arrive.
  static constexpr int32_t max_data_size = 1 << 30;

  ZT_Image_Data(const ZT_Image_Data&) = delete;
  ZT_Image_Data& operator=(const ZT_Image_Data&) = delete;
  ~ZT_Image_Data() override;

  // Uses the caller's bytes and colour map; the caller keeps them (both owned flags off).
  void set_data(int32_t size, uint8_t* bytes) { release_data(), data_size = size, data = bytes; }
  void set_color_map(ZT_Color_Map* map);
  // Takes ownership of the bytes or the map.
  void adopt_data(std::unique_ptr<uint8_t[]> bytes, int32_t size);
  void adopt_color_map(std::unique_ptr<ZT_Color_Map> map);
  bool owns_data() const { return m_owned_data != nullptr; }
  bool owns_color_map() const { return m_owned_map != nullptr; }

  // Widens the bounds by both corners (no line-weight margin).
  void update_bounds(ZT_File& file) override;
  // The first corner becomes relative to the file's current point, the second to the first.
  void to_relative(ZT_File& file);
  void to_absolute(ZT_File& file);
  // Maps both corners once, keeping their roles on the rotated picture; a rotation other than
  // 0, 90, 180, 270 throws ZT_Result 10.
  void transform(const ZT_Transform& transform);

  // Images are never delayed: Internal_Error.
  ZT_Result delay(ZT_File&) override { return ZT_Result::Internal_Error; }
  ZT_Result dump(ZT_File&) override { return ZT_Result::Internal_Error; }
  // Consumes the operands of an opcode not read yet: to the closing parenthesis (text) or the
  // binary opcode's size.
  ZT_Result skip_operands(ZT_Opcode& opcode, ZT_File& file) override;

  uint16_t rows = 0;
  uint16_t columns = 0;
  uint8_t format = 0;
  int32_t identifier = 0;
  ZT_Color_Map* color_map = nullptr;
  int32_t data_size = 0;
  uint8_t* data = nullptr;
  ZT_Logical_Point first_corner;
  ZT_Logical_Point second_corner;
  bool transformed = false;
  bool relative = false;

protected:
  // The format words of a class, and the class's opcode text ("(Image " ...).
  struct Word {
    const char* word;
    uint8_t format;
  };
  ZT_Image_Data() = default;
  void release_data();
  // True when the format carries its colour map with the image (3, 5, 13).
  virtual bool carries_map(uint8_t format) const = 0;
  // The class's format words and its text opcode ("(Image " ...).
  virtual const Word* words(int& count) const = 0;
  virtual const char* opcode_text() const = 0;
  // The common writer after the class's own checks: sync, transform, text or binary form.
  ZT_Result write_image(ZT_File& file, uint32_t mask);
  // The common resumable reader.
  ZT_Result read_image(ZT_Opcode& opcode, ZT_File& file);

  std::unique_ptr<uint8_t[]> m_owned_data;
  std::unique_ptr<ZT_Color_Map> m_owned_map;
  int32_t m_read_stage = 0;
  int32_t m_data_read = 0;
  int32_t m_data_capacity = 0;
  uint16_t m_map_byte_count = 0;
  ZT_Opcode m_opcode;

private:
  ZT_Result read_data(ZT_File& file, bool hex);
  ZT_Result write_binary_data(ZT_File& file) const;
};

class ZT_Image : public ZT_Object_Of<ZT_Image, ZT_Id::ZT_Image, ZT_Object::Drawable, ZT_Image_Data> {
public:
  // Nothing set; the format is RGBA until a read or the caller sets it.
  ZT_Image();
  explicit ZT_Image(uint8_t format);

  // Flushes the pending drawable; Not_Supported without rows, columns or data; a bitonal image
  // becomes group 3X first; formats 3 and 5 need a colour map of 1 to 256 entries
  // (Write_Failed without one); other formats outside 2..8: Internal_Error.
  ZT_Result write(ZT_File& file) override;
  // "(Image" text or extended binary 0x0002-0x0008; bitonal images are refused (Corrupt_Data).
  ZT_Result read(ZT_Opcode& opcode, ZT_File& file) override;

  // Converts a bitonal image (two-entry colour map) into group 3X in place; Not_Supported for
  // other formats or maps, Corrupt_Data without data, Ok at once for group 3X.
  ZT_Result encode_group3x();
  // Appends one code word to the group 3X output, growing it in steps of 65,535 bytes.
  ZT_Result append_code(uint32_t value, int32_t length);

  static ZT_Result default_action(ZT_Image&, ZT_File&) { return ZT_Result::Ok; }

  int32_t encoder_bit_position = 0;
  int32_t encoder_capacity = 0;

protected:
  bool carries_map(uint8_t f) const override { return f == Group3X || f == Mapped; }
  const Word* words(int& count) const override;
  const char* opcode_text() const override { return "(Image "; }
};

class ZT_PNG_Group4_Image : public ZT_Object_Of<ZT_PNG_Group4_Image, ZT_Id::ZT_PNG_Group4_Image,
                                                ZT_Object::Drawable, ZT_Image_Data> {
public:
  ZT_PNG_Group4_Image();
  explicit ZT_PNG_Group4_Image(uint8_t format);

  // Flushes the pending drawable; format 13 needs a colour map (Write_Failed without one);
  // formats other than 9, 12, 13: Internal_Error; data announced without bytes: Not_Supported.
  ZT_Result write(ZT_File& file) override;
  // "(Group4PNGImage" text or extended binary 0x0009, 0x000C, 0x000D.
  ZT_Result read(ZT_Opcode& opcode, ZT_File& file) override;

  static ZT_Result default_action(ZT_PNG_Group4_Image&, ZT_File&) { return ZT_Result::Ok; }

protected:
  bool carries_map(uint8_t f) const override { return f == Group4X; }
  const Word* words(int& count) const override;
  const char* opcode_text() const override { return "(Group4PNGImage "; }
};
