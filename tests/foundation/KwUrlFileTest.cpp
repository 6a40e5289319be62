#include "foundation/KwUrlFile.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <thread>

#include "foundation/KwFile.h"
#include "foundation/KwTempFile.h"
#include "support/TestSupport.h"

namespace {

// An HTTP server on 127.0.0.1 for the length of one test.
class LocalServer {
 public:
  LocalServer() {
    m_server.Get("/body", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("downloaded bytes", "application/octet-stream");
    });
    m_server.Get("/empty", [](const httplib::Request&, httplib::Response& res) { res.status = 200; });
    m_server.Get("/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/body"); });
    m_server.Get("/missing", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
    m_port = m_server.bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
    while (!m_server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~LocalServer() {
    m_server.stop();
    m_thread.join();
  }
  KwString Url(const char* path) const { return KwUtf8ToUtf16("http://127.0.0.1:" + std::to_string(m_port) + path); }

 private:
  httplib::Server m_server;
  int m_port = 0;
  std::thread m_thread;
};

std::string Contents(CFile& file) {
  std::string bytes(static_cast<size_t>(file.GetLength()), '\0');
  file.SeekToBegin();
  file.Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
  return bytes;
}

}  // namespace

TEST(KwUrlFile, HttpBodiesArriveAtPositionZeroAndOtherStatusesGiveNull) {
  LocalServer server;
  std::unique_ptr<CFile> body = KwOpenHttpFile(server.Url("/body"));
  ASSERT_TRUE(body);
  EXPECT_EQ(body->GetPosition(), 0u);
  EXPECT_EQ(Contents(*body), "downloaded bytes");

  std::unique_ptr<CFile> empty = KwOpenHttpFile(server.Url("/empty"));
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->GetLength(), 0u);

  std::unique_ptr<CFile> moved = KwOpenHttpFile(server.Url("/moved"));
  ASSERT_TRUE(moved);
  EXPECT_EQ(Contents(*moved), "downloaded bytes");

  EXPECT_FALSE(KwOpenHttpFile(server.Url("/missing")));
  EXPECT_FALSE(KwOpenHttpFile(u"http:"));
  EXPECT_FALSE(KwOpenHttpFile(u"/local/path"));
  EXPECT_FALSE(KwOpenFtpFile(server.Url("/body")));
}

TEST(KwUrlFile, UrlsAreFetchedOnlyWhenTheCallerAsksForThem) {
  LocalServer server;
  const KwString url = server.Url("/body");
  // Without the flag the name is a local path, which does not exist.
  EXPECT_FALSE(KwOpenFile(url));
  EXPECT_FALSE(KwOpenFileEx(url, 0));

  std::unique_ptr<CFile> fetched = KwOpenFile(url, kKwOpenAllowUrl);
  ASSERT_TRUE(fetched);
  EXPECT_EQ(Contents(*fetched), "downloaded bytes");

  std::unique_ptr<KwFile> temp = KwOpenFileEx(url, kKwOpenAllowUrl);
  ASSERT_TRUE(temp);
  EXPECT_EQ(temp->GetPosition(), 0u);
  const KwString tempName = temp->GetFilePath();
  EXPECT_EQ(tempName.rfind(KwGetTempFolder(), 0), 0u);
  EXPECT_EQ(Contents(*temp), "downloaded bytes");
  temp.reset();
  EXPECT_FALSE(std::filesystem::exists(KwUtf16ToUtf8(tempName)));
}

TEST(KwUrlFile, LocalNamesOpenWithoutTheNetwork) {
  trh_test::TempDir dir;
  trh_test::WriteFileBytes(dir / "local.txt", "here");
  std::unique_ptr<CFile> file = KwOpenFile(KwUtf8ToUtf16((dir / "local.txt").string()), kKwOpenAllowUrl);
  ASSERT_TRUE(file);
  EXPECT_EQ(Contents(*file), "here");
  EXPECT_FALSE(KwOpenFile(KwUtf8ToUtf16((dir / "none.txt").string()), kKwOpenAllowUrl));
  EXPECT_FALSE(KwOpenFile(u""));
  EXPECT_FALSE(KwOpenLocalFile(KwUtf8ToUtf16(dir.path().string())));
}
