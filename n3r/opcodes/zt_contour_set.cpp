// Contour sets: construction and copies (owned or adopted arrays), relative coordinates, the
// text and binary forms, and the bounded resumable reader.
#include "opcodes/zt_contour_set.h"

#include <algorithm>
#include <new>

#include "core/zt_file.h"
#include "core/zt_numbers.h"
#include "opcodes/zt_polyline.h"

namespace {

// The attributes that write() brings up to date in the target rendition before a set that is not
// nested.
constexpr uint32_t contour_mask = 0x1E2CA51Fu;

// Tests both coordinates against the signed 16-bit range: -32768 fits, 32768 does not.
bool fits_16(const ZT_Logical_Point& p) {
  return p.x >= -32768 && p.x <= 32767 && p.y >= -32768 && p.y <= 32767;
}

// Null signals lack of memory, so callers must check. Slots start zeroed, which gives defined
// values when a caller passes no source array.
template <class T>
std::unique_ptr<T[]> allocate(int32_t count) {
  return std::unique_ptr<T[]>(new (std::nothrow) T[static_cast<size_t>(std::max(count, 1))]());
}

}  // namespace

// Makes a single contour holding all the points. The count is clamped first, so a negative one
// gives an empty contour, and a null source gives zeroed points.
ZT_Contour_Set::ZT_Contour_Set(ZT_File& file, int32_t count, const ZT_Logical_Point* source) {
  const int32_t total = std::clamp(count, 0, max_points);
  m_counts = allocate<int32_t>(1);
  m_points = allocate<ZT_Logical_Point>(total);
  if (!m_counts || !m_points) throw ZT_Result(ZT_Result::Out_Of_Memory);
  m_counts[0] = total;
  if (source) std::copy(source, source + total, m_points.get());
  stamp = file.take_stamp();
  contour_count = 1;
  contour_point_counts = m_counts.get();
  total_point_count = total;
  points = m_points.get();
  points_owned = counts_owned = true;
  m_counts_slots = 1;
  m_points_slots = total;
}

ZT_Contour_Set::ZT_Contour_Set(const ZT_Contour_Set& other, bool copy_flag) : ZT_Object_Of(other) {
  set(other.stamp, other.contour_count, other.contour_point_counts, other.total_point_count, other.points,
      copy_flag);
}

// Frees owned arrays but merely forgets adopted ones, which still belong to the caller.
void ZT_Contour_Set::release() {
  m_counts.reset();
  m_points.reset();
  m_counts_slots = m_points_slots = 0;
  contour_point_counts = nullptr;
  points = nullptr;
  points_owned = counts_owned = false;
  contour_count = total_point_count = 0;
}

void ZT_Contour_Set::set(int32_t new_stamp, int32_t count, const int32_t* counts, int32_t total,
                         const ZT_Logical_Point* source, bool copy_flag) {
  // The old arrays go before the new ones are copied, so `counts` and `source` must not point into
  // this set's own storage.
  release();
  stamp = new_stamp;
  count = std::max(count, 0);
  total = std::clamp(total, 0, max_points);
  transformed = relative = false;
  m_read_stage = m_loop_index = 0;
  if (copy_flag) {
    // Both arrays are allocated before either is installed, so a failure throws with the set empty
    // rather than half filled.
    auto new_counts = allocate<int32_t>(count);
    auto new_points = allocate<ZT_Logical_Point>(total);
    if (!new_counts || !new_points) throw ZT_Result(ZT_Result::Out_Of_Memory);
    if (counts) std::copy(counts, counts + count, new_counts.get());
    if (source) std::copy(source, source + total, new_points.get());
    m_counts = std::move(new_counts);
    m_points = std::move(new_points);
    m_counts_slots = count;
    m_points_slots = total;
    contour_point_counts = m_counts.get();
    points = m_points.get();
    points_owned = counts_owned = true;
  } else {
    contour_point_counts = counts;
    // Adopted points stay the caller's and must outlive this set. The cast is tolerable only
    // because points_owned remains false, which makes own_points() copy them before a conversion
    // writes to them.
    points = const_cast<ZT_Logical_Point*>(source);
  }
  contour_count = count;
  total_point_count = total;
}

