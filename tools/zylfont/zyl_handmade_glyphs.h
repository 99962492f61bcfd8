// Hand-made ZYL glyphs for what Hershey strokes never use: every arc code, subshapes in the
// three font kinds, scale, push and pop, skip, the 16 vector directions. Each glyph and its
// expected drawing is listed in README.md.
#pragma once

#include "zyl_font_writer.h"

// "handmade": a shapes file (above 10, below 2) with the glyphs of README.md.
ZylFontDesc handmadeShapesFont();
// "handmade_big": a big font whose glyphs call subshapes in both big-font operand forms.
ZylFontDesc handmadeBigFont();
// "handmade_uni": a unicode font whose glyphs call subshapes by two-byte codes.
ZylFontDesc handmadeUniFont();
