// Unrecognised opcodes: the capture of their bytes as they are read, and writing them back.
#include "opcodes/zt_unknown.h"

#include "core/zt_file.h"
#include "core/zt_numbers.h"

// read_complete is set only once skip_operands returns Ok, so an opcode still waiting for bytes
// stays unread and the call can be repeated.
ZT_Result ZT_Unknown::read(ZT_Opcode& opcode, ZT_File& file) {
  ZT_TRY(skip_operands(opcode, file));
  read_complete = true;
  return ZT_Result::Ok;
}

ZT_Result ZT_Unknown::skip_operands(ZT_Opcode& opcode, ZT_File& file) {
  // Only a new opcode resets the buffer and flags. A resumed call enters with a later stage and
  // must keep the bytes gathered so far.
  if (m_stage == 0) {
    m_bytes.clear();
    m_in_quote = m_escape = false;
    if (opcode.form() == ZT_Opcode::Extended_ASCII) {
      ZT_TRY(m_bytes.append(opcode.token_size(), opcode.token()));
      m_stage = 1;
    } else if (opcode.form() == ZT_Opcode::Extended_Binary) {
      const int32_t size = opcode.binary_size();
      if (size == 0) return ZT_Result::Unsupported_Format;
      // The size counts what follows it, at least the two code bytes. The brace and the four size
      // bytes are kept as well, hence the 5.
      if (size < 2 || size > max_bytes - 5) return ZT_Result::Corrupt_Data;
      ZT_TRY(m_bytes.append(7, opcode.token()));
      // The 7 token bytes include the two code bytes that the size counts. With size 20, 18 bytes
      // are still to come, the closing brace among them.
      ZT_TRY(m_bytes.expect(size - 2));
      m_stage = 3;
    } else {
      return ZT_Result::Wrong_Opcode_Form;
    }
  }
  uint8_t byte = 0;
  for (;;) {
    switch (m_stage) {
      case 1:
        // The same bytes the file's skip to the closing parenthesis passes over.
        ZT_TRY(file.read(1, &byte));
        ZT_TRY(m_bytes.append(1, &byte));
        // The byte after a backslash is kept but not interpreted, so an escaped quote or
        // parenthesis changes neither the quote state nor the depth.
        if (m_escape) {
          m_escape = false;
        } else if (byte == '\'') {
          m_in_quote = !m_in_quote;
        } else if (!m_in_quote && byte == '(') {
          file.change_parenthesis_depth(1);
        } else if (!m_in_quote && byte == ')') {
          file.change_parenthesis_depth(-1);
          if (file.parenthesis_depth() <= opcode.nesting_level()) {
            m_stage = 0;
            return ZT_Result::Ok;
          }
        } else if (byte == '\\') {
          m_escape = true;
        } else if (!m_in_quote && byte == '{') {
          uint8_t raw[4];
          ZT_Result r = file.read(4, raw);
          if (r != ZT_Result::Ok) {
            // The brace is read again with its size on the next call.
            ZT_TRY(m_bytes.drop_last());
            ZT_TRY(file.unread(byte));
            return r;
          }
          const int32_t size = zt_get_i32(raw);
          if (size <= 0) return ZT_Result::Corrupt_Data;
          ZT_TRY(m_bytes.append(4, raw));
          // The block is taken by count, not scanned, because its bytes may happen to equal quotes
          // or parentheses.
          ZT_TRY(m_bytes.expect(size));
          m_stage = 2;
        }
        break;
      case 2:
        ZT_TRY(m_bytes.read(file));
        m_stage = 1;
        break;
      case 3:
        ZT_TRY(m_bytes.read(file));
        m_stage = 0;
        return ZT_Result::Ok;
      default:
        return ZT_Result::Internal_Error;
    }
  }
}

ZT_Result ZT_Unknown::write(ZT_File& file) {
  ZT_TRY(file.dump_pending_drawable());
  ZT_Uncompressed_Section uncompressed(file);
  return m_bytes.count() > 0 ? file.write(m_bytes.count(), m_bytes.bytes()) : ZT_Result(ZT_Result::Ok);
}
