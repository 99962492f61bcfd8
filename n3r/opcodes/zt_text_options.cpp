// The text options: position lists in the count coding or as a parenthesised decimal list,
// the bounds quadrilateral, and the option tokens of the text form.
#include "opcodes/zt_text_options.h"

#include <cstring>
#include <new>

#include "core/zt_file.h"

// The old list goes first, so a failed allocation leaves an empty list with count 0, never a count
// without storage. The loop index and separator flag restart with it. The count is narrowed to 16
// bits, so callers must keep it at 65535 or below.
ZT_Result ZT_Text_Option_Positions::allocate(int32_t new_count) {
  positions.reset();
  count = 0;
  if (new_count > 0) {
    positions.reset(new (std::nothrow) uint16_t[static_cast<size_t>(new_count)]);
    if (!positions) return ZT_Result::Out_Of_Memory;
  }
  count = static_cast<uint16_t>(new_count);
  loop_index = 0;
  m_separator_read = false;
  return ZT_Result::Ok;
}

ZT_Result ZT_Text_Option_Positions::set(uint16_t new_count, const uint16_t* values) {
  // Null `values` empties the list whatever the count says. The old array is freed before the
  // copy, so `values` must not point into this object's own positions.
  ZT_TRY(allocate(values ? new_count : 0));
  for (int32_t i = 0; i < count; ++i) positions[i] = values[i];
  return ZT_Result::Ok;
}

ZT_Result ZT_Text_Option_Positions::write_option(ZT_File& file) {
  if (file.heuristics().allow_binary_data) {
    // Everything is written one higher, so zero never appears: positions 0 and 4 go out as 3, 1,
    // 5. An empty list is still written, as 1, because the binary form has no token to show that
    // an option is absent.
    ZT_TRY(file.write_count(count + 1));
    for (int32_t i = 0; i < count; ++i) ZT_TRY(file.write_count(positions[i] + 1));
    return ZT_Result::Ok;
  }
  if (count == 0) return ZT_Result::Ok;
  // The opening holds two parentheses, which the final "))" closes: an overscore of positions 0
  // and 4 becomes " (Overscore (2 0,4))".
  ZT_TRY(file.write_text(opening()));
  ZT_TRY(file.write_ascii_int(count));
  ZT_TRY(file.write_text(" "));
  for (int32_t i = 0; i < count; ++i) {
    if (i > 0) ZT_TRY(file.write_text(","));
    ZT_TRY(file.write_ascii_int(positions[i]));
  }
  return file.write_text("))");
}

ZT_Result ZT_Text_Option_Positions::read_option(ZT_Optioncode& optioncode, ZT_File& file) {
  int32_t coded = 0;
  if (optioncode.form() != ZT_Opcode::Extended_ASCII) {
    // Binary: stage 1001 the count, 1006 the positions (the count coding keeps its own state).
    if (read_stage == 1001) {
      ZT_TRY(file.read_count(coded));
      // Undoes the writer's shift: 1 is an empty list, 65536 is the largest count, 65535, and 0 is
      // refused.
      if (coded - 1 > 65535 || coded < 1) return ZT_Result::Corrupt_Data;
      ZT_TRY(allocate(coded - 1));
      // The stage moves on only once the array exists, so a resumed read does not allocate again
      // and lose positions already stored.
      read_stage = 1006;
    }
    if (read_stage != 1006) return ZT_Result::Internal_Error;
    for (; loop_index < count; ++loop_index) {
      ZT_TRY(file.read_count(coded));
      if (coded - 1 > 65535 || coded < 1) return ZT_Result::Corrupt_Data;
      positions[loop_index] = static_cast<uint16_t>(coded - 1);
    }
    read_complete = true;
    return ZT_Result::Ok;
  }
  uint8_t byte = 0;
  for (;;) {
    switch (read_stage) {
      case 1001:
        ZT_TRY(file.skip_blanks());
        read_stage = 1002;
        break;
      case 1002:
        ZT_TRY(file.read(1, &byte));
        if (byte != '(') return ZT_Result::Corrupt_Data;
        // The inner parenthesis was taken as a plain byte, so the file's nesting depth has to be
        // raised by hand.
        file.change_parenthesis_depth(1);
        read_stage = 1003;
        break;
      case 1003: {
        uint16_t n = 0;
        ZT_TRY(file.read_ascii_uint16(n));
        ZT_TRY(allocate(n));
        read_stage = 1004;
        break;
      }
      case 1004:
        for (; loop_index < count; ++loop_index) {
          // The flag remembers a comma already consumed. If "0,4" stops after the comma, the
          // resumed read must go straight to the 4 instead of testing it as a separator.
          if (loop_index > 0 && !m_separator_read) {
            ZT_TRY(file.read(1, &byte));
            if (byte != ',') return ZT_Result::Corrupt_Data;
            m_separator_read = true;
          }
          ZT_TRY(file.read_ascii_uint16(positions[loop_index]));
          m_separator_read = false;
        }
        read_stage = 1005;
        break;
      case 1005:
        ZT_TRY(optioncode.skip_to_closing_paren(file));
        // Stage 2 means finished and has no case here, so another text read into this object needs
        // the stage set back to 1001 first.
        read_stage = 2;
        read_complete = true;
        return ZT_Result::Ok;
      default:
        return ZT_Result::Internal_Error;
    }
  }
}

