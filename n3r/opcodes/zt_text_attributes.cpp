// Text alignment and background: one reader and one writer shared by the three attributes,
// which differ only in their token, binary code, keywords, default and the background's offset.
#include "opcodes/zt_text_attributes.h"

#include <cstring>
#include <memory>

#include "core/zt_file.h"
#include "opcodes/zt_font_data.h"

namespace {

// The index of a word is the value kept in the object and written as the binary byte, so each
// table must stay in the order of its class's enum. Within a table no word begins another, so the
// prefix match can hit at most one entry.
const char* const halign_words[] = {"Left", "Center", "Right"};
const char* const valign_words[] = {"Descentline", "Baseline", "Halfline", "Capline", "Ascentline"};
const char* const background_words[] = {"None", "Ghosted", "Solid"};

}  // namespace

// The keyword count limits both the keyword search and the accepted binary byte, so it must equal
// the table's length. The default must be a valid index, since the text writer falls back on it.
const ZT_Text_Setting_Form ZT_Text_HAlign::form = {"(TextHAlign", 0x0173, halign_words, 3, Left};
const ZT_Text_Setting_Form ZT_Text_VAlign::form = {"(TextVAlign", 0x0175, valign_words, 5, Baseline};
const ZT_Text_Setting_Form ZT_Text_Background::form = {"(TextBackground", 0x0177, background_words, 3, None};

// The opcode's form picks the path only while the stage is 0; a resumed call goes straight to its
// stage. A null `offset` steers past the offset stages, from 1 to 4 in text and from 10 to 12 in
// binary.
ZT_Result zt_read_text_setting(const ZT_Text_Setting_Form& form, ZT_Opcode& opcode, ZT_File& file,
                               int32_t& value, int32_t* offset, int32_t& stage) {
  // Stages: text 0 blanks, 1 keyword, 2 blanks, 3 offset, 4 closing; binary 10 value, 11
  // offset, 12 closing brace. The stage survives a wait for bytes, so a resumed read goes on
  // where it stopped.
  if (stage == 0 && opcode.form() == ZT_Opcode::Extended_Binary) stage = 10;
  if (stage == 0 && opcode.form() != ZT_Opcode::Extended_ASCII) return ZT_Result::Wrong_Opcode_Form;
  uint8_t byte = 0;
  for (;;) {
    switch (stage) {
      case 0:
        ZT_TRY(zt_skip_whitespace(file));
        stage = 1;
        break;
      case 1: {
        std::unique_ptr<char[]> word;
        ZT_TRY(file.read_string(word, 257));
        // Stored first, so a word that matches nothing leaves the default. The comparison is
        // case-sensitive: "center" gives Left for the horizontal alignment.
        value = form.default_value;
        for (int32_t i = 0; i < form.keyword_count; ++i)
          if (std::strncmp(word.get(), form.keywords[i], std::strlen(form.keywords[i])) == 0) value = i;
        stage = offset ? 2 : 4;
        break;
      }
      case 2:
        ZT_TRY(file.skip_blanks());
        stage = 3;
        break;
      case 3:
        ZT_TRY(file.read_ascii_int32(*offset));
        stage = 4;
        break;
      case 4:
        ZT_TRY(opcode.skip_to_closing_paren(file));
        stage = 0;
        return ZT_Result::Ok;
      case 10:
        ZT_TRY(file.read(1, &byte));
        // The byte is unsigned, so one comparison keeps the value inside the table: for the
        // horizontal alignment 2 is Right, while 3 fails 3 < 3 and becomes Left.
        value = byte < form.keyword_count ? byte : form.default_value;
        stage = offset ? 11 : 12;
        break;
      case 11: {
        uint8_t raw[4];
        // The offset is little-endian two's complement: the bytes FE FF FF FF give -2. The shifts
        // are done unsigned so that the top byte never shifts into a sign bit.
        ZT_TRY(file.read(4, raw));
        *offset =
            static_cast<int32_t>(static_cast<uint32_t>(raw[0]) | static_cast<uint32_t>(raw[1]) << 8 |
                                 static_cast<uint32_t>(raw[2]) << 16 | static_cast<uint32_t>(raw[3]) << 24);
        stage = 12;
        break;
      }
      case 12:
        ZT_TRY(file.read(1, &byte));
        // Cleared before the brace is judged, so the next read starts afresh even after
        // Corrupt_Data.
        stage = 0;
        return byte == '}' ? ZT_Result::Ok : ZT_Result::Corrupt_Data;
      default:
        return ZT_Result::Internal_Error;
    }
  }
}

