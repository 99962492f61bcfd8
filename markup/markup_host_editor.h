// The host editor as markups find it: the "VxEditor" object of the system registry (null when
// the registry holds none, or something that is not an editor).
#pragma once

#include "ed/vxed_editor.h"
#include "rx/vxrx_dictionary.h"

inline VxEditor* markupHostEditor() {
  return vxrxCast<VxEditor>(vxrxSysRegistry()->at(u"VxEditor"));
}
