// ZT_Opcode: reads the next opcode of an N3R stream (single byte, "(Name", "{" size code, or in
// sub-option mode a bare word or ")") and keeps it for the object factory and the object that
// reads its operands. ZT_File_Stats counts the opcodes of each kind that the factory met.
#pragma once

#include <cstdint>
#include <memory>

#include "core/zt_result.h"

class ZT_File;
class ZT_Object;
class ZT_Rendition;

class ZT_Opcode {
public:
  enum Form : int32_t {
    Single_Byte = 0,
    Extended_ASCII = 1,
    Extended_Binary = 2,
    Bare_Word = 3,
    Close_Paren = 4,
  };
  // Longest token: "(" and 39 name bytes.
  static constexpr int32_t max_token_size = 40;

  virtual ~ZT_Opcode() = default;
  // Read on every operand; plain members so the readers take them inline.
  int nesting_level() const { return m_nesting_level; }
  int token_size() const { return m_token_size; }
  const uint8_t* token() const { return m_token; }
  Form form() const { return m_form; }
  // Consumes bytes until the file's parenthesis depth is back at this opcode's level.
  virtual ZT_Result skip_to_closing_paren(ZT_File& file);
  // Reads the end of an extended opcode: the "}" of the binary form (anything else is damage),
  // or what is left up to the closing parenthesis of the text form. Resumable.
  ZT_Result read_closing(ZT_File& file);

  // Reads the next opcode into this object; resumable. The first call of a stream checks the
  // header ("(TVQ V" or "(N3R V", else Not_A_Stream).
  ZT_Result read_opcode(ZT_File& file, bool sub_option_mode);
  // Makes an empty object of the class that reads this opcode (caller-owned) and counts the
  // opcode in the file's statistics. Unknown_Opcode for single bytes no class reads; a
  // ZT_Unknown for unknown extended opcodes.
  ZT_Result create_object(ZT_Rendition& rendition, ZT_File& file, std::unique_ptr<ZT_Object>& object) const;

  // For an extended binary opcode: the int32 operand size and the uint16 code.
  int32_t binary_size() const;
  uint16_t binary_code() const;
  // The token as a C string (ASCII forms).
  const char* text() const { return reinterpret_cast<const char*>(m_token); }
  // Compares the whole token with a name, exactly.
  bool is(const char* name) const;
  void reset() { m_stage = 0; }
  // True between tokens (no part of one consumed): where a single byte may be taken in place.
  bool between_tokens() const { return m_stage <= 1; }
  // True when `byte`, met between tokens outside sub-option mode, is a whole single-byte opcode.
  static bool is_single_byte(uint8_t byte) {
    return byte != 0 && byte != 9 && byte != 10 && byte != 13 && byte != 32 && byte != '(' && byte != ')' &&
           byte != '{';
  }
  // Takes a single-byte opcode found in place at parenthesis depth `nesting_level`: what
  // read_opcode does for it.
  void take_single_byte(uint8_t byte, int32_t nesting_level) {
    m_nesting_level = nesting_level;
    m_token[0] = byte;
    m_token[1] = 0;
    m_token_size = 1;
    m_form = Single_Byte;
    m_stage = 1;
  }
  // True while the rest of a token is being read (its first byte is consumed).
  bool inside_token() const { return m_stage == 4; }

protected:
  int32_t m_token_size = 0;
  uint8_t m_token[max_token_size + 1] = {};
  Form m_form = Single_Byte;
  int32_t m_stage = 0;
  int32_t m_nesting_level = 0;
};

// An opcode read inside the operands of an opcode with options; option_id maps the token to the
// owning opcode's option number (0 for none of them).
class ZT_Optioncode : public ZT_Opcode {
public:
  virtual int option_id() = 0;

protected:
  int m_option_id = 0;
};

// Counts of opcodes of each kind (single bytes 0-255, extended opcodes 256-387) and the stream
// bytes each kind took.
class ZT_File_Stats {
public:
  static constexpr int kinds = 388;
  explicit ZT_File_Stats(ZT_File& file) : m_file(file) {}
  virtual ~ZT_File_Stats() = default;

  // Counts one opcode of `kind` starting at the file's byte count at object start.
  void count(int kind);
  // Counts one opcode of `kind` starting at byte `position` of the stream.
  void count(int kind, uint32_t position) {
    if (m_last_kind >= 0 && m_last_kind < kinds) m_byte_totals[m_last_kind] += position - m_last_position;
    m_last_position = position;
    m_last_kind = kind;
    if (kind >= 0 && kind < kinds) ++m_counts[kind];
  }
  uint32_t counts(int kind) const { return kind >= 0 && kind < kinds ? m_counts[kind] : 0; }
  uint32_t byte_totals(int kind) const { return kind >= 0 && kind < kinds ? m_byte_totals[kind] : 0; }

private:
  uint32_t m_last_position = 0;
  int32_t m_last_kind = 0;
  ZT_File& m_file;
  uint32_t m_counts[kinds] = {};
  uint32_t m_byte_totals[kinds] = {};
};
