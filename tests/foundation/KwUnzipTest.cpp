#include "foundation/KwUnzip.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <filesystem>
#include <set>

#include "ProfileFixture.h"
#include "foundation/KwCodePage.h"
#include "foundation/KwInputLimits.h"
#include "foundation/KwTempFile.h"
#include "platform/KwLastError.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

KwString Name(const fs::path& p) { return KwUtf8ToUtf16(p.string()); }

struct ZipEntry {
  std::string name;  // stored bytes
  std::string data;
  bool utf8 = false;
  bool link = false;
};

// Writes an archive with exactly the stored names and attributes given.
void WriteZip(const fs::path& path, const std::vector<ZipEntry>& entries) {
  zipFile zip = zipOpen64(path.string().c_str(), APPEND_STATUS_CREATE);
  ASSERT_TRUE(zip);
  for (const ZipEntry& e : entries) {
    zip_fileinfo info{};
    uLong madeBy = 0;
    if (e.link) {
      madeBy = 3u << 8;  // Unix
      info.external_fa = static_cast<uLong>(S_IFLNK | 0777) << 16;
    }
    ASSERT_EQ(zipOpenNewFileInZip4_64(zip, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                      Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr,
                                      0, madeBy, e.utf8 ? 0x800 : 0, 0),
              ZIP_OK);
    zipWriteInFileInZip(zip, e.data.data(), static_cast<unsigned>(e.data.size()));
    zipCloseFileInZip(zip);
  }
  zipClose(zip, nullptr);
}

// Writes a one-entry archive whose header declares `declaredSize` for the deflated `data`.
void WriteLyingZip(const fs::path& path, const std::string& name, const std::string& data, uint64_t declaredSize) {
  std::string raw(compressBound(static_cast<uLong>(data.size())) + 16, '\0');
  z_stream z{};
  ASSERT_EQ(deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(raw.data());
  z.avail_out = static_cast<uInt>(raw.size());
  ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  raw.resize(z.total_out);
  deflateEnd(&z);
  zipFile zip = zipOpen64(path.string().c_str(), APPEND_STATUS_CREATE);
  ASSERT_TRUE(zip);
  zip_fileinfo info{};
  ASSERT_EQ(zipOpenNewFileInZip2(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                 Z_DEFAULT_COMPRESSION, 1),
            ZIP_OK);
  zipWriteInFileInZip(zip, raw.data(), static_cast<unsigned>(raw.size()));
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
  zipCloseFileInZipRaw64(zip, declaredSize, crc);
  zipClose(zip, nullptr);
}

// Points the temporary folder at a folder of the test for its lifetime.
class TempFolderScope {
 public:
  explicit TempFolderScope(const fs::path& folder) {
    fs::create_directories(folder);
    KwSetTempFolderForTesting(Name(folder));
  }
  ~TempFolderScope() { KwSetTempFolderForTesting(u""); }
};

std::vector<std::string> Tree(const fs::path& root) {
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root)) out.push_back(fs::relative(e.path(), root).string());
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

TEST(KwUnzip, HostileNamesAndLinksExtractNothingOutsideTheFolder) {
  trh_test::TempDir dir;
  const fs::path inner = dir / "inner";
  TempFolderScope scope(inner);
  const fs::path archive = dir / "hostile.zip";
  WriteZip(archive, {{"../x", "up"},
                     {(dir / "abs" / "x").string(), "absolute"},
                     {"a/../../x", "middle"},
                     {"C:/x", "drive"},
                     {"..\\y", "backslash"},
                     {"link", dir.path().string(), false, true},
                     {"ok.txt", "fine"}});
  KwUnzip unzip;
  ASSERT_EQ(unzip.Open(Name(archive)), 7);
  std::vector<KwString> names;
  unzip.GetEntryNames(names);
  EXPECT_EQ(names[0], u"x");  // presented without the dangerous prefix
  KwString out;
  for (const char16_t* name : {u"x", u"link"}) EXPECT_EQ(unzip.ExtractEntryToTemp(name, out), 0);
  EXPECT_EQ(unzip.ExtractEntry(u"link", Name(inner / "l")), 0);
  std::vector<KwString> paths;
  EXPECT_EQ(unzip.ExtractToTemp(paths, 0), 0);  // the first refused name fails the run
  EXPECT_EQ(unzip.ExtractEntryToTemp(u"ok.txt", out), 1);
  EXPECT_EQ(out, Name(inner / "ok.txt"));

  EXPECT_EQ(Tree(dir.path()), (std::vector<std::string>{"hostile.zip", "inner", "inner/ok.txt"}));
}

