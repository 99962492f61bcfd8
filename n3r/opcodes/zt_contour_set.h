// ZT_Contour_Set: closed point lists (contours) that together bound an area with holes; also
// the clipping outline of a viewport. Written at once (never delayed or merged), in the text form
// "(Contour ...)" or the binary forms 0x0B (16-bit deltas) and 'k' (32-bit deltas).
#pragma once

#include <cstdint>
#include <memory>

#include "core/zt_object.h"

class ZT_Contour_Set
    : public ZT_Object_Of<ZT_Contour_Set, ZT_Id::ZT_Contour_Set, ZT_Object::Drawable, ZT_Drawable> {
public:
  // The largest total a caller may set, and the largest a binary opcode carries.
  static constexpr int32_t max_points = 65791;
  // The largest contour or point count a text stream may announce.
  static constexpr int32_t max_text_count = 16 * 1024 * 1024;

  // No contours, stamp -1.
  ZT_Contour_Set() = default;
  // One contour of min(count, 65791) copied points (zeros without points) and a fresh stamp.
  // Throws ZT_Result 5.
  ZT_Contour_Set(ZT_File& file, int32_t count, const ZT_Logical_Point* points);
  // A copy with the other's stamp: owned copies with `copy`, else the other's arrays adopted.
  ZT_Contour_Set(const ZT_Contour_Set& other, bool copy);
  ZT_Contour_Set& operator=(const ZT_Contour_Set&) = delete;

  // Takes the given stamp and arrays (total clamped to 65791): copied and owned with `copy`
  // (throws ZT_Result 5), else adopted and never freed.
  void set(int32_t stamp, int32_t contour_count, const int32_t* counts, int32_t total,
           const ZT_Logical_Point* points, bool copy);
  std::unique_ptr<ZT_Contour_Set> copy(bool copy_flag) const;

  ZT_Result to_absolute(ZT_File& file);
  ZT_Result to_relative(ZT_File& file);
  ZT_Result transform(const ZT_Transform& transform);

  // 0x0B, 'k' or "(Contour"; counts are bounded (binary totals to 65791) and a contour of no
  // points is corrupt. Resumable.
  ZT_Result read(ZT_Opcode& opcode, ZT_File& file) override;
  ZT_Result write(ZT_File& file) override { return write(file, false); }
  // Not nested: flushes the pending drawable and syncs the contour mask first. A set without
  // contours, or with a contour of no points, is refused with Not_Supported.
  ZT_Result write(ZT_File& file, bool nested);
  void update_bounds(ZT_File& file) override;

  static ZT_Result default_action(ZT_Contour_Set&, ZT_File&) { return ZT_Result::Ok; }

  int32_t stamp = -1;
  int32_t contour_count = 0;
  const int32_t* contour_point_counts = nullptr;
  int32_t total_point_count = 0;
  bool points_owned = false;
  bool counts_owned = false;
  ZT_Logical_Point* points = nullptr;
  bool transformed = false;
  bool relative = false;

private:
  ZT_Result own_points();
  ZT_Result grow_counts(int32_t slots);
  ZT_Result grow_points(int32_t slots);
  ZT_Result write_text_form(ZT_File& file);
  ZT_Result finish_read(ZT_File& file);
  void release();

  std::unique_ptr<int32_t[]> m_counts;
  std::unique_ptr<ZT_Logical_Point[]> m_points;
  int32_t m_counts_slots = 0;
  int32_t m_points_slots = 0;
  int32_t m_read_stage = 0;
  int32_t m_loop_index = 0;
};
