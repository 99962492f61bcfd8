// Polylines (delayed and merged), polygons (written at once) and origins.
#include "opcodes/zt_polyline.h"

#include <algorithm>
#include <memory>
#include <new>

#include "core/zt_file.h"
#include "core/zt_numbers.h"

namespace {

// Decodes, joins and writes opcodes made of points. A polyline handed to write has its attributes
// synced and then goes to the file's pending slot; dump produces its bytes later, after merge may
// have joined more polylines to it. Polygons empty that slot first and write their points
// directly. An origin moves the file's current point, from which later relative coordinates are
// counted.
constexpr uint32_t polyline_mask = 0x022FA53Du;
constexpr uint32_t polygon_mask = 0x1E2F210Du;

// Reads the point list of the n-point opcodes shared by polylines and polygons.
ZT_Result read_point_list(ZT_Point_Set& set, uint8_t byte, ZT_File& file) {
  switch (byte) {
    case 0x10:
      return set.read_points16(file);
    case 'p':
      return set.read_points32(file);
    case 'P':
      return set.read_ascii_points(file);
    default:
      return ZT_Result::Wrong_Opcode_Form;
  }
}

ZT_Result skip_point_list(ZT_Point_Set& set, uint8_t byte, ZT_File& file) {
  switch (byte) {
    case 0x10:
      return set.skip_points16(file);
    case 'p':
      return set.skip_points32(file);
    case 'P':
      return set.skip_ascii_points(file);
    default:
      return ZT_Result::Wrong_Opcode_Form;
  }
}

}  // namespace

// ---- ZT_Polyline ----

ZT_Polyline::ZT_Polyline(int32_t count, const ZT_Logical_Point* points, bool copy) {
  set(count, points, copy);
}

void ZT_Polyline::update_bounds(ZT_File& file) {
  add_points_to_bounds(*this, m_points, m_count, &file);
}

ZT_Result ZT_Polyline::read(ZT_Opcode& opcode, ZT_File& file) {
  if (opcode.form() != ZT_Opcode::Single_Byte) return ZT_Result::Wrong_Opcode_Form;
  const uint8_t byte = opcode.token()[0];
  if (byte == 0x0C || byte == 'l' || byte == 'L') {
    if (m_allocated < 2) {
      ZT_TRY(reallocate(2, 0));
      m_count = 2;
      m_loop_index = 0;
    }
    if (byte == 'L') {
      // The loop index keeps the point being read while the text arrives.
      while (m_loop_index < 2) {
        ZT_TRY(file.read_ascii_point(m_points[m_loop_index]));
        ++m_loop_index;
      }
      m_loop_index = 0;
      m_relative = false;
    } else {
      const bool sixteen = byte == 0x0C;
      uint8_t raw[16];
      // The whole operand is fetched before any point changes, so a failed read leaves both points
      // as they were. The second point's y sits at byte 6 in the 16-bit form and at byte 12 in the
      // 32-bit form.
      ZT_TRY(file.read(sixteen ? 8 : 16, raw));
      for (int i = 0; i < 2; ++i) {
        if (sixteen) {
          m_points[i].x = zt_get_i16(raw + 4 * i);
          m_points[i].y = zt_get_i16(raw + 4 * i + 2);
        } else {
          m_points[i].x = zt_get_i32(raw + 8 * i);
          m_points[i].y = zt_get_i32(raw + 8 * i + 4);
        }
      }
      m_relative = true;
    }
    // The coordinates just read are untransformed, so a flag left from earlier contents must not
    // survive into finish_read.
    m_transformed = false;
    ZT_TRY(finish_read(file));
  } else {
    ZT_TRY(read_point_list(*this, byte, file));
  }
  m_allocated = std::max(m_allocated, m_count);
  read_complete = true;
  return ZT_Result::Ok;
}

ZT_Result ZT_Polyline::skip_operands(ZT_Opcode& opcode, ZT_File& file) {
  if (opcode.form() != ZT_Opcode::Single_Byte) return ZT_Result::Wrong_Opcode_Form;
  const uint8_t byte = opcode.token()[0];
  switch (byte) {
    case 0x0C:
      ZT_TRY(file.skip(8));
      break;
    case 'l':
      ZT_TRY(file.skip(16));
      break;
    // Text points have no fixed length, so they are parsed and dropped. m_loop_index counts the
    // finished ones: a call repeated after an early return goes on with the next point, and the
    // reset to 0 prepares the following use.
    case 'L': {
      ZT_Logical_Point point;
      while (m_loop_index < 2) {
        ZT_TRY(file.read_ascii_point(point));
        ++m_loop_index;
      }
      m_loop_index = 0;
      break;
    }
    default:
      ZT_TRY(skip_point_list(*this, byte, file));
  }
  read_complete = true;
  return ZT_Result::Ok;
}

