// Three attributes not tied to a class of drawable: the drawing's background colour and its
// initial view (members of the rendering options, text opcodes in every stream form), and the
// visibility switch of the drawables that follow (single bytes 'V' and 'v').
#pragma once

#include <cstdint>

#include "core/zt_geometry.h"
#include "core/zt_object.h"
#include "core/zt_string.h"
#include "opcodes/zt_color.h"

class ZT_Background : public ZT_Attribute_Of<ZT_Background, ZT_Id::ZT_Background> {
public:
  // Opaque black, no index.
  ZT_Background() : color(zt_bgra(0, 0, 0, 255)) {}

  // "(Background r,g,b,a)" or "(Background index)"; resumable.
  ZT_Result read(ZT_Opcode& opcode, ZT_File& file) override;
  // Nothing for targets of 6.00 and above (their backgrounds live elsewhere); else the
  // prologue and the channels, or the index (after the colour map) when indexed colours are
  // allowed and the colour has one.
  ZT_Result write(ZT_File& file) override;
  ZT_Result skip_operands(ZT_Opcode& opcode, ZT_File& file) override;
  // Marks the current rendering options' background changed; writes when it differs.
  ZT_Result sync(ZT_File& file) override;
  // Equal channels and index.
  bool same_value(const ZT_Background& other) const { return color.same_value(other.color); }
  // Takes the colour with its read state.
  void assign(const ZT_Color& value);

  // Copies the background into the current rendering options (bit 0x02).
  static ZT_Result default_action(ZT_Background& background, ZT_File& file);

  ZT_Color color;
  int32_t read_stage = 0;
};

class ZT_View : public ZT_Attribute_Of<ZT_View, ZT_Id::ZT_View> {
public:
  ZT_View() = default;
  // Copies box, name, named flag and read state; a failed name copy throws ZT_Result 5.
  ZT_View(const ZT_View& other) : ZT_Attribute_Of(other) { *this = other; }
  ZT_View& operator=(const ZT_View& other);

  // "(View minx,miny maxx,maxy)" or "(View 'name')" (the name is looked up among the current
  // rendition's named views: Corrupt_Data when there are none or none has the name).
  ZT_Result read(ZT_Opcode& opcode, ZT_File& file) override;
  // Prologue and the text form; the box goes out through the file's transform, normalised.
  ZT_Result write(ZT_File& file) override;
  ZT_Result skip_operands(ZT_Opcode& opcode, ZT_File& file) override;
  // Marks the current view changed; when the boxes differ, writes the named view first (for a
  // named view; Named_View_Not_Found when the target rendition has none of the name), then
  // this view.
  ZT_Result sync(ZT_File& file) override;
  // Equal boxes (names are not compared).
  bool same_value(const ZT_View& other) const { return box == other.box; }

  // Copies box and name (not the named flag) into the current rendering options (bit 0x01).
  static ZT_Result default_action(ZT_View& view, ZT_File& file);

  ZT_Logical_Box box;
  ZT_String name;
  bool named = false;

private:
  int32_t m_read_stage = 0;
};

class ZT_Visibility : public ZT_Attribute_Of<ZT_Visibility, ZT_Id::ZT_Visibility> {
public:
  // 'V' or 'v'; Wrong_Opcode_Form for anything else.
  ZT_Result read(ZT_Opcode& opcode, ZT_File& file) override;
  // Prologue, line start in text streams, 'V' or 'v'.
  ZT_Result write(ZT_File& file) override;
  // The opcode has no operands.
  ZT_Result skip_operands(ZT_Opcode&, ZT_File&) override { return ZT_Result::Ok; }
  // Writes when the current rendition's visibility differs, after taking this flag into it.
  ZT_Result sync(ZT_File& file) override;
  bool same_value(const ZT_Visibility& other) const { return visible == other.visible; }
  void assign(bool value) { visible = value; }
  // Takes the other's visible flag only.
  void copy(const ZT_Visibility& other) { visible = other.visible; }

  static ZT_Result default_action(ZT_Visibility& visibility, ZT_File& file);

  bool visible = true;
};
