// ZT_Directory: the table of contents of a multi-block stream (target versions 55 to 599), a
// copy of every block reference with its offset and size, followed by the directory's own
// offset. ZT_File::close writes it as the last opcode before the end marker, so a reader in
// Read_Through_Directory mode finds it from the tail of the stream; the file's own directory collects every
// block reference written or read.
#pragma once

#include <cstdint>
#include <memory>

#include "core/zt_block_ref.h"
#include "core/zt_object.h"
#include "core/zt_opcode.h"

class ZT_Directory : public ZT_Object_Of<ZT_Directory, ZT_Id::ZT_Directory, ZT_Object::Structure>,
                     public ZT_Item_List {
public:
  // The most entries a directory read from a stream may announce.
  static constexpr int32_t max_entries = 1 << 20;

  ZT_Directory() = default;
  // Empties this directory, then takes the other's offset and a copy of each entry in order.
  // A copy that fails is thrown as a ZT_Result::Out_Of_Memory (the entries copied so far stay).
  ZT_Directory& operator=(const ZT_Directory& other);

  // Appends a copy at the tail; Out_Of_Memory when it cannot be made.
  ZT_Result add_block_ref(const ZT_BlockRef& blockref);
  // Deletes every entry and clears the offset.
  void clear();
  // Rewrites each entry's block reference in place at its offset with its final size (the
  // file's close, after the end marker), returning to the end of the stream after each. Every
  // field has a fixed width, so the rewrite covers exactly the bytes first written.
  ZT_Result patch_block_refs(ZT_File& file);

  // Not_Supported from target version 600 on. Records the offset, gives the last entry of the
  // file's directory its size, then "(Directory count entries offset)" or "{" size 0x0160 count
  // entries offset "}"; written uncompressed.
  ZT_Result write(ZT_File& file) override;
  // Resumable, also inside the entry list; the entries join this directory.
  ZT_Result read(ZT_Opcode& opcode, ZT_File& file) override;
  // Consumes the whole opcode and keeps nothing.
  ZT_Result skip_operands(ZT_Opcode& opcode, ZT_File& file) override;
  // The file's directory becomes a copy of the one read.
  static ZT_Result default_action(ZT_Directory& directory, ZT_File& file);

  uint32_t offset = 0;

private:
  ZT_Result read_entries(ZT_Opcode& opcode, ZT_File& file, bool keep);

  int32_t m_read_stage = 0;
  int32_t m_count = 0;
  int32_t m_index = 0;
  std::unique_ptr<ZT_Opcode> m_nested;
  std::unique_ptr<ZT_BlockRef> m_entry;
};
