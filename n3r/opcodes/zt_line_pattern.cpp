// Line weight, named line patterns and numbered dash patterns: writing through sync, resumable
// reading of both forms, and the default actions that apply them to the current rendition.
#include "opcodes/zt_line_pattern.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/zt_file.h"
#include "core/zt_numbers.h"
#include "opcodes/zt_operand_steps.h"

namespace {

// The mask handed to the target rendition's sync by both pattern writers, before their own opcode
// text begins.
constexpr uint32_t line_style_bit = 0x20u;
// The limit passed to read_string, so that a stream cannot make a pattern name grow without bound.
constexpr int32_t max_name_bytes = 65536;

}  // namespace

// ---- ZT_Line_Weight ----

ZT_Result ZT_Line_Weight::read(ZT_Opcode& opcode, ZT_File& file) {
  switch (opcode.form()) {
    case ZT_Opcode::Single_Byte: {
      if (opcode.token()[0] != 0x17) return ZT_Result::Wrong_Opcode_Form;
      // The bytes go through a local buffer, so a read that fails leaves the old weight in place.
      uint8_t raw[4];
      ZT_TRY(file.read(4, raw));
      weight = zt_get_i32(raw);
      break;
    }
    case ZT_Opcode::Extended_ASCII:
      // read_stage lets a text read that was interrupted go on with the step it had reached when
      // it is called again.
      ZT_TRY(zt_read_single_operand(read_stage, opcode, file,
                                    [&]() -> ZT_Result { return file.read_ascii_int32(weight); }));
      break;
    default:
      return ZT_Result::Wrong_Opcode_Form;
  }
  read_complete = true;
  return ZT_Result::Ok;
}

ZT_Result ZT_Line_Weight::skip_operands(ZT_Opcode& opcode, ZT_File& file) {
  switch (opcode.form()) {
    case ZT_Opcode::Single_Byte:
      // The binary operand has a fixed size of four bytes, so it can be passed over without
      // decoding.
      return file.skip(4);
    case ZT_Opcode::Extended_ASCII:
      return opcode.skip_to_closing_paren(file);
    default:
      return ZT_Result::Wrong_Opcode_Form;
  }
}

ZT_Result ZT_Line_Weight::write(ZT_File& file) {
  ZT_TRY(file.write_prologue());
  // Binary output alone is not enough: a target version below 37 gets the text form even in a
  // binary file.
  if (file.heuristics().allow_binary_data && file.target_version() >= 37) {
    uint8_t bytes[5] = {0x17};
    // The cast keeps the bit pattern, so a negative weight survives: -1 goes out as four 0xFF
    // bytes and zt_get_i32 reads it back as -1.
    zt_put_u32(bytes + 1, static_cast<uint32_t>(weight));
    return file.write(5, bytes);
  }
  ZT_TRY(file.write_line_start());
  ZT_TRY(file.write_text("(LineWeight "));
  ZT_TRY(file.write_ascii_int(weight));
  return file.write_text(")");
}

ZT_Result ZT_Line_Weight::default_action(ZT_Line_Weight& weight, ZT_File& file) {
  file.rendition().line_weight() = weight;
  return ZT_Result::Ok;
}

// ---- ZT_Line_Pattern ----

const char* const ZT_Line_Pattern::canonical_names[Count] = {"",
                                                             "Solid",
                                                             "Dashed",
                                                             "Dotted",
                                                             "Dash_Dot",
                                                             "Short_Dash",
                                                             "Medium_Dash",
                                                             "Long_Dash",
                                                             "Short_Dash_X2",
                                                             "Medium_Dash_X2",
                                                             "Long_Dash_X2",
                                                             "Medium_Long_Dash",
                                                             "Medium_Dash_Short_Dash_Short_Dash",
                                                             "Long_Dash_Short_Dash",
                                                             "Long_Dash_Dot_Dot",
                                                             "Long_Dash_Dot",
                                                             "Medium_Dash_Dot_Short_Dash_Dot",
                                                             "Sparse_Dot",
                                                             "ISO_Dash",
                                                             "ISO_Dash_Space",
                                                             "ISO_Long_Dash_Dot",
                                                             "ISO_Long_Dash_Double_Dot",
                                                             "ISO_Long_Dash_Triple_Dot",
                                                             "ISO_Dot",
                                                             "ISO_Long_Dash_Short_Dash",
                                                             "ISO_Long_Dash_Double_Short_Dash",
                                                             "ISO_Dash_Dot",
                                                             "ISO_Double_Dash_Dot",
                                                             "ISO_Dash_Double_Dot",
                                                             "ISO_Double_Dash_Double_Dot",
                                                             "ISO_Dash_Triple_Dot",
                                                             "ISO_Double_Dash_Triple_Dot",
                                                             "Decorated_Tracks",
                                                             "Decorated_Wide_Tracks",
                                                             "Decorated_Circle_Fence",
                                                             "Decorated_Square_Fence"};

