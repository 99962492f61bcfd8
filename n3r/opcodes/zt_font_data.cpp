// Font extension, code page, embedded font and trusted font list: text opcodes (written as text
// into binary streams too) and the embedded font's extended binary form.
#include "opcodes/zt_font_data.h"

#include <cstring>
#include <new>

#include "core/zt_file.h"
#include "core/zt_numbers.h"

ZT_Result zt_skip_whitespace(ZT_File& file) {
  for (;;) {
    uint8_t byte = 0;
    ZT_TRY(file.read(1, &byte));
    if (byte != 0 && byte != 9 && byte != 10 && byte != 13 && byte != 32) return file.unread(byte);
  }
}

namespace {

// The line start of text streams only.
ZT_Result text_line_start(ZT_File& file) {
  if (file.heuristics().allow_binary_data) return ZT_Result::Ok;
  return file.write_line_start();
}

// A string that is neither Ascii nor Unicode still goes out as an empty pair of quotes, because
// ZT_Font_Extension::read expects two string operands; leaving one out would shift the other into
// its place.
ZT_Result write_forced_quotes(ZT_File& file, const ZT_String& s) {
  if (s.encoding() == ZT_String::Ascii) return file.write_quoted_string(s.ascii(), true);
  if (s.encoding() == ZT_String::Unicode) return file.write_unicode_string(s.unicode());
  return file.write_text("''");
}

// Turns the ZT_Result of a string assignment into an exception, for constructors and assignment
// operators, which have no result to return. Callers inside read, sync and default_action catch it
// and hand it back as a plain result.
void copy_string(ZT_String& to, const ZT_String& from) {
  const ZT_Result r = (to = from);
  if (r != ZT_Result::Ok) throw r;
}

}  // namespace

// ---- font extension ----

ZT_Font_Extension::ZT_Font_Extension(const ZT_Font_Extension& other) : ZT_Object_Of(other) {
  *this = other;
}

// The read stage is not copied, so the target keeps its own reading position. If copying the first
// string throws, the second one has already been replaced.
ZT_Font_Extension& ZT_Font_Extension::operator=(const ZT_Font_Extension& other) {
  if (&other == this) return *this;
  copy_string(second_string, other.second_string);
  copy_string(first_string, other.first_string);
  return *this;
}

// The strings go out first, then second, the order in which read takes them; the space between
// them is consumed there by stage 2.
ZT_Result ZT_Font_Extension::write(ZT_File& file) {
  ZT_TRY(file.write_prologue());
  ZT_TRY(text_line_start(file));
  ZT_TRY(file.write_text("(FontExtension "));
  ZT_TRY(write_forced_quotes(file, first_string));
  ZT_TRY(file.write_text(" "));
  ZT_TRY(write_forced_quotes(file, second_string));
  return file.write_text(")");
}

// Resumable through m_read_stage: when a step returns early, the next call continues at that step
// and the operands before it are not read again.
ZT_Result ZT_Font_Extension::read(ZT_Opcode& opcode, ZT_File& file) {
  if (opcode.form() != ZT_Opcode::Extended_ASCII) return ZT_Result::Wrong_Opcode_Form;
  switch (m_read_stage) {
    ZT_STAGE(m_read_stage, 0, zt_skip_whitespace(file))
    ZT_STAGE(m_read_stage, 1, first_string.read(file))
    ZT_STAGE(m_read_stage, 2, zt_skip_whitespace(file))
    ZT_STAGE(m_read_stage, 3, second_string.read(file))
    ZT_STAGE(m_read_stage, 4, opcode.skip_to_closing_paren(file))
    default:
      break;
  }
  // Five finished stages leave the counter at 5. A different value here means that the counter
  // held no valid stage on entry.
  if (m_read_stage != 5) return ZT_Result::Internal_Error;
  // Back to 0 so that the same object can read another opcode from its start.
  m_read_stage = 0;
  read_complete = true;
  return ZT_Result::Ok;
}

