// Settings values of the text recognition: defaults, sample-text rule, reading and writing.
#include "zyl_settings_data.h"

// Moves the recognition's settings between defaults, memory and a store. fromDefaults must come
// first, since a plain object has font limit 0 and would read no fonts. readFrom then lays stored
// values over the defaults, and writeTo hands them back through the writer interface.
VxPdfZylTextSettingsData VxPdfZylTextSettingsData::fromDefaults(
    const VxPdfZylText::ISettingsDefaults& defaults) {
  VxPdfZylTextSettingsData d;
  d.setFlag(kZylBigFontsAllowed, defaults.bigFontsAllowed());
  d.setFlag(kZylUseCurrentLayer, defaults.useCurrentLayer());
  d.setFlag(kZylBestFont, defaults.bestFont());
  d.defaultSampleText = defaults.sampleText();
  d.fontLimit = defaults.fontLimit();
  d.threshold = defaults.threshold();
  return d;
}

void VxPdfZylTextSettingsData::setSampleText(const VxString& text) {
  if (text == defaultSampleText)
    userSampleText.empty();
  else
    userSampleText = text;
}

bool VxPdfZylTextSettingsData::readFrom(VxPdfZylText::ISettingsReader& reader) {
  fonts.clear();
  if (!reader.fonts(fonts, fontLimit)) return false;
  bool value = false;
  // Each value goes through a local that is used only on success, so a missing one leaves the
  // default or earlier setting in place.
  if (reader.useCurrentLayer(value)) setFlag(kZylUseCurrentLayer, value);
  if (reader.bestFont(value)) setFlag(kZylBestFont, value);
  VxString text;
  if (reader.sampleText(text)) setSampleText(text);
  uint32_t percent = 0;
  if (reader.threshold(percent)) threshold = percent;
  return true;
}

bool VxPdfZylTextSettingsData::writeTo(VxPdfZylText::ISettingsWriter& writer) const {
  // The && chain fixes the order: if the layer switch fails, the fonts are already written but the
  // threshold is not.
  return writer.fonts(fonts, fontLimit) && writer.useCurrentLayer(flag(kZylUseCurrentLayer)) &&
         writer.bestFont(flag(kZylBestFont)) &&
         writer.sampleText(userSampleText != defaultSampleText ? userSampleText : VxString()) &&
         writer.threshold(threshold);
}
