// The viewport: its text form (name, outline as a contour set or, for old targets, a point
// list, and the units option), comparison by stamp or content, and the resumable reader.
#include "opcodes/zt_viewport.h"

#include <new>

#include "core/zt_file.h"
#include "opcodes/zt_point_set.h"

ZT_Result ZT_Viewport_Option_Viewport_Units::read_option(ZT_Optioncode& optioncode, ZT_File& file) {
  return units.read(optioncode, file);
}

ZT_Result ZT_Viewport_Option_Viewport_Units::write_option(ZT_File& file) {
  return units.write_units(file);
}

int ZT_Viewport_Optioncode::option_id() {
  // Id 0 stands for any option name other than "(Units"; the viewport reader skips such an option
  // instead of failing.
  m_option_id = is("(Units") ? 1 : 0;
  return m_option_id;
}

ZT_Viewport::ZT_Viewport() = default;
ZT_Viewport::~ZT_Viewport() = default;

// Takes ownership of the clip, which may be null, and copies the units when they are given. Throws
// the ZT_Result when the name cannot be set.
ZT_Viewport::ZT_Viewport(const char16_t* viewport_name, std::unique_ptr<ZT_Contour_Set> clip,
                         const ZT_Units* units, ZT_File& file)
    : contour(std::move(clip)), stamp(file.take_stamp()) {
  // Counts char16_t units up to the terminating zero, so a surrogate pair counts as 2; a null name
  // gives length 0.
  int32_t length = 0;
  while (viewport_name && viewport_name[length]) ++length;
  const ZT_Result r = name.set_from_unicode(length, viewport_name);
  if (r != ZT_Result::Ok) throw r;
  if (units) {
    units_option.units = *units;
    option_flags |= 1;
  }
}

void ZT_Viewport::assign(const ZT_Viewport& other) {
  // Without this return, the reset below would destroy the very contour that is to be copied.
  if (&other == this) return;
  contour.reset();
  m_points.reset();
  m_opcode.reset();
  // Sharing the stamp lets compare() report the two viewports equal without looking at their
  // points.
  stamp = other.stamp;
  m_read_stage = 0;
  // Units are taken over only when the source carries them. Otherwise this viewport keeps its own
  // units, and the OR below keeps its flag bit: own flags 1 with source flags 0 stay 1.
  if (other.option_flags & 1) units_option.units = other.units_option.units;
  option_flags |= other.option_flags;
  const ZT_Result r = (name = other.name);
  if (r != ZT_Result::Ok) throw r;
  if (other.contour) contour = other.contour->copy(true);
}

ZT_Result ZT_Viewport::write(ZT_File& file) {
  ZT_TRY(file.write_prologue());
  ZT_TRY(file.write_line_start());
  bool& binary = file.heuristics().allow_binary_data;
  const bool saved = binary;
  // Binary data is switched off for everything nested in the text form. The flag belongs to the
  // file, so a ZT_Result thrown below is caught and turned into a return value, to get past the
  // line that restores it.
  binary = false;
  ZT_Result r = ZT_Result::Ok;
  try {
    r = write_text(file);
  } catch (const ZT_Result& failure) {
    r = failure;
  }
  binary = saved;
  return r;
}

ZT_Result ZT_Viewport::write_text(ZT_File& file) {
  ZT_Viewport& current = file.rendition().viewport();
  current.option_flags |= 1;
  // Units go out only when they differ from those the rendition already holds. They sit inside the
  // contour branch, so a viewport without contours is written as bare "(Viewport)", with neither
  // name nor units.
  const bool units_written = !(units_option.units == current.units_option.units);
  ZT_TRY(file.write_text("(Viewport"));
  if (contour && contour->contour_count >= 1) {
    ZT_TRY(file.write_text(" "));
    ZT_TRY(name.write(file));
    ZT_TRY(file.write_text(" "));
    if (file.target_version() >= 42) {
      ZT_TRY(contour->write(file, true));
    } else {
      // Old targets carry the first contour as a point list whose opcode byte is a blank.
      ZT_Point_Set first;
      // The first contour's points start at the front of the shared point array, so its count
      // alone delimits them. Further contours are not written for these targets.
      first.set(contour->contour_point_counts[0], contour->points, false);
      ZT_TRY(first.write_points(file, ' ', ' ', ' '));
    }
    ZT_TRY(file.write_text(" "));
    if (units_written) {
      const int32_t level = file.indentation_level();
      file.set_indentation_level(level + 5);
      const ZT_Result r = units_option.write_option(file);
      // The level is restored before the result is checked, so a failed option write does not
      // leave the file indented by 5.
      file.set_indentation_level(level);
      ZT_TRY(r);
    }
  }
  return file.write_text(")");
}

bool ZT_Viewport::compare(const ZT_Attribute& other_attribute) const {
  if (other_attribute.object_id() != ZT_Id::ZT_Viewport) return false;
  const auto& other = static_cast<const ZT_Viewport&>(other_attribute);
  if (stamp == other.stamp) return true;
  if (!name.equals(other.name, true) || !(units_option.units == other.units_option.units)) return false;
  const ZT_Contour_Set* a = contour.get();
  const ZT_Contour_Set* b = other.contour.get();
  // With at least one outline missing, the two are equal only when both are missing.
  if (!a || !b) return a == b;
  // Stamp -1 identifies nothing, so two contours that both carry it still have to be compared
  // point by point.
  if (a->stamp != -1 && a->stamp == b->stamp) return true;
  if (a->contour_count != b->contour_count || a->total_point_count != b->total_point_count) return false;
  // Equal totals are not enough: contours of 3 and 5 points and contours of 4 and 4 points both
  // total 8 but describe different outlines.
  for (int32_t i = 0; i < a->contour_count; ++i)
    if (a->contour_point_counts[i] != b->contour_point_counts[i]) return false;
  for (int32_t i = 0; i < a->total_point_count; ++i)
    if (!(a->points[i] == b->points[i])) return false;
  return true;
}

