#include "foundation/KwFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <numeric>
#include <sys/stat.h>
#include <unistd.h>

#include "KwProgressDouble.h"
#include "foundation/KwTempFile.h"
#include "support/TestSupport.h"

namespace {

KwString Name(const std::filesystem::path& p) { return KwUtf8ToUtf16(p.string()); }

std::string Pattern(size_t n) {
  std::string bytes(n, '\0');
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return bytes;
}

// A file whose device accepts nothing: every system write transfers 0 bytes.
class ZeroWriteFile : public KwFile {
 public:
  using KwFile::KwFile;

 protected:
  ssize_t SystemWrite(const void*, size_t, int64_t) override { return 0; }
};

}  // namespace

TEST(KwFile, BufferedSmallWritesLandInOrderAndCountBeforeClose) {
  trh_test::TempDir dir;
  const std::string expected = Pattern(200000);
  {
    std::unique_ptr<KwFile> file = KwCreateFile(Name(dir / "a.bin"));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->GetType(), KwFile::kBuffered);
    for (size_t at = 0; at < expected.size(); at += 13) {
      const size_t n = std::min<size_t>(13, expected.size() - at);
      file->Write(expected.data() + at, static_cast<uint32_t>(n));
      if (at == 13 * 100) {
        EXPECT_EQ(file->GetLength(), 13u * 101);
      }
    }
    EXPECT_EQ(file->GetLength(), expected.size());
    EXPECT_EQ(file->GetPosition(), expected.size());
    file->Close();
  }
  EXPECT_EQ(trh_test::ReadFileBytes(dir / "a.bin"), expected);
}

TEST(KwFile, BufferedPositionsCountTheReadAhead) {
  trh_test::TempDir dir;
  const std::string bytes = Pattern(100000);
  trh_test::WriteFileBytes(dir / "r.bin", bytes);
  std::unique_ptr<KwFile> file = KwOpenFileEx(Name(dir / "r.bin"), KwFile::kBuffered);
  ASSERT_TRUE(file);
  char buf[10];
  ASSERT_EQ(file->Read(buf, 10), 10u);
  EXPECT_EQ(file->GetPosition(), 10u);
  EXPECT_EQ(::lseek(file->GetHandle(), 0, SEEK_CUR), 0x10000);
  EXPECT_EQ(file->Seek(0, CFile::current), 10);
  EXPECT_EQ(file->GetPosition(), 10u);
  EXPECT_EQ(file->Seek(5, CFile::current), 15);
  ASSERT_EQ(file->Read(buf, 1), 1u);
  EXPECT_EQ(buf[0], bytes[15]);
  // A read across the end of the first block continues seamlessly.
  std::string big(70000, '\0');
  ASSERT_EQ(file->Read(big.data(), 70000), 70000u);
  EXPECT_EQ(big, bytes.substr(16, 70000));
  EXPECT_EQ(file->Seek(-6, CFile::end), 99994);
}

TEST(KwFile, BufferedWriteAfterReadOverwritesAtTheLogicalPosition) {
  trh_test::TempDir dir;
  trh_test::WriteFileBytes(dir / "rw.bin", "0123456789");
  auto file = std::make_unique<KwFile>(KwFile::kBuffered);
  ASSERT_TRUE(file->Open(Name(dir / "rw.bin"), CFile::modeReadWrite | CFile::typeBinary));
  char buf[3];
  ASSERT_EQ(file->Read(buf, 3), 3u);
  file->Write("ab", 2);
  EXPECT_EQ(file->GetPosition(), 5u);
  EXPECT_EQ(file->GetLength(), 10u);  // pending bytes inside the file do not extend it
  ASSERT_EQ(file->Read(buf, 2), 2u);
  EXPECT_EQ(std::string(buf, 2), "56");
  file->Close();
  EXPECT_EQ(trh_test::ReadFileBytes(dir / "rw.bin"), "012ab56789");
}

