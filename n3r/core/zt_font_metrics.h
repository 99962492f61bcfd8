// Font metrics for text bounds. The toolkit measures the box of a text from the metrics of its
// font through a ZT_Font_Metrics provider that the program gives the file (the platform's font
// service; the toolkit itself knows no fonts). Without a provider, or when the provider finds
// no font of the name, a fixed measure serves: every character advances half the font height
// and the box is one font height tall.
#pragma once

#include <cstdint>
#include <string>

#include "core/zt_geometry.h"

class ZT_File;
class ZT_Font;
class ZT_String;

// What a provider is asked to find: the font's face name (at most 31 UTF-16 units), the style
// bits, and the character set and pitch-and-family bytes of the font attribute.
struct ZT_Font_Description {
  std::u16string face_name;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  uint8_t charset = 1;
  uint8_t pitch_and_family = 0;
};

class ZT_Font_Metrics {
public:
  virtual ~ZT_Font_Metrics() = default;
  // For the font the description names: its em size (units per em; 1000 for a font without
  // outline metrics) and the width and height of `text` (`length` UTF-16 units) set at a
  // height equal to that em size. False when no font matches; the outputs are then unused.
  virtual bool measure(const ZT_Font_Description& font, const char16_t* text, int32_t length,
                       int32_t& em_size, double& width, double& height) = 0;
};

// The far corner of the box of `text` at `position` in `font`: the position plus the measured
// extent scaled from the em size to the font's height, unrotated; a coordinate that overflows
// int32 becomes 2,147,483,647. Uses the file's provider, else the fixed measure.
ZT_Logical_Point zt_text_far_corner(ZT_File& file, ZT_Font& font, const ZT_String& text,
                                    const ZT_Logical_Point& position);
