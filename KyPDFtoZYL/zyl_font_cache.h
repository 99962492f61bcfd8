// Font cache drawings: every glyph of a ZYL font drawn once at height 1.0 and kept as one block
// per glyph in a drawing file, and the glyph templates (bit signatures) built from such a
// drawing, held per drawing path for the length of one recognition run.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "rx/vxdb_host_services.h"
#include "zyl_font_candidate.h"
#include "zyl_recognizer.h"

class VxDbDatabase;

// Statuses of makeFontCacheDrawing.
enum FontCacheStatus : uint32_t {
  kFontCacheNoDatabase = 95,  // the drawing could not be created
  kFontCacheUserBreak = 103,  // the user broke off (nothing saved)
  kFontCacheNotSaved = 146,   // the drawing could not be written
};

// The block name of a glyph: its code as at least four lower-case hexadecimal digits.
VxString blockNameForCode(uint16_t code);

// Draws every shape of the font file (code 0 and glyphs that draw nothing left out) into one
// block per glyph and saves the drawing at cachePath. False when the font has no shapes (status
// untouched), or with status 95, 103 or 146; true on success (status untouched). No file is
// written unless the whole drawing was made.
bool makeFontCacheDrawing(uint32_t& status, const VxString& fontPath, const VxString& cachePath);

// Gives the recognizer a new font cache record for the names and reads the drawing at cachePath
// into it (an unreadable drawing leaves an empty database); boldFont is set for the font name
// "bold" exactly.
void setFont(ZylTextRecognizer& recognizer, const VxString& fontName, const VxString& bigFontName,
             const VxString& cachePath);

// Every shape code (0 included) of the font file at path, ascending; returns how many.
size_t collectFontFileCharacterCodes(const VxString& path, std::vector<uint16_t>& codes);

// The cache drawing of a candidate for the font file's present content: the candidate's cache
// path with a digest of the file's bytes before ".krt", made (folder included) when it is not
// there yet, so that a replaced font file never meets the drawing of its old content. The file
// is the big font when there is one. False (path empty) when the font file cannot be read or
// the drawing cannot be made (status then as makeFontCacheDrawing leaves it: 103 after a user
// break).
bool ensureFontCacheDrawing(const ZylFontCandidate& candidate, VxString& path, uint32_t& status);
// The path ensureFontCacheDrawing uses for the font file's present content, without making
// anything; false when the font file cannot be read or the candidate has no cache path.
bool contentKeyedCachePath(const ZylFontCandidate& candidate, VxString& path);
// The drawings made for any content of the font ("name-<16 hex digits>.krt" beside the cache
// path "name.krt"), in the folder's order.
std::vector<VxString> contentKeyedCacheDrawings(const VxString& cachePath);
// True when the font has a cache drawing: one made for any of its contents, or the drawing at
// the cache path itself that profiles written before the drawings were keyed by content rely on.
bool hasFontCacheDrawing(const VxString& cachePath);

// Every shape code (0 included) of the record's font, ascending; returns how many. 0 when the
// font's file cannot be found or has no shapes.
size_t collectFontCharacterCodes(const ZylFontCacheRecord& record, std::vector<uint16_t>& codes,
                                 VxDbHostApplicationServices* services);

// The template of one glyph: the block of the code in the drawing, rasterised on a 16-line grid
// over its extents, stored in the set under the code. Nothing is stored without a drawing or a
// block.
class GlyphTemplate {
public:
  GlyphTemplate(VxDbDatabase* drawing, int32_t code, GlyphSet& set);
  std::vector<VxDbObjectId> entityIds;
  VxDbExtents extents;
};

// One template per code from the recognizer's cache drawing.
void loadGlyphTemplates(const ZylTextRecognizer& recognizer, const std::vector<uint16_t>& codes,
                        GlyphSet& set);

// The glyph sets of the run by full cache drawing path (compared exactly).
std::map<VxString, std::unique_ptr<GlyphSet>>& glyphTemplateCache();
// Empties the cache at the end of a run.
void clearGlyphTemplateCache();
// The recognizer's glyph set for its cache drawing: taken from the cache, or built and cached
// on first use. The codes are the font's (collectFontCharacterCodes).
const GlyphSet* useGlyphTemplates(ZylTextRecognizer& recognizer, const std::vector<uint16_t>& codes);
