// How areas are filled and how new drawing combines with what is drawn: the named fill pattern
// with its optional scale, delineate (which fill cancels and which cancels fill), merge control,
// projection and the contrast colour. The fill attribute itself is in zt_fill.h.
#pragma once

#include <cstdint>

#include "core/zt_object.h"
#include "core/zt_opcode.h"
#include "opcodes/zt_line_style.h"

class ZT_Fill_Pattern : public ZT_Attribute_Of<ZT_Fill_Pattern, ZT_Id::ZT_Fill_Pattern> {
public:
  enum Pattern_ID : int32_t {
    Null = 0,
    Solid,
    Checkerboard,
    Crosshatch,
    Diamonds,
    Horizontal_Bars,
    Slant_Left,
    Slant_Right,
    Square_Dots,
    Vertical_Bars,
    User_Defined,
    Count
  };
  static const char* const names[Count];
  // Bit of field_mask: the scale is carried.
  static constexpr uint16_t Scale_Field = 0x1;

  // 1 for "(FillPatternScale", else 0.
  class ZT_Fill_Pattern_Option_Code : public ZT_Optioncode {
  public:
    int option_id() override;
    int number() const { return m_option_id; }
    void forget_number() { m_option_id = -1; }
  };

  ZT_Fill_Pattern() = default;
  explicit ZT_Fill_Pattern(int32_t id) : pattern_id(id) {}
  // Copy the id, the scale option and the mask (not the token being read).
  ZT_Fill_Pattern(const ZT_Fill_Pattern& other) : ZT_Attribute_Of() { *this = other; }
  ZT_Fill_Pattern& operator=(const ZT_Fill_Pattern& other);
  void set_pattern_id(int id) { pattern_id = id; }

  // "(FillPattern name (FillPatternScale x))"; an unknown name gives Solid, another option
  // Internal_Error; Wrong_Opcode_Form unless Extended_ASCII.
  ZT_Result read(ZT_Opcode& opcode, ZT_File& file) override;
  // Text in both stream forms; the scale only when carried and different from the stream's.
  // Internal_Error, nothing written, for an id outside the table.
  ZT_Result write(ZT_File& file) override;
  ZT_Result skip_operands(ZT_Opcode& opcode, ZT_File& file) override {
    return opcode.skip_to_closing_paren(file);
  }
  // Equal masks, scales (carried or not) and ids.
  bool same_value(const ZT_Fill_Pattern& other) const {
    return field_mask == other.field_mask && scale.value == other.scale.value &&
           pattern_id == other.pattern_id;
  }
  // Compares with the current rendition's pattern and writes when different (write assigns it).
  ZT_Result sync(ZT_File& file) override;
  static ZT_Result default_action(ZT_Fill_Pattern& pattern, ZT_File& file);

  ZT_Pattern_Scale scale;
  ZT_Fill_Pattern_Option_Code option_code;
  int32_t read_stage = 0;
  int32_t pattern_id = Solid;
  uint16_t field_mask = 0;
};

class ZT_Delineate : public ZT_Attribute_Of<ZT_Delineate, ZT_Id::ZT_Delineate> {
public:
  ZT_Delineate() = default;
  explicit ZT_Delineate(bool on) : delineate(on) {}

  // The ")" (text) or "}" (binary) right after the name or code; Corrupt_Data otherwise.
  ZT_Result read(ZT_Opcode& opcode, ZT_File& file) override;
  // Not_Supported below target 601; nothing when off (fill switches it off in the stream);
  // else "(Delineate)" or its 8-byte binary form.
  ZT_Result write(ZT_File& file) override;
  ZT_Result skip_operands(ZT_Opcode& opcode, ZT_File& file) override { return read(opcode, file); }
  bool same_value(const ZT_Delineate& other) const { return delineate == other.delineate; }
  // Stores it in the current rendition; one that is on switches the rendition's fill off.
  static ZT_Result default_action(ZT_Delineate& delineate, ZT_File& file);

  bool delineate = false;
};

class ZT_Merge_Control : public ZT_Attribute_Of<ZT_Merge_Control, ZT_Id::ZT_Merge_Control> {
public:
  enum Merge_Format : int32_t { Opaque = 309, Merge = 310, Transparent = 311 };

  ZT_Merge_Control() = default;
  explicit ZT_Merge_Control(int32_t format) : merge_format(format) {}

  // "(LinesOverwrite word)"; an unknown word keeps the format.
  ZT_Result read(ZT_Opcode& opcode, ZT_File& file) override;
  // "(LinesOverwrite 'name')"; a value outside the table writes the token and ")" only.
  ZT_Result write(ZT_File& file) override;
  ZT_Result skip_operands(ZT_Opcode& opcode, ZT_File& file) override { return read(opcode, file); }
  bool same_value(const ZT_Merge_Control& other) const { return merge_format == other.merge_format; }
  static ZT_Result default_action(ZT_Merge_Control& control, ZT_File& file);

  int32_t merge_format = Opaque;
  int32_t read_stage = 0;
};

class ZT_Projection : public ZT_Attribute_Of<ZT_Projection, ZT_Id::ZT_Projection> {
public:
  enum Projection_Type : int32_t { Normal = 0, Stretch = 1, Chop = 2 };

  ZT_Projection() = default;
  explicit ZT_Projection(int32_t type) : projection(type) {}

  // "(Projection word)"; a word other than normal, stretch, chop: Corrupt_Data.
  ZT_Result read(ZT_Opcode& opcode, ZT_File& file) override;
  // "(Projection name)" without a line start; Internal_Error after the token for a value outside
  // the table. The rendition sync never writes a projection: only this call or sync does.
  ZT_Result write(ZT_File& file) override;
  ZT_Result skip_operands(ZT_Opcode& opcode, ZT_File& file) override {
    return opcode.skip_to_closing_paren(file);
  }
  bool same_value(const ZT_Projection& other) const { return projection == other.projection; }
  // The shared no-op: reading a projection leaves the current rendition as it was.
  static ZT_Result default_action(ZT_Projection&, ZT_File&) { return ZT_Result::Ok; }

  int32_t projection = Normal;
  int32_t read_stage = 0;
};

class ZT_Contrast_Color : public ZT_Attribute_Of<ZT_Contrast_Color, ZT_Id::ZT_Contrast_Color> {
public:
  ZT_Contrast_Color() = default;
  // B, G, R, A bytes in memory (B lowest), as ZT_Color keeps them.
  explicit ZT_Contrast_Color(uint32_t bgra) : color(bgra) {}

  // "(ContrastColor r,g,b,a)" (no colour-map index) or its binary form R G B A "}".
  ZT_Result read(ZT_Opcode& opcode, ZT_File& file) override;
  ZT_Result write(ZT_File& file) override;
  ZT_Result skip_operands(ZT_Opcode& opcode, ZT_File& file) override { return read(opcode, file); }
  bool same_value(const ZT_Contrast_Color& other) const { return color == other.color; }
  static ZT_Result default_action(ZT_Contrast_Color& color, ZT_File& file);

  uint32_t color = 0;
  int32_t read_stage = 0;
};
