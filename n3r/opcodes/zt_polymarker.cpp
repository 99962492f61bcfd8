// Polymarkers (concatenated, zero-length polylines from target 601) and triangle strips (joined
// along shared edges) in the file's pending slot.
#include "opcodes/zt_polymarker.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "core/zt_file.h"
#include "opcodes/zt_polyline.h"

namespace {

// Reads both kinds of point list through one helper, syncs their attributes and leaves them in the
// file's pending slot, where later drawables of the same kind may be merged in. Marker sets join
// by plain appending. Strips join where their outer edges match, after turning or reordering a
// single triangle if needed, and may be extended at either end. Both merges report "cannot join"
// as false but throw when memory runs out.
constexpr uint32_t marker_mask = 0x402C215Du;
constexpr uint32_t sized_marker_mask = 0x402C21DDu;
constexpr uint32_t triangle_mask = 0x5C2F210Du;

// The three opcode bytes of one point-list class: text, 32-bit, 16-bit.
struct Point_Opcodes {
  // The order matters: callers fill this by position, as in {'M', 'm', 0x8D}.
  uint8_t text, wide, narrow;
};

ZT_Result read_point_list(ZT_Point_Set& set, const Point_Opcodes& codes, ZT_Opcode& opcode, ZT_File& file) {
  if (opcode.form() != ZT_Opcode::Single_Byte) return ZT_Result::Wrong_Opcode_Form;
  const uint8_t byte = opcode.token()[0];
  if (byte == codes.narrow) return set.read_points16(file);
  if (byte == codes.wide) return set.read_points32(file);
  if (byte == codes.text) return set.read_ascii_points(file);
  return ZT_Result::Wrong_Opcode_Form;
}

}  // namespace

// ---- ZT_Polymarker ----

ZT_Result ZT_Polymarker::read(ZT_Opcode& opcode, ZT_File& file) {
  ZT_TRY(read_point_list(*this, {'M', 'm', 0x8D}, opcode, file));
  read_complete = true;
  return ZT_Result::Ok;
}

ZT_Result ZT_Polymarker::skip_operands(ZT_Opcode& opcode, ZT_File& file) {
  if (opcode.form() != ZT_Opcode::Single_Byte) return ZT_Result::Wrong_Opcode_Form;
  switch (opcode.token()[0]) {
    case 0x8D:
      ZT_TRY(skip_points16(file));
      break;
    case 'm':
      ZT_TRY(skip_points32(file));
      break;
    case 'M':
      ZT_TRY(skip_ascii_points(file));
      break;
    default:
      return ZT_Result::Wrong_Opcode_Form;
  }
  read_complete = true;
  return ZT_Result::Ok;
}

ZT_Result ZT_Polymarker::write(ZT_File& file) {
  // The target's size decides, not the current rendition's. The two masks differ in the single bit
  // 0x80.
  const bool sized = file.target_rendition().marker_size().value() >= 1;
  ZT_TRY(file.target_rendition().sync(file, sized ? sized_marker_mask : marker_mask));
  return file.pend_drawable(*this);
}

ZT_Result ZT_Polymarker::dump(ZT_File& file) {
  if (file.target_version() < 601) return write_points(file, 'M', 'm', 0x8D);
  for (int32_t i = 0; i < m_count; ++i) {
    // The pair lives for one pass of the loop, so the polyline is told to copy it. Calling dump
    // rather than write skips the pending slot and a second attribute sync. Markers at (1,2) and
    // (8,9) give two polylines of two points.
    const ZT_Logical_Point pair[2] = {m_points[i], m_points[i]};
    ZT_Polyline marker(2, pair, true);
    ZT_TRY(marker.dump(file));
  }
  return ZT_Result::Ok;
}

ZT_Result ZT_Polymarker::delay(ZT_File& file) {
  return file.delay_copy(*this);
}

bool ZT_Polymarker::merge(const ZT_Drawable& other_drawable) {
  const auto& other = static_cast<const ZT_Polymarker&>(other_drawable);
  const int32_t n = m_count, m = other.m_count;
  // No shared point is needed and duplicates stay, so 4 and 3 points make 7. The sum is taken in
  // 64 bits to keep the limit test free of overflow.
  if (int64_t{n} + m > max_merged_count) return false;
  if (n + m > m_allocated) {
    ZT_Result r = reallocate(2 * (n + m), n);
    if (r != ZT_Result::Ok) throw r;
  }
  std::copy(other.m_points, other.m_points + m, m_points + n);
  m_count = n + m;
  return true;
}

// ---- ZT_Polytriangle ----

ZT_Result ZT_Polytriangle::read(ZT_Opcode& opcode, ZT_File& file) {
  ZT_TRY(read_point_list(*this, {'T', 't', 0x14}, opcode, file));
  read_complete = true;
  return ZT_Result::Ok;
}

ZT_Result ZT_Polytriangle::skip_operands(ZT_Opcode& opcode, ZT_File& file) {
  // A form other than Single_Byte is treated as 'T', which selects the text skip.
  const uint8_t byte = opcode.form() == ZT_Opcode::Single_Byte ? opcode.token()[0] : 'T';
  if (byte == 0x14)
    ZT_TRY(skip_points16(file));
  else if (byte == 't')
    ZT_TRY(skip_points32(file));
  else
    ZT_TRY(skip_ascii_points(file));
  read_complete = true;
  return ZT_Result::Ok;
}

