// Block references of multi-block streams (target versions below 6.00) and the file time they
// carry. A block reference opens a block: it names the block's format, records where the block
// starts and how many bytes it spans, and carries the descriptive fields of its format. Each
// one written joins the file's directory (zt_directory.h); ZT_File::close writes the directory
// and then rewrites every block reference in place with its final size, which is why every
// field has a fixed width in both stream forms.
#pragma once

#include <cstdint>
#include <memory>

#include "core/zt_block_descriptors.h"
#include "core/zt_geometry.h"
#include "core/zt_object.h"
#include "core/zt_opcode.h"
#include "core/zt_units.h"

// A time held as two 32-bit halves: "(Time first second)" with both as "%011u", or
// "{" 11 0x014D first second "}".
class ZT_FileTime : public ZT_Object_Of<ZT_FileTime, ZT_Id::ZT_FileTime, ZT_Object::Informational> {
public:
  // The file-time prologue (flush, block-reference sync), then write_operands.
  ZT_Result write(ZT_File& file) override;
  // The opcode alone, as a member of a block reference writes it.
  ZT_Result write_operands(ZT_File& file) const;
  // Resumable in both forms.
  ZT_Result read(ZT_Opcode& opcode, ZT_File& file) override;
  ZT_Result skip_operands(ZT_Opcode& opcode, ZT_File& file) override { return read(opcode, file); }
  // True when `other` is not a file time or either half differs.
  bool differs(const ZT_Object& other) const;
  static ZT_Result default_action(ZT_FileTime&, ZT_File&) { return ZT_Result::Ok; }

  uint32_t first_half = 0;
  uint32_t second_half = 0;

private:
  int32_t m_read_stage = 0;
};

class ZT_BlockRef : public ZT_Item, public ZT_Attribute_Of<ZT_BlockRef, ZT_Id::ZT_BlockRef> {
public:
  // The format codes; the named formats are First_Format..Signature.
  enum Format : int32_t {
    Graphics_Hdr = 0x014F,
    Overlay_Hdr = 0x0150,
    Redline_Hdr = 0x0151,
    Thumbnail = 0x0152,
    Preview = 0x0153,
    Overlay_Preview = 0x0154,
    EmbedFont = 0x0155,
    Graphics = 0x0156,
    Overlay = 0x0157,
    Redline = 0x0158,
    User = 0x0159,
    Null = 0x015A,
    Global_Sheet = 0x015B,
    Global = 0x015C,
    Signature = 0x015D,
    Unnamed = 0x015E,  // accepted from binary streams; carries no field and has no text form
  };
  static constexpr int field_count = 36;

  // A Null block reference with every field at its default (matrix identity).
  ZT_BlockRef() = default;
  // The format of an extended binary code 0x014F..0x015E (others become Null).
  explicit ZT_BlockRef(int32_t format_code);
  // Copies the format, the offset and size, the fields the format carries and the matrix; the
  // links and the read state are not copied.
  ZT_BlockRef(const ZT_BlockRef& other);
  // Takes the format, offset, size, each field the new format carries and the matrix; other
  // fields keep their values.
  ZT_BlockRef& operator=(const ZT_BlockRef& other);

  void delete_item(ZT_Item* item) override { delete static_cast<ZT_BlockRef*>(item); }

  // Whether the format carries field `n` (0..35); field 0 only in the directory form.
  bool carries(int n) const;
  // The size field of the binary form (code, fields, "}"); the opcode is 5 bytes longer.
  uint32_t binary_size(bool with_file_offset) const;
  // Bytes the block reference takes as a binary directory entry.
  uint32_t entry_size() const { return binary_size(true) + 5; }
  // The format's text name, or null for a code without one.
  const char* format_name() const;

  ZT_Result read(ZT_Opcode& opcode, ZT_File& file) override { return read_fields(opcode, file, false); }
  // Consumes the whole opcode as read does, without recording it in the directory or the
  // target rendition.
  ZT_Result skip_operands(ZT_Opcode& opcode, ZT_File& file) override;
  // Not_Supported for target versions from 600 on; else write_fields as a stream opcode.
  ZT_Result write(ZT_File& file) override;
  // The one writer. A stream opcode (neither flag) records its position, sets the previous
  // directory entry's size and joins the directory; a directory entry carries its file offset;
  // a rewrite (close-time patching) writes the same bytes with the final size. Written
  // uncompressed; nothing is written for a format without a text name in a text stream, or for
  // a non-finite real.
  ZT_Result write_fields(ZT_File& file, bool as_directory_entry, bool rewrite);
  // The one reader, resumable; nested members are read through their own classes.
  ZT_Result read_fields(ZT_Opcode& opcode, ZT_File& file, bool as_directory_entry);
  bool same_value(const ZT_BlockRef& other) const;
  // True when a text form named no known format: the opcode was passed over, nothing was read.
  bool passed_over() const { return m_read_stage == passed_over_stage; }
  // The block reference becomes the current rendition's (not one that was passed over).
  static ZT_Result default_action(ZT_BlockRef& blockref, ZT_File& file);

  int32_t format = Null;
  uint32_t file_offset = 0;
  uint32_t block_size = 0;
  ZT_Guid guid_2;
  ZT_FileTime time_3;
  ZT_FileTime time_4;
  ZT_Encryption encryption_5;
  bool flag_6 = false;
  bool flag_7 = false;
  ZT_Block_Meaning meaning_8;
  ZT_Guid guid_9;
  ZT_Guid guid_10;
  int32_t int_11 = 0;
  ZT_FileTime time_12;
  ZT_Guid guid_13;
  ZT_FileTime time_14;
  bool flag_15 = false;
  ZT_FileTime time_16;
  ZT_Guid guid_17;
  ZT_FileTime time_18;
  ZT_Guid guid_19;
  ZT_FileTime time_20;
  int32_t int_21 = 0;
  bool flag_22 = false;
  bool flag_23 = false;
  bool flag_24 = false;
  double real_25 = 0;
  ZT_Orientation orientation_26;
  int16_t short_27 = 0;
  ZT_Alignment alignment_28;
  double reals_29[2] = {0, 0};
  int16_t short_30 = 0;
  double reals_31[2] = {0, 0};
  ZT_Logical_Point points_32[2];
  ZT_Password password_33;
  int32_t ints_34[3] = {0, 0, 0};
  ZT_Matrix matrix_35;

private:
  enum class Kind;
  struct Field;
  Field field(int n);
  Field field(int n) const;
  // Copies field n from `other` (both carry it).
  void copy_field(int n, const ZT_BlockRef& other);
  ZT_Result write_field(ZT_File& file, int n);
  ZT_Result read_field(ZT_Opcode& opcode, ZT_File& file, int n, bool binary);
  ZT_Result read_body(ZT_Opcode& opcode, ZT_File& file, bool as_directory_entry);

  static constexpr int32_t passed_over_stage = -2;
  int32_t m_read_stage = 0;   // the next field (0..35), field_count for the end, -1 the name
  int32_t m_value_stage = 0;  // inside a field: the value, blank or nested part next
  bool m_started = false;
  std::unique_ptr<ZT_Opcode> m_nested;
  std::unique_ptr<ZT_Object> m_member;  // the nested member being read
  std::unique_ptr<ZT_Matrix_IO> m_matrix_reader;
};
