#include "NetFixture.h"
#include "foundation/KwCompress.h"
#include "foundation/KwCryptEx.h"
#include "foundation/KwDirectory.h"
#include "foundation/KwFile.h"
#include "net/KwHttpCache.h"
#include "net/KwHttpClient.h"
#include "net/KwHttpRequest.h"

namespace {


std::string Wire(const std::string& plain, const KwString& key, int mode, bool compress) {
  const std::string data = compress ? Deflate(plain) : plain;
  return mode == 0 ? data : Encipher(data, key, mode);
}

// A command service: file information as XML, data enciphered and compressed as asked,
// locks granted unless refused.
class RequestTest : public NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    KwWriteProfileString(kKwHttpRequestSection, u"CacheDir", Path("rcache").c_str());
    KwWriteProfileInt(kKwHttpRequestSection, u"CacheMode", 0);
    m_server.Post("/svc/command.ashx", [this](const httplib::Request& req, httplib::Response& res) {
      params.push_back(req.body);
      if (req.has_param("getFileInfo")) {
        ++infoCount;
        if (infoStatus != 200) {
          res.status = infoStatus;
          return;
        }
        res.set_content(infoXml.empty() ? "<File FileTime=\"" + std::to_string(infoTime) + "\" FileSize=\"9\"/>"
                                        : infoXml,
                        "text/xml");
      } else if (req.has_param("lockFile")) {
        res.status = lockStatus;
      } else {
        ++dataCount;
        if (dataStatus != 200) {
          res.status = dataStatus;
          return;
        }
        res.set_content(Wire(content + std::to_string(dataCount), u"answer", std::stoi(req.get_param_value("crypt")),
                             req.get_param_value("compress") == "1"),
                        "application/octet-stream");
      }
    });
    StartServer();
    request = std::make_unique<KwHttpRequest>();
    request->m_answerKey = u"answer";
    request->m_userText = u"user";
    request->m_identity = u"me";
  }
  std::unique_ptr<KwFile> Fetch(int32_t mode = 1, int32_t foreground = 0, int32_t* status = nullptr) {
    return request->GetFile(Url("/svc/command.ashx"), u"a.vlt", u"/p/main.vlt", mode, 1, foreground, nullptr, status);
  }

  std::unique_ptr<KwHttpRequest> request;
  std::vector<std::string> params;
  int infoCount = 0, dataCount = 0;
  int infoStatus = 200, lockStatus = 200, dataStatus = 200;
  uint64_t infoTime = 5;
  std::string infoXml;
  std::string content = PatternBytes(70000);
};

}  // namespace

TEST_F(RequestTest, CachedCopyIsConfirmedByTheServiceTime) {
  auto first = Fetch();
  ASSERT_TRUE(first);
  EXPECT_EQ(FileText(*first), content + "1");
  EXPECT_NE(params[0].find("getFileData=1&sid=&file=a.vlt&ref=%2Fp%2Fmain.vlt&crypt=1&compress=1&foreground=0"),
            std::string::npos);

  infoTime = 5;  // older than the stored copy
  EXPECT_EQ(FileText(*Fetch()), content + "1");
  EXPECT_EQ(dataCount, 1);

  infoTime = KwFileTimeNow().Ticks() + 1000000000ull;  // changed: fetched again, time kept
  EXPECT_EQ(FileText(*Fetch()), content + "2");
  EXPECT_EQ(FileText(*Fetch()), content + "2");  // the same time confirms
  EXPECT_EQ(dataCount, 2);
  ++infoTime;  // one unit later
  EXPECT_EQ(FileText(*Fetch()), content + "3");

  infoXml = "<Other/>";  // valid, no File element: time 0 serves the copy
  EXPECT_EQ(FileText(*Fetch()), content + "3");
  infoXml = "not xml <<";
  EXPECT_EQ(FileText(*Fetch()), content + "4");
}

TEST_F(RequestTest, YoungEntriesNeedNoRequestOldOnesAreConfirmed) {
  KwWriteProfileInt(kKwHttpRequestSection, u"CacheMode", 1);
  KwWriteProfileInt(kKwHttpRequestSection, u"CacheSpan", 2);
  KwWriteProfileInt(kKwHttpRequestSection, u"CacheTime", 10);
  KwRequestCacheState() = KwHttpRequestCacheState();  // the settings are read once per process
  request = std::make_unique<KwHttpRequest>();
  request->m_answerKey = u"answer";
  ASSERT_TRUE(Fetch());
  const size_t asked = params.size();
  EXPECT_EQ(FileText(*Fetch()), content + "1");
  EXPECT_EQ(params.size(), asked);
  // For writing the age shortcut is never taken: the copy is confirmed and locked.
  EXPECT_EQ(FileText(*Fetch(1, 1)), content + "1");
  EXPECT_EQ(infoCount, 1);
  EXPECT_NE(params.back().find("lockFile=1"), std::string::npos);

  // Aged past the span: the service is asked about it.
  KwString entry;
  ASSERT_EQ(request->FindCacheEntry(Url("/svc/command.ashx"), u"/p/a.vlt", entry, nullptr), 1);
  const FILETIME old = FILETIME::FromTicks(KwFileTimeNow().Ticks() - 864000000000ull);
  KwSetFileTime(entry, nullptr, nullptr, &old);
  EXPECT_EQ(FileText(*Fetch()), content + "1");
  EXPECT_EQ(infoCount, 2);
  EXPECT_EQ(dataCount, 1);
}

