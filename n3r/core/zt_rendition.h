// ZT_Rendition: the full attribute state of an N3R stream at one point, one object of every
// attribute class with a change bit each. A file holds two: the target rendition, which a writer
// sets, and the current rendition, which records what the stream has reached. `sync` writes the
// changed members a drawable needs, each only when it differs from the stream's state.
#pragma once

#include <cstdint>

#include "core/zt_block_ref.h"
#include "core/zt_drawing_info.h"
#include "core/zt_result.h"
#include "opcodes/zt_background.h"
#include "opcodes/zt_color.h"
#include "opcodes/zt_fill.h"
#include "opcodes/zt_fill_pattern.h"
#include "opcodes/zt_font.h"
#include "opcodes/zt_font_data.h"
#include "opcodes/zt_layer.h"
#include "opcodes/zt_line_pattern.h"
#include "opcodes/zt_line_style.h"
#include "opcodes/zt_macro.h"
#include "opcodes/zt_object_node.h"
#include "opcodes/zt_pen_pattern.h"
#include "opcodes/zt_plot_options.h"
#include "opcodes/zt_text_attributes.h"
#include "opcodes/zt_url.h"
#include "opcodes/zt_user_patterns.h"
#include "opcodes/zt_viewport.h"

class ZT_File;

// The attribute members in accessor order: X(member, class, change bit).
#define ZT_RENDITION_MEMBERS(X)                             \
  X(attribute_url, ZT_Attribute_URL, 0x20000000u)           \
  X(blockref, ZT_BlockRef, 0x40000u)                        \
  X(code_page, ZT_Code_Page, 0x4000u)                       \
  X(color, ZT_Color, 0x1u)                                  \
  X(color_map, ZT_Color_Map, 0x200u)                        \
  X(contrast_color, ZT_Contrast_Color, 0x10000000u)         \
  X(dash_pattern, ZT_Dash_Pattern, 0x8000u)                 \
  X(delineate, ZT_Delineate, 0x02000000u)                   \
  X(fill, ZT_Fill, 0x2u)                                    \
  X(fill_pattern, ZT_Fill_Pattern, 0x10000u)                \
  X(font, ZT_Font, 0x1000u)                                 \
  X(font_extension, ZT_Font_Extension, 0x100000u)           \
  X(layer, ZT_Layer, 0x100u)                                \
  X(line_pattern, ZT_Line_Pattern, 0x400u)                  \
  X(line_style, ZT_Line_Style, 0x20u)                       \
  X(line_weight, ZT_Line_Weight, 0x10u)                     \
  X(macro_scale, ZT_Macro_Scale, 0x40u)                     \
  X(macro_index, ZT_Macro_Index, 0x80u)                     \
  X(marker_size, ZT_Marker_Size, 0x40u)                     \
  X(marker_symbol, ZT_Marker_Symbol, 0x80u)                 \
  X(merge_control, ZT_Merge_Control, 0x20000u)              \
  X(object_node, ZT_Object_Node, 0x200000u)                 \
  X(pen_pattern, ZT_Pen_Pattern, 0x80000u)                  \
  X(projection, ZT_Projection, 0x800u)                      \
  X(user_fill_pattern, ZT_User_Fill_Pattern, 0x04000000u)   \
  X(user_hatch_pattern, ZT_User_Hatch_Pattern, 0x08000000u) \
  X(text_background, ZT_Text_Background, 0x400000u)         \
  X(text_halign, ZT_Text_HAlign, 0x800000u)                 \
  X(text_valign, ZT_Text_VAlign, 0x01000000u)               \
  X(url, ZT_URL, 0x8u)                                      \
  X(viewport, ZT_Viewport, 0x2000u)                         \
  X(visibility, ZT_Visibility, 0x4u)

// The members of the rendering options: X(member, class, change bit), in sync order.
#define ZT_RENDERING_OPTION_MEMBERS(X)        \
  X(view, ZT_View, 0x01u)                     \
  X(background, ZT_Background, 0x02u)         \
  X(plot_optimized, ZT_Plot_Optimized, 0x04u) \
  X(inked_area, ZT_Inked_Area, 0x08u)         \
  X(pen_pattern_options, ZT_PenPat_Options, 0x10u)

// Options that apply to the whole drawing. Whoever changes a member sets its bit in `changed`.
class ZT_Rendering_Options {
public:
  virtual ~ZT_Rendering_Options() = default;
  // Writes every changed member (lowest bit first) and clears `changed`.
  virtual ZT_Result sync(ZT_File& file);

  uint32_t changed = 0;
  ZT_Background background;
  ZT_Inked_Area inked_area;
  ZT_PenPat_Options pen_pattern_options;
  ZT_Plot_Optimized plot_optimized;
  ZT_View view;
};

class ZT_Rendition {
public:
  ZT_Rendition() = default;
  ZT_Rendition(const ZT_Rendition&) = delete;
  ZT_Rendition& operator=(const ZT_Rendition&) = delete;
  virtual ~ZT_Rendition() = default;

  virtual ZT_Drawing_Info& drawing_info() { return m_drawing_info; }
  virtual ZT_Rendering_Options& rendering_options() { return m_rendering_options; }
  virtual ZT_Plot_Info& plot_info() { return m_plot_info; }
  virtual ZT_URL_List& url_list() { return m_url_list; }

  // Per member: the mutable accessor marks the member changed, the const one does not.
#define ZT_DECLARE_MEMBER_ACCESS(member, cls, bit) \
  virtual cls& member() {                          \
    changed |= bit;                                \
    return m_##member;                             \
  }                                                \
  virtual const cls& member() const {              \
    return m_##member;                             \
  }
  ZT_RENDITION_MEMBERS(ZT_DECLARE_MEMBER_ACCESS)
#undef ZT_DECLARE_MEMBER_ACCESS

  // Writes the changed rendering options, then every changed member within `mask`, lowest bit
  // first, each only when it differs from the file's current rendition. The bits of `mask`
  // are cleared before anything is written; the first failure ends the sync.
  virtual ZT_Result sync(ZT_File& file, uint32_t mask);
  // True when a sync with `mask` has nothing to write: no member within it and no rendering
  // option changed.
  bool settled(uint32_t mask) const {
    return (changed & mask) == 0 && m_rendering_options.changed == 0;
  }

  // The member of class T, through its mutable accessor (rendering options: without a bit).
  template <class T>
  T& mutable_member();
  // The same for a rendition that is a ZT_Rendition itself (its accessors are this class's
  // own): the bit set and the member returned without a virtual call.
  template <class T>
  T& own_member();

  uint32_t changed = 0;

private:
  // The member of class T: through its mutable accessor, or (Own) with its bit set here.
  template <class T, bool Own>
  T& member_of();

  ZT_Rendering_Options m_rendering_options;
  ZT_Drawing_Info m_drawing_info;
  ZT_Plot_Info m_plot_info;
  ZT_URL_List m_url_list;
#define ZT_DECLARE_MEMBER_FIELD(member, cls, bit) cls m_##member;
  ZT_RENDITION_MEMBERS(ZT_DECLARE_MEMBER_FIELD)
#undef ZT_DECLARE_MEMBER_FIELD
};