// Runs parallel to canonical_names: the index is the pattern id in both, so an entry may only be
// moved or inserted in both at once. Since binary streams store the id itself, reordering would
// also change the meaning of existing files. These names are accepted on reading but never
// written: "center" is found at index 16 and goes out again as "Medium_Dash_Dot_Short_Dash_Dot".
const char* const ZT_Line_Pattern::legacy_names[Count] = {"",
                                                          "----",
                                                          "- -",
                                                          "....",
                                                          "-.-.",
                                                          "- - ",
                                                          "Medium_Dash",
                                                          "Long_Dash",
                                                          "...",
                                                          "Medium_Dash_X2",
                                                          "-- --",
                                                          "Medium_Long_Dash",
                                                          "-...",
                                                          "Long_Dash_Short_Dash",
                                                          "-..-..",
                                                          "-..",
                                                          "center",
                                                          "phantom",
                                                          "__ __",
                                                          "__    __",
                                                          "____ . ____",
                                                          "____ .. ____",
                                                          "____ ... ____",
                                                          ". . . . . . .",
                                                          "____ __ ____",
                                                          "____ __ __ ____",
                                                          "__ . __",
                                                          "__ __ . __ __",
                                                          "__ . . __ . .",
                                                          "__ __ . . __ __",
                                                          "__ . . . __ . . .",
                                                          "__ __ . . . __ __",
                                                          "",
                                                          "",
                                                          "",
                                                          ""};

ZT_Result ZT_Line_Pattern::read(ZT_Opcode& opcode, ZT_File& file) {
  switch (opcode.form()) {
    case ZT_Opcode::Single_Byte:
      if (opcode.token()[0] != 0xCC) return ZT_Result::Corrupt_Data;
      // The id is not compared with Count, so one from a binary stream may have no entry in the
      // name tables. A binary write passes it on; a text write refuses it.
      ZT_TRY(file.read_count(pattern_id));
      break;
    case ZT_Opcode::Extended_ASCII:
      ZT_TRY(zt_read_single_operand(read_stage, opcode, file, [&]() -> ZT_Result {
        std::unique_ptr<char[]> name;
        ZT_TRY(file.read_string(name, max_name_bytes));
        // Set before the search, so a name found in neither table becomes a solid line and the
        // read still succeeds.
        pattern_id = Solid;
        // The lowest matching id wins, and strcmp makes the match exact, including case and
        // blanks: "- -" is id 2, while "- - " with a trailing blank is id 5.
        for (int32_t id = 0; id < Count; ++id) {
          if (std::strcmp(name.get(), canonical_names[id]) == 0 ||
              std::strcmp(name.get(), legacy_names[id]) == 0) {
            pattern_id = id;
            break;
          }
        }
        return ZT_Result::Ok;
      }));
      break;
    default:
      return ZT_Result::Wrong_Opcode_Form;
  }
  read_complete = true;
  return ZT_Result::Ok;
}

ZT_Result ZT_Line_Pattern::skip_operands(ZT_Opcode& opcode, ZT_File& file) {
  switch (opcode.form()) {
    case ZT_Opcode::Single_Byte:
      // The count has a variable length, so skipping means reading it. Unlike the text branch this
      // overwrites pattern_id.
      return read(opcode, file);
    case ZT_Opcode::Extended_ASCII:
      return opcode.skip_to_closing_paren(file);
    default:
      return ZT_Result::Wrong_Opcode_Form;
  }
}

ZT_Result ZT_Line_Pattern::write(ZT_File& file) {
  // The form decides which ids are valid: binary is limited by the count coding, text by the name
  // table. Id 0 is therefore refused in binary but has a table entry for text.
  const bool binary = file.heuristics().allow_binary_data;
  // Checked first, so that a refused id leaves no half-written opcode behind.
  if (binary ? pattern_id < 1 || pattern_id > 65791 : pattern_id < 0 || pattern_id >= Count)
    return ZT_Result::Internal_Error;
  ZT_TRY(file.write_prologue());
  ZT_TRY(file.write_line_start());
  // The line style has to be synchronised before the first byte of this opcode, or whatever sync
  // writes would land inside it. Ids up to Solid go out without this step.
  if (pattern_id > Solid) ZT_TRY(file.target_rendition().sync(file, line_style_bit));
  if (binary) {
    ZT_TRY(file.write_byte(0xCC));
    return file.write_count(pattern_id);
  }
  ZT_TRY(file.write_text("(LinePattern "));
  ZT_TRY(file.write_quoted_string(canonical_names[pattern_id], false));
  return file.write_text(")");
}