TEST_F(RequestTest, StatusesOfTheService) {
  ASSERT_TRUE(Fetch());
  infoStatus = kKwRequestStatusNoData;
  int32_t status = 0;
  EXPECT_FALSE(Fetch(1, 0, &status));
  EXPECT_EQ(status, kKwRequestStatusNoData);
  KwString entry;
  EXPECT_EQ(request->FindCacheEntry(Url("/svc/command.ashx"), u"/p/a.vlt", entry, nullptr), 0);

  dataStatus = kKwRequestStatusNoData;
  status = 0;
  EXPECT_FALSE(Fetch(1, 0, &status));
  EXPECT_EQ(status, kKwRequestStatusNoData);

  dataStatus = 200;
  lockStatus = 403;
  status = 0;
  EXPECT_FALSE(Fetch(1, 1, &status));
  EXPECT_EQ(status, kKwRequestStatusLockFailed);
}

TEST_F(RequestTest, NoCryptForcesPlainAnswersAndEntries) {
  KwWriteProfileInt(kKwHttpRequestSection, u"NoCrypt", 1);
  auto file = Fetch(1);
  ASSERT_TRUE(file);
  EXPECT_EQ(FileText(*file), content + "1");
  EXPECT_NE(params.back().find("crypt=0"), std::string::npos);
  KwString entry;
  ASSERT_EQ(request->FindCacheEntry(Url("/svc/command.ashx"), u"/p/a.vlt", entry, nullptr), 1);
  EXPECT_TRUE(request->ReadCacheEntry(entry, 0));
  // An entry read under another mode is a miss, never wrong bytes.
  EXPECT_FALSE(request->ReadCacheEntry(entry, 1));
}

TEST_F(RequestTest, EntriesBelongToTheirUserAndIdentity) {
  ASSERT_TRUE(Fetch());
  KwString entry;
  ASSERT_EQ(request->FindCacheEntry(Url("/svc/command.ashx"), u"/p/a.vlt", entry, nullptr), 1);
  EXPECT_TRUE(request->ReadCacheEntry(entry, 1));
  KwHttpRequest other;
  other.m_userText = u"user";
  other.m_identity = u"someone else";
  EXPECT_FALSE(other.ReadCacheEntry(entry, 1));
}

TEST_F(RequestTest, CacheFileLayoutIsPinned) {
  auto source = KwCreateTempFile(KwFile::kTempRemoveOnClose);
  EXPECT_EQ(request->__WriteCache(Path("e.vltcp7"), u"U", u"P", 1, *source, 2), 0);  // nothing for 0 bytes
  source->Write("hello", 5);
  ASSERT_EQ(request->__WriteCache(Path("e.vltcp7"), u"U", u"P", 1, *source, 2), 1);
  const std::string b = trh_test::ReadFileBytes(m_dir / "e.vltcp7");
  auto u32 = [&](size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(b[at + i])) << (8 * i);
    return v;
  };
  EXPECT_EQ(u32(0), 160u);
  EXPECT_EQ(u32(4), 0x03B59CF7u);
  EXPECT_EQ(u32(8), 10201987u);
  EXPECT_EQ(u32(12), 1u);
  EXPECT_EQ(u32(16), 5u);
  EXPECT_EQ(u32(24), 160u);
  EXPECT_EQ(u32(32), 4u);
  EXPECT_EQ(u32(40), 165u);
  EXPECT_EQ(u32(64), 10u);  // "user" and its terminator
  EXPECT_EQ(u32(80), 6u);   // "me", enciphered
  EXPECT_NE(b.substr(160, 5), "hello");
  EXPECT_EQ(b.substr(165, 4), std::string("U\0\0\0", 4));
  KwString url, path, user, identity;
  int32_t fg = 0;
  auto target = KwCreateTempFile(KwFile::kTempRemoveOnClose);
  EXPECT_EQ(request->ReadCache(Path("e.vltcp7"), &url, &path, &user, &identity, &fg, target.get(), 2), 5u);
  EXPECT_EQ(FileText(*target), "hello");
  EXPECT_EQ(identity, u"me");
  EXPECT_EQ(user, u"user");
}

TEST_F(RequestTest, PathsGoAsUtf8Escapes) {
  request->GetFile(Url("/svc/command.ashx"), u"デ a.vlt", u"", 0, 0, 0, nullptr, nullptr);
  ASSERT_FALSE(params.empty());
  EXPECT_NE(params.back().find("file=%E3%83%87%20a.vlt&ref=&crypt=0"), std::string::npos);
}

TEST(KwHttpFileInfo, FileElementMustBeTheDocumentElement) {
  KwHttpFileInfo info;
  const std::string ok = "<file FileTime=\"132000000000000000\" FileSize=\"12\"/>";
  EXPECT_TRUE(KwHttpRequest::ParseFileInfo(info, reinterpret_cast<const uint8_t*>(ok.data()), ok.size()));
  EXPECT_EQ(info.time, 132000000000000000ull);
  EXPECT_EQ(info.size, 12);
  const std::string nested = "<a><File FileTime=\"7\"/></a>";
  EXPECT_TRUE(KwHttpRequest::ParseFileInfo(info, reinterpret_cast<const uint8_t*>(nested.data()), nested.size()));
  EXPECT_EQ(info.time, 0u);
}
