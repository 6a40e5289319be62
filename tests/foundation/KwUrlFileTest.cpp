#include "foundation/KwUrlFile.h"

#include <gtest/gtest.h>

#include <vector>

#include "foundation/KwFile.h"
#include "foundation/KwTempFile.h"
#include "foundation/KwUrlFetchService.h"
#include "platform/KwLastError.h"
#include "platform/Runtime.h"
#include "support/TestSupport.h"

namespace {

// Stands in for the network library: records what it was asked and answers with the URL.
class FakeFetch : public KwUrlFetchService {
 public:
  explicit FakeFetch(std::vector<KwString>& asked) : m_asked(asked) {}
  std::unique_ptr<CFile> Fetch(const KwString& url) override {
    m_asked.push_back(url);
    if (url.find(u"missing") != KwString::npos) {
      KwSetLastError(kKwErrNetwork, u"status 404");
      return nullptr;
    }
    auto body = std::make_unique<CMemFile>();
    const std::string bytes = "body of " + KwUtf16ToUtf8(url);
    body->Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    body->SeekToBegin();
    return body;
  }

 private:
  std::vector<KwString>& m_asked;
};

std::string Contents(CFile& file) {
  std::string bytes(static_cast<size_t>(file.GetLength()), '\0');
  file.SeekToBegin();
  file.Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
  return bytes;
}

}  // namespace

TEST(KwUrlFile, WithoutANetworkServiceAUrlReadFailsAndSaysWhy) {
  Runtime runtime;
  KwClearLastError();
  EXPECT_FALSE(KwOpenHttpFile(u"http://127.0.0.1/x"));
  EXPECT_EQ(KwGetLastError().code, kKwErrNotAvailable);
  EXPECT_FALSE(KwOpenFile(u"ftp://127.0.0.1/x", kKwOpenAllowUrl));
}

TEST(KwUrlFile, UrlsGoToTheRegisteredServiceByScheme) {
  Runtime runtime;
  std::vector<KwString> asked;
  ASSERT_TRUE(KwRegisterUrlFetchService(runtime, std::make_unique<FakeFetch>(asked)));
  EXPECT_FALSE(KwRegisterUrlFetchService(runtime, std::make_unique<FakeFetch>(asked)));

  std::unique_ptr<CFile> body = KwOpenHttpFile(u"HTTPS://h/a");
  ASSERT_TRUE(body);
  EXPECT_EQ(body->GetPosition(), 0u);
  EXPECT_EQ(Contents(*body), "body of HTTPS://h/a");
  EXPECT_TRUE(KwOpenFtpFile(u"ftp://h/b"));
  EXPECT_TRUE(KwOpenUrl(u"ftp://h/c"));
  // Names of the wrong scheme never reach the service.
  EXPECT_FALSE(KwOpenHttpFile(u"http:"));
  EXPECT_FALSE(KwOpenHttpFile(u"/local/path"));
  EXPECT_FALSE(KwOpenFtpFile(u"http://h/d"));
  EXPECT_EQ(asked, (std::vector<KwString>{u"HTTPS://h/a", u"ftp://h/b", u"ftp://h/c"}));

  KwClearLastError();
  EXPECT_FALSE(KwOpenHttpFile(u"http://h/missing"));
  EXPECT_EQ(KwGetLastError().code, kKwErrNetwork);
}

TEST(KwUrlFile, UrlsAreFetchedOnlyWhenTheCallerAsksForThem) {
  Runtime runtime;
  std::vector<KwString> asked;
  KwRegisterUrlFetchService(runtime, std::make_unique<FakeFetch>(asked));
  const KwString url = u"http://h/body";
  // Without the flag the name is a local path, which does not exist.
  EXPECT_FALSE(KwOpenFile(url));
  EXPECT_FALSE(KwOpenFileEx(url, 0));
  EXPECT_TRUE(asked.empty());

  std::unique_ptr<CFile> fetched = KwOpenFile(url, kKwOpenAllowUrl);
  ASSERT_TRUE(fetched);
  EXPECT_EQ(Contents(*fetched), "body of http://h/body");

  std::unique_ptr<KwFile> temp = KwOpenFileEx(url, kKwOpenAllowUrl);
  ASSERT_TRUE(temp);
  EXPECT_EQ(temp->GetPosition(), 0u);
  const KwString tempName = temp->GetFilePath();
  EXPECT_EQ(tempName.rfind(KwGetTempFolder(), 0), 0u);
  EXPECT_EQ(Contents(*temp), "body of http://h/body");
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
