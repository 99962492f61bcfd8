// The directory of block references: writing it with the final sizes, and reading it (entry by
// entry, resumably) in both stream forms.
#include "core/zt_directory.h"

#include <new>

#include "core/zt_file.h"
#include "core/zt_nested_opcode.h"
#include "core/zt_numbers.h"

// Keeps a list of block references, writes it out with its own offset, and reads it back. On the
// way out, write fixes the offset and the last block's size before it emits the entries, and
// patch_block_refs later goes back to rewrite each reference where it stands in the stream. On the
// way in, read and skip_operands share one staged reader whose progress lives in the members, and
// default_action then copies the result into the file's directory through this operator.
ZT_Directory& ZT_Directory::operator=(const ZT_Directory& other) {
  // Without this test a self-assignment would delete the very entries it is about to copy.
  if (this == &other) return *this;
  remove_all();
  offset = other.offset;
  for (const ZT_Item* item = other.head; item; item = item->next) {
    ZT_Result r = add_block_ref(*static_cast<const ZT_BlockRef*>(item));
    // An assignment has no result to return, so the failure is thrown; default_action turns it
    // back into a return value.
    if (r != ZT_Result::Ok) throw r;
  }
  return *this;
}

ZT_Result ZT_Directory::add_block_ref(const ZT_BlockRef& blockref) {
  auto* copy = new (std::nothrow) ZT_BlockRef(blockref);
  if (!copy) return ZT_Result::Out_Of_Memory;
  add_item(copy);
  return ZT_Result::Ok;
}

void ZT_Directory::clear() {
  remove_all();
  offset = 0;
}

ZT_Result ZT_Directory::patch_block_refs(ZT_File& file) {
  for (ZT_Item* item = head; item; item = item->next) {
    auto* blockref = static_cast<ZT_BlockRef*>(item);
    // The -1 shows up a callback that reports success without giving a position.
    int32_t position = -1;
    ZT_TRY(file.tell_callback()(file, position));
    if (position == -1) return ZT_Result::Internal_Error;
    // The seek is relative to the current position: with the stream at 5000 and a reference at
    // 200, the distance is -4800.
    const int32_t distance = static_cast<int32_t>(blockref->file_offset) - position;
    int32_t moved = 0;
    ZT_TRY(file.seek_callback()(file, distance, moved));
    if (moved != distance) return ZT_Result::Internal_Error;
    ZT_TRY(blockref->write_fields(file, false, true));
    // Buffered bytes must go out while the stream still stands at the reference; after the
    // end-seek they would land elsewhere.
    ZT_TRY(file.flush_output());
    ZT_TRY(file.end_seek_callback()(file));
  }
  return ZT_Result::Ok;
}

ZT_Result ZT_Directory::write(ZT_File& file) {
  if (file.target_version() >= 600) return ZT_Result::Not_Supported;
  const int32_t entries = count();
  // Anything still pending goes out before the position is taken, so that the offset recorded
  // below is the directory's own.
  ZT_TRY(file.dump_pending_drawable());
  const bool binary = file.heuristics().allow_binary_data;
  ZT_Uncompressed_Section uncompressed(file);

  int32_t position = -1;
  if (binary) {
    ZT_TRY(file.write_byte('{'));
    ZT_TRY(file.tell_output(position));
    if (position < 1) return ZT_Result::Internal_Error;
    // The position is taken just after the brace, so one byte is taken off: 501 gives offset 500.
    offset = static_cast<uint32_t>(position - 1);
  } else {
    ZT_TRY(file.write_line_start());
    ZT_TRY(file.tell_output(position));
    if (position < 2 + file.indentation_level()) return ZT_Result::Internal_Error;
    // Steps back over the indentation and two more bytes: position 120 with indentation 4 gives
    // 114. The test above keeps the unsigned offset from wrapping.
    offset = static_cast<uint32_t>(position - 2 - file.indentation_level());
  }
  if (binary) {
    // Counts what follows the size field: code 2, count 4, offset 4 and closing brace 1, plus the
    // entries. Two entries of 40 bytes give 91.
    uint32_t size = 11;
    for (const ZT_Item* item = head; item; item = item->next)
      size += static_cast<const ZT_BlockRef*>(item)->entry_size();
    ZT_TRY(file.write_int32(static_cast<int32_t>(size)));
    ZT_TRY(file.write_uint16(0x0160));
    ZT_TRY(file.write_int32(entries));
  } else {
    ZT_TRY(file.write_text("(Directory "));
    ZT_TRY(file.write_padded_ascii_int(entries));
    ZT_TRY(file.write_text(" "));
  }
  ZT_Directory& own = file.directory();
  if (entries > 0 && own.head) {
    if (!own.tail) return ZT_Result::Internal_Error;
    auto* last = static_cast<ZT_BlockRef*>(own.tail);
    // The last block ends where the directory begins: a block at 300 and a directory at 1000 give
    // 700. This must precede the loop below, which writes the sizes when this is the file's own
    // directory.
    last->block_size = offset - last->file_offset;
  }
  for (ZT_Item* item = head; item; item = item->next) {
    ZT_TRY(static_cast<ZT_BlockRef*>(item)->write_fields(file, true, false));
    if (!binary && item->next) ZT_TRY(file.write_text(" "));
  }
  if (binary) {
    ZT_TRY(file.write_int32(static_cast<int32_t>(offset)));
    return file.write_byte('}');
  }
  char text[16];
  // Eleven digits hold any 32-bit value, so the width is fixed; with the blank, the parenthesis
  // and the terminator it takes 14 of the 16 bytes.
  zt_sprintf(text, sizeof text, " %011u)", offset);
  return file.write_text(text);
}

