// User fill and hatch patterns: shared bitmaps and line definitions, both stream forms (text
// read resumably stage by stage, binary gathered whole and then parsed), compare and sync.
#include "opcodes/zt_user_patterns.h"

#include <cmath>
#include <cstring>
#include <new>
#include <utility>

#include "core/zt_file.h"
#include "core/zt_numbers.h"

namespace {

// Passes a failed read on unchanged, so a stage that had to wait can simply repeat the call. A
// byte that differs is consumed, not put back, and gives Corrupt_Data.
ZT_Result expect_byte(ZT_File& file, uint8_t expected) {
  uint8_t byte = 0;
  ZT_TRY(file.read(1, &byte));
  return byte == expected ? ZT_Result::Ok : ZT_Result::Corrupt_Data;
}

// The closing parenthesis of the opcode itself, read directly: the depth the opcode reader
// raised for its "(" comes back down.
ZT_Result close_opcode(ZT_File& file) {
  ZT_TRY(expect_byte(file, ')'));
  // Lowered only after the parenthesis has arrived; a wait and a second call still lower the depth
  // once.
  file.change_parenthesis_depth(-1);
  return ZT_Result::Ok;
}

// 16.16 fixed point of a scale: truncated toward zero; false when it does not fit.
bool scale_fixed(double value, int32_t& fixed) {
  const double scaled = value * 65536.0;
  // Tested before the cast, since converting a double that does not fit is undefined. The lower
  // bound is one below the smallest int32 because the cast drops the fraction: -2147483648.5 still
  // becomes -2147483648. In range, 1.5 gives 98304.
  if (!std::isfinite(scaled) || scaled >= 2147483648.0 || scaled <= -2147483649.0) return false;
  fixed = static_cast<int32_t>(scaled);
  return true;
}

// 16.16 fixed point of a hatch value: rounded to single precision first, multiplied there.
bool hatch_fixed(double value, int32_t& fixed) {
  const float scaled = static_cast<float>(value) * 65536.0f;
  // The lower bound differs from scale_fixed because -2147483648 is itself a float and the next
  // float below it no longer fits. Rounding first can refuse a value: 32767.9999999 becomes
  // 32768.0f, which scales to 2147483648 and is out of range, while scale_fixed would take it.
  if (!std::isfinite(scaled) || scaled >= 2147483648.0f || scaled < -2147483648.0f) return false;
  fixed = static_cast<int32_t>(scaled);
  return true;
}

// Reads little-endian values out of a gathered opcode.
class Parser {
public:
  Parser(const uint8_t* bytes, int32_t count) : m_bytes(bytes), m_count(count) {}
  // Like the other readers here, it checks the remaining bytes before it moves m_at, so a failed
  // call leaves position and output unchanged.
  bool u16(uint16_t& v) {
    if (m_at + 2 > m_count) return false;
    v = zt_get_u16(m_bytes + m_at);
    m_at += 2;
    return true;
  }
  bool i32(int32_t& v) {
    if (m_at + 4 > m_count) return false;
    v = zt_get_i32(m_bytes + m_at);
    m_at += 4;
    return true;
  }
  const uint8_t* take(int64_t n) {
    // A negative count is refused, so a bad size from the stream cannot move the position
    // backwards. The sum is 64-bit and does not overflow.
    if (n < 0 || m_at + n > m_count) return nullptr;
    const uint8_t* p = m_bytes + m_at;
    m_at += static_cast<int32_t>(n);
    return p;
  }
  int32_t left() const { return m_count - m_at; }

private:
  const uint8_t* m_bytes;
  int32_t m_count;
  int32_t m_at = 0;
};

// Gathers the rest of a binary opcode (its size counts the code, already read).
ZT_Result gather_payload(ZT_Opcode& opcode, ZT_File& file, ZT_Gathered_Bytes& payload, int32_t& stage) {
  if (stage == 0) {
    payload.clear();
    // The least a pattern opcode can hold is the code, the pattern id and the closing brace, 2 + 2
    // + 1 bytes. The code is already read, so size 5 leaves 3 bytes to gather.
    if (opcode.binary_size() < 5) return ZT_Result::Corrupt_Data;
    ZT_TRY(payload.expect(opcode.binary_size() - 2));
    // From stage 1 on, a resumed call goes on filling the payload and does not clear it or
    // announce the size again.
    stage = 1;
  }
  ZT_TRY(payload.read(file));
  stage = 0;
  return ZT_Result::Ok;
}

// The end of a read that did not wait: the state is reset, the object complete on success.
ZT_Result finish_read(ZT_Object& object, ZT_Result r, int32_t& stage, ZT_Gathered_Bytes& payload) {
  // A wait must leave stage and payload alone, since the next call continues from them. Every
  // other outcome, failures included, resets both, so the object can start a new read.
  if (r == ZT_Result::Need_More_Data) return r;
  stage = 0;
  payload.clear();
  object.read_complete = r == ZT_Result::Ok;
  return r;
}

// The pattern assignments report failure by throwing a ZT_Result; this gives write and
// default_action the result to return.
template <class T>
ZT_Result assign_to(T& target, const T& source) {
  try {
    target = source;
  } catch (const ZT_Result& failure) {
    return failure;
  }
  return ZT_Result::Ok;
}

}  // namespace

