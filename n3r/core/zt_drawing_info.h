// Document metadata of an N3R stream: the nine text opcodes ("(Author", "(Title", ...) on the
// base ZT_Informational, and ZT_Drawing_Info, the metadata block of a rendition that also holds
// the stream version being read, the timestamps, the named views and the drawing units.
#pragma once

#include <cstdint>

#include "core/zt_named_view.h"
#include "core/zt_object.h"
#include "core/zt_string.h"
#include "core/zt_timestamp.h"
#include "core/zt_units.h"

// One text, written "(Name text)" in both stream forms (a binary stream lacks the line start).
class ZT_Informational : public ZT_Object {
public:
  Object_Type object_type() const override { return Informational; }
  int object_id() const override { return ZT_Id::ZT_Informational; }
  // One string operand, then the closing parenthesis; resumable. Wrong_Opcode_Form unless
  // the opcode is a "(" name.
  ZT_Result read(ZT_Opcode& opcode, ZT_File& file) override;
  ZT_Result process(ZT_File&) override { return ZT_Result::Ok; }
  ZT_Result write(ZT_File&) override { return ZT_Result::Ok; }
  ZT_Result skip_operands(ZT_Opcode& opcode, ZT_File& file) override;
  // Nothing (not even the prologue) for an empty text; else prologue, line start in text
  // streams, "(token text)". The first failure is returned.
  ZT_Result write_opcode(ZT_File& file, const char* token);

  // Sets the file's old-creator mark when this is a creator text naming an old release of the
  // host application (anywhere in the text). Always Ok.
  static ZT_Result detect_old_creator(const ZT_Informational& object, ZT_File& file);

  ZT_String text;

private:
  int32_t m_read_stage = 0;
};

// X(class, token written, drawing-info member, change bit)
#define ZT_INFORMATIONAL_CLASSES(X)                                 \
  X(ZT_Author, "Author", author, 0x0002u)                           \
  X(ZT_Comments, "Comments", comments, 0x0004u)                     \
  X(ZT_Copyright, "Copyright", copyright, 0x0800u)                  \
  X(ZT_Creator, "Creator", creator, 0x0008u)                        \
  X(ZT_Description, "Description", description, 0x0001u)            \
  X(ZT_Keywords, "Keywords", keywords, 0x1000u)                     \
  X(ZT_Source_Filename, "SourceFilename", source_filename, 0x0040u) \
  X(ZT_Subject, "Subject", subject, 0x4000u)                        \
  X(ZT_Title, "Title", title, 0x2000u)

#define ZT_DECLARE_INFORMATIONAL(name, token, member, bit)                                          \
  class name : public ZT_Object_Of<name, ZT_Id::name, ZT_Object::Informational, ZT_Informational> { \
  public:                                                                                           \
    ZT_Result write(ZT_File& file) override { return write_opcode(file, token); }                   \
    /* Copies the text into the current rendition's drawing information (ZT_Result 5 thrown         \
       when it cannot), then runs the creator check. */                                             \
    static ZT_Result default_action(name& object, ZT_File& file);                                   \
  };
ZT_INFORMATIONAL_CLASSES(ZT_DECLARE_INFORMATIONAL)
#undef ZT_DECLARE_INFORMATIONAL

class ZT_Drawing_Info {
public:
  ZT_Drawing_Info() = default;
  ZT_Drawing_Info(const ZT_Drawing_Info&) = delete;
  ZT_Drawing_Info& operator=(const ZT_Drawing_Info&) = delete;
  virtual ~ZT_Drawing_Info() = default;
  // Writes every member whose bit is set, in the stream's metadata order (description fifth),
  // ignoring their results; then clears `changed`. Always Ok.
  virtual ZT_Result sync(ZT_File& file);

  uint32_t changed = 0;
  int32_t stream_major = 0;
  int32_t stream_minor = 0;
  ZT_Author author;
  ZT_Comments comments;
  ZT_Copyright copyright;
  ZT_Creation_Time creation_time;
  ZT_Creator creator;
  ZT_Description description;
  ZT_Keywords keywords;
  ZT_Modification_Time modification_time;
  ZT_Named_View_List named_views;
  ZT_Source_Creation_Time source_creation_time;
  ZT_Source_Filename source_filename;
  ZT_Source_Modification_Time source_modification_time;
  ZT_Subject subject;
  ZT_Title title;
  ZT_Units units;
};
