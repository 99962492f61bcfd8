// The selection driver "select17.orv": GX_Selector makes a selection renderer for picks.
#include <new>

#include "orvel/gk_renderers.h"
#include "orvel/gx_dynamic.h"

extern "C" __attribute__((visibility("default"))) GK_Renderer_Data* GX_Selector() {
  return new (std::nothrow) GK_Selection_Renderer();
}
