#include <gtest/gtest.h>

#include <vector>

#include "platform/KwSystemQuery.h"

TEST(KwSystemQuery, MachineFactsAreRead) {
  EXPECT_GE(KwQueryProcessorCount(), 1);
  EXPECT_FALSE(KwQueryMachine().empty());
  for (const auto& [name, value] : KwQueryCpuFields()) {
    EXPECT_FALSE(name.empty());
    EXPECT_TRUE(name.back() != ' ' && name.back() != '\t') << name;
    EXPECT_TRUE(value.empty() || value.front() != ' ') << name;
  }
  uint64_t idle = 0, kernel = 0, user = 0;
  ASSERT_TRUE(KwQueryCpuTimes(idle, kernel, user));
  EXPECT_GE(kernel, idle) << "kernel time counts the idle time";
  EXPECT_EQ(idle % 100000, 0u) << "whole clock ticks of 10 ms";
}

TEST(KwSystemQuery, MemoryFiguresFollowThisProcess) {
  const KwMemoryFigures before = KwQueryMemory();
  ASSERT_TRUE(before.machineKnown);
  ASSERT_TRUE(before.processKnown);
  EXPECT_GE(before.totalRam, before.freeRam);
  EXPECT_GE(before.totalSwap, before.freeSwap);
  EXPECT_GE(before.peakResident, before.resident);
  EXPECT_GT(before.addressSpaceLimit, before.addressSpaceUsed);

  std::vector<char> block(64u << 20, 1);  // touched, so it is resident
  const KwMemoryFigures after = KwQueryMemory();
  EXPECT_GE(after.resident, before.resident + (32u << 20)) << static_cast<int>(block[12345]);
}
