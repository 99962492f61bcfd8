// Polymarkers and polytriangles: the point-list drawables that wait in the file's pending slot
// beside polylines. Consecutive polymarkers concatenate; consecutive triangle strips that share
// an edge join into one strip. From target version 601 a polymarker is written as zero-length
// polylines, since such streams read the marker opcodes as macro draws.
#pragma once

#include "core/zt_object.h"
#include "opcodes/zt_point_set.h"

class ZT_Polymarker
    : public ZT_Object_Of<ZT_Polymarker, ZT_Id::ZT_Polymarker, ZT_Object::Drawable, ZT_Drawable>,
      public ZT_Point_Set {
public:
  ZT_Polymarker() = default;
  // Points as ZT_Point_Set_Data::set gives them (clamped, copied with spare slots or adopted).
  ZT_Polymarker(int32_t count, const ZT_Logical_Point* points, bool copy) { set(count, points, copy); }

  // 'M' text, 'm' 32-bit, 0x8D 16-bit; Wrong_Opcode_Form for any other byte.
  ZT_Result read(ZT_Opcode& opcode, ZT_File& file) override;
  ZT_Result skip_operands(ZT_Opcode& opcode, ZT_File& file) override;
  // Syncs the attributes a marker needs (the marker symbol too when the target marker size is
  // 1 or more), then merges into or waits in the pending slot.
  ZT_Result write(ZT_File& file) override;
  // Below target 601 one 'M', 'm' or 0x8D opcode; from 601 one two-point polyline (p, p) per
  // marker, in order; the first failure ends the loop.
  ZT_Result dump(ZT_File& file) override;
  ZT_Result delay(ZT_File& file) override;
  // Appends the other polymarker's points; false only past max_merged_count.
  bool merge(const ZT_Drawable& other) override;
  void update_bounds(ZT_File& file) override { add_points_to_bounds(*this, m_points, m_count, &file); }

  static ZT_Result default_action(ZT_Polymarker&, ZT_File&) { return ZT_Result::Ok; }

  // A merged set stops growing at the most points one binary opcode carries, so
  // merging keeps the stream's form and a bounded buffer.
  static constexpr int32_t max_merged_count = ZT_Point_Set_Data::max_count;
};

class ZT_Polytriangle
    : public ZT_Object_Of<ZT_Polytriangle, ZT_Id::ZT_Polytriangle, ZT_Object::Drawable, ZT_Drawable>,
      public ZT_Point_Set {
public:
  ZT_Polytriangle() = default;
  ZT_Polytriangle(int32_t count, const ZT_Logical_Point* points, bool copy) { set(count, points, copy); }

  // 'T' text, 't' 32-bit, 0x14 16-bit; Wrong_Opcode_Form for any other byte.
  ZT_Result read(ZT_Opcode& opcode, ZT_File& file) override;
  // 0x14 and 't' skip binary points, any other byte text points.
  ZT_Result skip_operands(ZT_Opcode& opcode, ZT_File& file) override;
  // Fewer than 3 points: nothing written, Ok. Else sync, then merge or wait.
  ZT_Result write(ZT_File& file) override;
  ZT_Result dump(ZT_File& file) override { return write_points(file, 'T', 't', 0x14); }
  ZT_Result delay(ZT_File& file) override;
  // Joins a strip that shares an edge with this one (the shared points once); a single
  // triangle's vertices are reordered where that lets it attach. Throws ZT_Result 5 without
  // memory for the joined strip.
  bool merge(const ZT_Drawable& other) override;
  void update_bounds(ZT_File& file) override { add_points_to_bounds(*this, m_points, m_count, &file); }

  static ZT_Result default_action(ZT_Polytriangle&, ZT_File&) { return ZT_Result::Ok; }

  static constexpr int32_t max_merged_count = ZT_Point_Set_Data::max_count;
};