ZT_Result ZT_Polyline::write(ZT_File& file) {
  if (m_count < 1) return ZT_Result::Not_Supported;  // a polyline of no points has no opcode
  // A failed sync returns before the polyline reaches the slot, so nothing waits there without its
  // attributes.
  ZT_TRY(file.sync_target_filled(false, polyline_mask));
  return file.pend_drawable(*this);
}

ZT_Result ZT_Polyline::delay(ZT_File& file) {
  return file.delay_copy(*this);
}

ZT_Result ZT_Polyline::dump(ZT_File& file) {
  // The short opcodes carry no count and hold exactly two points; a list of 1, or of 3 and more,
  // needs the counted forms.
  if (m_count != 2) return write_points(file, 'P', 'p', 0x10);
  if (file.heuristics().apply_transform) ZT_TRY(transform(file.heuristics().transform));
  if (!file.heuristics().allow_binary_data) {
    if (m_relative) ZT_TRY(to_absolute(file));
    ZT_TRY(file.write_geometry_line_start());
    ZT_TRY(file.write_text("L "));
    ZT_TRY(file.write_ascii_points(1, m_points));
    ZT_TRY(file.write_text(" "));
    return file.write_ascii_points(1, m_points + 1);
  }
  ZT_TRY(to_relative(file));
  // Both the start and the step must fit. A start of (10, 20) with a step of (40000, 0) takes the
  // 17-byte 'l' form, one opcode byte and four 32-bit values, instead of the 9-byte form.
  if (first_point_fits_16() && deltas_fit_16()) {
    return file.write_in_place(9, [this](uint8_t* bytes) {
      bytes[0] = 0x0C;
      for (int i = 0; i < 2; ++i) {
        zt_put_u16(bytes + 1 + 4 * i, static_cast<uint16_t>(m_points[i].x));
        zt_put_u16(bytes + 3 + 4 * i, static_cast<uint16_t>(m_points[i].y));
      }
    });
  }
  return file.write_in_place(17, [this](uint8_t* bytes) {
    bytes[0] = 'l';
    for (int i = 0; i < 2; ++i) {
      zt_put_u32(bytes + 1 + 8 * i, static_cast<uint32_t>(m_points[i].x));
      zt_put_u32(bytes + 5 + 8 * i, static_cast<uint32_t>(m_points[i].y));
    }
  });
}

bool ZT_Polyline::merge(const ZT_Drawable& other_drawable) {
  // The cast is unchecked: the caller must pass a polyline. End points are compared by value, so
  // both lists have to be absolute and in the same transform state, or equal numbers could mean
  // different places.
  const auto& other = static_cast<const ZT_Polyline&>(other_drawable);
  const int32_t n = m_count, m = other.m_count;
  if (n < 1 || m < 1 || m_relative || other.m_relative || m_transformed != other.m_transformed) return false;
  // Summed in 64 bits so that two large counts cannot overflow before the limit is tested.
  if (int64_t{n} + m - 1 > max_merged_count) return false;
  const ZT_Logical_Point* a = m_points;
  const ZT_Logical_Point* b = other.m_points;
  // Which end of A meets which end of B, and in which order B's points join.
  enum { None, Reversed_Before, After, Reversed_After, Before } how = None;
  // The first match wins when several ends coincide. With A = (0,0),(5,0) and B = (5,0),(5,5), A's
  // last point meets B's first, so After applies and the result is (0,0),(5,0),(5,5).
  if (a[0] == b[0])
    how = Reversed_Before;
  else if (a[n - 1] == b[0])
    how = After;
  else if (a[n - 1] == b[m - 1])
    how = Reversed_After;
  else if (a[0] == b[m - 1])
    how = Before;
  if (how == None) return false;
  const int32_t total = n + m - 1;
  if (total > m_allocated) {
    // Twice the needed size is requested, 6 slots for a total of 3, so that a run of small merges
    // seldom reallocates. Running out of memory is thrown, since returning false would just mean
    // that the ends do not meet.
    ZT_Result r = reallocate(2 * total, n);
    if (r != ZT_Result::Ok) throw r;
  }
  // Taken after the possible reallocation, which can leave the earlier pointer a stale.
  ZT_Logical_Point* p = m_points;
  switch (how) {
    case Reversed_Before:  // b(m-1) .. b1, a0 .. a(n-1)
      // A's points move up within one buffer, so they are copied from the back to keep unread ones
      // intact. With n = 3 and m = 3 they go to slots 2 to 4, and b2, b1 fill slots 0 and 1.
      std::copy_backward(p, p + n, p + total);
      for (int32_t i = 0; i < m - 1; ++i) p[i] = b[m - 1 - i];
      break;
    case After:  // a0 .. a(n-1), b1 .. b(m-1)
      std::copy(b + 1, b + m, p + n);
      break;
    case Reversed_After:  // a0 .. a(n-1), b(m-2) .. b0
      for (int32_t i = 0; i < m - 1; ++i) p[n + i] = b[m - 2 - i];
      break;
    case Before:  // b0 .. b(m-2), a0 .. a(n-1)
      std::copy_backward(p, p + n, p + total);
      std::copy(b, b + m - 1, p);
      break;
    case None:
      break;
  }
  m_count = total;
  return true;
}

