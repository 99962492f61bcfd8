// The command line's output and the status bar: vxutPrintf writes to the command line
// (standard output), the status-bar progress meter is drawn as a progress bar on standard
// error when that is a terminal and as plain percentage lines on standard output otherwise,
// and the user break (vxedUsrBrk) is raised by Ctrl-C or, in tests, by a scripted break.
#pragma once

#include <cstdio>
#include <string>

#include "common/vx_string.h"

// Writes text to the command line as it stands (UTF-8 on standard output). Returns the
// number of 16-bit units written.
int vxutPuts(const VxString& text);

// printf-style output to the command line, with VxString::format's conversions (%s takes a
// const char16_t*). Always printed: optional messages test NOMUTT themselves.
template <class... Args>
int vxutPrintf(const char16_t* format, Args... args) {
  return vxutPuts(VxString::format(format, args...));
}

// Prints one of the host's own messages (prompt texts, selection counts, "Invalid input") only
// when the host may mutter (vxrxMayMutter).
void vxedMutter(const VxString& text);

// Where command-line and status-bar output go (tests capture them; null restores the
// standard streams). The progress bar is drawn only when the status stream is a terminal.
void vxedSetOutputStreams(std::FILE* commandLine, std::FILE* statusBar);
std::FILE* vxedCommandLineStream();

// The status-bar progress meter. Set shows the label with the range; positions outside the
// range are clamped; a range with last <= first shows 0 %. Restore clears the bar (and ends
// the line on a terminal). Each returns 0.
int vxedSetStatusBarProgressMeter(const char16_t* label, int first, int last);
int vxedSetStatusBarProgressMeterPos(int position);
int vxedRestoreStatusBar();
// Whether a meter is showing (tests).
bool vxedProgressMeterActive();

// The user break: 1 once the user has pressed Ctrl-C (or a scripted break came), and the break
// is consumed by the answer; 0 otherwise. Safe to call often.
int vxedUsrBrk();
// Installs the Ctrl-C handler (idempotent). The console host calls it at start-up; without it
// Ctrl-C ends the process as usual.
void vxedInstallBreakHandler();
// Raises a break now (as Ctrl-C does).
void vxedRaiseUserBreak();
// Scripted break for tests: the count-th later call of vxedUsrBrk answers 1 (0 cancels).
void vxedScheduleUserBreak(int count);
// True when a break is pending (does not consume it).
bool vxedUserBreakPending();
