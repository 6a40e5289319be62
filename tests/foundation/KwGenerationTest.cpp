#include "foundation/KwGeneration.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {
KwString U(const fs::path& p) { return KwUtf8ToUtf16(p.string()); }
}  // namespace

TEST(KwGeneration, FindsNumberedGenerationsOldestFirst) {
  trh_test::TempDir tmp;
  for (const char* n : {"data.xml", "data$x.xml", "data$0.xml", "data$-1.xml", "other$5.xml"})
    trh_test::WriteFileBytes(tmp / n, n);
  // Written out of number order: the list follows the write times.
  const FILETIME t0 = FILETIME::FromTicks(131000000000000000ull);
  const char* order[] = {"data$2.xml", "data$3.xml", "data$1.xml"};
  for (int i = 0; i < 3; ++i) {
    trh_test::WriteFileBytes(tmp / order[i], "g");
    const FILETIME t = FILETIME::FromTicks(t0.Ticks() + static_cast<uint64_t>(i) * 10000000ull);
    ASSERT_TRUE(KwSetFileTime(U(tmp / order[i]), nullptr, &t, &t));
  }
  fs::create_directories(tmp / "data$4.xml");

  const KwString base = U(tmp / "data.xml");
  std::vector<KwFileEntry> list;
  ASSERT_EQ(KwFindGenerations(base.c_str(), list), 3);
  EXPECT_EQ(list[0].name, u"data$2.xml");
  EXPECT_EQ(list[1].name, u"data$3.xml");
  EXPECT_EQ(list[2].name, u"data$1.xml");
  EXPECT_EQ(KwGetNextGeneration(base.c_str()), 4);
  EXPECT_EQ(KwFindGenerations(nullptr, list), 0);

  KwString out;
  const KwString dir = U(tmp.path()) + u"/";
  struct Case { int n; bool existingOnly; const char16_t* name; } cases[] = {
      {2, false, u"data$2.xml"}, {5, false, u"data$5.xml"}, {6, true, u"data.xml"},
      {2, true, u"data$2.xml"},  {0, false, u"data.xml"},
  };
  for (const auto& c : cases) {
    KwMakeGenerationName(out, base.c_str(), c.n, c.existingOnly);
    EXPECT_EQ(out, dir + c.name) << c.n;
  }
  fs::remove(tmp / "data$2.xml");
  KwMakeGenerationName(out, base.c_str(), 2, true);
  EXPECT_EQ(out, dir + u"data$3.xml");  // the next existing one above
  KwMakeGenerationName(out, u"", 3, false);
  EXPECT_EQ(out, u"");
}

TEST(KwGeneration, NamesAndNumbers) {
  KwString out;
  KwMakeGenerationName(out, u"C:\\maps\\town.nav", 3, false);
  EXPECT_EQ(out, u"C:\\maps\\town$3.nav");
  struct Case { const char16_t* path; const char16_t* stripped; int number; } cases[] = {
      {u"C:\\d\\data$3.xml", u"C:\\d\\data.xml", 3}, {u"C:\\d\\$3.xml", u"C:\\d\\$3.xml", 3},
      {u"data$x.xml", u"data$x.xml", 0},             {u"data$12.xml", u"data.xml", 12},
      {u"data.xml", u"data.xml", 0},                 {u"\\\\srv\\sh\\a$b$2.nav", u"\\\\srv\\sh\\a$b.nav", 2},
  };
  for (const auto& c : cases) {
    KwStripGeneration(out, c.path);
    EXPECT_EQ(out, c.stripped) << KwUtf16ToUtf8(c.path);
    EXPECT_EQ(KwGetGenerationNumber(c.path), c.number) << KwUtf16ToUtf8(c.path);
  }
  KwStripGeneration(out, u"");
  EXPECT_EQ(out, u"");
}
