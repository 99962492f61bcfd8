// The font attribute and its eleven options: their text and binary forms, the legacy binary
// layout of streams before 0.31, the field mask that sync narrows to the changed options, and
// the merge of a font read into the stream's font.
#include "opcodes/zt_font.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "core/zt_file.h"
#include "core/zt_numbers.h"
#include "core/zt_rendition.h"

namespace {

// Pairs a stored number with its word in the text form. Each value in the tables below fits in a
// byte, which read_byte_word relies on when it casts to uint8_t.
struct Word {
  int value;
  const char* word;
};

constexpr Word charset_words[] = {
    {0, "ANSI"},       {1, "DEFAULT"},   {2, "SYMBOL"},       {77, "MAC"},         {87, "UNICODE"},
    {128, "SHIFTJIS"}, {129, "HANGEUL"}, {130, "JOHAB"},      {134, "GB2312"},     {136, "CHINESEBIG5"},
    {161, "GREEK"},    {162, "TURKISH"}, {163, "VIETNAMESE"}, {177, "HEBREW"},     {178, "ARABIC"},
    {186, "BALTIC"},   {204, "RUSSIAN"}, {222, "THAI"},       {238, "EASTEUROPE"}, {255, "OEM"},
};
constexpr Word pitch_words[] = {{0, "default"}, {1, "fixed"}, {2, "variable"}};
// Family values are multiples of 16, so they occupy bits apart from the pitch values 0 to 2.
// read_legacy depends on this when it splits a single number into both.
constexpr Word family_words[] = {{0, "unknown"}, {16, "roman"},  {32, "swiss"},
                                 {48, "modern"}, {64, "script"}, {80, "decorative"}};

// Returns null for a value the table lacks. Callers either fall back to a number or pass the null
// on to write_word, which reports it.
template <size_t N>
const char* word_of(const Word (&table)[N], int value) {
  for (const Word& w : table)
    if (w.value == value) return w.word;
  return nullptr;
}

// One word of at most 80 characters: a word of the table (exact), else its leading decimal
// digits as atoi takes them; outside 0-255 is Corrupt_Data.
template <size_t N>
ZT_Result read_byte_word(ZT_File& file, const Word (&table)[N], uint8_t& value) {
  std::unique_ptr<char[]> text;
  ZT_TRY(file.read_string(text, 81));
  // Matching is case-sensitive. "roman" gives 16, but "Roman" matches nothing, has no leading
  // digits and so ends up as 0.
  for (const Word& w : table)
    if (std::strcmp(text.get(), w.word) == 0) {
      value = static_cast<uint8_t>(w.value);
      return ZT_Result::Ok;
    }
  // atoi's rule, without its overflow: optional blanks and sign, then leading digits.
  const char* p = text.get();
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  // The loop stops as soon as the number passes 255, so a long run of digits can't overflow.
  // "99999" stops at 999 and is refused below, "12abc" gives 12, and a word without leading digits
  // gives 0.
  int64_t number = 0;
  while (*p >= '0' && *p <= '9' && number <= 255) number = number * 10 + (*p++ - '0');
  if (negative) number = -number;
  if (number < 0 || number > 255) return ZT_Result::Corrupt_Data;
  value = static_cast<uint8_t>(number);
  return ZT_Result::Ok;
}

// Takes the result of word_of directly: a null word becomes Internal_Error before this call writes
// anything. The ")" closes the option that write_token opened.
ZT_Result write_word(ZT_File& file, const char* word) {
  if (!word) return ZT_Result::Internal_Error;
  ZT_TRY(file.write_text(word));
  return file.write_text(")");
}

ZT_Result write_token(ZT_File& file, const char* token) {
  ZT_TRY(file.write_text(" "));
  ZT_TRY(file.write_text(token));
  return file.write_text(" ");
}

}  // namespace

