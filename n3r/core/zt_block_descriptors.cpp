// Writers and resumable readers of the block descriptor opcodes in their text and extended
// binary forms, with the keyword tables of the enumerated descriptors.
#include "core/zt_block_descriptors.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "core/zt_file.h"

namespace {

// Writes and reads the small descriptor opcodes, taking the text or the extended binary form from
// the file's allow_binary_data heuristic on writing and from the opcode's form on reading. The
// four enumerated descriptors share one writer and one reader, driven by the Shape that each class
// returns from shape(). The readers move a stage member on after a step has succeeded, so a read
// that returned early can be called again on the same object and goes on at the unfinished step.
// The writers flush the pending drawable before they put out anything.
constexpr ZT_Descriptor_Keyword block_meanings[] = {
    {1, "None     "},  {2, "Seal     "},  {4, "Stamp    "},  {8, "Label    "},
    {16, "Redline  "}, {32, "Reserved1"}, {64, "Reserved2"},
};
// The trailing blanks belong to the keyword. The reader compares with strcmp, so "None" without
// its five blanks would not match.
constexpr ZT_Descriptor_Keyword encryptions[] = {
    {1, "None     "},
    {2, "Reserved1"},
    {4, "Reserved2"},
    {8, "Reserved3"},
};
constexpr ZT_Descriptor_Keyword orientations[] = {
    {1, "Always_In_Sync  "},
    {2, "Always_Different"},
    {4, "Decoupled       "},
};
constexpr ZT_Descriptor_Keyword alignments[] = {
    {1, "Align_Center      "},   {2, "Align_Title_Block "},    {4, "Align_Top         "},
    {8, "Align_Bottom      "},   {16, "Align_Left        "},   {32, "Align_Right       "},
    {64, "Align_Top_Left    "},  {128, "Align_Top_Right   "},  {256, "Align_Bottom_Left "},
    {512, "Align_Bottom_Right"}, {1024, "Align_None        "},
};

// Reads one byte that must be `expected`; Corrupt_Data otherwise.
ZT_Result expect_byte(ZT_File& file, uint8_t expected) {
  uint8_t byte = 0;
  ZT_TRY(file.read(1, &byte));
  // The byte is consumed even when it does not match.
  return byte == expected ? ZT_Result::Ok : ZT_Result::Corrupt_Data;
}

}  // namespace

// The table must be passed as the array itself, because std::size takes the count from its type; a
// pointer would not compile.
#define ZT_DEFINE_SHAPE(name, token, code, table, keeps, refuses)                                    \
  const ZT_Enumerated_Descriptor::Shape& name::shape() const {                                       \
    static const Shape s = {token, code, table, static_cast<int>(std::size(table)), keeps, refuses}; \
    return s;                                                                                        \
  }
// Block meanings alone let an unknown keyword pass, and alignments alone refuse to write a value
// that their table lacks.
ZT_DEFINE_SHAPE(ZT_Block_Meaning, "(BlockMeaning ", 0x0142, block_meanings, true, false)
ZT_DEFINE_SHAPE(ZT_Encryption, "(Encryption ", 0x0143, encryptions, false, false)
ZT_DEFINE_SHAPE(ZT_Orientation, "(Orientation ", 0x0145, orientations, false, false)
ZT_DEFINE_SHAPE(ZT_Alignment, "(Alignment ", 0x0147, alignments, false, true)
#undef ZT_DEFINE_SHAPE

// ---- enumerated descriptors ----

ZT_Result ZT_Enumerated_Descriptor::write(ZT_File& file) {
  ZT_TRY(file.dump_pending_drawable());
  const Shape& s = shape();
  if (file.heuristics().allow_binary_data)
    return file.write_extended_binary(s.code,
                                      [&] { return file.write_uint16(static_cast<uint16_t>(value)); });
  ZT_TRY(file.write_geometry_line_start());
  ZT_TRY(file.write_text(s.token));
  for (int i = 0; i < s.count; ++i) {
    if (s.keywords[i].value == value) {
      ZT_TRY(file.write_text("'"));
      ZT_TRY(file.write_text(s.keywords[i].keyword));
      ZT_TRY(file.write_text("'"));
      return file.write_text(")");
    }
  }
  if (s.refuses_unknown_value) return ZT_Result::Internal_Error;
  // Reached with a value outside the table: the opcode is closed without a keyword.
  return file.write_text(")");
}