ZT_Result ZT_Directory::read_entries(ZT_Opcode& opcode, ZT_File& file, bool keep) {
  const bool binary = opcode.form() == ZT_Opcode::Extended_Binary;
  if (!binary && opcode.form() != ZT_Opcode::Extended_ASCII) return ZT_Result::Wrong_Opcode_Form;
  uint8_t raw[4];
  // A step that fails returns with the stage unchanged, so the next call enters again at that step
  // instead of at the start.
  switch (m_read_stage) {
    case 0:
      m_index = 0;
      m_read_stage = 1;
      [[fallthrough]];
    case 1:
      // Every entry takes at least 8 bytes of a binary opcode.
      ZT_TRY(zt_read_list_count(file, binary, binary ? opcode.binary_size() / 8 : max_entries, m_count));
      if (binary && m_count < 0) return ZT_Result::Corrupt_Data;
      m_read_stage = 2;
      [[fallthrough]];
    case 2:
      while (m_index < m_count) {
        // The two pointers tell how far the current entry has come: neither set means a new entry,
        // m_nested alone means its opcode is still being read, and both mean its fields are.
        if (!m_nested) {
          m_nested.reset(new (std::nothrow) ZT_Opcode());
          if (!m_nested) return ZT_Result::Out_Of_Memory;
          m_entry.reset();
        }
        if (!m_entry) {
          ZT_TRY(m_nested->read_opcode(file, false));
          int32_t format = ZT_BlockRef::Null;
          if (m_nested->form() == ZT_Opcode::Extended_Binary && binary) {
            format = m_nested->binary_code();
            if (format < ZT_BlockRef::Graphics_Hdr || format > ZT_BlockRef::Unnamed)
              return ZT_Result::Corrupt_Data;
          } else if (binary || m_nested->form() != ZT_Opcode::Extended_ASCII || !m_nested->is("(BlockRef")) {
            return ZT_Result::Corrupt_Data;
          }
          m_entry.reset(new (std::nothrow) ZT_BlockRef(format));
          if (!m_entry) return ZT_Result::Out_Of_Memory;
        }
        ZT_TRY(m_entry->read_fields(*m_nested, file, true));
        if (m_entry->passed_over()) return ZT_Result::Corrupt_Data;  // a text entry of no known format
        if (keep) ZT_TRY(add_block_ref(*m_entry));
        // Both are released before the index moves on, so the next round starts with a fresh
        // opcode and entry.
        m_entry.reset();
        m_nested.reset();
        ++m_index;
      }
      m_read_stage = 3;
      [[fallthrough]];
    case 3:
      if (binary) {
        ZT_TRY(file.read(4, raw));
        // The four bytes are consumed in either case; a skip leaves the offset as it was.
        if (keep) offset = zt_get_u32(raw);
      } else {
        uint32_t value = 0;
        ZT_TRY(file.read_ascii_uint32(value));
        if (keep) offset = value;
      }
      m_read_stage = 4;
      [[fallthrough]];
    case 4:
      ZT_TRY(opcode.read_closing(file));
      m_read_stage = 0;
      read_complete = true;
      return ZT_Result::Ok;
    default:
      return ZT_Result::Internal_Error;
  }
}

ZT_Result ZT_Directory::read(ZT_Opcode& opcode, ZT_File& file) {
  return read_entries(opcode, file, true);
}

ZT_Result ZT_Directory::skip_operands(ZT_Opcode& opcode, ZT_File& file) {
  return read_entries(opcode, file, false);
}

ZT_Result ZT_Directory::default_action(ZT_Directory& directory, ZT_File& file) {
  try {
    file.directory() = directory;
  } catch (const ZT_Result& failure) {
    return failure;
  }
  return ZT_Result::Ok;
}
