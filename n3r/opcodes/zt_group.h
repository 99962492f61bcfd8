// ZT_Group_Begin and ZT_Group_End: the grouping opcodes of streams below version 6.00. Reading one
// turns it into an object node: a group begin makes the node of its name current (a new number
// for a new name), a group end makes node 0 current.
#pragma once

#include <cstdint>

#include "core/zt_object.h"
#include "core/zt_string.h"

class ZT_Group_Begin : public ZT_Object_Of<ZT_Group_Begin, ZT_Id::ZT_Group_Begin, ZT_Object::Structure> {
public:
  // "(GroupBegin" name ")", resumable; Wrong_Opcode_Form for any other form. When complete, the
  // node of that name becomes the current rendition's node, made and added to the file's node
  // list when the list holds none.
  ZT_Result read(ZT_Opcode& opcode, ZT_File& file) override;
  // Not_Supported for target versions 600 and above; else prologue, "(GroupBegin name)" (the
  // same text in binary streams).
  ZT_Result write(ZT_File& file) override;
  ZT_Result skip_operands(ZT_Opcode& opcode, ZT_File& file) override;

  static ZT_Result default_action(ZT_Group_Begin&, ZT_File&) { return ZT_Result::Ok; }

  ZT_String name;
  uint32_t read_stage = 0;
};

class ZT_Group_End : public ZT_Object_Of<ZT_Group_End, ZT_Id::ZT_Group_End, ZT_Object::Structure> {
public:
  // "(GroupEnd)"; makes node 0 current (made with an empty name when the list holds none).
  ZT_Result read(ZT_Opcode& opcode, ZT_File& file) override;
  // Not_Supported for target versions 600 and above; else prologue and "(GroupEnd)".
  ZT_Result write(ZT_File& file) override;
  ZT_Result skip_operands(ZT_Opcode& opcode, ZT_File& file) override;

  static ZT_Result default_action(ZT_Group_End&, ZT_File&) { return ZT_Result::Ok; }
};
