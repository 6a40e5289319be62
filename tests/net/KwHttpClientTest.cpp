#include <chrono>
#include <map>

#include "NetFixture.h"
#include "foundation/KwCompress.h"
#include "foundation/KwDirectory.h"
#include "foundation/KwStartup.h"
#include "foundation/KwFile.h"
#include "foundation/KwTempFile.h"
#include "net/KwHttpCache.h"
#include "net/KwHttpClient.h"
#include "platform/KwLastError.h"

namespace {



std::string InfoRecord(int32_t first, uint64_t time) {
  std::string r(12, '\0');
  for (int i = 0; i < 4; ++i) r[i] = static_cast<char>(static_cast<uint32_t>(first) >> (8 * i));
  for (int i = 0; i < 8; ++i) r[4 + i] = static_cast<char>(time >> (8 * i));
  return r;
}

uint32_t U32At(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(s[at + i])) << (8 * i);
  return v;
}

// A file service: answers file information with `infoFirst`/`infoTime`, data compressed
// when asked, and counts what it was asked.
class ClientTest : public NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    m_server.Post("/svc", [this](const httplib::Request& req, httplib::Response& res) {
      bodies.push_back(req.body);
      if (req.has_param("QueryFileInfo")) {
        ++infoCount;
        res.set_content(InfoRecord(infoFirst, infoTime), "application/octet-stream");
        return;
      }
      if (req.has_param("QueryDefaultFile")) {
        res.set_content("data/main.vlt", "text/plain");
        return;
      }
      ++dataCount;
      const std::string body = content + std::to_string(dataCount);
      res.set_content(req.get_param_value("Compress") == "1" ? Deflate(body) : body, "application/octet-stream");
    });
    StartServer();
    KwWriteProfileString(kKwHttpClientSection, u"CacheDir", Path("cache").c_str());
  }
  KwHttpClient& Client() {
    KwHttpClient& client = KwHttpClient::Global();
    client.Init();
    return client;
  }
  std::unique_ptr<KwFile> Fetch(int32_t flags, const KwString& user = u"", int32_t* status = nullptr) {
    return Client().GetFile(Url("/svc"), user, u"", flags, u"a.vlt", u"/proj/main.vlt", u"", nullptr, nullptr, status);
  }

  std::vector<std::string> bodies;
  int infoCount = 0, dataCount = 0;
  int32_t infoFirst = kKwFileInfoShort;
  uint64_t infoTime = 0;
  std::string content = PatternBytes(9000);
};

}  // namespace

TEST(KwHttpEncoding, PercentEncodingKeepsOnlyTheSafeBytes) {
  EXPECT_EQ(*UrlEncodeMbcs("aZ9*-._ &/"), "aZ9*-._%20%26%2F");
  EXPECT_EQ(UrlEncodeMbcs(""), nullptr);
  // A double-byte character is escaped whole, even a trail byte that is a backslash.
  EXPECT_EQ(*UrlEncodeMbcs("\x83\x5C" "a"), "%83%5Ca");
  KwString out;
  UrlEncode(u"ソ x", out);
  EXPECT_EQ(out, u"%83%5C%20x");
  EXPECT_EQ(UrlEncodeUtf8(out, u"é a"), u"%C3%A9%20a");
  char16_t small[4];
  EXPECT_FALSE(UrlEncodeToBuffer(u"& &", small, 4));
  EXPECT_EQ(small[0], 0);
}

TEST_F(ClientTest, QueryItemsComeInTheirOrder) {
  KwHttpClient client;
  EXPECT_EQ(client.BuildQuery(u"", u"", u"", u"d\\a b.vlt", u"r", u"c", 0x21 | kKwFetchCryptEx | kKwFetchForeground),
            u"FilePathFG=d%5Ca%20b.vlt&RefPath=r&Comment=c&Compress=17&CryptEx=1&ForeGround=1");
  EXPECT_EQ(client.BuildQuery(u"", u"", u"", u"p", u"", u"", 0x20), u"FilePath=p&Compress=16");
  const KwString q = client.BuildQuery(u"", u"bob", u"pw", u"", u"", u"", 0x1206);
  EXPECT_EQ(q.rfind(u"User=", 0), 0u);
  EXPECT_NE(q.find(u"&Passwd="), KwString::npos);
  EXPECT_EQ(q.find(u"bob"), KwString::npos);
  EXPECT_NE(q.find(u"QueryFileInfo=1&VLTTYPE=VLT&TT="), KwString::npos);
}

