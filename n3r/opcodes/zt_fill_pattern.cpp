// Fill pattern, delineate, merge control, projection and contrast colour: their opcodes in both
// stream forms, resumable readers, and the default actions on the current rendition.
#include "opcodes/zt_fill_pattern.h"

#include <cstring>
#include <memory>

#include "core/zt_file.h"
#include "opcodes/zt_fill.h"
#include "opcodes/zt_operand_steps.h"

namespace {

// Moves five small attributes between the stream and the current rendition. Readers with several
// steps keep their place in read_stage, so a call that ran short of input can be repeated without
// reading a finished operand twice. ZT_Fill_Pattern also records what it writes in the rendition,
// which lets sync leave out a pattern already in force. Unknown names are treated differently: a
// fill pattern falls back to Solid, merge control keeps its value, and a projection is refused.
constexpr int32_t max_word_bytes = 65536;

// The index of `word` in `names` (count entries), or -1.
int32_t find_name(const char* word, const char* const* names, int32_t count) {
  for (int32_t i = 0; i < count; ++i)
    if (std::strcmp(word, names[i]) == 0) return i;
  return -1;
}

}  // namespace

// ---- ZT_Fill_Pattern ----

const char* const ZT_Fill_Pattern::names[Count] = {
    "",           "Solid",       "Checkerboard", "Crosshatch",    "Diamonds",    "Horizontal Bars",
    "Slant Left", "Slant Right", "Square Dots",  "Vertical Bars", "User Defined"};

// Anything other than the scale option gets 0, which stage 4 of ZT_Fill_Pattern::read refuses.
int ZT_Fill_Pattern::ZT_Fill_Pattern_Option_Code::option_id() {
  m_option_id = is("(FillPatternScale") ? 1 : 0;
  return m_option_id;
}

// Copies the value and the scale but not the outer read_stage, so storing a pattern in the
// rendition does not disturb where either object stands in its own read.
ZT_Fill_Pattern& ZT_Fill_Pattern::operator=(const ZT_Fill_Pattern& other) {
  pattern_id = other.pattern_id;
  scale.read_complete = other.scale.read_complete;
  scale.read_stage = other.scale.read_stage;
  scale.value = other.scale.value;
  field_mask = other.field_mask;
  return *this;
}

ZT_Result ZT_Fill_Pattern::read(ZT_Opcode& opcode, ZT_File& file) {
  if (opcode.form() != ZT_Opcode::Extended_ASCII) return ZT_Result::Wrong_Opcode_Form;
  for (;;) {
    switch (read_stage) {
      case 0:
        ZT_TRY(file.skip_blanks());
        read_stage = 1;
        break;
      case 1: {
        std::unique_ptr<char[]> name;
        ZT_TRY(file.read_string(name, max_word_bytes));
        const int32_t id = find_name(name.get(), names, Count);
        pattern_id = id < 0 ? Solid : id;
        read_stage = 2;
        break;
      }
      case 2: {
        uint8_t next = 0;
        // Looks one byte ahead and puts it back, so that a closing parenthesis is still there for
        // stage 6 and an option's first byte for stage 3.
        ZT_TRY(file.read(1, &next));
        ZT_TRY(file.unread(next));
        read_stage = next == ')' ? 6 : 3;
        break;
      }
      case 3:
        // Stage 4 works the number out only while it is -1, so a number kept from the last option
        // would be taken for the new one.
        option_code.forget_number();
        ZT_TRY(option_code.read_opcode(file, true));
        read_stage = option_code.form() == ZT_Opcode::Close_Paren ? 6 : 4;
        break;
      case 4:
        if (option_code.number() == -1) option_code.option_id();
        if (option_code.number() != 1)
          return ZT_Result::Internal_Error;  // only the scale is an option of a fill pattern
        field_mask |= Scale_Field;
        ZT_TRY(scale.read_option(option_code, file));
        read_stage = 3;
        break;
      case 6:
        ZT_TRY(opcode.skip_to_closing_paren(file));
        read_stage = 0;
        read_complete = true;
        return ZT_Result::Ok;
      default:
        return ZT_Result::Internal_Error;
    }
  }
}