TEST(KwUnzip, LinksAreSkippedWhenExtractingEverything) {
  trh_test::TempDir dir;
  const fs::path inner = dir / "inner";
  TempFolderScope scope(inner);
  WriteZip(dir / "l.zip", {{"link", dir.path().string(), false, true}, {"link/evil", "through the link"}});
  KwUnzip unzip;
  ASSERT_EQ(unzip.Open(Name(dir / "l.zip")), 2);
  std::vector<KwString> paths;
  EXPECT_EQ(unzip.ExtractToTemp(paths, 0), 1);
  EXPECT_EQ(paths, std::vector<KwString>{Name(inner / "link/evil")});
  EXPECT_FALSE(fs::is_symlink(inner / "link"));
  EXPECT_FALSE(fs::exists(dir / "evil"));
}

TEST(KwUnzip, NestedPathsAreCreatedAndRemovedWithTheReader) {
  trh_test::TempDir dir;
  const fs::path inner = dir / "inner";
  TempFolderScope scope(inner);
  WriteZip(dir / "n.zip", {{"a/b/c.txt", "deep"}});
  WriteZip(dir / "outer.zip", {{"one.txt", "1"}});
  {
    KwUnzip unzip;
    ASSERT_EQ(unzip.Open(Name(dir / "n.zip")), 1);
    KwString out;
    ASSERT_EQ(unzip.ExtractEntryToTemp(u"A/B/C.TXT", out), 1);
    EXPECT_EQ(out, Name(inner / "a/b/c.txt"));
    EXPECT_EQ(trh_test::ReadFileBytes(inner / "a/b/c.txt"), "deep");
  }
  EXPECT_TRUE(fs::exists(inner));
  EXPECT_TRUE(fs::is_empty(inner));

  // A read-only file in the way is replaced.
  trh_test::WriteFileBytes(inner / "one.txt", "old");
  fs::permissions(inner / "one.txt", fs::perms::owner_read);
  KwUnzip unzip;
  ASSERT_EQ(unzip.Open(Name(dir / "outer.zip")), 1);
  KwString out;
  ASSERT_EQ(unzip.ExtractEntryToTemp(u"one.txt", out), 1);
  EXPECT_EQ(trh_test::ReadFileBytes(inner / "one.txt"), "1");
}

TEST(KwUnzip, NamesDecodeByTheUtf8FlagOrCodePage932) {
  trh_test::TempDir dir;
  WriteZip(dir / "names.zip", {{KwStringToSjis(u"道路.txt"), "sjis"}, {KwUtf16ToUtf8(u"河川.txt"), "utf8", true}});
  KwUnzip unzip;
  std::vector<KwString> names = {u"kept"};
  EXPECT_EQ(unzip.GetEntryNames(names), 0);
  EXPECT_EQ(names, std::vector<KwString>{u"kept"});
  ASSERT_EQ(unzip.Open(Name(dir / "names.zip")), 2);
  EXPECT_EQ(unzip.GetEntryNames(names), 2);
  EXPECT_EQ(names, (std::vector<KwString>{u"kept", u"道路.txt", u"河川.txt"}));
  ASSERT_EQ(unzip.ExtractEntry(u"河川.txt", Name(dir / "out.txt")), 1);
  EXPECT_EQ(trh_test::ReadFileBytes(dir / "out.txt"), "utf8");
}

TEST(KwUnzip, OneEntryArchivesWrittenAndReadBack) {
  trh_test::TempDir dir;
  const std::string body(100000, 'r');
  trh_test::WriteFileBytes(dir / "layer.tmp", body);
  ASSERT_EQ(KwZipFile(Name(dir / "layer.tmp"), Name(dir / "Roads.NAVZZ")), 1);
  EXPECT_FALSE(fs::exists(dir / "layer.tmp"));
  EXPECT_FALSE(fs::exists(dir / "Roads.NAVZZ-"));
  EXPECT_EQ(KwZipEntryName(u"/d/src.bin", u"/d/x.zip"), u"src.bin");

  KwUnzip unzip;
  std::unique_ptr<CFile> mem = unzip.ExtractToMemFile(Name(dir / "Roads.NAVZZ"));
  ASSERT_TRUE(mem);
  std::vector<KwString> names;
  unzip.GetEntryNames(names);
  EXPECT_EQ(names, std::vector<KwString>{u"roads.nav"});
  std::string back(static_cast<size_t>(mem->GetLength()), '\0');
  mem->Read(back.data(), static_cast<uint32_t>(back.size()));
  EXPECT_EQ(back, body);

  WriteZip(dir / "two.zip", {{"a", "1"}, {"b", "2"}});
  KwUnzip two;
  EXPECT_FALSE(two.ExtractToMemFile(Name(dir / "two.zip")));
  EXPECT_FALSE(two.IsOpen());
  EXPECT_EQ(KwZipFile(Name(dir / "missing"), Name(dir / "m.zip")), 0);
  EXPECT_FALSE(fs::exists(dir / "m.zip"));
}