// Shared last step of the text options. If the skip fails, read_stage keeps its value, so a
// repeated read_option call comes straight back here instead of reading the value again. Resetting
// the stage to 0 readies the option for its next use.
ZT_Result ZT_Font_Option::finish_text(ZT_Optioncode& optioncode, ZT_File& file) {
  ZT_TRY(optioncode.skip_to_closing_paren(file));
  read_stage = 0;
  read_complete = true;
  return ZT_Result::Ok;
}

// ---- name ----

ZT_Font_Option_Font_Name& ZT_Font_Option_Font_Name::operator=(const ZT_String& value) {
  // An assignment operator has no result to return, so a failed string copy is thrown as a
  // ZT_Result. ZT_Font::sync and ZT_Font::default_action catch it and turn it back into a return
  // value; other code that assigns fonts must expect the throw.
  const ZT_Result r = (m_name = value);
  if (r != ZT_Result::Ok) throw r;
  return *this;
}

// The cast needs other to be a name option too. ZT_Font::operator= ensures that by pairing options
// of the same number. The string goes through the throwing operator= above.
void ZT_Font_Option_Font_Name::copy_from(const ZT_Font_Option& other) {
  const auto& o = static_cast<const ZT_Font_Option_Font_Name&>(other);
  read_complete = o.read_complete;
  read_stage = o.read_stage;
  *this = o.m_name;
}

ZT_Result ZT_Font_Option_Font_Name::read_option(ZT_Optioncode& optioncode, ZT_File& file) {
  if (read_stage == 0) {
    ZT_TRY(m_name.read(file));
    // Marks the name as consumed, so a retry after a failed finish_text doesn't take the following
    // text for a second name.
    read_stage = 1;
  }
  return finish_text(optioncode, file);
}

ZT_Result ZT_Font_Option_Font_Name::read_value(ZT_File& file) {
  ZT_TRY(m_name.read(file));
  read_complete = true;
  return ZT_Result::Ok;
}

ZT_Result ZT_Font_Option_Font_Name::write_option(ZT_File& file) {
  if (file.heuristics().allow_binary_data) return m_name.write(file, true);
  ZT_TRY(file.write_text(" (Name "));
  ZT_TRY(m_name.write(file, false));
  return file.write_text(")");
}

// ---- options with one number ----

template <class Derived, int Id, class T>
ZT_Result ZT_Font_Number_Option<Derived, Id, T>::read_text(ZT_File& file) {
  // Two-byte values use the unsigned 16-bit reader; other sizes go through int32 and a cast. For
  // the unsigned 32-bit flags, -1 in the text becomes 0xFFFFFFFF. The one-byte options replace
  // this method with their own word readers.
  if constexpr (sizeof(T) == 2) {
    uint16_t v = 0;
    ZT_TRY(file.read_ascii_uint16(v));
    value = v;
  } else {
    int32_t v = 0;
    ZT_TRY(file.read_ascii_int32(v));
    value = static_cast<T>(v);
  }
  return ZT_Result::Ok;
}

template <class Derived, int Id, class T>
ZT_Result ZT_Font_Number_Option<Derived, Id, T>::write_text(ZT_File& file, T out) {
  // The cast mirrors the one in read_text: flags of 0xFFFFFFFF are handed over as -1, which the
  // reader's cast turns back into the same bits.
  ZT_TRY(file.write_ascii_int(static_cast<int32_t>(out)));
  return file.write_text(")");
}

template <class Derived, int Id, class T>
ZT_Result ZT_Font_Number_Option<Derived, Id, T>::read_option(ZT_Optioncode& optioncode, ZT_File& file) {
  // Calls go through Derived so that its own read_text and value_read, where it declares them, are
  // used instead of the ones in this template. No virtual call is involved.
  Derived& self = static_cast<Derived&>(*this);
  if (read_stage == 0) {
    ZT_TRY(self.read_text(file));
    // Runs before the stage moves to 1, so a resumed read skips both the parsing and this hook.
    // For the height this matters: running it twice would scale the value twice.
    self.value_read(file);
    read_stage = 1;
  }
  return finish_text(optioncode, file);
}

