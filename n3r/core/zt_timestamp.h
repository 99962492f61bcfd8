// Timestamps and embedded sources of a drawing's metadata: the four time opcodes ("(Created",
// "(Modified", "(SourceCreated", "(SourceModified"), each a time value and two texts that land in
// the current rendition's drawing information, and "(Embed", a MIME type with three texts.
#pragma once

#include <cstdint>

#include "core/zt_object.h"
#include "core/zt_string.h"

// The opening of a metadata text opcode: the definition prologue, the line start in text
// streams, "(", the token and a blank. The first failure is returned.
ZT_Result zt_write_metadata_opening(ZT_File& file, const char* token);

// A time value and two texts; the toolkit only carries them. Written as a text opcode in both
// stream forms (a binary stream only lacks the line start).
class ZT_Timestamp : public ZT_Object {
public:
  ZT_Timestamp() = default;
  // Copies both texts and the time; a failed text copy throws ZT_Result 5.
  ZT_Timestamp(const ZT_Timestamp& other) : ZT_Object(other) { *this = other; }
  ZT_Timestamp& operator=(const ZT_Timestamp& other);

  Object_Type object_type() const override { return Definition; }
  // "(" name, then time, first and second text and the closing parenthesis; resumable.
  ZT_Result read(ZT_Opcode& opcode, ZT_File& file) override;
  ZT_Result skip_operands(ZT_Opcode& opcode, ZT_File& file) override;

  ZT_String first_text;
  int32_t time = 0;
  ZT_String second_text;

protected:
  // Prologue, line start in text streams, "(token time first second)"; the first failure ends it.
  ZT_Result write_timestamp(ZT_File& file, const char* token);

private:
  int32_t m_read_stage = 0;
};

// X(class, token, drawing-info member, change bit)
#define ZT_TIMESTAMP_CLASSES(X)                                              \
  X(ZT_Creation_Time, "Created", creation_time, 0x0010u)                     \
  X(ZT_Modification_Time, "Modified", modification_time, 0x0020u)            \
  X(ZT_Source_Creation_Time, "SourceCreated", source_creation_time, 0x0080u) \
  X(ZT_Source_Modification_Time, "SourceModified", source_modification_time, 0x0100u)

#define ZT_DECLARE_TIMESTAMP(name, token, member, bit)                                       \
  class name : public ZT_Object_Of<name, ZT_Id::name, ZT_Object::Definition, ZT_Timestamp> { \
  public:                                                                                    \
    ZT_Result write(ZT_File& file) override { return write_timestamp(file, token); }         \
    /* Copies the timestamp into the current rendition's drawing information. */             \
    static ZT_Result default_action(name& object, ZT_File& file);                            \
  };
ZT_TIMESTAMP_CLASSES(ZT_DECLARE_TIMESTAMP)
#undef ZT_DECLARE_TIMESTAMP

// An embedded source: MIME type (type, subtype, options), description, file name, reference.
class ZT_Embed : public ZT_Object_Of<ZT_Embed, ZT_Id::ZT_Embed, ZT_Object::Definition> {
public:
  // Splits "type/subtype;options" into the three parts, each set with a new stamp; no text
  // empties all three. Out_Of_Memory when the copy fails; a failed set throws its ZT_Result.
  ZT_Result set_mime_type(const char* text, ZT_File& file);

  // "(Embed" MIME description filename reference ")"; resumable.
  ZT_Result read(ZT_Opcode& opcode, ZT_File& file) override;
  // Not_Supported (nothing written) when a MIME part is held as UTF-16.
  ZT_Result write(ZT_File& file) override;
  ZT_Result skip_operands(ZT_Opcode& opcode, ZT_File& file) override;
  // Embeds are carried, not acted on.
  static ZT_Result default_action(ZT_Embed&, ZT_File&) { return ZT_Result::Ok; }

  ZT_String mime_type;
  ZT_String mime_subtype;
  ZT_String mime_options;
  ZT_String description;
  ZT_String filename;
  ZT_String reference;
  int32_t stamp = -1;

private:
  int32_t m_read_stage = 0;
};