ZT_Result ZT_Enumerated_Descriptor::read(ZT_Opcode& opcode, ZT_File& file) {
  const Shape& s = shape();
  if (opcode.form() == ZT_Opcode::Extended_ASCII) {
    // Stage 0 reads the keyword, stage 3 the rest up to the closing parenthesis.
    if (m_read_stage == 0) {
      std::unique_ptr<char[]> keyword;
      ZT_TRY(file.read_string(keyword, 40));
      bool matched = false;
      for (int i = 0; i < s.count && !matched; ++i) {
        if (std::strcmp(keyword.get(), s.keywords[i].keyword) == 0) {
          value = s.keywords[i].value;
          matched = true;
        }
      }
      if (!matched && !s.keeps_unknown_keyword) return ZT_Result::Internal_Error;
      // Stored before the skip, so a wait inside the skip does not read the keyword a second time.
      m_read_stage = 3;
    }
    ZT_TRY(opcode.skip_to_closing_paren(file));
    read_complete = true;
    return ZT_Result::Ok;
  }
  if (opcode.form() != ZT_Opcode::Extended_Binary) return ZT_Result::Wrong_Opcode_Form;
  if (m_read_stage == 0) m_read_stage = 1;
  if (m_read_stage == 1) {
    uint8_t bytes[2];
    ZT_TRY(file.read(2, bytes));
    // Low byte first: the bytes 0x00 0x04 give 1024, which is Align_None.
    const uint32_t read_value = bytes[0] | (bytes[1] << 8);
    bool known = false;
    for (int i = 0; i < s.count; ++i) known = known || s.keywords[i].value == read_value;
    // Stricter than the text form: a value outside the table is refused here for block meanings
    // too.
    if (!known) return ZT_Result::Internal_Error;
    value = read_value;
    m_read_stage = 2;
  }
  // Stage 3 is set by the text branch, so an object left there cannot go on as binary.
  if (m_read_stage != 2) return ZT_Result::Internal_Error;
  ZT_TRY(expect_byte(file, '}'));
  read_complete = true;
  return ZT_Result::Ok;
}

// ---- password ----

ZT_Result ZT_Password::write(ZT_File& file) {
  ZT_TRY(file.dump_pending_drawable());
  // Clears what may be left behind the zero first byte, so stale bytes do not reach the stream.
  if (password[0] == 0) std::memset(password, 0, sizeof password);
  if (file.heuristics().allow_binary_data)
    return file.write_extended_binary(0x014B, [&] { return file.write(sizeof password, password); });
  ZT_TRY(file.write_geometry_line_start());
  ZT_TRY(file.write_text("(Psswd '"));
  // Written by count and not as a string, since the 32 bytes may hold zeros.
  ZT_TRY(file.write(sizeof password, password));
  return file.write_text("')");
}

ZT_Result ZT_Password::read(ZT_Opcode& opcode, ZT_File& file) {
  // Each step is kept, so a wait never reads the bytes of an earlier step again.
  if (opcode.form() == ZT_Opcode::Extended_ASCII) {
    // The password is taken by count as well, so a quote or parenthesis inside it does not end it.
    switch (m_read_stage) {
      ZT_STAGE(m_read_stage, 0, file.skip_blanks())
      ZT_STAGE(m_read_stage, 1, expect_byte(file, '\''))
      ZT_STAGE(m_read_stage, 2, file.read(sizeof password, password))
      ZT_STAGE(m_read_stage, 3, expect_byte(file, '\''))
      ZT_STAGE(m_read_stage, 4, opcode.skip_to_closing_paren(file))
      default:
        break;
    }
  } else if (opcode.form() == ZT_Opcode::Extended_Binary) {
    // The same stage member counts different steps here: stage 1 is the closing brace, not the
    // opening quote.
    switch (m_read_stage) {
      ZT_STAGE(m_read_stage, 0, file.read(sizeof password, password))
      ZT_STAGE(m_read_stage, 1, expect_byte(file, '}'))
      default:
        break;
    }
  } else {
    return ZT_Result::Wrong_Opcode_Form;
  }
  read_complete = true;
  return ZT_Result::Ok;
}