template <class Derived, int Id, class T>
ZT_Result ZT_Font_Number_Option<Derived, Id, T>::read_value(ZT_File& file) {
  ZT_TRY(file.read_little_endian(value));
  static_cast<Derived&>(*this).value_read(file);
  read_complete = true;
  return ZT_Result::Ok;
}

template <class Derived, int Id, class T>
ZT_Result ZT_Font_Number_Option<Derived, Id, T>::write_option(ZT_File& file) {
  Derived& self = static_cast<Derived&>(*this);
  // written() gives the value adjusted for the file's transform and leaves the stored one alone,
  // so sync goes on comparing unadjusted values.
  const T out = self.written(file);
  if (file.heuristics().allow_binary_data) {
    // Low byte first, to match read_little_endian in read_value. A height of 1024 goes out as 00
    // 04 00 00. The cast to uint32_t keeps the shift on an unsigned value.
    for (size_t i = 0; i < sizeof(T); ++i)
      ZT_TRY(file.write_byte(static_cast<uint8_t>(static_cast<uint32_t>(out) >> (8 * i))));
    return ZT_Result::Ok;
  }
  ZT_TRY(write_token(file, Derived::token));
  return self.write_text(file, out);
}

ZT_Result ZT_Font_Option_Charset::read_text(ZT_File& file) {
  return read_byte_word(file, charset_words, value);
}

// A charset without a word is written as its number, such as "100)", which read_byte_word accepts
// again. The qualified call reaches the template's version, which this method hides.
ZT_Result ZT_Font_Option_Charset::write_text(ZT_File& file, uint8_t out) {
  if (const char* word = word_of(charset_words, out)) return write_word(file, word);
  return ZT_Font_Number_Option::write_text(file, out);
}

ZT_Result ZT_Font_Option_Pitch::read_text(ZT_File& file) {
  return read_byte_word(file, pitch_words, value);
}

// Unlike the charset, pitch has no numeric fallback: a value other than 0, 1 or 2 ends in
// Internal_Error from write_word. The family option behaves the same way.
ZT_Result ZT_Font_Option_Pitch::write_text(ZT_File& file, uint8_t out) {
  return write_word(file, word_of(pitch_words, out));
}

ZT_Result ZT_Font_Option_Family::read_text(ZT_File& file) {
  return read_byte_word(file, family_words, value);
}

ZT_Result ZT_Font_Option_Family::write_text(ZT_File& file, uint8_t out) {
  return write_word(file, word_of(family_words, out));
}

// The sign is dropped on the way out: -1024 is written as 1024. The work is done in int64_t
// because negating the lowest int32_t would overflow in 32 bits. With a y_scale of 2, a stored
// 1024 goes out as 2048.
int32_t ZT_Font_Option_Height::written(ZT_File& file) const {
  int64_t out = value;
  if (file.heuristics().apply_transform) out = zt_trunc_to_int32(value * file.heuristics().transform.y_scale);
  // The most negative height has no positive int32: it goes out as the largest one.
  if (out < 0) out = -out;
  return out > INT32_MAX ? INT32_MAX : static_cast<int32_t>(out);
}

// Called once per value by both the text and the binary reader. It scales the stored height
// itself, so with a y_scale of 0.5 a height of 1000 in the stream is kept as 500.
void ZT_Font_Option_Height::value_read(ZT_File& file) {
  if (file.heuristics().apply_transform)
    value = zt_trunc_to_int32(value * file.heuristics().transform.y_scale);
}

// A full turn is 65536 units, so a quarter turn is 16384. Only whole quarter turns of the
// transform count.
uint16_t ZT_Font_Option_Rotation::written(ZT_File& file) const {
  if (!file.heuristics().apply_transform) return value;
  const int64_t quarter_turns = file.heuristics().transform.rotation / 90;
  // The second addition and modulo bring negative remainders into range. At 90 degrees, 60000
  // becomes 76384 and wraps to 10848; at -90 degrees, 0 becomes -16384 and then 49152.
  return static_cast<uint16_t>(((value + quarter_turns * 16384) % 65536 + 65536) % 65536);
}

