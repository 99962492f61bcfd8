// Ellipses: the value constructor's angle rules, the shortest stream form for each shape, the
// resumable reader of all eight forms with the old-version angle fixes, and the bounds of arcs.
#include "opcodes/zt_ellipse.h"

#include <cmath>
#include <utility>

#include "core/zt_file.h"
#include "core/zt_numbers.h"

namespace {

// Carries one ellipse between its fields and the stream, and works out the box it covers. Circles
// and arcs use the same fields: a circle is an ellipse whose two axes are equal. Every successful
// read ends in finish_read, which applies the file transform and settles the end angle, while
// write_ellipse shifts the angle for old readers in a local value, so the object keeps its own.
// read_stage and m_pair_stage remember how far a text operand list has got.
constexpr uint32_t outline_mask = 0x002FA53Du;
constexpr uint32_t filled_mask = 0x1C27210Du;
constexpr double two_pi = 6.283185307179586;

bool fits_16(int64_t v) {
  return v >= -32768 && v <= 32767;
}

double to_radians(int32_t angle) {
  const float product = static_cast<float>(angle) * 6.283185308f;
  return static_cast<double>(product * (1.0f / 65536.0f));
}

// Moves t by whole turns into the turn that begins at s, then compares it with e. With s = 1, e =
// 3 and t = -4, t becomes about 2.28 and lies on the arc.
bool on_arc(double t, double s, double e) {
  if (e > s) {
    while (t < s) t += two_pi;
    while (t - two_pi > s) t -= two_pi;
    return s <= t && t <= e;
  }
  while (t > s) t -= two_pi;
  while (t + two_pi < s) t += two_pi;
  return e <= t && t <= s;
}

double opposite(double t) {
  t -= M_PI;
  return t <= -M_PI ? t + two_pi : t;
}

}  // namespace

void ZT_Ellipse::set(const ZT_Logical_Point& at, int32_t major_axis, int32_t minor_axis, int32_t start_angle,
                     int32_t end_angle) {
  centre = at;
  major = major_axis;
  minor = minor_axis;
  start = static_cast<uint16_t>(start_angle & 0xFFFF);
  end = static_cast<int32_t>(static_cast<uint32_t>(end_angle) & 0xFFFFu);
  // Leaves end between 1 and 65536 units past start, so equal angles mean a whole turn: 0 to 0 is
  // stored as 0 to 65536, and 49152 to 16384 as 49152 to 81920.
  if (end <= start) end += full_turn;
  tilt = 0;
  read_stage = 7;
  transformed = false;
}

void ZT_Ellipse::apply_transform(const ZT_Transform& t) {
  if (transformed) return;
  centre = ZT_Logical_Point::transform(centre, t);
  major = std::abs(zt_trunc_to_int32(major * t.x_scale));
  minor = std::abs(zt_trunc_to_int32(minor * t.y_scale));
  // The integer division counts whole quarter turns of 16384, and the mask wraps the sum: 57344
  // turned by 90 gives 73728, kept as 8192.
  tilt = static_cast<uint16_t>((tilt + (t.rotation / 90) * 16384) & 0xFFFF);
  transformed = true;
}

