// User data: the description and data block in the text and binary forms, read resumably.
#include "opcodes/zt_user_data.h"

#include <cstring>
#include <new>

#include "core/zt_file.h"
#include "core/zt_numbers.h"

namespace {

constexpr uint32_t user_data_mask = 0x2C210Cu;

// The description's 8-bit form; UTF-16 gives one byte per unit, the unit's low byte.
std::unique_ptr<char[]> eight_bit(const ZT_String& text) {
  // One byte more than the length is allocated for the terminating zero. A unit 0x0141 becomes
  // 0x41, the letter A. Running out of memory is thrown, and write turns it into its result.
  const int32_t length = text.length();
  std::unique_ptr<char[]> out(new (std::nothrow) char[static_cast<size_t>(length) + 1]);
  if (!out) throw ZT_Result(ZT_Result::Out_Of_Memory);
  for (int32_t i = 0; i < length; ++i) out[i] = static_cast<char>(text.unicode()[i] & 0xFF);
  out[length] = 0;
  return out;
}

}  // namespace

void ZT_UserData::set_data(int32_t size, const uint8_t* bytes) {
  // A buffer the reader allocated earlier is released first, so owns_data turns false. A null
  // pointer forces the size to 0, whatever the caller passed.
  m_owned.reset();
  m_data = bytes;
  data_size = bytes ? size : 0;
}

ZT_Result ZT_UserData::write(ZT_File& file) {
  ZT_TRY(file.dump_pending_drawable());
  ZT_TRY(file.target_rendition().sync(file, user_data_mask));
  std::unique_ptr<char[]> text;
  try {
    text = eight_bit(description);
  } catch (const ZT_Result& failure) {
    return failure;
  }
  // data_size is public and may be set without data, so the size counts only when there is a
  // pointer.
  const int32_t size = m_data ? data_size : 0;
  if (!file.heuristics().allow_binary_data) {
    ZT_TRY(file.write_line_start());
    ZT_TRY(file.write_text("(UserData "));
    ZT_TRY(file.write_quoted_string(text.get(), true));
    ZT_TRY(file.write_text(" "));
    ZT_TRY(file.write_ascii_int(size));
    ZT_TRY(file.write_text(" "));
    if (size > 0) ZT_TRY(file.write_hex(size, m_data));
    return file.write_text(" )");
  }
  return file.write_extended_binary(0x0162, [&]() -> ZT_Result {
    ZT_TRY(file.write_quoted_string(text.get(), true));
    ZT_TRY(file.write_int32(size));
    return size > 0 ? file.write(size, m_data) : ZT_Result(ZT_Result::Ok);
  });
}

ZT_Result ZT_UserData::read_description(ZT_File& file) {
  std::unique_ptr<char[]> text;
  ZT_TRY(file.read_string(text, 65536));
  description.clear();
  // The old description is already cleared, so an empty string in the stream leaves it empty.
  if (text && text[0]) ZT_TRY(description.set_from_ascii(int32_t(std::strlen(text.get())), text.get()));
  return ZT_Result::Ok;
}

ZT_Result ZT_UserData::allocate_data() {
  // The reader always fills a buffer of its own: a caller's buffer may be smaller than the
  // size the stream announces.
  m_owned.reset();
  m_data = nullptr;
  if (data_size <= 0) return ZT_Result::Ok;
  m_owned.reset(new (std::nothrow) uint8_t[static_cast<size_t>(data_size)]);
  if (!m_owned) return ZT_Result::Out_Of_Memory;
  m_data = m_owned.get();
  return ZT_Result::Ok;
}

ZT_Result ZT_UserData::read(ZT_Opcode& opcode, ZT_File& file) {
  const bool binary = opcode.form() == ZT_Opcode::Extended_Binary;
  if (!binary && opcode.form() != ZT_Opcode::Extended_ASCII) return ZT_Result::Wrong_Opcode_Form;
  // Each case is one resumable step: m_stage moves on only after its step succeeded, and a later
  // call enters at the step that could not finish. The fallthroughs run the steps in order when
  // all input is there.
  switch (m_stage) {
    case 0:
      if (!binary) ZT_TRY(file.skip_blanks());
      m_stage = 1;
      [[fallthrough]];
    case 1:
      ZT_TRY(read_description(file));
      m_stage = 2;
      [[fallthrough]];
    case 2:
      if (binary) {
        uint8_t raw[4];
        ZT_TRY(file.read(4, raw));
        data_size = zt_get_i32(raw);
        // The block lies inside the opcode, so a size above the opcode's own is refused before
        // memory is allocated for it.
        if (data_size < 0 || data_size > opcode.binary_size()) return ZT_Result::Corrupt_Data;
      } else {
        // If the number itself has to wait, the flag keeps the resumed call from skipping blanks
        // again. It is cleared once the number is read, ready for the next object.
        if (!m_blanks_skipped) {
          ZT_TRY(file.skip_blanks());
          m_blanks_skipped = true;
        }
        ZT_TRY(file.read_ascii_int32(data_size));
        m_blanks_skipped = false;
        if (data_size < 0 || data_size > max_text_data_size) return ZT_Result::Corrupt_Data;
      }
      m_stage = 3;
      [[fallthrough]];
    case 3:
      // The buffer is made once per opcode. Allocating again on a resumed call would throw away
      // what an interrupted read had put into it.
      if (!m_data_ready) {
        if (!binary) ZT_TRY(file.skip_blanks());
        ZT_TRY(allocate_data());
        m_data_ready = true;
      }
      // With size 0 there is no buffer, m_data stays null and the step goes straight on.
      if (data_size > 0)
        ZT_TRY(binary ? file.read(data_size, m_owned.get()) : file.read_hex(data_size, m_owned.get()));
      m_data_ready = false;
      m_stage = 4;
      [[fallthrough]];
    case 4:
      ZT_TRY(opcode.read_closing(file));
      // Back to stage 0 only after the closing was read, so the object can then read another
      // opcode.
      m_stage = 0;
      read_complete = true;
      return ZT_Result::Ok;
    default:
      return ZT_Result::Internal_Error;
  }
}