ZT_Result ZT_Polytriangle::write(ZT_File& file) {
  // Returns before the sync, so a degenerate strip leaves no attribute changes in the stream
  // either.
  if (m_count < 3) return ZT_Result::Ok;  // not a triangle: nothing to draw
  ZT_TRY(file.target_rendition().sync(file, triangle_mask));
  return file.pend_drawable(*this);
}

ZT_Result ZT_Polytriangle::delay(ZT_File& file) {
  return file.delay_copy(*this);
}

bool ZT_Polytriangle::merge(const ZT_Drawable& other_drawable) {
  const auto& other = static_cast<const ZT_Polytriangle&>(other_drawable);
  const int32_t n = m_count, m = other.m_count;
  if (n < 3 || m < 3 || int64_t{n} + m - 2 > max_merged_count) return false;
  // The rotation below writes through a, so the points must be the set's own storage first. The
  // pointer is taken afterwards because this call may replace m_points.
  if (own_points() != ZT_Result::Ok) throw ZT_Result(ZT_Result::Out_Of_Memory);
  ZT_Logical_Point* a = m_points;
  // B's points, possibly reordered below; a strip longer than a triangle is used as it stands.
  std::vector<ZT_Logical_Point> b(other.m_points, other.m_points + m);

  // Two single triangles: turn A so that the edge it shares with B becomes its last edge.
  if (n == 3 && m == 3) {
    // Only the first and last pairs of a strip can be joined, and the edge a0-a2 is neither.
    // Turning (a0, a1, a2) into (a1, a2, a0) makes it the last pair and keeps the triangle's
    // direction.
    auto in_b = [&b](const ZT_Logical_Point& p) { return p == b[0] || p == b[1] || p == b[2]; };
    if (in_b(a[0]) && in_b(a[2])) std::rotate(a, a + 1, a + 3);  // (a1, a2, a0)
  }
  enum { After = 0, Before = 1, Reversed_After = 2, Reversed_Before = 3, None = -1 } how = None;
  // The shared pair must continue in the same order along the joined list; the two reversed cases
  // read B backwards. With A = (p, q, r) and B = (q, r, s), After applies and gives p, q, r, s.
  if (a[0] == b[m - 2] && a[1] == b[m - 1])
    how = Before;
  else if (a[n - 2] == b[0] && a[n - 1] == b[1])
    how = After;
  else if (a[n - 2] == b[m - 1] && a[n - 1] == b[m - 2])
    how = Reversed_After;
  else if (a[0] == b[1] && a[1] == b[0])
    how = Reversed_Before;
  if (how == None) {
    // A lone triangle may list its vertices in another order, but reordering a longer strip would
    // change its triangles. Each reorder puts the shared pair first for After and last for Before,
    // leaving the free vertex to be added.
    if (m != 3) return false;
    const ZT_Logical_Point b0 = b[0], b1 = b[1], b2 = b[2];
    auto reorder = [&b](ZT_Logical_Point x, ZT_Logical_Point y, ZT_Logical_Point z) { b = {x, y, z}; };
    if (a[n - 1] == b0 && a[n - 2] == b1) {
      reorder(b1, b0, b2), how = After;
    } else if (a[n - 1] == b0 && a[n - 2] == b2) {
      reorder(b2, b0, b1), how = After;
    } else if (a[n - 1] == b2 && a[n - 2] == b0) {
      reorder(b0, b2, b1), how = After;
    } else if (a[n - 1] == b2 && a[n - 2] == b1) {
      reorder(b1, b2, b0), how = After;
    } else if (a[0] == b0) {
      if (a[1] == b1)
        reorder(b2, b0, b1), how = Before;
      else if (a[1] == b2)
        reorder(b1, b0, b2), how = Before;
      else
        return false;
    } else if (a[0] == b2) {
      if (a[1] == b0)
        reorder(b1, b2, b0), how = Before;
      else if (a[1] == b1)
        reorder(b0, b2, b1), how = Before;
      else
        return false;
    } else {
      // A first point equal to b1 needs no case here: paired with b2 it already matched as Before,
      // and with b0 as Reversed_Before.
      return false;
    }
  }
  // The shared edge is counted once, so two triangles make a strip of 4 points.
  const int32_t total = n + m - 2;
  if (total > m_allocated) {
    ZT_Result r = reallocate(2 * total, n);
    if (r != ZT_Result::Ok) throw r;
  }
  ZT_Logical_Point* p = m_points;
  switch (how) {
    case After:  // a0 .. a(n-1), b2 .. b(m-1)
      std::copy(b.begin() + 2, b.end(), p + n);
      break;
    case Before:  // b0 .. b(m-3), a0 .. a(n-1)
      // Copied from the back because source and target overlap. With n = 4 and m = 3, A moves to
      // slots 1 to 4 and b0 takes slot 0.
      std::copy_backward(p, p + n, p + total);
      std::copy(b.begin(), b.end() - 2, p);
      break;
    case Reversed_After:  // a0 .. a(n-1), b(m-3) .. b0
      for (int32_t i = 0; i < m - 2; ++i) p[n + i] = b[m - 3 - i];
      break;
    case Reversed_Before:  // b(m-1) .. b2, a0 .. a(n-1)
      std::copy_backward(p, p + n, p + total);
      for (int32_t i = 0; i < m - 2; ++i) p[i] = b[m - 1 - i];
      break;
    case None:
      return false;
  }
  m_count = total;
  return true;
}
