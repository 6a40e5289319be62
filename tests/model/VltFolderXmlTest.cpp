// The folder tree's shape in XML: subfolders before item entries, and reading it back
// from a pending list in flat order.
#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "foundation/KwStartup.h"
#include "model/base/VltBase.h"
#include "model/project/VltFolderXml.h"
#include "platform/CFile.h"
#include "platform/Runtime.h"

namespace {

struct Entry : VltBase {
  static constexpr KwFolderFamily kFolderFamily = KwFolderFamily::VltTin;
  Entry() = default;
  Entry(uint32_t id, const char16_t* name) {
    SetId(id);
    SetName(name);
  }
};

using Folder = VltFolder<Entry>;

std::string Text(CMemFile& file) {
  const uint64_t size = file.GetLength();
  std::string bytes(size, '\0');
  file.SeekToBegin();
  file.Read(bytes.data(), static_cast<uint32_t>(size));
  return bytes;
}

std::unique_ptr<COXParserElement> Element(const char16_t* name, std::initializer_list<COXAttribute> attributes) {
  auto element = std::make_unique<COXParserElement>(name);
  for (const COXAttribute& attribute : attributes) element->AddAttribute(attribute);
  return element;
}

class VltFolderXmlTest : public ::testing::Test {
 protected:
  void SetUp() override { KwFoundationStartup(runtime); }
  Runtime runtime;
};

}  // namespace

TEST_F(VltFolderXmlTest, SubfolderElementsComeBeforeItemEntries) {
  Folder root;
  root.SetTitle(u"P<1>");
  root.AddItem(new Entry(1, u"a&b"));
  Folder* sub = root.GetFolder(int32_t(root.AddFolder(nullptr)), false);
  sub->SetTitle(u"S");
  sub->AddItem(new Entry(2, u"c"));
  CMemFile file;
  KwXmlWrite writer;
  writer.SetFile(&file);
  writer.SetIndentChar(u' ');
  WriteFolderXml(writer, 0, root, u"RootLayerFolder", u"LayerFolder", u"LayerItem");
  EXPECT_EQ(Text(file),
            "<RootLayerFolder Title=\"P&lt;1&gt;\" Items=\"1\" Childs=\"1\">\r\n"
            " <LayerFolder Title=\"S\" Items=\"1\" Childs=\"0\">\r\n"
            "  <LayerItem Index=\"0\">c</LayerItem>\r\n"
            " </LayerFolder>\r\n"
            " <LayerItem Index=\"0\">a&amp;b</LayerItem>\r\n"
            "</RootLayerFolder>\r\n");
}

TEST_F(VltFolderXmlTest, ReadingTakesItemsFromThePendingListInFlatOrder) {
  auto root = Element(u"RootDbFolder", {COXAttribute(u"Title", u"P"), COXAttribute(u"Items", u"1")});
  auto sub = Element(u"dbfolder", {COXAttribute(u"title", u"S"), COXAttribute(u"Items", 3)});
  root->AddObject(std::move(sub));
  root->AddObject(Element(u"Other", {COXAttribute(u"Items", 5)}));  // not a subfolder: ignored

  Entry* own = new Entry(1, u"own");
  Entry* inner = new Entry(2, u"inner");
  std::deque<Entry*> pending{own, nullptr, inner};
  Folder folder;
  ReadFolderXml(*root, folder, pending, u"DbFolder");
  EXPECT_TRUE(pending.empty());
  EXPECT_EQ(folder.GetTitle(), u"P");
  ASSERT_EQ(folder.GetChildCount(), 1);
  EXPECT_EQ(folder.GetChild(0)->GetTitle(), u"S");
  EXPECT_EQ(folder.GetItemAt(0), own);
  EXPECT_EQ(folder.GetItemAt(1), inner);  // the null entry was dropped, the count ran out
  EXPECT_EQ(folder.GetItemCount(kVltFolderWholeTree), 2);
  EXPECT_NE(folder.GetChild(0)->GetCompanion(), nullptr);
}
