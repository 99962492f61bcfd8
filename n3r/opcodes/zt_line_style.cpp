// The line style and its nine options: incremental writing against the current rendition,
// resumable reading of the nested option opcodes, and the merge into the rendition.
#include "opcodes/zt_line_style.h"

#include <cstring>
#include <memory>

#include "core/zt_file.h"
#include "opcodes/zt_operand_steps.h"

namespace {

// Writing compares each carried option with the style in the file's current rendition, emits those
// that differ inside one "(LineStyle" opcode, and copies each written option back, so the
// rendition keeps mirroring the stream. Reading runs a stage loop that identifies a nested token
// by its option number and hands the operand to the matching option object. Both the loop and the
// options keep a stage between calls, so a read that stops short can be repeated and goes on in
// the same option. What was read reaches the rendition later, through default_action. Option
// numbers, field bits and token order are three separate numberings, tied together here by tables
// and by each_option.
constexpr int32_t max_word_bytes = 65536;

// The option tokens by option number (0: none).
const char* const option_tokens[10] = {"",
                                       "(AdaptPatterns",
                                       "(LinePatternScale",
                                       "(LineJoin",
                                       "(DashStartCap",
                                       "(DashEndCap",
                                       "(LineStartCap",
                                       "(LineEndCap",
                                       "(MiterAngle",
                                       "(MiterLength"};
// The position of a word is the value stored for it, so the order has to match Join_Style: "bevel"
// is 1 and "round" is 2.
const char* const join_words[4] = {"miter", "bevel", "round", "diamond"};
// Same rule as for the joins, with Cap_Style: here 1 is "square".
const char* const cap_words[4] = {"butt", "square", "round", "diamond"};

// Option 3 is the join. Other numbers fall to the cap words, which is right for 4 to 7, the
// numbers the word options are instantiated with.
const char* const* words_of(int number) {
  return number == 3 ? join_words : cap_words;
}

// The token and a blank, after the steps every option writer takes first.
ZT_Result begin_option(ZT_File& file, int number, bool prologue) {
  // The adapt and scale options ask for the full prologue; the word and number options pass false
  // and just flush a drawable that is still pending.
  ZT_TRY(prologue ? file.write_prologue() : file.dump_pending_drawable());
  ZT_TRY(file.write_line_start());
  ZT_TRY(file.write_text(option_tokens[number]));
  return file.write_text(" ");
}

// Calls f(a's option, b's option, bit) for the nine options in write order.
template <class A, class B, class F>
void each_option(A& a, B& b, F&& f) {
  // This sequence fixes the order in the stream and follows the option numbers, not the bit
  // values: Dash_Start_Cap (0x004) comes before Dash_End_Cap (0x002). The two parameters have
  // separate template types so that a const style can be paired with a mutable one.
  f(a.adapt_patterns, b.adapt_patterns, ZT_Line_Style::Adapt_Patterns);
  f(a.line_pattern_scale, b.line_pattern_scale, ZT_Line_Style::Line_Pattern_Scale);
  f(a.line_join, b.line_join, ZT_Line_Style::Line_Join);
  f(a.dash_start_cap, b.dash_start_cap, ZT_Line_Style::Dash_Start_Cap);
  f(a.dash_end_cap, b.dash_end_cap, ZT_Line_Style::Dash_End_Cap);
  f(a.line_start_cap, b.line_start_cap, ZT_Line_Style::Line_Start_Cap);
  f(a.line_end_cap, b.line_end_cap, ZT_Line_Style::Line_End_Cap);
  f(a.miter_angle, b.miter_angle, ZT_Line_Style::Miter_Angle);
  f(a.miter_length, b.miter_length, ZT_Line_Style::Miter_Length);
}

// Copies an option with all its members.
template <class O>
void copy_option(O& to, const O& from) {
  to.read_complete = from.read_complete;
  to.read_stage = from.read_stage;
  to.value = from.value;
}

}  // namespace

// ---- options ----

ZT_Result ZT_Pattern_Scale::read_option(ZT_Optioncode& optioncode, ZT_File& file) {
  if (optioncode.form() != ZT_Opcode::Extended_ASCII) return ZT_Result::Wrong_Opcode_Form;
  // The operand reader works on read_stage, so a repeated call continues with the operand instead
  // of starting over.
  ZT_TRY(zt_read_single_operand(read_stage, optioncode, file,
                                [&]() -> ZT_Result { return file.read_ascii_double(value); }));
  read_complete = true;
  return ZT_Result::Ok;
}