// ---- ZT_Polygon ----

ZT_Polygon::ZT_Polygon(int32_t count, const ZT_Logical_Point* points, bool copy) {
  set(count, points, copy);
}

void ZT_Polygon::update_bounds(ZT_File& file) {
  add_points_to_bounds(*this, m_points, m_count, &file);
}

ZT_Result ZT_Polygon::read(ZT_Opcode& opcode, ZT_File& file) {
  if (opcode.form() != ZT_Opcode::Single_Byte) return ZT_Result::Wrong_Opcode_Form;
  ZT_TRY(read_point_list(*this, opcode.token()[0], file));
  read_complete = true;
  return ZT_Result::Ok;
}

ZT_Result ZT_Polygon::skip_operands(ZT_Opcode& opcode, ZT_File& file) {
  if (opcode.form() != ZT_Opcode::Single_Byte) return ZT_Result::Wrong_Opcode_Form;
  ZT_TRY(skip_point_list(*this, opcode.token()[0], file));
  read_complete = true;
  return ZT_Result::Ok;
}

ZT_Result ZT_Polygon::write(ZT_File& file) {
  if (m_count < 1) return ZT_Result::Not_Supported;
  // The waiting drawable has to precede this polygon's attributes and points, or the drawing order
  // would change.
  ZT_TRY(file.dump_pending_drawable());
  ZT_TRY(file.sync_target_filled(true, polygon_mask));
  return write_points(file, 'P', 'p', 0x10);
}

// ---- ZT_Origin ----

ZT_Result ZT_Origin::read(ZT_Opcode& opcode, ZT_File& file) {
  if (opcode.form() != ZT_Opcode::Single_Byte) return ZT_Result::Wrong_Opcode_Form;
  uint8_t raw[8];
  ZT_TRY(file.read(8, raw));
  point.x = zt_get_i32(raw);
  point.y = zt_get_i32(raw + 4);
  read_complete = true;
  return ZT_Result::Ok;
}

ZT_Result ZT_Origin::skip_operands(ZT_Opcode& opcode, ZT_File& file) {
  ZT_TRY(file.skip(8));
  read_complete = true;
  return ZT_Result::Ok;
}

ZT_Result ZT_Origin::write_origin(ZT_File& file, bool make_current) {
  ZT_TRY(file.write_prologue());
  ZT_TRY(file.write_in_place(9, [this](uint8_t* bytes) {
    bytes[0] = 'O';
    zt_put_u32(bytes + 1, static_cast<uint32_t>(point.x));
    zt_put_u32(bytes + 5, static_cast<uint32_t>(point.y));
  }));
  // Called for its side effect on the current point; the returned difference is dropped. It
  // follows the write, so a failed write leaves the current point alone.
  if (make_current) file.to_relative(point);
  return ZT_Result::Ok;
}

ZT_Result ZT_Origin::default_action(ZT_Origin& origin, ZT_File& file) {
  file.to_relative(origin.point);
  return ZT_Result::Ok;
}
