#include <chrono>
#include <filesystem>

#include "NetFixture.h"
#include "foundation/KwCompress.h"
#include "foundation/KwCryptEx.h"
#include "foundation/KwFile.h"
#include "net/HttpReader.h"
#include "net/KwHttpTransport.h"
#include "platform/KwLastError.h"

namespace {


// Sends `body` in 64 KiB chunks without a Content-Length.
void ServeChunked(httplib::Response& res, std::string body) {
  auto data = std::make_shared<std::string>(std::move(body));
  res.set_chunked_content_provider("application/octet-stream", [data](size_t offset, httplib::DataSink& sink) {
    if (offset >= data->size()) {
      sink.done();
      return true;
    }
    const size_t n = std::min<size_t>(65536, data->size() - offset);
    sink.write(data->data() + offset, n);
    return true;
  });
}



}  // namespace

TEST_F(NetTest, ClientRequestReadsOnlySuccessfulAnswers) {
  m_server.Post("/ok", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content("type=" + req.get_header_value("Content-Type") + " len=" + req.get_header_value("Content-Length") +
                        " agent=" + req.get_header_value("User-Agent") + " body=" + req.body,
                    "text/plain");
  });
  m_server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
    res.status = 404;
    res.set_content("not here", "text/plain");
  });
  m_server.Get("/get", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content("GET agent=" + std::to_string(req.has_header("User-Agent")), "text/plain");
  });
  StartServer();

  auto out = KwCreateTempFile(KwFile::kTempRemoveOnClose);
  const KwString form = u"a=b";
  int32_t status = 0;
  EXPECT_EQ(HttpPostText(Url("/ok"), &form, u"Agent/1", out.get(), &status, nullptr), 1);
  EXPECT_EQ(status, 200);
  EXPECT_EQ(FileText(*out), "type=application/x-www-form-urlencoded len=3 agent=Agent/1 body=a=b");

  auto missing = KwCreateTempFile(KwFile::kTempRemoveOnClose);
  EXPECT_EQ(HttpPostText(Url("/missing"), nullptr, u"A", missing.get(), &status, nullptr), 0);
  EXPECT_EQ(status, 404);
  EXPECT_EQ(missing->GetLength(), 0u);

  // No form text is a GET; an empty agent sends no agent header.
  auto got = KwCreateTempFile(KwFile::kTempRemoveOnClose);
  EXPECT_EQ(HttpPostText(Url("/get"), nullptr, u"", got.get(), &status, nullptr), 1);
  EXPECT_EQ(FileText(*got), "GET agent=0");

  // Without an output file the status is all there is.
  EXPECT_EQ(HttpPostText(Url("/ok"), &form, u"A", nullptr, &status, nullptr), 0);
  EXPECT_EQ(status, 200);
}

TEST_F(NetTest, OnlyHttpAndHttpsAreServed) {
  auto out = KwCreateTempFile(KwFile::kTempRemoveOnClose);
  int32_t status = -1;
  EXPECT_EQ(HttpPostText(u"ftp://127.0.0.1/x", nullptr, u"A", out.get(), &status, nullptr), 0);
  EXPECT_EQ(status, -1);
  KwHttpImpl impl;
  EXPECT_EQ(impl.DownloadToFile(u"ftp://127.0.0.1/x", Path("x"), 0, nullptr), 0);
  EXPECT_FALSE(impl.FindHttpsHelper());
  EXPECT_EQ(impl.DownloadWithHelper(u"https://127.0.0.1/", Path("x"), 1, nullptr), 0);
  uint32_t install = 7, sp = 7;
  EXPECT_EQ(IsDotNetInstalled(u"v4\\Full", &install, &sp, nullptr), 0);
  EXPECT_EQ(install, 0u);
}

