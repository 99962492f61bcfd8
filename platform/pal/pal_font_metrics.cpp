// Font metrics through fontconfig (which font a name means) and FreeType (its advances).
#include "pal/pal_font_metrics.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>

#include "common/vx_string.h"
#include "tvq_utf.h"
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <strings.h>

#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace Brenmoor::Quarnix::PAL {

// Measures text in unscaled font units by turning a family name and style into a FreeType face and
// adding up its glyph advances. measure holds the mutex for its whole run, gets the face from
// find, then walks the UTF-16 text by code point. find answers from the face map or asks
// fontconfig once for a key and stores the outcome. The constructor starts both libraries; without
// FreeType, measure returns false.
struct FontMetrics::State {
  std::mutex mutex;
  FT_Library library = nullptr;
  // A configuration of our own, so nothing of fontconfig outlives this object.
  FcConfig* config = nullptr;
  // Faces by name and style; null for a description that matched no font.
  std::map<std::string, FT_Face> faces;

  ~State() {
    // Faces go before the library that owns them, because FT_Done_FreeType would destroy them and
    // leave these pointers dangling.
    for (auto& [key, face] : faces)
      if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
    if (config) FcConfigDestroy(config);
  }

  // The font installed under the family name, or null.
  FT_Face find(const std::string& family, bool bold, bool italic) {
    // The style is part of the key: bold italic "Arial" is "Arial|bi", plain is "Arial|".
    const std::string key = family + (bold ? "|b" : "|") + (italic ? "i" : "");
    auto known = faces.find(key);
    if (known != faces.end()) return known->second;
    FT_Face face = nullptr;
    FcPattern* pattern = FcPatternCreate();
    if (pattern && config && !family.empty()) {
      FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
      FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
      FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
      // FcFontMatch expects both substitutions to have been applied to the pattern first.
      FcConfigSubstitute(config, pattern, FcMatchPattern);
      FcDefaultSubstitute(pattern);
      FcResult result = FcResultNoMatch;
      FcPattern* match = FcFontMatch(config, pattern, &result);
      if (match) {
        // fontconfig always offers some font; only one of the family asked for counts.
        bool named = false;
        FcChar8* matched = nullptr;
        // A font may carry several family names, so the loop tries each, ignoring ASCII case.
        for (int i = 0; !named && FcPatternGetString(match, FC_FAMILY, i, &matched) == FcResultMatch; ++i)
          named = strcasecmp(reinterpret_cast<const char*>(matched), family.c_str()) == 0;
        FcChar8* path = nullptr;
        int index = 0;
        // The path points into match, so the face is opened before match is destroyed.
        if (named && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
          FcPatternGetInteger(match, FC_INDEX, 0, &index);
          if (FT_New_Face(library, reinterpret_cast<const char*>(path), index, &face) != 0) face = nullptr;
          if (face && !FT_IS_SCALABLE(face)) {
            FT_Done_Face(face);
            face = nullptr;
          }
        }
        FcPatternDestroy(match);
      }
    }
    if (pattern) FcPatternDestroy(pattern);
    // A null result is stored too, so a missing font is not searched for again.
    faces.emplace(key, face);
    return face;
  }
};

FontMetrics::FontMetrics() : m_state(std::make_unique<State>()) {
  if (FT_Init_FreeType(&m_state->library) != 0) m_state->library = nullptr;
  m_state->config = FcInitLoadConfigAndFonts();
}

FontMetrics::~FontMetrics() = default;

bool FontMetrics::measure(const ZT_Font_Description& font, const char16_t* text, int32_t length,
                          int32_t& em_size, double& width, double& height) {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  if (!m_state->library || !text || length < 0) return false;
  FT_Face face = m_state->find(vxUtf16ToUtf8(font.face_name), font.bold, font.italic);
  if (!face || face->units_per_EM == 0) return false;
  em_size = face->units_per_EM;
  double advance = 0;
  const std::u16string_view units(text, static_cast<size_t>(length));
  for (size_t i = 0; i < units.size();) {
    // nextCodePoint moves i forward; the loop has no step of its own.
    const char32_t c = TVQCore::nextCodePoint(units, i);
    FT_Fixed glyph_advance = 0;
    // A character the font lacks maps to glyph 0 and adds that glyph's advance.
    if (FT_Get_Advance(face, FT_Get_Char_Index(face, c), FT_LOAD_NO_SCALE, &glyph_advance) == 0)
      advance += static_cast<double>(glyph_advance);
  }
  width = advance;
  // The descender is normally negative, so subtracting adds it: 1900 and -500 give 2400.
  height = static_cast<double>(face->ascender) - static_cast<double>(face->descender);
  return true;
}

}  // namespace Brenmoor::Quarnix::PAL
