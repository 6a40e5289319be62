// Tree operations of the folder: modified state with depths, removal, replacement, moving,
// indexing and collecting in flat order.
#include <gtest/gtest.h>

#include "foundation/KwStartup.h"
#include "model/base/VltBase.h"
#include "model/base/VltFolder.h"
#include "platform/Runtime.h"

namespace {

struct Node : VltBase {
  static constexpr KwFolderFamily kFolderFamily = KwFolderFamily::VltPicture;
  Node() = default;
  Node(uint32_t id, const char16_t* name) {
    SetId(id);
    SetName(name);
    VltBase::SetModified(0);
  }
};

using Folder = VltFolder<Node>;

// root: a, b; S: c; S/T: d
struct Tree {
  Folder root;
  Folder* s = nullptr;
  Folder* t = nullptr;
  Node* a = new Node(1, u"a");
  Node* b = new Node(2, u"b");
  Node* c = new Node(3, u"c");
  Node* d = new Node(4, u"d");
  Tree() {
    root.AddItem(a);
    root.AddItem(b);
    s = root.GetFolder(int32_t(root.AddFolder(nullptr)), false);
    s->SetTitle(u"S");
    s->AddItem(c);
    t = s->GetFolder(int32_t(s->AddFolder(nullptr)), false);
    t->SetTitle(u"T");
    t->AddItem(d);
    root.ClearModifiedTree();
  }
  std::vector<KwString> Names() const {
    std::vector<Node*> items;
    root.CollectItems(items);
    std::vector<KwString> names;
    for (Node* item : items) names.push_back(item->GetName());
    return names;
  }
};

class VltFolderTreeTest : public ::testing::Test {
 protected:
  void SetUp() override { KwFoundationStartup(runtime); }
  Runtime runtime;
};

}  // namespace

TEST_F(VltFolderTreeTest, FlatOrderIndexAndRemovalAtMarkOnlyTheHoldingFolder) {
  Tree tree;
  EXPECT_EQ(tree.Names(), (std::vector<KwString>{u"a", u"b", u"c", u"d"}));
  EXPECT_EQ(tree.root.IndexOf(4), 3);
  EXPECT_EQ(tree.root.IndexOf(99), -1);
  EXPECT_EQ(tree.root.FirstItem(), tree.a);
  EXPECT_TRUE(tree.root.RemoveItemAt(3, true));
  EXPECT_TRUE(tree.t->IsModified());
  EXPECT_FALSE(tree.root.IsModified());
  EXPECT_FALSE(tree.s->IsModified());
  EXPECT_FALSE(tree.root.RemoveItemAt(3, true));
  EXPECT_FALSE(tree.root.RemoveItemAt(-1, true));
  EXPECT_TRUE(tree.root.RemoveItem(3, false, true));  // by id: c
  EXPECT_EQ(tree.Names(), (std::vector<KwString>{u"a", u"b"}));
}

TEST_F(VltFolderTreeTest, ModifiedTestHonoursDepth) {
  Tree tree;
  tree.c->SetModified(1);
  EXPECT_FALSE(tree.root.IsModifiedTree(0));
  EXPECT_TRUE(tree.root.IsModifiedTree(1));
  tree.c->SetModified(0);
  tree.a->SetModified(1);
  EXPECT_TRUE(tree.root.IsModifiedTree(0));
  EXPECT_FALSE(tree.root.IsModifiedTree(-1));
  tree.root.GetCompanion()->SetModified(1);
  EXPECT_TRUE(tree.root.IsModifiedTree(-1));
}

TEST_F(VltFolderTreeTest, SettingNeverSpreadsClearingSpreadsToFoldersAndCompanions) {
  Tree tree;
  tree.root.SetModifiedTree(1, true, kVltFolderWholeTree);
  EXPECT_TRUE(tree.root.IsModified());
  EXPECT_FALSE(tree.s->IsModified());
  tree.s->SetModified(1);
  tree.t->GetCompanion()->SetModified(1);
  tree.d->SetModified(1);
  tree.root.SetModifiedTree(0, false, kVltFolderWholeTree);
  EXPECT_FALSE(tree.root.IsModified());
  EXPECT_FALSE(tree.s->IsModified());
  EXPECT_FALSE(tree.t->GetCompanion()->IsModified());
  EXPECT_TRUE(tree.d->IsModified());  // items only with the with-items flag
  tree.root.ClearModifiedTree();
  EXPECT_FALSE(tree.d->IsModified());
}

TEST_F(VltFolderTreeTest, ReplaceKeepsPositionAndLeavesTheOldObjectAlive) {
  Tree tree;
  Node* replacement = new Node(7, u"new");
  EXPECT_TRUE(tree.root.ReplaceItem(2, replacement));
  EXPECT_EQ(tree.Names(), (std::vector<KwString>{u"a", u"new", u"c", u"d"}));
  EXPECT_EQ(tree.b->GetName(), u"b");
  EXPECT_FALSE(tree.root.ReplaceItem(99, replacement));
  delete tree.b;
}

TEST_F(VltFolderTreeTest, MoveItemRotatesOwnItems) {
  struct Case {
    int32_t target, source;
    std::vector<KwString> expected;
  };
  for (const Case& c : {Case{0, 2, {u"z", u"x", u"y"}}, Case{2, 0, {u"y", u"z", u"x"}}}) {
    Folder folder;
    folder.AddItem(new Node(1, u"x"));
    folder.AddItem(new Node(2, u"y"));
    folder.AddItem(new Node(3, u"z"));
    folder.SetModified(0);
    EXPECT_EQ(folder.MoveItem(c.target, c.source), 1);
    std::vector<KwString> names;
    for (Node* item : folder.GetOwnItems()) names.push_back(item->GetName());
    EXPECT_EQ(names, c.expected);
    EXPECT_FALSE(folder.IsModified());
  }
}

TEST_F(VltFolderTreeTest, PathLookupIgnoresEmptyPartsAndComparesCase) {
  Tree tree;
  for (const char16_t* path : {u"\\S\\c", u"S\\c", u"S\\\\c", u"S\\T\\d"})
    EXPECT_NE(tree.root.FindItemByPath(path), nullptr) << KwUtf16ToUtf8(path);
  EXPECT_EQ(tree.root.FindItemByPath(u"s\\c"), nullptr);
  EXPECT_EQ(tree.root.FindItemByPath(tree.root.GetItemPath(4).c_str()), tree.d);
}

TEST_F(VltFolderTreeTest, FolderWithoutCompanion) {
  Folder folder(Folder::kNoCompanion);
  EXPECT_EQ(folder.GetCompanion(), nullptr);
  folder.SetTitle(u"x");
  EXPECT_TRUE(folder.IsModifiedTree(-1));
  folder.ClearModifiedTree();
  EXPECT_FALSE(folder.IsModifiedTree(kVltFolderWholeTree));
}
