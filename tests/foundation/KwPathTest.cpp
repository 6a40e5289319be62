#include "foundation/KwPath.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/KwDirectory.h"
#include "support/TestSupport.h"

namespace {
KwString U(const std::filesystem::path& p) { return KwUtf8ToUtf16(p.string()); }

struct SplitCase {
  const char16_t* path;
  const char16_t *drive, *folder, *name, *ext;
};

// Restores the process-wide path state after a test changes it.
struct PathStateGuard {
  int32_t flags = KwGetPathFlags();
  ~PathStateGuard() {
    KwSetPathFlags(flags);
    KwClearSearchFolders();
  }
};
}  // namespace

TEST(KwPath, SplitterTreatsServerAndShareAsTheDrive) {
  const SplitCase cases[] = {
      {u"\\\\srv\\share\\dir\\file.txt", u"\\\\srv\\share", u"\\dir\\", u"file", u".txt"},
      {u"C:\\a.b\\c", u"C:", u"\\a.b\\", u"c", u""},
      {u"\\\\srv", u"\\\\srv", u"", u"", u""},
      {u"\\\\srv\\share", u"\\\\srv\\share", u"", u"", u""},
      {u"/home/u/x.tar.gz", u"", u"/home/u/", u"x.tar", u".gz"},
      {u"rel\\dir/name", u"", u"rel\\dir/", u"name", u""},
      {u"\U00020B9F.txt", u"", u"", u"\U00020B9F", u".txt"},
  };
  for (const auto& c : cases) {
    KwString d, f, n, e;
    KwSplitPathW(c.path, &d, &f, &n, &e);
    EXPECT_EQ(d, c.drive) << KwUtf16ToUtf8(c.path);
    EXPECT_EQ(f, c.folder) << KwUtf16ToUtf8(c.path);
    EXPECT_EQ(n, c.name) << KwUtf16ToUtf8(c.path);
    EXPECT_EQ(e, c.ext) << KwUtf16ToUtf8(c.path);
  }
  KwString d, f;
  KwWSplitPath(u"\\\\srv\\share\\dir\\file.txt", &d, &f, nullptr, nullptr);
  EXPECT_EQ(d, u"");
  EXPECT_EQ(f, u"\\\\srv\\share\\dir\\");
  const KwSplitPath sp(u"C:\\data\\town.nav");
  EXPECT_EQ(sp.GetFileName(), u"town.nav");
  EXPECT_EQ(sp.GetFolder(), u"C:\\data\\");
  EXPECT_EQ(sp.MakePath(u".bak"), u"C:\\data\\town.bak");
  EXPECT_EQ(sp.MakePath(nullptr), u"C:\\data\\town");
}

TEST(KwPath, FolderListsAndSeparators) {
  std::vector<KwString> pieces;
  EXPECT_EQ(KwSplitFolderList(u"C:\\a\\b\\", pieces), 4);
  EXPECT_EQ(pieces, (std::vector<KwString>{u"C:", u"\\a", u"\\b", u"\\"}));
  KwSplitFolderList(u"/x/y", pieces);
  EXPECT_EQ(pieces, (std::vector<KwString>{u"/x", u"/y"}));
  std::vector<KwString> parts;
  EXPECT_EQ(KwSplitFolders(u"\\\\a\\\\b\\c\\", parts), 3);

  KwString s;
  EXPECT_FALSE(KwAddBackslash(s));
  s = u"C:\\dir";
  EXPECT_TRUE(KwAddBackslash(s));
  EXPECT_EQ(s, u"C:\\dir\\");
  EXPECT_FALSE(KwAddBackslash(s));
  s = u"/home/u";
  EXPECT_TRUE(KwAddBackslash(s));
  EXPECT_EQ(s, u"/home/u/");
  char16_t buf[8] = u"a\U00020B9F";
  EXPECT_EQ(KwString(KwAppendBackslash(buf)), u"a\U00020B9F/");

  EXPECT_EQ(KwUrlScheme(u""), 0);
  EXPECT_EQ(KwUrlScheme(u"http:"), 1);
  EXPECT_EQ(KwUrlScheme(u"HTTPS://x"), 2);
  EXPECT_EQ(KwUrlScheme(u"http://x"), 2);
  EXPECT_EQ(KwUrlScheme(u"ftp://x"), 3);
  EXPECT_EQ(KwUrlScheme(u"file:///x"), 4);
  EXPECT_EQ(KwUrlScheme(u"C:\\x"), 1);
}

