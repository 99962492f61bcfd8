// GUID lists and signature data in both stream forms, read resumably.
#include "core/zt_guid_list.h"

#include <new>

#include "core/zt_file.h"
#include "core/zt_nested_opcode.h"
#include "core/zt_numbers.h"

namespace {

// Writes and reads GUID lists and signature data, the latter embedding a list through
// write_opcode() and the list's own read(). Both readers are stage machines: the stage and partial
// results live in members, so a call that returns early is repeated with the same opcode and
// continues at the unfinished step. The stage returns to 0 only after the closing "}" or ")" has
// been consumed. Sizes are computed before a binary opcode is started, since they precede the
// content in the stream.
ZT_Result expect_byte(ZT_File& file, uint8_t expected) {
  uint8_t byte = 0;
  ZT_TRY(file.read(1, &byte));
  return byte == expected ? ZT_Result::Ok : ZT_Result::Corrupt_Data;
}

}  // namespace

// ---- GUID list ----

void ZT_Guid_List::add_guid(const ZT_Guid& guid) {
  add_item(new (std::nothrow) ZT_Guid(guid));
}

ZT_Result ZT_Guid_List::write(ZT_File& file) {
  ZT_TRY(file.write_prologue());
  return write_opcode(file);
}

ZT_Result ZT_Guid_List::write_opcode(ZT_File& file) const {
  const int32_t n = count();
  if (file.heuristics().allow_binary_data) {
    if (binary_length() > INT32_MAX) return ZT_Result::Not_Supported;
    ZT_TRY(file.write_byte('{'));
    // The size field leaves out the "{" and its own four bytes: two GUIDs make 24 * 2 + 12 = 60
    // bytes, announced as 55. The reader's bound reverses this, (55 - 7) / 24 = 2, where 7 covers
    // the opcode number, the count and the "}".
    ZT_TRY(file.write_int32(static_cast<int32_t>(binary_length() - 5)));
    ZT_TRY(file.write_uint16(0x0168));
    ZT_TRY(file.write_int32(n));
  } else {
    ZT_TRY(file.write_geometry_line_start());
    ZT_TRY(file.write_text("(GuidList "));
    ZT_TRY(file.write_ascii_int(n));
    ZT_TRY(file.write_text(" "));
  }
  for (const ZT_Item* item = head; item; item = item->next) {
    // The cast relies on the list holding nothing but ZT_Guid items, which is what add_guid() puts
    // in.
    ZT_TRY(const_cast<ZT_Guid*>(static_cast<const ZT_Guid*>(item))->write(file));
    if (!file.heuristics().allow_binary_data) ZT_TRY(file.write_text(" "));
  }
  return file.write_text(file.heuristics().allow_binary_data ? "}" : ")");
}

ZT_Result ZT_Guid_List::read(ZT_Opcode& opcode, ZT_File& file) {
  const bool binary = opcode.form() == ZT_Opcode::Extended_Binary;
  if (!binary && opcode.form() != ZT_Opcode::Extended_ASCII) return ZT_Result::Wrong_Opcode_Form;
  switch (m_read_stage) {
    case 0:
      m_index = 0;
      m_read_stage = 1;
      [[fallthrough]];
    case 1:
      // Each GUID takes 24 bytes of a binary opcode.
      ZT_TRY(zt_read_list_count(file, binary, binary ? (opcode.binary_size() - 7) / 24 : max_guids, m_count));
      if (binary && m_count < 0) return ZT_Result::Internal_Error;
      m_read_stage = 2;
      [[fallthrough]];
    case 2:
      while (m_index < m_count) {
        // A GUID in progress means its nested opcode header is already consumed, so a resumed call
        // must go straight to the GUID's operands.
        if (!m_guid) {
          ZT_TRY(zt_read_nested_opcode(file, m_nested, "(Guid", 0x014A));
          m_guid.reset(new (std::nothrow) ZT_Guid());
          if (!m_guid) return ZT_Result::Out_Of_Memory;
        }
        ZT_TRY(m_guid->read(*m_nested, file));
        add_guid(*m_guid);
        // Releasing the GUID makes the next round read a new nested header; the index moves only
        // after the GUID is complete.
        m_guid.reset();
        ++m_index;
      }
      m_read_stage = 3;
      [[fallthrough]];
    case 3:
      ZT_TRY(binary ? expect_byte(file, '}') : opcode.skip_to_closing_paren(file));
      m_nested.reset();
      m_read_stage = 0;
      read_complete = true;
      return ZT_Result::Ok;
    default:
      return ZT_Result::Internal_Error;
  }
}

// ---- signature data ----

void ZT_SignData::set_data(int32_t size, const uint8_t* bytes) {
  // Drops a block left by an earlier read(). The new pointer is only borrowed, so the bytes must
  // stay valid for as long as they are used here; null bytes or a size below 1 give a data size of
  // 0.
  m_owned.reset();
  m_data = bytes;
  data_size = bytes && size > 0 ? size : 0;
}

