// Rendering options that matter to plotting: the four pen-pattern flags (ZT_PenPat_Options),
// the plot-optimized flag and the inked area (four points bounding the inked drawing, streams
// below version 600 only). They live in the renditions' rendering options, which are synced at
// the start of every rendition sync.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>

#include "core/zt_object.h"

class ZT_PenPat_Options : public ZT_Attribute_Of<ZT_PenPat_Options, ZT_Id::ZT_PenPat_Options> {
public:
  // "(PenPat_Options f f f f)", each flag read as a number (non-zero: on).
  ZT_Result read(ZT_Opcode& opcode, ZT_File& file) override;
  // Prologue, line start, "(PenPat_Options ", each flag as "1 " or "0 ", ")".
  ZT_Result write(ZT_File& file) override;
  ZT_Result skip_operands(ZT_Opcode& opcode, ZT_File& file) override { return read(opcode, file); }
  ZT_Result sync(ZT_File& file) override;
  bool same_value(const ZT_PenPat_Options& other) const { return std::equal(flags, flags + 4, other.flags); }
  static ZT_Result default_action(ZT_PenPat_Options& options, ZT_File& file);

  bool flags[4] = {true, true, true, false};
  int32_t read_stage = 0;
};

class ZT_Plot_Optimized : public ZT_Attribute_Of<ZT_Plot_Optimized, ZT_Id::ZT_Plot_Optimized> {
public:
  ZT_Plot_Optimized() = default;
  explicit ZT_Plot_Optimized(bool on) : plot_optimized(on) {}

  // "(PlotOptimized n)", non-zero: on; Corrupt_Data without a digit.
  ZT_Result read(ZT_Opcode& opcode, ZT_File& file) override;
  ZT_Result write(ZT_File& file) override;
  ZT_Result skip_operands(ZT_Opcode& opcode, ZT_File& file) override;
  ZT_Result sync(ZT_File& file) override;
  bool same_value(const ZT_Plot_Optimized& other) const { return plot_optimized == other.plot_optimized; }
  static ZT_Result default_action(ZT_Plot_Optimized& plot, ZT_File& file);

  bool plot_optimized = false;
  int32_t read_stage = 0;
};

class ZT_Inked_Area : public ZT_Attribute_Of<ZT_Inked_Area, ZT_Id::ZT_Inked_Area> {
public:
  ZT_Inked_Area() = default;
  // The four corners, copied.
  explicit ZT_Inked_Area(const ZT_Logical_Point (&corners)[4]);
  // Copies the points (none when the other has none); throws ZT_Result 5 without memory.
  ZT_Inked_Area(const ZT_Inked_Area& other) : ZT_Attribute_Of() { *this = other; }
  ZT_Inked_Area& operator=(const ZT_Inked_Area& other);

  // "(InkedArea x,y x,y x,y x,y)", whatever the stream's version.
  ZT_Result read(ZT_Opcode& opcode, ZT_File& file) override;
  // Not_Supported from target 600; nothing without points. With the apply-transform heuristic
  // the object's own points are transformed first. Text in both stream forms.
  ZT_Result write(ZT_File& file) override;
  ZT_Result skip_operands(ZT_Opcode& opcode, ZT_File& file) override { return read(opcode, file); }
  ZT_Result sync(ZT_File& file) override;
  bool same_value(const ZT_Inked_Area& other) const;
  static ZT_Result default_action(ZT_Inked_Area& area, ZT_File& file);

  const ZT_Logical_Point* points() const { return m_points.get(); }

private:
  std::unique_ptr<ZT_Logical_Point[]> m_points;
  int32_t m_point_index = 0;
  int32_t m_read_stage = 0;
};
