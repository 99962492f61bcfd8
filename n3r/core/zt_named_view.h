// Named views and plot information: "(NamedView" gives a rectangle of the drawing a name (the
// views read collect in the drawing information, where the view attribute finds them by name);
// "(PlotInfo" says how the drawing sits on paper. Both are text opcodes in every stream form.
#pragma once

#include <cstdint>
#include <memory>

#include "core/zt_geometry.h"
#include "core/zt_object.h"
#include "core/zt_string.h"
#include "core/zt_units.h"

class ZT_Named_View : public ZT_Item,
                      public ZT_Object_Of<ZT_Named_View, ZT_Id::ZT_Named_View, ZT_Object::Definition> {
public:
  ZT_Named_View() = default;
  // A view of `box` called `name`; throws ZT_Result 5 when the name cannot be copied.
  ZT_Named_View(const ZT_Logical_Box& box, const ZT_String& name);
  // Copies the box and the name, not `written`; a failed name copy throws ZT_Result 5.
  ZT_Named_View(const ZT_Named_View& other);
  ZT_Named_View& operator=(const ZT_Named_View&) = delete;

  void delete_item(ZT_Item* item) override { delete static_cast<ZT_Named_View*>(item); }
  // A new copy (not yet written), or null when memory runs out.
  std::unique_ptr<ZT_Named_View> clone() const;
  // Replaces the box by a copy of `box`; the view is written again at the next write.
  void set_box(const ZT_Logical_Box& box);

  // "(NamedView minx,miny maxx,maxy name)"; once per change (nothing when already written).
  // A view without a box cannot be written: Not_Supported.
  ZT_Result write(ZT_File& file) override;
  // Resumable reader of the box and the name.
  ZT_Result read(ZT_Opcode& opcode, ZT_File& file) override;
  ZT_Result skip_operands(ZT_Opcode& opcode, ZT_File& file) override;
  // Appends a copy to the current rendition's named views (bit 0x0200).
  static ZT_Result default_action(ZT_Named_View& view, ZT_File& file);

  std::unique_ptr<ZT_Logical_Box> box;
  ZT_String name;
  bool written = false;

private:
  int32_t m_read_stage = 0;
  ZT_Logical_Box m_read_box;
};

// The named views of a drawing, in the order they were added; never an opcode of its own.
class ZT_Named_View_List : public ZT_Item_List, public ZT_Object {
public:
  Object_Type object_type() const override { return Definition; }
  int object_id() const override { return ZT_Id::ZT_Named_View_List; }
  ZT_Result read(ZT_Opcode&, ZT_File&) override { return ZT_Result::Internal_Error; }
  ZT_Result process(ZT_File&) override { return ZT_Result::Internal_Error; }
  ZT_Result skip_operands(ZT_Opcode&, ZT_File&) override { return ZT_Result::Internal_Error; }
  // The prologue, then every view not yet written, first to last; the first failure ends it.
  ZT_Result write(ZT_File& file) override;
  // Takes ownership of `view` and appends it.
  void append(std::unique_ptr<ZT_Named_View> view);
  // The first view whose name equals `name` exactly (encoding, length, case), or null.
  ZT_Named_View* find_named_view(const ZT_String& name) const;
};

class ZT_Point2D {
public:
  virtual ~ZT_Point2D() = default;
  double x = 0;
  double y = 0;
};

class ZT_Plot_Info : public ZT_Object_Of<ZT_Plot_Info, ZT_Id::ZT_Plot_Info, ZT_Object::Definition> {
public:
  ZT_Plot_Info();
  // Copies every member; a failed copy of the work string throws ZT_Result 5.
  ZT_Plot_Info(const ZT_Plot_Info& other) : ZT_Object_Of(other) { *this = other; }
  ZT_Plot_Info& operator=(const ZT_Plot_Info& other);

  // "(PlotInfo show|hide [rotation] mm|in W H llx lly urx ury matrix)"; the rotation is the
  // file transform's and is left out for targets 37 to 39. Internal_Error for units other
  // than 0 (mm) or 1 (in).
  ZT_Result write(ZT_File& file) override;
  // Resumable by operand; the matrix operand is read again whole after a wait inside it.
  ZT_Result read(ZT_Opcode& opcode, ZT_File& file) override;
  // Assigns the plot information to the current rendition; streams of old producers that gave
  // millimetres in inch numbers are converted in the object itself.
  static ZT_Result default_action(ZT_Plot_Info& info, ZT_File& file);

  double paper_height = 11.0;
  double paper_width = 8.5;
  ZT_Point2D lower_left;
  ZT_Point2D upper_right;
  ZT_Matrix2D transform;
  int32_t units = 1;  // 0 millimetres, 1 inches
  bool visible = false;
  int32_t rotation = 0;

private:
  ZT_String m_word;
  int32_t m_read_stage = 0;
  ZT_Matrix2D_IO m_matrix;
};
