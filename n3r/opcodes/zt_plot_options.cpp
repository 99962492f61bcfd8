// Pen-pattern options, plot-optimized and inked area: their text opcodes and the rendering
// options of the current rendition they apply to.
#include "opcodes/zt_plot_options.h"

#include <algorithm>
#include <new>

#include "core/zt_file.h"
#include "opcodes/zt_operand_steps.h"

namespace {

// The rendering options of the current rendition, with `bit` marked changed.
ZT_Rendering_Options& current_options(ZT_File& file, uint32_t bit) {
  ZT_Rendering_Options& options = file.rendition().rendering_options();
  options.changed |= bit;
  return options;
}

// The standard sync of a rendering option: assign when different, then write.
template <class T>
ZT_Result sync_option(T& self, T& reached, ZT_File& file) {
  if (self.compare(reached)) return ZT_Result::Ok;
  reached = self;
  return self.write(file);
}

}  // namespace

// ---- ZT_PenPat_Options ----

ZT_Result ZT_PenPat_Options::read(ZT_Opcode& opcode, ZT_File& file) {
  if (opcode.form() != ZT_Opcode::Extended_ASCII) return ZT_Result::Wrong_Opcode_Form;
  while (read_stage < 5) {
    if (read_stage == 0) {
      ZT_TRY(file.skip_blanks());
    } else {
      int32_t value = 0;
      ZT_TRY(file.read_ascii_int32(value));  // skips the blanks before the number
      flags[read_stage - 1] = value != 0;
    }
    ++read_stage;
  }
  ZT_TRY(opcode.skip_to_closing_paren(file));
  read_stage = 0;
  read_complete = true;
  return ZT_Result::Ok;
}

ZT_Result ZT_PenPat_Options::write(ZT_File& file) {
  ZT_TRY(file.write_prologue());
  ZT_TRY(file.write_line_start());
  ZT_TRY(file.write_text("(PenPat_Options "));
  for (bool flag : flags) ZT_TRY(file.write_text(flag ? "1 " : "0 "));
  return file.write_text(")");
}

ZT_Result ZT_PenPat_Options::sync(ZT_File& file) {
  return sync_option(*this, current_options(file, 0x10).pen_pattern_options, file);
}

ZT_Result ZT_PenPat_Options::default_action(ZT_PenPat_Options& options, ZT_File& file) {
  current_options(file, 0x10).pen_pattern_options = options;
  return ZT_Result::Ok;
}

// ---- ZT_Plot_Optimized ----

ZT_Result ZT_Plot_Optimized::read(ZT_Opcode& opcode, ZT_File& file) {
  if (opcode.form() != ZT_Opcode::Extended_ASCII) return ZT_Result::Wrong_Opcode_Form;
  if (read_stage == 0) {
    int32_t value = 0;
    ZT_TRY(file.read_ascii_int32(value));
    plot_optimized = value != 0;
    read_stage = 1;
  }
  ZT_TRY(opcode.skip_to_closing_paren(file));
  read_stage = 0;
  read_complete = true;
  return ZT_Result::Ok;
}

ZT_Result ZT_Plot_Optimized::skip_operands(ZT_Opcode& opcode, ZT_File& file) {
  if (opcode.form() != ZT_Opcode::Extended_ASCII) return ZT_Result::Wrong_Opcode_Form;
  return opcode.skip_to_closing_paren(file);
}

ZT_Result ZT_Plot_Optimized::write(ZT_File& file) {
  ZT_TRY(file.write_prologue());
  ZT_TRY(file.write_line_start());
  ZT_TRY(file.write_text(plot_optimized ? "(PlotOptimized 1" : "(PlotOptimized 0"));
  return file.write_text(")");
}

ZT_Result ZT_Plot_Optimized::sync(ZT_File& file) {
  return sync_option(*this, current_options(file, 0x4).plot_optimized, file);
}

ZT_Result ZT_Plot_Optimized::default_action(ZT_Plot_Optimized& plot, ZT_File& file) {
  current_options(file, 0x4).plot_optimized = plot;
  return ZT_Result::Ok;
}

// ---- ZT_Inked_Area ----

ZT_Inked_Area::ZT_Inked_Area(const ZT_Logical_Point (&corners)[4]) : m_points(new ZT_Logical_Point[4]) {
  std::copy(corners, corners + 4, m_points.get());
}

ZT_Inked_Area& ZT_Inked_Area::operator=(const ZT_Inked_Area& other) {
  if (this == &other) return *this;
  m_points.reset();
  if (other.m_points) {
    m_points.reset(new (std::nothrow) ZT_Logical_Point[4]);
    if (!m_points) throw ZT_Result(ZT_Result::Out_Of_Memory);
    std::copy(other.m_points.get(), other.m_points.get() + 4, m_points.get());
  }
  return *this;
}

bool ZT_Inked_Area::same_value(const ZT_Inked_Area& other) const {
  if (!m_points || !other.m_points) return !m_points && !other.m_points;
  return std::equal(m_points.get(), m_points.get() + 4, other.m_points.get());
}

ZT_Result ZT_Inked_Area::read(ZT_Opcode& opcode, ZT_File& file) {
  if (opcode.form() != ZT_Opcode::Extended_ASCII) return ZT_Result::Wrong_Opcode_Form;
  if (m_read_stage == 0) {
    if (!m_points) {
      m_points.reset(new (std::nothrow) ZT_Logical_Point[4]);
      if (!m_points) return ZT_Result::Out_Of_Memory;
    }
    m_point_index = 0;
    m_read_stage = 1;
  }
  if (m_read_stage == 1) {
    while (m_point_index < 4) {
      ZT_TRY(file.read_ascii_point(m_points[m_point_index]));
      ++m_point_index;
    }
    m_read_stage = 2;
  }
  ZT_TRY(opcode.skip_to_closing_paren(file));
  m_read_stage = 0;
  read_complete = true;
  return ZT_Result::Ok;
}

ZT_Result ZT_Inked_Area::write(ZT_File& file) {
  if (file.target_version() >= 600) return ZT_Result::Not_Supported;
  ZT_TRY(file.write_prologue());
  if (!m_points) return ZT_Result::Ok;
  // The transform changes what is written, never the area itself.
  ZT_Logical_Point corners[4];
  std::copy(m_points.get(), m_points.get() + 4, corners);
  if (file.heuristics().apply_transform) {
    try {
      for (ZT_Logical_Point& corner : corners)
        corner = ZT_Logical_Point::transform(corner, file.heuristics().transform);
    } catch (const ZT_Result& refused) {
      return refused;
    }
  }
  ZT_TRY(file.write_line_start());
  ZT_TRY(file.write_text("(InkedArea "));
  ZT_TRY(file.write_ascii_points(4, corners));
  return file.write_text(")");
}

ZT_Result ZT_Inked_Area::sync(ZT_File& file) {
  return sync_option(*this, current_options(file, 0x8).inked_area, file);
}

ZT_Result ZT_Inked_Area::default_action(ZT_Inked_Area& area, ZT_File& file) {
  try {
    current_options(file, 0x8).inked_area = area;
  } catch (const ZT_Result& refused) {
    return refused;
  }
  return ZT_Result::Ok;
}