bool ZT_Font_Extension::compare(const ZT_Attribute& other_attribute) const {
  // The id must be checked before the cast, since the argument may be another kind of attribute.
  if (other_attribute.object_id() != ZT_Id::ZT_Font_Extension) return false;
  const auto& o = static_cast<const ZT_Font_Extension&>(other_attribute);
  return first_string.equals(o.first_string, true) && second_string.equals(o.second_string, true);
}

ZT_Result ZT_Font_Extension::sync(ZT_File& file) {
  ZT_Font_Extension& current = file.rendition().font_extension();
  // An extension that the rendition already holds costs no bytes in the stream.
  if (compare(current)) return ZT_Result::Ok;
  // The assignment reports a failed string copy by throwing; it becomes a return value here, and
  // nothing is written in that case.
  try {
    current = *this;
  } catch (const ZT_Result& failure) {
    return failure;
  }
  return write(file);
}

ZT_Result ZT_Font_Extension::default_action(ZT_Font_Extension& extension, ZT_File& file) {
  try {
    file.rendition().font_extension() = extension;
  } catch (const ZT_Result& failure) {
    return failure;
  }
  return ZT_Result::Ok;
}

// ---- code page ----

ZT_Result ZT_Code_Page::write(ZT_File& file) {
  ZT_TRY(file.write_prologue());
  ZT_TRY(text_line_start(file));
  ZT_TRY(file.write_text("(CodePage "));
  ZT_TRY(file.write_ascii_int(number));
  return file.write_text(")");
}

// Three resumable stages: blanks, the number, then the rest up to the closing parenthesis. The
// number is stored as read, with no check that such a code page exists.
ZT_Result ZT_Code_Page::read(ZT_Opcode& opcode, ZT_File& file) {
  if (opcode.form() != ZT_Opcode::Extended_ASCII) return ZT_Result::Wrong_Opcode_Form;
  switch (read_stage) {
    ZT_STAGE(read_stage, 0, file.skip_blanks())
    ZT_STAGE(read_stage, 1, file.read_ascii_int32(number))
    ZT_STAGE(read_stage, 2, opcode.skip_to_closing_paren(file))
    default:
      break;
  }
  if (read_stage != 3) return ZT_Result::Internal_Error;
  read_stage = 0;
  read_complete = true;
  return ZT_Result::Ok;
}

// Passes over the operands without parsing them, so number keeps its old value although
// read_complete becomes true.
ZT_Result ZT_Code_Page::skip_operands(ZT_Opcode& opcode, ZT_File& file) {
  ZT_TRY(opcode.skip_to_closing_paren(file));
  read_complete = true;
  return ZT_Result::Ok;
}

bool ZT_Code_Page::compare(const ZT_Attribute& other) const {
  return other.object_id() == ZT_Id::ZT_Code_Page && number == static_cast<const ZT_Code_Page&>(other).number;
}

ZT_Result ZT_Code_Page::sync(ZT_File& file) {
  ZT_Code_Page& current = file.rendition().code_page();
  // With 1252 in both this object and the rendition nothing is written; a change to 1250 updates
  // the rendition and then writes "(CodePage 1250)".
  if (compare(current)) return ZT_Result::Ok;
  current.read_complete = read_complete;
  current.read_stage = read_stage;
  current.number = number;
  return write(file);
}

ZT_Result ZT_Code_Page::default_action(ZT_Code_Page& code_page, ZT_File& file) {
  ZT_Code_Page& current = file.rendition().code_page();
  current.read_complete = code_page.read_complete;
  current.read_stage = code_page.read_stage;
  current.number = code_page.number;
  return ZT_Result::Ok;
}

// ---- embedded font ----

