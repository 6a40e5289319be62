#include "foundation/KwTempFile.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/KwFile.h"
#include "platform/KwFormat.h"
#include "support/TestSupport.h"

namespace {
KwString Name(const std::filesystem::path& p) { return KwUtf8ToUtf16(p.string()); }
}  // namespace

TEST(KwTempFile, MakeTempNameSkipsTakenAndHyphenatedCandidates) {
  trh_test::TempDir dir;
  const KwString folder = Name(dir.path()) + u"/";
  const KwString stem = KwFormat(u"%s%u", u"vlt", KwTempNameSeed());
  KwString name;
  EXPECT_EQ(KwMakeTempName(name, folder.c_str(), nullptr, nullptr), folder + stem + u".tmp");

  trh_test::WriteFileBytes(KwUtf16ToUtf8(folder + stem + u".tmp"), "");
  EXPECT_EQ(KwMakeTempName(name, folder.c_str(), nullptr, nullptr), folder + stem + u"00000.tmp");

  std::filesystem::remove(KwUtf16ToUtf8(folder + stem + u".tmp"));
  trh_test::WriteFileBytes(KwUtf16ToUtf8(folder + stem + u".tmp-"), "");
  EXPECT_EQ(KwMakeTempName(name, folder.c_str(), nullptr, nullptr), folder + stem + u"00000.tmp");

  EXPECT_EQ(KwMakeTempName(name, folder.c_str(), u"pre", u".dat"),
            folder + KwFormat(u"pre%u", KwTempNameSeed()) + u".dat");
}

TEST(KwTempFile, NamedTempFilesFollowTheKeepRule) {
  KwString name;
  {
    std::unique_ptr<CFile> gone = KwCreateNamedTempFile(nullptr, nullptr, name, -1);
    ASSERT_TRUE(gone);
    ASSERT_FALSE(name.empty());
    EXPECT_TRUE(std::filesystem::exists(KwUtf16ToUtf8(name)));
  }
  EXPECT_FALSE(std::filesystem::exists(KwUtf16ToUtf8(name)));

  std::unique_ptr<CFile> kept = KwCreateTempFileNamed(name, 0);
  ASSERT_TRUE(kept);
  kept->Write("k", 1);
  kept.reset();
  EXPECT_EQ(trh_test::ReadFileBytes(KwUtf16ToUtf8(name)), "k");
  KwDeleteFileAndClose(nullptr, name.c_str());
  EXPECT_FALSE(std::filesystem::exists(KwUtf16ToUtf8(name)));

  trh_test::TempDir dir;
  KwSetTempFolderForTesting(Name(dir / "gone"));
  std::unique_ptr<CFile> memory = KwCreateTempFileNamed(name, 0);
  KwSetTempFolderForTesting(u"");
  ASSERT_TRUE(memory);
  EXPECT_TRUE(name.empty());
  EXPECT_TRUE(dynamic_cast<KwMemFile*>(memory.get()));
}

TEST(KwTempFile, TempFilesAreRecognisedByExtensionOrFolder) {
  const KwString temp = KwGetTempFolder();
  struct Case {
    KwString path;
    bool temp;
  } cases[] = {{u"/work/a.TMP", true},       {u"/work/a.tmp.txt", false}, {temp + u"x.dat", true},
               {temp + u"sub/x.dat", false}, {u"", false},                {u"/work/tmp", false}};
  for (const Case& c : cases) EXPECT_EQ(KwIsTempFile(c.path), c.temp) << KwUtf16ToUtf8(c.path);
}
