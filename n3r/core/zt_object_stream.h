// ZT_Object_Stream: an owned, growing sequence of complete opcode objects, the body of macro
// definitions and overposts, written and read as "(" members ")" (or "{" members "}" after a
// binary opcode). A bare object stream is never an opcode of its own.
#pragma once

#include <cstdint>
#include <memory>

#include "n3r/core/zt_object.h"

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
  // Nothing for an empty stream; else "(", each member's write, ")". The first error is returned.
  virtual ZT_Result write_members(ZT_File& file);
  // Reads "(" (after an extended ASCII owner, "{" otherwise), then complete member opcodes up to
  // the closing ")" or "}", which is consumed. Not resumable: the members must be present in
  // full (Need_More_Data is returned as it comes). Corrupt_Data for a wrong first byte or an
  // opcode the factory makes nothing of.
  virtual ZT_Result read_members(ZT_Opcode& opcode, ZT_File& file);
  // Called for each member read, before it is added; the base does nothing.
  virtual ZT_Result process_member(ZT_Object& member, ZT_File& file) { return ZT_Result::Ok; }

  uint32_t count() const { return m_count; }
  uint32_t capacity() const { return m_capacity; }
  ZT_Object* member(uint32_t i) const { return i < m_count ? m_members[i] : nullptr; }

  int32_t cursor = -1;
  bool owns_members = true;

private:
  std::unique_ptr<ZT_Object*[]> m_members;
  uint32_t m_capacity = 0;
  uint32_t m_count = 0;
};
