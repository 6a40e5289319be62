#include <gtest/gtest.h>

#include "foundation/KwGlobalHandle.h"
#include "platform/KwGlobalMemory.h"

TEST(KwGlobalMemory, HandlesAreCheckedLockedCopiedAndFreed) {
  HGLOBAL h = GlobalAlloc(GHND, 6);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GlobalSize(h), 6u);
  EXPECT_EQ(KwIsValidGlobal(h), 1);
  auto* p = static_cast<uint8_t*>(GlobalLock(h));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[5], 0);  // zero-filled
  p[0] = 7;
  GlobalLock(h);
  EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 2u);
  EXPECT_EQ(GlobalHandle(p), h);
  HGLOBAL copy = KwGlobalCopy2(h);
  EXPECT_EQ(KwGlobalBytes(copy), (std::vector<uint8_t>{7, 0, 0, 0, 0, 0}));
  KwGlobalFree(h);  // locked twice: unlocked and freed all the same
  EXPECT_EQ(GlobalFlags(h), GMEM_INVALID_HANDLE);
  EXPECT_EQ(KwIsValidGlobal(h), 0);
  EXPECT_EQ(GlobalLock(h), nullptr);
  EXPECT_EQ(GlobalFree(h), h);
  KwGlobalFree(h);  // a stale handle is ignored
  KwGlobalFree(nullptr);
  EXPECT_EQ(KwGlobalCopy(nullptr), nullptr);
  auto* q = static_cast<uint8_t*>(GlobalLock(copy));
  KwGlobalFreePtr(q);
  EXPECT_EQ(KwIsValidGlobal(copy), 0);
  // A made-up handle reads as invalid.
  int local = 0;
  EXPECT_EQ(GlobalFlags(reinterpret_cast<HGLOBAL>(&local)), GMEM_INVALID_HANDLE);
  EXPECT_EQ(GlobalSize(reinterpret_cast<HGLOBAL>(&local)), 0u);
}
