#include <gtest/gtest.h>

#include "model/eshape/EShapeLayerTestUtil.h"

using namespace eshape_test;

namespace {

class VltEShapeGroupTest : public EShapeLayerTest {};

}  // namespace

TEST_F(VltEShapeGroupTest, MembersAreWrittenByUidAndResolvedOnReading) {
  VltEShape& layer = Drawing();
  ASSERT_EQ(layer.AddElm(PointAt(1, 2, 0x1A2B)), 1);
  ASSERT_EQ(layer.AddElm(PointAt(3, 4, 0x3C4D)), 2);
  auto group = GroupOf(layer, {1, 2, 9});  // 9 is gone and is left out
  const std::string xml = Xml(*group);
  EXPECT_NE(xml.find("<member>\r\n   1A2B\r\n   3C4D\r\n  </member>"), std::string::npos) << xml;

  auto read = std::make_unique<VltEShapeGroup>(int32_t(layer.GetId()));
  int accepted = 0;
  auto back = ReadXml<VltEShapeGroup>(xml, &VltEShapeGroup::ReadGroupXml, &accepted);
  EXPECT_EQ(accepted, 0);  // made without a layer
  back.reset();
  model_xml_test::Parsed parsed("<?xml version=\"1.0\"?><Doc>" + xml + "</Doc>");
  ASSERT_EQ(read->ReadGroupXml(parsed.Find(u"Group")), 1);
  EXPECT_EQ(read->Type, kEShapeGroup);
  EXPECT_EQ(read->members.Vector(), (std::vector<int32_t>{1, 2}));

  // Unknown uIDs: rejected.
  auto unknown = std::make_unique<VltEShapeGroup>(int32_t(layer.GetId()));
  model_xml_test::Parsed other(
      "<?xml version=\"1.0\"?><Doc><Group Type=\"1001\"><member>FFFF, 0</member></Group></Doc>");
  EXPECT_EQ(unknown->ReadGroupXml(other.Find(u"Group")), 0);
}

TEST_F(VltEShapeGroupTest, ExtentIsTheUnionOfItsMembers) {
  VltEShape& layer = Drawing();
  layer.AddElm(PointAt(1, 2));
  layer.AddElm(LineThrough({{0, 0, 0}, {4, 1, 0}}));
  auto group = GroupOf(layer, {1, 2});
  _FRECT box;
  EXPECT_EQ(group->GetExtent(nullptr), 1);
  EXPECT_EQ(group->GetExtent(&box), 1);
  ExpectRect(box, 0, 0, 4, 2);
  // A group inside a group adds its own members.
  layer.AddElm(std::move(group));
  layer.AddElm(PointAt(-3, 5));
  auto outer = GroupOf(layer, {3, 4});
  EXPECT_EQ(outer->GetExtent(&box), 1);
  ExpectRect(box, -3, 0, 4, 5);
  // No live member, no type, or no layer: no extent.
  EXPECT_EQ(GroupOf(layer, {99})->GetExtent(&box), 0);
  auto untyped = GroupOf(layer, {1});
  untyped->Type = 0;
  EXPECT_EQ(untyped->GetExtent(nullptr), 0);
  VltEShapeGroup orphan(0, true);
  orphan.Type = kEShapeGroup;
  orphan.members.Add(1);
  EXPECT_EQ(orphan.GetExtent(&box), 0);
}

TEST_F(VltEShapeGroupTest, GroupsThatReachThemselvesStillAnswerTheirExtent) {
  // Two groups naming each other and a point, as records of the undo history can leave
  // them: each group is walked once.
  VltEShape& layer = Drawing();
  const int32_t id = int32_t(layer.GetId());
  auto first = GroupOf(layer, {2, 3});
  auto second = GroupOf(layer, {1, 2});
  for (auto* group : {first.get(), second.get()}) {
    std::unique_ptr<VltEShapeElm> back = FromBytes(Bytes(*group));
    ASSERT_TRUE(back && back->IsGroup());
    EXPECT_EQ(dynamic_cast<VltEShapeGroup&>(*back).layerId, id);
    layer.AddElm(std::move(back));
  }
  layer.AddElm(PointAt(6, 7));
  _FRECT box;
  EXPECT_EQ(layer.GetElmExtent(1, &box), 1);
  ExpectRect(box, 6, 7, 6, 7);
  EXPECT_EQ(layer.GetElmExtent(2, &box), 1);
}

TEST_F(VltEShapeGroupTest, BinaryMemberCountsAreCheckedAgainstTheBytesLeft) {
  auto group = GroupOf(Drawing(), {5, 6, 7});
  group->Par = 4;
  group->Layer = 2;
  auto back = RoundTrip(*group);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->members.Vector(), (std::vector<int32_t>{5, 6, 7}));
  EXPECT_EQ(Bytes(*back), Bytes(*group));
  std::vector<uint8_t> bytes = Bytes(*group);
  const size_t countAt = VltEShapeElm::kHeaderSize + 4;
  for (int32_t count : {1 << 30, -1, 4}) {
    for (int i = 0; i < 4; ++i) bytes[countAt + size_t(i)] = uint8_t(uint32_t(count) >> (8 * i));
    VltEShapeGroup read;
    EXPECT_EQ(ReadInto(read, bytes), 0) << count;
    EXPECT_EQ(read.members.GetSize(), 0);
  }
  // Copies belong to the same layer without parent or sub-layer.
  auto copy = group->Clone();
  EXPECT_EQ(copy->uID, group->uID);
  EXPECT_EQ(copy->Par, 0);
  EXPECT_EQ(copy->Layer, 0);
  EXPECT_EQ(dynamic_cast<VltEShapeGroup&>(*copy).members.Vector(), group->members.Vector());
  EXPECT_NE(group->CloneNew()->uID, group->uID);
}
