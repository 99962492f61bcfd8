// ZT_Layer, the attribute that puts the following drawables on a numbered layer, and
// ZT_Layer_List, the file's record of the layers a stream has defined. A layer's name goes into
// the stream with the first use of its number; later uses carry the number alone.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "core/zt_object.h"
#include "core/zt_string.h"

class ZT_Layer : public ZT_Item,
                 public ZT_Object_Of<ZT_Layer, ZT_Id::ZT_Layer, ZT_Object::Attribute, ZT_Attribute> {
public:
  // Empty name, number 0, stamp -1.
  ZT_Layer() = default;
  // Number 1, a fresh stamp, the name "__SelectLayer".
  explicit ZT_Layer(ZT_File& file);
  // The given number and name with a fresh stamp. Throws ZT_Result::Out_Of_Memory.
  ZT_Layer(int32_t number, const char16_t* name, ZT_File& file);
  // Copies stamp, number and name; a failed name copy is thrown as a ZT_Result.
  ZT_Layer(const ZT_Layer& other);
  ZT_Layer& operator=(const ZT_Layer& other);

  void delete_item(ZT_Item* item) override { delete item; }

  // A fresh stamp and a new name; the number stays. Throws ZT_Result::Out_Of_Memory.
  void set(const char16_t* name, ZT_File& file);

  // 0xAC with a count-coded number, or "(Layer" number [name] ")".
  ZT_Result read(ZT_Opcode& opcode, ZT_File& file) override;
  // Prologue; the long form "(Layer n name)" (text also in binary files) when the file's layer
  // list holds no layer n yet, which then adds a copy; else the short form: 0xAC and the number
  // in binary files, "(Layer n )" in text files and for numbers the count coding cannot carry.
  ZT_Result write(ZT_File& file) override;
  ZT_Result skip_operands(ZT_Opcode& opcode, ZT_File& file) override;
  // Same number and exactly the same name.
  bool compare(const ZT_Attribute& other) const override;
  // Copies stamp, number and name into the current rendition's layer when they differ, then writes.
  ZT_Result sync(ZT_File& file) override;

  // Stores the layer in the current rendition and adds a copy to the file's layer list.
  static ZT_Result default_action(ZT_Layer& layer, ZT_File& file);

  ZT_String name;
  int32_t layer_number = 0;
  int32_t stamp = -1;
  int32_t read_stage = 0;
};

// The layers a stream has defined, the most recent first. It is never an opcode of its own.
class ZT_Layer_List : public ZT_Item_List, public ZT_Object {
public:
  Object_Type object_type() const override { return Definition; }
  int object_id() const override { return ZT_Id::ZT_Layer_List; }
  ZT_Result read(ZT_Opcode&, ZT_File&) override { return ZT_Result::Internal_Error; }
  ZT_Result process(ZT_File&) override { return ZT_Result::Internal_Error; }
  ZT_Result skip_operands(ZT_Opcode&, ZT_File&) override { return ZT_Result::Internal_Error; }
  // The attribute prologue, then Internal_Error.
  ZT_Result write(ZT_File& file) override;

  // Puts a copy of the layer at the head; nothing is added when memory runs out, and a failed
  // name copy is thrown as a ZT_Result. A number the list holds already keeps its one item,
  // which takes the layer's values: the list is as long as the stream has distinct layers,
  // however often they recur.
  void add_layer(const ZT_Layer& layer);
  // The most recent layer of that number, or null; looked up by hash, so a stream of many
  // distinct layers is written in linear time.
  const ZT_Layer* find(int32_t number) const;
  // Deletes every layer and forgets them.
  void remove_all();

private:
  std::unordered_map<int32_t, ZT_Layer*> m_by_number;
};