// ---- user fill pattern ----

ZT_User_Fill_Pattern::Fill_Pattern::Fill_Pattern(uint16_t r, uint16_t c, uint32_t size, const uint8_t* bytes)
    : rows(r), columns(c) {
  // Without bytes the pattern keeps its rows and columns but data_size stays 0. Since data_size is
  // set last, a nonzero value means that a buffer of that size exists.
  if (size == 0 || bytes == nullptr) return;
  data.reset(new (std::nothrow) uint8_t[size]);
  if (!data) throw ZT_Result(ZT_Result::Out_Of_Memory);
  std::memcpy(data.get(), bytes, size);
  data_size = size;
}

bool ZT_User_Fill_Pattern::Fill_Pattern::operator==(const Fill_Pattern& other) const {
  // The size is tested for 0 first because data is then null, and memcmp must not be given null
  // pointers even for length 0.
  return rows == other.rows && columns == other.columns && data_size == other.data_size &&
         (data_size == 0 || std::memcmp(data.get(), other.data.get(), data_size) == 0);
}

int ZT_User_Fill_Pattern::ZT_User_Fill_Pattern_Option_Code::option_id() {
  // 1 stands for the only option the text form knows; read_text treats 0 as corrupt.
  m_option_id = is("(FillPatternScale") ? 1 : 0;
  return m_option_id;
}

// Copies the value but not the state of a read in progress, such as m_read_stage and m_payload.
// The bitmap handle is copied, not its bytes, which is why same_value compares pointers first.
ZT_User_Fill_Pattern& ZT_User_Fill_Pattern::operator=(const ZT_User_Fill_Pattern& other) {
  pattern_id = other.pattern_id;
  field_mask = other.field_mask;
  scale.value = other.scale.value;
  fill_pattern = other.fill_pattern;
  return *this;
}

void ZT_User_Fill_Pattern::set_bitmap(uint16_t rows, uint16_t columns, uint32_t size, const uint8_t* bytes) {
  // Allocation can fail in two ways: for the object, giving null here, or for its data, where the
  // constructor throws. In both cases fill_pattern has not been touched and keeps the former
  // bitmap.
  auto* bitmap = new (std::nothrow) Fill_Pattern(rows, columns, size, bytes);
  if (!bitmap) throw ZT_Result(ZT_Result::Out_Of_Memory);
  fill_pattern = ZT_Share<Fill_Pattern>(bitmap);
}

bool ZT_User_Fill_Pattern::same_value(const ZT_User_Fill_Pattern& other) const {
  if (pattern_id != other.pattern_id || !(scale.value == other.scale.value)) return false;
  // Two patterns without a bitmap are equal here, one with and one without are not. Past this line
  // both pointers can be followed.
  if (!fill_pattern || !other.fill_pattern) return !fill_pattern && !other.fill_pattern;
  return fill_pattern.get() == other.fill_pattern.get() || *fill_pattern == *other.fill_pattern;
}

