// ZT_Pen_Pattern: a numbered pen pattern (1-112) for plotting; patterns 1-5 carry one unsigned
// parameter, and any pattern may bring its own colour map. The toolkit stores, compares and
// copies the values without interpreting them.
#pragma once

#include <cstdint>
#include <memory>

#include "core/zt_object.h"
#include "core/zt_opcode.h"
#include "opcodes/zt_color.h"

class ZT_Pen_Pattern : public ZT_Attribute_Of<ZT_Pen_Pattern, ZT_Id::ZT_Pen_Pattern> {
public:
  ZT_Pen_Pattern() = default;
  explicit ZT_Pen_Pattern(uint32_t number, uint32_t value = 0) : pattern_number(number), parameter(value) {}
  // Number and parameter; a map the other owns is copied (owned), a shared one stays shared.
  // Throws ZT_Result 5 when the copy cannot be made.
  ZT_Pen_Pattern(const ZT_Pen_Pattern& other) : ZT_Attribute_Of() { *this = other; }
  ZT_Pen_Pattern& operator=(const ZT_Pen_Pattern& other);
  void set_pattern_number(uint32_t number) { pattern_number = number; }
  // Uses `map` without owning it (none for nullptr); it must outlive this pattern.
  void share_color_map(ZT_Color_Map* map);

  // "(PenPattern n [p] 0|1 [map])" or its binary form; Internal_Error for a number outside
  // 1-112 or a map flag other than 0 and 1.
  ZT_Result read(ZT_Opcode& opcode, ZT_File& file) override;
  // Prologue; Internal_Error, nothing written, for a number outside 1-112.
  ZT_Result write(ZT_File& file) override;
  ZT_Result skip_operands(ZT_Opcode& opcode, ZT_File& file) override { return read(opcode, file); }
  // Writes when different from the current rendition's pattern, then assigns it there.
  ZT_Result sync(ZT_File& file) override;
  bool same_value(const ZT_Pen_Pattern& other) const;
  static ZT_Result default_action(ZT_Pen_Pattern& pattern, ZT_File& file);

  bool owns_color_map() const { return m_owned_map != nullptr; }
  ZT_Color_Map* color_map() const { return m_color_map; }

  uint32_t pattern_number = 1;
  uint32_t parameter = 0;

private:
  // A new empty map of version 38, owned; Out_Of_Memory.
  ZT_Result make_own_map();

  ZT_Color_Map* m_color_map = nullptr;
  std::unique_ptr<ZT_Color_Map> m_owned_map;
  int32_t m_read_stage = 0;
  ZT_Opcode m_opcode;
};