ZT_Result ZT_Line_Pattern::default_action(ZT_Line_Pattern& pattern, ZT_File& file) {
  // A line pattern replaces any dash pattern, so the rendition's dash pattern is reset first; if
  // that fails, the line pattern stays as it was. The const_cast is needed for the parameter type
  // only: the action copies from null_pattern and does not change it.
  ZT_TRY(ZT_Dash_Pattern::default_action(const_cast<ZT_Dash_Pattern&>(ZT_Dash_Pattern::null_pattern), file));
  file.rendition().line_pattern() = pattern;
  return ZT_Result::Ok;
}

// ---- ZT_Dash_Pattern ----

const ZT_Dash_Pattern ZT_Dash_Pattern::null_pattern;

// Starts as an unlinked item and then shares the assignment's path, so this constructor can throw
// a ZT_Result too.
ZT_Dash_Pattern::ZT_Dash_Pattern(const ZT_Dash_Pattern& other) : ZT_Item() {
  *this = other;
}

ZT_Dash_Pattern& ZT_Dash_Pattern::operator=(const ZT_Dash_Pattern& other) {
  if (this == &other) return *this;
  // Copies number, count and the counted values; the terminator and spare slots of a pattern that
  // was read are left behind, as is its read stage. Because set refuses odd counts, assigning from
  // a pattern with an odd number of values throws Not_Supported.
  ZT_Result r = set(other.number, other.count, other.m_values.get());
  if (r != ZT_Result::Ok) throw r;
  return *this;
}

// Values come in pairs, so an odd or negative count is refused. A positive count with null values
// is accepted: count is then set while m_values stays null, which is why other methods test the
// pointer as well as the count.
ZT_Result ZT_Dash_Pattern::set(int32_t new_number, int16_t new_count, const int16_t* new_values) {
  if (new_count % 2 != 0 || new_count < 0) return ZT_Result::Not_Supported;
  std::unique_ptr<int16_t[]> copy;
  if (new_count > 0 && new_values) {
    // The copy is made before any member changes, so running out of memory leaves the old pattern
    // whole. It also allows new_values to point into this object's own buffer.
    copy.reset(new (std::nothrow) int16_t[new_count]);
    if (!copy) return ZT_Result::Out_Of_Memory;
    std::copy(new_values, new_values + new_count, copy.get());
  }
  number = new_number;
  m_values = std::move(copy);
  count = capacity = new_count;
  return ZT_Result::Ok;
}

// Leaves a pattern that carries a number alone. capacity keeps its old value although the buffer
// is gone, so it means something only while m_values is set; read tests both.
void ZT_Dash_Pattern::set_number(int32_t new_number) {
  number = new_number;
  m_values.reset();
  count = 0;
}

bool ZT_Dash_Pattern::same_value(const ZT_Dash_Pattern& other) const {
  if (number != other.number || count != other.count) return false;
  // Without values the buffers do not matter: one side may hold an allocated but empty buffer and
  // the other none.
  if (count == 0) return true;
  // At least one pointer is null here, so the comparison is true only when both are.
  if (!m_values || !other.m_values) return m_values == other.m_values;
  return std::equal(m_values.get(), m_values.get() + count, other.m_values.get());
}

// new_capacity must not be below the number of values held, since the copy is not limited by it.
// The trailing parentheses in the allocation zero the new slots.
ZT_Result ZT_Dash_Pattern::grow(int16_t new_capacity) {
  std::unique_ptr<int16_t[]> grown(new (std::nothrow) int16_t[new_capacity]());
  if (!grown) return ZT_Result::Out_Of_Memory;
  if (m_values) std::copy(m_values.get(), m_values.get() + std::min(count, capacity), grown.get());
  m_values = std::move(grown);
  capacity = new_capacity;
  return ZT_Result::Ok;
}