ZT_Result ZT_User_Fill_Pattern::write(ZT_File& file) {
  // The writer checks what it can carry before it writes anything.
  const bool binary = file.heuristics().allow_binary_data;
  int32_t fixed = 0;
  // The binary form carries the scale only beside a bitmap, as 16.16, so only then must it fit.
  // The text form needs a finite scale and an id other than -32768, which the text reader does not
  // take.
  if (binary ? fill_pattern && !scale_fixed(scale.value, fixed)
             : !std::isfinite(scale.value) || pattern_id == INT16_MIN)
    return ZT_Result::Not_Supported;
  // The binary size field is a signed 32-bit number that also counts 17 bytes besides the data.
  // The text form keeps the same limit.
  if (fill_pattern && fill_pattern->data_size > static_cast<uint32_t>(INT32_MAX - 17))
    return ZT_Result::Not_Supported;
  ZT_TRY(file.write_prologue());
  ZT_User_Fill_Pattern& reached = file.rendition().user_fill_pattern();
  if (binary) {
    ZT_TRY(file.write_byte('{'));
    // 17 is code 2, id 2, columns 2, rows 2, scale 4, data size 4 and brace 1. A bitmap of 8 bytes
    // gives 25. Without a bitmap only code, id and brace remain, which makes 5.
    ZT_TRY(file.write_int32(fill_pattern ? static_cast<int32_t>(fill_pattern->data_size) + 17 : 5));
    ZT_TRY(file.write_uint16(0x017E));
    ZT_TRY(file.write_uint16(static_cast<uint16_t>(pattern_id)));
    if (fill_pattern) {
      ZT_TRY(file.write_uint16(fill_pattern->columns));
      ZT_TRY(file.write_uint16(fill_pattern->rows));
      ZT_TRY(file.write_int32(fixed));
      ZT_TRY(file.write_int32(static_cast<int32_t>(fill_pattern->data_size)));
      if (fill_pattern->data_size > 0)
        ZT_TRY(file.write(static_cast<int32_t>(fill_pattern->data_size), fill_pattern->data.get()));
    }
    ZT_TRY(file.write_byte('}'));
  } else {
    // The scale may be left out when it equals the rendition's, because read starts a new pattern
    // from the rendition's scale. It must also be marked in field_mask as set.
    const bool write_scale = field_mask == 1 && !(scale.value == reached.scale.value);
    ZT_TRY(file.write_line_start());
    ZT_TRY(file.write_text("(UserFillPattern "));
    ZT_TRY(file.write_ascii_int(pattern_id));
    if (fill_pattern) {
      ZT_TRY(file.write_text(" "));
      ZT_TRY(file.write_ascii_int(fill_pattern->columns));
      ZT_TRY(file.write_text(","));
      ZT_TRY(file.write_ascii_int(fill_pattern->rows));
      if (write_scale) {
        ZT_TRY(file.write_text(" "));
        ZT_TRY(scale.write_option(*this, file));
      }
      char size[16];
      // The longest text is 13 characters, with a ten-digit size, and fits the buffer with its
      // terminator.
      zt_sprintf(size, sizeof size, " (%u ", fill_pattern->data_size);
      ZT_TRY(file.write_text(size));
      if (fill_pattern->data_size > 0)
        ZT_TRY(file.write_hex(static_cast<int32_t>(fill_pattern->data_size), fill_pattern->data.get()));
      ZT_TRY(file.write_text(")"));
    }
    ZT_TRY(file.write_text(")"));
  }
  // The stream now holds this pattern.
  const uint8_t reached_mask = reached.field_mask;
  // The assignment overwrites the mask too, so the former one was saved and its bits are put back.
  // This happens only after all writes succeeded; a failed write leaves the rendition as it was.
  ZT_TRY(assign_to(reached, *this));
  reached.field_mask |= reached_mask;
  return ZT_Result::Ok;
}

