// Loading the graphics system's drivers. The graphics module "gdi17.orv" is loaded with the
// platform; its folder holds three driver modules, each exporting one factory routine:
// "null17.orv" GX_Device (the null device), "gdifont17.orv" GX_Font_Engine (FreeType font
// engines) and "select17.orv" GX_Selector (the selection renderer). GX_Load_Dynamic_Routine
// opens a driver (once per path; later loads share it) and finds a routine in it;
// GX_Unload_Dynamic_Routine gives that load back and closes the driver after its last one.
#pragma once

#include <cstddef>

#include "orvel/gk_font_engine.h"
#include "orvel/gk_renderer.h"

namespace Brenmoor::Quarnix::PAL {
class FontProvider;
}

// The factory routines' types. Each returns a new object with no reference taken (the caller
// takes the first, e.g. by holding it in a GK_Ref); null when it cannot make one.
using GX_Device_Routine = GK_Renderer_Data* (*)();
using GX_Selector_Routine = GK_Renderer_Data* (*)();
using GX_Font_Engine_Routine = GK_Font_Engine_Data* (*)(GK_Renderer& renderer,
                                                        Brenmoor::Quarnix::PAL::FontProvider* provider);

// The routine `name` of the driver at `path` (UTF-16); null when the driver cannot be opened or
// lacks the routine (nothing stays loaded then). The two trailing arguments are accepted as
// the host passes them (null) and not used.
extern "C" void* GX_Load_Dynamic_Routine(const char16_t* path, const char* name, void* reserved1,
                                         void* reserved2);
// Gives back one load of the routine; false when that driver and routine were not loaded.
extern "C" bool GX_Unload_Dynamic_Routine(const char16_t* path, const char* name, void* reserved);

// The graphics module's file name and the folder of the drivers (its own folder).
inline constexpr const char16_t* kGX_Graphics_Module = u"gdi17.orv";
inline constexpr const char16_t* kGX_Device_Driver = u"null17.orv";
inline constexpr const char16_t* kGX_Font_Engine_Driver = u"gdifont17.orv";
inline constexpr const char16_t* kGX_Selection_Driver = u"select17.orv";

// The graphics system's allocator: objects the display lists hand out (drawable iterators)
// derive from GK_Memory and are released with GX_ReleaseMemory.
class GK_Memory {
public:
  virtual ~GK_Memory() = default;
  static void* operator new(std::size_t size);
  static void operator delete(void* block) noexcept;
};
void GX_ReleaseMemory(GK_Memory* object);