ZT_Result ZT_Pattern_Scale::write_option(ZT_File& file) {
  ZT_TRY(begin_option(file, 2, true));
  ZT_TRY(file.write_ascii_double(value));
  return file.write_text(")");
}

ZT_Result ZT_Pattern_Scale::write_option(const ZT_Object& owner, ZT_File& file) {
  const int id = owner.object_id();
  // Just the two fill pattern kinds get the fill token; an owner of another kind gets the line
  // style's spelling, written by the one-argument form.
  if (id != ZT_Id::ZT_Fill_Pattern && id != ZT_Id::ZT_User_Fill_Pattern) return write_option(file);
  ZT_TRY(file.write_prologue());
  ZT_TRY(file.write_line_start());
  ZT_TRY(file.write_text("(FillPatternScale "));
  ZT_TRY(file.write_ascii_double(value));
  return file.write_text(")");
}

ZT_Result ZT_Line_Style::ZT_Adapt_Patterns::read_option(ZT_Optioncode& optioncode, ZT_File& file) {
  if (optioncode.form() != ZT_Opcode::Extended_ASCII) return ZT_Result::Corrupt_Data;
  switch (read_stage) {
    // Although it stands first, this label catches stages other than 0, 1 and 2; the stages below
    // run from one into the next.
    default:  // no such stage
      return ZT_Result::Internal_Error;
      ZT_STAGE(read_stage, 0, file.skip_blanks())
    case 1: {
      std::unique_ptr<char[]> word;
      ZT_TRY(file.read_string(word, max_word_bytes));
      // Matching is exact, so "True" is not accepted. A match sets the value and read_complete
      // together.
      for (const char* yes : {"true", "TRUE", "1"})
        if (std::strcmp(word.get(), yes) == 0) value = read_complete = true;
      for (const char* no : {"false", "FALSE", "0"})
        if (std::strcmp(word.get(), no) == 0) {
          value = false;
          read_complete = true;
        }
      // Advancing before the skip matters: if the closing parenthesis has not arrived yet, the
      // next call resumes at stage 2 and does not take a second word from the stream.
      read_stage = 2;
    }
      [[fallthrough]];
    case 2:  // the last stage
      ZT_TRY(optioncode.skip_to_closing_paren(file));
      break;
  }
  // The verdict comes after the parenthesis is consumed, and the stage is back at 0 by then, so
  // the same object can read another option later.
  read_stage = 0;
  return read_complete ? ZT_Result::Ok : ZT_Result::Corrupt_Data;
}

ZT_Result ZT_Line_Style::ZT_Adapt_Patterns::write_option(ZT_File& file) {
  ZT_TRY(begin_option(file, 1, true));
  return file.write_text(value ? "true)" : "false)");
}

template <int Number>
ZT_Result ZT_Line_Style_Word_Option<Number>::read_option(ZT_Optioncode& optioncode, ZT_File& file) {
  if (optioncode.form() != ZT_Opcode::Extended_ASCII) return ZT_Result::Wrong_Opcode_Form;
  ZT_Result r = zt_read_single_operand(read_stage, optioncode, file, [&]() -> ZT_Result {
    std::unique_ptr<char[]> word;
    ZT_TRY(file.read_string(word, max_word_bytes));
    // The index of the matching word becomes the value, so "(LineJoin round)" stores 2 and
    // "(LineEndCap diamond)" stores 3.
    for (int32_t i = 0; i < 4; ++i)
      if (std::strcmp(word.get(), words_of(Number)[i]) == 0) {
        value = i;
        return ZT_Result::Ok;
      }
    return ZT_Result::Corrupt_Data;
  });
  if (r == ZT_Result::Corrupt_Data) read_stage = 0;  // a word that is no cap or join: nothing to resume
  // This has to follow the stage reset above, because it leaves the function on a failure.
  ZT_TRY(r);
  read_complete = true;
  return ZT_Result::Ok;
}

template <int Number>
ZT_Result ZT_Line_Style_Word_Option<Number>::write_option(ZT_File& file) {
  ZT_TRY(begin_option(file, Number, false));
  // Guards the four-entry word table: a value of 4 would index past its end.
  if (value < 0 || value > 3) return ZT_Result::Internal_Error;
  ZT_TRY(file.write_text(words_of(Number)[value]));
  return file.write_text(")");
}