ZT_Result ZT_Dash_Pattern::read(ZT_Opcode& opcode, ZT_File& file) {
  if (opcode.form() != ZT_Opcode::Extended_ASCII) return ZT_Result::Wrong_Opcode_Form;
  // Stages 0 and 1 read up to the number, 2 looks for values, 4 reads a value, 5 its separator and
  // 6 the rest up to the parenthesis. The stage moves on only after its step has succeeded, so a
  // call that returned early can be repeated without losing or doubling a value.
  switch (read_stage) {
    default:  // no such stage
      return ZT_Result::Internal_Error;
      ZT_STAGE(read_stage, 0, file.skip_blanks())
      ZT_STAGE(read_stage, 1, file.read_ascii_int32(number))
    case 2: {
      uint8_t next = 0;
      // Looks one byte ahead and puts it back, so whichever step comes next still sees it.
      ZT_TRY(file.read(1, &next));
      ZT_TRY(file.unread(next));
      // A number without values, as write produces for a pattern the file already knows. m_values
      // and count are left untouched, and the nested call enters the switch directly at stage 6.
      if (next == ')') {
        read_stage = 6;
        return read(opcode, file);
      }
      // A buffer from earlier use is zeroed and kept; otherwise ten slots are allocated. If that
      // fails the stage is still 2, and a repeated call looks at the same byte again.
      if (m_values && capacity > 0)
        std::fill(m_values.get(), m_values.get() + capacity, int16_t{0});
      else
        ZT_TRY(grow(10));
      count = 0;
      read_stage = 4;
    }
      [[fallthrough]];
    case 4:
    case 5:
      for (;;) {
        if (read_stage == 4) {
          int32_t value = 0;
          ZT_TRY(file.read_ascii_int32(value));
          // One slot stays free for the terminator. With capacity 10, nine values fill indexes 0
          // to 8; when the tenth arrives count is 9, so the buffer first grows to 20.
          if (count >= capacity - 1) {
            // Tested before adding, so that capacity + 10 stays within max_values and the cast to
            // int16_t loses nothing.
            if (capacity > max_values - 10)
              return ZT_Result::Corrupt_Data;  // more values than the 16-bit counts hold
            ZT_TRY(grow(static_cast<int16_t>(capacity + 10)));
          }
          m_values[count++] = static_cast<int16_t>(value);
          // Recorded as soon as the value is stored: if the separator cannot be read yet, the next
          // call goes on there and does not read a second value.
          read_stage = 5;
        }
        uint8_t next = 0;
        ZT_TRY(file.read(1, &next));
        if (next == ',') {
          read_stage = 4;
          continue;
        }
        // The byte that ends the list is put back because stage 6 needs to find the closing
        // parenthesis. For "3,2)" the buffer now gets 3, 2, -1 and count is 2.
        ZT_TRY(file.unread(next));
        m_values[count] = -1;  // terminator after the last value, not counted
        read_stage = 6;
        break;
      }
      [[fallthrough]];
    case 6:  // the last stage
      ZT_TRY(opcode.skip_to_closing_paren(file));
      break;
  }
  // Back to the start, so the same object can read another opcode.
  read_stage = 0;
  read_complete = true;
  return ZT_Result::Ok;
}

ZT_Result ZT_Dash_Pattern::skip_operands(ZT_Opcode& opcode, ZT_File& file) {
  return opcode.skip_to_closing_paren(file);
}

ZT_Result ZT_Dash_Pattern::write(ZT_File& file) {
  ZT_TRY(file.write_prologue());
  // Comes before the opcode text for the same reason as in ZT_Line_Pattern::write, but here
  // without a condition on the pattern.
  ZT_TRY(file.target_rendition().sync(file, line_style_bit));
  ZT_TRY(file.write_line_start());
  ZT_TRY(file.write_text("(DashPattern "));
  ZT_TRY(file.write_ascii_int(number));
  const ZT_Dash_Pattern* reference = file.dash_pattern_list().find(number);
  // Standing in for a missing entry, null_pattern lets the comparison below work without a null
  // check.
  if (!reference) reference = &null_pattern;
  // Values are written only when they differ from what the file's list holds under this number;
  // otherwise the number alone refers to them.
  if (!compare(*reference) && count > 0 && m_values) {
    ZT_TRY(file.write_text(" "));
    for (int16_t i = 0; i < count; ++i) {
      // Starts a new tabbed line before indexes 0, 6, 12 and so on: eight values make one line of
      // six and one of two.
      if (i % 6 == 0) {
        ZT_TRY(file.write_line_start());
        ZT_TRY(file.write_byte('\t'));
      }
      ZT_TRY(file.write_ascii_int(m_values[i]));
      // The last value gets no comma, because read takes a comma as the promise of another value.
      if (i + 1 < count) ZT_TRY(file.write_text(","));
    }
  }
  return file.write_text(")");
}

ZT_Result ZT_Dash_Pattern::default_action(ZT_Dash_Pattern& pattern, ZT_File& file) {
  try {
    file.rendition().dash_pattern() = pattern;
  } catch (const ZT_Result& refused) {
    return refused;
  }
  return ZT_Result::Ok;
}
