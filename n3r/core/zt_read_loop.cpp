// The object read loop: fetch the next opcode and make its object, read its operands, process
// it through the file's action callback. Each step resumes where the last one stopped.
#include "core/zt_file.h"

// A stream whose bytes end inside an opcode or its operands is damaged, not merely finished.
static ZT_Result end_inside_object(ZT_Result r) {
  return r == ZT_Result::At_End_Of_File ? ZT_Result(ZT_Result::Corrupt_Data) : r;
}

ZT_Result ZT_File::fetch_next_object() {
  if (m_current_object && !m_heuristics.caller_owns_objects) {
    if (!m_current_object->read_complete)
      ZT_TRY(end_inside_object(m_current_object->skip_operands(m_opcode, *this)));
    m_object_store.recycle(m_current_object);
  }
  if (m_heuristics.caller_owns_objects) (void)m_current_object.release();
  m_bytes_read_at_object_start = m_read_ahead.bytes_read();
  // A single-byte opcode held in the read-ahead is taken here; the opcode reader does the rest.
  uint8_t byte = 0;
  if (m_header_seen && m_opcode.between_tokens() && next_held(byte) && ZT_Opcode::is_single_byte(byte)) {
    take_held();
    m_opcode.take_single_byte(byte, m_parenthesis_depth);
    ++m_objects_read;
    return m_opcode.create_object(*m_rendition, *this, m_current_object);
  }
  const bool inside_opcode = m_opcode.inside_token();
  ZT_Result r = m_opcode.read_opcode(*this, false);
  if (r == ZT_Result::At_End_Of_File && (inside_opcode || m_opcode.inside_token()))
    r = ZT_Result::Corrupt_Data;
  if (r == ZT_Result::Ok) {
    ++m_objects_read;
    return m_opcode.create_object(*m_rendition, *this, m_current_object);
  }
  if (r == ZT_Result::Corrupt_Data) m_current_object.reset();
  return r;
}

ZT_Result ZT_File::read_next_object() {
  if (m_current_object && !m_heuristics.caller_owns_objects && !m_current_object->read_complete)
    return end_inside_object(m_current_object->read(m_opcode, *this));
  ZT_TRY(fetch_next_object());
  return end_inside_object(m_current_object->read(m_opcode, *this));
}

ZT_Result ZT_File::handle_next_object() {
  ZT_TRY(read_next_object());
  return m_current_object->process(*this);
}