TEST(KwPath, FullPathsKeepTheStoredFormsAndFoldDots) {
  const KwString longWin = u"C:\\" + KwString(300, u'a');
  EXPECT_EQ(KwGetFullPath(longWin), u"\\\\?\\" + longWin);
  const KwString longUnc = u"\\\\server\\share\\" + KwString(300, u'b');
  EXPECT_EQ(KwGetFullPath(longUnc), u"\\\\?\\UNC" + longUnc.substr(1));
  EXPECT_EQ(KwGetFullPath(u"\\\\?\\C:\\x"), u"\\\\?\\C:\\x");
  EXPECT_EQ(KwGetFullPath(u"C:\\a\\..\\b\\.\\c.txt"), u"C:\\b\\c.txt");
  EXPECT_EQ(KwGetFullPath(u"/p/q/../x.txt"), u"/p/x.txt");
  EXPECT_EQ(KwGetFullPath(u"\\p\\q\\..\\x.txt"), u"/p/x.txt");
  EXPECT_EQ(KwGetFullPath(u""), u"");
  const KwString relative = KwGetFullPath(u"some/file");
  EXPECT_EQ(relative, U(std::filesystem::current_path() / "some/file"));

  EXPECT_EQ(KwCombinePath(u"..\\x.txt", u"\\p\\q\\file"), u"/p/x.txt");
  EXPECT_EQ(KwCombinePath(u"..\\x.txt", u"D:\\p\\q\\file"), u"D:\\p\\x.txt");
  EXPECT_EQ(KwCombinePath(u"..\\img\\x.png", u"/p/q/file.vlt"), u"/p/img/x.png");
  EXPECT_EQ(KwCombinePath(u"img\\x.png", u"/p/q/file.vlt"), u"/p/q/img/x.png");
  EXPECT_EQ(KwCombinePath(u"..\\..\\x.png", u"/p/q/file.vlt"), u"/x.png");
  EXPECT_EQ(KwCombinePath(u"/abs/x", u"/p/q/file"), u"/abs/x");
  EXPECT_EQ(KwCombinePath(u"", u"/p/q/file"), u"");

  EXPECT_EQ(KwToNativePath(u"C:\\x"), "");
  EXPECT_EQ(KwToNativePath(u"\\\\srv\\share\\x"), "");
  EXPECT_EQ(KwToNativePath(u"\\p\\q"), "/p/q");
}

TEST(KwPath, RelativePathsUseTheStoredForm) {
  EXPECT_EQ(KwMakeRelativePath(u"C:\\a\\b.vlt", false, u"C:\\a\\c\\d.png", false), u"c\\d.png");
  EXPECT_EQ(KwMakeRelativePath(u"C:\\a\\b.vlt", false, u"D:\\a\\c\\d.png", false), u"D:\\a\\c\\d.png");
  EXPECT_EQ(KwMakeRelativePath(u"/p/a/b.vlt", false, u"/p/img/x.png", false), u"..\\img\\x.png");
  EXPECT_EQ(KwMakeRelativePath(u"/p/a", true, u"/p/a/x.png", false), u"x.png");
  EXPECT_EQ(KwMakeRelativePath(u"/p/a", true, nullptr, false), u"");
}

