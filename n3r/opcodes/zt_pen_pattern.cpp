// The pen pattern: its text and binary opcodes with the optional colour map, and the map's
// ownership when patterns are copied.
#include "opcodes/zt_pen_pattern.h"

#include <new>

#include "core/zt_file.h"
#include "core/zt_numbers.h"

namespace {

bool valid_number(int64_t number) {
  return number >= 1 && number <= 112;
}

bool has_parameter(uint32_t number) {
  return number >= 1 && number <= 5;
}

}  // namespace

ZT_Pen_Pattern& ZT_Pen_Pattern::operator=(const ZT_Pen_Pattern& other) {
  if (this == &other) return *this;
  pattern_number = other.pattern_number;
  parameter = other.parameter;
  if (other.m_owned_map) {
    std::unique_ptr<ZT_Color_Map> copy;
    try {
      copy.reset(new ZT_Color_Map(*other.m_owned_map));
    } catch (const std::bad_alloc&) {
      throw ZT_Result(ZT_Result::Out_Of_Memory);
    }
    m_owned_map = std::move(copy);
    m_color_map = m_owned_map.get();
  } else {
    m_owned_map.reset();
    m_color_map = other.m_color_map;
  }
  return *this;
}

void ZT_Pen_Pattern::share_color_map(ZT_Color_Map* map) {
  m_owned_map.reset();
  m_color_map = map;
}

ZT_Result ZT_Pen_Pattern::make_own_map() {
  try {
    m_owned_map.reset(new ZT_Color_Map(38));
  } catch (const std::bad_alloc&) {
    return ZT_Result::Out_Of_Memory;
  } catch (const ZT_Result& failure) {
    return failure;
  }
  m_owned_map->clear();
  m_color_map = m_owned_map.get();
  return ZT_Result::Ok;
}

bool ZT_Pen_Pattern::same_value(const ZT_Pen_Pattern& other) const {
  if (pattern_number != other.pattern_number || parameter != other.parameter) return false;
  if (!m_color_map || !other.m_color_map) return !m_color_map && !other.m_color_map;
  return m_color_map->compare(*other.m_color_map);
}

ZT_Result ZT_Pen_Pattern::read(ZT_Opcode& opcode, ZT_File& file) {
  const bool binary = opcode.form() == ZT_Opcode::Extended_Binary;
  if (!binary && opcode.form() != ZT_Opcode::Extended_ASCII) return ZT_Result::Wrong_Opcode_Form;
  for (;;) {
    switch (m_read_stage) {
      case 0:
        m_read_stage = 1;
        break;
      case 1: {
        int32_t number = 0;
        if (binary) {
          uint8_t raw[4];
          ZT_TRY(file.read(4, raw));
          number = zt_get_i32(raw);
        } else {
          ZT_TRY(file.read_ascii_int32(number));
        }
        if (!valid_number(static_cast<uint32_t>(number))) return ZT_Result::Internal_Error;
        pattern_number = static_cast<uint32_t>(number);
        m_read_stage = has_parameter(pattern_number) ? 2 : 3;
        break;
      }
      case 2:
        if (binary) {
          uint8_t raw[4];
          ZT_TRY(file.read(4, raw));
          parameter = static_cast<uint32_t>(zt_get_i32(raw));
        } else {
          ZT_TRY(file.read_ascii_uint32(parameter));
        }
        m_read_stage = 3;
        break;
      case 3: {
        int32_t flag = 0;
        if (binary) {
          uint8_t byte = 0;
          ZT_TRY(file.read(1, &byte));
          flag = byte == '1' ? 1 : byte == '0' ? 0 : -1;
        } else {
          ZT_TRY(file.read_ascii_int32(flag));
        }
        if (flag != 0 && flag != 1) return ZT_Result::Internal_Error;
        m_read_stage = flag == 1 ? 4 : 8;
        break;
      }
      case 4:
        if (!binary) ZT_TRY(m_opcode.read_opcode(file, false));
        ZT_TRY(make_own_map());
        m_read_stage = 5;
        break;
      case 5:
        if (binary)
          ZT_TRY(m_color_map->read_entries(opcode, true, false, file));
        else
          ZT_TRY(m_color_map->read(m_opcode, file));
        m_read_stage = 8;
        break;
      case 8:
        ZT_TRY(opcode.read_closing(file));
        m_read_stage = 0;
        read_complete = true;
        return ZT_Result::Ok;
      default:
        return ZT_Result::Internal_Error;
    }
  }
}

ZT_Result ZT_Pen_Pattern::write(ZT_File& file) {
  ZT_TRY(file.write_prologue());
  if (!valid_number(pattern_number)) return ZT_Result::Internal_Error;
  const bool parameterised = has_parameter(pattern_number);
  if (file.heuristics().allow_binary_data) {
    return file.write_extended_binary(0x0164, [&]() -> ZT_Result {
      ZT_TRY(file.write_int32(static_cast<int32_t>(pattern_number)));
      if (parameterised) ZT_TRY(file.write_int32(static_cast<int32_t>(parameter)));
      ZT_TRY(file.write_byte(m_color_map ? '1' : '0'));
      if (m_color_map) ZT_TRY(m_color_map->write_entries(file));
      return ZT_Result::Ok;
    });
  }
  ZT_TRY(file.write_line_start());
  ZT_TRY(file.write_text("(PenPattern "));
  ZT_TRY(file.write_ascii_int(static_cast<int32_t>(pattern_number)));
  ZT_TRY(file.write_text(" "));
  if (parameterised) {
    char text[16];
    zt_sprintf(text, sizeof text, "%u", parameter);
    ZT_TRY(file.write_text(text));
    ZT_TRY(file.write_text(" "));
  }
  ZT_TRY(file.write_text(m_color_map ? "1" : "0"));
  if (!parameterised) ZT_TRY(file.write_text(" "));
  if (m_color_map) {
    ZT_TRY(file.write_text(" "));
    ZT_TRY(m_color_map->write(file));
  }
  return file.write_text(" )");
}

ZT_Result ZT_Pen_Pattern::sync(ZT_File& file) {
  ZT_Pen_Pattern& reached = file.rendition().pen_pattern();
  if (compare(reached)) return ZT_Result::Ok;
  ZT_TRY(write(file));
  reached = *this;
  return ZT_Result::Ok;
}

ZT_Result ZT_Pen_Pattern::default_action(ZT_Pen_Pattern& pattern, ZT_File& file) {
  try {
    file.rendition().pen_pattern() = pattern;
  } catch (const ZT_Result& refused) {
    return refused;
  }
  return ZT_Result::Ok;
}
