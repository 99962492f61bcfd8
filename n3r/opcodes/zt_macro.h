// Macros (from version 6.01) and markers (below it): the macro definition, a list of member
// objects under an index and a scale; the macro draw, which places the current macro at each of
// its points; and the attributes that select and scale the macro or the polymarker's symbol.
// The single bytes 'G', 'S' and 's' are macro attributes in streams from 6.01 and marker
// attributes below; the rendition writes whichever pair the target version calls for.
#pragma once

#include <cstdint>

#include "core/zt_object.h"
#include "core/zt_object_stream.h"
#include "opcodes/zt_point_set.h"

// 'S' text or 's' int32 value: the macro scale and the marker size share this reader.
template <class Derived, int Id>
class ZT_Size_Attribute : public ZT_Value_Attribute<Derived, Id, int32_t> {
public:
  ZT_Size_Attribute() : ZT_Value_Attribute<Derived, Id, int32_t>(0) {}
  // Wrong_Opcode_Form for anything but the single bytes 'S' and 's'.
  ZT_Result read(ZT_Opcode& opcode, ZT_File& file) override;
  static ZT_Result default_action(Derived& object, ZT_File& file);

protected:
  // Prologue; "S value" (text) or 's' and the int32 (binary).
  ZT_Result write_value(ZT_File& file);
};

// 'G' and a decimal value in either stream form: the macro index and the marker symbol.
template <class Derived, int Id>
class ZT_Symbol_Attribute : public ZT_Value_Attribute<Derived, Id, int32_t> {
public:
  ZT_Symbol_Attribute() : ZT_Value_Attribute<Derived, Id, int32_t>(0) {}
  // Wrong_Opcode_Form for anything but 'G'; Corrupt_Data without a digit; resumable.
  ZT_Result read(ZT_Opcode& opcode, ZT_File& file) override;
  static ZT_Result default_action(Derived& object, ZT_File& file);

protected:
  // Prologue; the geometry line start, "G " and the value.
  ZT_Result write_value(ZT_File& file);
};

class ZT_Macro_Scale : public ZT_Size_Attribute<ZT_Macro_Scale, ZT_Id::ZT_Macro_Scale> {
public:
  // Not_Supported for target versions below 601.
  ZT_Result write(ZT_File& file) override;
};

class ZT_Marker_Size : public ZT_Size_Attribute<ZT_Marker_Size, ZT_Id::ZT_Marker_Size> {
public:
  // No version test here: sync makes it.
  ZT_Result write(ZT_File& file) override { return write_value(file); }
  // Not_Supported for target versions 601 and above; else as every attribute's sync.
  ZT_Result sync(ZT_File& file) override;
};

class ZT_Macro_Index : public ZT_Symbol_Attribute<ZT_Macro_Index, ZT_Id::ZT_Macro_Index> {
public:
  // Not_Supported for target versions below 601.
  ZT_Result write(ZT_File& file) override;
};

class ZT_Marker_Symbol : public ZT_Symbol_Attribute<ZT_Marker_Symbol, ZT_Id::ZT_Marker_Symbol> {
public:
  // Not_Supported for target versions 601 and above.
  ZT_Result write(ZT_File& file) override;
};

class ZT_Macro_Draw
    : public ZT_Object_Of<ZT_Macro_Draw, ZT_Id::ZT_Macro_Draw, ZT_Object::Drawable, ZT_Drawable>,
      public ZT_Point_Set {
public:
  ZT_Macro_Draw() = default;
  // Points as ZT_Point_Set_Data::set gives them (clamped, copied with spare slots or adopted).
  ZT_Macro_Draw(int32_t count, const ZT_Logical_Point* points, bool copy);

  // 'M' text, 'm' 32-bit, 0x8D 16-bit points; Wrong_Opcode_Form otherwise.
  ZT_Result read(ZT_Opcode& opcode, ZT_File& file) override;
  // Not_Supported below target 601 or for no points. Marks the macro scale changed, syncs every
  // attribute, then merges into or waits in the file's pending slot.
  ZT_Result write(ZT_File& file) override;
  ZT_Result skip_operands(ZT_Opcode& opcode, ZT_File& file) override;
  ZT_Result delay(ZT_File& file) override;
  ZT_Result dump(ZT_File& file) override;
  // Appends the other macro draw's points; false only past the merge bound.
  bool merge(const ZT_Drawable& other) override;
  void update_bounds(ZT_File& file) override;

  static ZT_Result default_action(ZT_Macro_Draw&, ZT_File&) { return ZT_Result::Ok; }

  // A merged macro draw stops growing at the most points one binary opcode carries, so
  // merging keeps the stream's form and a bounded buffer.
  static constexpr int32_t max_merged_count = ZT_Point_Set_Data::max_count;
};

class ZT_Macro_Definition : public ZT_Object_Of<ZT_Macro_Definition, ZT_Id::ZT_Macro_Definition,
                                                ZT_Object::Definition, ZT_Object_Stream> {
public:
  // "(Macro" index scale [members] ")", resumable like every reader. The current fill is off
  // while the members are read and as it was afterwards; members see fills and origins act.
  // Wrong_Opcode_Form for any form but text; Corrupt_Data for a missing ")".
  ZT_Result read(ZT_Opcode& opcode, ZT_File& file) override;
  // Not_Supported below target 601. Switches the target fill off, syncs every attribute and
  // keeps drawable merging off while the members are written (off for good after a failure).
  ZT_Result write(ZT_File& file) override;
  // Ok; the file's macro definition action is never called.
  ZT_Result process(ZT_File&) override { return ZT_Result::Ok; }
  ZT_Result skip_operands(ZT_Opcode& opcode, ZT_File& file) override { return read(opcode, file); }
  // Fill members (the first one saves the current fill) and origins act; others do nothing. Ok.
  ZT_Result process_member(ZT_Object& member, ZT_File& file) override;
  // The box of the drawable members and the origin (0, 0).
  ZT_Logical_Box bounds();

  static ZT_Result default_action(ZT_Macro_Definition&, ZT_File&) { return ZT_Result::Ok; }

  uint16_t index = 0;
  int32_t scale = 1;
  bool fill_saved = false;
  bool saved_fill_read_complete = false;
  bool saved_fill = false;

private:
  ZT_Result read_operands(ZT_Opcode& opcode, ZT_File& file);
  bool m_reading = false;  // a read has begun and not ended
  bool m_fill_was_on = false;
};