ZT_Result ZT_User_Fill_Pattern::read_text(ZT_Opcode& opcode, ZT_File& file) {
  uint8_t byte = 0;
  // Reads the text form one stage at a time. Values parsed so far wait in m_columns, m_rows,
  // m_size and m_data between calls, and the bitmap is replaced only when the opcode's own
  // parenthesis has been reached.
  switch (m_read_stage) {
    ZT_STAGE(m_read_stage, 0, file.read_ascii_int16(pattern_id))
    case 1:
      ZT_TRY(file.read(1, &byte));
      // A parenthesis right after the id, as in "(UserFillPattern 3)", means a pattern with no
      // bitmap. The byte was read directly, so the depth raised for the opcode is lowered here.
      if (byte == ')') {
        file.change_parenthesis_depth(-1);
        fill_pattern = ZT_Share<Fill_Pattern>();
        return ZT_Result::Ok;
      }
      ZT_TRY(file.unread(byte));
      m_read_stage = 2;
      [[fallthrough]];
      ZT_STAGE(m_read_stage, 2, file.skip_blanks())
      ZT_STAGE(m_read_stage, 3, file.read_ascii_uint16(m_columns))
      ZT_STAGE(m_read_stage, 4, expect_byte(file, ','))
      ZT_STAGE(m_read_stage, 5, file.read_ascii_uint16(m_rows))
      ZT_STAGE(m_read_stage, 6, file.skip_blanks())
    case 7: {
      uint8_t two[2];
      ZT_TRY(file.read(2, two));
      // The scale option and the data block both open with a parenthesis, so two bytes are needed
      // to tell them apart: "(F" is the option, "(8" the data. They go back last one first, so
      // that they are read again in their order.
      ZT_TRY(file.unread(two[1]));
      ZT_TRY(file.unread(two[0]));
      m_read_stage = two[0] == '(' && two[1] == 'F' ? 8 : 10;
      // Without the jump, control would fall into the option stages although the stream has no
      // option.
      if (m_read_stage == 10) goto after_scale;
    }
      [[fallthrough]];
    case 8:
      ZT_TRY(option_code.read_opcode(file, true));
      if (option_code.form() == ZT_Opcode::Close_Paren || option_code.option_id() != 1)
        return ZT_Result::Corrupt_Data;
      m_read_stage = 9;
      [[fallthrough]];
    case 9:
      ZT_TRY(scale.read_option(option_code, file));
      // Records that the scale came from the stream, which lets write put it out again.
      field_mask = 1;
      m_read_stage = 10;
      [[fallthrough]];
    case 10:
    after_scale:
      ZT_TRY(file.skip_blanks());
      m_read_stage = 11;
      [[fallthrough]];
      ZT_STAGE(m_read_stage, 11, expect_byte(file, '('))
    case 12:
      ZT_TRY(file.read_ascii_uint32(m_size));
      // The announced size is checked before memory is allocated for it. A size of 0 allocates
      // nothing, and stage 14 then reads no hex.
      if (m_size > static_cast<uint32_t>(max_data_size)) return ZT_Result::Corrupt_Data;
      m_data.reset(m_size ? new (std::nothrow) uint8_t[m_size] : nullptr);
      if (m_size && !m_data) return ZT_Result::Out_Of_Memory;
      m_read_stage = 13;
      [[fallthrough]];
      ZT_STAGE(m_read_stage, 13, file.skip_blanks())
      ZT_STAGE(m_read_stage, 14,
               m_size ? file.read_hex(static_cast<int32_t>(m_size), m_data.get()) : ZT_Result(ZT_Result::Ok))
      ZT_STAGE(m_read_stage, 15, expect_byte(file, ')'))
      ZT_STAGE(m_read_stage, 16, file.skip_blanks())
    case 17:
      // The last read of the opcode; nothing after it can wait, so the bitmap is built once.
      // set_bitmap copies the bytes, and the scratch buffer can be released afterwards.
      ZT_TRY(close_opcode(file));
      try {
        set_bitmap(m_rows, m_columns, m_size, m_data.get());
      } catch (const ZT_Result& failure) {
        return failure;
      }
      m_data.reset();
      return ZT_Result::Ok;
    default:
      return ZT_Result::Internal_Error;
  }
  (void)opcode;
}

ZT_Result ZT_User_Fill_Pattern::parse_binary() {
  Parser in(m_payload.bytes(), m_payload.count());
  uint16_t id = 0;
  if (!in.u16(id)) return ZT_Result::Corrupt_Data;
  pattern_id = static_cast<int16_t>(id);
  // One byte left can only be the closing brace: the opcode names a pattern without a bitmap.
  if (in.left() == 1) {
    fill_pattern = ZT_Share<Fill_Pattern>();
  } else {
    uint16_t columns = 0, rows = 0;
    int32_t fixed = 0, size = 0;
    // The data must fill all but the closing brace. Opcode size 25 gathers 23 bytes, the fields up
    // to here use 14, 9 are left, and only size 8 is accepted. A negative size fails the same
    // test, so the cast below is sound.
    if (!in.u16(columns) || !in.u16(rows) || !in.i32(fixed) || !in.i32(size) || size != in.left() - 1)
      return ZT_Result::Corrupt_Data;
    const uint8_t* data = in.take(size);
    scale.value = fixed / 65536.0;
    try {
      set_bitmap(rows, columns, static_cast<uint32_t>(size), data);
    } catch (const ZT_Result& failure) {
      return failure;
    }
  }
  const uint8_t* end = in.take(1);
  return end && *end == '}' ? ZT_Result::Ok : ZT_Result::Corrupt_Data;
}

