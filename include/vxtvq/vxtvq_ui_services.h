// VxTvqMarkupUiServices: the service "VxTvqMarkupUiServices" that the user-interface module
// "VxTvqMarkupUi.tlm" registers; the module finds it in the host's service dictionary. Its
// runtime class of the same name is registered by the user-interface module while loaded.
#pragma once

#include "rx/vxrx_dictionary.h"

class VxTvqMarkupUiServices : public VxRxService {
public:
  // The class while the user-interface module is loaded, else null.
  static VxRxClass* desc() { return vxrxFindVxRxClass(u"VxTvqMarkupUiServices"); }
};