// The template's members are defined in this source file, so the code for each number option has
// to be instantiated here. A new number option needs its own line, or uses of it from other
// sources won't link.
template class ZT_Font_Number_Option<ZT_Font_Option_Charset, ZT_Id::ZT_Font_Option_Charset, uint8_t>;
template class ZT_Font_Number_Option<ZT_Font_Option_Pitch, ZT_Id::ZT_Font_Option_Pitch, uint8_t>;
template class ZT_Font_Number_Option<ZT_Font_Option_Family, ZT_Id::ZT_Font_Option_Family, uint8_t>;
template class ZT_Font_Number_Option<ZT_Font_Option_Height, ZT_Id::ZT_Font_Option_Height, int32_t>;
template class ZT_Font_Number_Option<ZT_Font_Option_Rotation, ZT_Id::ZT_Font_Option_Rotation, uint16_t>;
template class ZT_Font_Number_Option<ZT_Font_Option_Width_Scale, ZT_Id::ZT_Font_Option_Width_Scale, uint16_t>;
template class ZT_Font_Number_Option<ZT_Font_Option_Spacing, ZT_Id::ZT_Font_Option_Spacing, uint16_t>;
template class ZT_Font_Number_Option<ZT_Font_Option_Oblique, ZT_Id::ZT_Font_Option_Oblique, uint16_t>;
template class ZT_Font_Number_Option<ZT_Font_Option_Flags, ZT_Id::ZT_Font_Option_Flags, uint32_t>;

// ---- style ----

void ZT_Font_Option_Style::copy_from(const ZT_Font_Option& other) {
  const auto& o = static_cast<const ZT_Font_Option_Style&>(other);
  read_complete = o.read_complete;
  read_stage = o.read_stage;
  bold = o.bold;
  italic = o.italic;
  underlined = o.underlined;
  m_opcode = o.m_opcode;
}

// The words are read one at a time, with the position held in read_stage and m_opcode so that an
// interrupted read can continue. Stages 0 and 1000 both mean a fresh start.
ZT_Result ZT_Font_Option_Style::read_option(ZT_Optioncode& optioncode, ZT_File& file) {
  // Stages: 1000 start, 1001 next word, 1002 skipping a nested group, 1003 closing.
  for (;;) {
    switch (read_stage) {
      case 0:
      case 1000:
        // Clearing all three first makes the list complete in itself: a style that isn't named is
        // off, and "(Style)" alone switches everything off.
        bold = italic = underlined = false;
        m_opcode.reset();
        read_stage = 1001;
        break;
      case 1001:
        ZT_TRY(m_opcode.read_opcode(file, true));
        switch (m_opcode.form()) {
          // An unknown word is ignored, so "bold" followed by a word not listed here still gives
          // bold alone.
          case ZT_Opcode::Bare_Word:
            if (m_opcode.is("bold"))
              bold = true;
            else if (m_opcode.is("italic"))
              italic = true;
            else if (m_opcode.is("underlined"))
              underlined = true;
            break;
          case ZT_Opcode::Extended_ASCII:
            read_stage = 1002;
            break;
          case ZT_Opcode::Close_Paren:
            read_stage = 1003;
            break;
          default:
            // Going back to the start stage means a later read begins with cleared styles and not
            // in the middle of the damaged list.
            read_stage = 1000;
            return ZT_Result::Corrupt_Data;
        }
        break;
      case 1002:
        ZT_TRY(m_opcode.skip_to_closing_paren(file));
        read_stage = 1001;
        break;
      case 1003: {
        const ZT_Result r = finish_text(optioncode, file);
        // finish_text has just set the stage to 0; both values lead to the same start. On failure
        // the stage stays 1003, so a retry only repeats the closing step.
        if (r == ZT_Result::Ok) read_stage = 1000;
        return r;
      }
      default:
        return ZT_Result::Internal_Error;
    }
  }
}

