#include "online/tiles/CJDownloadQueue.h"

#include <cerrno>
#include <chrono>
#include <thread>

#include "net/KwHttpTransport.h"
#include "online/tiles/CJHttpGet.h"

// ---- CJReplacingFile ----

CJReplacingFile::CJReplacingFile(const KwString& path) : m_file(KwStringView(path)) {
  m_strFileName = path;
  m_file.Open();
}

CJReplacingFile::~CJReplacingFile() = default;

void CJReplacingFile::Write(const void* buffer, uint32_t count) {
  if (!m_file.Write(buffer, count)) throw CFileException(CFileException::hardIO, errno, m_strFileName);
  m_written += count;
}

int64_t CJReplacingFile::Seek(int64_t offset, uint32_t from) {
  // Only the position the writer is at can be asked for: the file is written once, in order.
  const int64_t target = from == begin ? offset : from == current || from == end ? int64_t(m_written) + offset : -1;
  return target == int64_t(m_written) ? target : -1;
}

// ---- clock ----

CJQueueClock CJSystemQueueClock() {
  CJQueueClock clock;
  clock.tickCount = [] {
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
  };
  clock.sleep = [](uint32_t ms, const std::atomic<bool>& stop) {
    // Short steps, so that End and the pool's shut-down do not wait out a long back-off.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!stop.load(std::memory_order_acquire) && !KwThreadPool::StopRequested() &&
           std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
          std::chrono::milliseconds(20), until - std::chrono::steady_clock::now()));
  };
  return clock;
}

// ---- the queue ----

struct CJDownloadQueue::Job {
  CJTileRequest request;
  const CJQueueClock* clock = nullptr;
  const std::atomic<bool>* stop = nullptr;
};

namespace {

constexpr uint32_t kJitterMask = 0xFFF;
constexpr uint32_t kBusyWaitMs = 3000;
constexpr uint32_t kStepWaitMs = 100;
constexpr uint32_t kEndPollMs = 100;

bool HasBody(const CJTileRequest& request) { return request.target && request.target->GetLength() > 0; }

}  // namespace

void CJDownloadQueue::Worker(void* data) {
  auto* job = static_cast<Job*>(data);
  CJTileRequest& request = job->request;
  if (!request.target) {
    request.result = CJHttpDownloadFile(request.url, request.path);
    return;
  }
  request.result = CJHttpGet(request.url, request.target.get(), nullptr, job->stop);
  for (int32_t attempt = 1; attempt <= request.retries; ++attempt) {
    if (HasBody(request) || request.result == 404) break;
    if (job->stop->load(std::memory_order_acquire) || KwThreadPool::StopRequested()) break;
    const uint32_t jitter = job->clock->tickCount() & kJitterMask;
    if (request.result == 503) job->clock->sleep(kBusyWaitMs + jitter, *job->stop);
    job->clock->sleep(static_cast<uint32_t>(attempt) * kStepWaitMs + jitter, *job->stop);
    if (job->stop->load(std::memory_order_acquire)) break;
    request.result = CJHttpGet(request.url, request.target.get(), nullptr, job->stop);
  }
}

CJDownloadQueue::CJDownloadQueue(int32_t retryCount, CJQueueClock clock)
    : m_clock(std::move(clock)), m_retryCount(retryCount) {}

CJDownloadQueue::~CJDownloadQueue() { End(); }

bool CJDownloadQueue::Begin(int32_t n) {
  End();
  m_pool = KwThreadPool::Get(n);
  m_threadCount = n;
  m_stop.store(false, std::memory_order_release);
  return m_pool != nullptr;
}

bool CJDownloadQueue::Queue(const KwString& url, std::unique_ptr<CFile> target, int32_t tag1, int32_t tag2,
                            int32_t tag3, int32_t tag4) {
  if (!m_pool) return false;
  auto job = std::make_unique<Job>();
  job->request.url = url;
  job->request.target = std::move(target);
  job->request.tag1 = tag1;
  job->request.tag2 = tag2;
  job->request.tag3 = tag3;
  job->request.tag4 = tag4;
  job->request.retries = m_retryCount;
  job->clock = &m_clock;
  job->stop = &m_stop;
  Start(std::move(job));
  return true;
}

bool CJDownloadQueue::QueueToFile(const KwString& url, const KwString& path, int32_t tag1, int32_t tag2,
                                  int32_t tag3, int32_t tag4) {
  auto file = std::make_unique<CJReplacingFile>(path);
  if (!file->IsOpen()) return false;
  return Queue(url, std::move(file), tag1, tag2, tag3, tag4);
}

void CJDownloadQueue::Start(std::unique_ptr<Job> job) {
  const KwThreadHandle handle = m_pool->Run(&CJDownloadQueue::Worker, job.get());
  if (!handle) {
    m_waiting.push_back(std::move(job));
    return;
  }
  m_started.push_back(handle);
  m_byThread[handle] = std::move(job);
}

bool CJDownloadQueue::GetFinished(CJTileRequest& out, int32_t& pending) {
  pending = 0;
  if (!m_pool) return false;
  for (auto it = m_started.begin(); it != m_started.end(); ++it) {
    if (*it == 0) continue;
    const int32_t state = m_pool->GetState(*it);
    if (state > 0) ++pending;
    if (state != KwThreadPool::kFinished) continue;
    const KwThreadHandle handle = *it;
    m_pool->Release(handle);
    auto found = m_byThread.find(handle);
    if (found == m_byThread.end()) continue;
    std::unique_ptr<Job> job = std::move(found->second);
    m_byThread.erase(found);
    m_started.erase(it);
    if (!m_waiting.empty()) {
      std::unique_ptr<Job> next = std::move(m_waiting.front());
      m_waiting.erase(m_waiting.begin());
      Start(std::move(next));
    }
    CJTileRequest& request = job->request;
    if (auto* file = dynamic_cast<CJReplacingFile*>(request.target.get())) {
      if (request.result == 200 && file->GetLength() > 0) {
        if (!file->Commit()) request.result = -kKwHttpErrInternal;
      } else {
        file->Abort();
      }
    }
    if (request.result == 404) m_missing.insert(request.url);
    out = std::move(request);
    return true;
  }
  return false;
}

int32_t CJDownloadQueue::PendingCount() const {
  int32_t count = static_cast<int32_t>(m_waiting.size());
  for (KwThreadHandle handle : m_started)
    if (handle != 0) ++count;
  return count;
}

void CJDownloadQueue::End() {
  m_stop.store(true, std::memory_order_release);
  if (m_pool) {
    for (;;) {
      bool running = false;
      for (KwThreadHandle& handle : m_started) {
        if (handle == 0) continue;
        if (m_pool->Release(handle) == 0) {
          running = true;
          continue;
        }
        m_byThread.erase(handle);  // the request and its target (no file is replaced)
        handle = 0;
      }
      if (!running) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(kEndPollMs));
    }
  }
  m_waiting.clear();
  m_started.clear();
  m_byThread.clear();
}
