// The user-interface thread's dispatcher and timers: a locked queue of posted functions and a
// table of periodic timers, both run from the host's loop on that thread.
#include "pal/pal_thread.h"

#include <thread>
#include <vector>

namespace Brenmoor::Quarnix::PAL {

namespace {

std::thread::id& mainThreadId() {
  static std::thread::id id = std::this_thread::get_id();
  return id;
}
// Taken while the library loads, on the thread that loads it.
[[maybe_unused]] const std::thread::id kLoaderThread = mainThreadId();

using Clock = std::chrono::steady_clock;

struct TimerEntry {
  unsigned periodMs = 0;
  Timer::Callback callback = nullptr;
  Clock::time_point due;
  uint64_t generation = 0;  // changes on every restart, so a stale firing is skipped
};

struct TimerTable {
  std::mutex mutex;
  std::map<std::pair<void*, uintptr_t>, TimerEntry> timers;
  uintptr_t nextId = 1;
  uint64_t generation = 0;
};

TimerTable& timerTable() {
  static TimerTable table;
  return table;
}

// Fires the timers that are due now; returns how many fired.
size_t fireDueTimers() {
  TimerTable& table = timerTable();
  struct Due {
    void* view;
    uintptr_t id;
    Timer::Callback callback;
    uint64_t generation;
  };
  std::vector<Due> due;
  {
    std::lock_guard lock(table.mutex);
    const Clock::time_point now = Clock::now();
    for (auto& [key, entry] : table.timers) {
      if (entry.due > now) continue;
      due.push_back({key.first, key.second, entry.callback, entry.generation});
      entry.due = now + std::chrono::milliseconds(entry.periodMs);
    }
  }
  size_t fired = 0;
  for (const Due& d : due) {
    {
      // A callback may have killed or restarted a later timer of this round.
      std::lock_guard lock(table.mutex);
      auto it = table.timers.find({d.view, d.id});
      if (it == table.timers.end() || it->second.generation != d.generation) continue;
    }
    d.callback(d.view, Timer::kTimerMessage, d.id);
    ++fired;
  }
  return fired;
}

// Time until the next timer is due (max when none runs).
Clock::duration untilNextTimer() {
  TimerTable& table = timerTable();
  std::lock_guard lock(table.mutex);
  Clock::duration best = Clock::duration::max();
  const Clock::time_point now = Clock::now();
  for (const auto& [key, entry] : table.timers) {
    Clock::duration left = entry.due > now ? entry.due - now : Clock::duration::zero();
    if (left < best) best = left;
  }
  return best;
}

}  // namespace

bool Thread::isMainThread() {
  return std::this_thread::get_id() == mainThreadId();
}

void Thread::setMainThread() {
  mainThreadId() = std::this_thread::get_id();
}

void UiDispatcher::post(std::function<void()> work) {
  if (!work) return;
  {
    std::lock_guard lock(m_mutex);
    m_queue.push_back(std::move(work));
  }
  m_wake.notify_all();
}

size_t UiDispatcher::runPending() {
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard lock(m_mutex);
    batch.swap(m_queue);
  }
  size_t ran = 0;
  for (auto& work : batch) {
    work();
    ++ran;
  }
  return ran + fireDueTimers();
}

size_t UiDispatcher::waitAndRun(std::chrono::milliseconds timeout) {
  Clock::duration wait = timeout;
  Clock::duration timerWait = untilNextTimer();
  if (timerWait < wait) wait = timerWait;
  {
    std::unique_lock lock(m_mutex);
    m_wake.wait_for(lock, wait, [this] { return !m_queue.empty(); });
  }
  return runPending();
}

size_t UiDispatcher::pendingCount() const {
  std::lock_guard lock(m_mutex);
  return m_queue.size();
}

UiDispatcher& getUiDispatcher() {
  static UiDispatcher dispatcher;
  return dispatcher;
}

uintptr_t Timer::SetTimer(void* view, uintptr_t id, unsigned periodMs, Callback callback,
                          uintptr_t /*hint*/) {
  if (!callback || periodMs == 0) return 0;
  TimerTable& table = timerTable();
  std::lock_guard lock(table.mutex);
  if (id == 0 || !table.timers.count({view, id})) {
    if (id == 0) {
      while (table.timers.count({view, table.nextId})) ++table.nextId;
      id = table.nextId++;
    }
  }
  TimerEntry& entry = table.timers[{view, id}];
  entry.periodMs = periodMs;
  entry.callback = callback;
  entry.due = Clock::now() + std::chrono::milliseconds(periodMs);
  entry.generation = ++table.generation;
  return id;
}

bool Timer::KillTimer(void* view, uintptr_t id) {
  TimerTable& table = timerTable();
  std::lock_guard lock(table.mutex);
  return table.timers.erase({view, id}) > 0;
}

size_t Timer::activeCount() {
  TimerTable& table = timerTable();
  std::lock_guard lock(table.mutex);
  return table.timers.size();
}

}  // namespace Brenmoor::Quarnix::PAL