ZT_Result zt_write_text_setting(const ZT_Text_Setting_Form& form, ZT_File& file, int32_t value,
                                const int32_t* offset) {
  ZT_TRY(file.write_prologue());
  if (file.heuristics().allow_binary_data) {
    // The callback writes only the operands, in the order in which stages 10 and 11 read them
    // back.
    return file.write_extended_binary(form.code, [&]() -> ZT_Result {
      ZT_TRY(file.write_byte(static_cast<uint8_t>(value)));
      if (offset) ZT_TRY(file.write_int32(*offset));
      return ZT_Result::Ok;
    });
  }
  // The text form uses the value as a table index, so one outside the table is replaced: a
  // vertical alignment of 7 is written as "Baseline".
  const bool known = value >= 0 && value < form.keyword_count;
  ZT_TRY(file.write_line_start());
  ZT_TRY(file.write_text(form.token));
  ZT_TRY(file.write_text(" "));
  ZT_TRY(file.write_text(form.keywords[known ? value : form.default_value]));
  if (offset) {
    ZT_TRY(file.write_text(" "));
    ZT_TRY(file.write_ascii_int(*offset));
  }
  return file.write_text(")");
}

namespace {

// Read-complete is set by a successful read and cleared by any other result.
ZT_Result completed(ZT_Object& object, ZT_Result result) {
  // A read that stops to wait for bytes also clears the flag, so it turns true only on the call
  // that finishes the operands.
  object.read_complete = result == ZT_Result::Ok;
  return result;
}

}  // namespace

// The read stage is left out on purpose of the copied state: it belongs to a read in progress, and
// the target keeps its own.
ZT_Text_HAlign& ZT_Text_HAlign::operator=(const ZT_Text_HAlign& other) {
  read_complete = other.read_complete;
  alignment = other.alignment;
  return *this;
}

ZT_Result ZT_Text_HAlign::read(ZT_Opcode& opcode, ZT_File& file) {
  return completed(*this, zt_read_text_setting(form, opcode, file, alignment, nullptr, m_stage));
}

ZT_Result ZT_Text_HAlign::write(ZT_File& file) {
  return zt_write_text_setting(form, file, alignment, nullptr);
}

ZT_Result ZT_Text_HAlign::default_action(ZT_Text_HAlign& align, ZT_File& file) {
  // Only the values and the read-complete flag matter to the rendition, which later texts are
  // drawn with.
  file.rendition().text_halign() = align;
  return ZT_Result::Ok;
}

ZT_Text_VAlign& ZT_Text_VAlign::operator=(const ZT_Text_VAlign& other) {
  read_complete = other.read_complete;
  alignment = other.alignment;
  return *this;
}

ZT_Result ZT_Text_VAlign::read(ZT_Opcode& opcode, ZT_File& file) {
  return completed(*this, zt_read_text_setting(form, opcode, file, alignment, nullptr, m_stage));
}

ZT_Result ZT_Text_VAlign::write(ZT_File& file) {
  return zt_write_text_setting(form, file, alignment, nullptr);
}

ZT_Result ZT_Text_VAlign::default_action(ZT_Text_VAlign& align, ZT_File& file) {
  file.rendition().text_valign() = align;
  return ZT_Result::Ok;
}

ZT_Text_Background& ZT_Text_Background::operator=(const ZT_Text_Background& other) {
  read_complete = other.read_complete;
  background = other.background;
  offset = other.offset;
  return *this;
}

ZT_Result ZT_Text_Background::read(ZT_Opcode& opcode, ZT_File& file) {
  // Passing the offset's address is what makes the shared reader expect one after the keyword or
  // byte.
  return completed(*this, zt_read_text_setting(form, opcode, file, background, &offset, m_stage));
}

ZT_Result ZT_Text_Background::write(ZT_File& file) {
  return zt_write_text_setting(form, file, background, &offset);
}

ZT_Result ZT_Text_Background::default_action(ZT_Text_Background& background, ZT_File& file) {
  file.rendition().text_background() = background;
  return ZT_Result::Ok;
}