ZT_Result ZT_User_Fill_Pattern::read(ZT_Opcode& opcode, ZT_File& file) {
  const bool binary = opcode.form() == ZT_Opcode::Extended_Binary;
  if (!binary && opcode.form() != ZT_Opcode::Extended_ASCII) {
    read_complete = false;
    return ZT_Result::Wrong_Opcode_Form;
  }
  // At the start of a new read the scale defaults to the rendition's, since the text form may omit
  // it. A resumed call must skip this, or it would overwrite a scale already read.
  if (m_read_stage == 0 && !read_complete && m_payload.count() == 0)
    scale.value = std::as_const(file.rendition()).user_fill_pattern().scale.value;
  ZT_Result r = binary ? gather_payload(opcode, file, m_payload, m_read_stage) : read_text(opcode, file);
  // Parsing starts only when the whole payload is there, so parse_binary never has to wait.
  if (r == ZT_Result::Ok && binary) r = parse_binary();
  return finish_read(*this, r, m_read_stage, m_payload);
}

ZT_Result ZT_User_Fill_Pattern::sync(ZT_File& file) {
  if (same_value(std::as_const(file.rendition()).user_fill_pattern())) return ZT_Result::Ok;
  // Nothing is stored here, because write itself copies the pattern into the rendition.
  return write(file);
}

ZT_Result ZT_User_Fill_Pattern::default_action(ZT_User_Fill_Pattern& pattern, ZT_File& file) {
  return assign_to(file.rendition().user_fill_pattern(), pattern);
}

// ---- user hatch pattern ----

ZT_User_Hatch_Pattern::Hatch_Pattern::Hatch_Pattern(const double (&parameters)[5], uint32_t count,
                                                    const double* dash_values) {
  std::copy(parameters, parameters + 5, params);
  // All five parameters are kept even for a line without dashes. dash_count is set last, so a
  // nonzero count means that the array exists.
  if (count == 0 || dash_values == nullptr) return;
  dashes.reset(new (std::nothrow) double[count]);
  if (!dashes) throw ZT_Result(ZT_Result::Out_Of_Memory);
  std::copy(dash_values, dash_values + count, dashes.get());
  dash_count = count;
}

bool ZT_User_Hatch_Pattern::Hatch_Pattern::operator==(const Hatch_Pattern& other) const {
  // More than a shortcut: a line holding a NaN equals itself through this test, while the value
  // comparison below would find it different.
  if (this == &other) return true;
  for (int i = 0; i < 5; ++i)
    if (!(params[i] == other.params[i])) return false;
  if (dash_count != other.dash_count) return false;
  for (uint32_t i = 0; i < dash_count; ++i)
    if (!(dashes[i] == other.dashes[i])) return false;
  return true;
}

ZT_User_Hatch_Pattern& ZT_User_Hatch_Pattern::operator=(const ZT_User_Hatch_Pattern& other) {
  if (this == &other) return *this;
  try {
    // The lines go first because copying them can run out of memory; if it does, the id and the
    // two values have not changed yet.
    lines = other.lines;
  } catch (const std::bad_alloc&) {
    throw ZT_Result(ZT_Result::Out_Of_Memory);
  }
  pattern_id = other.pattern_id;
  value1 = other.value1;
  value2 = other.value2;
  return *this;
}

void ZT_User_Hatch_Pattern::add_line(const double (&parameters)[5], uint32_t count,
                                     const double* dash_values) {
  auto* line = new (std::nothrow) Hatch_Pattern(parameters, count, dash_values);
  if (!line) throw ZT_Result(ZT_Result::Out_Of_Memory);
  // The share takes the line over before push_back, so a failure to grow the list does not leak
  // it.
  ZT_Share<Hatch_Pattern> share(line);
  try {
    lines.push_back(share);
  } catch (const std::bad_alloc&) {
    throw ZT_Result(ZT_Result::Out_Of_Memory);
  }
}

