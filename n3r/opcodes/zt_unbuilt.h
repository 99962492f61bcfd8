// Data models of the opcode classes whose operands are not read or written by this toolkit yet.
// The rendition holds every attribute class by value and the read loop has an action callback
// for every class, so each class exists here with the state its neighbours rely on: a class read
// from a stream skips its operands (extended forms only), and writing it gives Not_Supported
// rather than losing the value silently. A class leaves this file for its own header
// (zt_color.h, zt_layer.h, ...) when its opcodes are built; zt_all_classes.h lists them all.
#pragma once

#include <cstdint>

#include "n3r/core/zt_object.h"
#include "n3r/core/zt_string.h"
#include "n3r/core/zt_units.h"

class ZT_Opcode;

// Skips the operands of an extended opcode (to the closing parenthesis, or past the size of a
// binary one) and marks the object read; Wrong_Opcode_Form for single bytes, whose operand
// layout only the class itself knows.
ZT_Result zt_skip_unbuilt_operands(ZT_Object& object, ZT_Opcode& opcode, ZT_File& file);

template <class Derived, int Id, ZT_Object::Object_Type Type, class Base = ZT_Object>
class ZT_Unbuilt_Object : public ZT_Object_Of<Derived, Id, Type, Base> {
public:
  ZT_Result read(ZT_Opcode& opcode, ZT_File& file) override {
    return zt_skip_unbuilt_operands(*this, opcode, file);
  }
  ZT_Result write(ZT_File&) override { return ZT_Result::Not_Supported; }
  static ZT_Result default_action(Derived&, ZT_File&) { return ZT_Result::Ok; }
};

template <class Derived, int Id, class T>
class ZT_Unbuilt_Attribute : public ZT_Value_Attribute<Derived, Id, T> {
public:
  using ZT_Value_Attribute<Derived, Id, T>::ZT_Value_Attribute;
  ZT_Result read(ZT_Opcode& opcode, ZT_File& file) override {
    return zt_skip_unbuilt_operands(*this, opcode, file);
  }
  ZT_Result write(ZT_File&) override { return ZT_Result::Not_Supported; }
  static ZT_Result default_action(Derived&, ZT_File&) { return ZT_Result::Ok; }
};

// ---- value types of the placeholder attributes ----

// A number with a name (layers, object nodes) or a name alone (viewports, fonts).
struct ZT_Named_Value {
  ZT_Named_Value(int32_t initial = -1) : number(initial) {}
  int32_t number;
  ZT_String name;
  bool operator==(const ZT_Named_Value& o) const { return number == o.number && name.equals(o.name, true); }
};

struct ZT_Pattern_Value {
  int32_t id = 1;
  int32_t value = 0;
  bool operator==(const ZT_Pattern_Value&) const = default;
};

#define ZT_UNBUILT_ATTRIBUTE(name, value_type, ...)                                    \
  class name : public ZT_Unbuilt_Attribute<name, ZT_Id::name, value_type> {            \
  public:                                                                              \
    name() : ZT_Unbuilt_Attribute<name, ZT_Id::name, value_type>(value_type{__VA_ARGS__}) {} \
  };

#include "n3r/opcodes/zt_unknown.h"
#include "n3r/opcodes/zt_url.h"
#include "n3r/core/zt_block_ref.h"  // the rendition holds it by value
#include "n3r/opcodes/zt_font_data.h"
#include "n3r/opcodes/zt_fill_pattern.h"  // the rendition holds these by value
#include "n3r/opcodes/zt_line_pattern.h"  // the rendition holds these by value
#include "n3r/opcodes/zt_font.h"
#include "n3r/opcodes/zt_line_style.h"  // the rendition holds it by value
#include "n3r/opcodes/zt_macro.h"
#include "n3r/opcodes/zt_object_node.h"
#include "n3r/opcodes/zt_pen_pattern.h"  // the rendition holds it by value
ZT_UNBUILT_ATTRIBUTE(ZT_User_Fill_Pattern, int32_t, 0xFFFF)
ZT_UNBUILT_ATTRIBUTE(ZT_User_Hatch_Pattern, int32_t, 0xFFFF)
#include "n3r/opcodes/zt_text_attributes.h"
// Members of the rendering options.
#include "n3r/opcodes/zt_plot_options.h"  // the rendering options hold these by value
#undef ZT_UNBUILT_ATTRIBUTE

// ---- placeholder objects that are not attributes ----
#define ZT_UNBUILT_OBJECT(name, type) \
  class name : public ZT_Unbuilt_Object<name, ZT_Id::name, ZT_Object::type> {};
#define ZT_UNBUILT_DRAWABLE(name) \
  class name : public ZT_Unbuilt_Object<name, ZT_Id::name, ZT_Object::Drawable, ZT_Drawable> {};

#undef ZT_UNBUILT_OBJECT
#undef ZT_UNBUILT_DRAWABLE

// The lists that a file keeps.
class ZT_Dash_Pattern_List : public ZT_Item_List {};
