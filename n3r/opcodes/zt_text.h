// ZT_Text: the drawable that places one string at a point, drawn with the rendition's font,
// colour, alignment and background, which are synced before it. Text streams carry "(Text";
// binary streams 'x' (no scoring and no bounds) or 0x18 (with its options). Streams before 0.32
// used binary layouts with font values inside the text, which the reader still takes.
#pragma once

#include <cstdint>
#include <memory>

#include "core/zt_object.h"
#include "core/zt_string.h"
#include "opcodes/zt_font.h"
#include "opcodes/zt_text_options.h"

class ZT_Text : public ZT_Object_Of<ZT_Text, ZT_Id::ZT_Text, ZT_Object::Drawable, ZT_Drawable> {
public:
  // Position (0, 0), empty string, no options.
  ZT_Text() = default;
  ZT_Text(const ZT_Text&) = delete;
  ZT_Text& operator=(const ZT_Text&) = delete;

  // Resumable; Wrong_Opcode_Form for any opcode that is not a text's.
  ZT_Result read(ZT_Opcode& opcode, ZT_File& file) override;
  // Flush, the text's attributes (font with its rotation, colour, layer, alignment, ...), then
  // the text at once. A binary write leaves the position relative; 0x18 without bounds points
  // fails with Not_Supported; character positions alone are written in the text form.
  ZT_Result write(ZT_File& file) override;
  ZT_Result skip_operands(ZT_Opcode& opcode, ZT_File& file) override;
  // Widens the bounds by the first two bounds points, else by the position. The toolkit has no
  // font-metrics service, so the string's extent is not added (the platform's measurement
  // failing leaves the same box); the current font's fields of the values the measurement
  // would use are marked all the same.
  void update_bounds(ZT_File& file) override;

  // The position and the bounds points through the file's current point; each guarded by the
  // relative flag.
  void to_absolute(ZT_File& file);
  void to_relative(ZT_File& file);
  // The position and the bounds points through the transform, once. Throws ZT_Result 10 for a
  // rotation that is not a multiple of 90 degrees.
  void transform(const ZT_Transform& transform);

  // The text action's default: nothing to keep.
  static ZT_Result default_action(ZT_Text&, ZT_File&) { return ZT_Result::Ok; }

  ZT_Logical_Point position;
  ZT_String string;
  ZT_Text_Option_Bounds bounds_option;
  ZT_Text_Option_Overscore overscore;
  ZT_Text_Option_Underscore underscore;
  ZT_Text_Option_Reserved char_positions;

private:
  ZT_Result read_text(ZT_Opcode& opcode, ZT_File& file);
  ZT_Result read_binary(bool with_options, ZT_File& file);
  ZT_Result read_legacy(bool with_options, ZT_File& file);
  ZT_Result finish_read(ZT_File& file);

  int32_t m_read_stage = 0;
  bool m_transformed = false;
  bool m_relative = false;
  ZT_Text_Optioncode m_optioncode;
  int32_t m_current_option = -1;
  std::unique_ptr<ZT_Font> m_legacy_font;
  int32_t m_legacy_count = 0;
};
