// Overposts: the mode and flag words and the member list between one pair of parentheses; the
// words are text in either stream form, the members are in the file's form.
#include "opcodes/zt_overpost.h"

#include <cstring>
#include <memory>

#include "core/zt_file.h"
#include "opcodes/zt_member_list.h"

namespace {

// Words longer than this are read in full but match nothing.
constexpr int32_t word_limit = 256;

ZT_Result read_word(ZT_File& file, std::unique_ptr<char[]>& word) {
  return file.read_string(word, word_limit);
}

// The match is case-sensitive. A missing word or any other text, such as "TRUE", leaves the flag
// at the value it had.
void take_flag(const std::unique_ptr<char[]>& word, bool& flag) {
  if (!word) return;
  if (std::strcmp(word.get(), "True") == 0)
    flag = true;
  else if (std::strcmp(word.get(), "False") == 0)
    flag = false;
}

}  // namespace

ZT_Result ZT_Overpost::write(ZT_File& file) {
  if (file.target_version() < 601) return ZT_Result::Not_Supported;
  // This must precede the sync, so that a refused overpost leaves no attributes in the stream.
  ZT_TRY(zt_check_member_nesting(*this, file));
  // The attributes are synced before "(Overpost" is written, which puts them ahead of the opcode
  // and not among its operands.
  ZT_TRY(file.target_rendition().sync(file, 0x1FFFFFFFu));
  static const char* const words[] = {"All", "AllFit", "FirstFit"};
  return zt_write_member_opcode(*this, file, [&]() -> ZT_Result {
    ZT_TRY(file.write_text("(Overpost "));
    // accept_mode is a plain public integer, so the bound keeps the index inside the table: 7 is
    // written as "All". The table must stay in the order of Accept_Mode.
    ZT_TRY(file.write_text(accept_mode <= First_Fit ? words[accept_mode] : "All"));
    ZT_TRY(file.write_text(" "));
    ZT_TRY(file.write_text(first_flag ? "True" : "False"));
    ZT_TRY(file.write_text(" "));
    ZT_TRY(file.write_text(second_flag ? "True" : "False"));
    return file.write_text(" ");
  });
}

ZT_Result ZT_Overpost::read(ZT_Opcode& opcode, ZT_File& file) {
  if (opcode.form() != ZT_Opcode::Extended_ASCII) {
    read_complete = false;
    return ZT_Result::Wrong_Opcode_Form;
  }
  const ZT_Result r = read_operands(opcode, file);
  read_complete = r == ZT_Result::Ok;
  return r;
}

// Each word is read and applied within one stage because the buffer is local and does not survive
// a return for more data. "AllFit True False" gives accept_mode 1, first_flag true and second_flag
// false.
ZT_Result ZT_Overpost::read_operands(ZT_Opcode& opcode, ZT_File& file) {
  std::unique_ptr<char[]> word;
  switch (m_operand_stage) {
    ZT_STAGE(m_operand_stage, 0, file.skip_blanks())
    case 1:
      ZT_TRY(read_word(file, word));
      // An unknown mode word is not an error; accept_mode keeps its earlier value.
      if (word) {
        if (std::strcmp(word.get(), "All") == 0)
          accept_mode = All;
        else if (std::strcmp(word.get(), "AllFit") == 0)
          accept_mode = All_Fit;
        else if (std::strcmp(word.get(), "FirstFit") == 0)
          accept_mode = First_Fit;
      }
      m_operand_stage = 2;
      [[fallthrough]];
      ZT_STAGE(m_operand_stage, 2, file.skip_blanks())
    case 3:
      ZT_TRY(read_word(file, word));
      take_flag(word, first_flag);
      m_operand_stage = 4;
      [[fallthrough]];
    case 4:
      ZT_TRY(read_word(file, word));
      take_flag(word, second_flag);
      m_operand_stage = 5;
      [[fallthrough]];
      ZT_STAGE(m_operand_stage, 5, file.skip_blanks())
      ZT_STAGE(m_operand_stage, 6, zt_read_member_list_and_close(*this, opcode, file, m_close_stage))
    default:
      break;
  }
  // Back to the first stage, so the same object can read another overpost.
  m_operand_stage = 0;
  return ZT_Result::Ok;
}
