// Font engines: one FreeType library per engine, faces opened on first use of a family.
#include "orvel/gk_font_engine.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <mutex>

#include "pal/pal_fonts.h"

// Opens FreeType faces by family name and measures text with them. face() fills the map in Faces
// under its mutex, starting the library on first need, and text_width() gets its face there before
// measuring. The engine closes its faces when it is destroyed, so a face must not be used after
// that.
struct GK_Font_Engine_Data::Faces {
  FT_Library library = nullptr;
  std::map<std::string, FT_Face> faces;
  std::mutex mutex;
  ~Faces() {
    // Faces go before the library, because FT_Done_FreeType also destroys the faces still open in
    // it.
    for (auto& [name, face] : faces)
      if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

GK_Font_Engine_Data::GK_Font_Engine_Data(GK_Renderer_Data* renderer,
                                         Brenmoor::Quarnix::PAL::FontProvider* provider)
    : m_renderer(renderer),
      m_provider(provider ? provider : Brenmoor::Quarnix::PAL::FontProvider::get()),
      m_faces(std::make_unique<Faces>()) {}

GK_Font_Engine_Data::~GK_Font_Engine_Data() = default;

void GK_Font_Engine_Data::establish() {
  if (m_established) return;
  m_established = true;
  face(std::string());
}

GK_Face GK_Font_Engine_Data::face(const std::string& family) {
  std::lock_guard<std::mutex> lock(m_faces->mutex);
  auto known = m_faces->faces.find(family);
  if (known != m_faces->faces.end()) return known->second;
  FT_Face face = nullptr;
  if (!m_faces->library && FT_Init_FreeType(&m_faces->library) != 0) m_faces->library = nullptr;
  if (m_faces->library) {
    std::string file = m_provider->findFontFile(family);
    if (!file.empty() && FT_New_Face(m_faces->library, file.c_str(), 0, &face) != 0) face = nullptr;
  }
  // A null face is stored as well, so a family that failed is not tried again.
  m_faces->faces[family] = face;
  return face;
}

double GK_Font_Engine_Data::text_width(const std::string& family, const std::u16string& text) {
  // face() locks the same non-recursive mutex, so it must return before the lock below is taken.
  FT_Face ft = static_cast<FT_Face>(face(family));
  if (!ft || ft->units_per_EM == 0) return 0.0;
  std::lock_guard<std::mutex> lock(m_faces->mutex);
  double width = 0.0;
  for (char16_t unit : text) {
    FT_UInt glyph = FT_Get_Char_Index(ft, unit);
    // Unscaled advances are in font units: 1024 in a font of 2048 units per em adds 0.5.
    if (FT_Load_Glyph(ft, glyph, FT_LOAD_NO_SCALE) == 0)
      width += static_cast<double>(ft->glyph->advance.x) / ft->units_per_EM;
  }
  return width;
}
