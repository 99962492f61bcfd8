// Polylines, polygons and origins. ZT_Polyline is the main drawable: consecutive polylines that
// share an end point merge in the file's pending slot before they reach the stream. ZT_Polygon
// is a filled outline with the same opcodes, written at once. ZT_Origin carries one absolute
// point and resets the file's current point, the reference of relative coordinates.
#pragma once

#include "core/zt_object.h"
#include "opcodes/zt_point_set.h"

class ZT_Polyline : public ZT_Object_Of<ZT_Polyline, ZT_Id::ZT_Polyline, ZT_Object::Drawable, ZT_Drawable>,
                    public ZT_Point_Set {
public:
  // User-provided, so that a polyline made in kept storage is not cleared whole first.
  ZT_Polyline() {}
  // Points as ZT_Point_Set_Data::set gives them (clamped, copied with spare slots or adopted).
  ZT_Polyline(int32_t count, const ZT_Logical_Point* points, bool copy);

  // 'P' 'p' 0x10 (n points), 'L' 'l' 0x0C (two points); Wrong_Opcode_Form otherwise.
  ZT_Result read(ZT_Opcode& opcode, ZT_File& file) override;
  // Syncs the target rendition with the polyline mask (fill forced off when the stream has it
  // on), then merges into or waits in the file's pending slot. Not_Supported for no points.
  ZT_Result write(ZT_File& file) override;
  ZT_Result skip_operands(ZT_Opcode& opcode, ZT_File& file) override;
  ZT_Result delay(ZT_File& file) override;
  ZT_Result dump(ZT_File& file) override;
  // Joins a polyline that shares an end point with this one; the shared point appears once.
  bool merge(const ZT_Drawable& other) override;
  void update_bounds(ZT_File& file) override;

  static ZT_Result default_action(ZT_Polyline&, ZT_File&) { return ZT_Result::Ok; }

  // A merged polyline stops growing at the most points one binary opcode carries, so
  // merging keeps the stream's form and a bounded buffer.
  static constexpr int32_t max_merged_count = ZT_Point_Set_Data::max_count;
};

class ZT_Polygon : public ZT_Object_Of<ZT_Polygon, ZT_Id::ZT_Polygon, ZT_Object::Drawable, ZT_Drawable>,
                   public ZT_Point_Set {
public:
  ZT_Polygon() = default;
  ZT_Polygon(int32_t count, const ZT_Logical_Point* points, bool copy);

  ZT_Result read(ZT_Opcode& opcode, ZT_File& file) override;
  // Flushes the pending drawable, syncs with the polygon mask (fill forced on when the stream
  // has it off) and writes the points at once.
  ZT_Result write(ZT_File& file) override;
  ZT_Result skip_operands(ZT_Opcode& opcode, ZT_File& file) override;
  void update_bounds(ZT_File& file) override;

  static ZT_Result default_action(ZT_Polygon&, ZT_File&) { return ZT_Result::Ok; }
};

class ZT_Origin : public ZT_Object_Of<ZT_Origin, ZT_Id::ZT_Origin, ZT_Object::Drawable> {
public:
  ZT_Origin() = default;
  explicit ZT_Origin(const ZT_Logical_Point& at) : point(at) {}

  ZT_Result read(ZT_Opcode& opcode, ZT_File& file) override;
  // Writes the origin and makes its point the file's current point.
  ZT_Result write(ZT_File& file) override { return write_origin(file, true); }
  ZT_Result skip_operands(ZT_Opcode& opcode, ZT_File& file) override;
  // 'O', int32 x, int32 y in every file mode, after the attribute prologue.
  ZT_Result write_origin(ZT_File& file, bool make_current);

  // Makes the point the file's current point.
  static ZT_Result default_action(ZT_Origin& origin, ZT_File& file);

  ZT_Logical_Point point;
};