template <int Number>
ZT_Result ZT_Line_Style_Number_Option<Number>::read_option(ZT_Optioncode& optioncode, ZT_File& file) {
  if (optioncode.form() != ZT_Opcode::Extended_ASCII) return ZT_Result::Wrong_Opcode_Form;
  ZT_TRY(zt_read_single_operand(read_stage, optioncode, file, [&]() -> ZT_Result {
    // The 16-bit temporary limits what can be read to 0-65535, and value changes only once the
    // number has been read completely.
    uint16_t number = 0;
    ZT_TRY(file.read_ascii_uint16(number));
    value = number;
    return ZT_Result::Ok;
  }));
  read_complete = true;
  return ZT_Result::Ok;
}

template <int Number>
ZT_Result ZT_Line_Style_Number_Option<Number>::write_option(ZT_File& file) {
  ZT_TRY(begin_option(file, Number, false));
  ZT_TRY(file.write_ascii_int(value));
  return file.write_text(")");
}

// The template bodies live in this source file, so the specializations used elsewhere must be
// instantiated here. A new word or number option needs its own line.
template class ZT_Line_Style_Word_Option<3>;
template class ZT_Line_Style_Word_Option<4>;
template class ZT_Line_Style_Word_Option<5>;
template class ZT_Line_Style_Word_Option<6>;
template class ZT_Line_Style_Word_Option<7>;
template class ZT_Line_Style_Number_Option<8>;
template class ZT_Line_Style_Number_Option<9>;

// ---- ZT_Line_Style ----

int ZT_Line_Style::ZT_Line_Style_Option_Code::option_id() {
  // Starting from 0 makes an unknown token end as 0, which differs from the -1 that marks a token
  // not looked up yet. The loop stops at the first match: "(DashStartCap" gives 4.
  m_option_id = 0;
  for (int number = 1; number <= 9 && m_option_id == 0; ++number)
    if (is(option_tokens[number])) m_option_id = number;
  return m_option_id;
}

ZT_Line_Style& ZT_Line_Style::operator=(const ZT_Line_Style& other) {
  // option_code is left out, so the copy does not take over the token its source was in the middle
  // of.
  each_option(*this, other, [](auto& mine, const auto& theirs, uint32_t) { copy_option(mine, theirs); });
  read_stage = other.read_stage;
  field_mask = other.field_mask;
  return *this;
}

bool ZT_Line_Style::same_value(const ZT_Line_Style& other) const {
  bool same = field_mask == other.field_mask;
  each_option(*this, other, [&same](const auto& mine, const auto& theirs, uint32_t) {
    same = same && mine.value == theirs.value;
  });
  return same;
}

ZT_Result ZT_Line_Style::write(ZT_File& file) {
  // A pending drawable was issued under the style already in the stream, so it has to go out
  // before new options follow it.
  ZT_TRY(file.dump_pending_drawable());
  ZT_Line_Style& reached = file.rendition().line_style();
  uint32_t differ = 0;
  each_option(*this, reached, [&](const auto& mine, const auto& theirs, uint32_t bit) {
    if (!(field_mask & bit)) return;
    // The bit is merged even when the values agree. With join 2 and miter angle 10 carried,
    // against a rendition holding 0 and 10, differ becomes 0x010: only "(LineJoin round)" is
    // nested in the opcode, yet the rendition's mask gains 0x050.
    reached.field_mask |= bit;
    if (!(mine.value == theirs.value)) differ |= bit;
  });
  if (differ == 0) return ZT_Result::Ok;
  // A value no option can carry refuses the whole opcode before a byte of it is written.
  ZT_TRY(file.measure([&] {
    ZT_Result fits = ZT_Result::Ok;
    each_option(*this, reached, [&](auto& mine, auto&, uint32_t bit) {
      // Once one option fails, the rest are passed over, so the first failure is the one reported.
      if (fits == ZT_Result::Ok && (differ & bit)) fits = mine.write_option(file);
    });
    return fits;
  }));
  ZT_TRY(file.write_line_start());
  ZT_TRY(file.write_text("(LineStyle"));
  ZT_Result result = ZT_Result::Ok;
  each_option(*this, reached, [&](auto& mine, auto& theirs, uint32_t bit) {
    if (result != ZT_Result::Ok || !(differ & bit)) return;
    result = file.write_text(" ");
    if (result == ZT_Result::Ok) result = mine.write_option(file);
    if (result == ZT_Result::Ok) {
      // Copying waits for a successful write. If a later option fails, the rendition has taken
      // over the values of just those options that were written.
      copy_option(theirs, mine);
      reached.field_mask |= bit;
    }
  });
  ZT_TRY(result);
  return file.write_text(")");
}

