// GUID lists and signature data: structure opcodes that carry an ordered list of GUIDs (each a
// complete nested GUID opcode) and, for signature data, a block of opaque bytes after an
// optional GUID list. The toolkit writes, reads and copies both but never interprets them.
#pragma once

#include <cstdint>
#include <memory>

#include "core/zt_block_descriptors.h"
#include "core/zt_object.h"
#include "core/zt_opcode.h"

class ZT_Guid_List : public ZT_Object_Of<ZT_Guid_List, ZT_Id::ZT_Guid_List, ZT_Object::Structure>,
                     public ZT_Item_List {
public:
  // The most GUIDs a list read from a stream may announce.
  static constexpr int32_t max_guids = 1 << 20;

  ZT_Guid_List() = default;
  // Appends a GUID holding a copy of the 16 bytes; nothing is added when memory runs out.
  void add_guid(const ZT_Guid& guid);

  // The structure prologue, then "(GuidList count guid ... )" or "{" size 0x0168 count guids "}".
  ZT_Result write(ZT_File& file) override;
  // Resumable, also inside the list.
  ZT_Result read(ZT_Opcode& opcode, ZT_File& file) override;
  ZT_Result skip_operands(ZT_Opcode& opcode, ZT_File& file) override { return read(opcode, file); }
  static ZT_Result default_action(ZT_Guid_List&, ZT_File&) { return ZT_Result::Ok; }

  // The opcode without the prologue (signature data writes its list so).
  ZT_Result write_opcode(ZT_File& file) const;
  // Bytes of the binary opcode.
  int64_t binary_length() const { return 24 * int64_t{count()} + 12; }

private:
  int32_t m_read_stage = 0;
  int32_t m_count = 0;
  int32_t m_index = 0;
  std::unique_ptr<ZT_Opcode> m_nested;
  std::unique_ptr<ZT_Guid> m_guid;
};

class ZT_SignData : public ZT_Object_Of<ZT_SignData, ZT_Id::ZT_SignData, ZT_Object::Structure> {
public:
  // The most GUIDs the binary form can carry: its size counts the list in 16 bits.
  static constexpr int32_t max_binary_guids = 2730;
  // The largest data block a text stream may announce; a binary block is bounded by its opcode.
  static constexpr int32_t max_text_data_size = 64 * 1024 * 1024;

  // Not_Supported from target version 600 on, and for more GUIDs than the binary form holds.
  // "(SignData 0|1<list> size hex )" or "{" size 0x0166 "0"|"1"<list> size data "}".
  ZT_Result write(ZT_File& file) override;
  // Resumable; Corrupt_Data for a negative or oversized data size or a missing "}".
  ZT_Result read(ZT_Opcode& opcode, ZT_File& file) override;
  ZT_Result skip_operands(ZT_Opcode& opcode, ZT_File& file) override { return read(opcode, file); }
  static ZT_Result default_action(ZT_SignData&, ZT_File&) { return ZT_Result::Ok; }

  // Points the data at the caller's bytes, which the caller keeps owning.
  void set_data(int32_t size, const uint8_t* bytes);
  const uint8_t* data() const { return m_data; }
  bool owns_data() const { return m_owned != nullptr; }

  ZT_Guid_List guids;
  int32_t data_size = 0;

private:
  const uint8_t* m_data = nullptr;
  std::unique_ptr<uint8_t[]> m_owned;
  int32_t m_read_stage = 0;
  bool m_list_opcode_read = false;
  std::unique_ptr<ZT_Opcode> m_nested;
};
