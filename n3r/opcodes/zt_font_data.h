// The opcodes that go with fonts beside the font attribute: the font extension (two further
// strings of the current font), the stream's code page, a font's data embedded in the stream,
// and the list of trusted font names.
#pragma once

#include <cstdint>
#include <memory>

#include "core/zt_object.h"
#include "core/zt_string.h"

// Consumes the bytes 0, 9, 10, 13 and 32 and puts the first other byte back; resumable.
ZT_Result zt_skip_whitespace(ZT_File& file);

class ZT_Font_Extension
    : public ZT_Object_Of<ZT_Font_Extension, ZT_Id::ZT_Font_Extension, ZT_Object::Attribute, ZT_Attribute> {
public:
  ZT_Font_Extension() = default;
  // Throws ZT_Result 5 when a string cannot be copied.
  ZT_Font_Extension(const ZT_Font_Extension& other);
  // Copies the second string, then the first. Throws ZT_Result 5.
  ZT_Font_Extension& operator=(const ZT_Font_Extension& other);

  // "(FontExtension" first second ")"; resumable.
  ZT_Result read(ZT_Opcode& opcode, ZT_File& file) override;
  // Prologue, then the text form (also in binary streams, there without the line start).
  ZT_Result write(ZT_File& file) override;
  // Consumes the operands as read does, so a reader that skips stays in step.
  ZT_Result skip_operands(ZT_Opcode& opcode, ZT_File& file) override { return read(opcode, file); }
  // Assigns the current rendition's extension first, then writes.
  ZT_Result sync(ZT_File& file) override;
  // Both strings exactly equal.
  bool compare(const ZT_Attribute& other) const override;
  static ZT_Result default_action(ZT_Font_Extension& extension, ZT_File& file);

  ZT_String first_string;
  ZT_String second_string;

private:
  uint32_t m_read_stage = 0;
};

class ZT_Code_Page
    : public ZT_Object_Of<ZT_Code_Page, ZT_Id::ZT_Code_Page, ZT_Object::Attribute, ZT_Attribute> {
public:
  // "(CodePage" number ")"; resumable.
  ZT_Result read(ZT_Opcode& opcode, ZT_File& file) override;
  // Prologue, then "(CodePage n)" (also in binary streams, there without the line start).
  ZT_Result write(ZT_File& file) override;
  ZT_Result skip_operands(ZT_Opcode& opcode, ZT_File& file) override;
  ZT_Result sync(ZT_File& file) override;
  bool compare(const ZT_Attribute& other) const override;
  static ZT_Result default_action(ZT_Code_Page& code_page, ZT_File& file);

  uint32_t read_stage = 0;
  int32_t number = 1252;
};

// A font's data inside the stream: flags, two selectors and three opaque byte blocks.
class ZT_Embedded_Font
    : public ZT_Object_Of<ZT_Embedded_Font, ZT_Id::ZT_Embedded_Font, ZT_Object::Structure> {
public:
  // The blocks the caller attaches stay the caller's; those the reader allocates are owned.
  struct Block {
    int32_t length = 0;
    uint8_t* bytes = nullptr;
  };
  // Largest block a text-form opcode may declare (the binary form is bounded by its size).
  static constexpr int32_t max_text_block = 64 * 1024 * 1024;

  ZT_Embedded_Font() = default;
  ZT_Embedded_Font(const ZT_Embedded_Font&) = delete;
  ZT_Embedded_Font& operator=(const ZT_Embedded_Font&) = delete;

  // Extended binary 0x013E or "(Embedded_Font"; resumable.
  ZT_Result read(ZT_Opcode& opcode, ZT_File& file) override;
  // Prologue; Internal_Error (nothing written) unless the low byte of flags is set, the first
  // selector is 1-4 and the second 1-3.
  ZT_Result write(ZT_File& file) override;
  ZT_Result skip_operands(ZT_Opcode& opcode, ZT_File& file) override { return read(opcode, file); }
  static ZT_Result default_action(ZT_Embedded_Font&, ZT_File&) { return ZT_Result::Ok; }

  uint32_t flags = 1;
  uint8_t first_selector = 0;
  uint8_t second_selector = 0;
  Block first_block;
  Block second_block;
  Block data_block;

private:
  ZT_Result allocate(Block& block, int32_t length, int32_t bound);
  ZT_Result write_operands(ZT_File& file);

  std::unique_ptr<uint8_t[]> m_owned[3];
  uint32_t m_read_stage = 0;
  int32_t m_remaining = 0;  // binary form: operand bytes the opcode's size leaves
};

class ZT_Trusted_Font_Item : public ZT_Item {
public:
  // Throws ZT_Result 5 when the name cannot be copied.
  explicit ZT_Trusted_Font_Item(const ZT_String& font_name);
  void delete_item(ZT_Item* item) override { delete item; }
  ZT_String name;
};

class ZT_Trusted_Font_List
    : public ZT_Object_Of<ZT_Trusted_Font_List, ZT_Id::ZT_Trusted_Font_List, ZT_Object::Definition>,
      public ZT_Item_List {
public:
  // "(TrustedFontList" names ")": at least one name is read before ")" is looked for.
  // Resumable; the names read before a failure stay in the list.
  ZT_Result read(ZT_Opcode& opcode, ZT_File& file) override;
  // Prologue, then every name in single quotes (a UTF-16 name as "''").
  ZT_Result write(ZT_File& file) override;
  ZT_Result skip_operands(ZT_Opcode& opcode, ZT_File& file) override { return read(opcode, file); }
  static ZT_Result default_action(ZT_Trusted_Font_List&, ZT_File&) { return ZT_Result::Ok; }
  // Appends a copy of the name. Throws ZT_Result 5.
  void add(const ZT_String& name);

private:
  uint32_t m_read_stage = 0;
  std::unique_ptr<char[]> m_name;
};
