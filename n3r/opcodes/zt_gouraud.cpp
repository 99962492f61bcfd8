// Gouraud polylines and triangle strips: vertices with colours in the text form and the 16-bit
// and 32-bit binary forms, written without touching the object and read resumably.
#include "opcodes/zt_gouraud.h"

#include <algorithm>
#include <new>
#include <utility>

#include "core/zt_file.h"
#include "core/zt_numbers.h"
#include "opcodes/zt_color.h"
#include "opcodes/zt_polyline.h"

namespace {

constexpr uint32_t polyline_mask = 0x2FA53Cu;
constexpr uint32_t polytriangle_mask = 0x1E27210Cu;

bool fits_16(int32_t v) {
  return v >= -32768 && v <= 32767;
}

// Subtracts in unsigned arithmetic because signed overflow is undefined in C++. The result wraps:
// 2147483647 minus -2147483648 gives -1, and adding -1 back modulo 2^32 restores the point.
ZT_Logical_Point difference(const ZT_Logical_Point& a, const ZT_Logical_Point& b) {
  return {static_cast<int32_t>(static_cast<uint32_t>(a.x) - static_cast<uint32_t>(b.x)),
          static_cast<int32_t>(static_cast<uint32_t>(a.y) - static_cast<uint32_t>(b.y))};
}

}  // namespace

// ---- vertices and colours ----

ZT_Result ZT_Gouraud_Point_Set_Data::allocate_colors(int32_t count, int32_t keep) {
  std::unique_ptr<uint32_t[]> colors(new (std::nothrow) uint32_t[static_cast<size_t>(count)]());
  if (!colors) return ZT_Result::Out_Of_Memory;
  if (keep > 0) std::copy(m_colors.get(), m_colors.get() + keep, colors.get());
  m_colors = std::move(colors);
  m_colors_owned = count;
  return ZT_Result::Ok;
}

// Without colours the set becomes empty, whatever count says, since a vertex cannot be written
// without its colour. Throws Out_Of_Memory when the colour array cannot be allocated.
void ZT_Gouraud_Point_Set_Data::set_vertices(int32_t count, const ZT_Logical_Point* points,
                                             const uint32_t* colors) {
  set(colors ? count : 0, points, true);
  m_colors.reset();
  m_colors_owned = 0;
  if (m_count == 0) return;
  if (allocate_colors(m_count, 0) != ZT_Result::Ok) throw ZT_Result(ZT_Result::Out_Of_Memory);
  std::copy(colors, colors + m_count, m_colors.get());
}

// ---- writing ----

