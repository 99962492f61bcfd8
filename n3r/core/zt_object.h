// The object model of N3R streams: every opcode is an object of a class derived from ZT_Object.
// Attributes (ZT_Attribute) live in a rendition and are written only when they change;
// drawables (ZT_Drawable) carry bounds and may wait in the file's pending slot to merge with the
// next drawable of their class; options (ZT_Option) are sub-objects inside an opcode's operands.
// The templates at the end give each class its id, type, action dispatch, compare and sync once.
#pragma once

#include <cstdint>
#include <memory>

#include "core/zt_classes.h"
#include "core/zt_geometry.h"
#include "core/zt_result.h"

class ZT_File;
class ZT_Opcode;
class ZT_Optioncode;

class ZT_Object {
public:
  enum Object_Type {
    Unrecognised = 0,
    Attribute = 1,
    Drawable = 2,
    Definition = 3,
    Compression = 4,
    Structure = 6,
    Option = 7,
    Informational = 8,
  };

  virtual ~ZT_Object() = default;
  virtual Object_Type object_type() const = 0;
  virtual int object_id() const = 0;
  // Reads the operands after `opcode`; resumable: Need_More_Data is followed by another call
  // with the same opcode. Sets read_complete once every operand is consumed.
  virtual ZT_Result read(ZT_Opcode& opcode, ZT_File& file) = 0;
  // Calls the file's action callback of the object's class and returns its result.
  virtual ZT_Result process(ZT_File& file) = 0;
  virtual ZT_Result write(ZT_File& file) = 0;
  // Consumes the rest of the operands without keeping them; the base reads them.
  virtual ZT_Result skip_operands(ZT_Opcode& opcode, ZT_File& file) { return read(opcode, file); }

  // The shared default action: does nothing.
  static ZT_Result default_action(ZT_Object& object, ZT_File& file) { return ZT_Result::Ok; }

  bool read_complete = false;
};

class ZT_Attribute : public ZT_Object {
public:
  // Writes this attribute when it differs from the same member of the file's current rendition,
  // copying it there first; Ok and nothing written when they are equal.
  virtual ZT_Result sync(ZT_File& file) = 0;
  // False unless `other` is of the same class; then the equality of the values.
  virtual bool compare(const ZT_Attribute& other) const = 0;
};

class ZT_Drawable : public ZT_Object {
public:
  // Stores a heap copy of this drawable as the file's pending drawable (base: Internal_Error).
  virtual ZT_Result delay(ZT_File& file) { return ZT_Result::Internal_Error; }
  // Writes the opcode of a drawable that waited in the pending slot (base: Internal_Error).
  virtual ZT_Result dump(ZT_File& file) { return ZT_Result::Internal_Error; }
  // Appends `other`'s geometry to this one and returns true, or false when it cannot.
  // The base throws ZT_Result 10: only classes that use the pending slot are asked.
  virtual bool merge(const ZT_Drawable& other) { throw ZT_Result(ZT_Result::Internal_Error); }
  virtual void update_bounds(ZT_File& file) {}

  // Widen `bounds` by a point (or points), padded by half the line weight of the file's current
  // rendition when a file is given; the padded sums clamp to the int32 range.
  static void add_point_to_bounds(ZT_Drawable& drawable, const ZT_Logical_Point& point, ZT_File* file);
  static void add_points_to_bounds(ZT_Drawable& drawable, const ZT_Logical_Point* points, int32_t count,
                                   ZT_File* file);

  ZT_Logical_Box bounds;
};

class ZT_Option : public ZT_Object {
public:
  Object_Type object_type() const override { return Option; }
  // An option never stands alone in a stream.
  ZT_Result read(ZT_Opcode&, ZT_File&) override { return ZT_Result::Not_Supported; }
  ZT_Result write(ZT_File&) override { return ZT_Result::Not_Supported; }
  ZT_Result process(ZT_File&) override { return ZT_Result::Ok; }

