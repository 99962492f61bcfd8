// Object streams: a member array that grows five slots at a time, and the member list's two
// stream forms.
#include "n3r/core/zt_object_stream.h"

#include <new>

#include "n3r/core/zt_file.h"

ZT_Object_Stream::~ZT_Object_Stream() {
  if (owns_members)
    for (uint32_t i = 0; i < m_count; ++i) std::unique_ptr<ZT_Object> owned(m_members[i]);
}

ZT_Result ZT_Object_Stream::add_object(std::unique_ptr<ZT_Object> object) {
  if (m_count == m_capacity) {
    std::unique_ptr<ZT_Object*[]> grown(new (std::nothrow) ZT_Object*[m_capacity + 5]);
    if (!grown) throw ZT_Result(ZT_Result::Out_Of_Memory);
    for (uint32_t i = 0; i < m_count; ++i) grown[i] = m_members[i];
    m_members = std::move(grown);
    m_capacity += 5;
  }
  m_members[m_count++] = object.release();
  return ZT_Result::Ok;
}

ZT_Result ZT_Object_Stream::write_members(ZT_File& file) {
  if (m_count == 0) return ZT_Result::Ok;
  ZT_TRY(file.write_text("("));
  for (uint32_t i = 0; i < m_count; ++i) ZT_TRY(m_members[i]->write(file));
  return file.write_text(")");
}

ZT_Result ZT_Object_Stream::read_members(ZT_Opcode& opcode, ZT_File& file) {
  const bool ascii = opcode.form() == ZT_Opcode::Extended_ASCII;
  uint8_t byte = 0;
  ZT_TRY(file.read(1, &byte));
  if (byte != (ascii ? '(' : '{')) return ZT_Result::Corrupt_Data;
  ZT_Opcode member_opcode;
  for (;;) {
    ZT_TRY(member_opcode.read_opcode(file, false));
    std::unique_ptr<ZT_Object> member;
    if (member_opcode.create_object(file.rendition(), file, member) != ZT_Result::Ok || !member)
      return ZT_Result::Corrupt_Data;
    ZT_TRY(member->read(member_opcode, file));
    ZT_TRY(process_member(*member, file));
    try {
      ZT_TRY(add_object(std::move(member)));
    } catch (const ZT_Result& failure) {
      return failure;
    }
    if (ascii) ZT_TRY(file.skip_blanks());
    ZT_TRY(file.read(1, &byte));
    if (byte == (ascii ? ')' : '}')) return ZT_Result::Ok;
    ZT_TRY(file.unread(byte));
  }
}
