// Background colour, initial view and visibility: their writers, readers, syncs against the
// current rendition and default actions.
#include "opcodes/zt_background.h"

#include <algorithm>

#include "core/zt_drawing_info.h"
#include "core/zt_file.h"

// ---- background ----

void ZT_Background::assign(const ZT_Color& value) {
  color.read_complete = value.read_complete;
  color.rgba = value.rgba;
  color.index = value.index;
  color.mapping_mode = value.mapping_mode;
  color.read_stage = value.read_stage;
}

ZT_Result ZT_Background::write(ZT_File& file) {
  // From this target version on nothing is written, yet the result is Ok, so sync still records
  // the colour in the rendition.
  if (file.target_version() >= 600) return ZT_Result::Ok;
  ZT_TRY(file.write_prologue());
  // An index of -1 stands for a colour without one, so its RGBA value is written even where
  // indexed colours are allowed.
  if (!file.heuristics().allow_indexed_colors || color.index == -1) {
    ZT_TRY(file.write_line_start());
    ZT_TRY(file.write_text("(Background "));
    ZT_TRY(file.write_ascii_rgba(color.rgba));
  } else {
    // The index refers to the colour map, which must reach the stream first.
    ZT_TRY(file.target_rendition().sync(file, 0x200u));
    // Follows the sync, since that may write an opcode of its own, which must not land between
    // this one's parentheses.
    ZT_TRY(file.write_line_start());
    ZT_TRY(file.write_text("(Background "));
    ZT_TRY(file.write_ascii_int(color.index));
  }
  return file.write_text(")");
}

ZT_Result ZT_Background::read(ZT_Opcode& opcode, ZT_File& file) {
  if (opcode.form() != ZT_Opcode::Extended_ASCII) return ZT_Result::Wrong_Opcode_Form;
  switch (read_stage) {
    ZT_STAGE(read_stage, 0, file.read_ascii_color(color, true))
    case 1:
      ZT_TRY(opcode.skip_to_closing_paren(file));
      read_stage = 0;
      read_complete = true;
      return ZT_Result::Ok;
    default:
      return ZT_Result::Internal_Error;
  }
}

ZT_Result ZT_Background::skip_operands(ZT_Opcode& opcode, ZT_File& file) {
  if (opcode.form() != ZT_Opcode::Extended_ASCII) return ZT_Result::Wrong_Opcode_Form;
  return opcode.skip_to_closing_paren(file);
}

ZT_Result ZT_Background::sync(ZT_File& file) {
  ZT_Rendering_Options& options = file.rendition().rendering_options();
  // Set before the comparison, so the bit marks the background as handled even when an equal one
  // means that nothing is written.
  options.changed |= 0x02u;
  if (compare(options.background)) return ZT_Result::Ok;
  options.background = *this;
  return write(file);
}

ZT_Result ZT_Background::default_action(ZT_Background& background, ZT_File& file) {
  ZT_Rendering_Options& options = file.rendition().rendering_options();
  options.changed |= 0x02u;
  // The reading side's counterpart of sync: the same bit and the same member, but no output.
  options.background = background;
  return ZT_Result::Ok;
}

// ---- view ----

ZT_View& ZT_View::operator=(const ZT_View& other) {
  if (&other == this) return *this;
  read_complete = other.read_complete;
  box = other.box;
  const ZT_Result r = (name = other.name);
  if (r != ZT_Result::Ok) throw r;
  named = other.named;
  m_read_stage = other.m_read_stage;
  return *this;
}

ZT_Result ZT_View::write(ZT_File& file) {
  ZT_TRY(file.write_prologue());
  ZT_TRY(file.write_line_start());
  ZT_TRY(file.write_text("(View "));
  if (named) {
    // The quotes are forced because read tells a name from a box by the first byte: a bare name
    // would be taken for coordinates.
    ZT_TRY(name.write(file, true));
    return file.write_text(")");
  }
  ZT_Logical_Point a = box.min, b = box.max;
  if (file.heuristics().apply_transform) {
    // The rotation only exchanges coordinates between the corners, which the normalising
    // below undoes; an unsupported rotation throws from the transform.
    a = ZT_Logical_Point::transform(a, file.heuristics().transform);
    b = ZT_Logical_Point::transform(b, file.heuristics().transform);
  }
  // Sorts each axis on its own, so the smaller corner goes out first: (10, 0) and (4, 8) become
  // (4, 0) and (10, 8).
  const ZT_Logical_Point corners[2] = {{std::min(a.x, b.x), std::min(a.y, b.y)},
                                       {std::max(a.x, b.x), std::max(a.y, b.y)}};
  ZT_TRY(file.write_ascii_points(2, corners));
  return file.write_text(")");
}

