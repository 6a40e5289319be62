// The blocking HTTP reads of the background drawers against the loopback tile server.
#include "platform/CFile.h"
#include "render/background/tiles/TileHttpRead.h"
#include "tests/render/TileTestSupport.h"

namespace {

using trh_test::LoopbackTileServer;

class TileHttpReadTest : public TileWebTest {
 protected:
  static std::vector<uint8_t> Bytes(CMemFile& file) {
    std::vector<uint8_t> out(size_t(file.GetLength()));
    file.SeekToBegin();
    if (!out.empty()) file.Read(out.data(), uint32_t(out.size()));
    return out;
  }
};

TEST_F(TileHttpReadTest, ReadsTheBodyOfA200OnlyAndReportsEveryOtherStatus) {
  std::filesystem::create_directories(File("fixtures"));
  std::string big(3 * 1048576 + 17, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = char(i * 7 + (i >> 12));
  WriteText(File("fixtures/big.bin"), big);
  WriteText(File("fixtures/empty.bin"), "");
  LoopbackTileServer::Options options;
  options.fixtures = File("fixtures");
  LoopbackTileServer server(options);
  server.Script("/files/gone.bin", {LoopbackTileServer::Fault::NotFound});
  struct Case {
    std::string url;
    int status;
    std::string body;
  } cases[] = {
      {"ftp://127.0.0.1/a.png", 0, ""},
      {File("fixtures/big.bin").string(), 0, ""},
      {server.Url("/files/empty.bin"), 200, ""},
      {server.Url("/files/gone.bin"), 404, ""},
      {server.Url("/files/big.bin"), 200, big},
      {"http://127.0.0.1:1/refused.png", kHttpReadFailed, ""},
  };
  for (const Case& c : cases) {
    CMemFile file;
    uint64_t bytes = 99;
    EXPECT_EQ(_HttpRead(U(c.url), file, &bytes), c.status) << c.url;
    const std::vector<uint8_t> got = Bytes(file);
    EXPECT_EQ(std::string(got.begin(), got.end()), c.body) << c.url;
    EXPECT_EQ(bytes, c.status == 200 ? c.body.size() : 0u) << c.url;
  }
}

TEST_F(TileHttpReadTest, TheMemoryReadSendsNoEmptyCredentialsAndKeepsItsErrorTextOnAServerError) {
  LoopbackTileServer server;
  server.Script("/xyz/e/1/1/1.png", {LoopbackTileServer::Fault::ServerError});
  CMemFile out;
  KwString error = u"untouched";
  EXPECT_EQ(_HttpReadEx(U(server.Url("/xyz/a/1/2/3.txt")), out, error, 0, u"", u""), 1);
  const std::vector<uint8_t> body = Bytes(out);
  EXPECT_EQ(std::string(body.begin(), body.end()), "1,2,3\n");
  ASSERT_EQ(server.Log().size(), 1u);
  EXPECT_EQ(server.Log()[0].authorization, "");
  CMemFile failed;
  EXPECT_EQ(_HttpReadEx(U(server.Url("/xyz/e/1/1/1.png")), failed, error, 0, u"", u""), 0);
  EXPECT_EQ(error, u"untouched");
  EXPECT_EQ(failed.GetLength(), 0u);
  EXPECT_EQ(_HttpReadEx(u"http://127.0.0.1:1/x", failed, error, 0, u"", u""), 0);
  EXPECT_NE(error, u"untouched");
}

}  // namespace