ZT_Result ZT_Text_Option_Bounds::set(const ZT_Logical_Point* four) {
  // The old points are dropped before the copy, so `four` must not point at them, and a failed
  // allocation leaves no bounds.
  points.reset();
  if (!four) return ZT_Result::Ok;
  points.reset(new (std::nothrow) ZT_Logical_Point[4]);
  if (!points) return ZT_Result::Out_Of_Memory;
  for (int i = 0; i < 4; ++i) points[i] = four[i];
  return ZT_Result::Ok;
}

ZT_Result ZT_Text_Option_Bounds::write_option(ZT_File& file) {
  if (file.heuristics().allow_binary_data) {
    // The binary layout always holds four points of two int32 values, 32 bytes, and has no way to
    // say that there are none.
    if (!points) return ZT_Result::Not_Supported;
    for (int i = 0; i < 4; ++i) {
      ZT_TRY(file.write_int32(points[i].x));
      ZT_TRY(file.write_int32(points[i].y));
    }
    return ZT_Result::Ok;
  }
  if (!points) return ZT_Result::Ok;
  ZT_TRY(file.write_text(" (Bounds "));
  ZT_TRY(file.write_ascii_points(4, points.get()));
  return file.write_text(")");
}

ZT_Result ZT_Text_Option_Bounds::read_option(ZT_Optioncode& optioncode, ZT_File& file) {
  auto allocate = [this]() {
    // An array that is already there is reused, so a binary read that is called again after a wait
    // does not allocate twice.
    if (!points) points.reset(new (std::nothrow) ZT_Logical_Point[4]);
    return points ? ZT_Result::Ok : ZT_Result::Out_Of_Memory;
  };
  if (optioncode.form() != ZT_Opcode::Extended_ASCII) {
    ZT_TRY(allocate());
    ZT_TRY(file.read_points32(4, points.get()));
    read_complete = true;
    return ZT_Result::Ok;
  }
  for (;;) {
    switch (read_stage) {
      case 0:
        ZT_TRY(allocate());
        // Reset here and not in stage 1001, which may be entered again after a wait and must go on
        // with the point it stopped at.
        loop_index = 0;
        read_stage = 1001;
        break;
      case 1001:
        for (; loop_index < 4; ++loop_index) ZT_TRY(file.read_ascii_point(points[loop_index]));
        read_stage = 1;
        break;
      case 1:
        ZT_TRY(optioncode.skip_to_closing_paren(file));
        read_stage = 2;
        read_complete = true;
        return ZT_Result::Ok;
      default:
        return ZT_Result::Internal_Error;
    }
  }
}

void ZT_Text_Option_Bounds::to_absolute(ZT_File& file) {
  if (points)
    for (int i = 0; i < 4; ++i) points[i] = file.to_absolute(points[i]);
}

void ZT_Text_Option_Bounds::to_relative(ZT_File& file) {
  if (points)
    for (int i = 0; i < 4; ++i) points[i] = file.to_relative(points[i]);
}

void ZT_Text_Option_Bounds::transform(const ZT_Transform& transform) {
  if (points)
    for (int i = 0; i < 4; ++i) points[i] = ZT_Logical_Point::transform(points[i], transform);
}

int ZT_Text_Optioncode::option_id() {
  static constexpr const char* tokens[] = {"(Overscore", "(Underscore", "(Bounds", "(CharPos"};
  // Cleared first, so a number from an earlier token cannot survive an unknown one. The number is
  // the table index plus one, so the order of the tokens fixes the option numbers.
  m_option_id = 0;
  for (int i = 0; i < 4; ++i)
    if (is(tokens[i])) m_option_id = i + 1;
  return m_option_id;
}
