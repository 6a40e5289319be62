#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <string>

#include "foundation/KwResourceModules.h"
#include "platform/CFile.h"
#include "support/TestSupport.h"

namespace {

std::string Deflate(const std::string& plain) {
  uLongf size = compressBound(uLong(plain.size()));
  std::string out(size, '\0');
  compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(plain.data()),
           uLong(plain.size()));
  out.resize(size);
  return out;
}

const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

std::string ReadAll(CFile& f) {
  std::string s(size_t(f.GetLength()), '\0');
  f.SeekToBegin();
  s.resize(f.Read(s.data(), uint32_t(s.size())));
  return s;
}

class KwResourceModulesTest : public ::testing::Test {
 protected:
  const std::string workspace = "<Root>" + std::string(5000, 'w') + "</Root>";
  const std::string wksPacked = Deflate(workspace);
  const std::string page = "<html>page</html>";
  const std::string pagePacked = Deflate(page);
  const std::string pdf = "%PDF-1.4 stored";
  const std::string notZlib = "this is not a zlib stream";
  const KwResourceEntry entries[5] = {
      {u"StdWks", u"WorkSpace-CPZ", Bytes(wksPacked), wksPacked.size()},
      {u"WebGL2.html", u"HTML-CPZ", Bytes(pagePacked), pagePacked.size()},
      {u"CoordHint", u"PDF", Bytes(pdf), pdf.size()},
      {u"SXF_RENDER", u"RenderParams", Bytes(pdf), pdf.size()},
      {u"Broken", u"XML-CPZ", Bytes(notZlib), notZlib.size()},
  };
  const KwStringEntry strings[2] = {{7, u"seven"}, {8, u""}};
  KwResourceModule program{entries, 5, strings, 2};
  KwResourceModules modules;

  void SetUp() override { modules.SetProgramModule(&program); }
};

}  // namespace

TEST(KwResourceType, CompressedTypeTest) {
  EXPECT_TRUE(KwIsCompressedResourceType(u"XML-CPZ"));
  EXPECT_TRUE(KwIsCompressedResourceType(u"xml-cpz"));
  EXPECT_FALSE(KwIsCompressedResourceType(u"-CPZ"));
  EXPECT_FALSE(KwIsCompressedResourceType(u"PDF"));
  EXPECT_FALSE(KwIsCompressedResourceType(u""));
}

TEST_F(KwResourceModulesTest, CompressedResourcesAreInflatedUnderEitherTypeName) {
  auto wks = modules.OpenResource(u"stdwks", u"WORKSPACE-cpz");
  ASSERT_TRUE(wks);
  EXPECT_EQ(wks->GetPosition(), 0u);
  EXPECT_EQ(ReadAll(*wks), workspace);
  auto html = modules.OpenResource(u"WebGL2.html", u"HTML");
  ASSERT_TRUE(html);
  EXPECT_EQ(ReadAll(*html), page);
}

TEST_F(KwResourceModulesTest, StoredResourcesAreReadInPlace) {
  auto hint = modules.OpenResource(u"CoordHint", u"PDF");
  ASSERT_TRUE(hint);
  EXPECT_EQ(ReadAll(*hint), pdf);
  size_t size = 0;
  EXPECT_EQ(modules.LockResource(u"CoordHint", u"pdf", &size), Bytes(pdf));  // no copy
  EXPECT_EQ(size, pdf.size());
  auto render = modules.OpenResource(u"SXF_RENDER", u"RenderParams-CPZ");
  ASSERT_TRUE(render);
  EXPECT_EQ(ReadAll(*render), pdf);
}

TEST_F(KwResourceModulesTest, MissingAndDamagedResourcesGiveNull) {
  size_t size = 99;
  EXPECT_EQ(modules.FindResource(u"Nothing", u"PDF", &size), nullptr);
  EXPECT_EQ(size, 99u);
  EXPECT_FALSE(modules.OpenResource(u"SystemPalette", u"RenderParams"));
  EXPECT_FALSE(modules.OpenResource(u"Broken", u"XML-CPZ"));
  EXPECT_FALSE(modules.OpenResource(u"Broken", u"XML"));
}

TEST_F(KwResourceModulesTest, AddedModulesAreAskedLastFirstBeforeTheProgram) {
  const std::string first = "first", second = "second";
  const KwResourceEntry e1[] = {{u"CoordHint", u"PDF", Bytes(first), first.size()}};
  const KwResourceEntry e2[] = {{u"CoordHint", u"PDF", Bytes(second), second.size()}};
  const KwStringEntry s2[] = {{7, u"override"}};
  KwResourceModule m1(e1, 1, nullptr, 0), m2(e2, 1, s2, 1);
  modules.AddModule(&m1);
  modules.AddModule(&m2);
  EXPECT_EQ(ReadAll(*modules.OpenResource(u"CoordHint", u"PDF")), second);
  EXPECT_EQ(modules.LoadString(7), u"override");
  EXPECT_TRUE(modules.OpenResource(u"StdWks", u"WorkSpace-CPZ"));  // only the program has it
  modules.FreeAll();
  EXPECT_EQ(ReadAll(*modules.OpenResource(u"CoordHint", u"PDF")), pdf);
}

TEST_F(KwResourceModulesTest, StringsLoadIntoBuffersAndCutToFit) {
  EXPECT_EQ(modules.LoadString(7), u"seven");
  EXPECT_EQ(modules.LoadString(8), u"");  // no character to copy
  EXPECT_EQ(modules.LoadString(9), u"");
  char16_t small[4];
  EXPECT_TRUE(modules.LoadStringBuf(7, small, 4));
  EXPECT_EQ(KwString(small), u"sev");
  const KwString longText(8191, u'x');
  const KwStringEntry big[] = {{1, longText.c_str()}};
  KwResourceModule m(nullptr, 0, big, 1);
  modules.AddModule(&m);
  EXPECT_EQ(modules.LoadString(1), longText);
}

TEST_F(KwResourceModulesTest, ExtractWritesTheInflatedContentOrNothing) {
  trh_test::TempDir dir;
  const auto target = dir / "StdWks.xml";
  EXPECT_EQ(modules.ExtractResource(u"StdWks", u"WorkSpace-CPZ", KwUtf8ToUtf16(target.string())), 1);
  EXPECT_EQ(trh_test::ReadFileBytes(target), workspace);
  const auto unreachable = dir / "missing-folder" / "x.pdf";
  EXPECT_EQ(modules.ExtractResource(u"CoordHint", u"PDF", KwUtf8ToUtf16(unreachable.string())), 0);
  EXPECT_FALSE(std::filesystem::exists(unreachable));
  EXPECT_EQ(modules.ExtractResource(u"Nothing", u"PDF", KwUtf8ToUtf16((dir / "n").string())), 0);
  EXPECT_FALSE(std::filesystem::exists(dir / "n"));
}
