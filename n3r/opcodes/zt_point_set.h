// Point sets: the lists of 32-bit stream points that most drawables carry, their conversion
// between absolute points and deltas from the file's current point, and their three stream forms
// (text with absolute points, binary with 32-bit or with 16-bit deltas).
#pragma once

#include <cstdint>
#include <memory>

#include "core/zt_geometry.h"
#include "core/zt_result.h"

class ZT_File;

class ZT_Point_Set_Data {
public:
  // The most points the binary count can hold (255 + 65,536).
  static constexpr int32_t max_count = 65791;

  ZT_Point_Set_Data() = default;
  ZT_Point_Set_Data(const ZT_Point_Set_Data&) = delete;
  ZT_Point_Set_Data& operator=(const ZT_Point_Set_Data&) = delete;
  virtual ~ZT_Point_Set_Data() = default;

  virtual bool first_point_fits_16() const;
  virtual bool deltas_fit_16() const;
  virtual bool compare(const ZT_Point_Set_Data& other) const;
  virtual ZT_Result to_absolute(ZT_File& file);
  virtual ZT_Result to_relative(ZT_File& file);
  // Clamps count to max_count and clears both flags. With `copy` the points are copied into an
  // owned array with 3 spare slots for later merges (throws ZT_Result::Out_Of_Memory without memory);
  // otherwise the caller's array is adopted and never freed or grown in place.
  virtual void set(int32_t count, const ZT_Logical_Point* points, bool copy);
  virtual ZT_Result transform(const ZT_Transform& transform);

  int32_t count() const { return m_count; }
  int32_t allocated() const { return m_allocated; }
  const ZT_Logical_Point* points() const { return m_points; }
  ZT_Logical_Point* points() { return m_points; }
  bool transformed() const { return m_transformed; }
  bool relative() const { return m_relative; }

protected:
  // Makes the points writable in an owned array (a copy of adopted points); Out_Of_Memory.
  ZT_Result own_points();
  // Replaces the array by an owned one of `slots` elements holding the first `keep` points.
  ZT_Result reallocate(int32_t slots, int32_t keep);

  int32_t m_count = 0;
  int32_t m_allocated = 0;
  ZT_Logical_Point* m_points = nullptr;
  std::unique_ptr<ZT_Logical_Point[]> m_owned;
  bool m_transformed = false;
  bool m_relative = false;

private:
  // Owned points of small sets stand in the object itself, without a heap allocation. The slots
  // start uninitialised (a set writes its points before it reads them), so making a set costs
  // no clearing.
  static constexpr int32_t inline_slots = 8;
  union Inline_Points {
    Inline_Points() {}
    ZT_Logical_Point at[inline_slots];
  } m_inline;
};

class ZT_Point_Set : public ZT_Point_Set_Data {
public:
  virtual void clear();
  // Read count and points after the opcode byte; resumable.
  virtual ZT_Result read_points32(ZT_File& file);
  virtual ZT_Result read_ascii_points(ZT_File& file);
  virtual ZT_Result read_points16(ZT_File& file);
  // Writes the smallest form that holds the points: text in ASCII streams (and beyond
  // max_count points), else 16-bit deltas (after an origin when only the first delta is too
  // large), else 32-bit deltas. The opcode bytes are the calling drawable's.
  virtual ZT_Result write_points(ZT_File& file, uint8_t text_opcode, uint8_t opcode32, uint8_t opcode16);
  virtual ZT_Result skip_points32(ZT_File& file);
  virtual ZT_Result skip_ascii_points(ZT_File& file);
  virtual ZT_Result skip_points16(ZT_File& file);

  // The largest point count a text stream may announce; a larger count is corrupt.
  static constexpr int32_t max_text_count = 16 * 1024 * 1024;

protected:
  ZT_Result read_binary_points(ZT_File& file, bool sixteen);
  ZT_Result read_binary_count(ZT_File& file);
  ZT_Result read_text_count(ZT_File& file);
  ZT_Result finish_read(ZT_File& file);

  int32_t m_loop_index = 0;
};