TEST_F(ClientTest, CachePolicyTurnsOffForBadSpansAndTimes) {
  KwHttpClient client;
  client.SetCachePolicy(1, 0, 0);
  EXPECT_EQ(client.m_cacheMode, 0);
  client.SetCachePolicy(1, 3, 7);
  EXPECT_EQ(client.m_cacheMode, 0);
  client.SetCachePolicy(1, 1, 12);
  EXPECT_EQ(client.m_cacheMode, 1);
  EXPECT_DOUBLE_EQ(client.m_expiryDays, 0.5);
  int32_t mode = 0, span = 0, time = 0;
  GetHttpCachePolicy(mode, span, time);
  EXPECT_EQ(span, 1);
  EXPECT_EQ(time, 12);
}

TEST_F(ClientTest, YoungEntryIsServedWithoutAnyRequest) {
  auto first = Fetch(kKwFetchCompress);
  ASSERT_TRUE(first);
  EXPECT_EQ(FileText(*first), content + "1");
  const size_t requests = bodies.size();
  // The path is cached against the reference path's folder.
  KwString entry;
  EXPECT_EQ(Client().FindInCache(Url("/svc"), u"/proj/a.vlt", entry, nullptr), 1);
  auto second = Fetch(kKwFetchCompress);
  ASSERT_TRUE(second);
  EXPECT_EQ(FileText(*second), content + "1");
  EXPECT_EQ(bodies.size(), requests);
  // Another user does not get this user's entry... but an entry without a user is anyone's.
  auto other = Fetch(kKwFetchCompress, u"someone");
  ASSERT_TRUE(other);
  EXPECT_EQ(FileText(*other), content + "1");
}

TEST_F(ClientTest, OlderEntriesAreConfirmedOrReplaced) {
  KwWriteProfileInt(kKwHttpClientSection, u"CacheMode", 0);
  ASSERT_TRUE(Fetch(kKwFetchCompress));
  EXPECT_EQ(dataCount, 1);

  infoTime = 1;  // the service's copy is older than ours
  auto confirmed = Fetch(kKwFetchCompress);
  ASSERT_TRUE(confirmed);
  EXPECT_EQ(FileText(*confirmed), content + "1");
  EXPECT_EQ(infoCount, 1);
  EXPECT_EQ(dataCount, 1);

  infoTime = KwFileTimeNow().Ticks() + 864000000000ull;  // changed on the service
  auto fresh = Fetch(kKwFetchCompress);
  ASSERT_TRUE(fresh);
  EXPECT_EQ(FileText(*fresh), content + "2");
  // The new entry keeps the service's time, so the same answer confirms it next time.
  auto again = Fetch(kKwFetchCompress);
  EXPECT_EQ(FileText(*again), content + "2");

  infoFirst = 85;  // not a file-information record: drop the copy
  auto dropped = Fetch(kKwFetchCompress);
  EXPECT_EQ(FileText(*dropped), content + "3");
  EXPECT_EQ(dataCount, 3);
}

TEST_F(ClientTest, DefaultFileIsAskedForFirst) {
  KwString named;
  auto file = Client().GetFile(Url("/svc"), u"", u"", kKwFetchCompress, u"", u"", u"", nullptr, &named, nullptr);
  ASSERT_TRUE(file);
  EXPECT_EQ(named, u"data/main.vlt");
  ASSERT_GE(bodies.size(), 2u);
  EXPECT_NE(bodies[0].find("QueryDefaultFile=1"), std::string::npos);
  EXPECT_NE(bodies[1].find("FilePath=data%2Fmain.vlt"), std::string::npos);
}

TEST_F(ClientTest, CredentialsAreLeftOutOverPlainHttpUnlessAllowed) {
  auto file = Fetch(kKwFetchNoCacheRead | kKwFetchNoCacheWrite, u"bob");
  ASSERT_TRUE(file);
  EXPECT_EQ(bodies.back().find("User="), std::string::npos);
  KwWriteProfileInt(kKwHttpExSection, kKwHttpAllowPlainCredentialsKey, 1);
  file = Fetch(kKwFetchNoCacheRead | kKwFetchNoCacheWrite, u"bob");
  EXPECT_EQ(bodies.back().rfind("User=", 0), 0u);
}

