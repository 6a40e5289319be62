#include <atomic>
#include <mutex>
#include <thread>

#include "TileWebFixture.h"
#include "online/tiles/CJDownloadQueue.h"
#include "online/tiles/CJHttpGet.h"
#include "online/tiles/VltCJBK.h"

using trh_test::LoopbackTileServer;
using Fault = LoopbackTileServer::Fault;

namespace {

// Virtual time: sleeps return at once and only move the clock; every sleep is recorded.
struct VirtualClock {
  std::atomic<uint32_t> now{5000};
  std::mutex mutex;
  std::vector<uint32_t> sleeps;

  CJQueueClock Clock() {
    CJQueueClock clock;
    clock.tickCount = [this] { return now.load(); };
    clock.sleep = [this](uint32_t ms, const std::atomic<bool>&) {
      now += ms;
      std::lock_guard lock(mutex);
      sleeps.push_back(ms);
    };
    return clock;
  }
  uint32_t Total() {
    std::lock_guard lock(mutex);
    uint32_t sum = 0;
    for (uint32_t ms : sleeps) sum += ms;
    return sum;
  }
};

// Collects every request of the batch in hand-out order.
std::vector<CJTileRequest> Drain(CJDownloadQueue& queue) {
  std::vector<CJTileRequest> out;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (queue.PendingCount() > 0 && std::chrono::steady_clock::now() < deadline) {
    CJTileRequest done;
    int32_t pending = 0;
    if (queue.GetFinished(done, pending)) out.push_back(std::move(done));
    else std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return out;
}

}  // namespace

class CJDownloadQueueTest : public TileWebTest {
 protected:
  KwString TilePath(const std::string& name) { return U((m_dir / name).string()); }
  LoopbackTileServer m_server;
  VirtualClock m_time;
};

TEST_F(CJDownloadQueueTest, RetriesFollowTheAnswer) {
  struct Case {
    const char* name;
    int32_t retries;
    std::vector<Fault> faults;
    int32_t result;
    size_t attempts;
    uint32_t minWait;  // virtual milliseconds before the last attempt
  } cases[] = {
      {"no retries: one attempt whatever comes", 0, {Fault::Busy}, 503, 1, 0},
      {"404 is never retried", 3, {Fault::NotFound}, 404, 1, 0},
      {"503 waits 3,100 ms at least", 1, {Fault::Busy}, 200, 2, 3100},
      {"an empty 200 counts as nothing arrived", 2, {Fault::Empty, Fault::Empty}, 200, 3, 100 + 200},
      {"a body broken off is retried: a part never counts as arrived", 1, {Fault::Cut}, 200, 2, 100},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_time.sleeps.clear();
    const std::string path = "/xyz/std/5/5/" + std::to_string(n++) + ".png";
    m_server.Script(path, c.faults);
    CJDownloadQueue queue(c.retries, m_time.Clock());
    ASSERT_TRUE(queue.Begin(4));
    ASSERT_TRUE(queue.Queue(U(m_server.Url(path)), std::make_unique<CMemFile>(), 1, 2, 3, 4));
    std::vector<CJTileRequest> done = Drain(queue);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].result, c.result);
    EXPECT_EQ(done[0].tag1 + done[0].tag2 + done[0].tag3 + done[0].tag4, 10);
    EXPECT_EQ(m_server.Count(path), c.attempts);
    EXPECT_GE(m_time.Total(), c.minWait);
    queue.End();
  }
}

TEST_F(CJDownloadQueueTest, AMissingTileIsRememberedAcrossBatches) {
  VltCJBK layer;
  layer.ReplaceDownloadQueue(std::make_unique<CJDownloadQueue>(kCJTileLayerRetries, m_time.Clock()));
  layer.proxyName = U("127.0.0.1:" + std::to_string(m_server.Port()));
  const KwString url = U("http://tiles.invalid/xyz/std/1/1/1.png");  // only the proxy answers
  ASSERT_TRUE(layer.BeginDownloads(2));
  ASSERT_TRUE(layer.QueueDownload(url, std::make_unique<CMemFile>(), 0, 0, 0, 0));
  // Queueing copied the layer's proxy into the process-wide settings.
  EXPECT_EQ(CJHttpSettingsGet().proxyName, layer.proxyName);
  EXPECT_EQ(Drain(layer.Downloads()).at(0).result, 404);
  layer.EndDownloads();
  ASSERT_TRUE(layer.BeginDownloads(2));
  EXPECT_TRUE(layer.IsMissingTile(url));
  EXPECT_FALSE(layer.IsMissingTile(U("http://tiles.invalid/xyz/std/1/1/2.png")));
  layer.EndDownloads();
}