bool ZT_User_Hatch_Pattern::same_value(const ZT_User_Hatch_Pattern& other) const {
  if (pattern_id != other.pattern_id || value1 != other.value1 || value2 != other.value2 ||
      lines.size() != other.lines.size())
    return false;
  // Lines are compared in order; the same lines in another order make a different pattern.
  for (size_t i = 0; i < lines.size(); ++i)
    if (!(*lines[i] == *other.lines[i])) return false;
  return true;
}

ZT_Result ZT_User_Hatch_Pattern::write(ZT_File& file) {
  // Both forms read the line count back as an unsigned 16-bit number. The rendition is updated
  // only after the chosen writer succeeded.
  if (lines.size() > 0xFFFF) return ZT_Result::Not_Supported;
  ZT_TRY(file.heuristics().allow_binary_data ? write_binary(file) : write_ascii(file));
  return assign_to(file.rendition().user_hatch_pattern(), *this);
}

ZT_Result ZT_User_Hatch_Pattern::write_ascii(ZT_File& file) {
  if (pattern_id == 0x8000) return ZT_Result::Not_Supported;  // -32768: the text reader takes -32767..32767
  // Every number is checked before the first byte goes out, so a refused pattern leaves no partial
  // opcode in the stream.
  for (const auto& line : lines) {
    for (double v : line->params)
      if (!std::isfinite(v)) return ZT_Result::Not_Supported;
    for (uint32_t i = 0; i < line->dash_count; ++i)
      if (!std::isfinite(line->dashes[i])) return ZT_Result::Not_Supported;
  }
  ZT_TRY(file.write_prologue());
  ZT_TRY(file.write_line_start());
  ZT_TRY(file.write_text("(UserHatchPattern "));
  // The id is held unsigned but written signed: 0xFFFF goes out as -1, and read_ascii casts it
  // back to 0xFFFF.
  ZT_TRY(file.write_ascii_int(static_cast<int16_t>(pattern_id)));
  if (!lines.empty()) {
    char text[48];
    zt_sprintf(text, sizeof text, " %u,%u %u", value1, value2, static_cast<unsigned>(lines.size()));
    ZT_TRY(file.write_text(text));
    for (const auto& line : lines) {
      ZT_TRY(file.write_text(" ("));
      for (int i = 0; i < 4; ++i) {
        if (i > 0) ZT_TRY(file.write_text(" "));
        ZT_TRY(file.write_ascii_double(line->params[i]));
      }
      // The fifth parameter goes out only in front of a dash count. A line without dashes ends
      // after four numbers, which the reader recognises by the parenthesis that follows.
      if (line->dash_count != 0) {
        ZT_TRY(file.write_text(" "));
        ZT_TRY(file.write_ascii_double(line->params[4]));
        zt_sprintf(text, sizeof text, " %u", line->dash_count);
        ZT_TRY(file.write_text(text));
        for (uint32_t i = 0; i < line->dash_count; ++i) {
          ZT_TRY(file.write_text(" "));
          ZT_TRY(file.write_ascii_double(line->dashes[i]));
        }
      }
      ZT_TRY(file.write_text(")"));
    }
  }
  return file.write_text(")");
}

ZT_Result ZT_User_Hatch_Pattern::write_binary(ZT_File& file) {
  // The size field precedes the content, so the size is summed first, in 64 bits. 5 covers code,
  // id and brace, 6 the two values and the line count, 24 the five parameters and dash count of a
  // line. One line with two dashes gives 5 + 6 + 24 + 8 = 43.
  int64_t size = 5;
  int32_t fixed = 0;
  if (!lines.empty()) {
    size += 6;
    for (const auto& line : lines) {
      size += 24 + 4 * int64_t{line->dash_count};
      // The conversion result is dropped here; this pass only proves that each number fits before
      // anything is written.
      for (double v : line->params)
        if (!hatch_fixed(v, fixed)) return ZT_Result::Not_Supported;
      for (uint32_t i = 0; i < line->dash_count; ++i)
        if (!hatch_fixed(line->dashes[i], fixed)) return ZT_Result::Not_Supported;
    }
  }
  if (size > INT32_MAX) return ZT_Result::Not_Supported;
  ZT_TRY(file.write_prologue());
  ZT_TRY(file.write_byte('{'));
  ZT_TRY(file.write_int32(static_cast<int32_t>(size)));
  ZT_TRY(file.write_uint16(0x0180));
  ZT_TRY(file.write_uint16(pattern_id));
  if (!lines.empty()) {
    ZT_TRY(file.write_uint16(value1));
    ZT_TRY(file.write_uint16(value2));
    ZT_TRY(file.write_uint16(static_cast<uint16_t>(lines.size())));
    for (const auto& line : lines) {
      for (double v : line->params) {
        // The return value can be ignored, since the first pass converted the same numbers
        // successfully.
        hatch_fixed(v, fixed);
        ZT_TRY(file.write_int32(fixed));
      }
      ZT_TRY(file.write_int32(static_cast<int32_t>(line->dash_count)));
      for (uint32_t i = 0; i < line->dash_count; ++i) {
        hatch_fixed(line->dashes[i], fixed);
        ZT_TRY(file.write_int32(fixed));
      }
    }
  }
  return file.write_byte('}');
}

