// VxTvqMarkupUiServices: the service "VxTvqMarkupUiServices" that the user-interface module
// "VxTvqMarkupUi.tlm" registers; the module finds it in the host's service dictionary. Its
// runtime class of the same name is registered by the user-interface module while loaded.
#pragma once

#include "rx/vxrx_dictionary.h"

class IVxPdfImportSettings;

class VxTvqMarkupUiServices : public VxRxService {
public:
  // The class while the user-interface module is loaded, else null.
  static VxRxClass* desc() { return vxrxFindVxRxClass(u"VxTvqMarkupUiServices"); }
  // Shows the PDF import settings for editing; true when the user accepted them. A module
  // without that dialog refuses (false, the settings untouched).
  virtual bool editPdfImportSettings(IVxPdfImportSettings& /*settings*/) { return false; }
};