ZT_Result ZT_Font_Option_Style::read_value(ZT_File& file) {
  uint8_t byte = 0;
  ZT_TRY(file.read(1, &byte));
  // Bit 0 is bold, bit 1 italic and bit 2 underlined, as write_option packs them; higher bits are
  // ignored. A byte of 5 gives bold and underlined.
  bold = byte & 1;
  italic = byte & 2;
  underlined = byte & 4;
  read_complete = true;
  return ZT_Result::Ok;
}

ZT_Result ZT_Font_Option_Style::write_option(ZT_File& file) {
  if (file.heuristics().allow_binary_data)
    return file.write_byte(static_cast<uint8_t>((bold ? 1 : 0) | (italic ? 2 : 0) | (underlined ? 4 : 0)));
  // Written even when no style is set, because an empty "(Style)" is how the text form tells a
  // reader to switch all three off.
  ZT_TRY(file.write_text(" (Style"));
  if (bold) ZT_TRY(file.write_text(" bold"));
  if (italic) ZT_TRY(file.write_text(" italic"));
  if (underlined) ZT_TRY(file.write_text(" underlined"));
  return file.write_text(")");
}

// ---- the optioncode ----

int ZT_Font_Optioncode::option_id() {
  // The order is a contract: position plus one is the option number used by ZT_Font::option(), and
  // that number minus one is the bit in fields. "(Height" is sixth, so it gives 6 and bit 0x20.
  // Reordering would send text to the wrong option.
  static constexpr const char* tokens[] = {"(Name",    "(Charset", "(Pitch",    "(Family",
                                           "(Style",   "(Height",  "(Rotation", "(Widthscale",
                                           "(Spacing", "(Oblique", "(Flags"};
  // 0 stands for a token that isn't in the list. ZT_Font::read_text uses it to skip the option.
  m_option_id = 0;
  for (int i = 0; i < 11; ++i)
    if (is(tokens[i])) m_option_id = i + 1;
  return m_option_id;
}

// ---- the font ----

ZT_Font::ZT_Font() {
  // The default name is set through a call that can fail, so creating a default font can throw a
  // ZT_Result.
  const ZT_Result r = m_name.name().set_from_ascii(5, "Arial");
  if (r != ZT_Result::Ok) throw r;
}

ZT_Font::ZT_Font(ZT_String name) : m_name(name), m_charset(0), m_pitch(0), m_family(0), m_height(1024) {
  // Marks every option as carried, so a direct write() sends them all and assigning this font
  // copies them all. Bits above option_count match no option and are passed over by the loops.
  // sync() replaces this mask with the changed options.
  fields = 0xFFFF;
}

ZT_Font_Option* ZT_Font::option(int number) {
  // Reuses the switch of the const overload. Casting const away is valid because this object was
  // not const to begin with.
  return const_cast<ZT_Font_Option*>(static_cast<const ZT_Font&>(*this).option(number));
}

const ZT_Font_Option* ZT_Font::option(int number) const {
  switch (number) {
    case Name:
      return &m_name;
    case Charset:
      return &m_charset;
    case Pitch:
      return &m_pitch;
    case Family:
      return &m_family;
    case Style:
      return &m_style;
    case Height:
      return &m_height;
    case Rotation:
      return &m_rotation;
    case Width_Scale:
      return &m_width_scale;
    case Spacing:
      return &m_spacing;
    case Oblique:
      return &m_oblique;
    case Flags:
      return &m_flags;
    // Numbers outside the known range give null. The loops stay within 1 to option_count and use
    // the pointer unchecked, so a raised option_count needs a matching case here.
    default:
      return nullptr;
  }
}