TEST_F(NetTest, AnswerWithoutLengthEndsTheBarAndCountsKilobytes) {
  const std::string body = PatternBytes(1048576 + 5000);
  m_server.Get("/chunked", [&](const httplib::Request&, httplib::Response& res) { ServeChunked(res, body); });
  m_server.Get("/sized", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(body, "application/octet-stream");
  });
  StartServer();

  RecordingProgress progress;
  auto out = KwCreateTempFile(KwFile::kTempRemoveOnClose);
  int32_t status = 0;
  EXPECT_EQ(HttpPostText(Url("/chunked"), nullptr, u"A", out.get(), &status, &progress), 1);
  EXPECT_EQ(FileText(*out), body);
  EXPECT_EQ(progress.ends, 1);
  ASSERT_EQ(progress.texts.size(), 2u);
  EXPECT_EQ(progress.texts[0], u"  1024 KB");

  RecordingProgress sized;
  auto out2 = KwCreateTempFile(KwFile::kTempRemoveOnClose);
  EXPECT_EQ(HttpPostText(Url("/sized"), nullptr, u"A", out2.get(), &status, &sized), 1);
  EXPECT_EQ(sized.ends, 0);
  ASSERT_FALSE(sized.positions.empty());
  EXPECT_EQ(sized.positions.back(), (std::pair<int64_t, int64_t>(body.size(), body.size())));
}

TEST_F(NetTest, CancelThroughPositionFailsButThroughPollKeepsWhatCame) {
  const std::string body = PatternBytes(3 * 1048576);
  m_server.Get("/big", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(body, "application/octet-stream");
  });
  StartServer();
  RecordingProgress stopPos;
  stopPos.stopAtPos = 1;
  auto out = KwCreateTempFile(KwFile::kTempRemoveOnClose);
  KwHttpClientRequest request(u"A");
  request.m_url = Url("/big");
  request.m_output = out.get();
  request.m_progress = &stopPos;
  EXPECT_EQ(request.Post(), 0);
  EXPECT_EQ(request.m_status, 200);

  RecordingProgress poll;
  poll.cancel = 1;
  auto out2 = KwCreateTempFile(KwFile::kTempRemoveOnClose);
  KwHttpClientRequest polled(u"A");
  polled.m_url = Url("/big");
  polled.m_output = out2.get();
  polled.m_progress = &poll;
  EXPECT_EQ(polled.Post(), 1);
  EXPECT_EQ(polled.m_bytesRead, 1048576);
}

TEST_F(NetTest, RedirectsAreFollowed) {
  m_server.Get("/old", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/new"); });
  m_server.Get("/new", [](const httplib::Request&, httplib::Response& res) { res.set_content("moved", "text/plain"); });
  StartServer();
  KwHttpImpl impl;
  int64_t bytes = 0;
  EXPECT_EQ(impl.DownloadToFile(Url("/old"), Path("r.bin"), 0, &bytes), 200);
  EXPECT_EQ(bytes, 5);
  EXPECT_EQ(trh_test::ReadFileBytes(m_dir / "r.bin"), "moved");
}

TEST_F(NetTest, SilentServerTimesOutAndRefusedConnectionIsReported) {
  KwWriteProfileInt(kKwHttpExSection, kKwHttpLowSpeedTimeKey, 1);
  m_server.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
      if (offset == 0) {
        sink.write("x", 1);
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(3000));
      sink.done();
      return true;
    });
  });
  StartServer();
  KwHttpImpl impl;
  EXPECT_EQ(impl.DownloadToFile(Url("/slow"), Path("s.bin"), 0, nullptr), -kKwHttpErrTimeout);

  const int port = m_port;
  StopServer();
  KwHttpClientRequest request(u"A");
  request.m_url = KwUtf8ToUtf16("http://127.0.0.1:" + std::to_string(port) + "/gone");
  EXPECT_EQ(request.Post(), 0);
  EXPECT_EQ(request.m_status, kKwHttpStatusTransportFailed);
  EXPECT_FALSE(request.m_lastError.empty());
  EXPECT_EQ(impl.DownloadToFile(request.m_url, Path("g.bin"), 0, nullptr), -kKwHttpErrCannotConnect);
}

