// Block references: the field table (which format carries which field), the one writer and the
// one resumable reader of both stream forms, copies and comparison; and the file time opcode.
#include "core/zt_block_ref.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>

#include "core/zt_directory.h"
#include "core/zt_file.h"
#include "core/zt_nested_opcode.h"
#include "core/zt_numbers.h"

namespace {

// Stores block references, whose optional fields are described by two tables: presence says which
// field numbers a format carries, and field() says where each one lives and of what kind it is.
// Writing, reading, sizing, copying and comparing all go through them, so field numbers, presence
// bits and kinds have to change together. Writing a reference outside the directory also fixes its
// offset, sets the size of the block before it and adds it to the directory; read_fields adds it
// likewise and hands it to the target rendition. Reading resumes through stage members. File times
// are handled here too.
ZT_Result expect_byte(ZT_File& file, uint8_t expected) {
  uint8_t byte = 0;
  ZT_TRY(file.read(1, &byte));
  return byte == expected ? ZT_Result::Ok : ZT_Result::Corrupt_Data;
}

ZT_Result write_format(ZT_File& file, const char* format, uint32_t value) {
  // The callers pass "%011u", and a uint32_t has at most ten digits, so the text is 11 characters
  // whatever the value: 42 becomes 00000000042. A rewrite in place depends on this fixed width.
  char text[24];
  if (zt_sprintf(text, sizeof text, format, value) < 0) return ZT_Result::Internal_Error;
  return file.write_text(text);
}

// "%011g" where it gives the value back exactly, else the fewest further digits that do: the
// text still depends on the value alone, so a rewrite in place takes the same bytes.
ZT_Result write_padded_real(ZT_File& file, double value) {
  char text[40];
  // 0.1 survives six digits and becomes 000000000.1. 1234567.5 does not: six digits give
  // 1.23457e+06, seven give a whole number, and eight give 001234567.5, which reads back exactly.
  // Seventeen digits are enough for any finite double, so the loop ends with an exact text for
  // those.
  for (int precision = 6; precision <= 17; ++precision) {
    if (zt_sprintf(text, sizeof text, "%011.*g", precision, value) < 0) return ZT_Result::Internal_Error;
    if (std::strtod(text, nullptr) == value) break;
  }
  return file.write_text(text);
}

// The lower 32 bits come first in the stream, as put_double writes them. memcpy moves the bit
// pattern into the double without the undefined behaviour of reading it through a cast pointer.
double get_double(const uint8_t* in) {
  const uint64_t bits =
      static_cast<uint64_t>(zt_get_u32(in)) | (static_cast<uint64_t>(zt_get_u32(in + 4)) << 32);
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

void put_double(uint8_t* out, double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  zt_put_u32(out, static_cast<uint32_t>(bits));
  zt_put_u32(out + 4, static_cast<uint32_t>(bits >> 32));
}

// The one has to be 64 bits wide, since field numbers go up to 35 and an int could not be shifted
// that far.
constexpr uint64_t bit(int n) {
  return uint64_t{1} << n;
}

// Both ends are included: span(0, 4) is 0x1F, the five fields 0 to 4.
constexpr uint64_t span(int first, int last) {
  uint64_t bits = 0;
  for (int n = first; n <= last; ++n) bits |= bit(n);
  return bits;
}

// Fields carried by each format (code - 0x014F), field 0 included for the directory form.
constexpr uint64_t presence[16] = {
    span(0, 7) | span(21, 32),                               // Graphics_Hdr
    span(0, 9) | span(21, 33),                               // Overlay_Hdr
    span(0, 7) | bit(9) | span(21, 33),                      // Redline_Hdr
    span(0, 6) | bit(9) | bit(21) | bit(34) | bit(35),       // Thumbnail
    span(0, 6) | bit(9) | bit(21) | bit(34) | bit(35),       // Preview
    span(0, 6) | span(9, 10) | bit(21) | bit(34) | bit(35),  // Overlay_Preview
    span(0, 4) | bit(6),                                     // EmbedFont
    span(0, 4) | bit(6),                                     // Graphics
    span(0, 4) | bit(6),                                     // Overlay
    span(0, 4) | bit(6),                                     // Redline
    span(0, 4) | bit(6) | bit(9),                            // User
    span(0, 1) | span(6, 7),                                 // Null
    span(0, 4) | bit(6) | span(11, 12),                      // Global_Sheet
    span(0, 4) | bit(6) | span(13, 20),                      // Global
    span(0, 4) | bit(6) | bit(9),                            // Signature
    0,                                                       // 0x015E
};

// Runs in the same order as presence, because both are indexed by the format code less
// Graphics_Hdr. The last code, 0x015E, has no name here, so such a reference has no text form.
const char* const format_names[15] = {
    "Graphics_Hdr", "Overlay_Hdr", "Redline_Hdr", "Thumbnail", "Preview", "Overlay_Preview",
    "EmbedFont",    "Graphics",    "Overlay",     "Redline",   "User",    "Null",
    "Global_Sheet", "Global",      "Signature",
};

// The token and binary code of each nested member class.
struct Member_Opcode {
  int id;
  const char* token;
  uint16_t code;
};
// Each code repeats the one the member's own writer puts out, such as 0x014A in ZT_Guid::write. If
// the two drift apart, references written here can no longer be read back.
constexpr Member_Opcode member_opcodes[] = {
    {ZT_Id::ZT_Guid, "(Guid", 0x014A},
    {ZT_Id::ZT_FileTime, "(Time", 0x014D},
    {ZT_Id::ZT_Password, "(Psswd", 0x014B},
    {ZT_Id::ZT_Encryption, "(Encryption", 0x0143},
    {ZT_Id::ZT_Block_Meaning, "(BlockMeaning", 0x0142},
    {ZT_Id::ZT_Orientation, "(Orientation", 0x0145},
    {ZT_Id::ZT_Alignment, "(Alignment", 0x0147},
};

// Tells whether the nested opcode is of the class the field expects. A Time where field 2 wants a
// Guid gives false, and read_field turns that into Corrupt_Data.
bool is_member_opcode(const ZT_Opcode& opcode, int id) {
  for (const Member_Opcode& m : member_opcodes)
    if (m.id == id) return zt_is_opcode(opcode, m.token, m.code);
  return false;
}

}  // namespace

// ---- file time ----

ZT_Result ZT_FileTime::write(ZT_File& file) {
  ZT_TRY(file.write_prologue());
  return write_operands(file);
}

ZT_Result ZT_FileTime::write_operands(ZT_File& file) const {
  if (file.heuristics().allow_binary_data) {
    return file.write_extended_binary(0x014D, [&]() -> ZT_Result {
      // The casts keep the bit pattern, so halves above the int32_t range come back unchanged
      // through zt_get_u32.
      ZT_TRY(file.write_int32(static_cast<int32_t>(first_half)));
      return file.write_int32(static_cast<int32_t>(second_half));
    });
  }
  ZT_TRY(file.write_geometry_line_start());
  ZT_TRY(file.write_text("(Time "));
  ZT_TRY(write_format(file, "%011u", first_half));
  ZT_TRY(file.write_text(" "));
  ZT_TRY(write_format(file, "%011u", second_half));
  return file.write_text(")");
}

ZT_Result ZT_FileTime::read(ZT_Opcode& opcode, ZT_File& file) {
  if (opcode.form() == ZT_Opcode::Extended_ASCII) {
    switch (m_read_stage) {
      // Each half has a stage of its own, so a wait before the second does not lose the first.
      ZT_STAGE(m_read_stage, 0, file.read_ascii_uint32(first_half))
      ZT_STAGE(m_read_stage, 1, file.read_ascii_uint32(second_half))
      ZT_STAGE(m_read_stage, 2, opcode.skip_to_closing_paren(file))
      default:
        break;
    }
  } else if (opcode.form() == ZT_Opcode::Extended_Binary) {
    uint8_t raw[4];
    switch (m_read_stage) {
      case 0:
        ZT_TRY(file.read(4, raw));
        first_half = zt_get_u32(raw);
        m_read_stage = 1;
        [[fallthrough]];
      case 1:
        ZT_TRY(file.read(4, raw));
        second_half = zt_get_u32(raw);
        m_read_stage = 2;
        [[fallthrough]];
        ZT_STAGE(m_read_stage, 2, expect_byte(file, '}'))
      default:
        break;
    }
  } else {
    return ZT_Result::Wrong_Opcode_Form;
  }
  if (m_read_stage != 3) return ZT_Result::Internal_Error;
  // Back to the start, so the same object can read another file time.
  m_read_stage = 0;
  read_complete = true;
  return ZT_Result::Ok;
}

bool ZT_FileTime::differs(const ZT_Object& other) const {
  // Checked before the cast below, which is valid only for a ZT_FileTime; an object of another
  // class counts as different.
  if (other.object_id() != ZT_Id::ZT_FileTime) return true;
  const auto& time = static_cast<const ZT_FileTime&>(other);
  return time.first_half != first_half || time.second_half != second_half;
}

// ---- block reference: the field table ----

enum class ZT_BlockRef::Kind {
  // The order is tied to the sizes array in binary_bytes, which is indexed by the enumerator's
  // number. A new kind needs its size at the same position, and a case in the copy, compare, write
  // and read switches.
  Offset,
  Guid,
  Time,
  Descriptor,
  Password,
  Flag,
  Int32,
  Int16,
  Real,
  Real_Pair,
  Point_Pair,
  Int_Triple,
  Matrix
};

// Points into the block reference itself, so a Field must not outlive that object, and p has to be
// cast to the type that kind stands for.
struct ZT_BlockRef::Field {
  Kind kind;
  void* p;
};

// Maps a field number to its storage; the member names end in that number. Array members decay to
// a pointer to their first element. Every number without a case of its own yields the matrix, so
// callers check carries() or the presence bits first.
ZT_BlockRef::Field ZT_BlockRef::field(int n) {
  switch (n) {
    case 0:
      return {Kind::Offset, &file_offset};
    case 1:
      return {Kind::Offset, &block_size};
    case 2:
      return {Kind::Guid, &guid_2};
    case 3:
      return {Kind::Time, &time_3};
    case 4:
      return {Kind::Time, &time_4};
    case 5:
      return {Kind::Descriptor, &encryption_5};
    case 6:
      return {Kind::Flag, &flag_6};
    case 7:
      return {Kind::Flag, &flag_7};
    case 8:
      return {Kind::Descriptor, &meaning_8};
    case 9:
      return {Kind::Guid, &guid_9};
    case 10:
      return {Kind::Guid, &guid_10};
    case 11:
      return {Kind::Int32, &int_11};
    case 12:
      return {Kind::Time, &time_12};
    case 13:
      return {Kind::Guid, &guid_13};
    case 14:
      return {Kind::Time, &time_14};
    case 15:
      return {Kind::Flag, &flag_15};
    case 16:
      return {Kind::Time, &time_16};
    case 17:
      return {Kind::Guid, &guid_17};
    case 18:
      return {Kind::Time, &time_18};
    case 19:
      return {Kind::Guid, &guid_19};
    case 20:
      return {Kind::Time, &time_20};
    case 21:
      return {Kind::Int32, &int_21};
    case 22:
      return {Kind::Flag, &flag_22};
    case 23:
      return {Kind::Flag, &flag_23};
    case 24:
      return {Kind::Flag, &flag_24};
    case 25:
      return {Kind::Real, &real_25};
    case 26:
      return {Kind::Descriptor, &orientation_26};
    case 27:
      return {Kind::Int16, &short_27};
    case 28:
      return {Kind::Descriptor, &alignment_28};
    case 29:
      return {Kind::Real_Pair, reals_29};
    case 30:
      return {Kind::Int16, &short_30};
    case 31:
      return {Kind::Real_Pair, reals_31};
    case 32:
      return {Kind::Point_Pair, points_32};
    case 33:
      return {Kind::Password, &password_33};
    case 34:
      return {Kind::Int_Triple, ints_34};
    default:
      return {Kind::Matrix, &matrix_35};
  }
}

ZT_BlockRef::Field ZT_BlockRef::field(int n) const {
  // The pointer in the result is writable even though the object is const, so callers of this
  // overload must only read through it.
  return const_cast<ZT_BlockRef*>(this)->field(n);
}

namespace {

uint32_t binary_bytes(int kind_index) {
  // In the order of ZT_BlockRef::Kind.
  static const uint32_t sizes[] = {4, 24, 16, 10, 40, 1, 4, 2, 8, 16, 16, 12, 128};
  return sizes[kind_index];
}

}  // namespace

// A code outside the known range becomes Null, so a new object starts with a format that presence
// has an entry for.
ZT_BlockRef::ZT_BlockRef(int32_t format_code)
    : format(format_code >= Graphics_Hdr && format_code <= Unnamed ? format_code : Null) {}

// The bases are default-constructed and not copied. The values come through operator=, which
// leaves the reading stages alone.
ZT_BlockRef::ZT_BlockRef(const ZT_BlockRef& other) : ZT_Item(), ZT_Attribute_Of() {
  *this = other;
}

ZT_BlockRef& ZT_BlockRef::operator=(const ZT_BlockRef& other) {
  if (this == &other) return *this;
  // The format goes first, because carries() in the loop below asks this object's format.
  format = other.format;
  file_offset = other.file_offset;
  block_size = other.block_size;
  // Fields the format does not carry keep the values they had in this object.
  for (int n = 2; n < field_count; ++n)
    if (carries(n)) copy_field(n, other);
  // Copied whether or not the format carries field 35.
  matrix_35 = other.matrix_35;
  return *this;
}

void ZT_BlockRef::copy_field(int n, const ZT_BlockRef& other) {
  const Field to = field(n), from = other.field(n);
  switch (to.kind) {
    case Kind::Offset:
      *static_cast<uint32_t*>(to.p) = *static_cast<const uint32_t*>(from.p);
      break;
    case Kind::Guid:
      *static_cast<ZT_Guid*>(to.p) = *static_cast<const ZT_Guid*>(from.p);
      break;
    case Kind::Time: {
      auto* t = static_cast<ZT_FileTime*>(to.p);
      const auto* f = static_cast<const ZT_FileTime*>(from.p);
      // The halves are copied singly, so the target keeps its own reading stage; the descriptor
      // and password cases below do the same.
      t->first_half = f->first_half;
      t->second_half = f->second_half;
      break;
    }
    case Kind::Descriptor:
      static_cast<ZT_Enumerated_Descriptor*>(to.p)->value =
          static_cast<const ZT_Enumerated_Descriptor*>(from.p)->value;
      break;
    case Kind::Password:
      std::memcpy(static_cast<ZT_Password*>(to.p)->password,
                  static_cast<const ZT_Password*>(from.p)->password, 32);
      break;
    case Kind::Flag:
      *static_cast<bool*>(to.p) = *static_cast<const bool*>(from.p);
      break;
    case Kind::Int32:
      *static_cast<int32_t*>(to.p) = *static_cast<const int32_t*>(from.p);
      break;
    case Kind::Int16:
      *static_cast<int16_t*>(to.p) = *static_cast<const int16_t*>(from.p);
      break;
    case Kind::Real:
      *static_cast<double*>(to.p) = *static_cast<const double*>(from.p);
      break;
    case Kind::Real_Pair:
      std::memcpy(to.p, from.p, 2 * sizeof(double));
      break;
    case Kind::Point_Pair:
      std::memcpy(to.p, from.p, 2 * sizeof(ZT_Logical_Point));
      break;
    case Kind::Int_Triple:
      std::memcpy(to.p, from.p, 3 * sizeof(int32_t));
      break;
    case Kind::Matrix:
      *static_cast<ZT_Matrix*>(to.p) = *static_cast<const ZT_Matrix*>(from.p);
      break;
  }
}

bool ZT_BlockRef::carries(int n) const {
  // The ranges are checked first, since format becomes an array index and n a shift count below.
  // Null, at index 11, carries fields 0, 1, 6 and 7 and no others.
  if (format < Graphics_Hdr || format > Unnamed || n < 0 || n >= field_count) return false;
  return (presence[format - Graphics_Hdr] & bit(n)) != 0;
}

const char* ZT_BlockRef::format_name() const {
  // The upper bound is exclusive here, unlike in carries(), because format_names is one entry
  // shorter than presence. A null result makes write_fields refuse the text form.
  return format >= Graphics_Hdr && format < Unnamed ? format_names[format - Graphics_Hdr] : nullptr;
}

uint32_t ZT_BlockRef::binary_size(bool with_file_offset) const {
  // Counts the 2-byte code and the closing brace, but neither the opening brace nor the size
  // itself. A Null reference comes to 3 + 4 + 1 + 1 = 9, or 13 with the file offset. The value is
  // written ahead of the fields, so it must agree with what write_field puts out.
  uint32_t size = 2 + 1;
  for (int n = with_file_offset ? 0 : 1; n < field_count; ++n)
    if (carries(n)) size += binary_bytes(static_cast<int>(field(n).kind));
  return size;
}

bool ZT_BlockRef::same_value(const ZT_BlockRef& other) const {
  if (format != other.format) return false;
  // Two references with the same out-of-range format count as equal; there is no presence entry to
  // compare by.
  if (format < Graphics_Hdr || format > Unnamed) return true;
  // Only the fields the format carries, from field 2 on (the offset and size are positions).
  for (uint64_t left = presence[format - Graphics_Hdr] & ~span(0, 1); left != 0; left &= left - 1) {
    // Takes the lowest field still left, and the loop's step clears that bit. For Null the mask
    // 0xC3 loses fields 0 and 1, which leaves 0xC0, so fields 6 and 7 are compared.
    const int n = std::countr_zero(left);
    const Field a = field(n), b = other.field(n);
    bool equal = true;
    switch (a.kind) {
      case Kind::Offset:
        equal = *static_cast<const uint32_t*>(a.p) == *static_cast<const uint32_t*>(b.p);
        break;
      case Kind::Guid:
        equal = *static_cast<const ZT_Guid*>(a.p) == *static_cast<const ZT_Guid*>(b.p);
        break;
      case Kind::Time:
        // Negated, because differs() answers the opposite question.
        equal = !static_cast<const ZT_FileTime*>(a.p)->differs(*static_cast<const ZT_FileTime*>(b.p));
        break;
      case Kind::Descriptor:
        equal = static_cast<const ZT_Enumerated_Descriptor*>(a.p)->value ==
                static_cast<const ZT_Enumerated_Descriptor*>(b.p)->value;
        break;
      case Kind::Password:
        equal = std::memcmp(static_cast<const ZT_Password*>(a.p)->password,
                            static_cast<const ZT_Password*>(b.p)->password, 32) == 0;
        break;
      case Kind::Flag:
        equal = *static_cast<const bool*>(a.p) == *static_cast<const bool*>(b.p);
        break;
      case Kind::Int32:
        equal = *static_cast<const int32_t*>(a.p) == *static_cast<const int32_t*>(b.p);
        break;
      case Kind::Int16:
        equal = *static_cast<const int16_t*>(a.p) == *static_cast<const int16_t*>(b.p);
        break;
      case Kind::Real:
        // Compared as numbers and not as bytes: 0.0 equals -0.0, while a NaN makes two references
        // differ even when both hold it. The pairs below behave the same way.
        equal = *static_cast<const double*>(a.p) == *static_cast<const double*>(b.p);
        break;
      case Kind::Real_Pair: {
        const auto* x = static_cast<const double*>(a.p);
        const auto* y = static_cast<const double*>(b.p);
        equal = x[0] == y[0] && x[1] == y[1];
        break;
      }
      case Kind::Point_Pair: {
        const auto* x = static_cast<const ZT_Logical_Point*>(a.p);
        const auto* y = static_cast<const ZT_Logical_Point*>(b.p);
        equal = x[0].x == y[0].x && x[0].y == y[0].y && x[1].x == y[1].x && x[1].y == y[1].y;
        break;
      }
      case Kind::Int_Triple:
        equal = std::memcmp(a.p, b.p, 3 * sizeof(int32_t)) == 0;
        break;
      case Kind::Matrix:
        equal = *static_cast<const ZT_Matrix*>(a.p) == *static_cast<const ZT_Matrix*>(b.p);
        break;
    }
    if (!equal) return false;
  }
  return true;
}

// ---- block reference: writing ----

ZT_Result ZT_BlockRef::write(ZT_File& file) {
  if (file.target_version() >= 600) return ZT_Result::Not_Supported;
  // Neither a directory entry nor a rewrite, so this call records the reference in the directory.
  return write_fields(file, false, false);
}

ZT_Result ZT_BlockRef::write_field(ZT_File& file, int n) {
  const bool binary = file.heuristics().allow_binary_data;
  const Field f = field(n);
  auto blank = [&file] { return file.write_text(" "); };
  // Puts a blank on both sides of a nested opcode in text. The binary form gets none, since
  // binary_size has no room for them.
  auto nested = [&](auto&& write_member) -> ZT_Result {
    if (!binary) ZT_TRY(blank());
    ZT_TRY(write_member());
    return binary ? ZT_Result(ZT_Result::Ok) : blank();
  };
  auto int32_value = [&](int32_t v) -> ZT_Result {
    if (binary) return file.write_int32(v);
    ZT_TRY(file.write_padded_ascii_int(v));
    return blank();
  };
  auto real_value = [&](double v, bool with_blank) -> ZT_Result {
    if (binary) {
      uint8_t raw[8];
      put_double(raw, v);
      return file.write(8, raw);
    }
    ZT_TRY(write_padded_real(file, v));
    return with_blank ? blank() : ZT_Result(ZT_Result::Ok);
  };
  switch (f.kind) {
    case Kind::Offset: {
      const uint32_t v = *static_cast<uint32_t*>(f.p);
      // The cast keeps the bits, so offsets of 2 GB and more survive; the reader takes them back
      // as unsigned.
      if (binary) return file.write_int32(static_cast<int32_t>(v));
      ZT_TRY(write_format(file, "%011u", v));
      return blank();
    }
    case Kind::Time:
      // Calls write_operands and not write, because the prologue that write puts out belongs to a
      // file time standing on its own.
      return nested([&] { return static_cast<ZT_FileTime*>(f.p)->write_operands(file); });
    case Kind::Guid:
    case Kind::Descriptor:
    case Kind::Password:
      return nested([&] { return static_cast<ZT_Object*>(f.p)->write(file); });
    case Kind::Flag:
      // The characters '0' and '1' are used in the binary form as well, one byte each, and
      // read_field looks for those characters there.
      ZT_TRY(file.write_text(*static_cast<bool*>(f.p) ? "1" : "0"));
      return binary ? ZT_Result(ZT_Result::Ok) : blank();
    case Kind::Int32:
      return int32_value(*static_cast<int32_t*>(f.p));
    case Kind::Int16: {
      const int16_t v = *static_cast<int16_t*>(f.p);
      // A negative value keeps its bits: -1 goes out as 0xFFFF and comes back as -1 through the
      // signed read.
      if (binary) return file.write_uint16(static_cast<uint16_t>(v));
      ZT_TRY(file.write_ascii_int16(v));
      return blank();
    }
    case Kind::Real:
      // Field 25 gets no blank after it. Each format that carries it also carries field 26, whose
      // nested text starts with a blank.
      return real_value(*static_cast<double*>(f.p), n != 25);
    case Kind::Real_Pair: {
      const auto* v = static_cast<double*>(f.p);
      ZT_TRY(real_value(v[0], true));
      return real_value(v[1], true);
    }
    case Kind::Point_Pair: {
      const auto* v = static_cast<ZT_Logical_Point*>(f.p);
      for (int i = 0; i < 2; ++i) {
        if (binary) {
          ZT_TRY(file.write_int32(v[i].x));
          ZT_TRY(file.write_int32(v[i].y));
        } else {
          ZT_TRY(file.write_padded_ascii_point(v[i]));
          ZT_TRY(blank());
        }
      }
      return ZT_Result::Ok;
    }
    case Kind::Int_Triple:
      for (int i = 0; i < 3; ++i) ZT_TRY(int32_value(static_cast<int32_t*>(f.p)[i]));
      return ZT_Result::Ok;
    case Kind::Matrix:
      if (binary) {
        uint8_t raw[128];
        // Sixteen doubles of 8 bytes fill the 128 bytes that binary_bytes counts for a matrix.
        for (int i = 0; i < 16; ++i) put_double(raw + 8 * i, matrix_35.values[i]);
        return file.write(sizeof raw, raw);
      }
      return nested([&] { return ZT_Matrix_IO(matrix_35).write_fixed(file); });
  }
  return ZT_Result::Internal_Error;
}

ZT_Result ZT_BlockRef::write_fields(ZT_File& file, bool as_directory_entry, bool rewrite) {
  // Checked again here, because callers that want a directory entry or a rewrite do not come
  // through write().
  if (file.target_version() >= 600) return ZT_Result::Not_Supported;
  ZT_TRY(file.dump_pending_drawable());
  const bool binary = file.heuristics().allow_binary_data;
  if (!binary) {
    // The text form must read back: a name, finite reals, 16-bit values the reader takes.
    if (!format_name()) return ZT_Result::Internal_Error;
    // The checks run before the first byte is written, so a refused reference leaves no half
    // opcode in the stream.
    for (int n = 1; n < field_count; ++n) {
      if (!carries(n)) continue;
      const Field f = field(n);
      if (f.kind == Kind::Real || f.kind == Kind::Real_Pair) {
        const auto* v = static_cast<const double*>(f.p);
        // The second value is looked at for a pair only; the pointer of a single Real refers to
        // just one double.
        if (!std::isfinite(v[0]) || (f.kind == Kind::Real_Pair && !std::isfinite(v[1])))
          return ZT_Result::Not_Supported;
      } else if (f.kind == Kind::Int16 && *static_cast<const int16_t*>(f.p) == INT16_MIN) {
        return ZT_Result::Not_Supported;
      } else if (f.kind == Kind::Matrix) {
        for (double v : matrix_35.values)
          if (!std::isfinite(v)) return ZT_Result::Not_Supported;
      }
    }
  }
  // Directory entries and rewrites describe a block whose place is already known, so they must not
  // change its offset or add it again.
  const bool recording = !as_directory_entry && !rewrite;
  // Block references are written uncompressed: a running compressed block ends before them.
  ZT_Uncompressed_Section uncompressed(file);

  auto take_position = [&](int32_t before) -> ZT_Result {
    // The bytes of this opcode already written are taken off, so the offset names its beginning.
    // In binary, a position of 101 just after the brace gives 100.
    int32_t position = -1;
    ZT_TRY(file.tell_output(position));
    if (position < before) return ZT_Result::Internal_Error;
    file_offset = static_cast<uint32_t>(position - before);
    ZT_Directory& directory = file.directory();
    if (directory.head) {
      if (!directory.tail) return ZT_Result::Internal_Error;
      auto* last = static_cast<ZT_BlockRef*>(directory.tail);
      // The size of a block is known once the next one begins: with the last block at 1000 and
      // this one at 1450, it is 450. This relies on the tail still being the previous block, so it
      // has to happen before add_block_ref.
      last->block_size = file_offset - last->file_offset;
    }
    return ZT_Result::Ok;
  };

  if (binary) {
    ZT_TRY(file.write_byte('{'));
    // Taken right after the brace, which is the one byte passed as already written.
    if (recording) ZT_TRY(take_position(1));
    ZT_TRY(file.write_int32(static_cast<int32_t>(binary_size(as_directory_entry))));
    ZT_TRY(file.write_uint16(static_cast<uint16_t>(format)));
  } else {
    ZT_TRY(file.write_line_start());
    if (recording) ZT_TRY(take_position(file.indentation_level() + 2));
    ZT_TRY(file.write_text("(BlockRef '"));
    ZT_TRY(file.write_text(format_name()));
    ZT_TRY(file.write_text("' "));
  }
  // A directory entry begins with field 0, the file offset; a reference at its block leaves it
  // out. Field 1 goes out with the value it has now, since recording the next reference is what
  // works out this block's size.
  for (int n = as_directory_entry ? 0 : 1; n < field_count; ++n)
    if (carries(n)) ZT_TRY(write_field(file, n));
  ZT_TRY(file.write_text(binary ? "}" : ")"));
  // Added after the closing character, so a reference whose writing failed does not get into the
  // directory.
  if (recording) return file.directory().add_block_ref(*this);
  return ZT_Result::Ok;
}

// ---- block reference: reading ----

ZT_Result ZT_BlockRef::read_field(ZT_Opcode& opcode, ZT_File& file, int n, bool binary) {
  const Field f = field(n);
  // Large enough for the biggest binary field, the matrix with 16 * 8 bytes.
  uint8_t raw[128];
  auto read_real = [&](double& v) -> ZT_Result {
    if (!binary) return file.read_ascii_double(v);
    ZT_TRY(file.read(8, raw));
    v = get_double(raw);
    return ZT_Result::Ok;
  };
  // Pairs and triples: in text one value, then (pairs only) exactly one blank, value by value.
  auto read_values = [&](int count, bool blank_between, auto&& read_one) -> ZT_Result {
    // Even stages read a value and odd ones the blank after it. For a pair, stage 0 reads value 0,
    // stage 1 the blank, and the loop ends at 2. A triple ends at 4, with its odd stages doing
    // nothing.
    while (m_value_stage < 2 * (count - 1)) {
      const int index = m_value_stage / 2;
      if (m_value_stage % 2 == 0) {
        ZT_TRY(read_one(index));
      } else if (blank_between) {
        ZT_TRY(expect_byte(file, ' '));
      }
      ++m_value_stage;
    }
    // The last value has no stage of its own: if it has to wait, the stage stays at the loop's end
    // and the next call comes straight here.
    return read_one(count - 1);
  };
  switch (f.kind) {
    case Kind::Offset:
      if (!binary) return file.read_ascii_uint32(*static_cast<uint32_t*>(f.p));
      ZT_TRY(file.read(4, raw));
      *static_cast<uint32_t*>(f.p) = zt_get_u32(raw);
      return ZT_Result::Ok;
    case Kind::Guid:
    case Kind::Time:
    case Kind::Descriptor:
    case Kind::Password: {
      // A fresh member object reads the nested opcode, then its value is taken over.
      if (!m_nested) {
        std::unique_ptr<ZT_Object> member;
        switch (f.kind) {
          case Kind::Guid:
            member.reset(new (std::nothrow) ZT_Guid());
            break;
          case Kind::Time:
            member.reset(new (std::nothrow) ZT_FileTime());
            break;
          case Kind::Password:
            member.reset(new (std::nothrow) ZT_Password());
            break;
          default:
            // The kind does not tell the four descriptors apart, so the field number chooses the
            // class; what is left over is field 28, the alignment.
            if (n == 5)
              member.reset(new (std::nothrow) ZT_Encryption());
            else if (n == 8)
              member.reset(new (std::nothrow) ZT_Block_Meaning());
            else if (n == 26)
              member.reset(new (std::nothrow) ZT_Orientation());
            else
              member.reset(new (std::nothrow) ZT_Alignment());
            break;
        }
        m_nested.reset(new (std::nothrow) ZT_Opcode());
        if (!member || !m_nested) return ZT_Result::Out_Of_Memory;
        m_member = std::move(member);
        // For nested members this counter has two states: 0 while the opcode's head is still to be
        // read, 1 once it has been accepted.
        m_value_stage = 0;
      }
      if (m_value_stage == 0) {
        ZT_TRY(m_nested->read_opcode(file, false));
        if (!is_member_opcode(*m_nested, m_member->object_id())) return ZT_Result::Corrupt_Data;
        m_value_stage = 1;
      }
      // The member keeps its own stage, so after a wait the same object must be used again; that
      // is why it is held in m_member and not in a local.
      ZT_TRY(m_member->read(*m_nested, file));
      switch (f.kind) {
        case Kind::Guid:
          *static_cast<ZT_Guid*>(f.p) = static_cast<ZT_Guid&>(*m_member);
          break;
        case Kind::Time: {
          auto& time = static_cast<ZT_FileTime&>(*m_member);
          // Only the values are taken over; the reading state stays behind in the temporary
          // member.
          static_cast<ZT_FileTime*>(f.p)->first_half = time.first_half;
          static_cast<ZT_FileTime*>(f.p)->second_half = time.second_half;
          break;
        }
        case Kind::Password:
          std::memcpy(static_cast<ZT_Password*>(f.p)->password, static_cast<ZT_Password&>(*m_member).password,
                      32);
          break;
        default:
          static_cast<ZT_Enumerated_Descriptor*>(f.p)->value =
              static_cast<ZT_Enumerated_Descriptor&>(*m_member).value;
          break;
      }
      // Both are released so that the next nested field makes a fresh pair.
      m_member.reset();
      m_nested.reset();
      return ZT_Result::Ok;
    }
    case Kind::Flag: {
      bool& flag = *static_cast<bool*>(f.p);
      if (binary) {
        ZT_TRY(file.read(1, raw));
        // A byte other than '0' or '1' is consumed and leaves the flag as it was, without an
        // error. The text branch treats numbers above 1 the same way.
        if (raw[0] == '0' || raw[0] == '1') flag = raw[0] == '1';
        return ZT_Result::Ok;
      }
      uint16_t value = 0;
      ZT_TRY(file.read_ascii_uint16(value));
      if (value <= 1) flag = value == 1;
      return ZT_Result::Ok;
    }
    case Kind::Int32:
      if (!binary) return file.read_ascii_int32(*static_cast<int32_t*>(f.p));
      ZT_TRY(file.read(4, raw));
      *static_cast<int32_t*>(f.p) = zt_get_i32(raw);
      return ZT_Result::Ok;
    case Kind::Int16:
      if (!binary) return file.read_ascii_int16(*static_cast<int16_t*>(f.p));
      ZT_TRY(file.read(2, raw));
      *static_cast<int16_t*>(f.p) = zt_get_i16(raw);
      return ZT_Result::Ok;
    case Kind::Real:
      return read_real(*static_cast<double*>(f.p));
    case Kind::Real_Pair: {
      auto* v = static_cast<double*>(f.p);
      if (binary) {
        // Both doubles come in one read, so the binary form needs no value stage between them.
        ZT_TRY(file.read(16, raw));
        v[0] = get_double(raw);
        v[1] = get_double(raw + 8);
        return ZT_Result::Ok;
      }
      return read_values(2, true, [&](int i) { return file.read_ascii_double(v[i]); });
    }
    case Kind::Point_Pair: {
      auto* v = static_cast<ZT_Logical_Point*>(f.p);
      if (binary) return file.read_points32(2, v);
      return read_values(2, true, [&](int i) { return file.read_ascii_point(v[i]); });
    }
    case Kind::Int_Triple: {
      auto* v = static_cast<int32_t*>(f.p);
      if (binary) {
        ZT_TRY(file.read(12, raw));
        // The integers lie 4 bytes apart, at offsets 0, 4 and 8 of the 12 bytes read.
        for (int i = 0; i < 3; ++i) v[i] = zt_get_i32(raw + 4 * i);
        return ZT_Result::Ok;
      }
      return read_values(3, false, [&](int i) { return file.read_ascii_int32(v[i]); });
    }
    case Kind::Matrix:
      if (binary) {
        ZT_TRY(file.read(128, raw));
        for (int i = 0; i < 16; ++i) matrix_35.values[i] = get_double(raw + 8 * i);
        return ZT_Result::Ok;
      }
      // The text matrix is read by an object that survives between calls and holds the values read
      // so far. It is dropped after the matrix has been copied out, so the next one starts afresh.
      if (!m_matrix_reader) {
        m_matrix_reader.reset(new (std::nothrow) ZT_Matrix_IO());
        if (!m_matrix_reader) return ZT_Result::Out_Of_Memory;
      }
      ZT_TRY(m_matrix_reader->read(file));
      matrix_35 = *m_matrix_reader;
      m_matrix_reader.reset();
      return ZT_Result::Ok;
  }
  return ZT_Result::Internal_Error;
}

namespace {
// Lies just below field 0, so that the stage can otherwise serve as the field number. It is used
// by the text form, which names its format.
constexpr int32_t name_stage = -1;
}  // namespace

ZT_Result ZT_BlockRef::read_body(ZT_Opcode& opcode, ZT_File& file, bool as_directory_entry) {
  const bool binary = opcode.form() == ZT_Opcode::Extended_Binary;
  if (!binary && opcode.form() != ZT_Opcode::Extended_ASCII) return ZT_Result::Internal_Error;
  if (passed_over()) return ZT_Result::Ok;
  // Tells a first call from a resumed one, which the stage alone cannot do: 0 may mean not begun
  // or waiting at the first field.
  if (!m_started) {
    m_started = true;
    // The binary form has no name to read, so format must already be set when the fields are
    // reached.
    m_read_stage = binary ? 0 : name_stage;
    m_value_stage = 0;
  }
  if (m_read_stage == name_stage) {
    std::unique_ptr<char[]> name;
    ZT_TRY(file.read_string(name, 41));
    int match = -1;
    for (int i = 0; i < static_cast<int>(std::size(format_names)); ++i)
      if (std::strcmp(name.get(), format_names[i]) == 0) match = i;
    if (match < 0) {
      // Not a format this reader knows: the rest of the opcode is passed over.
      ZT_Result r = opcode.skip_to_closing_paren(file);
      if (r == ZT_Result::Ok) {
        m_read_stage = passed_over_stage;
        m_started = false;
        read_complete = true;
      }
      return r;
    }
    // The index in format_names becomes the code: "Preview" is at 4, which gives 0x0153.
    format = Graphics_Hdr + match;
    m_read_stage = 0;
  }
  while (m_read_stage < field_count) {
    const int n = m_read_stage;
    // Field 0 is read from directory entries only, matching where write_fields starts. Fields that
    // the format lacks are stepped over without touching the stream.
    if (n == 0 ? as_directory_entry && carries(0) : carries(n)) ZT_TRY(read_field(opcode, file, n, binary));
    ++m_read_stage;
    // Each field counts its values from 0; a leftover count would make the next pair or nested
    // member skip its first step.
    m_value_stage = 0;
  }
  if (m_read_stage != field_count) return ZT_Result::Internal_Error;
  // Binary data must end exactly at the brace, while the text form skips ahead to its closing
  // parenthesis.
  ZT_TRY(binary ? expect_byte(file, '}') : opcode.skip_to_closing_paren(file));
  // With the flag and the stage cleared, the object can read another reference from the start.
  m_started = false;
  m_read_stage = 0;
  read_complete = true;
  return ZT_Result::Ok;
}

ZT_Result ZT_BlockRef::read_fields(ZT_Opcode& opcode, ZT_File& file, bool as_directory_entry) {
  ZT_TRY(read_body(opcode, file, as_directory_entry));
  // An entry read from the directory is not added to it again, and a reference of unknown format
  // has nothing to add.
  if (as_directory_entry || passed_over() || !read_complete) return ZT_Result::Ok;
  ZT_TRY(file.directory().add_block_ref(*this));
  try {
    // Getting the target rendition can throw a ZT_Result; it is caught so that callers see an
    // ordinary status. The directory already holds the reference by then.
    file.target_rendition().blockref() = *this;
  } catch (const ZT_Result& failure) {
    return failure;
  }
  return ZT_Result::Ok;
}

ZT_Result ZT_BlockRef::skip_operands(ZT_Opcode& opcode, ZT_File& file) {
  // Consumes the same bytes as reading, but leaves the directory and the rendition alone, since
  // those are updated in read_fields.
  return read_body(opcode, file, false);
}

ZT_Result ZT_BlockRef::default_action(ZT_BlockRef& blockref, ZT_File& file) {
  // A reference of unknown format does not replace the rendition's current one. Otherwise the
  // assignment copies the fields that the format carries.
  if (!blockref.passed_over()) file.rendition().blockref() = blockref;
  return ZT_Result::Ok;
}
