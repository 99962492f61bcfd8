// ZT_Viewport: the attribute that names the current viewport and clips what follows to its
// outline (a contour set); it may carry the viewport's own drawing units as an option. The
// viewport opcode is always text, also inside binary files.
#pragma once

#include <cstdint>
#include <memory>

#include "core/zt_object.h"
#include "core/zt_opcode.h"
#include "core/zt_string.h"
#include "core/zt_units.h"
#include "opcodes/zt_contour_set.h"

class ZT_Point_Set;

// The units option of a viewport: the "(Units" opcode inside the viewport's operands.
class ZT_Viewport_Option_Viewport_Units : public ZT_Option {
public:
  int object_id() const override { return ZT_Id::ZT_Viewport_Option_Viewport_Units; }
  // Reads the units operands after the option's "(Units" token.
  ZT_Result read_option(ZT_Optioncode& optioncode, ZT_File& file) override;
  // Writes the whole "(Units ...)" opcode.
  ZT_Result write_option(ZT_File& file) override;

  ZT_Units units;
};

// Maps the option tokens of a viewport: exactly "(Units" is 1, anything else 0 (skipped).
class ZT_Viewport_Optioncode : public ZT_Optioncode {
public:
  int option_id() override;
};

class ZT_Viewport : public ZT_Object_Of<ZT_Viewport, ZT_Id::ZT_Viewport, ZT_Object::Attribute, ZT_Attribute> {
public:
  // No contour, no name, no units option, stamp -1.
  ZT_Viewport();
  // A viewport for writing: the name, the clip contour (owned from now on) and, when given,
  // units; a fresh stamp. Throws ZT_Result 5.
  ZT_Viewport(const char16_t* name, std::unique_ptr<ZT_Contour_Set> contour, const ZT_Units* units,
              ZT_File& file);
  ZT_Viewport(const ZT_Viewport&) = delete;
  ZT_Viewport& operator=(const ZT_Viewport&) = delete;
  ~ZT_Viewport() override;

  // Becomes a copy of `other`: its stamp, name, contour (copied) and, when it carries one, its
  // units option. Throws ZT_Result 5.
  void assign(const ZT_Viewport& other);

  // "(Viewport" [name outline options] ")"; resumable.
  ZT_Result read(ZT_Opcode& opcode, ZT_File& file) override;
  // Prologue, then the text form; the units option goes out when its units differ from those
  // of the stream's current viewport. The file's binary switch is restored in every case.
  ZT_Result write(ZT_File& file) override;
  // Equal stamps; else equal names, units and contours (by stamp, else point by point).
  bool compare(const ZT_Attribute& other) const override;
  // Writes when the stream's viewport differs, and only after a successful write assigns this
  // viewport to it.
  ZT_Result sync(ZT_File& file) override;

  // Assigns the viewport to the current rendition's viewport.
  static ZT_Result default_action(ZT_Viewport& viewport, ZT_File& file);

  std::unique_ptr<ZT_Contour_Set> contour;
  int32_t option_flags = 0;
  ZT_String name;
  int32_t stamp = -1;
  ZT_Viewport_Option_Viewport_Units units_option;

private:
  ZT_Result write_text(ZT_File& file);

  int32_t m_read_stage = 0;
  std::unique_ptr<ZT_Point_Set> m_points;
  std::unique_ptr<ZT_Opcode> m_opcode;
  ZT_Viewport_Optioncode m_option_code;
  int32_t m_option_id = -1;
};
