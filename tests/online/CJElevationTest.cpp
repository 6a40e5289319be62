// The elevation queries against the loopback server, with the notifier the application
// would install and a fake millisecond clock.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "OnlineTestFixture.h"
#include "foundation/KwProfile.h"
#include "online/tiles/CJElevation.h"
#include "online/tiles/VltCJBK.h"
#include "support/LoopbackTileServer.h"

using trh_test::LoopbackTileServer;

namespace {

class CJElevationTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    const KwString url = KwUtf8ToUtf16(m_server.Url("/elev"));
    KwWriteProfileString(u"CJBK", kCJElevationUrlKey, url.c_str());
    CJElevationSetNotify([this](void* window, int message, intptr_t result, CJElevationRecord* record) {
      std::lock_guard lock(m_mutex);
      m_window = window, m_message = message, m_result = result, m_record = record, m_reported = true;
      m_done.notify_all();
    });
    CJElevationSetTickSource([this] { return m_now; });
  }
  void Answer(const std::string& json) { m_server.SetAnswer("/elev", json, "application/json"); }
  // Starts a background query and waits for its report; the result, or -9 when refused.
  intptr_t Background(double lon, double lat, double third) {
    const double point[3] = {lon, lat, third};
    {
      std::lock_guard lock(m_mutex);
      m_reported = false;
    }
    if (!m_layer.StartElevationQuery(&m_layer, kCJElevationMessage, point)) return -9;
    std::unique_lock lock(m_mutex);
    EXPECT_TRUE(m_done.wait_for(lock, std::chrono::seconds(30), [this] { return m_reported; }));
    return m_result;
  }
  void Handled() { CJElevationCloseThread(); }

  LoopbackTileServer m_server;
  VltCJBK m_layer;
  std::mutex m_mutex;
  std::condition_variable m_done;
  bool m_reported = false;
  void* m_window = nullptr;
  int m_message = 0;
  intptr_t m_result = 0;
  CJElevationRecord* m_record = nullptr;
  uint32_t m_now = 50000;
};

}  // namespace

TEST_F(CJElevationTest, BackgroundQueryAreaQueryTextAndMemory) {
  Answer(R"({"elevation":12.3,"hsrc":"5m"})");
  EXPECT_EQ(Background(139.7, 35.68, 0), 1);
  EXPECT_EQ(m_window, &m_layer);
  EXPECT_EQ(m_message, 1101);
  EXPECT_EQ(m_record->elevation, 12.3);
  EXPECT_EQ(CJElevationLastResult(), u"5m");
  EXPECT_EQ(CJElevationResultText(1, m_record->elevation, CJElevationLastResult()), u" 12.3 m (水平解像度 5m)");
  EXPECT_EQ(CJElevationStatusText(1, m_record->elevation), u" 12.3 (m)");
  ASSERT_EQ(m_server.Log().size(), 1u);
  EXPECT_EQ(m_server.Log()[0].target, "/elev?lon=139.700000&lat=35.680000&outtype=JSON");
  // Until the result is handled no other query starts.
  EXPECT_EQ(Background(139.7, 35.68, 0), -9);
  Handled();

  // The same point with a third value of 0 answers from memory; 12.5 asks again.
  Answer(R"({"elevation":99.0})");
  EXPECT_EQ(Background(139.7, 35.68, 0), 1);
  EXPECT_EQ(m_record->elevation, 12.3);
  Handled();
  EXPECT_EQ(m_server.Log().size(), 1u);
  EXPECT_EQ(Background(139.7, 35.68, 12.5), 1);
  EXPECT_EQ(m_record->elevation, 99.0);
  Handled();
  EXPECT_EQ(m_server.Log().size(), 2u);

  // The area's bounds are included; a point just outside is never sent.
  EXPECT_EQ(Background(120.0, 60.0, 0), 1);
  Handled();
  EXPECT_EQ(m_server.Log().back().target, "/elev?lon=120.000000&lat=60.000000&outtype=JSON");
  EXPECT_EQ(Background(119.999999, 35.0, 0), -9);
  EXPECT_EQ(Background(139.0, 60.000001, 0), -9);
  double e = 7;
  const double outside[3] = {119.999999, 35.0, 0};
  EXPECT_EQ(CJElevationQuerySync(outside, &e), 0);
  EXPECT_EQ(e, 0);
  EXPECT_EQ(m_server.Log().size(), 3u);
}

TEST_F(CJElevationTest, NoElevationEscapedSourceAndFailures) {
  Answer(R"({"elevation":"-----","hsrc":"-----"})");
  EXPECT_EQ(Background(140.0, 36.0, 5), 0);
  EXPECT_EQ(m_record->elevation, 0);
  EXPECT_EQ(CJElevationResultText(0, 0, u""), u"*****");
  Handled();
  Answer(R"({"elevation":5.5,"hsrc":"\u0035m"})");
  EXPECT_EQ(Background(140.0, 36.5, 5), 1);
  EXPECT_EQ(CJElevationLastResult(), u"");
  EXPECT_EQ(CJElevationResultText(1, m_record->elevation, CJElevationLastResult()), u"  5.5 m");
  Handled();
  Answer(R"({"height":5.5})");
  EXPECT_EQ(Background(140.0, 37.0, 5), -1);
  Handled();
  m_server.Script("/elev", {LoopbackTileServer::Fault::ServerError});
  EXPECT_EQ(Background(140.0, 37.5, 5), -1);
  Handled();
}

TEST_F(CJElevationTest, SynchronousQueryRefusesForASecondAfterAFailure) {
  Answer(R"({"elevation":3.25})");
  double e = 0;
  const double p[3] = {139.7, 35.68, 0};
  EXPECT_EQ(CJElevationQuerySync(p, &e), 1);
  EXPECT_EQ(e, 3.25);
  EXPECT_EQ(CJElevationQuerySync(p, &e), 2);  // remembered
  const double q[3] = {139.8, 35.7, 1};
  m_server.Script("/elev", {LoopbackTileServer::Fault::ServerError});
  e = 8;
  EXPECT_EQ(CJElevationQuerySync(q, &e), 0);
  EXPECT_EQ(e, 8);
  const size_t sent = m_server.Log().size();
  m_now += 999;
  EXPECT_EQ(CJElevationQuerySync(q, &e), 0);
  EXPECT_EQ(m_server.Log().size(), sent);
  m_now += 1;
  EXPECT_EQ(CJElevationQuerySync(q, &e), 1);
  EXPECT_EQ(m_server.Log().size(), sent + 1);
  EXPECT_EQ(e, 3.25);
}

TEST_F(CJElevationTest, ShutdownStopsARunningQueryUnreported) {
  m_server.Script("/elev", {LoopbackTileServer::Fault::Slow});
  const double p[3] = {139.7, 35.68, 0};
  ASSERT_EQ(m_layer.StartElevationQuery(&m_layer, kCJElevationMessage, p), 1);
  ASSERT_TRUE(m_server.WaitForRequests(1));
  CJElevationShutdown();  // returns while the server still holds the request
  {
    std::lock_guard lock(m_mutex);
    EXPECT_FALSE(m_reported);
  }
  EXPECT_EQ(m_layer.StartElevationQuery(&m_layer, kCJElevationMessage, p), 0);
  m_server.ReleaseSlow();
}
