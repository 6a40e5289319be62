#include <sys/stat.h>

#include "NetFixture.h"
#include "foundation/KwCompress.h"
#include "foundation/KwFile.h"
#include "net/KwHttpClient.h"
#include "net/KwHttpRequest.h"
#include "net/KwSectionString.h"
#include "net/KwUserProtect.h"
#include "net/NetConnectParams.h"

namespace {

std::unique_ptr<KwFile> MemFile(const std::string& bytes = {}) {
  auto file = std::make_unique<KwFile>(KwFile::kMemory);
  if (!bytes.empty()) file->Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
  file->SeekToBegin();
  return file;
}


NetConnectParams Sample() {
  NetConnectParams block;
  block.m_refPath = u"/proj/main.vlt";
  block.m_serverName = u"srv";
  block.m_serverNumber = 42;
  block.m_serverUrl = u"https://example.invalid/files/page.aspx";
  block.m_user = u"ユーザー";
  block.m_password = u"s3cret!";
  block.m_comment = u"note";
  block.m_flags = kNetConnectForeground;
  block.m_mode = 2;
  return block;
}

}  // namespace

TEST_F(NetTest, ConnectionBlockRoundTripsWithItsPasswordProtected) {
  NetConnectParams block = Sample();
  auto file = MemFile("prefix");
  file->SeekToEnd();
  block.Write(*file);
  const std::string bytes = FileText(*file);
  const std::string b = bytes.substr(6);
  EXPECT_EQ(b[0], '\x30');  // 304
  EXPECT_EQ(b[1], '\x01');
  EXPECT_EQ(b[16], 42);
  EXPECT_EQ(b[22], 1);  // flag 0x10000
  EXPECT_EQ(b[24], 2);
  // Reference path first, right after the header: "/proj/main.vlt" = 14 characters.
  EXPECT_EQ(b[48], 4 + 28);
  EXPECT_EQ(b[52], 14);
  EXPECT_EQ(b[56], '\x30');
  EXPECT_EQ(b.substr(160, 144), std::string(144, '\0'));
  EXPECT_EQ(b.find(std::string("/\0p\0r\0o\0j", 9)), std::string::npos);  // scrambled
  // Server text is empty: an all-zero entry.
  EXPECT_EQ(b.substr(48 + 32, 16), std::string(16, '\0'));
  EXPECT_EQ(b.find(std::string("s\0""3\0c\0", 6)), std::string::npos);

  struct stat st {};
  ASSERT_EQ(stat((m_dir / "config" / "TrHound2" / "NetKey.bin").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  file->Seek(6, CFile::begin);
  NetConnectParams back;
  ASSERT_TRUE(back.Read(*file, 0));
  EXPECT_EQ(back.m_refPath, block.m_refPath);
  EXPECT_EQ(back.m_serverName, u"srv");
  EXPECT_EQ(back.m_serverText, u"");
  EXPECT_EQ(back.m_serverUrl, block.m_serverUrl);
  EXPECT_EQ(back.m_user, block.m_user);
  EXPECT_EQ(back.m_password, u"s3cret!");
  EXPECT_EQ(back.m_comment, u"note");
  EXPECT_EQ(back.m_serverNumber, 42);
  EXPECT_EQ(back.m_flags, kNetConnectForeground);
  EXPECT_EQ(back.m_mode, 2);
}

TEST_F(NetTest, ConnectionBlockIsABlockRecordWithItsOwnFile) {
  NetConnectParams block = Sample();
  const KwString path = KwUtf8ToUtf16((m_dir / "server.blk").string());
  ASSERT_TRUE(block.SaveBlockFile(path));
  NetConnectParams back;
  ASSERT_TRUE(back.LoadBlockFile(path));
  EXPECT_EQ(back.m_serverUrl, block.m_serverUrl);
  EXPECT_EQ(back.m_password, u"s3cret!");
  NetConnectParams copy;
  ASSERT_TRUE(copy.CopyFrom(block));
  EXPECT_EQ(copy.m_user, block.m_user);
}

TEST_F(NetTest, PasswordThatDoesNotUnprotectReadsAsEmpty) {
  // A stored value in plain text (not a protected form) and one made under another key.
  KwString other;
  ASSERT_FALSE(KwProtectForUser(u"pw").empty());
  const KwString foreign = u"VFJQMQAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=";
  for (const KwString& stored : {KwString(u"plain password"), foreign}) {
    auto file = MemFile();
    uint8_t header[kNetConnectHeaderSize] = {};
    header[0] = 0x30;
    header[1] = 0x01;
    file->Write(header, sizeof(header));
    KwSectionEntry entry;
    WriteSectionStringV6(*file, entry, stored, 0, kKwSectionScrambled);
    file->Seek(48 + 5 * 16, CFile::begin);
    uint8_t raw[16];
    entry.Write(raw);
    file->Write(raw, 16);
    file->SeekToBegin();
    NetConnectParams block;
    ASSERT_TRUE(block.Read(*file, 0));
    EXPECT_EQ(block.m_password, u"");
  }
  EXPECT_FALSE(KwUnprotectForUser(foreign, other));
}

TEST_F(NetTest, ShortOrWrongHeaderLeavesTheBlockAlone) {
  NetConnectParams block = Sample();
  auto shortFile = MemFile(std::string(100, '\0'));
  EXPECT_FALSE(block.Read(*shortFile, 100));
  std::string wrong(400, '\0');
  wrong[0] = 0x31;
  wrong[1] = 0x01;
  auto wrongFile = MemFile(wrong);
  EXPECT_FALSE(block.Read(*wrongFile, 400));
  EXPECT_EQ(block.m_password, u"s3cret!");
  // A count beyond the file is refused, not read.
  std::string huge(kNetConnectHeaderSize + 8, '\0');
  huge[0] = 0x30;
  huge[1] = 0x01;
  huge[48] = 8;
  huge[52] = 1;
  huge[56] = '\x30';
  huge[57] = 1;
  huge[kNetConnectHeaderSize + 3] = 0x03;
  auto hugeFile = MemFile(huge);
  NetConnectParams fresh;
  EXPECT_TRUE(fresh.Read(*hugeFile, huge.size()));
  EXPECT_EQ(fresh.m_refPath, u"");
}

TEST(NetConnectParamsStates, FollowUrlModeAndFlags) {
  struct Case {
    const char16_t* url;
    int32_t mode, flags;
    bool request, requestEx, fileService, foreground, connected, writable;
  };
  const Case cases[] = {
      {u"", 1, 0, false, false, false, false, false, false},
      {u"http://h/x", 0, 0, false, false, true, false, true, false},
      {u"http://h/x", 0, kNetConnectForeground, false, false, true, true, true, true},
      {u"http://h/x", 1, kNetConnectForeground, true, false, false, false, true, false},
      {u"http://h/x", 2, 0, true, true, false, false, true, true},
  };
  for (const Case& c : cases) {
    NetConnectParams b;
    b.m_serverUrl = c.url;
    b.m_mode = c.mode;
    b.m_flags = c.flags;
    SCOPED_TRACE(c.mode);
    EXPECT_EQ(b.IsHttpRequest(), c.request);
    EXPECT_EQ(b.IsHttpRequestEx(), c.requestEx);
    EXPECT_EQ(b.IsFileService(), c.fileService);
    EXPECT_EQ(b.IsForeground(), c.foreground);
    EXPECT_EQ(b.IsConnected(), c.connected);
    EXPECT_EQ(b.IsRemoteWritable(), c.writable);
  }
  EXPECT_EQ(MakeCommandUrl(u"http://h/app/page.aspx"), u"http://h/app/command.ashx");
  EXPECT_EQ(MakeCommandUrl(u"http://h/app/"), u"http://h/app/command.ashx");
  EXPECT_EQ(MakeCommandUrl(u"nohost"), u"nohost");
  EXPECT_EQ(MakeCommandUrl(u"/x"), u"/x");
}

TEST_F(NetTest, ClonesShareTheRequestAndFetchThroughTheirService) {
  int compressed = 0, commands = 0;
  m_server.Post("/svc/page", [&](const httplib::Request& req, httplib::Response& res) {
    if (req.get_param_value("Compress") == "1") ++compressed;
    std::string body = "file-service";
    std::string z(KwCompressBound(body.size()), '\0');
    z.resize(KwCompress(z.data(), body.data(), body.size(), nullptr));
    res.set_content(z, "application/octet-stream");
  });
  m_server.Post("/svc/command.ashx", [&](const httplib::Request&, httplib::Response& res) {
    ++commands;
    res.status = kKwRequestStatusNoData;
  });
  StartServer();
  KwWriteProfileString(kKwHttpClientSection, u"CacheDir", Path("c1").c_str());
  KwWriteProfileString(kKwHttpRequestSection, u"CacheDir", Path("c2").c_str());

  NetConnectParams files;
  files.m_serverUrl = Url("/svc/page");
  files.m_refPath = u"/p/main.vlt";
  auto got = files.GetFile(nullptr, kNetFetchNoCacheRead, nullptr);
  ASSERT_TRUE(got);
  EXPECT_EQ(FileText(*got), "file-service");
  EXPECT_EQ(compressed, 1);

  auto commandBlock = std::make_unique<NetConnectParams>();
  commandBlock->m_serverUrl = Url("/svc/page");
  commandBlock->m_mode = 1;
  EXPECT_FALSE(commandBlock->GetFile(u"a.vlt", 0, nullptr));
  EXPECT_EQ(commandBlock->m_lastError, kNetConnectNoData);
  EXPECT_EQ(commands, 1);
  auto clone = NetConnectParams::Clone(*commandBlock);
  KwHttpRequest* shared = commandBlock->GetRequest();
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(clone->RequestOwners(), 2);
  commandBlock.reset();
  EXPECT_EQ(clone->GetRequest(), shared);
  EXPECT_EQ(clone->RequestOwners(), 1);
}
