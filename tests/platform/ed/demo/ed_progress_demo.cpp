// A long loop as the import and the text recognition run it: a status-bar progress meter over
// the steps and a user-break poll at each one. Ctrl-C (or "--break-after N") stops it and it
// reports the break. Usage: ed_progress_demo [steps] [milliseconds per step] [--break-after N]
// With "--ask" it first asks for the number of steps at the terminal (Ctrl-C cancels it).
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "ed/vxed_input.h"
#include "ed/vxed_output.h"
#include "ed/vxed_prompt.h"

int main(int argc, char** argv) {
  int steps = argc > 1 ? std::atoi(argv[1]) : 200;
  int delayMs = argc > 2 ? std::atoi(argv[2]) : 20;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--break-after") == 0) vxedScheduleUserBreak(std::atoi(argv[i + 1]));
  vxedInstallBreakHandler();
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--ask") == 0) {
      VxEdInput::current().setTerminal();
      int status = vxedGetInt(u"Number of steps: ", &steps);
      if (status != VXED_NORMAL) {
        vxutPrintf(u"The prompt ended with status %d\n", status);
        return 1;
      }
    }
  vxedSetStatusBarProgressMeter(u"Working", 0, steps);
  for (int step = 0; step <= steps; ++step) {
    if (vxedUsrBrk()) {
      vxedRestoreStatusBar();
      vxutPrintf(u"*Break* at step %d of %d\n", step, steps);
      return 1;
    }
    vxedSetStatusBarProgressMeterPos(step);
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
  }
  vxedRestoreStatusBar();
  vxutPrintf(u"Done: %d steps\n", steps);
  return 0;
}