// A merge, not a full copy: only options whose bit is set in source.fields are taken, and the
// others keep their values. A source with a mask of 0x20 changes the height alone. The mask itself
// is replaced, not combined. Copying the name can throw.
ZT_Font& ZT_Font::operator=(const ZT_Font& source) {
  if (&source == this) return *this;
  for (int n = 1; n <= option_count; ++n)
    if (source.fields & (1u << (n - 1))) option(n)->copy_from(*source.option(n));
  fields = source.fields;
  return *this;
}

// Compares the values of all options whether or not their bits are set, so the mask has no say in
// whether two fonts are equal.
bool ZT_Font::compare(const ZT_Attribute& other_attribute) const {
  if (other_attribute.object_id() != ZT_Id::ZT_Font) return false;
  const auto& o = static_cast<const ZT_Font&>(other_attribute);
  // The name last: it is the one comparison that is not of a number.
  return m_style.bold == o.m_style.bold && m_style.italic == o.m_style.italic &&
         m_style.underlined == o.m_style.underlined && m_charset.value == o.m_charset.value &&
         m_pitch.value == o.m_pitch.value && m_family.value == o.m_family.value &&
         m_height.value == o.m_height.value && m_rotation.value == o.m_rotation.value &&
         m_width_scale.value == o.m_width_scale.value && m_spacing.value == o.m_spacing.value &&
         m_oblique.value == o.m_oblique.value && m_flags.value == o.m_flags.value && m_name == o.m_name;
}

// Writes only what differs from the stream's current font. If only the height differs, fields ends
// up as 0x20 and only the height is sent. The mask stays narrowed afterwards, which a later direct
// write() or assignment of this font will follow.
ZT_Result ZT_Font::sync(ZT_File& file) {
  ZT_Font& current = file.rendition().font();
  if (compare(current)) return ZT_Result::Ok;
  fields = 0;
  auto check = [&](int number, bool differs) {
    const uint16_t bit = static_cast<uint16_t>(1u << (number - 1));
    current.fields |= bit;
    if (differs) fields |= bit;
  };
  check(Name, m_name != current.m_name);
  check(Charset, m_charset.value != current.m_charset.value);
  check(Pitch, m_pitch.value != current.m_pitch.value);
  check(Family, m_family.value != current.m_family.value);
  check(Style, m_style.bold != current.m_style.bold || m_style.italic != current.m_style.italic ||
                   m_style.underlined != current.m_style.underlined);
  check(Height, m_height.value != current.m_height.value);
  check(Width_Scale, m_width_scale.value != current.m_width_scale.value);
  check(Spacing, m_spacing.value != current.m_spacing.value);
  check(Oblique, m_oblique.value != current.m_oblique.value);
  check(Flags, m_flags.value != current.m_flags.value);
  check(Rotation, m_rotation.value != current.m_rotation.value);
  // The current font takes the new values only after a successful write. Were it updated first, a
  // failed write would leave both fonts equal and the next sync would send nothing.
  ZT_TRY(write(file));
  try {
    // Copying just the masked options is enough, because sync has found the others equal already.
    current = *this;
  } catch (const ZT_Result& failure) {
    return failure;
  }
  return ZT_Result::Ok;
}

ZT_Result ZT_Font::write(ZT_File& file) {
  // Readers below 0.31 take the binary font opcode in an older layout: give them the text form.
  if (file.target_version() < 31 && file.heuristics().allow_binary_data)
    return file.write_as_text([&] { return write(file); });
  ZT_TRY(file.write_prologue());
  ZT_Rendition& target = file.target_rendition();
  (void)target.font_extension();
  ZT_TRY(target.sync(file, 0x100000u));
  const ZT_File_Heuristics& h = file.heuristics();
  // Under a rotated transform even an unturned font goes out with a turn: at 90 degrees a rotation
  // of 0 is written as 16384. sync sees no difference in the stored value, so the bit is added
  // here. The flag limits this to once per font object.
  if (h.apply_transform && !m_rotation_forced && h.transform.rotation != 0) {
    fields |= 1u << (Rotation - 1);
    m_rotation_forced = true;
  }
  const bool binary = h.allow_binary_data;
  if (binary) {
    ZT_TRY(file.write_byte(0x06));
    // The mask must come before the values, since binary options carry no number or length of
    // their own. It is written after the rotation bit is added, so it agrees with what follows.
    ZT_TRY(file.write_uint16(fields));
  } else {
    ZT_TRY(file.write_line_start());
    ZT_TRY(file.write_text("(Font"));
  }
  // Ascending option order is part of the binary format: read_binary walks the same bits in the
  // same order to tell the values apart.
  for (int n = 1; n <= option_count; ++n)
    if (fields & (1u << (n - 1))) ZT_TRY(option(n)->write_option(file));
  if (binary) return ZT_Result::Ok;
  return file.write_text(")");
}