ZT_Result ZT_User_Hatch_Pattern::finish_line() {
  try {
    // add_line copies the dashes, so the scratch list can be reused.
    add_line(m_params, m_dash_count, m_dashes.data());
  } catch (const ZT_Result& failure) {
    return failure;
  }
  m_dashes.clear();
  m_dash_count = 0;
  // A text line without dashes never sets the fifth parameter; zeroing keeps it from inheriting
  // the value of the line before.
  for (double& p : m_params) p = 0;
  return ZT_Result::Ok;
}

ZT_Result ZT_User_Hatch_Pattern::read_ascii(ZT_Opcode& opcode, ZT_File& file) {
  uint8_t byte = 0;
  int16_t id = 0;
  // Stages 0 to 6 read the header, 7 to 17 repeat for each line, and 20 and 21 close the opcode. A
  // break re-enters the switch at the stage just set, while a return for missing input leaves that
  // stage in place for the next call.
  for (;;) {
    switch (m_read_stage) {
      case 0:
        lines.clear();
        ZT_TRY(file.read_ascii_int16(id));
        pattern_id = static_cast<uint16_t>(id);
        m_read_stage = 1;
        [[fallthrough]];
        ZT_STAGE(m_read_stage, 1, file.skip_blanks())
      case 2:
        ZT_TRY(file.read(1, &byte));
        if (byte == ')') {
          file.change_parenthesis_depth(-1);
          return ZT_Result::Ok;
        }
        ZT_TRY(file.unread(byte));
        m_read_stage = 3;
        [[fallthrough]];
        ZT_STAGE(m_read_stage, 3, file.read_ascii_uint16(value1))
        ZT_STAGE(m_read_stage, 4, expect_byte(file, ','))
        ZT_STAGE(m_read_stage, 5, file.read_ascii_uint16(value2))
      case 6: {
        uint16_t count = 0;
        ZT_TRY(file.read_ascii_uint16(count));
        m_line_count = count;
        m_read_stage = 7;
        break;
      }
      case 7:  // the next line, or the end
        // Finished lines are counted by the list itself, so no separate counter has to survive a
        // wait. A count of 0 goes straight to the closing stages.
        if (static_cast<int32_t>(lines.size()) >= m_line_count) {
          m_read_stage = 20;
          break;
        }
        ZT_TRY(file.skip_blanks());
        m_read_stage = 8;
        [[fallthrough]];
      case 8:
        ZT_TRY(expect_byte(file, '('));
        m_value_index = 0;
        m_read_stage = 9;
        [[fallthrough]];
      case 9:
        // The index is a member because the read can stop between two numbers. Were it to restart
        // at 0, the third number could end up in the first parameter.
        while (m_value_index < 4) {
          ZT_TRY(file.read_ascii_double(m_params[m_value_index]));
          ++m_value_index;
        }
        m_read_stage = 10;
        [[fallthrough]];
        ZT_STAGE(m_read_stage, 10, file.skip_blanks())
      case 11:
        ZT_TRY(file.read(1, &byte));
        // This closes the line, not the opcode. Its opening was read directly by expect_byte and
        // did not raise the depth, so the depth is not lowered here.
        if (byte == ')') {
          ZT_TRY(finish_line());
          m_read_stage = 7;
          break;
        }
        ZT_TRY(file.unread(byte));
        m_read_stage = 12;
        [[fallthrough]];
        ZT_STAGE(m_read_stage, 12, file.read_ascii_double(m_params[4]))
        ZT_STAGE(m_read_stage, 13, file.skip_blanks())
      case 14:
        ZT_TRY(file.read_ascii_uint32(m_dash_count));
        // A line without dashes has no dash count at all, so 0 is corrupt here. The upper limit
        // keeps a stream from announcing an arbitrarily long list.
        if (m_dash_count == 0 || m_dash_count > static_cast<uint32_t>(max_dashes))
          return ZT_Result::Corrupt_Data;
        m_dashes.clear();
        m_read_stage = 15;
        [[fallthrough]];
      case 15:
        // The length of the list shows how many dashes have arrived, so a resumed call goes on
        // with the next one.
        while (m_dashes.size() < m_dash_count) {
          double dash = 0;
          ZT_TRY(file.read_ascii_double(dash));
          m_dashes.push_back(dash);
        }
        m_read_stage = 16;
        [[fallthrough]];
        ZT_STAGE(m_read_stage, 16, file.skip_blanks())
      case 17:
        ZT_TRY(expect_byte(file, ')'));
        ZT_TRY(finish_line());
        m_read_stage = 7;
        break;
      case 20:
        ZT_TRY(file.skip_blanks());
        m_read_stage = 21;
        [[fallthrough]];
      case 21:
        return close_opcode(file);
      default:
        return ZT_Result::Internal_Error;
    }
  }
  (void)opcode;
}

