// ZT_Object_Node, the attribute that says to which object the following drawables belong, and
// ZT_Object_Node_List, the file's record of the nodes a stream has introduced. A node's name goes
// into the stream with the first use of its number; later uses carry the number alone, in binary
// as a step to the next number, a 16-bit difference or the full number.
#pragma once

#include <cstdint>

#include "core/zt_object.h"
#include "core/zt_string.h"

class ZT_Object_Node
    : public ZT_Item,
      public ZT_Object_Of<ZT_Object_Node, ZT_Id::ZT_Object_Node, ZT_Object::Attribute, ZT_Attribute> {
public:
  // Number 0, empty name, nothing written yet, stamp -1.
  ZT_Object_Node() = default;
  // The given number and name (last written -1). Throws ZT_Result 5.
  ZT_Object_Node(int32_t number, const char16_t* name, int32_t stamp = -1);
  // Copies stamp, number, name and last written number; a failed name copy is thrown.
  ZT_Object_Node(const ZT_Object_Node& other);
  // Takes stamp, number and name; the last written number stays the object's own.
  ZT_Object_Node& operator=(const ZT_Object_Node& other);

  void delete_item(ZT_Item* item) override { delete item; }

  // "(Node" number [name] ")" (resumable), 0x0E (current number + 1), 'N' int32, 'n' int16 step.
  ZT_Result read(ZT_Opcode& opcode, ZT_File& file) override;
  // Nothing for target versions below 600. The long form "(Node n name)" (text also in binary
  // files) when the file's node list holds no node n and the name is not empty, which then adds a
  // copy; else the short form, relative to the number this object last wrote.
  ZT_Result write(ZT_File& file) override;
  ZT_Result skip_operands(ZT_Opcode& opcode, ZT_File& file) override;
  // Same stamp, number and exactly the same name.
  bool compare(const ZT_Attribute& other) const override;
  // Copies stamp, number and name into the current rendition's node when they differ, then writes.
  ZT_Result sync(ZT_File& file) override;

  // Stores the node in the current rendition and adds a copy to the file's node list.
  static ZT_Result default_action(ZT_Object_Node& node, ZT_File& file);

  ZT_String name;
  int32_t number = 0;
  int32_t last_written_number = -1;
  int32_t stamp = -1;
  uint32_t read_stage = 0;
};

// The nodes a stream has introduced or read, the most recent first. Never an opcode of its own.
class ZT_Object_Node_List : public ZT_Item_List, public ZT_Object {
public:
  Object_Type object_type() const override { return Definition; }
  int object_id() const override { return ZT_Id::ZT_Object_Node_List; }
  ZT_Result read(ZT_Opcode&, ZT_File&) override { return ZT_Result::Internal_Error; }
  ZT_Result process(ZT_File&) override { return ZT_Result::Internal_Error; }
  ZT_Result skip_operands(ZT_Opcode&, ZT_File&) override { return ZT_Result::Internal_Error; }
  // The attribute prologue, then Internal_Error.
  ZT_Result write(ZT_File& file) override;

  // Puts a copy of the node at the head; a failed copy is thrown as a ZT_Result.
  void add_object_node(const ZT_Object_Node& node);
  // The most recent node of that number, or of exactly that name; null when there is none.
  const ZT_Object_Node* find(int32_t number) const;
  const ZT_Object_Node* find(const ZT_String& name) const;
  // The largest number in the list; -1 when it is empty.
  int32_t largest_number() const;
};
