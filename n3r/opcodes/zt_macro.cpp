// Macro definitions, macro draws, and the macro and marker attributes that share their opcode
// bytes; the version gates decide which of each pair a stream carries.
#include "opcodes/zt_macro.h"

#include <algorithm>
#include <memory>
#include <new>
#include <utility>

#include "core/zt_file.h"
#include "core/zt_numbers.h"
#include "opcodes/zt_member_list.h"

namespace {

// Two templates implement the paired attributes, and gates at target version 601 decide which of a
// pair may be written: the macro ones from 601 on, the marker ones below it. A macro draw first
// syncs the target rendition and is then held as a pending drawable, which allows later draws to
// be merged into it before dump writes the points. A definition is written and read with the fill
// off; reading saves the fill, applies fill and origin members as they arrive, and restores the
// fill at the end. Reading a definition is resumable, with its progress kept in members.
constexpr uint32_t every_attribute = 0x1FFFFFFFu;

bool is_single(const ZT_Opcode& opcode, uint8_t byte) {
  return opcode.form() == ZT_Opcode::Single_Byte && opcode.token()[0] == byte;
}

}  // namespace

// ---- the size and symbol attributes ----

template <class Derived, int Id>
ZT_Result ZT_Size_Attribute<Derived, Id>::read(ZT_Opcode& opcode, ZT_File& file) {
  // The letter's case selects the encoding: 's' is followed by a binary 32-bit value, 'S' by ASCII
  // digits.
  if (is_single(opcode, 's')) {
    ZT_TRY(file.read_int32(this->m_value));
  } else if (is_single(opcode, 'S')) {
    ZT_TRY(file.read_ascii_int32(this->m_value));
  } else {
    return ZT_Result::Wrong_Opcode_Form;
  }
  this->read_complete = true;
  return ZT_Result::Ok;
}

template <class Derived, int Id>
ZT_Result ZT_Size_Attribute<Derived, Id>::write_value(ZT_File& file) {
  ZT_TRY(file.write_prologue());
  // Binary output needs no line start or separator. In ASCII a value of 12 becomes "S 12" after
  // the line start.
  if (file.heuristics().allow_binary_data) {
    ZT_TRY(file.write_byte('s'));
    return file.write_int32(this->m_value);
  }
  ZT_TRY(file.write_line_start());
  ZT_TRY(file.write_text("S "));
  return file.write_ascii_int(this->m_value);
}

template <class Derived, int Id>
ZT_Result ZT_Size_Attribute<Derived, Id>::default_action(Derived& object, ZT_File& file) {
  Derived& current = zt_current_member<Derived>(file);
  current.set(object.value());
  // read_complete travels with the value, so the current member reflects the state of the object
  // it was taken from.
  current.read_complete = object.read_complete;
  return ZT_Result::Ok;
}

template <class Derived, int Id>
ZT_Result ZT_Symbol_Attribute<Derived, Id>::read(ZT_Opcode& opcode, ZT_File& file) {
  // Unlike the size attributes, the symbol has just this one ASCII opcode, which is why
  // write_value has no binary branch.
  if (!is_single(opcode, 'G')) return ZT_Result::Wrong_Opcode_Form;
  ZT_TRY(file.read_ascii_int32(this->m_value));
  this->read_complete = true;
  return ZT_Result::Ok;
}

template <class Derived, int Id>
ZT_Result ZT_Symbol_Attribute<Derived, Id>::write_value(ZT_File& file) {
  ZT_TRY(file.write_prologue());
  ZT_TRY(file.write_geometry_line_start());
  ZT_TRY(file.write_text("G "));
  return file.write_ascii_int(this->m_value);
}

template <class Derived, int Id>
ZT_Result ZT_Symbol_Attribute<Derived, Id>::default_action(Derived& object, ZT_File& file) {
  Derived& current = zt_current_member<Derived>(file);
  current.set(object.value());
  current.read_complete = object.read_complete;
  return ZT_Result::Ok;
}

// Each pair shares one body and differs by type and id alone. The bodies are in this source file,
// so the four specializations have to be instantiated here.
template class ZT_Size_Attribute<ZT_Macro_Scale, ZT_Id::ZT_Macro_Scale>;
template class ZT_Size_Attribute<ZT_Marker_Size, ZT_Id::ZT_Marker_Size>;
template class ZT_Symbol_Attribute<ZT_Macro_Index, ZT_Id::ZT_Macro_Index>;
template class ZT_Symbol_Attribute<ZT_Marker_Symbol, ZT_Id::ZT_Marker_Symbol>;

ZT_Result ZT_Macro_Scale::write(ZT_File& file) {
  // 601 itself passes here and is refused by the marker counterpart, so the two ranges meet
  // without overlapping.
  if (file.target_version() < 601) return ZT_Result::Not_Supported;
  return write_value(file);
}

