// Ellipses, elliptic arcs, circles and circular arcs. ZT_Ellipse holds the geometry and reads
// every form; ZT_Outline_Ellipse and ZT_Filled_Ellipse differ only in the fill they force before
// writing. Ellipses are written at once: never delayed or merged. Angles are unsigned fractions
// of a turn in 1/65,536 (16,384 = 90 degrees), counter-clockwise.
#pragma once

#include <cstdint>

#include "core/zt_object.h"

class ZT_Ellipse : public ZT_Drawable {
public:
  static constexpr int32_t full_turn = 65536;

  // A full ellipse of size 0 at (0, 0).
  ZT_Ellipse() = default;

  // The value form: start keeps its low 16 bits; end is taken modulo 65,536 and moved a turn on
  // when it is not past the start; tilt 0; complete, not transformed.
  void set(const ZT_Logical_Point& centre, int32_t major, int32_t minor, int32_t start, int32_t end);

  Object_Type object_type() const override { return Drawable; }
  // 'E', 'R', "(Ellipse", "(Circle", 'e', 'r', 0x12, 0x92; resumable.
  ZT_Result read(ZT_Opcode& opcode, ZT_File& file) override;
  ZT_Result skip_operands(ZT_Opcode& opcode, ZT_File& file) override;
  void update_bounds(ZT_File& file) override;

  // Flushes the pending drawable, forces the fill on (filled) or off (outline) when the stream
  // has the other, syncs the class's mask, applies the file transform once, then writes the
  // shortest form that holds the geometry.
  ZT_Result write_ellipse(ZT_File& file, bool filled);
  // The file transform, applied once: centre mapped, axes scaled, tilt turned by the rotation.
  void apply_transform(const ZT_Transform& transform);

  ZT_Logical_Point centre;
  int32_t major = 0;
  int32_t minor = 0;
  uint16_t start = 0;
  int32_t end = full_turn;
  uint16_t tilt = 0;
  int32_t read_stage = 0;
  bool transformed = false;

private:
  ZT_Result read_text_pair(ZT_File& file, int32_t& first, int32_t& second);
  ZT_Result finish_read(ZT_File& file);
  int32_t m_pair_stage = 0;
  int32_t m_first = 0;
};

class ZT_Outline_Ellipse
    : public ZT_Object_Of<ZT_Outline_Ellipse, ZT_Id::ZT_Outline_Ellipse, ZT_Object::Drawable, ZT_Ellipse> {
public:
  ZT_Outline_Ellipse() = default;
  ZT_Outline_Ellipse(const ZT_Logical_Point& centre, int32_t major, int32_t minor, int32_t start,
                     int32_t end) {
    set(centre, major, minor, start, end);
  }
  ZT_Result write(ZT_File& file) override { return write_ellipse(file, false); }
  static ZT_Result default_action(ZT_Outline_Ellipse&, ZT_File&) { return ZT_Result::Ok; }
};

class ZT_Filled_Ellipse
    : public ZT_Object_Of<ZT_Filled_Ellipse, ZT_Id::ZT_Filled_Ellipse, ZT_Object::Drawable, ZT_Ellipse> {
public:
  ZT_Filled_Ellipse() = default;
  ZT_Filled_Ellipse(const ZT_Logical_Point& centre, int32_t major, int32_t minor, int32_t start,
                    int32_t end) {
    set(centre, major, minor, start, end);
  }
  ZT_Result write(ZT_File& file) override { return write_ellipse(file, true); }
  static ZT_Result default_action(ZT_Filled_Ellipse&, ZT_File&) { return ZT_Result::Ok; }
};