TEST_F(NetTest, HttpsNeverFallsBackToPlainText) {
  m_server.Get("/x", [](const httplib::Request&, httplib::Response& res) { res.set_content("plain", "text/plain"); });
  StartServer();
  // The server speaks no TLS: the handshake fails, with or without the invalid-certificate switch.
  const KwString url = KwUtf8ToUtf16("https://127.0.0.1:" + std::to_string(m_port) + "/x");
  KwHttpImpl impl;
  EXPECT_EQ(impl.DownloadToFile(url, Path("t.bin"), 0, nullptr), -kKwHttpErrSecureChannel);
  KwWriteProfileInt(kKwHttpExSection, u"EnableInvalidCert", 1);
  KwHttpImpl relaxed;
  EXPECT_EQ(relaxed.m_invalidCert, 1);
  EXPECT_EQ(relaxed.DownloadToFile(url, Path("t.bin"), 0, nullptr), -kKwHttpErrSecureChannel);
}

TEST_F(NetTest, ReaderDeciphersAndInflatesWithAndWithoutLength) {
  const std::string plain = PatternBytes(200000);
  const KwString key = u"answer-key";
  struct Case {
    int mode;
    bool compressed;
    bool chunked;
  };
  const Case cases[] = {{0, false, false}, {1, false, false}, {1, false, true}, {2, false, true},
                        {0, true, false},  {0, true, true},   {1, true, false}, {1, true, true}};
  std::string payload;
  bool chunked = false;
  m_server.Post("/data", [&](const httplib::Request& req, httplib::Response& res) {
    EXPECT_EQ(req.get_header_value("accept-charset"), "UTF-8");
    if (chunked) ServeChunked(res, payload);
    else res.set_content(payload, "application/octet-stream");
  });
  StartServer();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << c.compressed << c.chunked);
    std::string wire = c.compressed ? Deflate(plain) : plain;
    if (c.mode) wire = Encipher(wire, key, c.mode);
    payload = wire;
    chunked = c.chunked;
    HttpReader reader(u"Agent", nullptr, nullptr);
    reader.m_url = Url("/data");
    reader.m_params = u"getFileData=1";
    reader.m_keyText = key;
    reader.m_cipherMode = c.mode;
    reader.m_compressed = c.compressed;
    auto out = KwCreateTempFile(KwFile::kTempRemoveOnClose);
    EXPECT_EQ(reader.Request(out.get(), nullptr), 1);
    EXPECT_EQ(reader.m_stage, HttpReader::kFinished);
    EXPECT_EQ(reader.m_bytesRead, static_cast<int32_t>(wire.size()));
    EXPECT_EQ(FileText(*out), plain);
  }
}

TEST_F(NetTest, ReaderFailuresLeaveNoOutput) {
  m_server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
    res.status = 404;
    res.set_content("nope", "text/plain");
  });
  m_server.Get("/broken", [](const httplib::Request&, httplib::Response& res) {
    std::string stream = Deflate(PatternBytes(100000));
    stream.resize(stream.size() / 2);  // cut short: inflation cannot finish
    res.set_content(stream, "application/octet-stream");
  });
  StartServer();
  HttpReader missing(u"", nullptr, nullptr);
  missing.m_url = Url("/missing");
  auto out = KwCreateTempFile(KwFile::kTempRemoveOnClose);
  EXPECT_EQ(missing.Request(out.get(), nullptr), 0);
  EXPECT_EQ(missing.m_status, 404);
  EXPECT_EQ(out->GetLength(), 0u);

  HttpReader broken(u"", nullptr, nullptr);
  broken.m_url = Url("/broken");
  broken.m_compressed = 1;
  auto out2 = KwCreateTempFile(KwFile::kTempRemoveOnClose);
  EXPECT_EQ(broken.Request(out2.get(), nullptr), 0);
  EXPECT_EQ(out2->GetLength(), 0u);

  HttpReader notHttp(u"", nullptr, nullptr);
  notHttp.m_url = u"file:///etc/passwd";
  EXPECT_EQ(notHttp.Request(out2.get(), nullptr), 0);
}

