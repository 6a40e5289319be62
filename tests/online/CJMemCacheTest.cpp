#include <gtest/gtest.h>

#include <memory>

#include "foundation/KwProfile.h"
#include "online/OnlineTestFixture.h"
#include "online/tiles/CJMemCache.h"
#include "platform/KwFormat.h"

namespace {

CJTileImage* Image(uint8_t fill) { return new CJTileImage(48, fill); }

}  // namespace

using CJMemCacheTest = OnlineTest;

TEST_F(CJMemCacheTest, StoringReplacingAndMarkers) {
  CJMemCache cache(10);
  CJTileImage* first = Image(1);
  cache.Add(u"k", first, 7);
  const uint32_t counter = cache.UseCounter();
  cache.Add(u"k", first, 99);  // the image it holds already: nothing changes
  EXPECT_EQ(cache.UseCounter(), counter);
  int32_t tag = 0;
  EXPECT_EQ(cache.Find(u"k", &tag), first);
  EXPECT_EQ(tag, 7);

  CJTileImage* second = Image(2);
  cache.Add(u"k", second, 8);  // frees the first (ASan would report a leak or a double free)
  EXPECT_EQ(cache.Find(u"k", &tag), second);
  EXPECT_EQ(tag, 8);
  EXPECT_EQ(cache.Find(u"k", nullptr), second);
  EXPECT_EQ(cache.Find(u"K", &tag), nullptr);  // keys are case-sensitive

  cache.Add(u"missing", CJMissingTile(), -1);
  EXPECT_EQ(cache.Find(u"missing", &tag), CJMissingTile());
  cache.Add(u"missing", Image(3), -1);  // the marker is never freed
  for (int i = 0; i < 5; ++i) cache.Add(KwFormat(u"m%d", i), CJMissingTile(), -1);
  cache.Clear();
  EXPECT_EQ(cache.EntryCount(), 0u);
  EXPECT_EQ(cache.Find(u"k", &tag), nullptr);
  EXPECT_GT(cache.UseCounter(), counter);  // clearing keeps the counter
}

TEST_F(CJMemCacheTest, PastTheCapacityTheLeastRecentlyUsedImagesGo) {
  CJMemCache cache(2);
  cache.Add(u"a", Image(1), 0);
  cache.Add(u"b", Image(2), 0);
  cache.Add(u"c", Image(3), 0);  // two entries when c arrives: nothing is trimmed
  EXPECT_TRUE(cache.Find(u"a", nullptr));
  EXPECT_TRUE(cache.Find(u"b", nullptr));
  cache.Find(u"c", nullptr);

  CJMemCache fresh(2);
  fresh.Add(u"a", Image(1), 0);
  fresh.Add(u"b", Image(2), 0);
  fresh.Add(u"c", Image(3), 0);
  fresh.Add(u"d", Image(4), 0);  // three > two: threshold u - 1 = 2 frees a and b
  EXPECT_EQ(fresh.EntryCount(), 4u);
  EXPECT_EQ(fresh.Find(u"a", nullptr), nullptr);
  EXPECT_EQ(fresh.Find(u"b", nullptr), nullptr);
  EXPECT_TRUE(fresh.Find(u"c", nullptr));
  EXPECT_TRUE(fresh.Find(u"d", nullptr));
  // A freed entry fills again with the next store.
  CJTileImage* again = Image(5);
  fresh.Add(u"a", again, 1);
  EXPECT_EQ(fresh.Find(u"a", nullptr), again);
}

TEST_F(CJMemCacheTest, TheProcessWideCacheBelongsToTheRuntime) {
  KwWriteProfileInt(u"CJBK", u"MemCache", 3);
  EXPECT_TRUE(CJMemCacheCreate());
  CJMemCache* cache = CJMemCacheGet();
  ASSERT_TRUE(cache);
  EXPECT_EQ(cache->Capacity(), 3);
  CJMemCacheAdd(nullptr, u"/cache/CJ3/std/18/1/2.png", std::unique_ptr<CJTileImage>(Image(1)), 5);
  EXPECT_FALSE(CJMemCacheCreate());  // a second call keeps the cache and its contents
  int32_t tag = 0;
  EXPECT_TRUE(CJMemCacheFind(CJMemCacheGet(), u"/cache/CJ3/std/18/1/2.png", &tag));
  EXPECT_EQ(tag, 5);
  EXPECT_EQ(CJMemCacheFind(nullptr, u"x", &tag), nullptr);
  CJMemCacheClear();
  EXPECT_EQ(cache->EntryCount(), 0u);
  EXPECT_TRUE(CJMemCacheDestroy());
  EXPECT_EQ(CJMemCacheGet(), nullptr);
  CJMemCacheAdd(nullptr, u"k", Image(2), 0);  // no cache: the image is freed, not leaked
  CJMemCacheAdd(nullptr, u"k", CJMissingTile(), 0);
}
