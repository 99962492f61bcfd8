// The host calls of the PDF access and page listing, each behind one replaceable function: the
// retry box after a refused password, the host's path access test, the printer toolkit an
// underlay file shares, the status-bar progress meter and the user profile's values.
// The defaults call the host (the path access list is not there yet: every path is readable);
// tests put recorders in their place.
#pragma once

#include <functional>
#include <memory>

#include "common/vx_string.h"
#include "ed/vxed_message_box.h"

namespace RNZ {
class CKyPrinterToolkit;
}

// Message box answers and the style of the refused-password box (retry and cancel buttons,
// warning icon: 0x35), by the host's message box numbers.
inline constexpr int kPdfBoxAnswerCancel = IDCANCEL;
inline constexpr int kPdfBoxAnswerRetry = IDRETRY;
inline constexpr unsigned kPdfBoxRetryCancelWarning = MB_RETRYCANCEL | MB_ICONWARNING;
static_assert(kPdfBoxRetryCancelWarning == 0x35);

struct PdfHostSeams {
  // A message box on the host's main window; the answer pressed.
  std::function<int(const VxString& text, const VxString& caption, unsigned style)> messageBox;
  // True when the host lets the module read the path.
  std::function<bool(const VxString& path)> pathAccessAllowed;
  // A new printer toolkit for an underlay file; null when none can be made.
  std::function<std::shared_ptr<RNZ::CKyPrinterToolkit>()> createPrinterToolkit;
  // The status-bar progress meter: set (text, first, last), position, restore.
  std::function<void(const VxString& text, int first, int last)> setProgressMeter;
  std::function<void(int position)> setProgressMeterPos;
  std::function<void()> restoreStatusBar;
  // A string value of the user profile's registry section; empty when it is not set.
  std::function<VxString(const char16_t* section, const char16_t* name)> readProfileString;
};

// The seams in use (the defaults until a test replaces them).
PdfHostSeams& pdfHostSeams();
// Puts every seam back to its default.
void resetPdfHostSeams();
