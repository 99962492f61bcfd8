// Groups of older streams: written only for old targets, read back as object nodes of the file's
// node list.
#include "opcodes/zt_group.h"

#include "core/zt_file.h"
#include "opcodes/zt_object_node.h"

namespace {

// Makes `found` (or, when null, a new node of that number and name with a fresh stamp, which
// joins the list) the current rendition's node.
ZT_Result make_current(ZT_File& file, const ZT_Object_Node* found, int32_t number, const ZT_String& name) {
  try {
    if (found) {
      file.rendition().object_node() = *found;
      return ZT_Result::Ok;
    }
    ZT_Object_Node node;
    node.number = number;
    node.stamp = file.take_stamp();
    ZT_TRY(node.name = name);
    file.object_node_list().add_object_node(node);
    file.rendition().object_node() = node;
  } catch (const ZT_Result& failure) {
    return failure;
  }
  return ZT_Result::Ok;
}

ZT_Result skip_text(ZT_Object& object, ZT_Opcode& opcode, ZT_File& file) {
  if (opcode.form() != ZT_Opcode::Extended_ASCII) return ZT_Result::Wrong_Opcode_Form;
  ZT_TRY(opcode.skip_to_closing_paren(file));
  object.read_complete = true;
  return ZT_Result::Ok;
}

}  // namespace

ZT_Result ZT_Group_Begin::write(ZT_File& file) {
  if (file.target_version() >= 600) return ZT_Result::Not_Supported;
  ZT_TRY(file.write_prologue());
  ZT_TRY(file.write_line_start());
  ZT_TRY(file.write_text("(GroupBegin "));
  ZT_TRY(name.write(file));
  return file.write_text(")");
}

ZT_Result ZT_Group_Begin::read(ZT_Opcode& opcode, ZT_File& file) {
  if (opcode.form() != ZT_Opcode::Extended_ASCII) return ZT_Result::Wrong_Opcode_Form;
  switch (read_stage) {
    ZT_STAGE(read_stage, 0, name.read(file))
    ZT_STAGE(read_stage, 1, opcode.skip_to_closing_paren(file))
    default:
      break;
  }
  read_complete = true;
  read_stage = 0;
  const ZT_Object_Node_List& list = file.object_node_list();
  const ZT_Object_Node* found = list.head && name.length() > 0 ? list.find(name) : nullptr;
  // A new name takes the number after the largest; the list cannot grow past the last one.
  const int32_t largest = list.largest_number();
  return make_current(file, found, largest == INT32_MAX ? largest : largest + 1, name);
}

ZT_Result ZT_Group_Begin::skip_operands(ZT_Opcode& opcode, ZT_File& file) {
  return skip_text(*this, opcode, file);
}

ZT_Result ZT_Group_End::write(ZT_File& file) {
  if (file.target_version() >= 600) return ZT_Result::Not_Supported;
  ZT_TRY(file.write_prologue());
  ZT_TRY(file.write_line_start());
  return file.write_text("(GroupEnd)");
}

ZT_Result ZT_Group_End::read(ZT_Opcode& opcode, ZT_File& file) {
  ZT_TRY(skip_text(*this, opcode, file));
  return make_current(file, file.object_node_list().find(0), 0, ZT_String());
}

ZT_Result ZT_Group_End::skip_operands(ZT_Opcode& opcode, ZT_File& file) {
  return skip_text(*this, opcode, file);
}