ZT_Result ZT_Marker_Size::sync(ZT_File& file) {
  // For the marker size the gate sits in sync, before the comparison or writing done by the
  // inherited sync.
  if (file.target_version() >= 601) return ZT_Result::Not_Supported;
  return ZT_Size_Attribute::sync(file);
}

ZT_Result ZT_Macro_Index::write(ZT_File& file) {
  if (file.target_version() < 601) return ZT_Result::Not_Supported;
  return write_value(file);
}

ZT_Result ZT_Marker_Symbol::write(ZT_File& file) {
  if (file.target_version() >= 601) return ZT_Result::Not_Supported;
  return write_value(file);
}

// ---- ZT_Macro_Draw ----

ZT_Macro_Draw::ZT_Macro_Draw(int32_t count, const ZT_Logical_Point* points, bool copy) {
  set(count, points, copy);
}

ZT_Result ZT_Macro_Draw::read(ZT_Opcode& opcode, ZT_File& file) {
  if (opcode.form() != ZT_Opcode::Single_Byte) return ZT_Result::Wrong_Opcode_Form;
  // The byte picks the point encoding: 'M' ASCII, 'm' 32-bit, 0x8D 16-bit. skip_operands must
  // accept the same three.
  switch (opcode.token()[0]) {
    case 'M':
      ZT_TRY(read_ascii_points(file));
      break;
    case 'm':
      ZT_TRY(read_points32(file));
      break;
    case 0x8D:
      ZT_TRY(read_points16(file));
      break;
    default:
      return ZT_Result::Wrong_Opcode_Form;
  }
  // merge uses m_allocated to judge whether its array has room, so it must not be lower than the
  // count just read. Taking the maximum keeps a larger earlier capacity.
  m_allocated = std::max(m_allocated, m_count);
  read_complete = true;
  return ZT_Result::Ok;
}

ZT_Result ZT_Macro_Draw::skip_operands(ZT_Opcode& opcode, ZT_File& file) {
  if (opcode.form() != ZT_Opcode::Single_Byte) return ZT_Result::Wrong_Opcode_Form;
  switch (opcode.token()[0]) {
    case 'M':
      ZT_TRY(skip_ascii_points(file));
      break;
    case 'm':
      ZT_TRY(skip_points32(file));
      break;
    case 0x8D:
      ZT_TRY(skip_points16(file));
      break;
    default:
      return ZT_Result::Wrong_Opcode_Form;
  }
  read_complete = true;
  return ZT_Result::Ok;
}

ZT_Result ZT_Macro_Draw::write(ZT_File& file) {
  if (file.target_version() < 601) return ZT_Result::Not_Supported;
  if (m_count < 1) return ZT_Result::Not_Supported;  // a macro draw of no points has no opcode
  (void)file.target_rendition().macro_scale();
  // The attributes must be in the stream before the draw that depends on them. The points are not
  // written here: the draw is left pending, and dump writes them later.
  ZT_TRY(file.target_rendition().sync(file, every_attribute));
  return file.pend_drawable(*this);
}

ZT_Result ZT_Macro_Draw::delay(ZT_File& file) {
  return file.delay_copy(*this);
}

ZT_Result ZT_Macro_Draw::dump(ZT_File& file) {
  return write_points(file, 'M', 'm', 0x8D);
}

bool ZT_Macro_Draw::merge(const ZT_Drawable& other_drawable) {
  // The cast is unchecked, so the caller must pass another macro draw.
  const auto& other = static_cast<const ZT_Macro_Draw&>(other_drawable);
  const int32_t n = m_count, m = other.m_count;
  // Points in different frames (relative, transformed) cannot share one point list.
  if (m_relative != other.m_relative || m_transformed != other.m_transformed) return false;
  // The sum is formed in 64 bits because two large 32-bit counts could overflow. A false return
  // leaves both draws unchanged.
  if (int64_t{n} + m > max_merged_count) return false;
  const int32_t total = n + m;
  if (total > m_allocated) {
    // Reserves twice what is needed, so a run of small merges does not reallocate each time, and
    // keeps the first n points. With 3 points, 2 more and room for 4, the total is 5 and the new
    // capacity 10.
    const ZT_Result r = reallocate(2 * total, n);
    // The bool result can only say whether the draws were merged, so a failed allocation is
    // thrown.
    if (r != ZT_Result::Ok) throw r;
  }
  std::copy(other.m_points, other.m_points + m, m_points + n);
  m_count = total;
  return true;
}

void ZT_Macro_Draw::update_bounds(ZT_File& file) {
  add_points_to_bounds(*this, m_points, m_count, &file);
}

// ---- ZT_Macro_Definition ----