TEST_F(NetTest, CredentialsGoOverPlainHttpOnlyWhenAllowed) {
  m_server.Get("/auth", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content(req.get_header_value("Authorization"), "text/plain");
  });
  StartServer();
  auto fetch = [&] {
    HttpReader reader(u"A", u"user", u"secret");
    reader.m_url = Url("/auth");
    auto out = KwCreateTempFile(KwFile::kTempRemoveOnClose);
    EXPECT_EQ(reader.Request(out.get(), nullptr), 1);
    return FileText(*out);
  };
  EXPECT_EQ(fetch(), "");
  KwWriteProfileInt(kKwHttpExSection, kKwHttpAllowPlainCredentialsKey, 1);
  EXPECT_EQ(fetch(), "Basic dXNlcjpzZWNyZXQ=");
}

namespace {

// A body that never ends: `piece` bytes at a time, `pause` between pieces, until the
// client goes away.
void ServeEndless(httplib::Response& res, size_t piece, std::chrono::milliseconds pause) {
  res.set_chunked_content_provider("application/octet-stream", [piece, pause](size_t, httplib::DataSink& sink) {
    if (!sink.is_writable()) return false;
    const std::string bytes(piece, 'd');
    if (!sink.write(bytes.data(), bytes.size())) return false;
    std::this_thread::sleep_for(pause);
    return true;
  });
}

}  // namespace

TEST_F(NetTest, DownloadsThatDripOrNeverEndStopAtTheLimitsAndLeaveNoFile) {
  m_server.Get("/drip", [](const httplib::Request&, httplib::Response& res) {
    ServeEndless(res, 2, std::chrono::milliseconds(20));
  });
  m_server.Get("/endless", [](const httplib::Request&, httplib::Response& res) {
    ServeEndless(res, 65536, std::chrono::milliseconds(0));
  });
  StartServer();
  KwWriteProfileInt(kKwHttpExSection, kKwHttpTimeLimitKey, 1);
  KwWriteProfileInt(kKwHttpExSection, kKwHttpSizeLimitKey, 1);
  struct Case {
    const char* path;
    int32_t result, reason;
    const char16_t* key;
  } cases[] = {{"/drip", -kKwHttpErrTimeout, kKwErrNetwork, kKwHttpTimeLimitKey},
               {"/endless", -kKwHttpErrInternal, kKwErrTooLarge, kKwHttpSizeLimitKey}};
  for (const Case& c : cases) {
    KwClearLastError();
    KwHttpImpl impl;
    int64_t bytes = -1;
    EXPECT_EQ(impl.DownloadToFile(Url(c.path), Path("tile.bin"), 0, &bytes), c.result) << c.path;
    EXPECT_EQ(KwGetLastError().code, c.reason) << c.path;
    EXPECT_NE(KwGetLastError().message.find(c.key), KwString::npos) << c.path;
    EXPECT_FALSE(std::filesystem::exists(m_dir / "tile.bin")) << c.path;
  }

  // A request the user watches is not cut by the time limit; its cancel still works
  // while nothing fills a piece, and keeps what came as a cancel at a piece does.
  class CancelAfterPolls : public RecordingProgress {
   public:
    int32_t IsCancelled() override { return ++polls > 30 ? 1 : 0; }
    int polls = 0;
  } progress;
  auto out = KwCreateTempFile(KwFile::kTempRemoveOnClose);
  KwHttpClientRequest request(u"A");
  request.m_url = Url("/drip");
  request.m_output = out.get();
  request.m_progress = &progress;
  KwClearLastError();
  EXPECT_EQ(request.Post(), 1);
  EXPECT_GT(progress.polls, 30);
  EXPECT_EQ(KwGetLastError().code, kKwErrNone);
  EXPECT_EQ(request.m_bytesRead, static_cast<int64_t>(out->GetLength()));
}
