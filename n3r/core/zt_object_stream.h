// ZT_Object_Stream: an owned, growing sequence of complete opcode objects, the body of macro
// definitions and overposts, written and read as "(" members ")" (or "{" members "}" after a
// binary opcode). A bare object stream is never an opcode of its own.
#pragma once

#include <cstdint>
#include <memory>

#include "core/zt_object.h"
#include "core/zt_opcode.h"

class ZT_Object_Stream : public ZT_Object {
public:
  ZT_Object_Stream() = default;
  ZT_Object_Stream(const ZT_Object_Stream&) = delete;
  ZT_Object_Stream& operator=(const ZT_Object_Stream&) = delete;
  // Deletes the members when it owns them.
  ~ZT_Object_Stream() override;

  Object_Type object_type() const override { return Unrecognised; }
  int object_id() const override { return 0; }
  ZT_Result read(ZT_Opcode&, ZT_File&) override { return ZT_Result::Not_Supported; }
  ZT_Result process(ZT_File&) override { return ZT_Result::Not_Supported; }
  ZT_Result write(ZT_File&) override { return ZT_Result::Not_Supported; }

  // Appends the object, which the stream now holds; the array grows by 5 slots (throws
  // ZT_Result 5 when it cannot).
  virtual ZT_Result add_object(std::unique_ptr<ZT_Object> object);
  // Nothing for an empty stream; else "(", each member's write, ")". The first error is returned;
  // Not_Supported (nothing written) for lists nested deeper than max_nesting_depth.
  virtual ZT_Result write_members(ZT_File& file);
  // Reads "(" (after an extended ASCII owner, "{" otherwise), then complete member opcodes up to
  // the closing ")" or "}", which is consumed. Resumable: after Need_More_Data the next call
  // goes on with the member (or byte) it stopped in. Corrupt_Data for a wrong first byte, an
  // opcode the factory makes nothing of, an end-of-stream marker among the members, or lists
  // nested deeper than max_nesting_depth.
  virtual ZT_Result read_members(ZT_Opcode& opcode, ZT_File& file);
  // Called for each member read, before it is added; the base does nothing.
  virtual ZT_Result process_member(ZT_Object& member, ZT_File& file) { return ZT_Result::Ok; }

  // How many member lists this one holds inside each other, itself included (0 without members);
  // counting stops past `limit`.
  int32_t list_depth(int32_t limit = max_nesting_depth + 1) const;

  uint32_t count() const { return m_count; }
  uint32_t capacity() const { return m_capacity; }
  ZT_Object* member(uint32_t i) const { return i < m_count ? m_members[i] : nullptr; }

  int32_t cursor = -1;
  bool owns_members = true;

  // Member lists inside member lists (macros in overposts in macros ...) are read and written
  // recursively; deeper nesting than this is refused, so no stream can exhaust the stack.
  static constexpr int32_t max_nesting_depth = 64;

protected:
  // The stage of an owner's own operands, kept across Need_More_Data (see the macro definition
  // and the overpost), and the stage of the ")" that closes the owner after its member list.
  int32_t m_operand_stage = 0;
  int32_t m_close_stage = 0;

private:
  // Where read_members stopped: 0 the opening byte, 1 a member's opcode, 2 its operands, 3 the
  // blanks after it, 4 the byte that closes the list or begins the next member.
  int32_t m_list_stage = 0;
  ZT_Opcode m_member_opcode;
  std::unique_ptr<ZT_Object> m_member;
  std::unique_ptr<ZT_Object*[]> m_members;
  uint32_t m_capacity = 0;
  uint32_t m_count = 0;
};
