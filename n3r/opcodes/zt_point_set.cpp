// Point sets: absolute/relative conversion, the point transform and the three stream forms.
#include "opcodes/zt_point_set.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/zt_file.h"
#include "core/zt_numbers.h"
#include "opcodes/zt_polyline.h"

namespace {

bool fits_16(int32_t v) {
  return v >= -32768 && v <= 32767;
}

}  // namespace

bool ZT_Point_Set_Data::first_point_fits_16() const {
  return m_relative && m_count > 0 && fits_16(m_points[0].x) && fits_16(m_points[0].y);
}

bool ZT_Point_Set_Data::deltas_fit_16() const {
  if (!m_relative) return false;
  for (int32_t i = 1; i < m_count; ++i)
    if (!fits_16(m_points[i].x) || !fits_16(m_points[i].y)) return false;
  return true;
}

bool ZT_Point_Set_Data::compare(const ZT_Point_Set_Data& other) const {
  if (m_count != other.m_count || m_transformed != other.m_transformed || m_relative != other.m_relative)
    return false;
  return std::equal(m_points, m_points + m_count, other.m_points);
}

ZT_Result ZT_Point_Set_Data::reallocate(int32_t slots, int32_t keep) {
  if (slots <= inline_slots) {
    if (keep > 0 && m_points != m_inline) std::copy(m_points, m_points + keep, m_inline);
    m_owned.reset();
    m_points = m_inline;
    m_allocated = slots;
    return ZT_Result::Ok;
  }
  std::unique_ptr<ZT_Logical_Point[]> array(new (std::nothrow) ZT_Logical_Point[static_cast<size_t>(slots)]);
  if (!array) return ZT_Result::Out_Of_Memory;
  if (keep > 0) std::copy(m_points, m_points + keep, array.get());
  m_owned = std::move(array);
  m_points = m_owned.get();
  m_allocated = slots;
  return ZT_Result::Ok;
}

ZT_Result ZT_Point_Set_Data::own_points() {
  if (m_allocated > 0 || m_count == 0) return ZT_Result::Ok;
  return reallocate(m_count, m_count);
}

ZT_Result ZT_Point_Set_Data::to_relative(ZT_File& file) {
  if (m_relative) return ZT_Result::Ok;
  ZT_TRY(own_points());
  file.points_to_relative(m_count, m_points);
  m_relative = true;
  return ZT_Result::Ok;
}

ZT_Result ZT_Point_Set_Data::to_absolute(ZT_File& file) {
  if (!m_relative) return ZT_Result::Ok;
  ZT_TRY(own_points());
  file.points_to_absolute(m_count, m_points);
  m_relative = false;
  return ZT_Result::Ok;
}

ZT_Result ZT_Point_Set_Data::transform(const ZT_Transform& transform) {
  if (m_transformed) return ZT_Result::Ok;
  ZT_TRY(own_points());
  for (int32_t i = 0; i < m_count; ++i) m_points[i] = ZT_Logical_Point::transform(m_points[i], transform);
  m_transformed = true;
  return ZT_Result::Ok;
}

void ZT_Point_Set_Data::set(int32_t count, const ZT_Logical_Point* points, bool copy) {
  m_transformed = false;
  m_relative = false;
  count = std::clamp(count, 0, max_count);
  m_owned.reset();
  m_points = nullptr;
  m_allocated = 0;
  m_count = 0;
  if (points == nullptr || count == 0) return;
  if (copy) {
    const int32_t slots = count + 3 >= max_count ? count : count + 3;
    if (slots <= inline_slots) {
      if (points != m_inline) std::copy(points, points + count, m_inline);
      m_points = m_inline;
    } else {
      std::unique_ptr<ZT_Logical_Point[]> array(new (std::nothrow)
                                                    ZT_Logical_Point[static_cast<size_t>(slots)]);
      if (!array) throw ZT_Result(ZT_Result::Out_Of_Memory);
      std::copy(points, points + count, array.get());
      m_owned = std::move(array);
      m_points = m_owned.get();
    }
    m_allocated = slots;
  } else {
    m_points = const_cast<ZT_Logical_Point*>(points);
  }
  m_count = count;
}

void ZT_Point_Set::clear() {
  m_owned.reset();
  m_points = nullptr;
  m_count = 0;
  m_allocated = 0;
  m_transformed = false;
  m_relative = false;
  m_loop_index = 0;
}

ZT_Result ZT_Point_Set::read_binary_count(ZT_File& file) {
  if (m_count >= 1) return ZT_Result::Ok;
  int32_t count = 0;
  ZT_TRY(file.read_count(count));
  if (count < 1 || count > max_count) return ZT_Result::Corrupt_Data;
  ZT_TRY(reallocate(count, 0));
  m_count = count;
  return ZT_Result::Ok;
}

