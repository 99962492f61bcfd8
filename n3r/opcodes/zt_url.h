// Hyperlinks: ZT_URL, the attribute holding the URL items of the drawables written after it, and
// ZT_Attribute_URL, which attaches URL items to another attribute named by its object id. From
// stream version 37 a stream defines each item once as "(index address name)" and refers to it
// by its index afterwards; each rendition keeps the list of items defined so far.
#pragma once

#include <cstdint>

#include "core/zt_object.h"
#include "core/zt_string.h"

// One URL item: an index, an address and a friendly name.
class ZT_URL_Item : public ZT_Item {
public:
  // Copies both strings; throws ZT_Result 5 when a copy fails.
  ZT_URL_Item(int32_t index, const ZT_String& address, const ZT_String& friendly_name);
  void delete_item(ZT_Item* item) override { delete item; }

  ZT_String address;
  ZT_String friendly_name;
  // In a rendition's list: the item's definition is already in the stream.
  bool written = false;
  int32_t index;
};

// An owning list of URL items, kept in order. Never an opcode of its own.
class ZT_URL_List : public ZT_Item_List, public ZT_Object {
public:
  Object_Type object_type() const override { return Definition; }
  int object_id() const override { return ZT_Id::ZT_URL_List; }
  ZT_Result read(ZT_Opcode&, ZT_File&) override { return ZT_Result::Internal_Error; }
  ZT_Result process(ZT_File&) override { return ZT_Result::Internal_Error; }
  ZT_Result skip_operands(ZT_Opcode&, ZT_File&) override { return ZT_Result::Internal_Error; }
  // The item grammar of the URL opcodes. Below target 37 only the first item's address (the
  // list must not be empty). From 37 every item is renumbered against the target rendition's
  // list (which gains the items it lacks) and written as its index when that list marks it
  // written, else as "(index address name)", which marks it written there.
  ZT_Result write(ZT_File& file) override;

  // Appends a copy (written false) at the tail; throws ZT_Result 5.
  void add_item(int32_t index, const ZT_String& address, const ZT_String& friendly_name);
  void add_item(const ZT_URL_Item& item) { add_item(item.index, item.address, item.friendly_name); }
  // Deletes every item, then appends copies of the other's; throws ZT_Result 5.
  void assign_items(const ZT_URL_List& other);
  // Same count and, in order, exactly equal addresses and friendly names.
  bool operator==(const ZT_URL_List& other) const;

  int32_t count() const;
  const ZT_URL_Item* first() const { return static_cast<const ZT_URL_Item*>(head); }
  // The first item of that index, or with exactly that address and name; null when none.
  ZT_URL_Item* find_index(int32_t index) const;
  const ZT_URL_Item* find_same(const ZT_URL_Item& item) const;
};

// The resumable element reader shared by both URL classes; `angle` accepts "<id>" elements.
class ZT_URL_Reader {
public:
  ZT_String pending_address;
  ZT_String pending_friendly_name;
  int32_t pending_index = 0;
  int32_t next_index = 0;
  int32_t read_stage = 0;

protected:
  ZT_Result read_items(ZT_Opcode& opcode, ZT_File& file, ZT_URL_List& items, int32_t* attribute_id,
                       bool& complete);
  ZT_Result write_items(ZT_File& file, const char* name, ZT_URL_List& items, int32_t attribute_id);
};

class ZT_URL : public ZT_Object_Of<ZT_URL, ZT_Id::ZT_URL, ZT_Object::Attribute, ZT_Attribute>,
               public ZT_URL_Reader {
public:
  ZT_URL() = default;
  // Copy items and stamp; throw ZT_Result 5.
  ZT_URL(const ZT_URL& other);
  ZT_URL& operator=(const ZT_URL& other);

  // "(URL" elements ")"; resumable; Wrong_Opcode_Form for any other form.
  ZT_Result read(ZT_Opcode& opcode, ZT_File& file) override;
  // Prologue and code page first; "(URL" [" " items] ")" (text also in binary streams).
  ZT_Result write(ZT_File& file) override;
  ZT_Result skip_operands(ZT_Opcode& opcode, ZT_File& file) override;
  // Another URL with the same stamp and item count, or with equal lists.
  bool compare(const ZT_Attribute& other) const override;
  ZT_Result sync(ZT_File& file) override;
  void clear() { items.remove_all(); }
  void add_item(int32_t index, const ZT_String& address, const ZT_String& friendly_name) {
    items.add_item(index, address, friendly_name);
  }

  // Stores the URL in the current rendition.
  static ZT_Result default_action(ZT_URL& url, ZT_File& file);

  ZT_URL_List items;
  int32_t stamp = -1;
};

class ZT_Attribute_URL
    : public ZT_Object_Of<ZT_Attribute_URL, ZT_Id::ZT_Attribute_URL, ZT_Object::Attribute, ZT_Attribute>,
      public ZT_URL_Reader {
public:
  ZT_Attribute_URL() = default;
  // Copy items, stamp and attribute id; throw ZT_Result 5.
  ZT_Attribute_URL(const ZT_Attribute_URL& other);
  ZT_Attribute_URL& operator=(const ZT_Attribute_URL& other);

  // "(AttributeURL" elements ")", where "<id>" sets the attribute id; resumable.
  ZT_Result read(ZT_Opcode& opcode, ZT_File& file) override;
  // As the URL's, with " <id>" after the name when the attribute id is 0 or more.
  ZT_Result write(ZT_File& file) override;
  ZT_Result skip_operands(ZT_Opcode& opcode, ZT_File& file) override;
  // Same stamp, attribute id, item count and equal lists.
  bool compare(const ZT_Attribute& other) const override;
  // Nothing for an attribute URL equal to a fresh one of the URL class; else stores and writes.
  ZT_Result sync(ZT_File& file) override;
  void clear();
  void add_item(int32_t index, const ZT_String& address, const ZT_String& friendly_name) {
    items.add_item(index, address, friendly_name);
  }
  // The attribute id, under the name by which the rendition's sync asks for it.
  int32_t value() const { return attribute_id; }

  // Stores the attribute URL in the current rendition.
  static ZT_Result default_action(ZT_Attribute_URL& url, ZT_File& file);

  int32_t stamp = -1;
  ZT_URL_List items;
  int32_t attribute_id = -1;
};