ZT_Result ZT_SignData::write(ZT_File& file) {
  if (file.target_version() >= 600) return ZT_Result::Not_Supported;
  const bool with_guids = guids.head != nullptr;
  // 2730 GUIDs make 24 * 2730 + 12 = 65,532 bytes, which still fits 16 bits; one more would need
  // 65,556. The test precedes the choice of form, so text output is limited too.
  if (with_guids && guids.count() > max_binary_guids) return ZT_Result::Not_Supported;
  ZT_TRY(file.write_prologue());
  const int32_t size = m_data ? data_size : 0;
  if (file.heuristics().allow_binary_data) {
    // The 8 bytes are the opcode number (2), the flag (1), the data size (4) and the "}" (1). With
    // 100 data bytes and two GUIDs the total is 100 + 8 + 60 = 168.
    const int64_t total = int64_t{size} + 8 + (with_guids ? guids.binary_length() : 0);
    if (total > INT32_MAX) return ZT_Result::Not_Supported;
    ZT_TRY(file.write_byte('{'));
    ZT_TRY(file.write_int32(static_cast<int32_t>(total)));
    ZT_TRY(file.write_uint16(0x0166));
    ZT_TRY(file.write_text(with_guids ? "1" : "0"));
    if (with_guids) ZT_TRY(guids.write_opcode(file));
    ZT_TRY(file.write_int32(size));
    if (size > 0) ZT_TRY(file.write(size, m_data));
    return file.write_byte('}');
  }
  ZT_TRY(file.write_line_start());
  ZT_TRY(file.write_text("(SignData "));
  ZT_TRY(file.write_text(with_guids ? "1" : "0"));
  if (with_guids) ZT_TRY(guids.write_opcode(file));
  ZT_TRY(file.write_text(" "));
  ZT_TRY(file.write_ascii_int(size));
  ZT_TRY(file.write_text(" "));
  if (size > 0) ZT_TRY(file.write_hex(size, m_data));
  return file.write_text(" )");
}

ZT_Result ZT_SignData::read(ZT_Opcode& opcode, ZT_File& file) {
  const bool binary = opcode.form() == ZT_Opcode::Extended_Binary;
  if (!binary && opcode.form() != ZT_Opcode::Extended_ASCII) return ZT_Result::Wrong_Opcode_Form;
  if (m_read_stage < 0 || m_read_stage > 5) return ZT_Result::Internal_Error;
  uint8_t raw[4];
  if (m_read_stage == 0) m_read_stage = 1;
  if (m_read_stage == 1) {
    bool with_guids = false;
    if (binary) {
      ZT_TRY(file.read(1, raw));
      // The binary flag is a character, not a number, to match what write() emits; a byte other
      // than "0" announces a list.
      with_guids = raw[0] != '0';
    } else {
      int32_t flag = 0;
      ZT_TRY(file.read_ascii_int32(flag));
      with_guids = flag != 0;
    }
    m_read_stage = with_guids ? 2 : 3;
  }
  if (m_read_stage == 2) {
    // Remembers that the list's header is consumed, so that a resumption inside guids.read() does
    // not take list content for another header.
    if (!m_list_opcode_read) {
      ZT_TRY(zt_read_nested_opcode(file, m_nested, "(GuidList", 0x0168));
      m_list_opcode_read = true;
    }
    ZT_TRY(guids.read(*m_nested, file));
    m_list_opcode_read = false;
    m_nested.reset();
    m_read_stage = 3;
  }
  if (m_read_stage == 3) {
    if (binary) {
      ZT_TRY(file.read(4, raw));
      data_size = zt_get_i32(raw);
      // The block lies inside the opcode, so a larger size is refused before memory is allocated
      // for it.
      if (data_size < 0 || data_size > opcode.binary_size()) return ZT_Result::Corrupt_Data;
    } else {
      ZT_TRY(file.read_ascii_int32(data_size));
      if (data_size < 0 || data_size > max_text_data_size) return ZT_Result::Corrupt_Data;
    }
    // The reader fills a buffer of its own: a caller's may be smaller than announced.
    m_owned.reset();
    m_data = nullptr;
    if (data_size > 0) {
      m_owned.reset(new (std::nothrow) uint8_t[static_cast<size_t>(data_size)]);
      if (!m_owned) return ZT_Result::Out_Of_Memory;
      m_data = m_owned.get();
    }
    m_read_stage = 4;
  }
  if (m_read_stage == 4) {
    if (data_size > 0)
      ZT_TRY(binary ? file.read(data_size, m_owned.get()) : file.read_hex(data_size, m_owned.get()));
    // From here a repeated call waits only for the closing character and leaves the data
    // untouched.
    m_read_stage = 5;
  }
  ZT_TRY(binary ? expect_byte(file, '}') : opcode.skip_to_closing_paren(file));
  m_read_stage = 0;
  read_complete = true;
  return ZT_Result::Ok;
}