ZT_Result ZT_Point_Set::finish_read(ZT_File& file) {
  if (m_relative) ZT_TRY(to_absolute(file));
  if (file.heuristics().apply_transform) ZT_TRY(transform(file.heuristics().transform));
  return ZT_Result::Ok;
}

ZT_Result ZT_Point_Set::read_binary_points(ZT_File& file, bool sixteen) {
  // The common case: a one-byte count and its points held in the read-ahead, in a file whose
  // coordinate steps are its own and with no transform, is decoded and made absolute in one pass.
  const uint8_t* run = nullptr;
  const int32_t step = sixteen ? 4 : 8;
  if (m_count < 1 && !file.count_in_pieces() && file.own_point_steps() && !file.heuristics().apply_transform) {
    const int32_t held = file.held_run(run);
    if (held >= 1 && run[0] != 0 && held >= 1 + run[0] * step) {
      const int32_t count = run[0];
      ZT_TRY(reallocate(count, 0));
      const ZT_Logical_Point from = file.current_point();
      uint32_t x = static_cast<uint32_t>(from.x), y = static_cast<uint32_t>(from.y);
      const uint8_t* at = run + 1;
      // One loop per step size, so neither tests the size per point.
      if (sixteen) {
        for (int32_t i = 0; i < count; ++i, at += 4) {
          x += static_cast<uint32_t>(zt_get_i16(at)), y += static_cast<uint32_t>(zt_get_i16(at + 2));
          m_points[i] = {static_cast<int32_t>(x), static_cast<int32_t>(y)};
        }
      } else {
        for (int32_t i = 0; i < count; ++i, at += 8) {
          x += static_cast<uint32_t>(zt_get_i32(at)), y += static_cast<uint32_t>(zt_get_i32(at + 4));
          m_points[i] = {static_cast<int32_t>(x), static_cast<int32_t>(y)};
        }
      }
      file.take_held(1 + count * step);
      file.set_current_point(m_points[count - 1]);
      m_count = count;
      m_relative = false;
      m_transformed = false;
      return ZT_Result::Ok;
    }
  }
  ZT_TRY(read_binary_count(file));
  ZT_TRY(sixteen ? file.read_points16(m_count, m_points) : file.read_points32(m_count, m_points));
  m_relative = true;
  m_transformed = false;
  return finish_read(file);
}

ZT_Result ZT_Point_Set::read_points32(ZT_File& file) {
  return read_binary_points(file, false);
}

ZT_Result ZT_Point_Set::read_points16(ZT_File& file) {
  return read_binary_points(file, true);
}

ZT_Result ZT_Point_Set::read_text_count(ZT_File& file) {
  if (m_count >= 1) return ZT_Result::Ok;
  int32_t count = 0;
  ZT_TRY(file.read_ascii_int32(count));
  if (count < 1 || count > max_text_count) return ZT_Result::Corrupt_Data;
  // The array grows as points arrive, so a large count costs memory only when it is real.
  ZT_TRY(reallocate(std::min(count, 4096), 0));
  m_count = count;
  m_loop_index = 0;
  return ZT_Result::Ok;
}

ZT_Result ZT_Point_Set::read_ascii_points(ZT_File& file) {
  ZT_TRY(read_text_count(file));
  while (m_loop_index < m_count) {
    if (m_loop_index >= m_allocated)
      ZT_TRY(reallocate(static_cast<int32_t>(std::min<int64_t>(int64_t{m_allocated} * 2, m_count)),
                        m_loop_index));
    ZT_TRY(file.read_ascii_point(m_points[m_loop_index]));
    ++m_loop_index;
  }
  m_loop_index = 0;
  m_relative = false;
  m_transformed = false;
  return finish_read(file);
}

ZT_Result ZT_Point_Set::skip_points32(ZT_File& file) {
  int32_t count = 0;
  ZT_TRY(file.read_count(count));
  return file.skip(count * 8);
}

ZT_Result ZT_Point_Set::skip_points16(ZT_File& file) {
  int32_t count = 0;
  ZT_TRY(file.read_count(count));
  return file.skip(count * 4);
}

ZT_Result ZT_Point_Set::skip_ascii_points(ZT_File& file) {
  if (m_loop_index == 0 && m_count < 1) {
    int32_t count = 0;
    ZT_TRY(file.read_ascii_int32(count));
    if (count < 1 || count > max_text_count) return ZT_Result::Corrupt_Data;
    m_count = count;
  }
  ZT_Logical_Point point;
  while (m_loop_index < m_count) {
    ZT_TRY(file.read_ascii_point(point));
    ++m_loop_index;
  }
  m_loop_index = 0;
  m_count = 0;
  return ZT_Result::Ok;
}

