// Layer duplication through the binary body: names, paths, empty copies, copies without
// the background image, and that no file of the user's is written.
#include <gtest/gtest.h>

#include <filesystem>

#include "VltLayerTestUtil.h"
#include "model/db/VltFieldType.h"
#include "model/layer/VltLayer.h"

namespace {

using layer_test::AddArc;

class PathProjects : public layer_test::FakeProjects {
 public:
  std::vector<KwString> GetLayerPaths(uint32_t) override { return paths; }
  std::vector<KwString> paths;
};

class LayerDupTest : public layer_test::LayerTest {
 protected:
  void SetUp() override {
    LayerTest::SetUp();
    VltLayerServicesFind()->projects = &projects;
    projects.project.SetId(960);
  }
  void TearDown() override { VltLayerServicesFind()->projects = nullptr; }
  PathProjects projects;
};

void Roads(VltLayer& layer, int arcs) {
  layer.SetName(u"Roads");
  for (int i = 0; i < arcs; ++i) AddArc(layer, {{double(i), 0, 0}, {double(i), 1, 0}});
  VltDb* db = layer.GetDb(kVltKindArc);
  db->AddFieldNamed(kVltTypeInteger, u"幅", 0, 0);
  db->SetRecordCount(arcs);
}

TEST_F(LayerDupTest, NameAndPath) {
  VltLayer layer;
  Roads(layer, 3);
  auto copy = layer.Dup(1);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->GetName(), u"Roads (Dup)");
  EXPECT_TRUE(copy->GetPathName().empty());
  EXPECT_EQ(copy->Arcs().Count, 3);
  EXPECT_NE(copy->GetId(), layer.GetId());
  EXPECT_EQ(layer.Dup(1 | 0x8000)->GetName(), u"Roads");

  layer.SetPathName(u"/maps/roads.nav");
  EXPECT_EQ(layer.Dup(1)->GetPathName(), u"/maps/roads~.nav");
  layer.SetOwner(&projects.project);
  projects.paths = {u"/other.nav", u"/MAPS/ROADS~.NAV"};
  EXPECT_EQ(layer.Dup(1)->GetPathName(), u"/maps/roads~~.nav");
}

TEST_F(LayerDupTest, EmptyCopyKeepsStructureAndLeavesTheSourceAlone) {
  VltLayer layer;
  Roads(layer, 1000);
  int saves = 0;
  layer.PutImage(std::make_unique<layer_test::FakeImage>(true, &saves));
  layer.GetLayerBkImage().ImageMode = 1;
  layer.SetModified(1);
  const uint64_t serial = layer.GetChangeSerial();

  auto copy = layer.Dup(0);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->Arcs().Count, 0);
  EXPECT_EQ(copy->Nodes().Count, 0);
  EXPECT_EQ(copy->GetDb(kVltKindArc)->GetFieldCount(), 1);
  EXPECT_EQ(copy->GetDb(kVltKindArc)->GetRecordCount(), 0);
  EXPECT_FALSE(copy->HasImage());

  EXPECT_EQ(layer.Arcs().Count, 1000);
  EXPECT_EQ(layer.GetDb(kVltKindArc)->GetRecordCount(), 1000);
  EXPECT_TRUE(layer.HasImage());
  EXPECT_EQ(layer.GetLayerBkImage().ImageMode, 1);
  EXPECT_TRUE(layer.IsModified());
  EXPECT_EQ(layer.GetChangeSerial(), serial);
}

TEST_F(LayerDupTest, FullCopyWithoutImageAndWithoutWritingUserFiles) {
  VltLayer layer;
  Roads(layer, 5);
  int saves = 0;
  const std::filesystem::path image = dir / "photo.tif";
  layer.PutImage(std::make_unique<layer_test::FakeImage>(true, &saves));
  layer.GetLayerBkImage().ImageMode = 0;
  layer.GetLayerBkImage().ImagePath = KwUtf8ToUtf16(image.string());

  auto bare = layer.Dup(1 | 0x2000);
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->Arcs().Count, 5);
  EXPECT_FALSE(bare->HasImage());
  EXPECT_TRUE(layer.HasImage());

  // A modified image that the source would save to its path travels inside the copy.
  auto full = layer.Dup(1);
  ASSERT_TRUE(full);
  EXPECT_EQ(saves, 0);
  EXPECT_FALSE(std::filesystem::exists(image));
  EXPECT_TRUE(full->HasImage());
  EXPECT_EQ(layer.GetLayerBkImage().ImageMode, 0);
}

TEST_F(LayerDupTest, KeepIdsAndMarkedItemsMode) {
  VltLayer layer;
  Roads(layer, 4);
  layer_test::KillArc(layer, 2);  // a gap the copy keeps with 0x1000
  auto kept = layer.Dup(1 | 0x1000);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->Arcs().Count, 4);
  EXPECT_FALSE(kept->Arcs().Items[2].IsLive());
  EXPECT_EQ(kept->LinkWordA, 0);
  // Nothing marked: the marked-items copy is an empty layer of the same structure.
  auto marked = layer.Dup(2);
  ASSERT_TRUE(marked);
  EXPECT_EQ(marked->CountArcs(), 0);
  EXPECT_EQ(marked->GetName(), u"Roads (Dup)");
}

}  // namespace
