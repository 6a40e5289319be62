#include "xml/KwRegistry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>

#include "platform/CFile.h"
#include "platform/KwLastError.h"
#include "support/TestSupport.h"

namespace {

std::string Bytes(const CMemFile& f) { return std::string(reinterpret_cast<const char*>(f.GetBuffer()), f.GetLength()); }

std::vector<uint8_t> Pattern(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 31 + 7);
  return v;
}

}  // namespace

TEST(KwRegistry, KeysValuesAndPaths) {
  KwRegKey root;
  root.SetName(u"Root");
  KwRegistry reg(false, &root);
  EXPECT_EQ(reg.WriteString(u"v", u"x"), 0);  // no current key
  ASSERT_EQ(reg.CreateKey(u"A\\B"), 1);
  ASSERT_EQ(reg.CreateKey(u"a\\b\\"), 1);  // found again, case-insensitively
  EXPECT_EQ(root.GetChildCount(), 1u);
  EXPECT_EQ(root.FindKey(u"A")->GetChildCount(), 1u);
  for (const char16_t* bad : {u"", u"\\A", u"A\\\\B"}) EXPECT_EQ(root.FindKey(bad), nullptr);

  EXPECT_EQ(reg.WriteString(u"s", u"text"), 1);
  EXPECT_EQ(reg.Open(u"missing"), 0);
  KwString s;
  EXPECT_EQ(reg.ReadString(u"S", s), 1);  // still on A\B
  EXPECT_EQ(s, u"text");
  EXPECT_EQ(reg.WriteDword(u"s", 5), 1);  // the type changes
  EXPECT_EQ(reg.ReadString(u"s", s), 0);
  EXPECT_TRUE(s.empty());
  uint32_t d = 0;
  EXPECT_EQ(reg.ReadInt(u"s", d), 1);
  EXPECT_EQ(d, 5u);
  uint32_t four = 0x01020304;
  EXPECT_EQ(reg.WriteBinary(u"b4", &four, 4), 1);
  uint64_t q = 0;
  EXPECT_EQ(reg.ReadQword(u"b4", &q), 0);
  uint64_t eight = 0x1122334455667788ull;
  EXPECT_EQ(reg.WriteQword(u"q", &eight), 1);
  EXPECT_EQ(reg.ReadQword(u"q", &q), 1);
  EXPECT_EQ(q, eight);

  KwRegistry readOnly(true, &root);
  EXPECT_EQ(readOnly.CreateKey(u"C"), 0);
  EXPECT_EQ(readOnly.Open(u"A\\B"), 1);
  EXPECT_EQ(readOnly.WriteDword(u"x", 1), 0);
  EXPECT_EQ(readOnly.DeleteKey(u"x"), 0);
  EXPECT_EQ(readOnly.DeleteValue(u"q"), 1);
  EXPECT_EQ(reg.DeleteKey(u"A", 0), 0);  // relative to the current key A\B
  reg.Close();
  EXPECT_EQ(reg.DeleteKey(u"A", 0), 1);
  EXPECT_EQ(root.GetChildCount(), 0u);
}

TEST(KwRegistry, WorkspaceFileLayout) {
  KwRegKey root;
  root.SetName(u"Root");
  root.SetRevision(1);
  root.SetBinary(u"K\\bin", "\0\0", 2);
  root.SetDword(u"K\\Sub\\n", 7);
  root.GetOrCreateValue(u"K\\unset", 1);
  root.SetString(u"direct", u"not written");
  CMemFile f;
  root.WriteXmlStream(&f);
  EXPECT_EQ(Bytes(f),
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n <REGISTRY>\r\n  <ROOTNAME>Root</ROOTNAME>\r\n"
            "  <Rev>1</Rev>\r\n  <KEY NAME=\"K\">\r\n   <KEY NAME=\"Sub\">\r\n"
            "    <VALUE TYPE=\"DWORD\" NAME=\"n\" DATA=\"7\" />\r\n   </KEY>\r\n"
            "   <VALUE TYPE=\"BINARY\" NAME=\"bin\">\r\nAAAA\r\n   </VALUE>\r\n\r\n  </KEY>\r\n"
            " </REGISTRY>\r\n\r\n");
}

