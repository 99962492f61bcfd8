// Point sets: absolute/relative conversion, the point transform and the three stream forms.
#include "n3r/opcodes/zt_point_set.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "n3r/core/zt_file.h"
#include "n3r/core/zt_numbers.h"
#include "n3r/opcodes/zt_polyline.h"

namespace {

bool fits_16(int32_t v) {
  return v >= -32768 && v <= 32767;
}

}  // namespace

bool ZT_Point_Set_Data::first_point_fits_16() const {
  return m_relative && m_count > 0 && fits_16(m_points[0].x) && fits_16(m_points[0].y);
}

bool ZT_Point_Set_Data::deltas_fit_16() const {
  if (!m_relative)
    return false;
  for (int32_t i = 1; i < m_count; ++i)
    if (!fits_16(m_points[i].x) || !fits_16(m_points[i].y))
      return false;
  return true;
}

bool ZT_Point_Set_Data::compare(const ZT_Point_Set_Data& other) const {
  if (m_count != other.m_count || m_transformed != other.m_transformed || m_relative != other.m_relative)
    return false;
  return std::equal(m_points, m_points + m_count, other.m_points);
}

ZT_Result ZT_Point_Set_Data::reallocate(int32_t slots, int32_t keep) {
  std::unique_ptr<ZT_Logical_Point[]> array(new (std::nothrow) ZT_Logical_Point[static_cast<size_t>(slots)]);
  if (!array)
    return ZT_Result::Out_Of_Memory;
  if (keep > 0)
    std::copy(m_points, m_points + keep, array.get());
  m_owned = std::move(array);
  m_points = m_owned.get();
  m_allocated = slots;
  return ZT_Result::Ok;
}

ZT_Result ZT_Point_Set_Data::own_points() {
  if (m_allocated > 0 || m_count == 0)
    return ZT_Result::Ok;
  return reallocate(m_count, m_count);
}

ZT_Result ZT_Point_Set_Data::to_relative(ZT_File& file) {
  if (m_relative)
    return ZT_Result::Ok;
  ZT_TRY(own_points());
  for (int32_t i = 0; i < m_count; ++i)
    m_points[i] = file.to_relative(m_points[i]);
  m_relative = true;
  return ZT_Result::Ok;
}

ZT_Result ZT_Point_Set_Data::to_absolute(ZT_File& file) {
  if (!m_relative)
    return ZT_Result::Ok;
  ZT_TRY(own_points());
  for (int32_t i = 0; i < m_count; ++i)
    m_points[i] = file.to_absolute(m_points[i]);
  m_relative = false;
  return ZT_Result::Ok;
}

ZT_Result ZT_Point_Set_Data::transform(const ZT_Transform& transform) {
  if (m_transformed)
    return ZT_Result::Ok;
  ZT_TRY(own_points());
  for (int32_t i = 0; i < m_count; ++i)
    m_points[i] = ZT_Logical_Point::transform(m_points[i], transform);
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
  if (points == nullptr || count == 0)
    return;
  if (copy) {
    int32_t slots = count + 3 >= max_count ? count : count + 3;
    std::unique_ptr<ZT_Logical_Point[]> array(new (std::nothrow) ZT_Logical_Point[static_cast<size_t>(slots)]);
    if (!array)
      throw ZT_Result(ZT_Result::Out_Of_Memory);
    std::copy(points, points + count, array.get());
    m_owned = std::move(array);
    m_points = m_owned.get();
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
  if (m_count >= 1)
    return ZT_Result::Ok;
  int32_t count = 0;
  ZT_TRY(file.read_count(count));
  if (count < 1 || count > max_count)
    return ZT_Result::Corrupt_Data;
  ZT_TRY(reallocate(count, 0));
  m_count = count;
  return ZT_Result::Ok;
}

ZT_Result ZT_Point_Set::finish_read(ZT_File& file) {
  if (m_relative)
    ZT_TRY(to_absolute(file));
  if (file.heuristics().apply_transform)
    ZT_TRY(transform(file.heuristics().transform));
  return ZT_Result::Ok;
}

ZT_Result ZT_Point_Set::read_binary_points(ZT_File& file, bool sixteen) {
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
  if (m_count >= 1)
    return ZT_Result::Ok;
  int32_t count = 0;
  ZT_TRY(file.read_ascii_int32(count));
  if (count < 1 || count > max_text_count)
    return ZT_Result::Corrupt_Data;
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
      ZT_TRY(reallocate(static_cast<int32_t>(std::min<int64_t>(int64_t{m_allocated} * 2, m_count)), m_loop_index));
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
    if (count < 1 || count > max_text_count)
      return ZT_Result::Corrupt_Data;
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
  if (file.heuristics().apply_transform)
    ZT_TRY(transform(file.heuristics().transform));
  if (!file.heuristics().allow_binary_data || m_count > max_count) {
    if (m_relative)
      ZT_TRY(to_absolute(file));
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
      ZT_TRY(file.write_ascii_points(1, m_points + i));
    }
    return ZT_Result::Ok;
  }
  ZT_Logical_Point first = m_count > 0 ? m_points[0] : ZT_Logical_Point{};
  ZT_TRY(to_relative(file));
  bool sixteen = deltas_fit_16() && (first_point_fits_16() || m_count >= 3);
  if (sixteen) {
    if (!first_point_fits_16()) {
      ZT_Origin origin(first);
      ZT_TRY(origin.write_origin(file, false));
      m_points[0] = ZT_Logical_Point{};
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
  for (int32_t i = 0; i < m_count; ++i) {
    if (sixteen) {
      zt_put_u16(buffer + used, static_cast<uint16_t>(m_points[i].x));
      zt_put_u16(buffer + used + 2, static_cast<uint16_t>(m_points[i].y));
    } else {
      zt_put_u32(buffer + used, static_cast<uint32_t>(m_points[i].x));
      zt_put_u32(buffer + used + 4, static_cast<uint32_t>(m_points[i].y));
    }
    used += size;
    if (used + size > static_cast<int32_t>(sizeof buffer)) {
      ZT_TRY(file.write(used, buffer));
      used = 0;
    }
  }
  return used > 0 ? file.write(used, buffer) : ZT_Result(ZT_Result::Ok);
}
