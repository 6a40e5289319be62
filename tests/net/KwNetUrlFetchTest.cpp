#include "net/KwNetUrlFetch.h"

#include "NetFixture.h"
#include "foundation/KwUrlFile.h"
#include "net/KwHttpClient.h"
#include "platform/KwLastError.h"

namespace {

// The file layer's URL reads with the network library started as the program starts it.
class UrlFetchTest : public NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    KwNetStartup(*m_runtime);
  }
  static std::string Contents(CFile& file) {
    std::string bytes(static_cast<size_t>(file.GetLength()), '\0');
    file.SeekToBegin();
    file.Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return bytes;
  }
};

}  // namespace

TEST_F(UrlFetchTest, BodiesArriveWholeAndFailuresSayWhy) {
  m_server.Get("/body", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("downloaded bytes", "application/octet-stream");
  });
  m_server.Get("/empty", [](const httplib::Request&, httplib::Response& res) { res.status = 200; });
  m_server.Get("/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/body"); });
  m_server.Get("/missing", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
  StartServer();
  ASSERT_NE(KwFindUrlFetchService(), nullptr);

  std::unique_ptr<CFile> body = KwOpenHttpFile(Url("/body"));
  ASSERT_TRUE(body);
  EXPECT_EQ(body->GetPosition(), 0u);
  EXPECT_EQ(Contents(*body), "downloaded bytes");
  std::unique_ptr<CFile> empty = KwOpenHttpFile(Url("/empty"));
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->GetLength(), 0u);
  std::unique_ptr<CFile> moved = KwOpenFile(Url("/moved"), kKwOpenAllowUrl);
  ASSERT_TRUE(moved);
  EXPECT_EQ(Contents(*moved), "downloaded bytes");

  KwClearLastError();
  EXPECT_FALSE(KwOpenHttpFile(Url("/missing")));
  EXPECT_EQ(KwGetLastError().code, kKwErrNetwork);
  EXPECT_NE(KwGetLastError().message.find(u"404"), KwString::npos);

  const int port = m_port;
  StopServer();
  KwClearLastError();
  EXPECT_FALSE(KwOpenHttpFile(KwUtf8ToUtf16("http://127.0.0.1:" + std::to_string(port) + "/body")));
  EXPECT_EQ(KwGetLastError().code, kKwErrNetwork);
  EXPECT_FALSE(KwGetLastError().message.empty());
}

TEST_F(UrlFetchTest, ReadsGoThroughTheConfiguredProxy) {
  // The local server plays the proxy: it receives the request for the far host.
  std::string askedHost, askedTarget;
  m_server.Get(".*", [&](const httplib::Request& req, httplib::Response& res) {
    askedHost = req.get_header_value("Host");
    askedTarget = req.target;
    res.set_content("via proxy", "text/plain");
  });
  StartServer();
  KwWriteProfileInt(kKwHttpSessionSection, u"AccessType", kKwHttpAccessProxy);
  KwWriteProfileString(kKwHttpSessionSection, u"ProxyName",
                       KwUtf8ToUtf16("127.0.0.1:" + std::to_string(m_port)).c_str());
  std::unique_ptr<CFile> file = KwOpenFile(u"http://far.example.invalid/data.xml", kKwOpenAllowUrl);
  ASSERT_TRUE(file);
  EXPECT_EQ(Contents(*file), "via proxy");
  EXPECT_EQ(askedHost, "far.example.invalid");
  EXPECT_NE(askedTarget.find("far.example.invalid/data.xml"), std::string::npos);
}

TEST_F(UrlFetchTest, ASilentServerTimesOutWithAReason) {
  KwWriteProfileInt(kKwHttpExSection, kKwHttpLowSpeedTimeKey, 1);
  m_server.Get("/silent", [this](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("text/plain", [this](size_t offset, httplib::DataSink& sink) {
      if (offset == 0) {
        sink.write("x", 1);
        return true;
      }
      m_gate.Wait();  // says nothing more until the client has given up
      sink.done();
      return true;
    });
  });
  StartServer();
  KwClearLastError();
  EXPECT_FALSE(KwOpenHttpFile(Url("/silent")));
  m_gate.Open();
  EXPECT_EQ(KwGetLastError().code, kKwErrNetwork);
  EXPECT_FALSE(KwGetLastError().message.empty());
}
