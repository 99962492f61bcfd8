// The device driver "null17.orv": GX_Device makes the null device, a renderer that draws
// nothing and carries the options and option table a device needs.
#include "orvel/gk_renderers.h"
#include "orvel/gx_dynamic.h"

extern "C" __attribute__((visibility("default"))) GK_Renderer_Data* GX_Device() {
  return GK_New_Null_Renderer();
}