ZT_Result ZT_Embedded_Font::write(ZT_File& file) {
  ZT_TRY(file.write_prologue());
  // Only the low byte of flags counts for this test: 0x100 is refused, 0x101 passes. The checks
  // stand before the opcode's first byte, so a refused object leaves no half-written opcode
  // behind.
  if ((flags & 0xFF) == 0 || first_selector < 1 || first_selector > 4 || second_selector < 1 ||
      second_selector > 3)
    return ZT_Result::Internal_Error;
  // A null pointer is accepted for a block of length 0; a block with a positive length needs its
  // bytes.
  for (const Block* b : {&first_block, &second_block, &data_block})
    if (b->length < 0 || (b->length > 0 && !b->bytes)) return ZT_Result::Internal_Error;
  if (file.heuristics().allow_binary_data)
    return file.write_extended_binary(0x013E, [&] { return write_operands(file); });
  ZT_TRY(file.write_geometry_line_start());
  ZT_TRY(file.write_text("(Embedded_Font "));
  ZT_TRY(file.write_ascii_int(static_cast<int32_t>(flags)));
  ZT_TRY(file.write_text(" "));
  ZT_TRY(file.write_ascii_int(first_selector));
  ZT_TRY(file.write_text(" "));
  ZT_TRY(file.write_ascii_int(second_selector));
  for (const Block* b : {&first_block, &second_block}) {
    ZT_TRY(file.write_text(" "));
    ZT_TRY(file.write_ascii_int(b->length));
    ZT_TRY(file.write_text(" "));
    ZT_TRY(file.write(b->length, b->bytes));
  }
  // Unlike the two blocks before it, the data block is a parenthesised group of its own, with its
  // length and then its bytes as hex.
  ZT_TRY(file.write_text(" ("));
  ZT_TRY(file.write_ascii_int(data_block.length));
  ZT_TRY(file.write_text(" "));
  ZT_TRY(file.write_hex(data_block.length, data_block.bytes));
  // The first parenthesis closes the data group, the second the opcode.
  return file.write_text("))");
}

// The order and widths must match the binary stages of read: 4 bytes of flags, two selector bytes,
// then a 4-byte length and the bytes for each of three blocks. That makes 18 bytes besides the
// block contents, a figure read relies on when it works out how much room the blocks have.
ZT_Result ZT_Embedded_Font::write_operands(ZT_File& file) {
  ZT_TRY(file.write_int32(static_cast<int32_t>(flags)));
  ZT_TRY(file.write_byte(first_selector));
  ZT_TRY(file.write_byte(second_selector));
  for (const Block* b : {&first_block, &second_block, &data_block}) {
    ZT_TRY(file.write_int32(b->length));
    ZT_TRY(file.write(b->length, b->bytes));
  }
  return ZT_Result::Ok;
}

// Gives a block a buffer owned by this object and records its length. The block must be one of the
// three members, because its address selects the owning slot. The contents are uninitialised until
// the caller reads into them.
ZT_Result ZT_Embedded_Font::allocate(Block& block, int32_t length, int32_t bound) {
  if (length < 0) return ZT_Result::Out_Of_Memory;
  // A length beyond what the opcode can hold is a damaged stream, not a request for memory.
  if (length > bound) return ZT_Result::Corrupt_Data;
  const int index = &block == &first_block ? 0 : &block == &second_block ? 1 : 2;
  // Frees the buffer this slot owned before, so pointers taken from an earlier read become
  // invalid. The extra byte means that a block of length 0 also gets real storage.
  m_owned[index].reset(new (std::nothrow) uint8_t[static_cast<size_t>(length) + 1]);
  if (!m_owned[index]) return ZT_Result::Out_Of_Memory;
  block.bytes = m_owned[index].get();
  block.length = length;
  return ZT_Result::Ok;
}

