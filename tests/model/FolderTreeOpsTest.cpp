// Removing subfolders by their place in the folder order, and copies of a tree of
// rendering-parameter sets.
#include <gtest/gtest.h>

#include "foundation/KwStartup.h"
#include "model/project/VltMgr.h"
#include "model/project/VltModelStartup.h"
#include "model/render/RenderParams.h"
#include "model/render/RenderParamsFolder.h"
#include "platform/Runtime.h"

namespace {

using Folder = VltFolder<RenderParams>;

class FolderTreeOps : public ::testing::Test {
 protected:
  void SetUp() override {
    KwFoundationStartup(runtime);
    VltModelStartup(runtime);
  }
  // root: A (A1 (A1x), A2), B (B1): folder order A, B, A1, A2, A1x, B1.
  std::unique_ptr<Folder> Tree() {
    auto root = std::make_unique<Folder>();
    auto add = [](Folder& parent, const char16_t* title) {
      auto* f = new Folder();
      f->SetTitle(title);
      parent.AddFolder(f);
      return f;
    };
    Folder* a = add(*root, u"A");
    Folder* a1 = add(*a, u"A1");
    add(*a1, u"A1x");
    add(*a, u"A2");
    add(*add(*root, u"B"), u"B1");
    return root;
  }
  static KwString Titles(const Folder& f) {
    KwString out;
    for (int32_t i = 0; i < f.GetFolderCount(kVltFolderWholeTree); ++i) out += f.GetFolderAt(i)->GetTitle() + u" ";
    return out;
  }
  Runtime runtime;
};

}  // namespace

TEST_F(FolderTreeOps, RemoveFolderAtCountsDepthFirstByLevels) {
  EXPECT_EQ(Titles(*Tree()), u"A B A1 A2 A1x B1 ");
  struct {
    int32_t index, result;
    const char16_t* left;
  } cases[] = {{-1, 0, u"A B A1 A2 A1x B1 "}, {0, 1, u"B B1 "},           {1, 1, u"A A1 A2 A1x "},
               {2, 1, u"A B A2 B1 "},         {3, 1, u"A B A1 A1x B1 "}, {4, 1, u"A B A1 A2 B1 "},
               {5, 1, u"A B A1 A2 A1x "},     {6, 0, u"A B A1 A2 A1x B1 "}};
  for (const auto& c : cases) {
    auto root = Tree();
    root->SetModifiedTree(0, false, kVltFolderWholeTree);
    EXPECT_EQ(root->RemoveFolderAt(c.index, true), c.result) << c.index;
    EXPECT_EQ(Titles(*root), c.left) << c.index;
    EXPECT_EQ(root->IsModifiedTree(kVltFolderWholeTree), c.result == 1) << c.index;
  }
  // Taken out without deleting: the caller owns it.
  auto root = Tree();
  Folder* a1 = root->GetFolderAt(2);
  ASSERT_EQ(root->RemoveFolderAt(2, false), 1);
  std::unique_ptr<Folder> owned(a1);
  EXPECT_EQ(owned->GetParent(), nullptr);
  EXPECT_EQ(owned->GetChildCount(), 1);
}

TEST_F(FolderTreeOps, DuplicatedRenderParamsTreesShareOrCopyTheirSets) {
  VltMgr project(0);
  Folder source;
  source.SetTitle(u"Package");
  source.SetOwnsItems(1);
  auto* top = new RenderParams();
  top->SetName(u"Top");
  source.AddItem(top);
  auto* sub = new Folder();
  sub->SetTitle(u"Sub");
  source.AddFolder(sub);
  auto* inner = new RenderParams();
  inner->SetName(u"Inner");
  sub->AddItem(inner);
  source.SetOwnerAll(&project);
  source.GetCompanion()->SetName(u"Record");
  for (bool deep : {false, true}) {
    std::unique_ptr<Folder> copy = DuplicateRenderParamsFolder(source, deep);
    EXPECT_EQ(copy->GetTitle(), u"Package");
    EXPECT_EQ(copy->GetOwnsItems(), deep ? 1 : 0);
    EXPECT_FALSE(copy->IsModified());
    ASSERT_EQ(copy->GetChildCount(), 1);
    EXPECT_EQ(copy->GetChild(0)->GetTitle(), u"Sub");
    EXPECT_EQ(copy->GetChild(0)->GetParent(), copy.get());
    EXPECT_EQ(copy->GetChild(0)->GetOwnsItems(), deep ? 1 : 0);
    ASSERT_EQ(copy->GetItemCount(kVltFolderWholeTree), 2);
    RenderParams* a = copy->GetItemAt(0);
    RenderParams* b = copy->GetItemAt(1);
    EXPECT_EQ(a->GetName(), u"Top");
    EXPECT_EQ(b->GetName(), u"Inner");
    EXPECT_EQ(a == top, !deep);
    EXPECT_EQ(b == inner, !deep);
    EXPECT_EQ(a->GetOwnerId(), project.GetId());
    EXPECT_EQ(copy->GetOwner(), &project);
  }
  // The source's sets are still its own, with their owner.
  EXPECT_EQ(top->GetOwnerId(), project.GetId());
  EXPECT_EQ(source.GetItemCount(kVltFolderWholeTree), 2);
}