ZT_Result ZT_User_Hatch_Pattern::read_binary(ZT_Opcode& opcode, ZT_File& file) {
  // Returns early while the payload is incomplete. The lines are cleared only after that, and the
  // parsing below runs in one go.
  ZT_TRY(gather_payload(opcode, file, m_payload, m_read_stage));
  Parser in(m_payload.bytes(), m_payload.count());
  lines.clear();
  if (!in.u16(pattern_id)) return ZT_Result::Corrupt_Data;
  // With just the closing brace left, the pattern has no lines and no values.
  if (in.left() > 1) {
    uint16_t count = 0;
    if (!in.u16(value1) || !in.u16(value2) || !in.u16(count)) return ZT_Result::Corrupt_Data;
    for (uint16_t n = 0; n < count; ++n) {
      int32_t raw[5], dashes = 0;
      for (int32_t& v : raw)
        if (!in.i32(v)) return ZT_Result::Corrupt_Data;
      // A dash takes 4 bytes, so the count is limited by what is left: 9 bytes allow two dashes
      // and the brace. This is also why the unchecked i32 calls below cannot fail.
      if (!in.i32(dashes) || dashes < 0 || dashes > in.left() / 4) return ZT_Result::Corrupt_Data;
      for (int i = 0; i < 5; ++i) m_params[i] = raw[i] / 65536.0;
      m_dash_count = static_cast<uint32_t>(dashes);
      m_dashes.clear();
      for (int32_t i = 0; i < dashes; ++i) {
        int32_t dash = 0;
        in.i32(dash);
        m_dashes.push_back(dash / 65536.0);
      }
      ZT_TRY(finish_line());
    }
  }
  const uint8_t* end = in.take(1);
  // The brace must be the very last byte; data beyond the announced lines makes the opcode
  // corrupt.
  return end && *end == '}' && in.left() == 0 ? ZT_Result::Ok : ZT_Result::Corrupt_Data;
}

ZT_Result ZT_User_Hatch_Pattern::read(ZT_Opcode& opcode, ZT_File& file) {
  ZT_Result r = ZT_Result::Wrong_Opcode_Form;
  try {
    if (opcode.form() == ZT_Opcode::Extended_ASCII)
      r = read_ascii(opcode, file);
    else if (opcode.form() == ZT_Opcode::Extended_Binary)
      r = read_binary(opcode, file);
  } catch (const std::bad_alloc&) {
    r = ZT_Result::Out_Of_Memory;
  }
  return finish_read(*this, r, m_read_stage, m_payload);
}

ZT_Result ZT_User_Hatch_Pattern::default_action(ZT_User_Hatch_Pattern& pattern, ZT_File& file) {
  // Hands the pattern to the current rendition; a failed copy comes back as the result.
  return assign_to(file.rendition().user_hatch_pattern(), pattern);
}
