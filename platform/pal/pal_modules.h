// Module handles (the Windows module-handle calls): the handle of a loaded shared object is
// its load base. vxrxModuleHandleOf finds a loaded object by file name (null when none);
// vxrxModuleHandleOfAddress gives the object holding an address; vxrxModuleFileName gives
// the object's path (empty for an unknown handle). The dynamic linker (rx/vxrx_dynamic_linker.h)
// publishes them with its own calls.
#pragma once

#include "common/vx_string.h"

void* vxrxModuleHandleOf(const char16_t* fileName);
void* vxrxModuleHandleOfAddress(const void* address);
VxString vxrxModuleFileName(void* handle);
