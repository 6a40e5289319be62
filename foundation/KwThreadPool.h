#pragma once
// Background threads of the library. KwThreadPool is the one process-wide pool whose
// workers run jobs handed to them one at a time (the tile downloads use it); the owner
// hands jobs over, polls the workers' states and releases finished workers, all from
// one thread. KwWorkerThread controls one cooperating background thread that can be
// paused, resumed and stopped at safe points agreed through a claim word.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

// Identifies a worker of the pool; 0 is no worker.
using KwThreadHandle = uintptr_t;
using KwThreadJob = void (*)(void* data);

class KwThreadPool {
 public:
  // Worker states as GetState reports them.
  static constexpr int32_t kIdle = 0;
  static constexpr int32_t kHandedOver = 1;
  static constexpr int32_t kRunning = 2;
  static constexpr int32_t kFinished = 3;
  static constexpr int32_t kUnknown = -1;

  // The process-wide pool of the current Runtime, created on first use, with at least
  // threadCount workers. Null when no Runtime exists.
  static KwThreadPool* Get(int32_t threadCount);
  // Ends every worker and deletes the pool; the next Get makes a new one.
  static void Shutdown();
  // For job functions: true when the pool is shutting down and the job running on this
  // thread should return early. False on any thread that is not a worker.
  static bool StopRequested();

  KwThreadPool();
  ~KwThreadPool();
  KwThreadPool(const KwThreadPool&) = delete;
  KwThreadPool& operator=(const KwThreadPool&) = delete;

  // Adds workers until the pool holds count (never removes any). A worker whose thread
  // cannot be created is skipped. Returns the number of workers.
  int32_t CreateThreads(int32_t count);
  // Hands the job to the first idle worker (in handle order) and wakes it; 0 when no
  // worker is idle.
  KwThreadHandle Run(KwThreadJob job, void* data);
  // 0 idle, 1 handed over, 2 running, 3 finished; -1 for a handle the pool does not hold.
  int32_t GetState(KwThreadHandle handle) const;
  // 1: the worker is idle again (a job handed over but not yet started is withdrawn and
  // never runs); 0: its job is still running, nothing changed; -1: unknown handle.
  int32_t Release(KwThreadHandle handle);
  int32_t GetCount() const { return static_cast<int32_t>(m_workers.size()); }

 private:
  struct Worker;
  static void WorkerLoop(Worker* worker);
  void StopAll();

  std::map<KwThreadHandle, std::unique_ptr<Worker>> m_workers;
  KwThreadHandle m_nextHandle = 1;
};

// The Runtime's place for the process-wide pool (empty until KwThreadPool::Get).
struct KwThreadPoolHolder {
  std::unique_ptr<KwThreadPool> pool;
};

class KwWorkerThread {
 public:
  // Run states.
  static constexpr int32_t kStopped = 0;
  static constexpr int32_t kResumed = 1;
  static constexpr int32_t kSuspended = -1;
  // The token the controller claims the thread with.
  static constexpr int32_t kControllerToken = 1;

  KwWorkerThread() = default;
  ~KwWorkerThread();
  KwWorkerThread(const KwWorkerThread&) = delete;
  KwWorkerThread& operator=(const KwWorkerThread&) = delete;

  // Attaches the thread this object controls. The thread honours the protocol: it holds
  // the claim word with a token other than 1 while it must not be interrupted, calls
  // PauseWhileSuspended at its safe points and ends when QuitRequested says so.
  void Attach(std::thread thread);
  bool HasThread() const { return m_thread.joinable(); }

  // Claims the claim word for token: 1 when it was free or already held by token.
  int32_t TrySetState(int32_t token);
  void ClearState();
  // With a thread: waits in 100 ms steps until the controller holds the claim word.
  void WaitIdle();
  // With a thread: WaitIdle, then pause (flag not 0, run state -1) or resume (flag 0,
  // run state 1), then ClearState. Without a thread nothing happens.
  void Suspend(int32_t flag);
  // Asks the thread to end and joins it (no forced end) without holding the claim word, so
  // a thread claiming it for its last step cannot block the stop; run state 0; job data
  // cleared.
  void Stop();

  // For the controlled thread.
  bool QuitRequested() const { return m_quit.load() != 0; }
  // Blocks while the controller has paused the thread; returns at once otherwise.
  void PauseWhileSuspended();

  int32_t GetRunState() const { return m_runState.load(); }
  uint64_t m_jobData[2] = {0, 0};  // for the owner's use

 private:
  std::thread m_thread;
  std::atomic<int32_t> m_runState{0};
  std::atomic<int32_t> m_claim{0};
  std::atomic<int32_t> m_quit{0};
  std::mutex m_mutex;
  std::condition_variable m_resumed;
};
