// The user-interface module's text recognition settings dialog, as a console dialog: the font
// list, then the threshold, the layer and best-font switches, the sample text and the fonts to
// add or remove. Nothing changes unless the user confirms. Registered as a hosted dialog for as
// long as the module is loaded.
#include "ed/vxap_host_dialog.h"
#include "vxtvq/vxtvq_zyl_settings_dialog.h"

namespace {

class ZylTextSettingsDialog : public VxApHostDialogImp {
public:
  Vexo::ErrorStatus run(VxApHostDialogParams& base) override {
    VxApHostDialogZylTextSettingsParams* params = VxApHostDialogZylTextSettingsParams::cast(&base);
    if (!params || !params->settings) return Vexo::eInvalidInput;
    IVxPdfZylTextSettings& settings = *params->settings;
    VxApConsoleDialog dialog(VxString(u"Text recognition settings"));
    if (params->fontLines.empty()) dialog.addText(VxString(u"No fonts are on the list."));
    for (const VxString& line : params->fontLines) dialog.addText(line);
    int threshold = static_cast<int>(settings.threshold());
    bool currentLayer = settings.useCurrentLayer();
    bool bestFont = settings.bestFont();
    VxString sample = settings.sampleText();
    VxString add, remove;
    dialog.addInteger(VxString(u"Share of a group's curves to recognise, in percent"), &threshold, 0, 100);
    dialog.addCheck(VxString(u"Put the text on the current layer"), &currentLayer);
    dialog.addCheck(VxString(u"Use the best matching font rather than the first that passes"), &bestFont);
    dialog.addString(VxString(u"Sample text"), &sample);
    dialog.addString(VxString(u"Fonts to add (separated by ;)"), &add);
    dialog.addString(VxString(u"Fonts to remove (separated by ;)"), &remove);
    const int code = dialog.run();
    if (code == 1) {
      // The font operations read the stored list again, so the values go in after them.
      if (!add.isEmpty() && params->addFonts) params->addFonts(add);
      if (!remove.isEmpty() && params->removeFonts) params->removeFonts(remove);
      settings.setThreshold(static_cast<uint32_t>(threshold));
      settings.setUseCurrentLayer(currentLayer);
      settings.setBestFont(bestFont);
      settings.setSampleText(sample);
    }
    params->setReturnCode(code);
    return Vexo::eOk;
  }
};

struct DialogRegistration {
  ZylTextSettingsDialog dialog;
  DialogRegistration() {
    vxapRegisterHostDialog(kZylTextSettingsDialogModule, kZylTextSettingsDialogName, &dialog);
  }
  ~DialogRegistration() {
    vxapUnregisterHostDialog(kZylTextSettingsDialogModule, kZylTextSettingsDialogName);
  }
} g_dialog;

}  // namespace
