#include <gtest/gtest.h>

#include "foundation/KwStartup.h"
#include "model/base/VltBase.h"
#include "model/base/VltFolder.h"
#include "platform/Runtime.h"

namespace {

int g_alive = 0;

// Items with their own ids, as the model's objects get them from their families.
struct Item : VltBase {
  static constexpr KwFolderFamily kFolderFamily = KwFolderFamily::VltLayer;
  Item() { ++g_alive; }
  Item(uint32_t id, const char16_t* name) : Item() {
    SetId(id);
    SetName(name);
  }
  ~Item() override { --g_alive; }
};

struct OtherItem : VltBase {
  static constexpr KwFolderFamily kFolderFamily = KwFolderFamily::VltDb;
};

using Folder = VltFolder<Item>;

class VltFolderTest : public ::testing::Test {
 protected:
  void SetUp() override { KwFoundationStartup(runtime); }
  Runtime runtime;
};

// Root (2 items) with A (3 items; child A1 with 1 item) and B (2 items).
struct Tree {
  Folder root;
  Folder* a = nullptr;
  Folder* a1 = nullptr;
  Folder* b = nullptr;
  Tree() {
    root.SetTitle(u"Project");
    a = root.FindFolderById(root.AddFolder(nullptr));
    a->SetTitle(u"Roads");
    b = root.FindFolderById(root.AddFolder(nullptr));
    b->SetTitle(u"Rivers");
    a1 = a->FindFolderById(a->AddFolder(nullptr));
    a1->SetTitle(u"Old");
    uint32_t id = 1;
    for (int i = 0; i < 2; ++i) root.AddItem(new Item(id++, u"r"));
    for (int i = 0; i < 3; ++i) a->AddItem(new Item(id++, u"a"));
    a1->AddItem(new Item(id++, u"Bridges"));
    for (int i = 0; i < 2; ++i) b->AddItem(new Item(id++, u"b"));
  }
};

}  // namespace

TEST_F(VltFolderTest, IdsArePerKindAndNeverReused) {
  auto first = std::make_unique<Folder>();
  EXPECT_EQ(first->GetId(), 1u);
  VltFolder<OtherItem> other;  // another kind uses up none of this kind's ids
  EXPECT_EQ(other.GetId(), 1u);
  first.reset();
  Folder second;
  EXPECT_EQ(second.GetId(), 2u);
}

TEST_F(VltFolderTest, AnItemIsHeldOnceInATreeButMayBeInASiblingTree) {
  Tree t;
  Item* held = t.root.FindItemById(6);
  ASSERT_NE(held, nullptr);
  Item* copy = new Item(6, u"dup");
  EXPECT_EQ(t.root.AddItem(copy), 0);
  EXPECT_EQ(t.a->AddItem(copy), 0);
  EXPECT_EQ(t.b->AddItem(copy), 1);  // B's subtree does not hold id 6
  EXPECT_EQ(t.root.AddItem(nullptr), 0);
  EXPECT_EQ(t.root.AddFolder(t.a1), 0u);  // already below the root
}

TEST_F(VltFolderTest, FlatIndexesWalkTheTreeDepthFirst) {
  Tree t;
  struct {
    int32_t index;
    uint32_t id;  // 0: null
  } items[] = {{0, 1}, {1, 2}, {2, 3}, {4, 5}, {5, 6}, {6, 7}, {7, 8}, {8, 0}, {-1, 0}};
  for (const auto& c : items) {
    Item* item = t.root.GetItemAt(c.index);
    EXPECT_EQ(item ? item->GetId() : 0u, c.id) << c.index;
  }
  EXPECT_EQ(t.root.GetItemCount(0), 2);
  EXPECT_EQ(t.root.GetItemCount(1), 7);
  EXPECT_EQ(t.root.GetItemCount(kVltFolderWholeTree), 8);
  EXPECT_EQ(t.root.GetFolderAt(0), t.a);
  EXPECT_EQ(t.root.GetFolderAt(1), t.b);
  EXPECT_EQ(t.root.GetFolderAt(2), t.a1);
  EXPECT_EQ(t.root.GetFolderAt(3), nullptr);
  EXPECT_EQ(t.root.GetFolderCount(kVltFolderWholeTree), 3);
  EXPECT_EQ(t.root.GetItem(5, true), t.root.GetItem(6, false));
}

TEST_F(VltFolderTest, PathsAndPathLookups) {
  Tree t;
  EXPECT_EQ(t.root.GetFolderPath(), u"\\");
  EXPECT_EQ(t.a->GetFolderPath(), u"\\Roads\\");
  EXPECT_EQ(t.a1->GetFolderPath(), u"\\Roads\\Old\\");
  EXPECT_EQ(t.root.GetItemPath(6), u"\\Roads\\Old\\Bridges");
  EXPECT_EQ(t.root.GetItemPath(99), u"");
  struct {
    const char16_t* path;
    uint32_t id;
  } lookups[] = {{u"\\Roads\\Old\\Bridges", 6},
                 {u"Roads\\Old\\Bridges", 6},
                 {u"\\Roads\\Bridges", 0},
                 {u"Bridges", 0},
                 {u"\\r", 1},
                 {u"\\Roads\\", 0},
                 {u"", 0},
                 {u"\\roads\\Old\\Bridges", 0}};
  for (const auto& c : lookups) {
    Item* item = t.root.FindItemByPath(c.path);
    EXPECT_EQ(item ? item->GetId() : 0u, c.id) << KwUtf16ToUtf8(c.path);
  }
  EXPECT_EQ(t.root.FindFolderByTitle(u"roads", 9), nullptr);
  EXPECT_EQ(t.root.FindFolderByTitle(u"Old", 0), nullptr);
  EXPECT_EQ(t.root.FindFolderByTitle(u"Old", 1), t.a1);
  EXPECT_EQ(t.root.FindItemByTitle(u"Bridges", 2), t.root.FindItemById(6));
}

TEST_F(VltFolderTest, TitleFollowsCompanionAndOwnershipDecidesItemLifetime) {
  Folder folder;
  folder.SetTitle(u"Layers");
  EXPECT_EQ(folder.GetCompanion()->GetName(), u"Layers");
  folder.SetTitle(nullptr);
  EXPECT_EQ(folder.GetTitle(), u"");
  EXPECT_EQ(folder.GetCompanion()->GetName(), u"");
  EXPECT_EQ(folder.IsModified(), 1);

  VltBase project;
  project.SetId(42);
  const int before = g_alive;
  Item kept(1, u"kept");
  {
    Folder borrowed;
    borrowed.SetOwnsItemsAll(0);
    Folder* child = borrowed.FindFolderById(borrowed.AddFolder(nullptr));
    EXPECT_EQ(child->GetOwnsItems(), 0);
    child->AddItem(&kept);
    borrowed.SetOwnerAll(&project);
    EXPECT_EQ(kept.GetOwnerId(), 42u);
  }
  EXPECT_EQ(g_alive, before + 1);  // the companions went, the item stayed
  {
    Folder owning;
    owning.AddItem(new Item(2, u"owned"));
  }
  EXPECT_EQ(g_alive, before + 1);
}
