// The commercial map API client against the HTTPS loopback server (certificate check off).
#include <gtest/gtest.h>

#include "OgcFixture.h"
#include "foundation/KwProfile.h"
#include "online/tiles/CJHttpGet.h"
#include "online/tiles/ZenrinMapAPI.h"
#include "raster/image/VltImage.h"

namespace {

using trh_test::LoopbackTileServer;

constexpr char kGranted[] =
    R"({"status":{"code":"10100000","text":"ok"},"result":{"aid":"A1","kid":"K1",)"
    R"("items":{"func":[{"id":"0001","subid":"0008"},{"id":"0007","subid":"0008","areaCode":"J","funcInfo":"F"}]}}})";

class ZenrinMapApiTest : public TileWebTest {
 protected:
  void SetUp() override {
    TileWebTest::SetUp();
    LoopbackTileServer::Options options = LoopbackTileServer::Https();
    options.fixtures = m_dir / "fixtures";
    m_server = std::make_unique<LoopbackTileServer>(options);
    const std::string host = "127.0.0.1:" + std::to_string(m_server->Port()) + "/files";
    KwWriteProfileInt(kZMapApiSection, u"Enable", 1);
    KwWriteProfileString(kZMapApiSection, u"Domain", U(host).c_str());
    KwWriteProfileString(kZMapApiSection, u"Domain2", U(host + "/").c_str());
    KwWriteProfileString(kZMapApiSection, u"User", u"me");
    KwWriteProfileString(kZMapApiSection, u"Passwd", u"p&w d");
    KwWriteProfileString(kZMapApiSection, u"ServiceID", u"s");
    CJHttpSettingsSetInvalidCert(1);
  }
  void TearDown() override {
    m_server.reset();
    TileWebTest::TearDown();
  }
  void Answer(const std::string& text) {
    WriteText(m_dir / "fixtures/api/auth/login", text);
    WriteText(m_dir / "fixtures/api/auth/logout", "{}");
  }
  void ServeTile() {
    WriteText(m_dir / "fixtures/api/zips/general/wmts", LoopbackTileServer::TilePng(1, 0, 0, 24, false));
  }
  size_t Requests() const { return m_server->Log().size(); }