ZT_Result ZT_Fill_Pattern::write(ZT_File& file) {
  if (pattern_id < 0 || pattern_id >= Count) return ZT_Result::Internal_Error;  // no name to write
  // A drawable still held back belongs to the old pattern and must reach the stream before the new
  // one.
  ZT_TRY(file.dump_pending_drawable());
  ZT_Fill_Pattern& reached = file.rendition().fill_pattern();
  bool write_scale = false;
  if (field_mask & Scale_Field) {
    reached.field_mask |= Scale_Field;
    // The scale is written only when it differs from the one last stored in the rendition, so this
    // comparison must precede the assignment below.
    write_scale = !(scale.value == reached.scale.value);
  }
  ZT_TRY(file.write_line_start());
  ZT_TRY(file.write_text("(FillPattern "));
  ZT_TRY(file.write_quoted_string(names[pattern_id], false));
  if (write_scale) {
    ZT_TRY(file.write_text(" "));
    ZT_TRY(scale.write_option(*this, file));
  }
  reached = *this;
  return file.write_text(")");
}

ZT_Result ZT_Fill_Pattern::sync(ZT_File& file) {
  if (same_value(file.rendition().fill_pattern())) return ZT_Result::Ok;
  return write(file);
}

ZT_Result ZT_Fill_Pattern::default_action(ZT_Fill_Pattern& pattern, ZT_File& file) {
  file.rendition().fill_pattern() = pattern;
  return ZT_Result::Ok;
}

// ---- ZT_Delineate ----

ZT_Result ZT_Delineate::read(ZT_Opcode& opcode, ZT_File& file) {
  uint8_t closing = 0;
  if (opcode.form() == ZT_Opcode::Extended_ASCII)
    closing = ')';
  else if (opcode.form() == ZT_Opcode::Extended_Binary)
    closing = '}';
  else
    return ZT_Result::Wrong_Opcode_Form;
  // The opcode has no operand: its presence means on.
  delineate = true;
  uint8_t byte = 0;
  ZT_TRY(file.read(1, &byte));
  if (byte != closing) return ZT_Result::Corrupt_Data;
  read_complete = true;
  return ZT_Result::Ok;
}

ZT_Result ZT_Delineate::write(ZT_File& file) {
  // The version test comes first, so an older target refuses even a delineate that is off.
  if (file.target_version() < 601) return ZT_Result::Not_Supported;
  if (!delineate) return ZT_Result::Ok;  // reaches the stream through a fill opcode
  ZT_TRY(file.write_prologue());
  // The body is empty, so the callback has nothing to write.
  if (file.heuristics().allow_binary_data)
    return file.write_extended_binary(0x017C, [] { return ZT_Result::Ok; });
  ZT_TRY(file.write_line_start());
  return file.write_text("(Delineate)");
}

ZT_Result ZT_Delineate::default_action(ZT_Delineate& delineate, ZT_File& file) {
  file.rendition().delineate() = delineate;
  // Storing a delineate that is off leaves the fill alone; only one that is on clears it.
  if (delineate.delineate) file.rendition().fill().set_fill(false);
  return ZT_Result::Ok;
}

// ---- ZT_Merge_Control ----

ZT_Result ZT_Merge_Control::read(ZT_Opcode& opcode, ZT_File& file) {
  if (opcode.form() != ZT_Opcode::Extended_ASCII) return ZT_Result::Wrong_Opcode_Form;
  if (read_stage == 0) {
    std::unique_ptr<char[]> word;
    ZT_TRY(file.read_string(word, 40));
    // The index found is added to Opaque, so the order must follow the merge_format values and
    // match the table in write: "merge" gives Opaque + 1.
    static const char* const words[3] = {"opaque", "merge", "transparent"};
    const int32_t found = find_name(word.get(), words, 3);
    if (found >= 0) merge_format = Opaque + found;
    // From here a repeated call looks only for the closing parenthesis.
    read_stage = 1;
  }
  ZT_TRY(opcode.skip_to_closing_paren(file));
  read_stage = 0;
  read_complete = true;
  return ZT_Result::Ok;
}

ZT_Result ZT_Merge_Control::write(ZT_File& file) {
  ZT_TRY(file.write_prologue());
  ZT_TRY(file.write_line_start());
  ZT_TRY(file.write_text("(LinesOverwrite "));
  static const char* const words[3] = {"opaque", "merge", "transparent"};
  if (merge_format >= Opaque && merge_format <= Transparent)
    ZT_TRY(file.write_quoted_string(words[merge_format - Opaque], true));
  return file.write_text(")");
}