ZT_Result ZT_Embedded_Font::read(ZT_Opcode& opcode, ZT_File& file) {
  uint8_t raw[4];
  int32_t length = 0;
  if (opcode.form() == ZT_Opcode::Extended_Binary) {
    // Stages 0-9; the opcode's size (code and "}" included) bounds the three blocks.
    switch (m_read_stage) {
      case 0:
        ZT_TRY(file.read(4, raw));
        flags = zt_get_u32(raw);
        // The 21 bytes are the opcode's code (2), the flags (4), the selectors (2), the three
        // lengths (12) and the closing brace (1). A size of 121 therefore leaves 100 bytes to
        // share among the blocks.
        m_remaining = opcode.binary_size() - 21;
        m_read_stage = 1;
        [[fallthrough]];
      case 1:
        ZT_TRY(file.read(1, &first_selector));
        m_read_stage = 2;
        [[fallthrough]];
      case 2:
        ZT_TRY(file.read(1, &second_selector));
        m_read_stage = 3;
        [[fallthrough]];
      case 3:
      case 4:
      case 5:
      case 6:
      case 7:
      case 8:
        // Odd stages read a length and even ones the bytes: 3 and 4 serve the first block, 5 and 6
        // the second, 7 and 8 the data block. The local length does not survive an early return,
        // so the even stages use the one stored in the block.
        while (m_read_stage < 9) {
          Block& block = m_read_stage < 5 ? first_block : m_read_stage < 7 ? second_block : data_block;
          if (m_read_stage % 2 == 1) {
            ZT_TRY(file.read(4, raw));
            length = zt_get_i32(raw);
            // If the opcode's size is below 21, the bound is -1 and even a length of 0 is
            // Corrupt_Data.
            ZT_TRY(allocate(block, length, m_remaining < 0 ? -1 : m_remaining));
            // Each block shrinks the room for the next: with 100 bytes left, blocks of 60 and 30
            // leave 10, and a third length of 11 is refused.
            m_remaining -= length;
          } else {
            ZT_TRY(file.read(block.length, block.bytes));
          }
          ++m_read_stage;
        }
        [[fallthrough]];
      case 9:
        ZT_TRY(file.read(1, raw));
        // The stage is cleared before the brace is checked, so the object starts afresh even after
        // Corrupt_Data.
        m_read_stage = 0;
        if (raw[0] != '}') return ZT_Result::Corrupt_Data;
        read_complete = true;
        return ZT_Result::Ok;
      default:
        return ZT_Result::Internal_Error;
    }
  }
  if (opcode.form() != ZT_Opcode::Extended_ASCII) return ZT_Result::Wrong_Opcode_Form;
  // Each pass performs one stage and moves the counter on only after the stage succeeds, so a call
  // that ran out of bytes resumes at the same operand.
  for (;;) {
    switch (m_read_stage) {
      case 0:
        ZT_TRY(file.read_ascii_uint32(flags));
        m_read_stage = 1;
        break;
      case 1:
      case 2: {
        uint16_t selector = 0;
        ZT_TRY(file.read_ascii_uint16(selector));
        (m_read_stage == 1 ? first_selector : second_selector) = static_cast<uint8_t>(selector);
        ++m_read_stage;
        break;
      }
      case 3:
      case 6: {
        ZT_TRY(file.read_ascii_int32(length));
        // The text form declares no total size, so a fixed limit takes the place of the remaining
        // byte count used in the binary form.
        ZT_TRY(allocate(m_read_stage == 3 ? first_block : second_block, length, max_text_block));
        ++m_read_stage;
        break;
      }
      case 4:
      case 7:
      case 9:
        ZT_TRY(zt_skip_whitespace(file));
        ++m_read_stage;
        break;
      case 5:
        ZT_TRY(file.read(first_block.length, first_block.bytes));
        m_read_stage = 6;
        break;
      case 8:
        ZT_TRY(file.read(second_block.length, second_block.bytes));
        m_read_stage = 9;
        break;
      case 10:
        ZT_TRY(file.read(1, raw));
        if (raw[0] != '(') return ZT_Result::Corrupt_Data;
        // The parenthesis was read as a plain byte, so the file's depth has to be raised by hand.
        // Otherwise the skip in stage 13 would take the group's closing parenthesis for the
        // opcode's.
        file.change_parenthesis_depth(1);
        m_read_stage = 11;
        break;
      case 11:
        ZT_TRY(file.read_ascii_int32(length));
        ZT_TRY(allocate(data_block, length, max_text_block));
        m_read_stage = 12;
        break;
      case 12:
        ZT_TRY(file.read_hex(data_block.length, data_block.bytes));
        m_read_stage = 13;
        break;
      case 13:
        ZT_TRY(opcode.skip_to_closing_paren(file));
        m_read_stage = 0;
        read_complete = true;
        return ZT_Result::Ok;
      default:
        return ZT_Result::Internal_Error;
    }
  }
}