std::unique_ptr<ZT_Contour_Set> ZT_Contour_Set::copy(bool copy_flag) const {
  std::unique_ptr<ZT_Contour_Set> out(new (std::nothrow) ZT_Contour_Set(*this, copy_flag));
  if (!out) throw ZT_Result(ZT_Result::Out_Of_Memory);
  return out;
}

// Called before each in-place conversion so that an adopted array is never altered. It does
// nothing when the points are already owned or there are none.
ZT_Result ZT_Contour_Set::own_points() {
  if (points_owned || total_point_count == 0) return ZT_Result::Ok;
  auto array = allocate<ZT_Logical_Point>(total_point_count);
  if (!array) return ZT_Result::Out_Of_Memory;
  std::copy(points, points + total_point_count, array.get());
  m_points = std::move(array);
  m_points_slots = total_point_count;
  points = m_points.get();
  points_owned = true;
  return ZT_Result::Ok;
}

// Keeps the old counts and zeroes the added slots. If allocation fails, the old array stays in
// place. The public pointer must be re-aimed because the array it pointed to is freed.
ZT_Result ZT_Contour_Set::grow_counts(int32_t slots) {
  auto array = allocate<int32_t>(slots);
  if (!array) return ZT_Result::Out_Of_Memory;
  if (m_counts) std::copy(m_counts.get(), m_counts.get() + std::min(m_counts_slots, slots), array.get());
  m_counts = std::move(array);
  m_counts_slots = slots;
  contour_point_counts = m_counts.get();
  counts_owned = true;
  return ZT_Result::Ok;
}

ZT_Result ZT_Contour_Set::grow_points(int32_t slots) {
  auto array = allocate<ZT_Logical_Point>(slots);
  if (!array) return ZT_Result::Out_Of_Memory;
  if (m_points) std::copy(m_points.get(), m_points.get() + std::min(m_points_slots, slots), array.get());
  m_points = std::move(array);
  m_points_slots = slots;
  points = m_points.get();
  points_owned = true;
  return ZT_Result::Ok;
}

// The flag makes a repeated call harmless: without it the points would be converted twice.
// to_absolute() is the mirror image and clears the flag.
ZT_Result ZT_Contour_Set::to_relative(ZT_File& file) {
  if (relative) return ZT_Result::Ok;
  ZT_TRY(own_points());
  for (int32_t i = 0; i < total_point_count; ++i) points[i] = file.to_relative(points[i]);
  relative = true;
  return ZT_Result::Ok;
}

ZT_Result ZT_Contour_Set::to_absolute(ZT_File& file) {
  if (!relative) return ZT_Result::Ok;
  ZT_TRY(own_points());
  for (int32_t i = 0; i < total_point_count; ++i) points[i] = file.to_absolute(points[i]);
  relative = false;
  return ZT_Result::Ok;
}

// Applied at most once per set, whether on reading or on writing, because the flag stays set
// afterwards.
ZT_Result ZT_Contour_Set::transform(const ZT_Transform& t) {
  if (transformed) return ZT_Result::Ok;
  ZT_TRY(own_points());
  for (int32_t i = 0; i < total_point_count; ++i) points[i] = ZT_Logical_Point::transform(points[i], t);
  transformed = true;
  return ZT_Result::Ok;
}

void ZT_Contour_Set::update_bounds(ZT_File& file) {
  add_points_to_bounds(*this, points, total_point_count, &file);
}

