// The text drawable: its text and two binary forms, the legacy binary layouts of streams before
// 0.32 with their font values, and the relative, absolute and transformed coordinates of its
// position and bounds points.
#include "opcodes/zt_text.h"

#include <new>

#include "core/zt_file.h"
#include "core/zt_font_metrics.h"
#include "core/zt_numbers.h"

namespace {

// Reads, converts and writes text drawables in a text form and several binary layouts. The readers
// are state machines: m_read_stage names the next operand, so a call that returned early resumes
// there, and stage 10 means finished. Reading ends with absolute coordinates, transformed when the
// heuristics ask for it; writing transforms first and turns to relative coordinates just for the
// binary forms. The helper at the top turns a ZT_Result thrown by the transform into a returned
// one, which the callers can pass on.
ZT_Result transform_text(ZT_Text& text, ZT_File& file) {
  if (!file.heuristics().apply_transform) return ZT_Result::Ok;
  try {
    text.transform(file.heuristics().transform);
  } catch (const ZT_Result& failure) {
    return failure;
  }
  return ZT_Result::Ok;
}

// Offsets come from the stream and may exceed the range. Signed overflow would be undefined, so
// the sum is made unsigned and wraps: 2147483647 + 1 gives -2147483648.
int32_t wrapping_sum(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

}  // namespace

void ZT_Text::to_relative(ZT_File& file) {
  if (m_relative) return;
  // The position goes first because converting it also moves the file's current point there, and
  // the bounds are then taken from that point. From a current point of (100,100), the position
  // (110,105) becomes (10,5). The flag matters too, as a second conversion would subtract again.
  position = file.to_relative(position);
  bounds_option.to_relative(file);
  m_relative = true;
}

void ZT_Text::to_absolute(ZT_File& file) {
  if (!m_relative) return;
  // Same order as to_relative, position before bounds, so that the reference point advances the
  // same way in both directions.
  position = file.to_absolute(position);
  bounds_option.to_absolute(file);
  m_relative = false;
}

void ZT_Text::transform(const ZT_Transform& t) {
  // Both reading and writing ask for the transform. The flag lets it act once: with a scale of 2,
  // an x of 10 becomes 20 and not 40.
  if (m_transformed) return;
  position = ZT_Logical_Point::transform(position, t);
  bounds_option.transform(t);
  m_transformed = true;
}

ZT_Result ZT_Text::write(ZT_File& file) {
  // Readers below 0.32 take the binary text opcodes in an older layout: give them the text form.
  // The 'x' form has no room for character positions, and 0x18 needs bounds points: a text
  // with only character positions takes the text form too, so they are not lost.
  const bool positions_only = file.target_version() >= 600 && char_positions.count > 0 &&
                              overscore.count == 0 && underscore.count == 0 && !bounds_option.points;
  // The nested write ends the recursion because this test also requires allow_binary_data, which
  // must be off while write_as_text runs the call.
  if ((file.target_version() < 32 || positions_only) && file.heuristics().allow_binary_data)
    return file.write_as_text([&] { return write(file); });
  // A merged drawable still waiting has to reach the stream before this text and its attributes,
  // to keep the drawing order.
  ZT_TRY(file.dump_pending_drawable());
  // The binary form with options always carries the four bounds points: without them the text
  // is refused before anything is written.
  const bool has_options = overscore.count > 0 || underscore.count > 0 || bounds_option.points;
  if (file.heuristics().allow_binary_data && has_options && !bounds_option.points)
    return ZT_Result::Not_Supported;
  (void)file.target_rendition().font().rotation();
  ZT_TRY(file.sync_target(0x11FC310Du));
  ZT_TRY(transform_text(*this, file));
  const bool new_forms = file.target_version() >= 600;
  if (!file.heuristics().allow_binary_data) {
    ZT_TRY(file.write_geometry_line_start());
    ZT_TRY(file.write_text("(Text "));
    ZT_TRY(file.write_ascii_points(1, &position));
    ZT_TRY(file.write_text(" "));
    ZT_TRY(string.write(file, false));
    ZT_TRY(overscore.write_option(file));
    ZT_TRY(underscore.write_option(file));
    ZT_TRY(bounds_option.write_option(file));
    if (new_forms) ZT_TRY(char_positions.write_option(file));
    return file.write_text(")");
  }
  // Done after the last refusal and after the transform, since the conversion advances the file's
  // current point and must describe the transformed position.
  to_relative(file);
  const bool plain = !has_options;
  ZT_TRY(file.write_in_place(9, [&](uint8_t* head) {
    head[0] = plain ? 'x' : 0x18;
    zt_put_u32(head + 1, static_cast<uint32_t>(position.x));
    zt_put_u32(head + 5, static_cast<uint32_t>(position.y));
  }));
  ZT_TRY(string.write(file, true));
  if (plain) return ZT_Result::Ok;
  // Binary options are told apart by their place, so this order has to match stages 2 to 5 of
  // read_binary, including the version test for character positions.
  ZT_TRY(overscore.write_option(file));
  ZT_TRY(underscore.write_option(file));
  ZT_TRY(bounds_option.write_option(file));
  if (new_forms) ZT_TRY(char_positions.write_option(file));
  return ZT_Result::Ok;
}

ZT_Result ZT_Text::read(ZT_Opcode& opcode, ZT_File& file) {
  switch (opcode.form()) {
    case ZT_Opcode::Extended_ASCII:
      return read_text(opcode, file);
    case ZT_Opcode::Single_Byte: {
      const uint8_t code = opcode.token()[0];
      if (code != 'x' && code != 0x18) return ZT_Result::Wrong_Opcode_Form;
      // The same two opcode bytes have another layout in older streams, so the stream's version
      // picks the decoder, not the target's.
      if (file.stream_version() < 32) return read_legacy(code == 0x18, file);
      return read_binary(code == 0x18, file);
    }
    default:
      return ZT_Result::Wrong_Opcode_Form;
  }
}

ZT_Result ZT_Text::read_text(ZT_Opcode& opcode, ZT_File& file) {
  for (;;) {
    switch (m_read_stage) {
      case 0:
        ZT_TRY(file.read_ascii_point(position));
        m_read_stage = 1;
        break;
      case 1:
        ZT_TRY(string.read(file));
        m_read_stage = 2;
        break;
      case 2:
        // Marks the option id as not yet looked up. A text with two options passes through stages
        // 0, 1, 2, 3, 2, 3, 2 and 4.
        m_current_option = -1;
        ZT_TRY(m_optioncode.read_opcode(file, true));
        m_read_stage = m_optioncode.form() == ZT_Opcode::Close_Paren ? 4 : 3;
        break;
      case 3: {
        // Looked up once per option, so a call resumed in the middle of an option goes on with the
        // same one.
        if (m_current_option == -1) m_current_option = m_optioncode.option_id();
        ZT_Option* option = nullptr;
        switch (m_current_option) {
          case 0:
            // Id 0 leaves the pointer null, and the option is then skipped up to its closing
            // parenthesis instead of failing the read.
            break;
          case 1:
            option = &overscore;
            break;
          case 2:
            option = &underscore;
            break;
          case 3:
            option = &bounds_option;
            break;
          case 4:
            option = &char_positions;
            break;
          default:
            return ZT_Result::Internal_Error;
        }
        if (option)
          ZT_TRY(option->read_option(m_optioncode, file));
        else
          ZT_TRY(m_optioncode.skip_to_closing_paren(file));
        m_read_stage = 2;
        break;
      }
      case 4:
        ZT_TRY(opcode.skip_to_closing_paren(file));
        m_read_stage = 10;
        ZT_TRY(transform_text(*this, file));
        read_complete = true;
        return ZT_Result::Ok;
      default:
        return ZT_Result::Internal_Error;
    }
  }
}

ZT_Result ZT_Text::read_binary(bool with_options, ZT_File& file) {
  // The text's own optioncode has read no token, so the options take their binary forms.
  for (;;) {
    switch (m_read_stage) {
      case 0:
        ZT_TRY(file.read_points32(1, &position));
        m_read_stage = 1;
        break;
      case 1:
        ZT_TRY(string.read(file));
        // The 'x' form has nothing after its string and goes straight to the final stage; 0x18
        // continues with its options.
        m_read_stage = with_options ? 2 : 6;
        break;
      case 2:
        ZT_TRY(overscore.read_option(m_optioncode, file));
        m_read_stage = 3;
        break;
      case 3:
        ZT_TRY(underscore.read_option(m_optioncode, file));
        m_read_stage = 4;
        break;
      case 4:
        ZT_TRY(bounds_option.read_option(m_optioncode, file));
        m_read_stage = file.stream_version() >= 600 ? 5 : 6;
        break;
      case 5:
        ZT_TRY(char_positions.read_option(m_optioncode, file));
        m_read_stage = 6;
        break;
      case 6:
        // Set when position and bounds are both in, so that finish_read converts them together, in
        // the order to_absolute needs.
        m_relative = true;
        return finish_read(file);
      default:
        return ZT_Result::Internal_Error;
    }
  }
}

ZT_Result ZT_Text::read_legacy(bool with_options, ZT_File& file) {
  // 0x18: rotation, height, position. 'x': width scale, spacing, flags, oblique, overscore,
  // underscore, rotation, height, position, eight bounds values. Both end with the UTF-16 units.
  uint8_t raw[32];
  auto read_u16 = [&](uint16_t& value) -> ZT_Result {
    ZT_TRY(file.read_uint16(value));
    return ZT_Result::Ok;
  };
  auto read_i32 = [&](int32_t& value) -> ZT_Result {
    ZT_TRY(file.read_int32(value));
    return ZT_Result::Ok;
  };
  for (;;) {
    // Fetched anew on each pass: it is null until stage 0 has made the font, and a resumed call
    // enters at a later stage. The member keeps the values gathered so far.
    ZT_Font* font = m_legacy_font.get();
    switch (m_read_stage) {
      case 0:
        m_legacy_font.reset(new (std::nothrow) ZT_Font());
        if (!m_legacy_font) return ZT_Result::Out_Of_Memory;
        m_legacy_font->fields = with_options ? 0x60 : 0x7E0;
        // In this layout 0x18 is the short form, with two font values and no options, while 'x' is
        // the long one with six font values, options and bounds.
        m_read_stage = with_options ? 7 : 1;
        break;
      case 1:
        ZT_TRY(read_u16(font->width_scale().value));
        m_read_stage = 2;
        break;
      case 2:
        ZT_TRY(read_u16(font->spacing().value));
        m_read_stage = 3;
        break;
      case 3: {
        int32_t flags = 0;
        ZT_TRY(read_i32(flags));
        font->flags().value = static_cast<uint32_t>(flags);
        m_read_stage = 4;
        break;
      }
      case 4:
        ZT_TRY(read_u16(font->oblique().value));
        m_read_stage = 5;
        break;
      case 5:
        ZT_TRY(overscore.read_option(m_optioncode, file));
        m_read_stage = 6;
        break;
      case 6:
        ZT_TRY(underscore.read_option(m_optioncode, file));
        m_read_stage = 7;
        break;
      case 7:
        ZT_TRY(read_u16(font->rotation().value));
        m_read_stage = 8;
        break;
      case 8: {
        int32_t height = 0;
        ZT_TRY(read_i32(height));
        // The text's own transform covers position and bounds but not the font, so the height is
        // scaled here. A height of 101 with a y scale of 0.5 becomes 50.
        if (file.heuristics().apply_transform)
          height = zt_trunc_to_int32(height * file.heuristics().transform.y_scale);
        font->height().value = height;
        font->fields = with_options ? 0x60 : 0x7E0;
        m_read_stage = 9;
        break;
      }
      case 9:
        ZT_TRY(file.read_points32(1, &position));
        m_relative = true;
        m_read_stage = with_options ? 11 : 10;
        break;
      case 10: {
        ZT_TRY(file.read(32, raw));
        int32_t e[8];
        for (int i = 0; i < 8; ++i) e[i] = zt_get_i32(raw + 4 * i);
        // The offsets below start from the absolute position. This also clears the relative flag,
        // so finish_read does not shift the finished bounds a second time.
        to_absolute(file);
        ZT_Logical_Point p[4];
        // The eight values are chained offsets in a mixed order. For a position of (100,100), e4 =
        // 1 and e6 = 2 give p0 = (101,102); e7 = 50 and e5 = 0 then give p1 = (151,102). p2 counts
        // from p1, but p3 counts from p0.
        p[0] = {wrapping_sum(e[4], position.x), wrapping_sum(e[6], position.y)};
        p[1] = {wrapping_sum(e[7], p[0].x), wrapping_sum(e[5], p[0].y)};
        p[2] = {wrapping_sum(e[2], p[1].x), wrapping_sum(e[3], p[1].y)};
        p[3] = {wrapping_sum(e[0], p[0].x), wrapping_sum(e[1], p[0].y)};
        ZT_TRY(bounds_option.set(p));
        m_read_stage = 11;
        break;
      }
      case 11:
        ZT_TRY(file.read_count(m_legacy_count));
        m_read_stage = 12;
        break;
      case 12: {
        // The count coding bounds the count to 65,791 units.
        std::unique_ptr<char16_t[]> units(
            new (std::nothrow) char16_t[static_cast<size_t>(m_legacy_count) + 1]);
        std::unique_ptr<uint8_t[]> bytes(new (std::nothrow)
                                             uint8_t[static_cast<size_t>(m_legacy_count) * 2 + 1]);
        if (!units || !bytes) return ZT_Result::Out_Of_Memory;
        // A count of 3 reads 6 bytes and fills 4 units with the terminator. If this returns early
        // the buffers are freed and made again on the next call, while the count survives in its
        // member.
        ZT_TRY(file.read(m_legacy_count * 2, bytes.get()));
        for (int32_t i = 0; i < m_legacy_count; ++i)
          units[i] = static_cast<char16_t>(zt_get_u16(bytes.get() + 2 * i));
        units[m_legacy_count] = 0;
        ZT_TRY(string.set_from_unicode(m_legacy_count, units.get()));
        ZT_TRY(finish_read(file));
        // The font values the text carried go to the font action, as a font opcode would.
        const ZT_Result merged = m_legacy_font->process(file);
        // The result is held so that the temporary font is released on failure as well as on
        // success.
        m_legacy_font.reset();
        return merged;
      }
      default:
        return ZT_Result::Internal_Error;
    }
  }
}

ZT_Result ZT_Text::finish_read(ZT_File& file) {
  // Must precede the transform, which works on positions and not on differences from the current
  // point. The stage is set before the transform can fail, so another read after that yields
  // Internal_Error.
  to_absolute(file);
  m_read_stage = 10;
  ZT_TRY(transform_text(*this, file));
  read_complete = true;
  return ZT_Result::Ok;
}

ZT_Result ZT_Text::skip_operands(ZT_Opcode& opcode, ZT_File& file) {
  return zt_skip_byte_or_text_operands(*this, opcode, file);
}

void ZT_Text::update_bounds(ZT_File& file) {
  if (bounds_option.points) {
    add_points_to_bounds(*this, bounds_option.points.get(), 2, nullptr);
    return;
  }
  add_point_to_bounds(*this, position, nullptr);
  // An empty string contributes just its position. Otherwise a far corner worked out from the
  // rendition's font completes the box.
  if (string.length() == 0) return;
  add_point_to_bounds(*this, zt_text_far_corner(file, file.rendition().font(), string, position), nullptr);
}
