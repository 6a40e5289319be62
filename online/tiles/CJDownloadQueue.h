#pragma once
// Download queues of web tiles. Three owners keep one each: the web tile layer (VltCJBK),
// the WMTS client and the map API client; they differ only in the retry count each new
// request gets (tile layer 0, or 10 for the tile download commands; WMTS and API 1) and in
// what the owner does before queueing (the tile layer refreshes CJHttpSettings).
//
// How an owner uses its queue, all on one thread (the main thread for drawing and
// commands):
//   Begin(n);                                  // n pool threads at least
//   for each missing tile: QueueToFile(url, cachePath, tags...)   (or Queue with a CFile)
//   while (PendingCount() > 0 && !cancelled) {
//     CJTileRequest done; int pending = 0;
//     if (GetFinished(done, pending)) { use done.result / the cache file; }
//     else if (pending < 1) break; else sleep a little (100 ms drawing, 10 ms commands);
//   }
//   End();
//
// The downloads run on the process-wide KwThreadPool; a request that finds no idle
// thread waits and starts, in queueing order, when a handed-out request frees one. A
// worker fetches with CJHttpGet and retries while nothing arrived: never after a 404;
// after a 503 it first waits 3,000 ms plus jitter; then i x 100 ms plus jitter before
// attempt i + 1 (jitter: the tick count's low 12 bits, 0 to 4,095 ms). Finished requests
// are handed out in the order they started.
//
// A download to a file (QueueToFile) writes into a sibling of the file and replaces the
// file only when the request is handed out after a 200 answer with a body, so no reader
// of the cache ever sees a half-written tile; End and failed downloads leave the file as
// it was. URLs answered 404 are remembered for the queue's life (IsMissing).
//
// The hand-over between the owner and a worker rests on the pool's state word: a worker
// has written its request's result and target before its state becomes finished, and the
// owner reads them only after seeing that state (the pool publishes it release/acquire).
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "foundation/KwThreadPool.h"
#include "platform/CFile.h"
#include "platform/KwReplaceFile.h"
#include "platform/KwString.h"

// A write-only file that goes to a sibling of its path (KwReplaceFile) until Commit.
// Deleting it without Commit leaves the path untouched.
class CJReplacingFile : public CFile {
 public:
  // path: native path of the file to write; the folder must exist. IsOpen() tells
  // whether the sibling could be made.
  explicit CJReplacingFile(const KwString& path);
  ~CJReplacingFile() override;
  bool IsOpen() const { return m_file.IsOpen(); }
  // Throws CFileException when the bytes cannot be written.
  void Write(const void* buffer, uint32_t count) override;
  uint64_t GetLength() const override { return m_written; }
  uint64_t GetPosition() const override { return m_written; }
  uint32_t Read(void*, uint32_t) override { return 0; }
  int64_t Seek(int64_t offset, uint32_t from) override;
  void Flush() override {}
  // Closing abandons the sibling (as Abort does); only Commit replaces the file.
  void Close() override { m_file.Abort(); }
  void Abort() override { m_file.Abort(); }
  // Moves the written bytes to the path; false (path untouched) when that failed.
  bool Commit() { return m_file.Commit(); }
  const std::string& TargetPath() const { return m_file.TargetPath(); }

 private:
  KwReplaceFile m_file;
  uint64_t m_written = 0;
};

// One queued download. The target belongs to the queue from queueing until GetFinished
// hands the request out; then to the caller.
struct CJTileRequest {
  KwString url;
  KwString path;                  // fetched with CJHttpDownloadFile, once, when there is no target
  std::unique_ptr<CFile> target;  // receives the body
  int32_t tag1 = 0, tag2 = 0, tag3 = 0, tag4 = 0;  // the caller's values, handed back
  int32_t retries = 2;  // further attempts allowed
  int32_t result = 0;   // CJHttpGet's result of the last attempt; 0 before the first
};
// The WMTS and map API clients queue the same record (they never use the path).
using WmtsTileRequest = CJTileRequest;

// Time as the workers see it; tests give a virtual clock.
struct CJQueueClock {
  // Milliseconds since some start (the jitter is its low 12 bits).
  std::function<uint32_t()> tickCount;
  // Sleeps about `ms` milliseconds, returning early once `stop` is true.
  std::function<void(uint32_t ms, const std::atomic<bool>& stop)> sleep;
};
// The steady clock and real sleeps.
CJQueueClock CJSystemQueueClock();

// The default retry counts of the three owners.
inline constexpr int32_t kCJTileLayerRetries = 0;
inline constexpr int32_t kCJTileCommandRetries = 10;
inline constexpr int32_t kCJWmtsRetries = 1;
inline constexpr int32_t kCJMapApiRetries = 1;
// Thread count before the first Begin.
inline constexpr int32_t kCJDefaultDownloadThreads = 16;

class CJDownloadQueue {
 public:
  explicit CJDownloadQueue(int32_t retryCount, CJQueueClock clock = CJSystemQueueClock());
  ~CJDownloadQueue();  // End()
  CJDownloadQueue(const CJDownloadQueue&) = delete;
  CJDownloadQueue& operator=(const CJDownloadQueue&) = delete;

  // Opens a batch on the pool grown to at least n threads; forgets nothing but the
  // requests of an earlier batch that was not ended (there are none when the owner
  // follows the loop above). False without a pool (no Runtime).
  bool Begin(int32_t n);
  // Queues a download into `target` (the queue owns it from now on). False when the
  // batch has no pool; the target is then deleted.
  bool Queue(const KwString& url, std::unique_ptr<CFile> target, int32_t tag1, int32_t tag2, int32_t tag3,
             int32_t tag4);
  // Queues a download into the file at `path` (native; its folder must exist) through a
  // CJReplacingFile. False when the sibling cannot be made or the batch has no pool.
  bool QueueToFile(const KwString& url, const KwString& path, int32_t tag1, int32_t tag2, int32_t tag3,
                   int32_t tag4);
  // Hands out the first finished request in starting order (true), starting the oldest
  // waiting request on the freed thread. A CJReplacingFile target is committed when the
  // result is 200 with a body and abandoned otherwise. False when none is finished;
  // pending then counts the started requests still handed over, running or finished.
  bool GetFinished(CJTileRequest& out, int32_t& pending);
  // Waiting requests plus started ones not yet handed out.
  int32_t PendingCount() const;
  // Asks the running downloads to stop, waits until they have, and deletes every request
  // still held (started or waiting) with its target; no file is replaced.
  void End();
  // True when the URL was answered 404 (exact comparison), in this batch or an earlier one.
  bool IsMissing(const KwString& url) const { return m_missing.count(url) != 0; }

  void SetRetryCount(int32_t n) { m_retryCount = n; }
  int32_t RetryCount() const { return m_retryCount; }
  int32_t ThreadCount() const { return m_threadCount; }

  // The worker a pool thread runs; `data` is the queue's job record.
  static void Worker(void* data);

 private:
  struct Job;
  void Start(std::unique_ptr<Job> job);

  KwThreadPool* m_pool = nullptr;
  CJQueueClock m_clock;
  int32_t m_retryCount;
  int32_t m_threadCount = kCJDefaultDownloadThreads;
  std::vector<KwThreadHandle> m_started;  // 0 entries: released by End
  std::map<KwThreadHandle, std::unique_ptr<Job>> m_byThread;
  std::vector<std::unique_ptr<Job>> m_waiting;
  std::set<KwString> m_missing;
  std::atomic<bool> m_stop{false};
};
