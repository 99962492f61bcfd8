// ZT_Font: the attribute that holds the current text font of a stream, made of eleven options
// (name, character set, pitch, family, style, height, rotation, width scale, spacing, oblique,
// flags) and a field mask that says which of them an opcode carries. Sync writes only the
// options that differ from the stream's font; a reader merges the options it reads.
#pragma once

#include <cstdint>

#include "core/zt_object.h"
#include "core/zt_opcode.h"
#include "core/zt_string.h"

// The operand skip of classes whose binary form is a single byte with operands only the class
// can measure: a single-byte opcode is read, a text one skipped to its closing parenthesis,
// any other form is Wrong_Opcode_Form.
ZT_Result zt_skip_byte_or_text_operands(ZT_Object& object, ZT_Opcode& opcode, ZT_File& file);

// The base of the font's options: the text form is read by read_option (after its token) and
// the binary form, the raw little-endian value alone, by read_value. Both are resumable.
class ZT_Font_Option : public ZT_Option {
public:
  virtual ZT_Result read_value(ZT_File& file) = 0;
  // Copies the value and the read state of an option of the same class.
  virtual void copy_from(const ZT_Font_Option& other) = 0;

  uint32_t read_stage = 0;

protected:
  // The text form's closing step: skips to the option's closing parenthesis.
  ZT_Result finish_text(ZT_Optioncode& optioncode, ZT_File& file);
};

class ZT_Font_Option_Font_Name : public ZT_Font_Option {
public:
  ZT_Font_Option_Font_Name() = default;
  explicit ZT_Font_Option_Font_Name(const ZT_String& value) : m_name(value) {}
  int object_id() const override { return ZT_Id::ZT_Font_Option_Font_Name; }
  ZT_Result read_option(ZT_Optioncode& optioncode, ZT_File& file) override;
  ZT_Result write_option(ZT_File& file) override;
  ZT_Result read_value(ZT_File& file) override;
  void copy_from(const ZT_Font_Option& other) override;

  ZT_String& name() { return m_name; }
  const ZT_String& name() const { return m_name; }
  // Throws ZT_Result 5 when the copy fails.
  ZT_Font_Option_Font_Name& operator=(const ZT_String& value);
  // Exact comparison of the names.
  bool operator==(const ZT_Font_Option_Font_Name& other) const { return m_name.equals(other.m_name, true); }
  bool operator!=(const ZT_Font_Option_Font_Name& other) const { return !(*this == other); }

private:
  ZT_String m_name;
};

// An option with one number: Derived gives the token and may give read_text (the text value),
// write_text (the text value and ")") and written (the value as it goes out).
template <class Derived, int Id, class T>
class ZT_Font_Number_Option : public ZT_Font_Option {
public:
  using Value = T;
  explicit ZT_Font_Number_Option(T initial) : value(initial) {}
  int object_id() const override { return Id; }
  ZT_Result read_option(ZT_Optioncode& optioncode, ZT_File& file) override;
  ZT_Result write_option(ZT_File& file) override;
  ZT_Result read_value(ZT_File& file) override;
  void copy_from(const ZT_Font_Option& other) override {
    const auto& o = static_cast<const Derived&>(other);
    read_complete = o.read_complete;
    read_stage = o.read_stage;
    value = o.value;
  }

  T value;

protected:
  // Defaults: a decimal number as read_ascii_int32 / read_ascii_uint16 take it, "%d" and ")".
  ZT_Result read_text(ZT_File& file);
  ZT_Result write_text(ZT_File& file, T written);
  T written(ZT_File&) const { return value; }
  // Called once a value is read in either form.
  void value_read(ZT_File&) {}
};

class ZT_Font_Option_Charset
    : public ZT_Font_Number_Option<ZT_Font_Option_Charset, ZT_Id::ZT_Font_Option_Charset, uint8_t> {
public:
  explicit ZT_Font_Option_Charset(uint8_t initial = 1) : ZT_Font_Number_Option(initial) {}
  static constexpr const char* token = "(Charset";
  ZT_Result read_text(ZT_File& file);
  ZT_Result write_text(ZT_File& file, uint8_t written);
};

class ZT_Font_Option_Pitch
    : public ZT_Font_Number_Option<ZT_Font_Option_Pitch, ZT_Id::ZT_Font_Option_Pitch, uint8_t> {
public:
  enum Pitch : uint8_t { Default = 0, Fixed = 1, Variable = 2 };
  explicit ZT_Font_Option_Pitch(uint8_t initial = Variable) : ZT_Font_Number_Option(initial) {}
  static constexpr const char* token = "(Pitch";
  ZT_Result read_text(ZT_File& file);
  // Internal_Error for a pitch that has no word.
  ZT_Result write_text(ZT_File& file, uint8_t written);
};