ZT_Result ZT_Line_Style::sync(ZT_File& file) {
  // A false compare does not mean that bytes will follow: write may find no carried value that
  // differs and then only merges the mask.
  if (compare(file.rendition().line_style())) return ZT_Result::Ok;
  return write(file);
}

ZT_Result ZT_Line_Style::read(ZT_Opcode& opcode, ZT_File& file) {
  if (opcode.form() != ZT_Opcode::Extended_ASCII) return ZT_Result::Wrong_Opcode_Form;
  return read_options(opcode, file);
}

ZT_Result ZT_Line_Style::read_options(ZT_Opcode& opcode, ZT_File& file) {
  for (;;) {
    // Stages run 0, 2, 3, 4, then 3 and 4 alternate per option until 14 closes the style. Each
    // stage is stored before the next begins, so an early return resumes at the step that stopped.
    switch (read_stage) {
      case 0:
        ZT_TRY(file.skip_blanks());
        read_stage = 2;
        break;
      case 2: {
        uint8_t next = 0;
        ZT_TRY(file.read(1, &next));
        // The byte is only peeked at: it is either the start of the first option's token or the
        // parenthesis stage 14 looks for. "(LineStyle)" with no options goes straight to 14.
        ZT_TRY(file.unread(next));
        read_stage = next == ')' ? 14 : 3;
        break;
      }
      case 3:
        // Puts the number back to -1, so that stage 4 looks up the new token instead of reusing
        // the previous option's number.
        option_code.forget_number();
        ZT_TRY(option_code.read_opcode(file, true));
        read_stage = option_code.form() == ZT_Opcode::Close_Paren ? 14 : 4;
        break;
      case 4: {
        // On a resumed call the number is already known, and the lookup is skipped; the option
        // then goes on from its own read_stage.
        if (option_code.number() == -1) option_code.option_id();
        const int number = option_code.number();
        ZT_Option* option = nullptr;
        switch (number) {
          case 0:
            // A nested opcode this toolkit does not know: skipped with its operands.
            ZT_TRY(adapt_patterns.ZT_Option::skip_option(option_code, file));
            break;
          case 1:
            option = &adapt_patterns;
            break;
          case 2:
            option = &line_pattern_scale;
            break;
          case 3:
            option = &line_join;
            break;
          case 4:
            option = &dash_start_cap;
            break;
          case 5:
            option = &dash_end_cap;
            break;
          case 6:
            option = &line_start_cap;
            break;
          case 7:
            option = &line_end_cap;
            break;
          case 8:
            option = &miter_angle;
            break;
          case 9:
            option = &miter_length;
            break;
          default:
            return ZT_Result::Internal_Error;
        }
        if (option) {
          // Indexed by option number, because the bits follow another order: option 4 maps to
          // 0x004 but option 5 to 0x002.
          static constexpr uint32_t bits[10] = {0,
                                                Adapt_Patterns,
                                                Line_Pattern_Scale,
                                                Line_Join,
                                                Dash_Start_Cap,
                                                Dash_End_Cap,
                                                Line_Start_Cap,
                                                Line_End_Cap,
                                                Miter_Angle,
                                                Miter_Length};
          // Set before the operand is read, so an option counts as carried even while its read is
          // unfinished; repeating this on resume changes nothing.
          field_mask |= bits[number];
          ZT_TRY(option->read_option(option_code, file));
        }
        // Back to reading a token, not to the peek: from here on the end of the list shows up as a
        // Close_Paren token.
        read_stage = 3;
        break;
      }
      case 14:
        ZT_TRY(opcode.skip_to_closing_paren(file));
        read_stage = 0;
        read_complete = true;
        return ZT_Result::Ok;
      default:
        return ZT_Result::Internal_Error;
    }
  }
}

ZT_Result ZT_Line_Style::skip_operands(ZT_Opcode& opcode, ZT_File& file) {
  return opcode.skip_to_closing_paren(file);
}

ZT_Result ZT_Line_Style::default_action(ZT_Line_Style& style, ZT_File& file) {
  ZT_Line_Style& reached = file.rendition().line_style();
  reached.field_mask |= style.field_mask;
  each_option(reached, style, [&style](auto& theirs, const auto& mine, uint32_t bit) {
    // Options the style does not carry keep the rendition's values. A style with mask 0x010
    // changes the join and leaves the other eight alone.
    if (style.field_mask & bit) copy_option(theirs, mine);
  });
  return ZT_Result::Ok;
}