  std::unique_ptr<LoopbackTileServer> m_server;
};

TEST_F(ZenrinMapApiTest, SwitchedOffNothingExistsAndNothingIsSent) {
  KwWriteProfileInt(kZMapApiSection, u"Enable", 0);
  EXPECT_EQ(ZenrinMapAPI::GetInstance(), nullptr);
  EXPECT_EQ(Requests(), 0u);
}

TEST_F(ZenrinMapApiTest, LoginGrantsTheMapFunctionAndTilesFollowTheStyle) {
  Answer(kGranted);
  ServeTile();
  ZenrinMapAPI* api = ZenrinMapAPI::GetInstance();
  ASSERT_NE(api, nullptr);
  EXPECT_EQ(api->Login(), 1);
  EXPECT_EQ(api->AuthQuery(), u"zis_zips_authkey=K1&zis_authtype=aid&zis_aid=A1&zis_lmtinf=J,F");
  EXPECT_NE(m_server->Log().back().target.find("user_id=me&password=p%26w%20d&service_id=s&device_flag=1"),
            std::string::npos);
  const struct {
    int number;
    const char* layer;
  } styles[] = {{1, "hWeH6ZPY"}, {7, "etbwKXjB"}, {2, "ZpcFaeMB"}};
  for (const auto& s : styles) {
    api->SetMapStyle(s.number);
    ASSERT_GT(api->GetTile(3, 2, 4, 0), 1);
    const std::string target = m_server->Log().back().target;
    EXPECT_NE(target.find(std::string("&layer=") + s.layer + "&"), std::string::npos) << target;
    EXPECT_NE(target.find("format=image%2Fpng&tileMatrixSet=Z3857_3_21&tileMatrix=4&tileRow=2&tileCol=3"),
              std::string::npos);
  }
  // From memory the second time.
  const size_t before = Requests();
  EXPECT_GT(api->GetTile(3, 2, 4, 0), 1);
  EXPECT_EQ(Requests(), before);
  EXPECT_EQ(api->Logout(), 1);
  EXPECT_EQ(api->IsLoggedIn(), 0);
  EXPECT_EQ(api->Logout(), 0);  // no session: nothing sent
  EXPECT_EQ(Requests(), before + 1);
}

TEST_F(ZenrinMapApiTest, RepliesThatGrantNothing) {
  ZenrinMapAPI* api = ZenrinMapAPI::GetInstance();
  ASSERT_NE(api, nullptr);
  const struct {
    std::string reply;
    const char16_t* error;  // null: any non-empty message
  } cases[] = {
      // No status, no result: nothing changes, the last error neither.
      {"[1, 2]", u""},
      {"\"text\"", u""},
      {R"({"status":{"code":"10100000"},"result":{"aid":"A","kid":"K","items":{"func":[{"id":"0007","subid":"1"}]}}})",
       u""},
      {R"({"status":{"code":"20000001","text":"bad user"}})", u"bad user"},
      {"not json", nullptr},
  };
  for (const auto& c : cases) {
    Answer(c.reply);
    EXPECT_EQ(api->Login(), 0) << c.reply;
    EXPECT_EQ(api->IsLoggedIn(), 0);
    if (c.error) EXPECT_EQ(api->LastError(), c.error) << c.reply;
    else EXPECT_FALSE(api->LastError().empty());
  }
  // A status other than 200 fails, whatever the body says.
  Answer(kGranted);
  m_server->Script("/files/api/auth/login", {LoopbackTileServer::Fault::Busy});
  EXPECT_EQ(api->Login(), 0);
  EXPECT_EQ(api->LastError(), u"HTTP 503");
  EXPECT_EQ(api->IsLoggedIn(), 0);
}

TEST_F(ZenrinMapApiTest, MissingTilesAreRememberedOtherFailuresRetried) {
  Answer(kGranted);
  ZenrinMapAPI* api = ZenrinMapAPI::GetInstance();
  ASSERT_EQ(api->Login(), 1);
  // No tile file: 404.
  EXPECT_EQ(api->GetTile(1, 1, 3, 0), 0);
  const size_t after404 = Requests();
  EXPECT_EQ(api->GetTile(1, 1, 3, 0), 0);
  EXPECT_EQ(Requests(), after404);
  // Busy: asked again next time.
  ServeTile();
  m_server->Script("/files/api/zips/general/wmts", {LoopbackTileServer::Fault::Busy});
  EXPECT_EQ(api->GetTile(2, 1, 3, 0), 0);
  EXPECT_GT(api->GetTile(2, 1, 3, 0), 1);
  EXPECT_EQ(Requests(), after404 + 2);
  EXPECT_EQ(api->GetTile(-1, 0, 3, 0), 0);
}

TEST_F(ZenrinMapApiTest, QueuedTilesLandInTheStyleCache) {
  Answer(kGranted);
  ServeTile();
  ZenrinMapAPI* api = ZenrinMapAPI::GetInstance();
  ASSERT_EQ(api->Login(), 1);
  api->SetMapStyle(3);
  ASSERT_TRUE(api->BeginDownloads(2));
  EXPECT_EQ(api->QueueTile(5, 6, 7), 1);
  VltImage* image = nullptr;
  while (api->GetPendingCount() > 0) {
    WmtsTileRequest done;
    int32_t pending = 0;
    if (api->GetFinishedDownload(done, pending)) image = api->LoadFinishedTile(done);
    else std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  api->EndDownloads();
  ASSERT_NE(image, nullptr);
  EXPECT_TRUE(image->IsDegree());
  const KwString path = api->TileCachePath(5, 6, 7);
  EXPECT_NE(path.find(u"/VltWmts/zm2/7/6/5.png"), KwString::npos);
  EXPECT_TRUE(std::filesystem::exists(KwUtf16ToUtf8(path)));
  EXPECT_EQ(api->QueueTile(5, 6, 7), reinterpret_cast<intptr_t>(image));  // from memory
}

}  // namespace
