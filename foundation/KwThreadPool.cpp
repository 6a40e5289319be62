#include "foundation/KwThreadPool.h"

#include <chrono>
#include <system_error>

#include "platform/Runtime.h"

// A worker sleeps on its own condition variable between jobs. The wake-up is a sticky
// flag rather than a suspend count, so a job handed over after the worker set
// "finished" but before it went to sleep finds the flag set and is never lost.
struct KwThreadPool::Worker {
  std::atomic<int32_t> state{kIdle};
  std::atomic<bool> quit{false};
  std::mutex mutex;  // guards job, data and wake
  std::condition_variable cv;
  KwThreadJob job = nullptr;
  void* data = nullptr;
  bool wake = false;
  std::thread thread;
};

namespace {
thread_local const std::atomic<bool>* t_workerQuit = nullptr;
}  // namespace

void KwThreadPool::WorkerLoop(Worker* w) {
  t_workerQuit = &w->quit;
  for (;;) {
    KwThreadJob job = nullptr;
    void* data = nullptr;
    {
      std::unique_lock lock(w->mutex);
      w->cv.wait(lock, [w] { return w->wake || w->quit.load(); });
      w->wake = false;
      if (w->quit.load()) break;
      // Taking the job and moving to "running" happen together, so Release either sees
      // the job running or withdraws it before it starts.
      int32_t expected = kHandedOver;
      if (w->job && w->state.compare_exchange_strong(expected, kRunning)) {
        job = w->job;
        data = w->data;
      }
    }
    if (job) {
      job(data);
      w->state.store(kFinished);
    }
  }
  t_workerQuit = nullptr;
}

KwThreadPool::KwThreadPool() = default;
KwThreadPool::~KwThreadPool() { StopAll(); }

int32_t KwThreadPool::CreateThreads(int32_t count) {
  for (int32_t made = GetCount(); made < count; ++made) {
    auto worker = std::make_unique<Worker>();
    try {
      worker->thread = std::thread(WorkerLoop, worker.get());
    } catch (const std::system_error&) {
      continue;  // a worker that cannot be created is skipped
    }
    m_workers.emplace(m_nextHandle++, std::move(worker));
  }
  return GetCount();
}

KwThreadHandle KwThreadPool::Run(KwThreadJob job, void* data) {
  for (auto& [handle, w] : m_workers) {
    if (w->state.load() != kIdle) continue;
    {
      std::lock_guard lock(w->mutex);
      w->job = job;
      w->data = data;
      w->quit.store(false);
      w->state.store(kHandedOver);
      w->wake = true;
    }
    w->cv.notify_one();
    return handle;
  }
  return 0;
}

int32_t KwThreadPool::GetState(KwThreadHandle handle) const {
  auto it = m_workers.find(handle);
  return it == m_workers.end() ? kUnknown : it->second->state.load();
}

int32_t KwThreadPool::Release(KwThreadHandle handle) {
  auto it = m_workers.find(handle);
  if (it == m_workers.end()) return kUnknown;
  Worker& w = *it->second;
  std::lock_guard lock(w.mutex);  // orders the withdrawal against the worker taking the job
  if (w.state.load() == kRunning) return 0;
  w.state.store(kIdle);
  return 1;
}

void KwThreadPool::StopAll() {
  for (auto& [handle, w] : m_workers) {
    {
      std::lock_guard lock(w->mutex);
      w->quit.store(true);
    }
    w->cv.notify_one();
  }
  // A running job is asked to stop (StopRequested) and joined; nothing is ended by force.
  for (auto& [handle, w] : m_workers)
    if (w->thread.joinable()) w->thread.join();
  m_workers.clear();
}

KwThreadPool* KwThreadPool::Get(int32_t threadCount) {
  Runtime* runtime = Runtime::Current();
  if (!runtime) return nullptr;
  auto& holder = runtime->Get<KwThreadPoolHolder>();
  if (!holder.pool) holder.pool = std::make_unique<KwThreadPool>();
  holder.pool->CreateThreads(threadCount);
  return holder.pool.get();
}

void KwThreadPool::Shutdown() {
  Runtime* runtime = Runtime::Current();
  if (!runtime) return;
  if (auto* holder = runtime->Find<KwThreadPoolHolder>()) holder->pool.reset();
}

bool KwThreadPool::StopRequested() { return t_workerQuit && t_workerQuit->load(); }

// ---- KwWorkerThread ----

KwWorkerThread::~KwWorkerThread() { Stop(); }

void KwWorkerThread::Attach(std::thread thread) {
  Stop();
  m_quit.store(0);
  m_thread = std::move(thread);
}

int32_t KwWorkerThread::TrySetState(int32_t token) {
  int32_t expected = 0;
  if (m_claim.compare_exchange_strong(expected, token)) return 1;
  return expected == token ? 1 : 0;
}

void KwWorkerThread::ClearState() { m_claim.store(0); }

void KwWorkerThread::WaitIdle() {
  if (!HasThread()) return;
  while (!TrySetState(kControllerToken)) std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

void KwWorkerThread::Suspend(int32_t flag) {
  if (!HasThread()) return;
  WaitIdle();
  {
    std::lock_guard lock(m_mutex);
    m_runState.store(flag ? kSuspended : kResumed);
  }
  if (!flag) m_resumed.notify_all();
  ClearState();
}

void KwWorkerThread::PauseWhileSuspended() {
  std::unique_lock lock(m_mutex);
  m_resumed.wait(lock, [this] { return m_runState.load() != kSuspended || m_quit.load() != 0; });
}

void KwWorkerThread::Stop() {
  {
    std::lock_guard lock(m_mutex);
    m_runState.store(kStopped);
  }
  if (HasThread()) {
    {
      std::lock_guard lock(m_mutex);
      m_quit.store(1);
    }
    m_resumed.notify_all();
    // The controller never holds the claim word while it joins: a thread that is about to
    // claim it for an uninterruptible step must be able to, finish, and see the quit
    // request. Joining already waits for any such step to end. A claim the controller
    // still held from an earlier WaitIdle is given up for the same reason.
    int32_t ours = kControllerToken;
    m_claim.compare_exchange_strong(ours, 0);
    m_thread.join();
    ClearState();
  }
  m_jobData[0] = m_jobData[1] = 0;
}