TEST_F(ClientTest, CancelledInflationFailsAndLeavesNothing) {
  class StopOnInflate : public RecordingProgress {
   public:
    void SetStatusText(const KwString&) override { armed = true; }
    int32_t SetPos(int64_t, int64_t) override { return 0; }
    int32_t IsCancelled() override { return armed ? 1 : 0; }
    bool armed = false;
  } progress;
  content = PatternBytes(400000);
  auto tempCount = [] {
    std::vector<KwFileEntry> entries;
    KwFindFileEntries(KwGetTempFolder() + u"*", entries, false);
    return entries.size();
  };
  const size_t temps = tempCount();
  int32_t status = 0;
  auto file = Client().GetFile(Url("/svc"), u"", u"", kKwFetchCompress, u"a.vlt", u"", u"", &progress, nullptr, &status);
  EXPECT_FALSE(file);
  EXPECT_EQ(status, 200 + kKwStatusInflateFailed);
  EXPECT_EQ(tempCount(), temps);
  KwString entry;
  EXPECT_EQ(Client().FindInCache(Url("/svc"), u"a.vlt", entry, nullptr), 0);

  int32_t failed = 0;
  auto none = Client().GetFile(Url("/nothing"), u"", u"", 0, u"a.vlt", u"", u"", nullptr, nullptr, &failed);
  EXPECT_FALSE(none);
  EXPECT_EQ(failed, 404 + kKwStatusRequestFailed);
}

TEST_F(ClientTest, AnswersPastTheSizeLimitsFailAndLeaveNothingInTheCache) {
  // 3 MiB that deflate to a few KiB, against an inflation limit of 1 MiB; then the same
  // bytes sent plain, against a download limit of 1 MiB.
  content = std::string(3 << 20, 'z');
  KwWriteProfileInt(kKwHttpExSection, kKwHttpInflateLimitKey, 1);
  KwClearLastError();
  int32_t status = 0;
  EXPECT_FALSE(Client().GetFile(Url("/svc"), u"", u"", kKwFetchCompress, u"a.vlt", u"", u"", nullptr, nullptr,
                                &status));
  EXPECT_EQ(status, 200 + kKwStatusInflateFailed);
  EXPECT_EQ(KwGetLastError().code, kKwErrTooLarge);
  EXPECT_NE(KwGetLastError().message.find(kKwHttpInflateLimitKey), KwString::npos);

  KwWriteProfileInt(kKwHttpExSection, kKwHttpSizeLimitKey, 1);
  KwClearLastError();
  EXPECT_FALSE(Client().GetFile(Url("/svc"), u"", u"", 0, u"a.vlt", u"", u"", nullptr, nullptr, &status));
  EXPECT_EQ(KwGetLastError().code, kKwErrTooLarge);
  EXPECT_NE(KwGetLastError().message.find(kKwHttpSizeLimitKey), KwString::npos);
  KwString entry;
  EXPECT_EQ(Client().FindInCache(Url("/svc"), u"a.vlt", entry, nullptr), 0);
}

TEST_F(ClientTest, CacheFileLayoutIsPinned) {
  KwHttpClient& client = Client();
  const std::string body = PatternBytes(5000);
  auto source = KwCreateTempFile(KwFile::kTempRemoveOnClose);
  source->Write(body.data(), static_cast<uint32_t>(body.size()));
  const KwString file = Path("entry.vltcp7");
  ASSERT_EQ(client.WriteCacheFile(file, u"U", u"P", *source, u"bob", u"pw"), 1);
  const std::string bytes = trh_test::ReadFileBytes(m_dir / "entry.vltcp7");
  EXPECT_EQ(U32At(bytes, 0), 656u);
  EXPECT_EQ(U32At(bytes, 16), 5000u);
  EXPECT_EQ(U32At(bytes, 20), 656u);
  EXPECT_EQ(U32At(bytes, 24), 4u);  // "U" and its terminator
  EXPECT_EQ(U32At(bytes, 28), 656u + 5000u);
  EXPECT_EQ(U32At(bytes, 32), 4u);
  EXPECT_EQ(U32At(bytes, 36), 656u + 5004u);
  EXPECT_EQ(U32At(bytes, 40), 8u);
  EXPECT_EQ(U32At(bytes, 48), 2u * 65);  // the digest text, never the password
  EXPECT_EQ(std::string(bytes.data() + 4, 12), std::string(12, '\0'));
  EXPECT_NE(bytes.substr(656, 4096), body.substr(0, 4096));
  EXPECT_EQ(bytes.substr(656 + 4096, 904), body.substr(4096));
  EXPECT_EQ(bytes.find(std::string("p\0w\0", 4)), std::string::npos);

  auto loaded = client.LoadFromCache(file, u"bob", u"pw");
  ASSERT_TRUE(loaded);
  EXPECT_EQ(FileText(*loaded), body);
  EXPECT_FALSE(client.LoadFromCache(file, u"bob", u"other"));
  EXPECT_FALSE(client.LoadFromCache(file, u"eve", u"pw"));

  // A damaged body no longer matches its digest: no entry.
  std::string damaged = bytes;
  damaged[656 + 4500] ^= 1;
  trh_test::WriteFileBytes(m_dir / "entry.vltcp7", damaged);
  EXPECT_FALSE(client.LoadFromCache(file, u"bob", u"pw"));
}

