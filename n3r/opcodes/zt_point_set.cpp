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

// Both coordinates in the 16-bit range, without a branch: offset into 0..0xFFFF, they fit
// when neither offset has a bit above.
bool fits_16(const ZT_Logical_Point& p) {
  return ((static_cast<uint32_t>(p.x) + 0x8000u) | (static_cast<uint32_t>(p.y) + 0x8000u)) <= 0xFFFFu;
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
    if (keep > 0 && m_points != m_inline.at) std::copy(m_points, m_points + keep, m_inline.at);
    m_owned.reset();
    m_points = m_inline.at;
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
      if (points != m_inline.at) std::copy(points, points + count, m_inline.at);
      m_points = m_inline.at;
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
  if (m_count < 1 && !file.count_in_pieces() && file.own_point_steps() &&
      !file.heuristics().apply_transform) {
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
  // The points go through in chunks of a bounded buffer, transformed there when the file asks
  // for it. The deltas the reader will add up are worked out from a copy of the current point,
  // to choose the form; a set of one chunk is then written from those deltas, a longer one (or
  // one in a file with steps of its own) has them worked out again chunk by chunk while the
  // file's current point moves. The bytes go straight into the output where it has room.
  constexpr int32_t chunk_points = 512;
  // Chunk buffers left uninitialised: every slot is written before it is read.
  union Points {
    Points() {}
    ZT_Logical_Point at[chunk_points];
  } local_points, delta_points;
  ZT_Logical_Point* const local = local_points.at;
  ZT_Logical_Point* const delta = delta_points.at;
  auto chunk = [&](int32_t first, int32_t count) -> const ZT_Logical_Point* {
    if (!transform) return m_points + first;
    for (int32_t i = 0; i < count; ++i)
      local[i] = ZT_Logical_Point::transform(m_points[first + i], *transform);
    return local;
  };
  auto wrap = [](int32_t a, int32_t b, bool add) {
    const uint32_t ua = static_cast<uint32_t>(a), ub = static_cast<uint32_t>(b);
    return static_cast<int32_t>(add ? ua + ub : ua - ub);
  };
  // The deltas of `count` points from `at` (which moves on to the last of them; points that are
  // deltas already stand as they are); true when those from `from` on fit 16 bits.
  auto deltas_of = [&](ZT_Logical_Point& at, const ZT_Logical_Point* p, int32_t count, int32_t from) {
    bool fit = true;
    for (int32_t i = 0; i < count; ++i) {
      ZT_Logical_Point d;
      if (m_relative) {
        d = p[i];
        at = {wrap(at.x, d.x, true), wrap(at.y, d.y, true)};
      } else {
        d = {wrap(p[i].x, at.x, false), wrap(p[i].y, at.y, false)};
        at = p[i];
      }
      if (i >= from) fit = fits_16(d) && fit;
      delta[i] = d;
    }
    return fit;
  };
  const ZT_Logical_Point start = file.current_point();
  ZT_Logical_Point at = start;
  ZT_Logical_Point first{}, first_delta{};
  bool deltas_fit = true;
  for (int32_t done = 0; done < m_count; done += chunk_points) {
    const int32_t n = std::min(chunk_points, m_count - done);
    const ZT_Logical_Point* p = chunk(done, n);
    deltas_fit &= deltas_of(at, p, n, done == 0 ? 1 : 0);
    if (done == 0) {
      first_delta = delta[0];
      first = m_relative ? ZT_Logical_Point{wrap(start.x, p[0].x, true), wrap(start.y, p[0].y, true)} : p[0];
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
  // Writes the deltas of a chunk in the form's width; the origin, when there is one, stands at
  // the first point, whose delta goes out as zero.
  uint8_t bytes[chunk_points * 8];
  auto put = [&](int32_t n, bool first_chunk) {
    if (first_chunk && sixteen && !first_fits) delta[0] = ZT_Logical_Point{};
    uint8_t* out = file.output_room(n * size);
    uint8_t* const to = out ? out : bytes;
    if (sixteen) {
      for (int32_t i = 0; i < n; ++i)
        zt_put_u32(to + 4 * i,
                   (static_cast<uint32_t>(delta[i].x) & 0xFFFFu) | static_cast<uint32_t>(delta[i].y) << 16);
    } else {
      for (int32_t i = 0; i < n; ++i) {
        zt_put_u32(to + 8 * i, static_cast<uint32_t>(delta[i].x));
        zt_put_u32(to + 8 * i + 4, static_cast<uint32_t>(delta[i].y));
      }
    }
    if (!out) return file.write_bytes(n * size, bytes);
    file.commit_output(n * size);
    return ZT_Result(ZT_Result::Ok);
  };
  // The file's own steps are taken here, the current point set once a chunk; a derived file's
  // own steps are called for every point.
  const bool in_place = file.own_point_steps();
  if (in_place && m_count <= chunk_points) {
    file.set_current_point(at);
    return put(m_count, true);
  }
  ZT_Logical_Point current = file.current_point();
  for (int32_t done = 0; done < m_count; done += chunk_points) {
    const int32_t n = std::min(chunk_points, m_count - done);
    const ZT_Logical_Point* p = chunk(done, n);
    if (in_place) {
      deltas_of(current, p, n, 0);
      file.set_current_point(current);
    } else {
      for (int32_t i = 0; i < n; ++i) {
        if (m_relative) {
          delta[i] = p[i];
          (void)file.to_absolute(p[i]);
        } else {
          delta[i] = file.to_relative(p[i]);
        }
      }
    }
    ZT_TRY(put(n, done == 0));
  }
  return ZT_Result::Ok;
}