ZT_Result ZT_Gouraud_Point_Set::write_points(ZT_File& file, const char* name, uint8_t byte32,
                                             uint8_t byte16) const {
  if (m_count < 1) return ZT_Result::Ok;
  // Points already transformed must not be transformed a second time. The lambda below works on a
  // copy, which keeps this method const.
  const bool apply = file.heuristics().apply_transform && !m_transformed;
  const ZT_Transform& transform = file.heuristics().transform;
  auto vertex = [&](int32_t i) {
    return apply ? ZT_Logical_Point::transform(m_points[i], transform) : m_points[i];
  };

  // More than max_count vertices are written as text even in a binary stream, as read_binary
  // refuses such a count.
  if (!file.heuristics().allow_binary_data || m_count > max_count) {
    ZT_TRY(file.write_geometry_line_start());
    ZT_TRY(file.write_text("("));
    ZT_TRY(file.write_text(name));
    ZT_TRY(file.write_text(" "));
    ZT_TRY(file.write_ascii_int(m_count));
    for (int32_t i = 0; i < m_count; ++i) {
      // Vertices 0, 3, 6 and so on start a new indented line, so 7 vertices take three lines.
      if (i % 3 == 0) {
        ZT_TRY(file.write_geometry_line_start());
        ZT_TRY(file.write_text("    "));
      } else {
        ZT_TRY(file.write_text(" "));
      }
      const ZT_Logical_Point p = vertex(i);
      ZT_TRY(file.write_ascii_points(1, &p));
      ZT_TRY(file.write_text(" "));
      ZT_TRY(file.write_ascii_rgba(m_colors[i]));
    }
    return file.write_text(")");
  }

  // The form is chosen from the deltas before anything is written.
  const ZT_Logical_Point first = vertex(0);
  const ZT_Logical_Point first_delta = difference(first, file.current_point());
  bool deltas_fit = true;
  ZT_Logical_Point previous = first;
  for (int32_t i = 1; i < m_count && deltas_fit; ++i) {
    const ZT_Logical_Point p = vertex(i);
    const ZT_Logical_Point d = difference(p, previous);
    deltas_fit = fits_16(d.x) && fits_16(d.y);
    previous = p;
  }
  const bool first_fits = fits_16(first_delta.x) && fits_16(first_delta.y);
  // A 16-bit vertex takes 8 bytes instead of 12. If just the first delta is too large, an extra
  // origin opcode makes the short form possible; that is done from 3 vertices on, where 12 bytes
  // are saved.
  const bool sixteen = deltas_fit && (first_fits || m_count >= 3);
  const bool from_origin = sixteen && !first_fits;
  if (from_origin) {
    // With the current point at (0, 0) and vertices (100000, 0), (100010, 5) and (100020, 0), the
    // origin moves to the first vertex, whose delta is then written as (0, 0), followed by (10, 5)
    // and (10, -5).
    ZT_Origin origin(first);
    ZT_TRY(origin.write_origin(file, false));
  }
  ZT_TRY(file.write_byte(sixteen ? byte16 : byte32));
  ZT_TRY(file.write_count(m_count));
  uint8_t buffer[4096];
  int32_t used = 0;
  for (int32_t i = 0; i < m_count; ++i) {
    // The 16-bit casts below rely on these deltas being the consecutive differences measured
    // above, so the vertices must pass through in order.
    ZT_Logical_Point d = file.to_relative(vertex(i));
    if (i == 0 && from_origin) d = ZT_Logical_Point{};
    if (sixteen) {
      zt_put_u16(buffer + used, static_cast<uint16_t>(d.x));
      zt_put_u16(buffer + used + 2, static_cast<uint16_t>(d.y));
      used += 4;
    } else {
      zt_put_u32(buffer + used, static_cast<uint32_t>(d.x));
      zt_put_u32(buffer + used + 4, static_cast<uint32_t>(d.y));
      used += 8;
    }
    const uint32_t c = m_colors[i];
    // Colours are packed with alpha in the top byte but go out as red, green, blue, alpha:
    // 0x80FF4020 becomes FF 40 20 80.
    const uint8_t rgba[4] = {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8),
                             static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 24)};
    std::copy(rgba, rgba + 4, buffer + used);
    used += 4;
    // Twelve bytes is the larger vertex size, so the next vertex always fits. The buffer is
    // flushed after 341 vertices (4092 bytes) in the 32-bit form and after 511 (4088 bytes) in the
    // 16-bit form.
    if (used + 12 > static_cast<int32_t>(sizeof buffer)) {
      ZT_TRY(file.write_bytes(used, buffer));
      used = 0;
    }
  }
  return used > 0 ? file.write_bytes(used, buffer) : ZT_Result(ZT_Result::Ok);
}

ZT_Result ZT_Gouraud_Polyline::write(ZT_File& file) {
  if (m_count < 1) return ZT_Result::Ok;
  // The pending drawable and the changed attributes have to reach the stream before this opcode,
  // so that each applies to the right geometry.
  ZT_TRY(file.dump_pending_drawable());
  ZT_TRY(file.sync_target_filled(false, polyline_mask));
  return write_points(file, "GourLine", 'q', 0x11);
}

ZT_Result ZT_Gouraud_Polytriangle::write(ZT_File& file) {
  if (file.target_version() < 600) return ZT_Result::Ok;
  ZT_TRY(file.dump_pending_drawable());
  // Fewer than three vertices form no triangle, but the pending drawable has been written out by
  // then.
  if (m_count < 3) return ZT_Result::Ok;
  ZT_TRY(file.sync_target_filled(true, polytriangle_mask));
  return write_points(file, "Gouraud", 'g', 0x07);
}

// ---- reading ----