TEST_F(ClientTest, EntriesAreNamedByPathAndNumberedByService) {
  EXPECT_EQ(KwHttpCacheStem(u"/c/", u"C:\\a.b\\c\\d.vlt", true), u"/c/Ya_bYcY-d-vlt");
  EXPECT_EQ(KwHttpCacheStem(u"/c/", u"C:\\a.b\\c\\d.vlt", false), u"/c/d-vlt");
  KwHttpClient& client = Client();
  auto source = KwCreateTempFile(KwFile::kTempRemoveOnClose);
  source->Write("abc", 3);
  KwString one, two;
  ASSERT_EQ(client.AddToCache(u"http://one/", u"/p/d.vlt", *source, nullptr, u"", u"", &one), 1);
  ASSERT_EQ(client.AddToCache(u"http://two/", u"/p/d.vlt", *source, nullptr, u"", u"", &two), 1);
  EXPECT_EQ(one, client.m_cacheFolder + u"d-vlt1.vltcp7");
  EXPECT_EQ(two, client.m_cacheFolder + u"d-vlt2.vltcp7");
  EXPECT_EQ(client.RemoveFromCache(u"http://one/", u"/p/d.vlt"), 1);
  EXPECT_EQ(client.RemoveFromCache(u"http://one/", u"/p/d.vlt"), 0);
}

TEST_F(ClientTest, TrimmingDropsOldestCacheFilesOnly) {
  const KwString folder = Path("trim/");
  KwCreateDirectories(folder);
  struct File {
    const char* name;
    size_t kb;
    uint64_t access;
  };
  const File files[] = {{"a1.vltcp7", 600, 1000}, {"b1.vltcp7", 300, 2000}, {"c1.vltcp7", 400, 3000},
                        {"notes.txt", 900, 10}};
  for (const File& f : files) {
    trh_test::WriteFileBytes(m_dir / "trim" / f.name, std::string(f.kb * 1024, 'x'));
    const FILETIME access = FILETIME::FromTicks(KwFileTimeNow().Ticks() - 864000000000ull + f.access * 10000000ull);
    KwSetFileTime(folder + KwUtf8ToUtf16(f.name), nullptr, &access, nullptr);
  }
  int32_t count = 0;
  EXPECT_EQ(KwHttpCacheScan(folder, &count), 1300u);
  EXPECT_EQ(count, 3);
  uint32_t total = 1300;
  KwHttpCacheTrim(folder, 1000, total);
  EXPECT_EQ(total, 700u);
  EXPECT_FALSE(KwFileExists(folder + u"a1.vltcp7"));
  EXPECT_TRUE(KwFileExists(folder + u"b1.vltcp7"));
  EXPECT_TRUE(KwFileExists(folder + u"notes.txt"));
}

TEST(KwNetStartupSlot, RegistersTheOneClientWithItsDefaultAgent) {
  Runtime runtime;
  KwStartupSlots slots;
  slots.httpClient = KwNetStartup;
  KwFoundationStartup(runtime, slots);
  KwHttpClient* client = runtime.Find<KwHttpClient>();
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(&KwHttpClient::Global(), client);
  EXPECT_EQ(client->m_userAgent, u"VT-Veltras/VLT7");
  EXPECT_FALSE(client->IsInitialised());
  EXPECT_FALSE(client->GetFile(u"http://127.0.0.1:1/", u"", u"", 0, u"a", u"", u"", nullptr, nullptr, nullptr));
}
