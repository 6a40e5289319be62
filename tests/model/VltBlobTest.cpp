// Media blobs: packing, listing and extracting files, sounds and camera images, and
// hostile blobs that must not write outside the target folder.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include "foundation/KwCompress.h"
#include "model/db/VltBlob.h"
#include "model/db/VltCellText.h"
#include "tests/model/VltDbTestUtil.h"

using namespace db_test;
namespace fs = std::filesystem;

namespace {

void WriteFile(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
KwString U16(const fs::path& p) { return KwUtf8ToUtf16(p.string()); }

// A blob of packed files built by hand: each file's stored name, deflated content, and
// the content entry's words as given.
struct HandFile {
  KwString name;
  std::string content;
  int32_t lengthWord = -1;  // -1: the content's length
  int64_t offsetShift = 0;
};
std::vector<uint8_t> HandBlob(const std::vector<HandFile>& files) {
  const size_t n = files.size();
  std::vector<uint8_t> b(32 + n * 32, 0);
  VltPutU32(b.data(), 0, VltBlob::kMagic);
  VltPutU32(b.data(), 4, 1);
  VltPutU32(b.data(), 12, uint32_t(n));
  for (size_t i = 0; i < n; ++i) {
    const size_t e = 32 + i * 32;
    const size_t nameAt = b.size();
    b.resize(nameAt + 4 + files[i].name.size() * 2);
    VltPutI32(b.data(), uint32_t(nameAt), int32_t(files[i].name.size()));
    std::memcpy(b.data() + nameAt + 4, files[i].name.data(), files[i].name.size() * 2);
    VltPutI32(b.data(), uint32_t(e), int32_t(files[i].name.size()));
    VltPutI32(b.data(), uint32_t(e + 4), int32_t(4 + files[i].name.size() * 2));
    VltPutU32(b.data(), uint32_t(e + 8), uint32_t(nameAt));
    std::vector<uint8_t> z(KwCompressBound(files[i].content.size()) + 16);
    const uint64_t zn = KwCompress(z.data(), files[i].content.data(), files[i].content.size(), nullptr);
    const size_t at = b.size();
    b.insert(b.end(), z.begin(), z.begin() + ptrdiff_t(zn));
    VltPutI32(b.data(), uint32_t(e + 16), int32_t(zn));
    VltPutI32(b.data(), uint32_t(e + 20),
              files[i].lengthWord >= 0 ? files[i].lengthWord : int32_t(files[i].content.size()));
    VltPutU32(b.data(), uint32_t(e + 24), uint32_t(int64_t(at) + files[i].offsetShift));
  }
  VltPutU32(b.data(), 8, uint32_t(b.size()));
  b.resize(b.size() + 12, 0);
  return b;
}

}  // namespace

TEST_F(DbTest, HeadOnlyBlobIsValidWithEmptyPayload) {
  uint8_t head[12] = {};
  VltPutU32(head, 0, VltBlob::kMagic);
  VltPutU32(head, 4, 31);
  VltBlob blob = VltBlob::View(head, sizeof head);
  EXPECT_TRUE(blob.IsValid());
  EXPECT_EQ(blob.GetSize(), 12u);
  uint32_t size = 1;
  blob.GetPayload(&size);
  EXPECT_EQ(size, 0u);
  VltPutU32(head, 8, 1);  // claims a byte it does not have
  EXPECT_FALSE(VltBlob::View(head, sizeof head).IsValid());
}

TEST_F(DbTest, PackListAndExtractGiveIdenticalBytes) {
  const fs::path in = dir / "in";
  const fs::path out = dir / "out";
  fs::create_directories(in);
  fs::create_directories(out);
  std::string big(100000, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = char(i * 7 % 251);
  WriteFile(in / "a.bin", big);
  WriteFile(in / "empty.txt", "");
  auto blob = VltBlob::PackFiles({U16(in / "a.bin"), U16(in / "missing.bin"), U16(in / "empty.txt")});
  ASSERT_TRUE(blob);
  EXPECT_EQ(blob->GetType(), 1u);
  std::vector<KwString> names;
  std::vector<VltBlobEntry> entries;
  ASSERT_EQ(blob->ListFiles(names, entries), 1);  // the missing and the empty file are not listed
  EXPECT_EQ(names[0], U16(in / "a.bin"));
  EXPECT_EQ(entries[0].Length, 100000);
  std::vector<KwString> written;
  ASSERT_EQ(blob->ExtractFiles(U16(out), written, 0), 1);
  EXPECT_EQ(ReadAll(out / "a.bin"), big);
  // A second extraction never replaces the first file.
  WriteFile(out / "a.bin", "user's own");
  written.clear();
  ASSERT_EQ(blob->ExtractFiles(U16(out), written, 0), 1);
  EXPECT_EQ(written[0], U16(out / "a-1.bin"));
  EXPECT_EQ(ReadAll(out / "a.bin"), "user's own");
  EXPECT_EQ(ReadAll(out / "a-1.bin"), big);
  // The blob stored in a cell reads back the same.
  auto db = MakeDb({{u"B", 30}});
  db->AddRecords(1, -1);
  ASSERT_EQ(db->SetBlobObject(0, 1, blob.get(), 0), 1);
  uint32_t length = 0;
  const void* cell = db->GetField(0)->GetCell(1, &length);
  EXPECT_EQ(length, blob->GetSize());
  names.clear();
  EXPECT_EQ(VltBlob::ListFilesIfPacked(VltBlob::View(cell, length), names, entries), 1);
}

TEST_F(DbTest, HostileBlobsExtractNothingOutsideTheFolder) {
  const fs::path out = dir / "out";
  fs::create_directories(out);
  const std::vector<HandFile> files = {{u"../escape.txt", "x"},
                                       {u"..\\..\\win.txt", "w"},
                                       {u"/etc/abs.txt", "a"},
                                       {u"CON", "c"},
                                       {u"com1.txt", "c"},
                                       {u"C:stream", "s"},
                                       {u"..", "d"},
                                       {u"short.txt", "abcdef", 3},
                                       {u"long.txt", "abc", 10},
                                       {u"outside.txt", "o", -1, 1 << 20},
                                       {u"ok.txt", "fine"}};
  const std::vector<uint8_t> bytes = HandBlob(files);
  VltBlob blob = VltBlob::View(bytes.data(), bytes.size());
  std::vector<KwString> written;
  blob.ExtractFiles(U16(out), written, 0);
  std::set<std::string> made;
  for (const auto& e : fs::recursive_directory_iterator(dir.path()))
    if (e.path().filename() != "App.ini") made.insert(e.path().lexically_relative(dir.path()).string());
  // Separators are cut off (the last part is the name); device names, colons, wrong
  // lengths and entries outside the blob give no file.
  EXPECT_EQ(made, (std::set<std::string>{"out", "out/escape.txt", "out/win.txt", "out/abs.txt", "out/ok.txt"}));
  EXPECT_EQ(written.size(), 4u);
  EXPECT_EQ(ReadAll(out / "ok.txt"), "fine");
}

TEST_F(DbTest, BlobWithTruncatedTableOrWrongTypeExtractsNothing) {
  std::vector<uint8_t> bytes = HandBlob({{u"a.txt", "a"}});
  VltPutU32(bytes.data(), 12, 1000);  // more entries than the blob holds
  std::vector<KwString> names;
  std::vector<VltBlobEntry> entries;
  EXPECT_EQ(VltBlob::View(bytes.data(), bytes.size()).ListFiles(names, entries), 0);
  EXPECT_EQ(VltBlob::View(bytes.data(), bytes.size()).ExtractFiles(U16(dir.path()), names, 0), 0);
  bytes = HandBlob({{u"a.txt", "a"}});
  VltPutU32(bytes.data(), 4, 5);
  EXPECT_EQ(VltBlob::View(bytes.data(), bytes.size()).ExtractFiles(U16(dir.path()), names, 0), 0);
}

TEST_F(DbTest, SoundAndCameraBlobs) {
  const std::string wav = "RIFF....WAVEfmt ";
  std::vector<uint8_t> z(KwCompressBound(wav.size()) + 16);
  const uint64_t zn = KwCompress(z.data(), wav.data(), wav.size(), nullptr);
  auto media = [&](uint32_t type, uint32_t header) {
    std::vector<uint8_t> b(32 + header + 16, 0);
    VltPutU32(b.data(), 0, VltBlob::kMagic);
    VltPutU32(b.data(), 4, type);
    VltPutU32(b.data(), 12, 1);
    VltPutU32(b.data(), 32, header);
    const uint16_t st[] = {2024, 5, 0, 6, 7, 8, 9, 0};
    std::memcpy(b.data() + 40, st, 16);
    VltPutI32(b.data(), 32 + header, int32_t(zn));
    VltPutU32(b.data(), 32 + header + 8, uint32_t(b.size()));
    b.insert(b.end(), z.begin(), z.begin() + ptrdiff_t(zn));
    VltPutU32(b.data(), 8, uint32_t(b.size() - 12));
    return b;
  };
  std::vector<uint8_t> sound = media(6, 88);
  VltPutI32(sound.data(), 36, 12);
  VltPutI32(sound.data(), 56, 1);
  std::vector<KwString> names;
  EXPECT_EQ(VltBlob::View(sound.data(), sound.size()).ExtractFiles(U16(dir.path()), names, 0), 1);
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0], U16(dir / "vlt20240506-070809-012.wav"));
  EXPECT_EQ(ReadAll(dir / "vlt20240506-070809-012.wav"), wav);
  names.clear();
  EXPECT_EQ(VltBlob::View(sound.data(), sound.size()).ExtractFiles(U16(dir.path()), names, 1), 1);
  EXPECT_TRUE(names.empty());
  VltPutI32(sound.data(), 36, 0);
  EXPECT_EQ(VltBlob::View(sound.data(), sound.size()).ExtractFiles(U16(dir.path()), names, 1), 0);

  std::vector<uint8_t> camera = media(7, 128);
  EXPECT_EQ(VltBlob::View(camera.data(), camera.size()).ExtractFiles(U16(dir.path()), names, 1), 0);  // no 40
  VltPutU32(camera.data(), 56, 40);
  EXPECT_EQ(VltBlob::View(camera.data(), camera.size()).ExtractFiles(U16(dir.path()), names, 1), 1);
  KwString name;
  SYSTEMTIME time;
  ASSERT_EQ(
      VltBlob::CameraJpegToFileIf(VltBlob::View(camera.data(), camera.size()), name, time, nullptr, 0, U16(dir.path())),
      1);
  EXPECT_EQ(name, U16(dir / "vlt20240506-070809.jpg"));
  EXPECT_EQ(time.wYear, 2024);
}