ZT_Result ZT_Merge_Control::default_action(ZT_Merge_Control& control, ZT_File& file) {
  file.rendition().merge_control() = control;
  return ZT_Result::Ok;
}

// ---- ZT_Projection ----

ZT_Result ZT_Projection::read(ZT_Opcode& opcode, ZT_File& file) {
  if (opcode.form() != ZT_Opcode::Extended_ASCII) return ZT_Result::Wrong_Opcode_Form;
  static const char* const words[3] = {"normal", "stretch", "chop"};
  // The helper is handed the stage, and the lambda supplies the one operand, storing projection
  // only once the word is known; "stretch" gives 1.
  ZT_Result r = zt_read_single_operand(read_stage, opcode, file, [&]() -> ZT_Result {
    std::unique_ptr<char[]> word;
    ZT_TRY(file.read_string(word, max_word_bytes));
    const int32_t found = find_name(word.get(), words, 3);
    if (found < 0) return ZT_Result::Corrupt_Data;
    projection = found;
    return ZT_Result::Ok;
  });
  if (r == ZT_Result::Corrupt_Data) read_stage = 0;  // no such projection: nothing to resume
  ZT_TRY(r);
  read_complete = true;
  return ZT_Result::Ok;
}

ZT_Result ZT_Projection::write(ZT_File& file) {
  ZT_TRY(file.write_prologue());
  ZT_TRY(file.write_text("(Projection "));
  static const char* const words[3] = {"normal", "stretch", "chop"};
  if (projection < Normal || projection > Chop) return ZT_Result::Internal_Error;
  ZT_TRY(file.write_quoted_string(words[projection], false));
  return file.write_text(")");
}

// ---- ZT_Contrast_Color ----

ZT_Result ZT_Contrast_Color::read(ZT_Opcode& opcode, ZT_File& file) {
  if (opcode.form() == ZT_Opcode::Extended_Binary) {
    if (read_stage == 0) {
      ZT_TRY(file.read_rgba(color));
      read_stage = 1;
    }
    uint8_t byte = 0;
    ZT_TRY(file.read(1, &byte));
    // Reset before the brace is checked, so a corrupt colour does not leave the next read starting
    // at the brace.
    read_stage = 0;
    if (byte != '}') return ZT_Result::Corrupt_Data;
    read_complete = true;
    return ZT_Result::Ok;
  }
  if (opcode.form() != ZT_Opcode::Extended_ASCII) {
    read_complete = false;
    return ZT_Result::Wrong_Opcode_Form;
  }
  switch (read_stage) {
    // ZT_STAGE supplies the labels for stages 0 and 2, and each stage runs on into the next, so a
    // resumed call enters at its stage and passes through the rest. default returns at once, so an
    // unknown stage cannot run on into stage 0.
    default:  // no such stage
      return ZT_Result::Internal_Error;
      ZT_STAGE(read_stage, 0, file.skip_blanks())
    case 1: {
      ZT_Color channels;
      ZT_TRY(file.read_ascii_color(channels, false));
      // Taken over only after the whole colour has been read.
      color = channels.rgba;
      read_stage = 2;
    }
      [[fallthrough]];
      ZT_STAGE(read_stage, 2, file.skip_blanks())
    case 3:  // the last stage
      ZT_TRY(opcode.skip_to_closing_paren(file));
      break;
  }
  read_stage = 0;
  read_complete = true;
  return ZT_Result::Ok;
}

ZT_Result ZT_Contrast_Color::write(ZT_File& file) {
  ZT_TRY(file.write_prologue());
  if (file.heuristics().allow_binary_data)
    return file.write_extended_binary(0x0182, [this, &file] { return file.write_rgba(color); });
  ZT_TRY(file.write_line_start());
  ZT_TRY(file.write_text("(ContrastColor "));
  ZT_TRY(file.write_ascii_rgba(color));
  return file.write_text(")");
}

ZT_Result ZT_Contrast_Color::default_action(ZT_Contrast_Color& color, ZT_File& file) {
  file.rendition().contrast_color() = color;
  return ZT_Result::Ok;
}