ZT_Result ZT_View::read(ZT_Opcode& opcode, ZT_File& file) {
  if (opcode.form() != ZT_Opcode::Extended_ASCII) return ZT_Result::Wrong_Opcode_Form;
  switch (m_read_stage) {
    ZT_STAGE(m_read_stage, 0, file.skip_blanks())
    case 1: {
      uint8_t byte = 0;
      ZT_TRY(file.read(1, &byte));
      // The byte is just looked at and put back, because the name or box reader needs it as its
      // first byte. The outcome is kept in named, so a resumed read does not look again.
      ZT_TRY(file.unread(byte));
      named = byte == '\'';
      m_read_stage = 2;
    }
      [[fallthrough]];
    case 2:
      if (named) {
        ZT_Drawing_Info& info = file.rendition().drawing_info();
        // A name can be resolved only against views already in the drawing information, so a named
        // view before any definition is corrupt data.
        if (info.named_views.head == nullptr) return ZT_Result::Corrupt_Data;
        ZT_TRY(name.read(file));
        info.changed |= 0x200u;
        // An empty name looks nothing up and leaves the box as it was. For other names the box is
        // copied from the definition, and a definition without a box is refused.
        if (name.length() > 0) {
          const ZT_Named_View* found = info.named_views.find_named_view(name);
          if (found == nullptr || !found->box) return ZT_Result::Corrupt_Data;
          box = *found->box;
        }
      } else {
        ZT_TRY(file.read_ascii_box(box));
      }
      m_read_stage = 3;
      [[fallthrough]];
    case 3:
      ZT_TRY(opcode.skip_to_closing_paren(file));
      // Comes after the last step that can stop early. If it ran before the skip, a resumed stage
      // 3 would transform the box a second time.
      if (file.heuristics().apply_transform) {
        box.min = ZT_Logical_Point::transform(box.min, file.heuristics().transform);
        box.max = ZT_Logical_Point::transform(box.max, file.heuristics().transform);
      }
      read_complete = true;
      m_read_stage = 0;
      return ZT_Result::Ok;
    default:
      return ZT_Result::Internal_Error;
  }
}

ZT_Result ZT_View::skip_operands(ZT_Opcode& opcode, ZT_File& file) {
  if (opcode.form() != ZT_Opcode::Extended_ASCII) return ZT_Result::Wrong_Opcode_Form;
  return opcode.skip_to_closing_paren(file);
}

ZT_Result ZT_View::sync(ZT_File& file) {
  ZT_Rendering_Options& options = file.rendition().rendering_options();
  options.changed |= 0x01u;
  if (compare(options.view)) return ZT_Result::Ok;
  if (named) {
    ZT_Drawing_Info& target = file.target_rendition().drawing_info();
    target.changed |= 0x200u;
    // The definition is looked up in the target rendition and written ahead of the view, because a
    // reader resolves the name against definitions it has already met.
    ZT_Named_View* view = target.named_views.find_named_view(name);
    if (view == nullptr) return ZT_Result::Named_View_Not_Found;
    ZT_TRY(view->write(file));
  }
  // Box and name are recorded for the next comparison, so syncing the same view again need not
  // write it.
  options.view.box = box;
  const ZT_Result r = (options.view.name = name);
  if (r != ZT_Result::Ok) throw r;
  return write(file);
}

ZT_Result ZT_View::default_action(ZT_View& view, ZT_File& file) {
  ZT_Rendering_Options& options = file.rendition().rendering_options();
  options.changed |= 0x01u;
  options.view.box = view.box;
  const ZT_Result r = (options.view.name = view.name);
  if (r != ZT_Result::Ok) throw r;
  return ZT_Result::Ok;
}

// ---- visibility ----

ZT_Result ZT_Visibility::read(ZT_Opcode& opcode, ZT_File& file) {
  // The opcode has no operands: its one byte is also its value, so nothing is read from the file
  // and no stage is needed.
  if (opcode.form() != ZT_Opcode::Single_Byte || opcode.token_size() < 1 ||
      (opcode.token()[0] != 'V' && opcode.token()[0] != 'v'))
    return ZT_Result::Wrong_Opcode_Form;
  visible = opcode.token()[0] == 'V';
  read_complete = true;
  return ZT_Result::Ok;
}

ZT_Result ZT_Visibility::write(ZT_File& file) {
  ZT_TRY(file.write_prologue());
  ZT_TRY(file.write_line_start());
  return file.write_byte(visible ? 'V' : 'v');
}

// Writes a byte only on a change: after 'V', a second visible object adds nothing to the stream.
// Here current is a reference, so the copy updates the rendition itself.
ZT_Result ZT_Visibility::sync(ZT_File& file) {
  ZT_Visibility& current = file.rendition().visibility();
  if (compare(current)) return ZT_Result::Ok;
  current.copy(*this);
  return write(file);
}

// Brings the rendition to the visibility just read, the same state that sync compares against when
// writing.
ZT_Result ZT_Visibility::default_action(ZT_Visibility& visibility, ZT_File& file) {
  file.rendition().visibility().copy(visibility);
  return ZT_Result::Ok;
}
