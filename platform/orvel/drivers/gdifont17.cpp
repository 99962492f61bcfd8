// The font-engine driver "gdifont17.orv": GX_Font_Engine makes a FreeType font engine for a
// renderer over the platform's font provider.
#include <new>

#include "orvel/gk_font_engine.h"
#include "orvel/gx_dynamic.h"

extern "C" __attribute__((visibility("default"))) GK_Font_Engine_Data* GX_Font_Engine(
    GK_Renderer& renderer, Brenmoor::Quarnix::PAL::FontProvider* provider) {
  return new (std::nothrow) GK_Font_Engine_Data(renderer.get(), provider);
}
