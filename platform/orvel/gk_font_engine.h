// GK_Font_Engine: turns a font name into a face the renderers can draw and measure with. It is
// made for one renderer (by the font-engine driver's "GX_Font_Engine" routine) over the
// platform's font provider, which finds installed families through fontconfig; faces are
// FreeType faces, opened once per name and kept by the engine.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "orvel/gk_counted.h"

class GK_Renderer_Data;

namespace Brenmoor::Quarnix::PAL {
class FontProvider;
}

// A FreeType face as the engine hands it out (FT_Face; kept opaque here so that users of the
// engine need not include FreeType).
using GK_Face = void*;

class GK_Font_Engine_Data : public GK_Counted {
public:
  GK_Font_Engine_Data(GK_Renderer_Data* renderer, Brenmoor::Quarnix::PAL::FontProvider* provider);
  ~GK_Font_Engine_Data() override;

  // Finishes the engine once it is made (opens the default face); idempotent.
  void establish();
  bool established() const { return m_established; }

  // The face for a family name (UTF-8; empty: the default family); the engine keeps it. Null
  // when no font file can be found or opened.
  GK_Face face(const std::string& family);
  // Advance width of UTF-16 text at height 1 with the family's face (0 without a face).
  double text_width(const std::string& family, const std::u16string& text);
  // The renderer the engine was made for (not owned).
  GK_Renderer_Data* renderer() const { return m_renderer; }

private:
  struct Faces;
  GK_Renderer_Data* m_renderer;  // not owned: the renderer this engine was made for
  Brenmoor::Quarnix::PAL::FontProvider* m_provider;
  std::unique_ptr<Faces> m_faces;
  bool m_established = false;
};

using GK_Font_Engine = GK_Ref<GK_Font_Engine_Data>;