ZT_Result ZT_Point_Set::write_points(ZT_File& file, uint8_t text_opcode, uint8_t opcode32, uint8_t opcode16) {
  // The set itself never changes: what goes out (transformed, absolute or relative) is worked
  // out point by point, so the same set can be written again, to this file or another.
  const ZT_Transform* transform =
      file.heuristics().apply_transform && !m_transformed ? &file.heuristics().transform : nullptr;
  ZT_Logical_Point transformed;
  auto source = [&](int32_t i) -> const ZT_Logical_Point& {
    if (!transform) return m_points[i];
    transformed = ZT_Logical_Point::transform(m_points[i], *transform);
    return transformed;
  };
  if (!file.heuristics().allow_binary_data || m_count > max_count) {
    ZT_TRY(file.write_geometry_line_start());
    char head[3] = {static_cast<char>(text_opcode), ' ', 0};
    ZT_TRY(file.write_text(head));
    ZT_TRY(file.write_ascii_int(m_count));
    ZT_TRY(file.write_text(" "));
    for (int32_t i = 0; i < m_count; ++i) {
      if (i > 0) {
        if (i % 4 == 0) {
          ZT_TRY(file.write_geometry_line_start());
          ZT_TRY(file.write_text("    "));
        } else {
          ZT_TRY(file.write_text(" "));
        }
      }
      const ZT_Logical_Point point = m_relative ? file.to_absolute(source(i)) : source(i);
      ZT_TRY(file.write_ascii_points(1, &point));
    }
    return ZT_Result::Ok;
  }
  // First the deltas the reader will add up, from a copy of the current point, to choose the
  // form; then the same deltas again through the file, which moves its current point.
  // The delta of point p from `at` (which moves on to p), as the reader adds it up.
  auto step = [this](ZT_Logical_Point& at, const ZT_Logical_Point& p) {
    auto wrap = [](int32_t a, int32_t b, bool add) {
      const uint32_t ua = static_cast<uint32_t>(a), ub = static_cast<uint32_t>(b);
      return static_cast<int32_t>(add ? ua + ub : ua - ub);
    };
    if (m_relative) {
      at = {wrap(at.x, p.x, true), wrap(at.y, p.y, true)};
      return p;
    }
    const ZT_Logical_Point delta{wrap(p.x, at.x, false), wrap(p.y, at.y, false)};
    at = p;
    return delta;
  };
  ZT_Logical_Point at = file.current_point();
  ZT_Logical_Point first{}, first_delta{};
  bool deltas_fit = true;
  for (int32_t i = 0; i < m_count; ++i) {
    const ZT_Logical_Point delta = step(at, source(i));
    if (i == 0) {
      first = at;
      first_delta = delta;
    } else if (!fits_16(delta.x) || !fits_16(delta.y)) {
      deltas_fit = false;
    }
  }
  const bool first_fits = m_count > 0 && fits_16(first_delta.x) && fits_16(first_delta.y);
  const bool sixteen = deltas_fit && (first_fits || m_count >= 3);
  if (sixteen) {
    if (!first_fits) {
      ZT_Origin origin(first);
      ZT_TRY(origin.write_origin(file, false));
    }
    ZT_TRY(file.write_byte(opcode16));
  } else {
    ZT_TRY(file.write_byte(opcode32));
  }
  ZT_TRY(file.write_count(m_count));
  const int32_t size = sixteen ? 4 : 8;
  // Points go out in pieces of a bounded buffer.
  uint8_t buffer[4096];
  int32_t used = 0;
  // The file's own steps are taken here, the current point set once at the end.
  const bool in_place = file.own_point_steps();
  ZT_Logical_Point current = file.current_point();
  for (int32_t i = 0; i < m_count; ++i) {
    ZT_Logical_Point delta;
    if (in_place) {
      delta = step(current, source(i));
    } else if (m_relative) {
      delta = source(i);
      (void)file.to_absolute(delta);
    } else {
      delta = file.to_relative(source(i));
    }
    if (i == 0 && sixteen && !first_fits) delta = ZT_Logical_Point{};  // the origin stands at the first point
    if (sixteen) {
      zt_put_u16(buffer + used, static_cast<uint16_t>(delta.x));
      zt_put_u16(buffer + used + 2, static_cast<uint16_t>(delta.y));
    } else {
      zt_put_u32(buffer + used, static_cast<uint32_t>(delta.x));
      zt_put_u32(buffer + used + 4, static_cast<uint32_t>(delta.y));
    }
    used += size;
    if (used + size > static_cast<int32_t>(sizeof buffer)) {
      if (in_place) file.set_current_point(current);
      ZT_TRY(file.write_bytes(used, buffer));
      used = 0;
    }
  }
  if (in_place) file.set_current_point(current);
  return used > 0 ? file.write_bytes(used, buffer) : ZT_Result(ZT_Result::Ok);
}