ZT_Result ZT_Ellipse::write_ellipse(ZT_File& file, bool filled) {
  ZT_TRY(file.dump_pending_drawable());
  // Readers of 0.30 and below add one to the end angle of an arc: it goes out one less. An arc
  // one step long cannot be told from a whole turn there, and is refused (the renditions left
  // as they were).
  const bool old_end = file.target_version() <= 30 && start != end;
  if (old_end && ((end - start) & 0xFFFF) == 1) return ZT_Result::Not_Supported;
  ZT_TRY(file.sync_target_filled(filled, filled ? filled_mask : outline_mask));
  if (file.heuristics().apply_transform) apply_transform(file.heuristics().transform);
  const int32_t end_written = old_end ? end - 1 : end;
  // Circle forms have no tilt operand, so the tilt is added to both angles: 0 to 16384 tilted by
  // 16384 goes out as 16384 to 32768. This has to follow apply_transform, which may change the
  // tilt.
  const uint16_t circle_start = static_cast<uint16_t>((start + tilt) & 0xFFFF);
  const uint16_t circle_end = static_cast<uint16_t>((end_written + tilt) & 0xFFFF);
  if (file.heuristics().allow_binary_data) {
    const ZT_Logical_Point d = file.to_relative(centre);
    // The form and its size first, then its bytes straight into the output.
    enum { Ellipse, Arc, Short_Circle, Circle } form = Circle;
    // Sizes count the opcode byte, so each is one more than the operand length in read and
    // skip_operands, and each must equal the bytes its case below puts out.
    int32_t size = 13;
    if (major != minor)
      form = Ellipse, size = 23;
    else if (start != end)
      form = Arc, size = 17;
    else if (fits_16(d.x) && fits_16(d.y) && fits_16(major))
      form = Short_Circle, size = 7;
    return file.write_in_place(size, [&](uint8_t* b) {
      int32_t n = 0;
      auto put32 = [&](int32_t v) {
        zt_put_u32(b + n, static_cast<uint32_t>(v));
        n += 4;
      };
      auto put16 = [&](uint16_t v) {
        zt_put_u16(b + n, v);
        n += 2;
      };
      switch (form) {
        case Ellipse:
          b[n++] = 'e';
          put32(d.x), put32(d.y), put32(major), put32(minor);
          put16(start), put16(static_cast<uint16_t>(end_written & 0xFFFF)), put16(tilt);
          break;
        case Arc:
          b[n++] = 0x92;
          put32(d.x), put32(d.y), put32(major);
          put16(circle_start), put16(circle_end);
          break;
        case Short_Circle:
          b[n++] = 0x12;
          put16(static_cast<uint16_t>(d.x)), put16(static_cast<uint16_t>(d.y)),
              put16(static_cast<uint16_t>(major));
          break;
        case Circle:
          b[n++] = 'r';
          put32(d.x), put32(d.y), put32(major);
          break;
      }
    });
  }
  ZT_TRY(file.write_geometry_line_start());
  // Text carries the absolute centre, where the binary forms carry the result of to_relative.
  char text[160];
  if (major != minor) {
    if (start == end && tilt == 0)
      zt_sprintf(text, sizeof text, "E %d,%d %d,%d", centre.x, centre.y, major, minor);
    else
      zt_sprintf(text, sizeof text, "(Ellipse %d,%d %d,%d %d,%u %d)", centre.x, centre.y, major, minor, start,
                 static_cast<uint32_t>(end_written), tilt);
  } else if (circle_start != circle_end) {
    zt_sprintf(text, sizeof text, "(Circle %d,%d %d %d,%d)", centre.x, centre.y, major, circle_start,
               circle_end);
  } else {
    // The two 16-bit angles are equal for a whole turn, as 0 and 65536 both wrap to 0, so no
    // angles are written.
    zt_sprintf(text, sizeof text, "R %d,%d %d", centre.x, centre.y, major);
  }
  return file.write_text(text);
}

// The first number waits in m_first because the caller's variables may be locals that are gone by
// the next call. Success and a wrong separator both reset m_pair_stage, since one ellipse uses
// this for its axes and then for its angles.
ZT_Result ZT_Ellipse::read_text_pair(ZT_File& file, int32_t& first, int32_t& second) {
  if (m_pair_stage == 0) {
    ZT_TRY(file.read_ascii_int32(m_first));
    m_pair_stage = 1;
  }
  if (m_pair_stage == 1) {
    uint8_t byte = 0;
    ZT_TRY(file.read(1, &byte));
    if (byte != ',') {
      m_pair_stage = 0;
      return ZT_Result::Corrupt_Data;
    }
    m_pair_stage = 2;
  }
  ZT_TRY(file.read_ascii_int32(second));
  first = m_first;
  m_pair_stage = 0;
  return ZT_Result::Ok;
}