TEST(KwPath, MakeFullPathFindsAMovedFileThroughEachStage) {
  PathStateGuard guard;
  trh_test::TempDir tmp;
  const auto root = tmp.path();
  std::filesystem::create_directories(root / "proj/a");
  const KwString base = U(root / "proj/a/b.vlt");
  auto place = [&](const std::string& rel) {
    std::filesystem::remove_all(root / "proj/img");
    std::filesystem::remove_all(root / "proj/data");
    std::filesystem::remove(root / "proj/a/pic.png");
    std::filesystem::create_directories((root / rel).parent_path());
    trh_test::WriteFileBytes(root / rel, "x");
    return U(root / rel);
  };
  auto same = [](const KwString& a, const KwString& b) {
    return std::filesystem::equivalent(KwUtf16ToUtf8(a), KwUtf16ToUtf8(b));
  };
  // Stage 0: the stored relative path against the base's folder.
  KwString expected = place("proj/img/pic.png");
  EXPECT_TRUE(same(KwMakeFullPath(u"..\\img\\pic.png", base), expected));
  // Stage 2: a stored drive-letter path whose folders still exist from the root.
  const KwString stored = u"C:" + KwString(U(root / "proj/img/pic.png"));
  std::u16string backslashed = stored;
  std::replace(backslashed.begin(), backslashed.end(), u'/', u'\\');
  KwSetPathFlags(0x2);
  EXPECT_TRUE(same(KwMakeFullPath(backslashed, base), expected));
  // Stage 3: the file moved beside the referring file.
  KwSetPathFlags(-1);
  expected = place("proj/a/pic.png");
  EXPECT_TRUE(same(KwMakeFullPath(u"..\\img\\pic.png", base), expected));
  // Stage 4: a project moved from another machine; the tail of its folders is found again.
  expected = place("proj/data/img/pic.png");
  EXPECT_TRUE(same(KwMakeFullPath(u"D:\\old\\proj\\data\\img\\pic.png", base), expected));
  // Case: names stored on a system that ignores case.
  expected = place("proj/img/pic.png");
  EXPECT_TRUE(same(KwMakeFullPath(u"..\\IMG\\Pic.PNG", base), expected));
  KwSetPathFlags(0x0F);
  EXPECT_EQ(KwMakeFullPath(u"..\\IMG\\Pic.PNG", base), u"..\\IMG\\Pic.PNG");
  // Search folders after the base.
  KwSetPathFlags(-1);
  expected = place("proj/data/pic.png");
  KwAddSearchFolder(U(root / "proj/data"));
  EXPECT_TRUE(same(KwMakeFullPath(u"pic.png", U(root / "elsewhere/x.vlt")), expected));
}

TEST(KwPath, UnresolvedPathsComeBackAsStored) {
  PathStateGuard guard;
  trh_test::TempDir tmp;
  const KwString base = U(tmp.path() / "b.vlt");
  KwSetPathFlags(0);
  EXPECT_EQ(KwMakeFullPath(u"\"missing\\x.txt\"", base), u"missing\\x.txt");
  KwSetPathFlags(-1);
  EXPECT_EQ(KwMakeFullPath(u"missing\\x.txt", base), u"missing\\x.txt");
  KwSetPathFlags(256);
  EXPECT_EQ(KwMakeFullPath(u"missing\\x.txt", base), U(tmp.path()) + u"/missing\\x.txt");
  EXPECT_EQ(KwMakeFullPath(u"\\\\srv\\share\\x", base), u"\\\\srv\\share\\x");
  // An existing absolute path is returned as it is.
  trh_test::WriteFileBytes(tmp.path() / "here.txt", "1");
  EXPECT_EQ(KwMakeFullPath(U(tmp.path() / "here.txt"), base), U(tmp.path() / "here.txt"));
}

TEST(KwPath, ModulePath) {
  KwSetModulePath(u"/opt/trh/TrHound2");
  EXPECT_EQ(KwGetModulePath(nullptr, u".ini", false), u"/opt/trh/TrHound2.ini");
  EXPECT_EQ(KwGetModulePath(u"help", u".chm", false), u"/opt/trh/help.chm");
  KwSetModulePath(nullptr);
  EXPECT_FALSE(KwGetModulePath(nullptr, nullptr, true).empty());
}