class ZT_Font_Option_Family
    : public ZT_Font_Number_Option<ZT_Font_Option_Family, ZT_Id::ZT_Font_Option_Family, uint8_t> {
public:
  enum Family : uint8_t { Unknown = 0, Roman = 16, Swiss = 32, Modern = 48, Script = 64, Decorative = 80 };
  explicit ZT_Font_Option_Family(uint8_t initial = Roman) : ZT_Font_Number_Option(initial) {}
  static constexpr const char* token = "(Family";
  ZT_Result read_text(ZT_File& file);
  // Internal_Error for a family that has no word.
  ZT_Result write_text(ZT_File& file, uint8_t written);
};

class ZT_Font_Option_Style : public ZT_Font_Option {
public:
  ZT_Font_Option_Style() { read_stage = 1000; }
  int object_id() const override { return ZT_Id::ZT_Font_Option_Style; }
  // The words up to ")": "bold", "italic", "underlined" set their flags, other words and nested
  // groups are passed over; any other opcode form is Corrupt_Data.
  ZT_Result read_option(ZT_Optioncode& optioncode, ZT_File& file) override;
  ZT_Result write_option(ZT_File& file) override;
  // One byte: 1 bold, 2 italic, 4 underlined.
  ZT_Result read_value(ZT_File& file) override;
  void copy_from(const ZT_Font_Option& other) override;

  bool bold = false;
  bool italic = false;
  bool underlined = false;

private:
  ZT_Opcode m_opcode;
};

class ZT_Font_Option_Height
    : public ZT_Font_Number_Option<ZT_Font_Option_Height, ZT_Id::ZT_Font_Option_Height, int32_t> {
public:
  explicit ZT_Font_Option_Height(int32_t initial = 1000) : ZT_Font_Number_Option(initial) {}
  static constexpr const char* token = "(Height";
  // The absolute value, scaled by the transform's y scale when the file applies it.
  int32_t written(ZT_File& file) const;
  // Scales a height just read by the transform's y scale when the file applies it.
  void value_read(ZT_File& file);
};

class ZT_Font_Option_Rotation
    : public ZT_Font_Number_Option<ZT_Font_Option_Rotation, ZT_Id::ZT_Font_Option_Rotation, uint16_t> {
public:
  explicit ZT_Font_Option_Rotation(uint16_t initial = 0) : ZT_Font_Number_Option(initial) {}
  static constexpr const char* token = "(Rotation";
  // Adds the transform's quarter turns (16384 each) when the file applies it.
  uint16_t written(ZT_File& file) const;
};

class ZT_Font_Option_Width_Scale
    : public ZT_Font_Number_Option<ZT_Font_Option_Width_Scale, ZT_Id::ZT_Font_Option_Width_Scale, uint16_t> {
public:
  explicit ZT_Font_Option_Width_Scale(uint16_t initial = 1024) : ZT_Font_Number_Option(initial) {}
  static constexpr const char* token = "(Widthscale";
};

class ZT_Font_Option_Spacing
    : public ZT_Font_Number_Option<ZT_Font_Option_Spacing, ZT_Id::ZT_Font_Option_Spacing, uint16_t> {
public:
  explicit ZT_Font_Option_Spacing(uint16_t initial = 1024) : ZT_Font_Number_Option(initial) {}
  static constexpr const char* token = "(Spacing";
};

class ZT_Font_Option_Oblique
    : public ZT_Font_Number_Option<ZT_Font_Option_Oblique, ZT_Id::ZT_Font_Option_Oblique, uint16_t> {
public:
  explicit ZT_Font_Option_Oblique(uint16_t initial = 0) : ZT_Font_Number_Option(initial) {}
  static constexpr const char* token = "(Oblique";
};

class ZT_Font_Option_Flags
    : public ZT_Font_Number_Option<ZT_Font_Option_Flags, ZT_Id::ZT_Font_Option_Flags, uint32_t> {
public:
  explicit ZT_Font_Option_Flags(uint32_t initial = 0) : ZT_Font_Number_Option(initial) {}
  static constexpr const char* token = "(Flags";
};

// Maps the option tokens of a font (exact, case-sensitive) to the option numbers 1-11; 0 for
// any other token.
class ZT_Font_Optioncode : public ZT_Optioncode {
public:
  int option_id() override;
};

class ZT_Font : public ZT_Object_Of<ZT_Font, ZT_Id::ZT_Font, ZT_Object::Attribute, ZT_Attribute> {
public:
  // Option numbers; the mask bit of option n is 1 << (n - 1).
  enum Option_Number {
    Name = 1,
    Charset,
    Pitch,
    Family,
    Style,
    Height,
    Rotation,
    Width_Scale,
    Spacing,
    Oblique,
    Flags
  };
  static constexpr int option_count = 11;

