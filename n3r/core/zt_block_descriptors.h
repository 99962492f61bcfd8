// The block descriptor opcodes of multi-block streams: what a block means, its encryption,
// orientation and alignment (enumerated values with fixed-width keywords), a 32-byte password
// field and a GUID. Each has a text form and an extended binary form; block references carry
// them as nested opcodes and GUID lists hold GUIDs.
#pragma once

#include <cstdint>
#include <memory>

#include "core/zt_object.h"

// One value of an enumerated descriptor and its keyword, blanks included.
struct ZT_Descriptor_Keyword {
  uint32_t value;
  const char* keyword;
};

// The shape the four enumerated descriptors share; Derived names its token, binary code and
// keyword table.
class ZT_Enumerated_Descriptor : public ZT_Object {
public:
  Object_Type object_type() const override { return Definition; }
  // Text: one keyword compared exactly; binary: a uint16 of the table and "}". Resumable.
  ZT_Result read(ZT_Opcode& opcode, ZT_File& file) override;
  // Flushes the pending drawable, then "{" 5 code value "}" in binary streams, or
  // "(Token 'keyword')" after the geometry line start in text streams.
  ZT_Result write(ZT_File& file) override;
  // The operands are consumed as read consumes them.
  ZT_Result skip_operands(ZT_Opcode& opcode, ZT_File& file) override { return read(opcode, file); }

  uint32_t value = 0;

protected:
  struct Shape {
    const char* token;  // written, with "(" and a blank after it
    uint16_t code;      // extended binary code
    const ZT_Descriptor_Keyword* keywords;
    int count;
    bool keeps_unknown_keyword;  // an unknown keyword read leaves the value (else Internal_Error)
    bool refuses_unknown_value;  // a value outside the table is not written as text
  };
  virtual const Shape& shape() const = 0;

private:
  int32_t m_read_stage = 0;
};

#define ZT_DECLARE_ENUMERATED_DESCRIPTOR(name, initial)                                                  \
  class name : public ZT_Object_Of<name, ZT_Id::name, ZT_Object::Definition, ZT_Enumerated_Descriptor> { \
  public:                                                                                                \
    name() { value = initial; }                                                                          \
    static ZT_Result default_action(name&, ZT_File&) { return ZT_Result::Ok; }                           \
                                                                                                         \
  protected:                                                                                             \
    const Shape& shape() const override;                                                                 \
  };
ZT_DECLARE_ENUMERATED_DESCRIPTOR(ZT_Block_Meaning, 1u)
ZT_DECLARE_ENUMERATED_DESCRIPTOR(ZT_Encryption, 1u)
ZT_DECLARE_ENUMERATED_DESCRIPTOR(ZT_Orientation, 1u)
ZT_DECLARE_ENUMERATED_DESCRIPTOR(ZT_Alignment, 1024u)
#undef ZT_DECLARE_ENUMERATED_DESCRIPTOR

// 32 opaque bytes, carried unchanged; a first byte of 0 marks the password empty.
class ZT_Password : public ZT_Object_Of<ZT_Password, ZT_Id::ZT_Password, ZT_Object::Definition> {
public:
  // "(Psswd '" 32 bytes "')" or "{" 35 0x014B 32 bytes "}"; an empty password is first set to
  // 32 zero bytes.
  ZT_Result write(ZT_File& file) override;
  // Resumable (the bytes of a text form are not read again after a wait).
  ZT_Result read(ZT_Opcode& opcode, ZT_File& file) override;
  ZT_Result skip_operands(ZT_Opcode& opcode, ZT_File& file) override { return read(opcode, file); }
  static ZT_Result default_action(ZT_Password&, ZT_File&) { return ZT_Result::Ok; }

  uint8_t password[32] = {};

private:
  int32_t m_read_stage = 0;
};

class ZT_Guid : public ZT_Object_Of<ZT_Guid, ZT_Id::ZT_Guid, ZT_Object::Definition>, public ZT_Item {
public:
  ZT_Guid() = default;
  // Copies the 16 bytes (not the read state or the links).
  ZT_Guid(const ZT_Guid& other) : ZT_Object_Of(), ZT_Item() { copy_bytes(other); }
  ZT_Guid& operator=(const ZT_Guid& other) {
    copy_bytes(other);
    return *this;
  }
  // The 16 bytes are equal.
  bool operator==(const ZT_Guid& other) const;

  void delete_item(ZT_Item* item) override { delete static_cast<ZT_Guid*>(item); }
  // "(Guid d1 d2 d3 <hex of d4> )" or "{" 19 0x014A d1 d2 d3 d4 "}".
  ZT_Result write(ZT_File& file) override;
  ZT_Result read(ZT_Opcode& opcode, ZT_File& file) override;
  ZT_Result skip_operands(ZT_Opcode& opcode, ZT_File& file) override { return read(opcode, file); }
  static ZT_Result default_action(ZT_Guid&, ZT_File&) { return ZT_Result::Ok; }

  uint32_t data1 = 0;
  uint16_t data2 = 0;
  uint16_t data3 = 0;
  uint8_t data4[8] = {};

private:
  void copy_bytes(const ZT_Guid& other);
  int32_t m_read_stage = 0;   // binary form, 0 to 5
  int32_t m_ascii_stage = 0;  // text form: each field and the whitespace after it
};
