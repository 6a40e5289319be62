#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "foundation/KwIdRegistry.h"
#include "platform/Runtime.h"

namespace {
struct Obj : KwIdObject {
  uint32_t id = 0;
  uint32_t GetId() const override { return id; }
  void SetId(uint32_t v) override { id = v; }
};

Obj& Enter(KwIdRegistry& reg, Obj& o) {
  o.id = reg.Register(&o);
  return o;
}
}  // namespace

TEST(KwIdRegistry, HandsOutAscendingIdsAndNeverReusesThem) {
  KwIdRegistry reg;
  Obj a, b, c, d;
  EXPECT_EQ(Enter(reg, a).id, 1u);
  EXPECT_EQ(Enter(reg, b).id, 2u);
  EXPECT_EQ(Enter(reg, c).id, 3u);
  reg.Unregister(&b);
  EXPECT_EQ(reg.Find(2), nullptr);
  EXPECT_EQ(Enter(reg, d).id, 4u);
  std::vector<KwIdObject*> list{nullptr};
  EXPECT_EQ(reg.ListObjects(list), 4u);  // appended after what the caller held
  EXPECT_EQ(list[1], &a); EXPECT_EQ(list[2], &c); EXPECT_EQ(list[3], &d);
  EXPECT_EQ(reg.GetCount(), 3u);
}

TEST(KwIdRegistry, ChangeIdOntoAHeldIdKeepsBothObjectsReachable) {
  KwIdRegistry reg;
  Obj a, b;
  Enter(reg, a);
  Enter(reg, b);
  EXPECT_FALSE(reg.ChangeId(&b, 1));
  EXPECT_EQ(reg.Find(1), &a);
  EXPECT_EQ(reg.Find(2), &b);
  EXPECT_TRUE(reg.ChangeId(&b, 10));
  b.id = 10;
  EXPECT_EQ(reg.Find(2), nullptr);
  EXPECT_EQ(reg.Find(10), &b);
  EXPECT_EQ(reg.GetLastId(), 2u);
}

TEST(KwIdRegistry, RegisterSkipsIdsTakenAheadOfTheCounter) {
  KwIdRegistry reg;
  Obj a, b;
  Enter(reg, a);
  ASSERT_TRUE(reg.ChangeId(&a, 2));
  a.id = 2;
  EXPECT_EQ(Enter(reg, b).id, 3u);
  EXPECT_EQ(reg.Find(2), &a);
}

TEST(KwIdRegistry, UnregisterLeavesAnotherObjectUnderTheSameId) {
  KwIdRegistry reg;
  Obj a, stranger;
  Enter(reg, a);
  stranger.id = a.id;  // claims the id without holding the entry
  reg.Unregister(&stranger);
  EXPECT_EQ(reg.Find(a.id), &a);
  reg.Unregister(&a);
  EXPECT_EQ(reg.GetCount(), 0u);
}

TEST(KwIdRegistry, ConcurrentRegistrationsGetDistinctIds) {
  KwIdRegistry reg;
  constexpr int kPerThread = 500;
  std::vector<Obj> objs(4 * kPerThread);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) Enter(reg, objs[t * kPerThread + i]);
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(reg.GetCount(), objs.size());
  EXPECT_EQ(reg.GetLastId(), objs.size());
}

TEST(KwIdRegistry, FamiliesAreReachedThroughTheRuntime) {
  EXPECT_THROW(KwIdRegistryOf(KwIdFamily::VltLayer), std::logic_error);
  Runtime runtime;
  runtime.Add(std::make_unique<KwIdRegistries>());
  Obj layer, db;
  layer.id = KwIdRegistryOf(KwIdFamily::VltLayer).Register(&layer);
  db.id = KwIdRegistryOf(KwIdFamily::VltDb).Register(&db);
  EXPECT_EQ(layer.id, 1u);
  EXPECT_EQ(db.id, 1u);  // unique within a family only
  EXPECT_EQ(KwIdRegistryOf(KwIdFamily::VltLayer).Find(1), &layer);
}
