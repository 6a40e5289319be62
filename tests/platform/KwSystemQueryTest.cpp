#include <gtest/gtest.h>
#include <sched.h>

#include <thread>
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

// A thread confined to one processor (as taskset or a container confines a process) gets
// one compute thread, whatever the machine has; unconfined it gets what it asks for, up to
// its processors.
TEST(KwSystemQuery, ComputeThreadsFollowTheAffinity) {
  const int32_t usable = KwQueryUsableProcessorCount();
  EXPECT_GE(usable, 1);
  EXPECT_LE(usable, KwQueryProcessorCount());
  EXPECT_EQ(KwComputeThreadCount(0), 1);
  EXPECT_EQ(KwComputeThreadCount(1), 1);
  EXPECT_EQ(KwComputeThreadCount(1000), usable);
  int32_t confinedUsable = 0, confinedThreads = 0;
  std::thread confined([&] {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(sched_getcpu(), &set);
    if (sched_setaffinity(0, sizeof set, &set) != 0) return;
    confinedUsable = KwQueryUsableProcessorCount();
    confinedThreads = KwComputeThreadCount(8);
  });
  confined.join();
  EXPECT_EQ(confinedUsable, 1);
  EXPECT_EQ(confinedThreads, 1);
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
