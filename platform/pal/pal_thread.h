// The platform layer's user-interface thread: the main-thread test, the dispatcher through
// which other threads hand work to that thread, and the timers that run on its loop. The
// console host drains the dispatcher between commands and while it waits for input; nothing
// posted ever runs on the posting thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>

namespace Brenmoor::Quarnix::PAL {

struct Thread {
  // True on the user-interface thread: the thread that loaded the platform library, unless
  // setMainThread named another one.
  static bool isMainThread();
  // Makes the calling thread the user-interface thread (a host that starts its loop elsewhere).
  static void setMainThread();
};

// The queue of work for the user-interface thread. post is safe from any thread; the rest is
// called on the user-interface thread only.
class UiDispatcher {
public:
  // Queues the function; it runs on the user-interface thread at the next drain, in posting order.
  void post(std::function<void()> work);
  // Runs every function posted before the call and every timer that is due; returns how many
  // ran. Work posted by the functions themselves waits for the next drain.
  size_t runPending();
  // Waits up to timeout for posted work or a due timer, then drains; returns how many ran.
  size_t waitAndRun(std::chrono::milliseconds timeout);
  // Number of functions waiting (tests).
  size_t pendingCount() const;

private:
  friend struct Timer;
  mutable std::mutex m_mutex;
  std::condition_variable m_wake;
  std::deque<std::function<void()>> m_queue;
};

// The process's dispatcher.
UiDispatcher& getUiDispatcher();

// Timers on the user-interface loop, as the host's window timers: a timer fires every period
// until it is killed; the callback gets (view, message, timer id).
struct Timer {
  using Callback = void (*)(void* view, unsigned message, uintptr_t timerId);
  static constexpr unsigned kTimerMessage = 0x0113;

  // Starts a timer, or restarts the timer of that id when one runs for the view; id 0 makes
  // a new one. Returns the timer's id, 0 when the callback is null or the period is 0.
  static uintptr_t SetTimer(void* view, uintptr_t id, unsigned periodMs, Callback callback,
                            uintptr_t hint = 0);
  // Stops the timer; false when none of that id runs for the view.
  static bool KillTimer(void* view, uintptr_t id);
  // Timers running (tests).
  static size_t activeCount();
};

}  // namespace Brenmoor::Quarnix::PAL