ZT_Result ZT_Ellipse::finish_read(ZT_File& file) {
  if (file.heuristics().apply_transform) {
    // An object used for an earlier read may still be marked as transformed, and its new geometry
    // would then be left unmapped.
    transformed = false;
    apply_transform(file.heuristics().transform);
  }
  read_stage = 7;
  read_complete = true;
  if (file.stream_version() <= 30) {
    if (start == end) return ZT_Result::Ok;
    // Gives back the step the writer took off, before the turn is added: 100 to 99 becomes 100 to
    // 100 and then 100 to 65636. An end already at 65536, as set for 'E' and 'r', is left alone.
    if (end < full_turn) ++end;
  }
  if (end <= start) end += full_turn;
  return ZT_Result::Ok;
}

ZT_Result ZT_Ellipse::read(ZT_Opcode& opcode, ZT_File& file) {
  // 7 marks a finished object; going back to 0 lets it be read again.
  if (read_stage == 7) read_stage = 0;
  if (opcode.form() == ZT_Opcode::Single_Byte) {
    const uint8_t byte = opcode.token()[0];
    int32_t size = 0;
    switch (byte) {
      case 'e':
        size = 22;
        break;
      case 0x92:
        size = 16;
        break;
      case 'r':
        size = 12;
        break;
      case 0x12:
        size = 6;
        break;
      case 'E':
      case 'R':
        break;
      default:
        return ZT_Result::Wrong_Opcode_Form;
    }
    if (size > 0) {
      uint8_t b[22];
      ZT_TRY(file.read(size, b));
      ZT_Logical_Point d;
      if (byte == 0x12) {
        d = {zt_get_i16(b), zt_get_i16(b + 2)};
        major = minor = zt_get_u16(b + 4);
      } else {
        d = {zt_get_i32(b), zt_get_i32(b + 4)};
        major = zt_get_i32(b + 8);
        minor = byte == 'e' ? zt_get_i32(b + 12) : major;
      }
      if (byte == 'e') {
        start = zt_get_u16(b + 16);
        end = zt_get_u16(b + 18);
        tilt = zt_get_u16(b + 20);
      } else if (byte == 0x92) {
        start = zt_get_u16(b + 12);
        end = zt_get_u16(b + 14);
        tilt = 0;
      } else {
        start = 0;
        end = full_turn;
        tilt = 0;
      }
      centre = file.to_absolute(d);
      return finish_read(file);
    }
    if (read_stage == 0) {
      ZT_TRY(file.read_ascii_point(centre));
      read_stage = 1;
    }
    if (byte == 'E') {
      ZT_TRY(read_text_pair(file, major, minor));
      start = 0;
      end = full_turn;
      tilt = 0;
    } else {
      ZT_TRY(file.read_ascii_int32(major));
      minor = major;
      // finish_read turns 0 to 0 into a whole turn when the stream version is above 30.
      start = 0;
      end = 0;
      tilt = 0;
    }
    return finish_read(file);
  }
  const bool ellipse = opcode.form() == ZT_Opcode::Extended_ASCII && opcode.is("(Ellipse");
  const bool circle = opcode.form() == ZT_Opcode::Extended_ASCII && opcode.is("(Circle");
  if (!ellipse && !circle) return ZT_Result::Wrong_Opcode_Form;
  for (;;) {
    switch (read_stage) {
      case 0:
        ZT_TRY(file.read_ascii_point(centre));
        read_stage = 1;
        break;
      case 1:
        if (ellipse) {
          ZT_TRY(read_text_pair(file, major, minor));
        } else {
          ZT_TRY(file.read_ascii_int32(major));
          minor = major;
        }
        read_stage = 2;
        break;
      case 2: {
        int32_t first = 0, second = 0;
        ZT_TRY(read_text_pair(file, first, second));
        if (first < 0 || second < 0) return ZT_Result::Corrupt_Data;
        start = static_cast<uint16_t>(first & 0xFFFF);
        // Keeping 17 bits lets an end past one turn through: 81920 stays as it is, where 16 bits
        // would cut it to 16384.
        end = second & 0x1FFFF;
        tilt = 0;
        read_stage = ellipse ? 3 : 4;
        break;
      }
      case 3:
        ZT_TRY(file.read_ascii_uint16(tilt));
        read_stage = 4;
        break;
      case 4:
        ZT_TRY(opcode.skip_to_closing_paren(file));
        return finish_read(file);
      default:
        return ZT_Result::Internal_Error;
    }
  }
}