TEST_F(CJDownloadQueueTest, SurplusRequestsWaitAndStartInQueueingOrder) {
  CJDownloadQueue queue(0, m_time.Clock());
  // The pool is the Runtime's and has one thread: every request but the first must wait,
  // and each starts only when the one before was handed out.
  ASSERT_TRUE(queue.Begin(1));
  ASSERT_EQ(KwThreadPool::Get(1)->GetCount(), 1);
  std::vector<std::string> targets;
  for (int i = 0; i < 4; ++i) {
    targets.push_back("/xyz/dem/1/1/" + std::to_string(i) + ".txt");
    m_server.Script(targets.back(), {Fault::Slow});
    ASSERT_TRUE(queue.Queue(U(m_server.Url(targets.back())), std::make_unique<CMemFile>(), i, 0, 0, 0));
  }
  EXPECT_EQ(queue.PendingCount(), 4);
  ASSERT_TRUE(m_server.WaitForRequests(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(m_server.Log().size(), 1u);
  CJTileRequest none;
  int32_t pending = 0;
  EXPECT_FALSE(queue.GetFinished(none, pending));
  EXPECT_EQ(pending, 1);  // the waiting three are not the pool's yet
  m_server.ReleaseSlow();
  std::vector<CJTileRequest> done = Drain(queue);
  ASSERT_EQ(done.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(done[i].tag1, i);
    EXPECT_EQ(done[i].result, 200);
    EXPECT_EQ(m_server.Log().at(i).target, targets[i]);
  }
  EXPECT_EQ(queue.PendingCount(), 0);
}

TEST_F(CJDownloadQueueTest, AFileIsReplacedOnlyByABody) {
  const std::filesystem::path tiles = m_dir / "tiles";
  const std::filesystem::path good = tiles / "good.png", broken = tiles / "broken.png", empty = tiles / "empty.png";
  for (const auto& p : {good, broken, empty}) WriteText(p, "old");
  m_server.Script("/xyz/std/1/1/2.png", {Fault::Cut});
  m_server.Script("/xyz/std/1/1/3.png", {Fault::Empty});
  CJDownloadQueue queue(0, m_time.Clock());
  ASSERT_TRUE(queue.Begin(4));
  ASSERT_TRUE(queue.QueueToFile(U(m_server.Url("/xyz/std/1/1/1.png")), U(good.string()), 1, 0, 0, 0));
  ASSERT_TRUE(queue.QueueToFile(U(m_server.Url("/xyz/std/1/1/2.png")), U(broken.string()), 2, 0, 0, 0));
  ASSERT_TRUE(queue.QueueToFile(U(m_server.Url("/xyz/std/1/1/3.png")), U(empty.string()), 3, 0, 0, 0));
  std::vector<CJTileRequest> done = Drain(queue);
  ASSERT_EQ(done.size(), 3u);
  EXPECT_EQ(ReadText(good), LoopbackTileServer::TilePng(1, 1, 1, 24, false));
  EXPECT_EQ(ReadText(broken), "old");
  EXPECT_EQ(ReadText(empty), "old");
  EXPECT_EQ(FileCount(tiles), 3u);  // no sibling left behind
  EXPECT_FALSE(queue.QueueToFile(u"http://127.0.0.1/x", TilePath("no/such/folder/x.png"), 0, 0, 0, 0));
}

TEST_F(CJDownloadQueueTest, EndWaitsForRunningDownloadsAndDropsEverything) {
  const std::filesystem::path tiles = m_dir / "tiles";
  std::filesystem::create_directories(tiles);
  CJDownloadQueue queue(0, m_time.Clock());
  ASSERT_TRUE(queue.Begin(1));
  for (int i = 0; i < 3; ++i) {
    const std::string path = "/xyz/std/2/2/" + std::to_string(i) + ".png";
    m_server.Script(path, {Fault::Slow});
    ASSERT_TRUE(queue.QueueToFile(U(m_server.Url(path)), U((tiles / (std::to_string(i) + ".png")).string()), i, 0,
                                  0, 0));
  }
  ASSERT_TRUE(m_server.WaitForRequests(1));
  queue.End();
  EXPECT_EQ(queue.PendingCount(), 0);
  // Nothing was written, and the pool's thread is free again.
  EXPECT_EQ(FileCount(tiles), 0u);
  EXPECT_EQ(m_server.Log().size(), 1u);
  CJTileRequest none;
  int32_t pending = 0;
  EXPECT_FALSE(queue.GetFinished(none, pending));
  ASSERT_TRUE(queue.Begin(1));
  ASSERT_TRUE(queue.Queue(U(m_server.Url("/xyz/dem/1/1/1.txt")), std::make_unique<CMemFile>(), 0, 0, 0, 0));
  EXPECT_EQ(Drain(queue).at(0).result, 200);
}

TEST_F(CJDownloadQueueTest, EndCutsABackOffShortWithoutAnotherAttempt) {
  CJDownloadQueue queue(kCJWmtsRetries);  // the real clock: a 503 waits over three seconds
  m_server.Script("/xyz/std/3/3/3.png", {Fault::Busy});
  ASSERT_TRUE(queue.Begin(1));
  ASSERT_TRUE(queue.Queue(U(m_server.Url("/xyz/std/3/3/3.png")), std::make_unique<CMemFile>(), 0, 0, 0, 0));
  ASSERT_TRUE(m_server.WaitForRequests(1));
  queue.End();
  EXPECT_EQ(m_server.Count("/xyz/std/3/3/3.png"), 1u);
}