TEST(KwRegistry, WorkspaceRoundTrip) {
  trh_test::TempDir dir;
  KwString path = KwUtf8ToUtf16((dir / "layout.wks").string());
  const auto big = Pattern(129), edge = Pattern(128);
  {
    KwRegKey root;
    root.SetName(u"Root");
    root.SetRevision(3);
    root.SetBinary(u"SOFTWARE\\P\\big", big.data(), 129);
    root.SetBinary(u"SOFTWARE\\P\\edge", edge.data(), 128);
    root.SetDword(u"SOFTWARE\\P\\max", 0xFFFFFFFFu);
    root.SetDword(u"SOFTWARE\\P\\minus", static_cast<uint32_t>(-1));
    root.SetString(u"SOFTWARE\\P\\Q\\text", u"a<b>&\"c\"\r\n丸");
    root.FindValue(u"SOFTWARE\\P\\max")->flag = 9;
    ASSERT_EQ(root.SaveXmlFile(path), 1);
    // Saving again replaces the file through the "-" sibling.
    ASSERT_EQ(root.SaveXmlFile(path), 1);
  }
  std::string text = trh_test::ReadFileBytes(dir / "layout.wks");
  EXPECT_NE(text.find("NAME=\"big\" Compress=\"1\">"), std::string::npos);
  EXPECT_NE(text.find("NAME=\"edge\">"), std::string::npos);
  EXPECT_NE(text.find("DATA=\"4294967295\" Flag=\"9\" />"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir / "layout.wks-"));
  ASSERT_EQ(std::system(("xmllint --noout --nonet '" + (dir / "layout.wks").string() + "'").c_str()), 0);

  KwRegKey back;
  ASSERT_EQ(back.LoadXmlFile(path), 1);
  EXPECT_EQ(back.GetName(), u"Root");
  EXPECT_EQ(back.GetRevision(), 3);
  std::vector<uint8_t> bytes;
  ASSERT_EQ(back.GetBinary(u"SOFTWARE\\P\\big", bytes), 1);
  EXPECT_EQ(bytes, big);
  ASSERT_EQ(back.GetBinary(u"SOFTWARE\\P\\edge", bytes), 1);
  EXPECT_EQ(bytes, edge);
  uint32_t d = 0;
  ASSERT_EQ(back.GetDword(u"SOFTWARE\\P\\max", d), 1);
  EXPECT_EQ(d, 0xFFFFFFFFu);
  EXPECT_EQ(back.FindValue(u"SOFTWARE\\P\\max")->flag, 9u);
  ASSERT_EQ(back.GetDword(u"SOFTWARE\\P\\minus", d), 1);
  EXPECT_EQ(d, 0xFFFFFFFFu);
  KwString s;
  ASSERT_EQ(back.GetString(u"SOFTWARE\\P\\Q\\text", s), 1);
  EXPECT_EQ(s, u"a<b>&\"c\"\r\n丸");

  // Loading again adds every key a second time: the reader never merges.
  ASSERT_EQ(back.LoadXmlFile(path), 1);
  EXPECT_EQ(back.GetChildCount(), 2u);
  // A file that does not parse leaves the tree alone.
  trh_test::WriteFileBytes(dir / "bad.wks", "<REGISTRY><KEY NAME='x'>");
  EXPECT_EQ(back.LoadXmlFile(KwUtf8ToUtf16((dir / "bad.wks").string())), 0);
  EXPECT_EQ(back.GetChildCount(), 2u);
}

TEST(KwRegistry, ReaderRulesForKeysNamedRootAndUnknownElements) {
  std::string doc =
      "<REGISTRY><ROOTNAME>R</ROOTNAME><Rev>4</Rev>"
      "<KEY NAME='Root'><VALUE TYPE='DWORD' NAME='top' DATA='-2'/></KEY>"
      "<KEY NAME='A\\B'><ROOTNAME>ignored</ROOTNAME><Other TYPE='STRING' NAME='s' DATA='v'/>"
      "<VALUE TYPE='WHAT' NAME='u' DATA='1'/></KEY></REGISTRY>";
  KwRegKey root;
  ASSERT_EQ(root.LoadXmlBuffer(reinterpret_cast<const uint8_t*>(doc.data()), static_cast<int32_t>(doc.size())), 1);
  EXPECT_EQ(root.GetName(), u"R");
  EXPECT_EQ(root.GetRevision(), 4);
  uint32_t d = 0;
  ASSERT_EQ(root.GetDword(u"top", d), 1);
  EXPECT_EQ(d, 0xFFFFFFFEu);
  KwString s;
  EXPECT_EQ(root.GetString(u"A\\B\\s", s), 1);
  EXPECT_EQ(s, u"v");
  EXPECT_EQ(root.FindValue(u"A\\B\\u"), nullptr);
  EXPECT_EQ(root.FindKey(u"A\\B")->GetValueCount(), 1u);
}

TEST(KwRegistry, AFailedSaveReturnsZeroKeepsTheOldFileAndSaysWhy) {
  trh_test::TempDir dir;
  KwRegKey root;
  root.SetName(u"Root");
  root.SetString(u"K\\v", KwString(4000, u'x'));

  // The move fails: a folder holds the name.
  std::filesystem::create_directories(dir / "occupied.wks" / "inside");
  KwClearLastError();
  EXPECT_EQ(root.SaveXmlFile(KwUtf8ToUtf16((dir / "occupied.wks").string())), 0);
  EXPECT_NE(KwGetLastError().code, kKwErrNone);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);

  // A write fails half-way (the disk is full): 0, not an exception, and the old file stays.
  const auto saved = dir / "saved.wks";
  trh_test::WriteFileBytes(saved, "old registry");
  EXPECT_TRUE(trh_test::InChildWithFileSizeLimit(1000, [&] {
    KwClearLastError();
    return root.SaveXmlFile(KwUtf8ToUtf16(saved.string())) == 0 && KwGetLastError().code != kKwErrNone;
  }));
  EXPECT_EQ(trh_test::ReadFileBytes(saved), "old registry");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);

  EXPECT_EQ(root.SaveXmlFile(u""), 0);
  EXPECT_EQ(root.SaveXmlFile(KwUtf8ToUtf16(saved.string())), 1);
  EXPECT_NE(trh_test::ReadFileBytes(saved), "old registry");
}
