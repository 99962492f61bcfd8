// What a recognition run reports: the usage record of one command invocation and its usage
// event, and the task dialogs that name the outcome (groups, MText objects and fonts used, or
// the font that came closest).
#pragma once

#include <utility>
#include <vector>

#include "common/vx_string.h"

class IVxPdfZylTextSettings;

// The usage record of one invocation of either command.
class VxPdfZylTextCIP {
public:
  virtual ~VxPdfZylTextCIP() = default;
  // Sends the record as one usage event (waypoint, state, attributes); nothing when the host
  // records no usage.
  void send() const;

  bool success = false;
  int32_t convertTime = 0;        // seconds
  int32_t settingsTimeShare = 0;  // percent
  int32_t checkedFontsCount = 0;
  int32_t successThreshold = 95;  // percent
  int32_t selectedObjectsCount = 0;
  VxString layerMode;
  VxString bestFontMode;
  std::vector<VxString> checkedFontNames;
};

// The settings fields of the record: enabled font names and count, threshold, layer and
// best-font mode texts.
void recordSettingsTelemetry(const IVxPdfZylTextSettings& settings, VxPdfZylTextCIP& record);

using TaskDialogValues = std::vector<std::pair<VxString, VxString>>;
// The key/value pairs of the two dialogs (the font names only for 1 to 4 fonts).
TaskDialogValues recognitionSucceededValues(uint32_t groups, uint32_t totalGroups, uint32_t mtexts,
                                            const std::vector<VxString>& fonts, double percentNotConverted);
TaskDialogValues recognitionFailedValues(const VxString& fontName, int32_t ratePercent);
// Shows "PdfZylText.TextRecognitionSucceeded" / "...Failed"; skipped when the host lacks it.
void showRecognitionSucceededDialog(uint32_t groups, uint32_t totalGroups, uint32_t mtexts,
                                    const std::vector<VxString>& fonts, double percentNotConverted);
void showRecognitionFailedDialog(const VxString& fontName, int32_t ratePercent);