ZT_Result ZT_Viewport::sync(ZT_File& file) {
  ZT_Viewport& reached = file.rendition().viewport();
  if (compare(reached)) return ZT_Result::Ok;
  ZT_TRY(write(file));
  try {
    // Runs only after a successful write, so a failed one leaves the rendition's outline and stamp
    // as they were and the next sync tries again.
    reached.assign(*this);
  } catch (const ZT_Result& failure) {
    return failure;
  }
  return ZT_Result::Ok;
}

ZT_Result ZT_Viewport::read(ZT_Opcode& opcode, ZT_File& file) {
  if (opcode.form() != ZT_Opcode::Extended_ASCII || !opcode.is("(Viewport"))
    return ZT_Result::Wrong_Opcode_Form;
  stamp = file.take_stamp();
  uint8_t byte = 0;
  for (;;) {
    // The stage advances only when its step has succeeded, so a call that returns early resumes at
    // the same step. With stream version 42 and one option the path is 0, 1, 2, 3, 9, 4, 5, 6, 5,
    // 7; an older stream takes 8 in place of 9 and 4.
    switch (m_read_stage) {
      case 0:
        ZT_TRY(file.skip_blanks());
        contour.reset();
        m_opcode.reset();
        m_points.reset();
        m_read_stage = 1;
        break;
      case 1:
        ZT_TRY(file.read(1, &byte));
        // The byte is only peeked at, since the name or the closing parenthesis must still be read
        // by the next stage. An immediate ")" leaves the contour empty and the name unchanged.
        ZT_TRY(file.unread(byte));
        m_read_stage = byte == ')' ? 7 : 2;
        break;
      case 2:
        ZT_TRY(name.read(file));
        m_read_stage = 3;
        break;
      case 3: {
        ZT_TRY(file.skip_blanks());
        ZT_TRY(file.read(1, &byte));
        ZT_TRY(file.unread(byte));
        m_read_stage = byte == ')' ? 7 : file.stream_version() < 42 ? 8 : 9;
        break;
      }
      case 8: {
        // Streams before 0.42 carry the outline as a text point list.
        if (!m_points) {
          m_points.reset(new (std::nothrow) ZT_Point_Set());
          if (!m_points) return ZT_Result::Out_Of_Memory;
        }
        // The point list is a member, so points gathered before an interruption survive until the
        // next call; it is released once the contour has been built from it.
        ZT_TRY(m_points->read_ascii_points(file));
        try {
          contour.reset(new (std::nothrow) ZT_Contour_Set(file, m_points->count(), m_points->points()));
        } catch (const ZT_Result& failure) {
          return failure;
        }
        m_points.reset();
        if (!contour) return ZT_Result::Out_Of_Memory;
        m_read_stage = 5;
        break;
      }
      case 9: {
        if (!m_opcode) {
          m_opcode.reset(new (std::nothrow) ZT_Opcode());
          if (!m_opcode) return ZT_Result::Out_Of_Memory;
        }
        ZT_TRY(m_opcode->read_opcode(file, false));
        std::unique_ptr<ZT_Object> outline;
        // This object serves only to check that the nested opcode is a contour set, and is then
        // dropped. Stage 4 reads into the member contour, which outlives an interrupted call, and
        // needs m_opcode until that read is complete.
        const ZT_Result made = m_opcode->create_object(file.rendition(), file, outline);
        if (made != ZT_Result::Ok || !outline || outline->object_id() != ZT_Id::ZT_Contour_Set)
          return ZT_Result::Corrupt_Data;
        m_read_stage = 4;
        break;
      }
      case 4:
        if (!contour) {
          contour.reset(new (std::nothrow) ZT_Contour_Set());
          if (!contour) return ZT_Result::Out_Of_Memory;
        }
        ZT_TRY(contour->read(*m_opcode, file));
        m_opcode.reset();
        m_read_stage = 5;
        break;
      case 5:
        // -1 marks the id as not yet determined. Stage 6 then works it out once per option, and a
        // resumed call goes on with the stored id.
        m_option_id = -1;
        ZT_TRY(m_option_code.read_opcode(file, true));
        m_read_stage = m_option_code.form() == ZT_Opcode::Close_Paren ? 7 : 6;
        break;
      case 6:
        if (m_option_id == -1) m_option_id = m_option_code.option_id();
        if (m_option_id == 1) {
          option_flags |= 1;
          ZT_TRY(units_option.read_option(m_option_code, file));
        } else if (m_option_id == 0) {
          ZT_TRY(units_option.skip_option(m_option_code, file));
        } else {
          return ZT_Result::Internal_Error;
        }
        m_read_stage = 5;
        break;
      case 7:
        ZT_TRY(opcode.skip_to_closing_paren(file));
        // Back to stage 0, so the same object can read another viewport.
        m_read_stage = 0;
        read_complete = true;
        return ZT_Result::Ok;
      default:
        return ZT_Result::Internal_Error;
    }
  }
}

ZT_Result ZT_Viewport::default_action(ZT_Viewport& viewport, ZT_File& file) {
  try {
    // The rendition's viewport keeps its own units when the one just read carried none, because
    // assign() merges the option flags.
    file.rendition().viewport().assign(viewport);
  } catch (const ZT_Result& failure) {
    return failure;
  }
  return ZT_Result::Ok;
}
