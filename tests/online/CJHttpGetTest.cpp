#include <atomic>
#include <thread>

#include "TileWebFixture.h"
#include "net/KwHttpTransport.h"
#include "online/tiles/CJHttpGet.h"

using trh_test::LoopbackTileServer;
using Fault = LoopbackTileServer::Fault;

namespace {

std::string Bytes(CMemFile& file) {
  const std::vector<uint8_t> bytes = FileBytes(file);
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

class CJHttpGetTest : public TileWebTest {};

TEST_F(CJHttpGetTest, AnswersOtherThanABodyLeaveTheTargetAsItWas) {
  LoopbackTileServer server;
  server.Script("/xyz/std/1/1/1.png", {Fault::NotFound});
  server.Script("/xyz/std/1/1/2.png", {Fault::Empty});
  server.Script("/xyz/std/1/1/3.png", {Fault::Busy});
  struct Case {
    std::string url;
    int result;
  } cases[] = {
      {"ftp://127.0.0.1:" + std::to_string(server.Port()) + "/xyz/std/1/1/1.png", 0},
      {"not a url", 0},
      {"", 0},
      {server.Url("/xyz/std/1/1/1.png"), 404},
      {server.Url("/xyz/std/1/1/2.png"), 200},
      {server.Url("/xyz/std/1/1/3.png"), 503},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    CMemFile target;
    target.Write("old", 3);
    uint64_t bytes = 99;
    EXPECT_EQ(CJHttpGet(U(c.url), &target, &bytes), c.result);
    EXPECT_EQ(bytes, 0u);
    EXPECT_EQ(Bytes(target), "old");
  }
  // The three refused URLs sent nothing.
  EXPECT_EQ(server.Log().size(), 3u);
}

TEST_F(CJHttpGetTest, ABodyGoesBehindWhatTheTargetHolds) {
  LoopbackTileServer server;
  CMemFile target;
  target.Write("head", 4);
  uint64_t bytes = 0;
  ASSERT_EQ(CJHttpGet(U(server.Url("/xyz/dem/3/4/5.txt")), &target, &bytes), 200);
  EXPECT_EQ(bytes, 6u);
  EXPECT_EQ(Bytes(target), "head3,4,5\n");
  EXPECT_EQ(server.Log().at(0).method, "GET");
}

TEST_F(CJHttpGetTest, FailuresOfTheTransportAreNegative) {
  LoopbackTileServer server;
  server.Script("/xyz/std/2/2/2.png", {Fault::Cut});
  CMemFile target;
  // Nobody listens on port 1.
  EXPECT_LT(CJHttpGet(u"http://127.0.0.1:1/xyz/std/1/1/1.png", &target), 0);
  EXPECT_EQ(CJHttpGet(u"http://host.invalid/tile.png", &target), -kKwHttpErrNameNotResolved);
  // A body broken off: negative, and what arrived stays.
  EXPECT_LT(CJHttpGet(U(server.Url("/xyz/std/2/2/2.png")), &target), 0);
}

TEST_F(CJHttpGetTest, ANamedProxyIsTheOnlyOneUsed) {
  LoopbackTileServer proxy;
  // An environment proxy that would fail: the named one must win over it.
  trh_test::ScopedEnv envProxy("http_proxy", "http://127.0.0.1:1");
  CJHttpSettingsSetProxy(U("127.0.0.1:" + std::to_string(proxy.Port())), u"", u"");
  CMemFile target;
  // The host does not resolve; only the proxy can answer for it.
  EXPECT_EQ(CJHttpGet(u"http://tiles.invalid/xyz/std/1/1/1.png", &target), 404);
  ASSERT_EQ(proxy.Log().size(), 1u);
  EXPECT_EQ(proxy.Log()[0].target, "http://tiles.invalid/xyz/std/1/1/1.png");
  // With no name the environment's proxy applies (and here fails).
  CJHttpSettingsSetProxy(u"", u"", u"");
  EXPECT_LT(CJHttpGet(u"http://tiles.invalid/xyz/std/1/1/1.png", &target), 0);
  EXPECT_EQ(proxy.Log().size(), 1u);
}

TEST_F(CJHttpGetTest, TheInvalidCertificateSwitchAppliesToHttps) {
  LoopbackTileServer server(LoopbackTileServer::Https());
  const KwString url = U(server.Url("/xyz/dem/1/2/3.txt"));
  CMemFile target;
  CJHttpSettingsSetInvalidCert(0);
  EXPECT_LT(CJHttpGet(url, &target), 0);
  EXPECT_EQ(target.GetLength(), 0u);
  CJHttpSettingsSetInvalidCert(1);
  EXPECT_EQ(CJHttpGet(url, &target), 200);
  EXPECT_EQ(Bytes(target), "1,2,3\n");
}

TEST_F(CJHttpGetTest, CredentialsGoOnlyOverHttps) {
  LoopbackTileServer secure(LoopbackTileServer::WithUser(LoopbackTileServer::Https(), "tile", "pass"));
  LoopbackTileServer plain(LoopbackTileServer::WithUser({}, "tile", "pass"));
  CJHttpSettingsSetInvalidCert(1);
  CJHttpSettingsSetProxy(u"", u"tile", u"pass");
  CMemFile target;
  EXPECT_EQ(CJHttpGet(U(secure.Url("/xyz/dem/1/1/1.txt")), &target), 200);
  EXPECT_EQ(secure.Log().at(0).authorization, "Basic dGlsZTpwYXNz");
  EXPECT_EQ(CJHttpGet(U(plain.Url("/xyz/dem/1/1/1.txt")), &target), 401);
  EXPECT_EQ(plain.Log().at(0).authorization, "");
  CJHttpSettingsSetProxy(u"", u"tile", u"wrong");
  EXPECT_EQ(CJHttpGet(U(secure.Url("/xyz/dem/1/1/1.txt")), &target), 401);
}

TEST_F(CJHttpGetTest, ACancelStopsAWaitingFetch) {
  LoopbackTileServer server;
  server.Script("/xyz/std/1/1/1.png", {Fault::Slow});
  std::atomic<bool> cancel{false};
  std::thread stopper([&] {
    server.WaitForRequests(1);
    cancel = true;
  });
  CMemFile target;
  EXPECT_EQ(CJHttpGet(U(server.Url("/xyz/std/1/1/1.png")), &target, nullptr, &cancel), -kKwHttpErrCancelled);
  stopper.join();
}

TEST_F(CJHttpGetTest, DownloadFileLeavesNoFileForAFailure) {
  LoopbackTileServer server;
  server.Script("/xyz/dem/1/1/1.txt", {Fault::NotFound});
  const std::filesystem::path path = File("tile.txt");
  EXPECT_EQ(CJHttpDownloadFile(U(server.Url("/xyz/dem/1/1/1.txt")), U(path.string())), 404);
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(CJHttpDownloadFile(U(server.Url("/xyz/dem/1/1/1.txt")), U(path.string())), 200);
  EXPECT_EQ(ReadText(path), "1,1,1\n");
  EXPECT_EQ(CJHttpDownloadFile(u"ftp://127.0.0.1/x", U(path.string())), 0);
}

TEST_F(CJHttpGetTest, TheServerHandsOutFixtureFiles) {
  WriteText(m_dir / "fixtures/links/a.kml", "<kml/>");
  LoopbackTileServer::Options options;
  options.fixtures = m_dir / "fixtures";
  LoopbackTileServer server(options);
  CMemFile target;
  EXPECT_EQ(CJHttpGet(U(server.Url("/files/links/a.kml")), &target), 200);
  EXPECT_EQ(Bytes(target), "<kml/>");
  EXPECT_EQ(CJHttpGet(U(server.Url("/files/links/b.kml")), &target), 404);
}
