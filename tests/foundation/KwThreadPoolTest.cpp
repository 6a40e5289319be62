#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <thread>

#include "foundation/KwThreadPool.h"
#include "platform/Runtime.h"

namespace {

using namespace std::chrono_literals;

// A job the test holds inside its function until it lets it go.
struct GatedJob {
  std::atomic<bool> started{false};
  std::atomic<bool> open{false};
  std::atomic<int> runs{0};

  static void Run(void* p) {
    auto* job = static_cast<GatedJob*>(p);
    job->started = true;
    while (!job->open && !KwThreadPool::StopRequested()) std::this_thread::yield();
    ++job->runs;
  }
};

void CountJob(void* p) { ++*static_cast<std::atomic<int>*>(p); }

// Waits until another thread makes the condition true (false if it never does).
template <class Pred>
bool WaitFor(Pred pred) {
  const auto giveUp = std::chrono::steady_clock::now() + 30s;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::yield();
  }
  return true;
}

}  // namespace

TEST(KwThreadPool, GetGrowsThePoolButNeverShrinksIt) {
  Runtime runtime;
  KwThreadPool* pool = KwThreadPool::Get(4);
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(pool->GetCount(), 4);
  EXPECT_EQ(KwThreadPool::Get(2), pool);
  EXPECT_EQ(pool->GetCount(), 4);
  KwThreadPool::Get(6);
  EXPECT_EQ(pool->GetCount(), 6);
  KwThreadPool::Shutdown();
  KwThreadPool* again = KwThreadPool::Get(1);
  EXPECT_EQ(again->GetCount(), 1);
}

TEST(KwThreadPool, WithoutARuntimeThereIsNoPool) { EXPECT_EQ(KwThreadPool::Get(2), nullptr); }

TEST(KwThreadPool, StateTableOfGetAndRelease) {
  KwThreadPool pool;
  pool.CreateThreads(1);
  GatedJob job;
  const KwThreadHandle h = pool.Run(&GatedJob::Run, &job);
  ASSERT_NE(h, 0u);
  ASSERT_TRUE(WaitFor([&] { return pool.GetState(h) == KwThreadPool::kRunning; }));
  EXPECT_EQ(pool.Run(&CountJob, nullptr), 0u);  // the only worker is busy
  EXPECT_EQ(pool.Release(h), 0);                // running: nothing changes
  EXPECT_EQ(pool.GetState(h), KwThreadPool::kRunning);
  job.open = true;
  ASSERT_TRUE(WaitFor([&] { return pool.GetState(h) == KwThreadPool::kFinished; }));
  EXPECT_EQ(pool.Run(&CountJob, nullptr), 0u);  // finished but not released
  EXPECT_EQ(pool.Release(h), 1);
  EXPECT_EQ(pool.GetState(h), KwThreadPool::kIdle);
  EXPECT_EQ(pool.Release(h), 1);  // idle stays idle
  EXPECT_EQ(job.runs, 1);

  EXPECT_EQ(pool.GetState(h + 100), KwThreadPool::kUnknown);
  EXPECT_EQ(pool.Release(h + 100), KwThreadPool::kUnknown);
  EXPECT_EQ(pool.GetState(0), KwThreadPool::kUnknown);
}

TEST(KwThreadPool, ReleasingAHandedOverJobWithdrawsIt) {
  KwThreadPool pool;
  pool.CreateThreads(1);
  std::atomic<int> runs{0};
  int withdrawn = 0;
  // The withdrawal races the worker taking the job: either Release withdraws it (1) and
  // it never runs, or it was already running (0) and then runs exactly once. Which side
  // wins is up to the scheduler (on a busy machine the worker may win hundreds of times in
  // a row), so the loop goes on until a withdrawal has been seen as well.
  for (int i = 0; i < 200 || (withdrawn == 0 && i < 200000); ++i) {
    runs = 0;
    const KwThreadHandle h = pool.Run(&CountJob, &runs);
    ASSERT_NE(h, 0u);
    const bool released = pool.Release(h) == 1;
    const bool wasWithdrawn = released && runs == 0 && pool.GetState(h) == KwThreadPool::kIdle;
    ASSERT_TRUE(WaitFor([&] { return pool.GetState(h) != KwThreadPool::kRunning; }));
    if (pool.GetState(h) == KwThreadPool::kFinished) {
      ASSERT_EQ(pool.Release(h), 1);
    }
    if (wasWithdrawn) {
      ++withdrawn;
      EXPECT_EQ(runs, 0);
    } else {
      EXPECT_EQ(runs, 1);
    }
  }
  EXPECT_GT(withdrawn, 0);
}