ZT_Result ZT_Contour_Set::write_text_form(ZT_File& file) {
  // Text carries absolute coordinates, so a set left relative by a binary write is converted back
  // first. Two contours of 4 and 3 points go out as "(Contour 2 4 3" followed by seven points and
  // ")".
  ZT_TRY(to_absolute(file));
  ZT_TRY(file.write_text("(Contour "));
  ZT_TRY(file.write_ascii_int(contour_count));
  for (int32_t i = 0; i < contour_count; ++i) {
    ZT_TRY(file.write_text(" "));
    ZT_TRY(file.write_ascii_int(contour_point_counts[i]));
  }
  for (int32_t i = 0; i < total_point_count; ++i) {
    ZT_TRY(file.write_text(" "));
    ZT_TRY(file.write_ascii_points(1, points + i));
  }
  return file.write_text(")");
}

ZT_Result ZT_Contour_Set::write(ZT_File& file, bool nested) {
  // Every contour needs points, and the counts must account for exactly the points held.
  if (contour_count < 1 || total_point_count < 1 || contour_point_counts == nullptr || points == nullptr)
    return ZT_Result::Not_Supported;
  // Summed in 64 bits so that large counts cannot overflow and happen to equal the total.
  int64_t sum = 0;
  for (int32_t i = 0; i < contour_count; ++i) {
    if (contour_point_counts[i] < 1) return ZT_Result::Not_Supported;
    sum += contour_point_counts[i];
  }
  if (sum != total_point_count) return ZT_Result::Not_Supported;
  if (!nested) {
    ZT_TRY(file.dump_pending_drawable());
    ZT_TRY(file.target_rendition().sync(file, contour_mask));
  }
  if (file.heuristics().apply_transform) ZT_TRY(transform(file.heuristics().transform));
  if (!file.heuristics().allow_binary_data) {
    ZT_TRY(file.write_geometry_line_start());
    return write_text_form(file);
  }
  // The binary reader refuses counts above max_points, so such a set is written as text even in a
  // binary file.
  if (total_point_count > max_points || contour_count > max_points) return write_text_form(file);
  ZT_TRY(to_absolute(file));
  // The first absolute position is saved before the conversion overwrites it, since an origin may
  // have to be written from it.
  const ZT_Logical_Point first = points[0];
  ZT_TRY(to_relative(file));
  bool deltas_fit = true;
  for (int32_t i = 1; i < total_point_count && deltas_fit; ++i) deltas_fit = fits_16(points[i]);
  const bool first_fits = fits_16(points[0]);
  // The first point may lie far off while the rest are close together. With an offset of 100000
  // and small deltas, three points or more use the 16-bit form after an origin, and two points use
  // the 32-bit form. The short form saves four bytes per point.
  const bool sixteen = deltas_fit && (first_fits || total_point_count >= 3);
  if (sixteen && !first_fits) {
    ZT_Origin origin(first);
    ZT_TRY(origin.write_origin(file, false));
    // The origin just written is the first point itself, so its remaining offset is zero.
    points[0] = ZT_Logical_Point{};
  }
  ZT_TRY(file.write_byte(sixteen ? 0x0B : 'k'));
  ZT_TRY(file.write_count(contour_count));
  for (int32_t i = 0; i < contour_count; ++i) ZT_TRY(file.write_count(contour_point_counts[i]));
  uint8_t buffer[4096];
  int32_t used = 0;
  const int32_t size = sixteen ? 4 : 8;
  for (int32_t i = 0; i < total_point_count; ++i) {
    if (sixteen) {
      zt_put_u16(buffer + used, static_cast<uint16_t>(points[i].x));
      zt_put_u16(buffer + used + 2, static_cast<uint16_t>(points[i].y));
    } else {
      zt_put_u32(buffer + used, static_cast<uint32_t>(points[i].x));
      zt_put_u32(buffer + used + 4, static_cast<uint32_t>(points[i].y));
    }
    used += size;
    // Flushes as soon as another point would not fit. 1024 points of four bytes fill the buffer
    // exactly and go out here, leaving nothing for the final write.
    if (used + size > static_cast<int32_t>(sizeof buffer)) {
      ZT_TRY(file.write(used, buffer));
      used = 0;
    }
  }
  return used > 0 ? file.write(used, buffer) : ZT_Result(ZT_Result::Ok);
}

