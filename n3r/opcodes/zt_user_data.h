// ZT_UserData: an application's own block of bytes carried through an N3R stream, a description
// and the data, as "(UserData 'description' size hex)" or the extended binary opcode 0x0162. The
// toolkit reads and writes it and does nothing with it by default.
#pragma once

#include <cstdint>
#include <memory>

#include "core/zt_object.h"
#include "core/zt_string.h"

class ZT_UserData : public ZT_Object_Of<ZT_UserData, ZT_Id::ZT_UserData, ZT_Object::Structure> {
public:
  // The largest data block a text stream may announce; a binary block is bounded by its opcode.
  static constexpr int32_t max_text_data_size = 64 * 1024 * 1024;

  // Resumable. Wrong_Opcode_Form for a form other than text or extended binary; Corrupt_Data for
  // a negative or oversized data size or a binary form not closed by "}".
  ZT_Result read(ZT_Opcode& opcode, ZT_File& file) override;
  // Syncs visibility, URL, layer, viewport, block reference, pen pattern and object node first.
  // Text: "(UserData 'description' size hex )"; binary: "{" size 0x0162 'description' size data
  // "}". A UTF-16 description is written one byte per unit (its low byte).
  ZT_Result write(ZT_File& file) override;
  // Consumes the operands as read does.
  ZT_Result skip_operands(ZT_Opcode& opcode, ZT_File& file) override { return read(opcode, file); }

  // Points the data at the caller's bytes, which the caller keeps owning.
  void set_data(int32_t size, const uint8_t* bytes);
  const uint8_t* data() const { return m_data; }
  // True when the reader allocated the data.
  bool owns_data() const { return m_owned != nullptr; }

  static ZT_Result default_action(ZT_UserData&, ZT_File&) { return ZT_Result::Ok; }

  ZT_String description;
  int32_t data_size = 0;

private:
  ZT_Result read_description(ZT_File& file);
  ZT_Result allocate_data();

  const uint8_t* m_data = nullptr;
  std::unique_ptr<uint8_t[]> m_owned;
  int32_t m_stage = 0;
  bool m_blanks_skipped = false;  // text form: the blanks before the size are behind
  bool m_data_ready = false;      // text form: blanks skipped and the buffer made for the hex
};