TEST(KwFile, WriteFailuresThrowTheDocumentedCauses) {
  // Ten failed attempts: cause 1 with the system's error (a full disk says so) and the file
  // name.
  auto full = std::make_unique<KwFile>(KwFile::kPlain);
  ASSERT_TRUE(full->Open(u"/dev/full", CFile::modeWrite));
  try {
    full->Write("x", 1);
    FAIL() << "no exception";
  } catch (const CFileException& e) {
    EXPECT_EQ(e.m_cause, CFileException::genericException);
    EXPECT_EQ(e.m_lOsError, ENOSPC);
    EXPECT_EQ(e.m_strFileName, u"/dev/full");
  }
  // A write that transfers nothing: cause 13.
  trh_test::TempDir dir;
  ZeroWriteFile zero(KwFile::kPlain);
  ASSERT_TRUE(zero.Open(Name(dir / "z.bin"), CFile::modeCreate | CFile::modeWrite));
  try {
    zero.Write("x", 1);
    FAIL() << "no exception";
  } catch (const CFileException& e) {
    EXPECT_EQ(e.m_cause, CFileException::diskFull);
    EXPECT_EQ(e.m_lOsError, ENOSPC);
  }
}

TEST(KwFile, CloseReportsAFailedFlushAndReadsNeverThrow) {
  auto file = std::make_unique<KwFile>(KwFile::kBuffered);
  ASSERT_TRUE(file->Open(u"/dev/full", CFile::modeWrite));
  file->Write("pending", 7);  // stays in the buffer
  EXPECT_THROW(file->Close(), CFileException);
  EXPECT_FALSE(file->IsOpen());
  char buf[4];
  EXPECT_EQ(file->Read(buf, 4), 0u);
  KwFile unopened;
  EXPECT_EQ(unopened.Read(buf, 4), 0u);
}

TEST(KwFile, OverlappedModeAdvancesByTheBytesTransferred) {
  trh_test::TempDir dir;
  trh_test::WriteFileBytes(dir / "o.bin", "abcdef");
  KwFile file;
  ASSERT_TRUE(file.Open(Name(dir / "o.bin"), CFile::modeReadWrite | CFile::osOverlapped));
  char buf[16];
  EXPECT_EQ(file.Read(buf, 4), 4u);
  EXPECT_EQ(file.Read(buf, 16), 2u);
  uint32_t moved = 0;
  ASSERT_TRUE(file.WaitOverlapped(moved));
  EXPECT_EQ(moved, 2u);
  EXPECT_EQ(file.GetPosition(), 6u);
  file.Write("gh", 2);
  EXPECT_EQ(file.Seek(1, CFile::begin), 1);
  EXPECT_EQ(file.Read(buf, 3), 3u);
  EXPECT_EQ(std::string(buf, 3), "bcd");
  file.Close();
  EXPECT_EQ(trh_test::ReadFileBytes(dir / "o.bin"), "abcdefgh");
}

TEST(KwFile, TempFileIsRemovedWithTheObjectAndFallsBackToMemory) {
  KwString name;
  {
    std::unique_ptr<KwFile> temp = KwCreateTempFile(KwFile::kTempRemoveOnClose);
    ASSERT_EQ(temp->GetType(), KwFile::kPlain);
    name = temp->GetFilePath();
    EXPECT_EQ(name.rfind(KwGetTempFolder(), 0), 0u);
    struct stat st {};
    ASSERT_EQ(::stat(KwUtf16ToUtf8(KwGetTempFolder()).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    temp->Write("abc", 3);
  }
  EXPECT_FALSE(std::filesystem::exists(KwUtf16ToUtf8(name)));

  // A temporary folder in which nothing can be created (it does not exist).
  trh_test::TempDir dir;
  KwSetTempFolderForTesting(Name(dir / "gone"));
  std::unique_ptr<KwFile> temp = KwCreateTempFile(KwFile::kTempRemoveOnClose | KwFile::kTempRetryKeep);
  KwSetTempFolderForTesting(u"");
  ASSERT_TRUE(temp->IsOpen());
  EXPECT_EQ(temp->GetType(), KwFile::kMemory);
  temp->Write("hello", 5);
  temp->SeekToBegin();
  char buf[5];
  ASSERT_EQ(temp->Read(buf, 5), 5u);
  EXPECT_EQ(std::string(buf, 5), "hello");
  size_t size = 0;
  uint8_t* all = temp->ReadAll(&size);
  ASSERT_TRUE(all);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(all), size), "hello");
  std::free(all);
  EXPECT_EQ(temp->GetLength(), 0u);
}

