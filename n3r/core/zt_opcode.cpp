// The opcode reader: the stream header first, then single bytes, "(Name" tokens, "{" size code
// binary opcodes and, for option readers, bare words and ")". Resumable by stage.
#include "core/zt_opcode.h"

#include <cstring>

#include "core/zt_file.h"
#include "core/zt_numbers.h"

namespace {

// Zero counts as a blank, as it does in is_single_byte.
bool is_blank(uint8_t c) {
  return c == 0 || c == 9 || c == 10 || c == 13 || c == 32;
}

}  // namespace

ZT_Result ZT_Opcode::skip_to_closing_paren(ZT_File& file) {
  return file.skip_to_closing_paren(m_nesting_level);
}

ZT_Result ZT_Opcode::read_closing(ZT_File& file) {
  // The binary form closes with one brace and leaves the parenthesis depth alone; the text form
  // may still have operands or nested parentheses to pass over.
  if (m_form != Extended_Binary) return skip_to_closing_paren(file);
  uint8_t brace = 0;
  ZT_TRY(file.read(1, &brace));
  return brace == '}' ? ZT_Result(ZT_Result::Ok) : ZT_Result(ZT_Result::Corrupt_Data);
}

int32_t ZT_Opcode::binary_size() const {
  // Byte 0 of the token is the "{", bytes 1 to 4 hold the size and bytes 5 and 6 the code.
  return zt_get_i32(m_token + 1);
}

uint16_t ZT_Opcode::binary_code() const {
  return zt_get_u16(m_token + 5);
}

bool ZT_Opcode::is(const char* name) const {
  // The token of an extended ASCII opcode keeps its parenthesis, so "(Name" matches and "Name"
  // does not.
  return std::strcmp(text(), name) == 0;
}

ZT_Result ZT_Opcode::read_opcode(ZT_File& file, bool sub_option_mode) {
  if (!file.header_seen()) {
    // Until the header is accepted header_seen stays false, so a call that stopped here starts
    // with the header again.
    ZT_TRY(file.read(6, m_token));
    m_token_size = 6;
    m_token[6] = 0;
    const bool n3r = std::memcmp(m_token, "(N3R V", 6) == 0;
    if (!n3r && std::memcmp(m_token, "(TVQ V", 6) != 0) return ZT_Result::Not_A_Stream;
    if (n3r) file.heuristics().n3r_header = true;
    m_form = Extended_ASCII;
    file.change_parenthesis_depth(1);
    m_stage = 1;
    file.set_header_seen(true);
    return ZT_Result::Ok;
  }
  uint8_t byte = 0;
  // The common case, a single-byte opcode held in the read-ahead with no blank before it, is
  // taken in place.
  if (between_tokens() && !sub_option_mode && file.next_held(byte) && is_single_byte(byte)) {
    file.take_held();
    take_single_byte(byte, file.parenthesis_depth());
    return ZT_Result::Ok;
  }
  switch (m_stage) {
    case 0:
    case 1:
      m_stage = 2;
      // The level is taken before a "(" raises the depth. An opcode met at depth 1 keeps level 1
      // while its operands lie at depth 2, so skipping to its closing parenthesis ends back at 1.
      // Resuming at a later stage must not take it again.
      m_nesting_level = file.parenthesis_depth();
      [[fallthrough]];
    case 2:
      ZT_TRY(file.skip_blanks());
      m_stage = 3;
      [[fallthrough]];
    case 3:
      ZT_TRY(file.read(1, &byte));
      m_token[0] = byte;
      m_token[1] = 0;
      m_token_size = 1;
      if (byte == '(') {
        m_form = Extended_ASCII;
        file.change_parenthesis_depth(1);
      } else if (byte == ')') {
        if (!sub_option_mode) return ZT_Result::Corrupt_Data;
        m_form = Close_Paren;
        // The ")" belongs to the owning opcode, whose closing step still has to read it, so it is
        // put back and the token left empty.
        ZT_TRY(file.unread(byte));
        m_token_size = 0;
        m_token[0] = 0;
        m_stage = 1;
        return ZT_Result::Ok;
      } else if (byte == '{') {
        m_form = Extended_Binary;
      } else if (!sub_option_mode) {
        m_form = Single_Byte;
        m_stage = 1;
        return ZT_Result::Ok;
      } else {
        m_form = Bare_Word;
      }
      m_stage = 4;
      [[fallthrough]];
    case 4:
      if (m_form == Extended_Binary) {
        // The size and code are raw bytes that may look like blanks or parentheses, so they are
        // taken by count.
        ZT_TRY(file.read(6, m_token + 1));
        m_token[7] = 0;
        m_stage = 1;
        return ZT_Result::Ok;
      }
      for (;;) {
        ZT_TRY(file.read(1, &byte));
        // The range ends at "z", so a "{" or "}" directly after a name is Corrupt_Data and does
        // not end the token.
        if (byte >= 0x21 && byte <= 0x7A && byte != '(' && byte != ')') {
          // The buffer has one byte more than max_token_size, so the terminating zero fits behind
          // a token of 40 bytes; a 41st is refused.
          if (m_token_size >= max_token_size) return ZT_Result::Corrupt_Data;
          m_token[m_token_size++] = byte;
          m_token[m_token_size] = 0;
          continue;
        }
        if (!is_blank(byte) && byte != '(' && byte != ')') return ZT_Result::Corrupt_Data;
        m_token[m_token_size] = 0;
        // The byte that ended the name may be a parenthesis that opens or closes an operand, so
        // the next reader must see it.
        ZT_TRY(file.unread(byte));
        m_stage = 1;
        return ZT_Result::Ok;
      }
    default:
      return ZT_Result::Ok;
  }
}

void ZT_File_Stats::count(int kind) {
  // The distance from the previous opcode's start is credited to that opcode's kind: one at byte
  // 100 followed by one at 130 adds 30 to the first kind.
  count(kind, static_cast<uint32_t>(m_file.bytes_read_at_object_start()));
}
