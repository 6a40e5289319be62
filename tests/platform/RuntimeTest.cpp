#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Runtime.h"

namespace {
std::vector<std::string>* g_destroyed;

struct First {
  ~First() { g_destroyed->push_back("first"); }
};
struct Second {
  ~Second() { g_destroyed->push_back("second"); }
};
}  // namespace

TEST(Runtime, DestroysServicesInReverseOrderOfAdding) {
  std::vector<std::string> log;
  g_destroyed = &log;
  {
    Runtime rt;
    EXPECT_EQ(Runtime::Current(), &rt);
    EXPECT_NE(rt.Add(std::make_unique<First>()), nullptr);
    EXPECT_NE(rt.Add(std::make_unique<Second>()), nullptr);
    EXPECT_EQ(rt.Add(std::make_unique<First>()), nullptr) << "a second service of one type is refused";
    EXPECT_NE(rt.Find<Second>(), nullptr);
    EXPECT_EQ(rt.ServiceCount(), 2u);
  }
  EXPECT_EQ(log.size(), 3u);  // the refused duplicate died at once
  EXPECT_EQ(log[1], "second");
  EXPECT_EQ(log[2], "first");
  EXPECT_EQ(Runtime::Current(), nullptr);
}