TEST(KwFile, CreateReplacesAReadOnlyFileWhenForced) {
  trh_test::TempDir dir;
  trh_test::WriteFileBytes(dir / "ro.txt", "old");
  std::filesystem::permissions(dir / "ro.txt", std::filesystem::perms::owner_read);
  std::unique_ptr<KwFile> file = KwCreateFileEx(Name(dir / "ro.txt"), KwFile::kPlain, kKwReplaceForceDelete);
  ASSERT_TRUE(file);
  file->Write("new", 3);
  file->Close();
  EXPECT_EQ(trh_test::ReadFileBytes(dir / "ro.txt"), "new");
}

TEST(KwFile, WriteModeScopesNest) {
  EXPECT_EQ(KwFile::OpenWriteMode::Current(), 0);
  {
    KwFile::OpenWriteMode outer(1);
    EXPECT_EQ(KwFile::OpenWriteMode::Current(), 1);
    {
      KwFile::OpenWriteMode inner(0);
      EXPECT_EQ(KwFile::OpenWriteMode::Current(), 0);
    }
    EXPECT_EQ(KwFile::OpenWriteMode::Current(), 1);
  }
  EXPECT_EQ(KwFile::OpenWriteMode::Current(), 0);
  KwFile::OpenWriteMode::Pop();  // an empty stack changes nothing
  EXPECT_EQ(KwFile::OpenWriteMode::Current(), 0);
}

TEST(KwMemFile, GrowsToRequestPlusTwiceTheCapacity) {
  KwMemFile mem(true);
  const std::string first(1000, 'a');
  mem.Write(first.data(), 1000);
  EXPECT_EQ(mem.GetBufferSize(), 1000u);
  const std::string more(500, 'b');
  mem.Write(more.data(), 500);
  EXPECT_EQ(mem.GetBufferSize(), 3500u);
  EXPECT_EQ(mem.GetLength(), 1500u);

  uint8_t fixed[4] = {1, 2, 3, 4};
  KwMemFile over(fixed, 4, 0, false);
  EXPECT_EQ(over.GetLength(), 4u);
  over.Seek(0, CFile::end);
  EXPECT_THROW(over.Write(fixed, 4), CMemoryException);  // past the end of a borrowed block
}

TEST(KwFile, MemoryTypeReadAllHandsOverTheBuffer) {
  KwFile file(KwFile::kMemory);
  EXPECT_TRUE(file.IsOpen());
  file.Write("abcdef", 6);
  size_t size = 0;
  uint8_t* block = file.ReadAll(&size);
  ASSERT_TRUE(block);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(block), size), "abcdef");
  std::free(block);
  EXPECT_EQ(file.GetLength(), 0u);
  EXPECT_EQ(file.GetPosition(), 0u);
}

TEST(KwFile, CopyHelpersMoveTheRestOfTheSource) {
  KwMemFile source(true), target(true);
  const std::string bytes = Pattern(3000);
  source.Write(bytes.data(), 3000);
  EXPECT_EQ(KwCopyFileData(&source, &target, -1), 0u);  // at the end: nothing
  source.Seek(1000, CFile::begin);
  EXPECT_EQ(KwCopyFileData(&source, &target, -1), 2000u);
  EXPECT_EQ(KwCopyFileData(&source, &target, 0), 0u);
  EXPECT_EQ(KwCopyFileData(nullptr, &target, 5), 0u);

  KwFile file(KwFile::kMemory);
  source.SeekToBegin();
  EXPECT_EQ(file.CopyFrom(source), 3000u);
  file.SeekToBegin();
  KwMemFile back(true);
  EXPECT_EQ(file.CopyTo(back), 3000u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(back.GetBuffer()), 3000), bytes);

  KwProgressDouble progress;
  std::string out(3000, '\0');
  source.SeekToBegin();
  EXPECT_EQ(KwFileReadProgress(&source, out.data(), 3, 1000, &progress), 3000u);
  EXPECT_EQ(out, bytes);
  ASSERT_EQ(progress.ratios.size(), 1u);
  EXPECT_DOUBLE_EQ(progress.ratios[0], 1.0);
}