// Only the binary form depends on the stream's version; text fonts are read the same way for all
// versions.
ZT_Result ZT_Font::read(ZT_Opcode& opcode, ZT_File& file) {
  switch (opcode.form()) {
    case ZT_Opcode::Single_Byte:
      return file.stream_version() < 31 ? read_legacy(file) : read_binary(file);
    case ZT_Opcode::Extended_ASCII:
      return read_text(opcode, file);
    default:
      return ZT_Result::Wrong_Opcode_Form;
  }
}

// Alternates between reading an option's token (stage 1) and its operands (stage 2) until a
// closing parenthesis leads to stage 3. The stage, option number and token are members, so a call
// that returned early picks up at the same point.
ZT_Result ZT_Font::read_text(ZT_Opcode& opcode, ZT_File& file) {
  for (;;) {
    switch (m_read_stage) {
      case 0:
        // Only the mask is cleared. Options the text doesn't name keep their old values, and their
        // clear bits keep operator= from copying them.
        fields = 0;
        m_read_stage = 1;
        break;
      case 1:
        m_current_option = -1;
        ZT_TRY(m_optioncode.read_opcode(file, true));
        m_read_stage = m_optioncode.form() == ZT_Opcode::Close_Paren ? 3 : 2;
        break;
      case 2: {
        // The number is looked up once per token. On a resumed read it is still set, so the
        // half-read option continues.
        if (m_current_option == -1) m_current_option = m_optioncode.option_id();
        if (m_current_option == 0) {
          // An unknown option is passed over up to its closing parenthesis and sets no bit, so the
          // rest of the font is still read.
          ZT_TRY(m_optioncode.skip_to_closing_paren(file));
        } else if (m_current_option <= option_count) {
          // Setting a bit twice does no harm: if an option appears twice, the later value replaces
          // the earlier one.
          fields |= 1u << (m_current_option - 1);
          ZT_TRY(option(m_current_option)->read_option(m_optioncode, file));
        } else {
          return ZT_Result::Internal_Error;
        }
        m_read_stage = 1;
        break;
      }
      case 3:
        ZT_TRY(opcode.skip_to_closing_paren(file));
        m_read_stage = 0;
        read_complete = true;
        return ZT_Result::Ok;
      default:
        return ZT_Result::Internal_Error;
    }
  }
}

// Reads the mask, then one value for each set bit, lowest first. A mask of 0x21 means a name
// followed by a height. m_current_option holds the position, so a resumed read goes on with the
// option that failed and doesn't read the mask again.
ZT_Result ZT_Font::read_binary(ZT_File& file) {
  if (m_read_stage == 0) {
    ZT_TRY(file.read_uint16(fields));
    m_current_option = 1;
    m_read_stage = 1;
  }
  for (; m_current_option <= option_count; ++m_current_option)
    if (fields & (1u << (m_current_option - 1))) ZT_TRY(option(m_current_option)->read_value(file));
  m_read_stage = 0;
  m_current_option = -1;
  read_complete = true;
  return ZT_Result::Ok;
}

