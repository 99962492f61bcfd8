// The user-interface dispatcher and timers: work posted from other threads runs on the main
// thread at the next drain, in order; timers fire on the loop until killed.
#include "pal/pal_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace PAL = Brenmoor::Quarnix::PAL;

namespace {

TEST(PalDispatcherTest, PostedWorkRunsOnTheMainThreadInOrder) {
  ASSERT_TRUE(PAL::Thread::isMainThread());
  PAL::UiDispatcher& dispatcher = PAL::getUiDispatcher();
  // The dispatcher is shared by the whole process; work left over from an earlier test would spoil
  // the count of 100.
  dispatcher.runPending();
  std::vector<int> seen;
  // Starts as true so that the false checked later can only have been written by the worker.
  std::atomic<bool> workerWasMain{true};
  std::thread worker([&] {
    workerWasMain = PAL::Thread::isMainThread();
    for (int i = 0; i < 100; ++i)
      dispatcher.post([&seen, i] {
        EXPECT_TRUE(PAL::Thread::isMainThread());
        seen.push_back(i);
      });
  });
  // Joining first means all 100 items are queued before the drain, which makes the count exact.
  // The vector needs no lock, because the posted work touches it on the main thread alone.
  worker.join();
  EXPECT_FALSE(workerWasMain);
  EXPECT_TRUE(seen.empty());  // nothing runs until the loop drains
  EXPECT_EQ(dispatcher.runPending(), 100u);
  ASSERT_EQ(seen.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(seen[static_cast<size_t>(i)], i);
}

TEST(PalDispatcherTest, WorkPostedWhileDrainingWaitsForTheNextDrain) {
  PAL::UiDispatcher& dispatcher = PAL::getUiDispatcher();
  int runs = 0;
  dispatcher.post([&] {
    ++runs;
    dispatcher.post([&] { ++runs; });
  });
  // A drain takes what was queued when it began. The inner item is neither run nor counted here,
  // so work that posts itself again cannot keep the loop from returning.
  EXPECT_EQ(dispatcher.runPending(), 1u);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(dispatcher.pendingCount(), 1u);
  EXPECT_EQ(dispatcher.runPending(), 1u);
  EXPECT_EQ(runs, 2);
}

TEST(PalDispatcherTest, WaitWakesForWorkFromAnotherThread) {
  PAL::UiDispatcher& dispatcher = PAL::getUiDispatcher();
  std::atomic<bool> ran{false};
  std::thread worker([&] { dispatcher.post([&] { ran = true; }); });
  size_t total = 0;
  // One wait may end before the worker has posted, so it is repeated, at most ten times, which
  // keeps a lost wake-up from hanging the test.
  for (int tries = 0; !ran && tries < 10; ++tries)
    total += dispatcher.waitAndRun(std::chrono::milliseconds(1000));
  worker.join();
  EXPECT_TRUE(ran);
  EXPECT_GE(total, 1u);
}

// The timer takes a plain function, which can capture nothing, so the callback reports through
// globals that the test resets.
int g_fired = 0;
uintptr_t g_firedId = 0;
void onTimer(void* view, unsigned message, uintptr_t id) {
  EXPECT_EQ(view, nullptr);
  EXPECT_EQ(message, PAL::Timer::kTimerMessage);
  ++g_fired;
  g_firedId = id;
  if (g_fired == 3) PAL::Timer::KillTimer(nullptr, id);  // a callback may stop its own timer
}

TEST(PalTimerTest, TimerRepeatsOnTheLoopUntilKilled) {
  g_fired = 0;
  // An interval of zero or a missing callback starts no timer, and 0 is returned because it is
  // never a valid id.
  EXPECT_EQ(PAL::Timer::SetTimer(nullptr, 0, 0, onTimer), 0u);
  EXPECT_EQ(PAL::Timer::SetTimer(nullptr, 0, 10, nullptr), 0u);
  uintptr_t id = PAL::Timer::SetTimer(nullptr, 0, 5, onTimer, 0);
  ASSERT_NE(id, 0u);
  EXPECT_EQ(PAL::Timer::SetTimer(nullptr, id, 5, onTimer), id);  // restarting keeps the id
  // Setting the timer again under its own id replaced it; a second timer would make this 2.
  EXPECT_EQ(PAL::Timer::activeCount(), 1u);
  while (PAL::Timer::activeCount() > 0) PAL::getUiDispatcher().waitAndRun(std::chrono::milliseconds(100));
  // The third call kills the timer from inside the callback. The count then drops to zero, which
  // ends the loop, and no fourth call may follow.
  EXPECT_EQ(g_fired, 3);
  EXPECT_EQ(g_firedId, id);
  // The callback has already killed it, so there is nothing left to stop.
  EXPECT_FALSE(PAL::Timer::KillTimer(nullptr, id));
}

}  // namespace
