// PdfEntityUpdateHelper: brings the display up to date while the background renders run.
// While a full-level task renders, a 300 ms timer on the user-interface thread invalidates the
// screen areas of its owner draws and refreshes the display; when any task finishes, its
// owners' areas are refreshed once more. Workers call begin and end; everything else runs on
// the user-interface thread. Work is handed over through the platform dispatcher only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class PdfRenderTask;

namespace PdfEntityUpdateHelper {

inline constexpr unsigned kRefreshPeriodMs = 300;

// A worker starts rendering the task: a full-level task joins the running set, and the first
// one arms the refresh timer (started on the user-interface thread).
void begin(const std::shared_ptr<PdfRenderTask>& task);
// A worker ended the task: it leaves the running set; when done, one refresh of its owners'
// areas is posted to the user-interface thread.
void end(const std::shared_ptr<PdfRenderTask>& task, bool done);
// A worker published the first pixels of a level task outside the running set: one refresh of
// the owner draws that would show it is posted, as for a finished task.
void firstShown(const std::shared_ptr<PdfRenderTask>& task);
// The refresh timer's callback: refreshes the running tasks' areas and re-arms, or stops when
// none runs.
void onTimer(void* view, unsigned message, std::uintptr_t timerId);
// Invalidates the screen areas of every owner draw of the tasks; true when any was
// invalidated (the caller then updates the display).
bool invalidateDisplay(const std::vector<std::shared_ptr<PdfRenderTask>>& tasks);

// Module unload, on the user-interface thread: stops the timer and runs every posted function
// of this helper (they do nothing once shut down), so none outlives the module. Afterwards
// nothing more is posted until restart.
void shutdown();
// Allows posting again after a shutdown (a module loaded again, tests).
void restart();

// Tests: posted functions not yet run, the running full-level tasks, the timer's state.
std::size_t pendingPosts();
std::size_t runningFullTasks();
bool refreshTimerArmed();

}  // namespace PdfEntityUpdateHelper