// The older layout has no mask: a counted name, one style byte, then four bytes of charset and
// four of pitch with family. Each stage number is stored once its part is done, and the cases fall
// through, so a normal call runs straight down and a resumed one enters at the unfinished part.
ZT_Result ZT_Font::read_legacy(ZT_File& file) {
  uint8_t raw[4];
  switch (m_read_stage) {
    case 0: {
      int32_t length = 0;
      ZT_TRY(file.read_count(length));
      m_legacy_name_length = static_cast<uint32_t>(length);
      m_read_stage = 1;
    }
      [[fallthrough]];
    case 1: {
      // The count coding bounds the length to 65,791 bytes.
      std::unique_ptr<char[]> name(new (std::nothrow) char[m_legacy_name_length + 1]);
      if (!name) return ZT_Result::Out_Of_Memory;
      ZT_TRY(file.read(static_cast<int32_t>(m_legacy_name_length), name.get()));
      ZT_TRY(m_name.name().set_from_ascii(static_cast<int32_t>(m_legacy_name_length), name.get()));
      m_read_stage = 2;
    }
      [[fallthrough]];
    case 2:
      ZT_TRY(file.read(1, raw));
      m_style.bold = raw[0] & 1;
      m_style.italic = raw[0] & 2;
      m_read_stage = 3;
      [[fallthrough]];
    case 3: {
      ZT_TRY(file.read(4, raw));
      const uint32_t charset = zt_get_u32(raw);
      // The charset is kept in one byte. Without this check 256 would be cut to 0 and pass for
      // ANSI.
      if (charset > 255) {
        m_read_stage = 0;
        return ZT_Result::Corrupt_Data;
      }
      m_charset.value = static_cast<uint8_t>(charset);
      m_read_stage = 4;
    }
      [[fallthrough]];
    case 4: {
      ZT_TRY(file.read(4, raw));
      const uint32_t pitch_and_family = zt_get_u32(raw);
      // The low two bits are the pitch, and bits 4 to 6 the family, left unshifted to match
      // family_words. For example, 0x22 gives pitch 2 (variable) and family 32 (swiss).
      m_pitch.value = static_cast<uint8_t>(pitch_and_family & 0x03);
      m_family.value = static_cast<uint8_t>(pitch_and_family & 0x70);
      // Bits 0 to 4 stand for name, charset, pitch, family and style, the options this layout
      // carries. Height and the rest stay unmarked, so assigning this font leaves them alone in
      // the target.
      fields = 0x1F;
      m_read_stage = 0;
      read_complete = true;
      return ZT_Result::Ok;
    }
    default:
      return ZT_Result::Internal_Error;
  }
}

// The text form can be skipped by its parentheses. The single-byte form has no length to jump
// over, so it has to be read in full, which overwrites the object's values even though the caller
// only wants to skip.
ZT_Result zt_skip_byte_or_text_operands(ZT_Object& object, ZT_Opcode& opcode, ZT_File& file) {
  switch (opcode.form()) {
    case ZT_Opcode::Single_Byte:
      return object.read(opcode, file);
    case ZT_Opcode::Extended_ASCII:
      ZT_TRY(opcode.skip_to_closing_paren(file));
      // The text branch never calls read(), so it has to mark the object as complete itself.
      object.read_complete = true;
      return ZT_Result::Ok;
    default:
      return ZT_Result::Wrong_Opcode_Form;
  }
}

ZT_Result ZT_Font::skip_operands(ZT_Opcode& opcode, ZT_File& file) {
  return zt_skip_byte_or_text_operands(*this, opcode, file);
}

// Merges the font into the current rendition: options it doesn't carry stay as earlier fonts left
// them. The try block is needed because copying the name reports failure by throwing, while
// callers of this function expect a ZT_Result.
ZT_Result ZT_Font::default_action(ZT_Font& font, ZT_File& file) {
  try {
    file.rendition().font() = font;
  } catch (const ZT_Result& failure) {
    return failure;
  }
  return ZT_Result::Ok;
}
