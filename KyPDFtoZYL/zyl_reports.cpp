// The recognition's usage event and its result dialogs.
#include "zyl_reports.h"

#include "ed/vxcip_util.h"
#include "ed/vxed_message_box.h"
#include "zyl_text_settings.h"

// Turns the outcome of a recognition run into a usage event and into the values of two task
// dialogs. recordSettingsTelemetry fills the part of the record that comes from the settings;
// success, times and the selected object count are left to the caller and must be set before send.
// send leaves at once when usage recording is off, otherwise it opens a waypoint and then a state,
// adds the attributes inside them and closes both in reverse order. The dialog functions first
// build key/value pairs and then hand them to showTaskDialog, so the texts can be had without
// showing anything.
void VxPdfZylTextCIP::send() const {
  if (!vxcipUtil()->isEnabled()) return;
  const VxString status(success ? u"%Succeeded" : u"%Failed");
  const VxString time = VxString::format(u"%d seconds", convertTime);
  const VxString share = VxString::format(u"%d%s", settingsTimeShare, u"%%");
  const VxString threshold = VxString::format(u"%d%s", successThreshold, u"%%");
  vxcipUtil()->openWayPoint(u"WayPoint.PdfZylText");
  vxcipUtil()->openState(u"State.PdfZylText");
  vxcipUtil()->addStringAttribute(u"Attribute.PdfZylTextConvertStatus", status.c_str());
  vxcipUtil()->addStringAttribute(u"Attribute.PdfZylTextConvertTime", time.c_str());
  vxcipUtil()->addStringAttribute(u"Attribute.PdfZylTextPercentOfSettingsTime", share.c_str());
  vxcipUtil()->addStringAttribute(u"Attribute.PdfZylTextSuccessThreshold", threshold.c_str());
  vxcipUtil()->addIntAttribute(u"Attribute.PdfZylTextSelectedObjectsCount", selectedObjectsCount);
  vxcipUtil()->addStringAttribute(u"Attribute.PdfZylTextLayer", layerMode.c_str());
  vxcipUtil()->addStringAttribute(u"Attribute.PdfZylTextBestFontMatch", bestFontMode.c_str());
  vxcipUtil()->addIntAttribute(u"Attribute.PdfZylTextCheckedFontsCount", checkedFontsCount);
  // The same attribute name is passed once per font, so the list is sent as separate entries and
  // not as one joined text.
  for (const VxString& name : checkedFontNames)
    vxcipUtil()->addStringAttribute(u"Attribute.PdfZylTextCheckedFont", name.c_str());
  vxcipUtil()->closeState(0);
  vxcipUtil()->closeWayPoint(0);
}

// The count is taken from the record's own list, so the names have to be fetched first. The
// threshold is copied as a plain number; send adds the percent text.
void recordSettingsTelemetry(const IVxPdfZylTextSettings& settings, VxPdfZylTextCIP& record) {
  getCandidateFontNames(settings, record.checkedFontNames);
  record.checkedFontsCount = static_cast<int32_t>(record.checkedFontNames.size());
  record.successThreshold = static_cast<int32_t>(settings.threshold());
  record.layerMode = VxString(settings.useCurrentLayer() ? u"Current layer" : u"Layer of geometry");
  record.bestFontMode = VxString(settings.bestFont() ? u"Best font match" : u"Any font match");
}

TaskDialogValues recognitionSucceededValues(uint32_t groups, uint32_t totalGroups, uint32_t mtexts,
                                            const std::vector<VxString>& fonts, double percentNotConverted) {
  VxString names;
  // The lower bound also guards fonts[0]. Two fonts romans and txt give " - romans, txt"; with
  // five fonts the text stays empty while NumberOfUsedFonts still says 5.
  if (!fonts.empty() && fonts.size() <= 4) {
    names = VxString(u" - ") + fonts[0];
    for (size_t i = 1; i < fonts.size(); ++i) names += VxString(u", ") + fonts[i];
  }
  // All values travel as text. The percentage has two decimals and no percent sign, so 12.5
  // becomes "12.50".
  return {{VxString(u"NumberOfSuccessGroups"), VxString::format(u"%d", static_cast<int>(groups))},
          {VxString(u"NumberOfTotalGroups"), VxString::format(u"%d", static_cast<int>(totalGroups))},
          {VxString(u"NumberOfMTextObjects"), VxString::format(u"%d", static_cast<int>(mtexts))},
          {VxString(u"NumberOfUsedFonts"), VxString::format(u"%d", static_cast<int>(fonts.size()))},
          {VxString(u"NamesOfUsedFonts"), names},
          {VxString(u"PercentNotConverted"), VxString::format(u"%.2f", percentNotConverted)}};
}

TaskDialogValues recognitionFailedValues(const VxString& fontName, int32_t ratePercent) {
  // The percent sign comes in as an argument because a lone one in the format string would start a
  // conversion; 87 becomes "87%".
  return {{VxString(u"ClosestMatchingFont"), VxString::format(u"%s", fontName.c_str())},
          {VxString(u"ClosestMatchingRate"), VxString::format(u"%d%s", ratePercent, u"%")}};
}

namespace {

void showTaskDialog(const char16_t* name, const TaskDialogValues& values) {
  KyHostTaskDialog dialog;
  // When the dialog cannot be loaded nothing is shown and the caller is not told.
  if (dialog.load(KyHostTaskDialog::getTaskDialogSource(), VxString(name), values)) dialog.show(nullptr);
}

}  // namespace

void showRecognitionSucceededDialog(uint32_t groups, uint32_t totalGroups, uint32_t mtexts,
                                    const std::vector<VxString>& fonts, double percentNotConverted) {
  showTaskDialog(u"PdfZylText.TextRecognitionSucceeded",
                 recognitionSucceededValues(groups, totalGroups, mtexts, fonts, percentNotConverted));
}

void showRecognitionFailedDialog(const VxString& fontName, int32_t ratePercent) {
  showTaskDialog(u"PdfZylText.TextRecognitionFailed", recognitionFailedValues(fontName, ratePercent));
}