TEST(KwUnzip, DeclaredSizesTheArchiveCannotHoldAreRefused) {
  trh_test::TempDir dir;
  TempFolderScope scope(dir / "temp");
  // A few bytes of data that claim to inflate to 2 GB.
  WriteLyingZip(dir / "liar.zip", "liar.bin", "hello", uint64_t{2} << 30);
  KwClearLastError();
  KwUnzip unzip;
  EXPECT_FALSE(unzip.ExtractToMemFile(Name(dir / "liar.zip")));
  EXPECT_EQ(KwGetLastError().code, kKwErrTooLarge);
  EXPECT_NE(KwGetLastError().message.find(u"liar.bin"), KwString::npos);

  ASSERT_EQ(unzip.Open(Name(dir / "liar.zip")), 1);
  EXPECT_EQ(unzip.ExtractEntry(u"liar.bin", Name(dir / "out.bin")), 0);
  std::vector<KwString> paths;
  EXPECT_EQ(unzip.ExtractToTemp(paths, 0), 0);
  EXPECT_FALSE(fs::exists(dir / "out.bin"));
  EXPECT_TRUE(fs::is_empty(dir / "temp"));
}

TEST(KwUnzip, NestedArchivesEachGetAFolderOfTheirOwn) {
  trh_test::TempDir dir;
  const fs::path temp = dir / "temp";
  TempFolderScope scope(temp);
  WriteZip(dir / "in.zip", {{"a.txt", "inner"}});
  WriteZip(dir / "in2.zip", {{"a.txt", "second"}});
  // "in/" is already used by the outer archive: the nested folder must avoid it too.
  WriteZip(dir / "outer.zip", {{"a.txt", "outer"},
                               {"in.zip", trh_test::ReadFileBytes(dir / "in.zip")},
                               {"sub/in.zip", trh_test::ReadFileBytes(dir / "in2.zip")},
                               {"in/a.txt", "outer folder"}});
  KwUnzip unzip;
  ASSERT_EQ(unzip.Open(Name(dir / "outer.zip")), 4);
  std::vector<KwString> paths;
  ASSERT_EQ(unzip.ExtractToTemp(paths, 1), 1);
  ASSERT_EQ(paths.size(), 6u);
  std::set<KwString> distinct(paths.begin(), paths.end());
  EXPECT_EQ(distinct.size(), paths.size());
  EXPECT_EQ(trh_test::ReadFileBytes(temp / "a.txt"), "outer");
  EXPECT_EQ(trh_test::ReadFileBytes(temp / "in/a.txt"), "outer folder");
  EXPECT_EQ(trh_test::ReadFileBytes(temp / "in-1/a.txt"), "inner");
  EXPECT_EQ(trh_test::ReadFileBytes(temp / "sub/in/a.txt"), "second");
}

class KwUnzipLimits : public ProfileTest {};

TEST_F(KwUnzipLimits, SettingsCapMemoryAndTotalExtraction) {
  UseSettings();
  const fs::path temp = File("temp");
  TempFolderScope scope(temp);
  const std::string zeros(2 << 20, '\0');
  WriteZip(File("big.zip"), {{"big.bin", zeros}});

  // Over the memory cap, the entry still arrives, from a temporary file.
  ASSERT_TRUE(KwWriteProfileInt(kKwLimitsSection, kKwLimitUnzipToMemoryKey, 1));
  {
    KwUnzip unzip;
    std::unique_ptr<CFile> file = unzip.ExtractToMemFile(Name(File("big.zip")));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->GetLength(), zeros.size());
  }

  // Over the total cap, nested extraction stops before writing the entry.
  ASSERT_TRUE(KwWriteProfileInt(kKwLimitsSection, kKwLimitUnzipTotalKey, 1));
  WriteZip(File("outer.zip"), {{"small.txt", "s"}, {"big.zip", trh_test::ReadFileBytes(File("big.zip"))}});
  KwUnzip unzip;
  ASSERT_EQ(unzip.Open(Name(File("outer.zip"))), 2);
  std::vector<KwString> paths;
  KwClearLastError();
  EXPECT_EQ(unzip.ExtractToTemp(paths, 1), 0);
  EXPECT_EQ(KwGetLastError().code, kKwErrTooLarge);
  EXPECT_NE(KwGetLastError().message.find(kKwLimitUnzipTotalKey), KwString::npos);
  EXPECT_FALSE(fs::exists(temp / "big/big.bin"));
}
