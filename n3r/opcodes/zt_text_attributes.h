// The three attributes that place and back the texts that follow them: horizontal alignment
// (ZT_Text_HAlign), the font line that lies on the text's position (ZT_Text_VAlign) and the
// text background with its offset (ZT_Text_Background). Each is a keyword in text streams and a
// small extended binary opcode in binary ones.
#pragma once

#include <cstdint>

#include "core/zt_object.h"

// The stream form of one of the three: its token, binary code, keywords and default value.
struct ZT_Text_Setting_Form {
  const char* token;
  uint16_t code;
  const char* const* keywords;
  int32_t keyword_count;
  int32_t default_value;
};

// Reads the operands of a text setting (resumable through `stage`); `offset` only for the
// background. Exposed for the three classes below.
ZT_Result zt_read_text_setting(const ZT_Text_Setting_Form& form, ZT_Opcode& opcode, ZT_File& file,
                               int32_t& value, int32_t* offset, int32_t& stage);
// The attribute prologue, then the binary or text form of the value (and offset).
ZT_Result zt_write_text_setting(const ZT_Text_Setting_Form& form, ZT_File& file, int32_t value,
                                const int32_t* offset);

class ZT_Text_HAlign : public ZT_Attribute_Of<ZT_Text_HAlign, ZT_Id::ZT_Text_HAlign> {
public:
  enum Alignment : int32_t { Left = 0, Center = 1, Right = 2 };
  static const ZT_Text_Setting_Form form;

  ZT_Text_HAlign() = default;
  ZT_Text_HAlign(const ZT_Text_HAlign&) = default;
  // Copies the read-complete flag and the alignment.
  ZT_Text_HAlign& operator=(const ZT_Text_HAlign& other);

  // "(TextHAlign" keyword ")" or the binary code 0x0173 with one byte; a keyword is taken by its
  // prefix ("Centered" is Center), anything else gives Left.
  ZT_Result read(ZT_Opcode& opcode, ZT_File& file) override;
  ZT_Result write(ZT_File& file) override;
  // Consumes the operands as read does.
  ZT_Result skip_operands(ZT_Opcode& opcode, ZT_File& file) override { return read(opcode, file); }
  bool same_value(const ZT_Text_HAlign& other) const { return alignment == other.alignment; }
  // Copies the alignment into the current rendition.
  static ZT_Result default_action(ZT_Text_HAlign& align, ZT_File& file);

  int32_t alignment = Left;

private:
  int32_t m_stage = 0;
};

class ZT_Text_VAlign : public ZT_Attribute_Of<ZT_Text_VAlign, ZT_Id::ZT_Text_VAlign> {
public:
  enum Alignment : int32_t { Descentline = 0, Baseline = 1, Halfline = 2, Capline = 3, Ascentline = 4 };
  static const ZT_Text_Setting_Form form;

  ZT_Text_VAlign() = default;
  ZT_Text_VAlign(const ZT_Text_VAlign&) = default;
  ZT_Text_VAlign& operator=(const ZT_Text_VAlign& other);

  // "(TextVAlign" keyword ")" or the binary code 0x0175 with one byte (above 4: Baseline).
  ZT_Result read(ZT_Opcode& opcode, ZT_File& file) override;
  ZT_Result write(ZT_File& file) override;
  ZT_Result skip_operands(ZT_Opcode& opcode, ZT_File& file) override { return read(opcode, file); }
  bool same_value(const ZT_Text_VAlign& other) const { return alignment == other.alignment; }
  static ZT_Result default_action(ZT_Text_VAlign& align, ZT_File& file);

  int32_t alignment = Baseline;

private:
  int32_t m_stage = 0;
};

class ZT_Text_Background : public ZT_Attribute_Of<ZT_Text_Background, ZT_Id::ZT_Text_Background> {
public:
  enum Background : int32_t { None = 0, Ghosted = 1, Solid = 2 };
  static const ZT_Text_Setting_Form form;

  ZT_Text_Background() = default;
  ZT_Text_Background(const ZT_Text_Background&) = default;
  ZT_Text_Background& operator=(const ZT_Text_Background& other);

  // "(TextBackground" keyword offset ")" or the binary code 0x0177 with a byte (above 2: None)
  // and an int32 offset.
  ZT_Result read(ZT_Opcode& opcode, ZT_File& file) override;
  ZT_Result write(ZT_File& file) override;
  ZT_Result skip_operands(ZT_Opcode& opcode, ZT_File& file) override { return read(opcode, file); }
  bool same_value(const ZT_Text_Background& other) const {
    return background == other.background && offset == other.offset;
  }
  static ZT_Result default_action(ZT_Text_Background& background, ZT_File& file);

  int32_t background = None;
  int32_t offset = 0;

private:
  int32_t m_stage = 0;
};