// ---- trusted font list ----

ZT_Trusted_Font_Item::ZT_Trusted_Font_Item(const ZT_String& font_name) {
  copy_string(name, font_name);
}

void ZT_Trusted_Font_List::add(const ZT_String& name) {
  // The unique_ptr owns the item until the list takes it over. The non-throwing new yields null
  // when memory runs out, which is turned into the same exception type that a failed name copy
  // throws.
  std::unique_ptr<ZT_Trusted_Font_Item> item(new (std::nothrow) ZT_Trusted_Font_Item(name));
  if (!item) throw ZT_Result(ZT_Result::Out_Of_Memory);
  add_item(item.release());
}

ZT_Result ZT_Trusted_Font_List::write(ZT_File& file) {
  ZT_TRY(file.write_prologue());
  ZT_TRY(text_line_start(file));
  ZT_TRY(file.write_text("(TrustedFontList "));
  for (ZT_Item* item = head; item; item = item->next) {
    // A name is also followed by a space below, so two names a and b come out as 'a', two spaces,
    // 'b' and one space before the closing parenthesis.
    if (item != head) ZT_TRY(file.write_text(" "));
    const ZT_String& name = static_cast<ZT_Trusted_Font_Item*>(item)->name;
    if (name.encoding() == ZT_String::Ascii)
      ZT_TRY(file.write_quoted_string(name.ascii(), true));
    else
      ZT_TRY(file.write_text("''"));
    ZT_TRY(file.write_text(" "));
  }
  return file.write_text(")");
}

// Cycles through three stages for each name: read it into m_name, add it to the list, then look at
// the next byte to see whether the list ends.
ZT_Result ZT_Trusted_Font_List::read(ZT_Opcode& opcode, ZT_File& file) {
  if (opcode.form() != ZT_Opcode::Extended_ASCII) return ZT_Result::Wrong_Opcode_Form;
  // A stage keeps a name that is read but not yet added, so a wait for bytes loses nothing.
  for (;;) {
    switch (m_read_stage) {
      case 0:
        ZT_TRY(file.read_string(m_name, 65536));
        m_read_stage = 1;
        break;
      case 1: {
        ZT_TRY(zt_skip_whitespace(file));
        ZT_String name;
        ZT_TRY(name.set_from_ascii(static_cast<int32_t>(std::strlen(m_name.get())), m_name.get()));
        try {
          add(name);
        } catch (const ZT_Result& failure) {
          return failure;
        }
        // Released only after the name is in the list; until then a repeated call at stage 1 still
        // finds it.
        m_name.reset();
        m_read_stage = 2;
        break;
      }
      case 2: {
        uint8_t byte = 0;
        ZT_TRY(file.read(1, &byte));
        if (byte == ')') {
          // The closing parenthesis was consumed as a plain byte, so the depth is lowered here
          // instead of by skip_to_closing_paren.
          file.change_parenthesis_depth(-1);
          m_read_stage = 0;
          read_complete = true;
          return ZT_Result::Ok;
        }
        // The byte belongs to the next name and must go back before stage 0 reads that name.
        ZT_TRY(file.unread(byte));
        m_read_stage = 0;
        break;
      }
      default:
        return ZT_Result::Internal_Error;
    }
  }
}