  virtual ZT_Result read_option(ZT_Optioncode& optioncode, ZT_File& file) = 0;
  virtual ZT_Result write_option(ZT_File& file) = 0;
  // Base: skips to the option's closing parenthesis when its token begins with "(", else
  // consumes nothing.
  virtual ZT_Result skip_option(ZT_Optioncode& optioncode, ZT_File& file);
};

// An item of the toolkit's owning singly linked lists.
class ZT_Item {
public:
  virtual void delete_item(ZT_Item* item) {}
  virtual ~ZT_Item() = default;

  ZT_Item* next = nullptr;
  ZT_Item* previous = nullptr;  // set by the named-view and URL lists only
};

// An owning list of items; remove_all deletes each item once, through its delete_item.
class ZT_Item_List {
public:
  ZT_Item_List() = default;
  ZT_Item_List(const ZT_Item_List&) = delete;
  ZT_Item_List& operator=(const ZT_Item_List&) = delete;
  virtual ~ZT_Item_List() { remove_all(); }

  void add_item(ZT_Item* item);
  void remove_all();
  int32_t count() const;
  ZT_Item* head = nullptr;
  ZT_Item* tail = nullptr;
};

// ---- shared shapes of the opcode classes ----

// Id, type and action dispatch of a class; Base is ZT_Object or one of its abstract bases.
template <class Derived, int Id, ZT_Object::Object_Type Type, class Base = ZT_Object>
class ZT_Object_Of : public Base {
public:
  ZT_Object::Object_Type object_type() const override { return Type; }
  int object_id() const override { return Id; }
  ZT_Result process(ZT_File& file) override { return zt_dispatch_action(static_cast<Derived&>(*this), file); }
};

// The member of class T in the file's current rendition (through its mutable accessor); defined
// for every attribute class a rendition holds.
template <class T>
T& zt_current_member(ZT_File& file);

// The sync of an attribute against its copy in the file's written rendition (`reached`):
// nothing when they compare equal; otherwise the copy takes the attribute's value and the
// attribute is written. A copy that fails (it throws a ZT_Result, e.g. out of memory) is
// returned as that result, never thrown on.
template <class T>
ZT_Result zt_sync_attribute(T& attribute, T& reached, ZT_File& file) {
  if (attribute.compare(reached)) return ZT_Result::Ok;
  try {
    reached = attribute;
  } catch (const ZT_Result& failure) {
    return failure;
  }
  return attribute.write(file);
}

// An attribute class: compare by class and value, sync against the file's current rendition.
// Derived supplies `bool same_value(const Derived&) const`.
template <class Derived, int Id>
class ZT_Attribute_Of : public ZT_Object_Of<Derived, Id, ZT_Object::Attribute, ZT_Attribute> {
public:
  bool compare(const ZT_Attribute& other) const override {
    return other.object_id() == Id && self().same_value(static_cast<const Derived&>(other));
  }
  ZT_Result sync(ZT_File& file) override {
    return zt_sync_attribute(static_cast<Derived&>(*this), zt_current_member<Derived>(file), file);
  }

private:
  const Derived& self() const { return static_cast<const Derived&>(*this); }
};

// An attribute whose state is one value of type T.
template <class Derived, int Id, class T>
class ZT_Value_Attribute : public ZT_Attribute_Of<Derived, Id> {
public:
  explicit ZT_Value_Attribute(T initial = T()) : m_value(initial) {}
  const T& value() const { return m_value; }
  T& value() { return m_value; }
  void set(const T& value) { m_value = value; }
  bool same_value(const Derived& other) const { return m_value == other.m_value; }

protected:
  T m_value;
};

// Resumable readers keep a stage; each step that may wait for data is one case:
//   switch (m_stage) { ZT_STAGE(m_stage, 0, file.read_count(n)) ZT_STAGE(m_stage, 1, ...) }
// A step that returns a failure leaves the stage on itself, so the next call repeats it.
#define ZT_STAGE(stage, n, expr)                                    \
  case n: {                                                         \
    ZT_Result zt_stage_result_ = (expr);                            \
    if (zt_stage_result_ != ZT_Result::Ok) return zt_stage_result_; \
    stage = (n) + 1;                                                \
  }                                                                 \
    [[fallthrough]];