// Marks the object complete without touching its geometry, except for 'E' and 'R', which go
// through read and so store and transform their values.
ZT_Result ZT_Ellipse::skip_operands(ZT_Opcode& opcode, ZT_File& file) {
  if (opcode.form() == ZT_Opcode::Extended_ASCII) {
    ZT_TRY(opcode.skip_to_closing_paren(file));
    read_complete = true;
    return ZT_Result::Ok;
  }
  if (opcode.form() != ZT_Opcode::Single_Byte) return ZT_Result::Wrong_Opcode_Form;
  switch (opcode.token()[0]) {
    case 0x12:
      ZT_TRY(file.skip(6));
      break;
    case 'e':
      ZT_TRY(file.skip(22));
      break;
    case 'r':
      ZT_TRY(file.skip(12));
      break;
    case 0x92:
      ZT_TRY(file.skip(16));
      break;
    case 'E':
    case 'R':
      // Text operands have no length of their own: they are read.
      return read(opcode, file);
    default:
      return ZT_Result::Wrong_Opcode_Form;
  }
  read_complete = true;
  return ZT_Result::Ok;
}

void ZT_Ellipse::update_bounds(ZT_File& file) {
  const double theta = to_radians(tilt), s = to_radians(start), e = to_radians(end);
  const double a = major, b = minor;
  const double ct = std::cos(theta), st = std::sin(theta);
  auto x_of = [&](double t) { return a * std::cos(t) * ct - b * std::sin(t) * st; };
  auto y_of = [&](double t) { return a * std::cos(t) * st + b * std::sin(t) * ct; };
  auto add = [&](double dx, double dy) {
    add_point_to_bounds(*this, {zt_trunc_to_int32(centre.x + dx), zt_trunc_to_int32(centre.y + dy)}, &file);
  };
  // The offsets are cut towards zero, and the second point, one further on, covers the fraction
  // lost from a positive one: 70.7 gives 70 and 71.
  const double xs = std::trunc(x_of(s)), ys = std::trunc(y_of(s));
  add(xs, ys);
  add(xs + 1, ys + 1);
  const double xe = std::trunc(x_of(e)), ye = std::trunc(y_of(e));
  add(xe, ye);
  add(xe + 1, ye + 1);
  // Brings the start into atan2's range but keeps the sweep, so a whole turn does not shrink to
  // nothing.
  const double s1 = std::atan2(std::sin(s), std::cos(s));
  const double e1 = s1 + (e - s);
  // x_of peaks where its derivative is zero, at tan t = -b st / (a ct), and its value there is w
  // before truncation; the opposite angle gives -w. An extreme counts only if the arc passes
  // through it: with axes 100 and 50, no tilt and an arc from 0 to 32768, y = 50 is added and y =
  // -50 is not.
  const double tx = std::atan2(-b * st, a * ct);
  const double w = std::trunc(std::sqrt((a * ct) * (a * ct) + (b * st) * (b * st)));
  // ys + 1 is already in the box, so only the x side can grow.
  if (on_arc(tx, s1, e1)) add(w + 1, ys + 1);
  if (on_arc(opposite(tx), s1, e1)) add(-w, ys);
  const double ty = std::atan2(b * ct, a * st);
  const double h = std::trunc(std::sqrt((b * ct) * (b * ct) + (a * st) * (a * st)));
  if (on_arc(ty, s1, e1)) add(xs + 1, h + 1);
  if (on_arc(opposite(ty), s1, e1)) add(xs, -h);
}
