// The ZYL fixture fonts that the build writes for the tests (see README.md): Hershey families
// converted into shapes and unicode fonts, a big font from the Japanese set, a symbol shape
// file, and the hand-made fonts.
#pragma once

#include <string>
#include <vector>

#include "hershey_jhf.h"
#include "zyl_font_writer.h"

// A font of one of the three kinds from .jhf glyphs. Latin sets (96 glyphs) take codes 32 up;
// for a big font the glyphs take two-byte codes from 0x8140 (see bigFontCode) and a space
// (code 32) as wide as the first glyph is added. The font information is written unless
// `withInfo` is false. False when a glyph cannot be encoded.
bool hersheyFont(const std::vector<HersheyGlyph>& glyphs, int kind, HersheyEncoding encoding,
                 const std::string& name, bool withInfo, ZylFontDesc& font, std::string& error);

// The big-font code of the i-th glyph: lead byte 0x81 upwards, low bytes 0x40 to 0xFC.
uint16_t bigFontCode(size_t index);

// Writes every fixture font into folder, reading the .jhf files from hersheyFolder.
bool writeFixtureFonts(const std::string& folder, const std::string& hersheyFolder, std::string& error);
