// Command-line output, the status-bar progress meter and the user break of the console host.
#include "ed/vxed_output.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <csignal>

#include "rx/vxrx_variables.h"

namespace {

std::FILE* g_commandLine = nullptr;  // null: stdout
std::FILE* g_statusBar = nullptr;    // null: stderr

std::FILE* statusStream() {
  return g_statusBar ? g_statusBar : stderr;
}

struct ProgressMeter {
  bool active = false;
  std::string label;
  int first = 0;
  int last = 0;
  int shownPercent = -1;  // last percentage drawn (terminal) or printed (lines)
  bool terminal = false;
};
ProgressMeter g_meter;

int percentOf(int position) {
  if (g_meter.last <= g_meter.first) return 0;
  if (position < g_meter.first) position = g_meter.first;
  if (position > g_meter.last) position = g_meter.last;
  return static_cast<int>((static_cast<long long>(position - g_meter.first) * 100) /
                          (g_meter.last - g_meter.first));
}

void drawMeter(int percent) {
  if (g_meter.terminal) {
    if (percent == g_meter.shownPercent) return;
    constexpr int kWidth = 30;
    int filled = percent * kWidth / 100;
    std::string bar(static_cast<size_t>(filled), '#');
    bar.append(static_cast<size_t>(kWidth - filled), '-');
    std::fprintf(statusStream(), "\r%s [%s] %3d%%", g_meter.label.c_str(), bar.c_str(), percent);
    std::fflush(statusStream());
  } else {
    // Plain lines: one for every tenth reached, so a log stays short.
    int step = percent / 10 * 10;
    if (step <= g_meter.shownPercent) return;
    percent = step;
    std::fprintf(vxedCommandLineStream(), "%s %d%%\n", g_meter.label.c_str(), percent);
    std::fflush(vxedCommandLineStream());
  }
  g_meter.shownPercent = percent;
}

volatile std::sig_atomic_t g_breakSignalled = 0;
std::atomic<bool> g_breakPending{false};
std::atomic<int> g_scheduledBreak{0};
bool g_handlerInstalled = false;

void onInterrupt(int) {
  if (g_breakSignalled) {
    // A second Ctrl-C before anyone looked at the first: end the process as usual.
    ::signal(SIGINT, SIG_DFL);
    ::raise(SIGINT);
    return;
  }
  g_breakSignalled = 1;
}

}  // namespace

std::FILE* vxedCommandLineStream() {
  return g_commandLine ? g_commandLine : stdout;
}

void vxedSetOutputStreams(std::FILE* commandLine, std::FILE* statusBar) {
  g_commandLine = commandLine;
  g_statusBar = statusBar;
}

int vxutPuts(const VxString& text) {
  std::string utf8 = text.toUtf8();
  std::fwrite(utf8.data(), 1, utf8.size(), vxedCommandLineStream());
  std::fflush(vxedCommandLineStream());
  return static_cast<int>(text.length());
}

void vxedMutter(const VxString& text) {
  if (vxrxMayMutter()) vxutPuts(text);
}

int vxedSetStatusBarProgressMeter(const char16_t* label, int first, int last) {
  if (g_meter.active && g_meter.terminal && g_meter.shownPercent >= 0) std::fputc('\n', statusStream());
  g_meter.active = true;
  g_meter.label = label ? vxUtf16ToUtf8(label) : std::string();
  g_meter.first = first;
  g_meter.last = last;
  g_meter.shownPercent = -1;
  g_meter.terminal = ::isatty(::fileno(statusStream())) == 1;
  drawMeter(0);
  return 0;
}

int vxedSetStatusBarProgressMeterPos(int position) {
  if (g_meter.active) drawMeter(percentOf(position));
  return 0;
}

int vxedRestoreStatusBar() {
  if (g_meter.active && g_meter.terminal && g_meter.shownPercent >= 0) {
    // Clear the bar's line so the next prompt starts clean.
    std::fputs("\r\033[K", statusStream());
    std::fflush(statusStream());
  }
  g_meter = ProgressMeter();
  return 0;
}

bool vxedProgressMeterActive() {
  return g_meter.active;
}

void vxedInstallBreakHandler() {
  if (g_handlerInstalled) return;
  struct sigaction action = {};
  action.sa_handler = onInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  if (::sigaction(SIGINT, &action, nullptr) == 0) g_handlerInstalled = true;
}

void vxedRaiseUserBreak() {
  g_breakPending = true;
}

void vxedScheduleUserBreak(int count) {
  g_scheduledBreak = count > 0 ? count : 0;
}

bool vxedUserBreakPending() {
  return g_breakPending || g_breakSignalled;
}

int vxedUsrBrk() {
  int scheduled = g_scheduledBreak.load();
  if (scheduled > 0 && g_scheduledBreak.compare_exchange_strong(scheduled, scheduled - 1) && scheduled == 1)
    g_breakPending = true;
  if (g_breakSignalled) {
    g_breakSignalled = 0;
    g_breakPending = true;
  }
  return g_breakPending.exchange(false) ? 1 : 0;
}
