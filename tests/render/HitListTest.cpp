#include <gtest/gtest.h>

#include "render/view/VltHitList.h"

namespace {

_ITEMID Item(int32_t id, int32_t layer = 1, int32_t kind = 2) {
  _ITEMID r;
  _ITEMID::Init(r, layer, kind, id);
  return r;
}

std::vector<double> Distances(const VltHitList& list) {
  std::vector<double> out;
  for (int i = 0; i < list.GetCount(); ++i) out.push_back(list.Hit(i).distance);
  return out;
}

TEST(VltHitList, AddNearestKeepsHitsWithinATenthOfAPercent) {
  VltHitList list;
  EXPECT_TRUE(list.AddNearest(Item(1), 10.0, {0, 0}, 0));
  EXPECT_TRUE(list.AddNearest(Item(2), 10.009, {0, 0}, 0));
  EXPECT_FALSE(list.AddNearest(Item(3), 10.011, {0, 0}, 0));
  EXPECT_EQ(list.GetCount(), 2);
  EXPECT_TRUE(list.AddNearest(Item(4), 9.989, {0, 0}, 0));
  ASSERT_EQ(list.GetCount(), 1);
  EXPECT_EQ(list.Hit(0).itemId, 4);

  VltHitList zero;
  EXPECT_TRUE(zero.AddNearest(Item(1), 0, {0, 0}, 0));
  EXPECT_FALSE(zero.AddNearest(Item(2), 1e-12, {0, 0}, 0));
  EXPECT_TRUE(zero.AddNearest(Item(2), 0, {0, 0}, 0));
}

TEST(VltHitList, RepeatsAreFolded) {
  VltHitList nearest;
  EXPECT_TRUE(nearest.AddNearest(Item(1), 5, {1, 1}, 0));
  EXPECT_FALSE(nearest.AddNearest(Item(1), 5, {1, 1}, 0));
  EXPECT_TRUE(nearest.AddNearest(Item(1), 5, {1, 2}, 0)) << "another point";
  VltHitList other;
  other.AddNearest(Item(2), 5, {1, 1}, 0);
  EXPECT_TRUE(other.AddNearest(Item(1), 5, {1, 1}, 0));
  EXPECT_TRUE(other.AddNearest(Item(1), 5, {1, 1}, 0)) << "another hit stands before it";

  VltHitList all;
  all.AddHit(Item(1), 4, {1, 1}, 0);
  all.AddHit(Item(1), 3, {2, 2}, 0);
  all.AddHit(Item(1), 5, {3, 3}, 0);
  ASSERT_EQ(all.GetCount(), 1);
  EXPECT_EQ(all.Hit(0).distance, 3);
  EXPECT_EQ(all.Hit(0).point.x, 2);
  all.AddHit(Item(2), 1, {0, 0}, 0);
  all.AddHit(Item(1), 9, {0, 0}, 0);
  EXPECT_EQ(Distances(all), (std::vector<double>{3, 1, 9}));
  all.AddHit(Item(1), 9, {0, 0}, 7);
  EXPECT_EQ(all.GetCount(), 4) << "the extra value is part of the identity";
}

TEST(VltHitList, CountSortAndItemIds) {
  VltHitList list;
  for (double d : {5.0, 5.004, 5.006}) list.AddHit(Item(int32_t(d * 1000)), d, {}, 0);
  EXPECT_EQ(list.CountNearest(), 2);

  VltHitList sorted;
  for (double d : {3.0, 2.001, 2.0}) sorted.AddHit(Item(int32_t(d * 1000), 7, 3), d, {}, 0);
  sorted.SortByDistance();
  ItemIdArray ids(1);
  EXPECT_EQ(sorted.ToItemIds(ids, 0), 2);
  ASSERT_EQ(ids.size(), 3u);
  EXPECT_EQ(ids[1].ItemId, 2000);
  EXPECT_EQ(ids[1].LayerId, 7);
  EXPECT_EQ(ids[1].Kind, 3);
  EXPECT_EQ(sorted.ToItemIds(ids, 1), 3);
  EXPECT_EQ(VltHitList().ToItemIds(ids, 1), 0);

  VltHitList order;
  order.AddHit(Item(1), 3, {}, 0);
  order.AddHit(Item(2), 1, {}, 0);
  order.AddHit(Item(3), 3, {}, 0);
  order.SortByDistance();
  EXPECT_EQ(order.Hit(0).itemId, 2);
  EXPECT_EQ(order.Hit(1).itemId, 1);
  EXPECT_EQ(order.Hit(2).itemId, 3);
}

TEST(VltHitList, GetHitAndMerges) {
  VltHitList list;
  list.AddHit(Item(1), 2, {4, 5, 6}, 9);
  _ITEMID id;
  id.Index = 77;
  double d = -1;
  EXPECT_FALSE(list.GetHit(1, id, &d));
  EXPECT_EQ(d, -1);
  EXPECT_EQ(id.ItemId, 0);
  _FPOINT p;
  int32_t extra = 0;
  ASSERT_TRUE(list.GetHit(0, id, &d, &p, &extra));
  EXPECT_EQ(id.ItemId, 1);
  EXPECT_EQ(id.Index, 77) << "other fields are left";
  EXPECT_EQ(d, 2);
  EXPECT_EQ(p.z, 6);
  EXPECT_EQ(extra, 9);

  VltHitList other;
  other.AddHit(Item(1), 1, {0, 0}, 9);
  other.AddHit(Item(5), 3, {0, 0}, 0);
  EXPECT_TRUE(list.MergeNearer(other));
  EXPECT_EQ(Distances(list), (std::vector<double>{1, 3}));
  EXPECT_FALSE(list.MergeNearer(VltHitList()));
  list.Merge(list);
  EXPECT_EQ(list.GetCount(), 4);
  EXPECT_EQ(list.Hit(3).sequence, 3);
}

}  // namespace