// ---- GUID ----

void ZT_Guid::copy_bytes(const ZT_Guid& other) {
  data1 = other.data1;
  data2 = other.data2;
  data3 = other.data3;
  std::memcpy(data4, other.data4, sizeof data4);
}

bool ZT_Guid::operator==(const ZT_Guid& other) const {
  // Compares field by field, which leaves the reading stages and list links out of the result.
  return data1 == other.data1 && data2 == other.data2 && data3 == other.data3 &&
         std::memcmp(data4, other.data4, sizeof data4) == 0;
}

ZT_Result ZT_Guid::write(ZT_File& file) {
  ZT_TRY(file.dump_pending_drawable());
  if (file.heuristics().allow_binary_data) {
    return file.write_extended_binary(0x014A, [&]() -> ZT_Result {
      // The fields go out one by one, 4 + 2 + 2 + 8 = 16 bytes, so padding in the class cannot
      // reach the stream.
      ZT_TRY(file.write_int32(static_cast<int32_t>(data1)));
      ZT_TRY(file.write_uint16(data2));
      ZT_TRY(file.write_uint16(data3));
      return file.write(sizeof data4, data4);
    });
  }
  // The text needs at most 29 characters and the terminator: 6 for the token, 10 + 5 + 5 digits
  // and 3 blanks.
  char text[64];
  std::snprintf(text, sizeof text, "(Guid %u %d %d ", data1, static_cast<int>(data2),
                static_cast<int>(data3));
  ZT_TRY(file.write_geometry_line_start());
  ZT_TRY(file.write_text(text));
  // Only data4 is hexadecimal; the three numbers before it are decimal, and the reader expects the
  // same split.
  ZT_TRY(file.write_hex(sizeof data4, data4));
  return file.write_text(" )");
}

ZT_Result ZT_Guid::read(ZT_Opcode& opcode, ZT_File& file) {
  if (opcode.form() == ZT_Opcode::Extended_ASCII) {
    // Every field is followed by a whitespace skip, a stage of its own.
    switch (m_ascii_stage) {
      ZT_STAGE(m_ascii_stage, 0, file.skip_blanks())
      ZT_STAGE(m_ascii_stage, 1, file.read_ascii_uint32(data1))
      ZT_STAGE(m_ascii_stage, 2, file.skip_blanks())
      ZT_STAGE(m_ascii_stage, 3, file.read_ascii_uint16(data2))
      ZT_STAGE(m_ascii_stage, 4, file.skip_blanks())
      ZT_STAGE(m_ascii_stage, 5, file.read_ascii_uint16(data3))
      ZT_STAGE(m_ascii_stage, 6, file.skip_blanks())
      ZT_STAGE(m_ascii_stage, 7, file.read_hex(sizeof data4, data4))
      ZT_STAGE(m_ascii_stage, 8, file.skip_blanks())
      case 9:
        ZT_TRY(opcode.skip_to_closing_paren(file));
        read_complete = true;
        return ZT_Result::Ok;
      default:
        return ZT_Result::Internal_Error;
    }
  }
  if (opcode.form() != ZT_Opcode::Extended_Binary) return ZT_Result::Wrong_Opcode_Form;
  uint8_t bytes[4];
  // Stage 0 means not begun and has no case of its own below.
  if (m_read_stage == 0) m_read_stage = 1;
  switch (m_read_stage) {
    case 1:
      ZT_TRY(file.read(4, bytes));
      // The top byte is widened to unsigned before its shift; as an int, a byte of 0x80 or more
      // would be shifted into the sign bit.
      data1 = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
      // Field and stage are set together after the read, so a wait between two fields loses
      // nothing.
      m_read_stage = 2;
      [[fallthrough]];
    case 2:
      ZT_TRY(file.read(2, bytes));
      data2 = static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
      m_read_stage = 3;
      [[fallthrough]];
    case 3:
      ZT_TRY(file.read(2, bytes));
      data3 = static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
      m_read_stage = 4;
      [[fallthrough]];
      ZT_STAGE(m_read_stage, 4, file.read(sizeof data4, data4))
    case 5:
      ZT_TRY(expect_byte(file, '}'));
      read_complete = true;
      return ZT_Result::Ok;
    default:
      return ZT_Result::Internal_Error;
  }
}