TEST(KwThreadPool, JobsHandedOverRightAfterReleaseAreNeverLost) {
  KwThreadPool pool;
  pool.CreateThreads(2);
  std::atomic<int> runs{0};
  constexpr int kJobs = 2000;
  int handed = 0;
  std::map<KwThreadHandle, bool> busy;
  while (handed < kJobs) {
    if (KwThreadHandle h = pool.Run(&CountJob, &runs)) {
      ++handed;
      busy[h] = true;
    }
    for (auto& [h, b] : busy)
      if (b && pool.GetState(h) == KwThreadPool::kFinished) b = pool.Release(h) != 1;
  }
  ASSERT_TRUE(WaitFor([&] { return runs == kJobs; })) << runs;
}

TEST(KwThreadPool, ShutdownWithARunningJobAsksItToStopAndJoins) {
  Runtime runtime;
  KwThreadPool* pool = KwThreadPool::Get(2);
  GatedJob job;  // never opened: only the stop request ends it
  const KwThreadHandle h = pool->Run(&GatedJob::Run, &job);
  ASSERT_TRUE(WaitFor([&] { return job.started.load(); }));
  EXPECT_EQ(pool->GetState(h), KwThreadPool::kRunning);
  KwThreadPool::Shutdown();
  EXPECT_EQ(job.runs, 1);
  EXPECT_FALSE(KwThreadPool::StopRequested());  // not a worker thread
}

TEST(KwWorkerThread, WithoutAThreadOnlyTheRunStateAndJobDataChange) {
  KwWorkerThread w;
  w.m_jobData[0] = 7;
  w.Suspend(1);
  EXPECT_EQ(w.GetRunState(), KwWorkerThread::kStopped);
  w.Stop();
  EXPECT_EQ(w.GetRunState(), KwWorkerThread::kStopped);
  EXPECT_EQ(w.m_jobData[0], 0u);
}

TEST(KwWorkerThread, ClaimWordTable) {
  KwWorkerThread w;
  EXPECT_EQ(w.TrySetState(1), 1);
  EXPECT_EQ(w.TrySetState(1), 1);
  EXPECT_EQ(w.TrySetState(2), 0);
  w.ClearState();
  EXPECT_EQ(w.TrySetState(2), 1);
}

TEST(KwWorkerThread, SuspendPausesAnAttachedThreadAtItsSafePoints) {
  KwWorkerThread w;
  std::atomic<int> steps{0}, safePointsEntered{0}, safePointsLeft{0};
  w.Attach(std::thread([&] {
    while (!w.QuitRequested()) {
      ++safePointsEntered;
      w.PauseWhileSuspended();
      ++safePointsLeft;
      while (!w.TrySetState(2)) std::this_thread::yield();  // an uninterruptible step
      ++steps;
      w.ClearState();
      std::this_thread::sleep_for(100us);  // other work, outside the claimed step
    }
  }));
  ASSERT_TRUE(WaitFor([&] { return steps > 3; }));
  w.Suspend(1);
  EXPECT_EQ(w.GetRunState(), KwWorkerThread::kSuspended);
  // A safe point reached after the suspension holds the thread there. (The thread may
  // already be between counting a safe point and reaching it when the suspension comes;
  // it is held at that one, so no newer safe point need be counted.)
  ASSERT_TRUE(WaitFor([&] { return safePointsEntered > safePointsLeft; }));
  const int paused = steps;
  EXPECT_EQ(safePointsLeft, safePointsEntered - 1);
  w.Suspend(0);
  EXPECT_EQ(w.GetRunState(), KwWorkerThread::kResumed);
  ASSERT_TRUE(WaitFor([&] { return steps > paused + 3; }));
  w.Stop();
  EXPECT_FALSE(w.HasThread());
}

TEST(KwWorkerThread, StopNeverBlocksAThreadClaimingItsStateWord) {
  // The thread spends most of its time between steps without the claim (the window in
  // which a stopping controller could take it) and claims it for every step without
  // looking at the quit request; it finishes a few steps after the request.
  KwWorkerThread w;
  std::atomic<int> steps{0};
  w.Attach(std::thread([&] {
    for (int afterQuit = 0; afterQuit < 3;) {
      std::this_thread::sleep_for(1ms);
      while (!w.TrySetState(2)) std::this_thread::yield();
      const bool quit = w.QuitRequested();
      ++steps;
      w.ClearState();
      if (quit) ++afterQuit;
    }
  }));
  ASSERT_TRUE(WaitFor([&] { return steps > 2; }));
  w.Stop();
  EXPECT_FALSE(w.HasThread());
  EXPECT_EQ(w.TrySetState(KwWorkerThread::kControllerToken), 1);  // nothing left holding it
}
