// ZT_Dash_Pattern_List: the dash patterns a program has defined for the stream it writes. The
// dash-pattern writer looks numbers up here and leaves out the values of a pattern the list
// already holds under its number; only a program that calls add_pattern fills it.
#pragma once

#include <cstdint>

#include "core/zt_object.h"
#include "opcodes/zt_line_pattern.h"

class ZT_Dash_Pattern_List : public ZT_Item_List {
public:
  // A new pattern with the number and a copy of the values of `pattern`, put at the head of the
  // list (so it is found before older definitions of its number) and returned. Throws
  // ZT_Result 18 for an odd number of values (nothing added) and 5 without memory.
  ZT_Dash_Pattern* add_pattern(const ZT_Dash_Pattern& pattern);
  // The most recently added pattern of `number`, or null.
  const ZT_Dash_Pattern* find(int32_t number) const;
};
