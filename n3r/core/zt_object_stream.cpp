// Object streams: a member array that grows five slots at a time, and the member list's two
// stream forms.
#include "core/zt_object_stream.h"

#include <algorithm>
#include <new>

#include "core/zt_file.h"

ZT_Object_Stream::~ZT_Object_Stream() {
  // With owns_members cleared the members outlive the stream; only the pointer array goes.
  if (owns_members)
    for (uint32_t i = 0; i < m_count; ++i) std::unique_ptr<ZT_Object> owned(m_members[i]);
}

ZT_Result ZT_Object_Stream::add_object(std::unique_ptr<ZT_Object> object) {
  if (m_count == m_capacity) {
    // Capacity runs 0, 5, 10, and so on. The parameter still owns the new object here, so a throw
    // deletes it and leaves the array as it was.
    std::unique_ptr<ZT_Object*[]> grown(new (std::nothrow) ZT_Object*[m_capacity + 5]);
    if (!grown) throw ZT_Result(ZT_Result::Out_Of_Memory);
    for (uint32_t i = 0; i < m_count; ++i) grown[i] = m_members[i];
    m_members = std::move(grown);
    m_capacity += 5;
  }
  m_members[m_count++] = object.release();
  return ZT_Result::Ok;
}

namespace {

// Counts one more member list open inside another for as long as it lives.
class Nesting {
public:
  // The counter belongs to the file, so nested streams share it. A return for Need_More_Data also
  // lowers it, and the resumed calls count their levels again. The 64th open list passes, the 65th
  // is too deep.
  explicit Nesting(ZT_File& file) : m_depth(file.member_list_depth()) { ++m_depth; }
  Nesting(const Nesting&) = delete;
  Nesting& operator=(const Nesting&) = delete;
  ~Nesting() { --m_depth; }
  bool too_deep() const { return m_depth > ZT_Object_Stream::max_nesting_depth; }

private:
  int32_t& m_depth;
};

}  // namespace

int32_t ZT_Object_Stream::list_depth(int32_t limit) const {
  if (m_count == 0) return 0;
  int32_t deepest = 0;
  // A member list gets a limit one smaller, which bounds the recursion. With limit 3 and five
  // lists inside each other, the calls get 3, 2 and 1; the last skips its loop and returns 1, so
  // the result is 3.
  for (uint32_t i = 0; i < m_count && deepest < limit - 1; ++i)
    if (auto* inner = dynamic_cast<const ZT_Object_Stream*>(m_members[i]))
      deepest = std::max(deepest, inner->list_depth(limit - 1));
  return deepest + 1;
}

ZT_Result ZT_Object_Stream::write_members(ZT_File& file) {
  if (m_count == 0) return ZT_Result::Ok;
  const Nesting nesting(file);
  if (nesting.too_deep()) return ZT_Result::Not_Supported;
  ZT_TRY(file.write_text("("));
  for (uint32_t i = 0; i < m_count; ++i) ZT_TRY(m_members[i]->write(file));
  return file.write_text(")");
}

ZT_Result ZT_Object_Stream::read_members(ZT_Opcode& opcode, ZT_File& file) {
  const Nesting nesting(file);
  if (nesting.too_deep()) return ZT_Result::Corrupt_Data;
  const bool ascii = opcode.form() == ZT_Opcode::Extended_ASCII;
  uint8_t byte = 0;
  for (;;) {
    // A stage advances after its step succeeds, so a call that returned early repeats just the
    // unfinished step. The member and its opcode are fields for the same reason.
    switch (m_list_stage) {
      case 0:
        ZT_TRY(file.read(1, &byte));
        if (byte != (ascii ? '(' : '{')) return ZT_Result::Corrupt_Data;
        m_list_stage = 1;
        [[fallthrough]];
      case 1:
        // Sub-option mode is off, so a ")" here is Corrupt_Data: "()" is refused, which agrees
        // with write_members writing nothing for an empty stream.
        ZT_TRY(m_member_opcode.read_opcode(file, false));
        if (m_member_opcode.create_object(file.rendition(), file, m_member) != ZT_Result::Ok || !m_member)
          return ZT_Result::Corrupt_Data;
        // The end marker belongs to the stream, never to a member list still open.
        if (m_member->object_id() == ZT_Id::ZT_End_Of_TVQ) return ZT_Result::Corrupt_Data;
        m_list_stage = 2;
        [[fallthrough]];
      case 2:
        ZT_TRY(m_member->read(m_member_opcode, file));
        ZT_TRY(process_member(*m_member, file));
        // add_object reports a failed allocation by throwing; here it becomes a returned result
        // like the other failures.
        try {
          ZT_TRY(add_object(std::move(m_member)));
        } catch (const ZT_Result& failure) {
          return failure;
        }
        m_list_stage = 3;
        [[fallthrough]];
      case 3:
        if (ascii) ZT_TRY(file.skip_blanks());
        m_list_stage = 4;
        [[fallthrough]];
      case 4:
        ZT_TRY(file.read(1, &byte));
        if (byte == (ascii ? ')' : '}')) {
          m_list_stage = 0;
          return ZT_Result::Ok;
        }
        // This byte already begins the next member's opcode, so it goes back for read_opcode to
        // find.
        ZT_TRY(file.unread(byte));
        m_list_stage = 1;
        break;
      default:
        return ZT_Result::Internal_Error;
    }
  }
}
