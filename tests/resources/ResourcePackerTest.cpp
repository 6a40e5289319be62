#include <gtest/gtest.h>

#include <string>

#include "foundation/KwResourceModules.h"
#include "platform/CFile.h"
#include "resources/TrhResources.h"

const KwResourceModule& TestPackedResources();

namespace {
std::string ReadAll(CFile& f) {
  std::string s(size_t(f.GetLength()), '\0');
  f.SeekToBegin();
  s.resize(f.Read(s.data(), uint32_t(s.size())));
  return s;
}
}  // namespace

TEST(ResourcePacker, PackedResourcesAreFoundUnderBothTypeNames) {
  KwResourceModules modules;
  modules.SetProgramModule(&TestPackedResources());
  EXPECT_EQ(TestPackedResources().GetCount(), 5u);

  auto wks = modules.OpenResource(u"stdwks", u"workspace-cpz");
  ASSERT_TRUE(wks);
  EXPECT_EQ(wks->GetPosition(), 0u);
  EXPECT_EQ(ReadAll(*wks), "<?xml version=\"1.0\"?>\n<Root rev=\"1\"><Key name=\"Workspace\"/></Root>\n");

  auto html = modules.OpenResource(u"WebGL2.html", u"HTML");  // stored under "HTML-CPZ"
  ASSERT_TRUE(html);
  EXPECT_EQ(ReadAll(*html), "<!DOCTYPE html><html><body>viewer</body></html>\n");

  size_t size = 0;
  const uint8_t* pdf = modules.FindResource(u"CoordHint", u"PDF", &size);
  ASSERT_NE(pdf, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(pdf), size), "%PDF-1.4\n%stored as is\n");

  auto plain = modules.OpenResource(u"SXF_RENDER", u"RenderParams-CPZ");  // only stored plain
  ASSERT_TRUE(plain);
  EXPECT_EQ(ReadAll(*plain), "plain render parameters");

  auto codes = modules.OpenResource(u"GYCODE_TEXT", u"TEXT_FILE");
  ASSERT_TRUE(codes);
  EXPECT_EQ(ReadAll(*codes), "13101,千代田区\n");
  EXPECT_FALSE(modules.OpenResource(u"README.md", u"data"));
}

TEST(ResourcePacker, StringTableKeepsItsEscapesAndText) {
  KwResourceModules modules;
  modules.SetProgramModule(&TestPackedResources());
  EXPECT_EQ(modules.LoadString(101), u"Open\tfile");
  EXPECT_EQ(modules.LoadString(102), u"日本語 \"quoted\" \\ back");
  EXPECT_EQ(modules.LoadString(103), u"");
}

TEST(ResourcePacker, TheProgramsOwnModuleIsBuilt) {
  KwResourceModules modules;
  modules.SetProgramModule(&TrhBuiltInResources());
  EXPECT_FALSE(modules.OpenResource(u"NoSuchResource", u"XML-CPZ"));
}
