// ZT_Fill: the attribute that says whether areas are filled ("F") or outlined ("f"). It also
// decides whether polygon and ellipse opcodes read as filled or outline shapes.
#pragma once

#include "core/zt_object.h"

class ZT_Fill : public ZT_Value_Attribute<ZT_Fill, ZT_Id::ZT_Fill, bool> {
public:
  ZT_Fill() : ZT_Value_Attribute(false) {}
  bool fill() const { return m_value; }
  void set_fill(bool on) { m_value = on; }

  // Single byte "F" or "f"; Wrong_Opcode_Form for anything else.
  ZT_Result read(ZT_Opcode& opcode, ZT_File& file) override;
  // Prologue, the line start in ASCII streams, then "F" or "f" (the same byte in both forms).
  ZT_Result write(ZT_File& file) override;
  // The byte is the whole opcode: nothing to skip.
  ZT_Result skip_operands(ZT_Opcode&, ZT_File&) override { return ZT_Result::Ok; }

  // Stores the fill in the current rendition and switches its delineate off.
  static ZT_Result default_action(ZT_Fill& fill, ZT_File& file);
};