ZT_Result ZT_Macro_Definition::write(ZT_File& file) {
  if (file.target_version() < 601) return ZT_Result::Not_Supported;
  // Checked first, so that a refused nesting leaves the target fill untouched and writes nothing.
  ZT_TRY(zt_check_member_nesting(*this, file));
  ZT_Fill& target_fill = file.target_rendition().fill();
  target_fill.read_complete = false;
  // Members are written against a fill that is off, the same state read sets up before it takes
  // them in. The sync puts this into the stream ahead of the definition.
  target_fill.set_fill(false);
  ZT_TRY(file.target_rendition().sync(file, every_attribute));
  // The callback supplies the part before the members: index 3 and scale 100 give "(Macro 3 100 ".
  return zt_write_member_opcode(*this, file, [&]() -> ZT_Result {
    ZT_TRY(file.write_text("(Macro "));
    ZT_TRY(file.write_ascii_int(index));
    ZT_TRY(file.write_text(" "));
    ZT_TRY(file.write_ascii_int(scale));
    return file.write_text(" ");
  });
}

ZT_Result ZT_Macro_Definition::read(ZT_Opcode& opcode, ZT_File& file) {
  ZT_Fill& fill = file.rendition().fill();
  // Runs on the first call only. A resumed call would find the fill already switched off and would
  // lose the fact that it had been on.
  if (!m_reading) {
    // The members are read with the fill off; the fill comes back when the definition ends.
    m_fill_was_on = fill.fill();
    if (m_fill_was_on) fill.set_fill(false);
    m_reading = true;
  }
  ZT_Result r = ZT_Result::Wrong_Opcode_Form;
  if (opcode.form() == ZT_Opcode::Extended_ASCII) {
    r = read_operands(opcode, file);
    if (r == ZT_Result::Need_More_Data) return r;  // the next call goes on where this one stopped
    if (r != ZT_Result::Ok) return r;              // the fill stays off
  }
  m_reading = false;
  ZT_Fill& current = file.rendition().fill();
  // Undoes what fill members changed. The saved state dates from after the fill was switched off,
  // so the original "on" has to be put back last, by the m_fill_was_on line.
  if (fill_saved) {
    current.read_complete = saved_fill_read_complete;
    current.set_fill(saved_fill);
  }
  if (m_fill_was_on) current.set_fill(true);
  read_complete = r == ZT_Result::Ok;
  return r;
}

ZT_Result ZT_Macro_Definition::read_operands(ZT_Opcode& opcode, ZT_File& file) {
  // For "(Macro 3 100 ..." stage 1 reads 3 and stage 3 reads 100. Stage 5 covers the member list
  // and the closing parenthesis, and keeps its own progress in m_close_stage.
  switch (m_operand_stage) {
    ZT_STAGE(m_operand_stage, 0, file.skip_blanks())
    ZT_STAGE(m_operand_stage, 1, file.read_ascii_uint16(index))
    ZT_STAGE(m_operand_stage, 2, file.skip_blanks())
    ZT_STAGE(m_operand_stage, 3, file.read_ascii_int32(scale))
    ZT_STAGE(m_operand_stage, 4, file.skip_blanks())
    ZT_STAGE(m_operand_stage, 5, zt_read_member_list_and_close(*this, opcode, file, m_close_stage))
    default:
      break;
  }
  m_operand_stage = 0;
  return ZT_Result::Ok;
}

ZT_Result ZT_Macro_Definition::process_member(ZT_Object& member, ZT_File& file) {
  // Fill and origin members act on the file while the definition is being read; members of other
  // kinds have no effect here.
  if (member.object_id() == ZT_Id::ZT_Fill) {
    // Only the first fill member triggers the save; a second would otherwise record the first
    // one's setting as the state to restore.
    if (!fill_saved) {
      const ZT_Fill& current = std::as_const(file.rendition()).fill();
      saved_fill_read_complete = current.read_complete;
      saved_fill = current.fill();
      fill_saved = true;
    }
    (void)member.process(file);
  } else if (member.object_id() == ZT_Id::ZT_Origin) {
    (void)member.process(file);
  }
  return ZT_Result::Ok;
}

ZT_Logical_Box ZT_Macro_Definition::bounds() {
  ZT_Logical_Box box;
  std::unique_ptr<ZT_File> scratch;
  for (uint32_t i = 0; i < count(); ++i) {
    ZT_Object* object = member(i);
    if (object->object_type() != ZT_Object::Drawable) continue;
    auto& drawable = static_cast<ZT_Drawable&>(*object);
    // Created for the first drawable and shared by the rest, so a definition without drawables
    // never builds a file.
    if (!scratch) scratch = std::make_unique<ZT_File>();
    // Inverted limits let the first point set both ends. A member that adds no points keeps them,
    // and the min and max below then leave the box unchanged. The member's own earlier bounds are
    // overwritten.
    drawable.bounds.min = {INT32_MAX, INT32_MAX};
    drawable.bounds.max = {INT32_MIN, INT32_MIN};
    drawable.update_bounds(*scratch);
    box.min.x = std::min(box.min.x, drawable.bounds.min.x);
    box.min.y = std::min(box.min.y, drawable.bounds.min.y);
    box.max.x = std::max(box.max.x, drawable.bounds.max.x);
    box.max.y = std::max(box.max.y, drawable.bounds.max.y);
  }
  return box;
}