ZT_Result ZT_Gouraud_Point_Set::read_binary(ZT_File& file, bool sixteen) {
  const bool keep = m_read_mode == 0;
  if (m_read_stage == 0) {
    int32_t count = 0;
    ZT_TRY(file.read_count(count));
    if (count < 1 || count > max_count) return ZT_Result::Corrupt_Data;
    if (keep) {
      // The set counts as empty until both arrays exist, so a failed allocation leaves no count
      // without storage.
      m_count = 0;
      ZT_TRY(reallocate(count, 0));
      ZT_TRY(allocate_colors(count, 0));
      m_count = count;
    }
    m_text_count = count;
    m_vertex_index = 0;
    m_read_stage = 1;
  }
  if (!keep) {
    // A vertex is two coordinates of 2 or 4 bytes plus 4 colour bytes, so 10 vertices mean 80 or
    // 120 bytes to skip.
    ZT_TRY(file.skip(m_text_count * (sixteen ? 8 : 12)));
    m_read_stage = 0;
    return ZT_Result::Ok;
  }
  while (m_vertex_index < m_count) {
    // Stage 1 expects a point and stage 2 its colour. A wait between the two resumes at the colour
    // and does not read the point again.
    if (m_read_stage == 1) {
      ZT_Logical_Point& p = m_points[m_vertex_index];
      ZT_TRY(sixteen ? file.read_points16(1, &p) : file.read_points32(1, &p));
      m_read_stage = 2;
    }
    ZT_TRY(file.read_rgba(m_colors[m_vertex_index]));
    m_read_stage = 1;
    ++m_vertex_index;
  }
  m_read_stage = 0;
  // The binary points are deltas; they have to be made absolute before the file's transform is
  // applied.
  m_relative = true;
  m_transformed = false;
  ZT_TRY(to_absolute(file));
  return file.heuristics().apply_transform ? transform(file.heuristics().transform)
                                           : ZT_Result(ZT_Result::Ok);
}

ZT_Result ZT_Gouraud_Point_Set::read_text(ZT_Opcode& opcode, ZT_File& file) {
  const bool keep = m_read_mode == 0;
  if (m_read_stage == 0) {
    int32_t count = 0;
    ZT_TRY(file.read_ascii_int32(count));
    if (count < 1 || count > max_text_count) return ZT_Result::Corrupt_Data;
    // Stays 0 until the closing parenthesis is found, so an interrupted read does not expose a
    // partial set.
    m_count = 0;
    if (keep) {
      // The arrays grow as vertices arrive, so a large count costs memory only when it is real.
      const int32_t slots = std::min(count, 4096);
      ZT_TRY(reallocate(slots, 0));
      ZT_TRY(allocate_colors(slots, 0));
    }
    m_text_count = count;
    m_vertex_index = 0;
    m_read_stage = 1;
  }
  // Stage 3 means that the vertices are done and just the closing parenthesis is outstanding; a
  // resumed call then bypasses the loop.
  while (m_read_stage != 3 && m_vertex_index < m_text_count) {
    if (keep && m_vertex_index >= m_allocated) {
      // Doubles the storage up to the declared count: 10000 vertices go through 4096, 8192 and
      // 10000 slots. The 64-bit product cannot overflow.
      const int32_t slots = static_cast<int32_t>(std::min<int64_t>(int64_t{m_allocated} * 2, m_text_count));
      ZT_TRY(reallocate(slots, m_vertex_index));
      ZT_TRY(allocate_colors(slots, m_vertex_index));
    }
    ZT_Logical_Point scratch;
    if (m_read_stage == 1) {
      ZT_TRY(file.read_ascii_point(keep ? m_points[m_vertex_index] : scratch));
      m_read_stage = 2;
    }
    ZT_Color color;
    ZT_TRY(file.read_ascii_color(color, false));
    if (keep) m_colors[m_vertex_index] = color.rgba;
    m_read_stage = 1;
    ++m_vertex_index;
  }
  m_read_stage = 3;
  ZT_TRY(opcode.skip_to_closing_paren(file));
  m_read_stage = 0;
  if (keep) {
    m_count = m_text_count;
    m_relative = false;
    m_transformed = false;
    if (file.heuristics().apply_transform) ZT_TRY(transform(file.heuristics().transform));
  }
  return ZT_Result::Ok;
}

ZT_Result ZT_Gouraud_Point_Set::read_vertices(ZT_Opcode& opcode, ZT_File& file, uint8_t byte32,
                                              uint8_t byte16, bool keep) {
  // The mode is fixed when an opcode begins; on a resumed call the keep argument has no effect.
  if (m_read_stage == 0) m_read_mode = keep ? 0 : 1;
  if (opcode.form() == ZT_Opcode::Single_Byte) {
    const uint8_t byte = opcode.token()[0];
    if (byte != byte32 && byte != byte16) return ZT_Result::Wrong_Opcode_Form;
    // The opcode byte alone tells the vertex width, which is not repeated in the operands.
    return read_binary(file, byte == byte16);
  }
  if (opcode.form() != ZT_Opcode::Extended_ASCII) return ZT_Result::Wrong_Opcode_Form;
  if (m_read_mode == 1 && m_read_stage == 0) return opcode.skip_to_closing_paren(file);
  return read_text(opcode, file);
}