  // "Arial", charset 1, variable pitch, roman, height 1000, empty mask. Throws ZT_Result 5.
  ZT_Font();
  // The given name, charset, pitch and family 0, height 1024, mask 0xFFFF.
  explicit ZT_Font(ZT_String name);
  ZT_Font(const ZT_Font& other) = default;
  // Copies the options whose bit is set in the source's mask, then takes its mask. Throws
  // ZT_Result 5 when a name cannot be copied.
  ZT_Font& operator=(const ZT_Font& source);

  // 0x06 and the mask with the binary options (or, before stream version 31, the legacy
  // layout), or "(Font" with option groups; resumable.
  ZT_Result read(ZT_Opcode& opcode, ZT_File& file) override;
  // Flush, block reference and font extension first; then the options of the mask.
  ZT_Result write(ZT_File& file) override;
  ZT_Result skip_operands(ZT_Opcode& opcode, ZT_File& file) override;
  // Writes the options that differ from the stream's font and merges them into it.
  ZT_Result sync(ZT_File& file) override;
  // Equal style flags, charset, pitch, family, name (exact), height, rotation, width scale,
  // spacing, oblique and flags.
  bool compare(const ZT_Attribute& other) const override;

  // Merges the font just read into the current rendition's font.
  static ZT_Result default_action(ZT_Font& font, ZT_File& file);

  // Accessors for changing an option: each sets the option's bit in `fields`.
  ZT_Font_Option_Font_Name& font_name() { return marked(m_name, Name); }
  ZT_Font_Option_Charset& charset() { return marked(m_charset, Charset); }
  ZT_Font_Option_Pitch& pitch() { return marked(m_pitch, Pitch); }
  ZT_Font_Option_Family& family() { return marked(m_family, Family); }
  ZT_Font_Option_Style& style() { return marked(m_style, Style); }
  ZT_Font_Option_Height& height() { return marked(m_height, Height); }
  ZT_Font_Option_Rotation& rotation() { return marked(m_rotation, Rotation); }
  ZT_Font_Option_Width_Scale& width_scale() { return marked(m_width_scale, Width_Scale); }
  ZT_Font_Option_Spacing& spacing() { return marked(m_spacing, Spacing); }
  ZT_Font_Option_Oblique& oblique() { return marked(m_oblique, Oblique); }
  ZT_Font_Option_Flags& flags() { return marked(m_flags, Flags); }
  const ZT_Font_Option_Font_Name& font_name() const { return m_name; }
  const ZT_Font_Option_Charset& charset() const { return m_charset; }
  const ZT_Font_Option_Pitch& pitch() const { return m_pitch; }
  const ZT_Font_Option_Family& family() const { return m_family; }
  const ZT_Font_Option_Style& style() const { return m_style; }
  const ZT_Font_Option_Height& height() const { return m_height; }
  const ZT_Font_Option_Rotation& rotation() const { return m_rotation; }
  const ZT_Font_Option_Width_Scale& width_scale() const { return m_width_scale; }
  const ZT_Font_Option_Spacing& spacing() const { return m_spacing; }
  const ZT_Font_Option_Oblique& oblique() const { return m_oblique; }
  const ZT_Font_Option_Flags& flags() const { return m_flags; }

  // The option of number n (1-11), else null.
  ZT_Font_Option* option(int number);
  const ZT_Font_Option* option(int number) const;

  uint16_t fields = 0;

private:
  template <class O>
  O& marked(O& option, int number) {
    fields = static_cast<uint16_t>(fields | (1u << (number - 1)));
    return option;
  }
  ZT_Result read_text(ZT_Opcode& opcode, ZT_File& file);
  ZT_Result read_binary(ZT_File& file);
  ZT_Result read_legacy(ZT_File& file);

  ZT_Font_Option_Font_Name m_name;
  ZT_Font_Option_Charset m_charset;
  ZT_Font_Option_Pitch m_pitch;
  ZT_Font_Option_Family m_family;
  ZT_Font_Option_Style m_style;
  ZT_Font_Option_Height m_height;
  ZT_Font_Option_Rotation m_rotation;
  ZT_Font_Option_Width_Scale m_width_scale;
  ZT_Font_Option_Spacing m_spacing;
  ZT_Font_Option_Oblique m_oblique;
  ZT_Font_Option_Flags m_flags;
  uint32_t m_legacy_name_length = 0;
  bool m_rotation_forced = false;
  uint32_t m_read_stage = 0;
  ZT_Font_Optioncode m_optioncode;
  int32_t m_current_option = -1;
};