ZT_Result ZT_Contour_Set::finish_read(ZT_File& file) {
  if (file.heuristics().apply_transform && !transformed) ZT_TRY(transform(file.heuristics().transform));
  m_read_stage = 0;
  m_loop_index = 0;
  read_complete = true;
  return ZT_Result::Ok;
}

ZT_Result ZT_Contour_Set::read(ZT_Opcode& opcode, ZT_File& file) {
  bool text = false, sixteen = false;
  if (opcode.form() == ZT_Opcode::Single_Byte && (opcode.token()[0] == 0x0B || opcode.token()[0] == 'k'))
    sixteen = opcode.token()[0] == 0x0B;
  else if (opcode.form() == ZT_Opcode::Extended_ASCII && opcode.is("(Contour"))
    text = true;
  else
    return ZT_Result::Wrong_Opcode_Form;
  const int32_t count_limit = text ? max_text_count : max_points;
  // A break leaves only the switch, and the loop then enters the next stage. A call that returned
  // early comes back in at the stage and index it had reached.
  for (;;) {
    switch (m_read_stage) {
      case 0: {
        int32_t count = 0;
        ZT_TRY(text ? file.read_ascii_int32(count) : file.read_count(count));
        if (count < 1 || count > count_limit) return ZT_Result::Corrupt_Data;
        // Old contents are dropped only after a valid count has been read, and only in this stage,
        // so a resumed call keeps what it has already gathered.
        release();
        transformed = relative = false;
        // Starts with at most 4096 slots, so a huge declared count costs no memory until the
        // counts really arrive. For 10000 contours the array grows from 4096 to 8192 to 10000.
        ZT_TRY(grow_counts(std::min(count, 4096)));
        contour_count = count;
        m_loop_index = 0;
        m_read_stage = 1;
        break;
      }
      case 1:
        while (m_loop_index < contour_count) {
          int32_t count = 0;
          ZT_TRY(text ? file.read_ascii_int32(count) : file.read_count(count));
          // Comparing with what is left of the limit, rather than adding first, keeps the running
          // total within bounds and free of overflow.
          if (count < 1 || count > count_limit - total_point_count) return ZT_Result::Corrupt_Data;
          if (m_loop_index >= m_counts_slots)
            ZT_TRY(grow_counts(
                static_cast<int32_t>(std::min<int64_t>(int64_t{m_counts_slots} * 2, contour_count))));
          m_counts[m_loop_index++] = count;
          total_point_count += count;
        }
        // The binary readers fill the whole array in one call and need it at full size. Text
        // points come one at a time, so their array can grow as they arrive.
        ZT_TRY(grow_points(text ? std::min(total_point_count, 4096) : total_point_count));
        m_loop_index = 0;
        m_read_stage = 2;
        break;
      case 2:
        if (!text) {
          ZT_TRY(sixteen ? file.read_points16(total_point_count, points)
                         : file.read_points32(total_point_count, points));
          // The flag must be set first, as to_absolute() returns at once for a set that is not
          // marked relative.
          relative = true;
          ZT_TRY(to_absolute(file));
          return finish_read(file);
        }
        while (m_loop_index < total_point_count) {
          if (m_loop_index >= m_points_slots)
            ZT_TRY(grow_points(
                static_cast<int32_t>(std::min<int64_t>(int64_t{m_points_slots} * 2, total_point_count))));
          ZT_TRY(file.read_ascii_point(points[m_loop_index]));
          // Advances only after the point was read, so an interrupted read fills the same slot
          // again.
          ++m_loop_index;
        }
        m_read_stage = 3;
        break;
      case 3:
        ZT_TRY(opcode.skip_to_closing_paren(file));
        return finish_read(file);
      default:
        return ZT_Result::Internal_Error;
    }
  }
}
