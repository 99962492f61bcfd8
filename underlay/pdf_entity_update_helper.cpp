// The refresh timer and posted invalidations of background renders.
#include "pdf_entity_update_helper.h"

#include <atomic>
#include <mutex>
#include <set>

#include "ed/vxed_view.h"
#include "pal/pal_thread.h"
#include "pdf_render_controller.h"

namespace PAL = Brenmoor::Quarnix::PAL;

namespace PdfEntityUpdateHelper {

namespace {

struct UpdateState;
void shutdownState(UpdateState& s);

struct UpdateState {
  // The dispatcher and the timer table are made first, so they outlive this state.
  UpdateState() {
    PAL::getUiDispatcher();
    PAL::Timer::activeCount();
  }
  // The module is unloading: nothing of it may stay in the timer table or the dispatcher.
  ~UpdateState() { shutdownState(*this); }
  std::mutex updateHelperMutex;
  std::set<std::shared_ptr<PdfRenderTask>> runningFullTasks;  // guarded
  bool refreshTimerArmed = false;                             // guarded
  std::uintptr_t timerId = 0;                                 // guarded
  bool closed = false;                                        // guarded: nothing is posted
  std::atomic<std::size_t> pendingPosts{0};
};

UpdateState& state() {
  static UpdateState s;
  return s;
}

// Posts work for the user-interface thread, counted so that shutdown can wait for it. Called
// with the mutex held.
void postLocked(UpdateState& s, std::function<void()> work) {
  if (s.closed) return;
  s.pendingPosts.fetch_add(1);
  PAL::getUiDispatcher().post([work = std::move(work)] {
    UpdateState& st = state();
    bool run;
    {
      std::lock_guard lock(st.updateHelperMutex);
      run = !st.closed;
    }
    if (run) work();
    st.pendingPosts.fetch_sub(1);
  });
}

void stopTimerLocked(UpdateState& s) {
  if (s.timerId) PAL::Timer::KillTimer(nullptr, s.timerId);
  s.timerId = 0;
  s.refreshTimerArmed = false;
}

void startTimer() {
  UpdateState& s = state();
  std::lock_guard lock(s.updateHelperMutex);
  if (s.closed || !s.refreshTimerArmed) return;
  s.timerId = PAL::Timer::SetTimer(nullptr, s.timerId, kRefreshPeriodMs, &onTimer);
}

// The tasks whose owner draws a finished task improves, on the user-interface thread: the task,
// and for a level the details of its group, whose owner draws show the finest finished level
// until their own rendering is done.
std::vector<std::shared_ptr<PdfRenderTask>> finishedTaskWatchers(const std::shared_ptr<PdfRenderTask>& task) {
  std::vector<std::shared_ptr<PdfRenderTask>> tasks{task};
  if (task->priority != kRenderDetail)
    if (const auto group = task->group.lock())
      for (const auto& detail : group->details)
        if (!detail->isDone()) tasks.push_back(detail);
  return tasks;
}

void refresh(const std::vector<std::shared_ptr<PdfRenderTask>>& tasks) {
  if (invalidateDisplay(tasks)) vxedUpdateDisplay();
}

}  // namespace

void begin(const std::shared_ptr<PdfRenderTask>& task) {
  if (!task || task->priority != kRenderFullLevel) return;
  UpdateState& s = state();
  std::lock_guard lock(s.updateHelperMutex);
  s.runningFullTasks.insert(task);
  if (!s.refreshTimerArmed && !s.closed) {
    s.refreshTimerArmed = true;
    postLocked(s, &startTimer);
  }
}

void end(const std::shared_ptr<PdfRenderTask>& task, bool done) {
  if (!task) return;
  UpdateState& s = state();
  std::lock_guard lock(s.updateHelperMutex);
  s.runningFullTasks.erase(task);
  // A finished buffer may take the render buffers of all sheets past the cache limit.
  if (done)
    postLocked(s, [task] {
      refresh(finishedTaskWatchers(task));
      PdfRenderController::trimFinishedBuffers();
    });
}

void firstShown(const std::shared_ptr<PdfRenderTask>& task) {
  if (!task || task->priority != kRenderSmallerLevel) return;
  UpdateState& s = state();
  std::lock_guard lock(s.updateHelperMutex);
  postLocked(s, [task] { refresh(finishedTaskWatchers(task)); });
}

void onTimer(void* /*view*/, unsigned /*message*/, std::uintptr_t timerId) {
  UpdateState& s = state();
  std::vector<std::shared_ptr<PdfRenderTask>> running;
  {
    std::lock_guard lock(s.updateHelperMutex);
    if (timerId != s.timerId) {
      PAL::Timer::KillTimer(nullptr, timerId);  // a timer of an earlier arming
      return;
    }
    if (s.runningFullTasks.empty()) {
      stopTimerLocked(s);
      return;
    }
    running.assign(s.runningFullTasks.begin(), s.runningFullTasks.end());
  }
  refresh(running);
  std::lock_guard lock(s.updateHelperMutex);
  if (s.runningFullTasks.empty() || s.closed)
    stopTimerLocked(s);
  else if (s.timerId)
    s.timerId = PAL::Timer::SetTimer(nullptr, s.timerId, kRefreshPeriodMs, &onTimer);
}

bool invalidateDisplay(const std::vector<std::shared_ptr<PdfRenderTask>>& tasks) {
  bool invalidated = false;
  for (const auto& task : tasks) {
    if (!task) continue;
    // An owner draw may leave the set while it invalidates (it is only ever changed here, on
    // the user-interface thread), so walk a copy.
    const std::vector<PdfRenderOwner*> owners(task->owners.begin(), task->owners.end());
    for (PdfRenderOwner* owner : owners)
      if (task->owners.count(owner) && owner->invalidateScreenArea()) invalidated = true;
  }
  return invalidated;
}

namespace {

void shutdownState(UpdateState& s) {
  {
    std::lock_guard lock(s.updateHelperMutex);
    s.closed = true;
    stopTimerLocked(s);
    s.runningFullTasks.clear();
  }
  // Our posted functions sit in the dispatcher's queue; run them (they do nothing now) so no
  // function of this module is left there.
  while (s.pendingPosts.load() > 0) PAL::getUiDispatcher().runPending();
}

}  // namespace

void shutdown() {
  shutdownState(state());
}

void restart() {
  UpdateState& s = state();
  std::lock_guard lock(s.updateHelperMutex);
  s.closed = false;
}

std::size_t pendingPosts() {
  return state().pendingPosts.load();
}

std::size_t runningFullTasks() {
  UpdateState& s = state();
  std::lock_guard lock(s.updateHelperMutex);
  return s.runningFullTasks.size();
}

bool refreshTimerArmed() {
  UpdateState& s = state();
  std::lock_guard lock(s.updateHelperMutex);
  return s.refreshTimerArmed;
}

}  // namespace PdfEntityUpdateHelper
