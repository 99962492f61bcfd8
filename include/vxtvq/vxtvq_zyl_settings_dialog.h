// VxApHostDialogZylTextSettingsParams: what the text recognition hands its settings dialog,
// which the user-interface module implements as a hosted dialog under the names below. The
// dialog shows the font list it is given and edits the switches, threshold and sample text of
// the settings object in place when the user confirms; fonts typed to add or remove go to the
// two operations the caller supplies (they report each font that fails). Header-only, so both
// modules use the one definition.
#pragma once

#include <functional>
#include <vector>

#include "common/vx_string.h"
#include "ed/vxap_host_dialog.h"
#include "rx/vxrx_object.h"
#include "vxtvq/vxtvq_zyl_text_settings.h"

inline constexpr const char16_t* kZylTextSettingsDialogModule = u"VxTvqMarkupUi.tlm";
inline constexpr const char16_t* kZylTextSettingsDialogName = u"VxApHostDialogZylTextSettings";

class VxApHostDialogZylTextSettingsParams : public VxApHostDialogParams {
public:
  static const char16_t* className() { return u"VxApHostDialogZylTextSettingsParams"; }
  static VxRxClass* desc() {
    if (!gpDesc) gpDesc = vxrxFindVxRxClass(className());
    return gpDesc;
  }
  VxRxClass* isA() const override { return desc(); }
  static VxApHostDialogZylTextSettingsParams* cast(const VxRxObject* obj) {
    VxRxClass* cls = obj ? desc() : nullptr;
    if (!cls || !obj->isA() || !obj->isA()->isDerivedFrom(cls)) return nullptr;
    return static_cast<VxApHostDialogZylTextSettingsParams*>(const_cast<VxRxObject*>(obj));
  }
  // Registers the class (parent "VxApHostDialogParams") unless it is registered.
  static void rxInit() {
    if (vxrxFindVxRxClass(className())) {
      gpDesc = vxrxFindVxRxClass(className());
      return;
    }
    VxApHostDialogParams::desc();
    gpDesc = newVxRxClass(className(), u"VxApHostDialogParams", 0, nullptr, nullptr, nullptr);
  }

  // The settings the dialog edits (not owned).
  IVxPdfZylTextSettings* settings = nullptr;
  // One line per font of the list, as the dialog shows it.
  std::vector<VxString> fontLines;
  // Fonts typed to add or remove (names separated by ";"), applied when the user confirms.
  std::function<void(const VxString&)> addFonts;
  std::function<void(const VxString&)> removeFonts;

  static inline VxRxClass* gpDesc = nullptr;
};
