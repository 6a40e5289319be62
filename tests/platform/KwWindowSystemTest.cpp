#include <gtest/gtest.h>

#include "platform/KwWindowSystem.h"

TEST(KwWindowSystem, ExtrasReportAbsent) {
  POINT p{3, 4};
  uint32_t needed = 7;
  int window = 0;
  EXPECT_EQ(KwWindowSystem::SetLayeredWindowAttributes(&window, RGB(1, 2, 3), 128, 2), 0);
  EXPECT_EQ(KwWindowSystem::LogicalToPhysicalPoint(&window, &p), 0);
  EXPECT_EQ(p.x, 3);
  EXPECT_EQ(KwWindowSystem::SetFileSecurity(u"/tmp", 4, nullptr), 0);
  EXPECT_EQ(KwWindowSystem::GetFileSecurity(u"/tmp", 4, nullptr, 0, &needed), 0);
  EXPECT_EQ(needed, 7u);
  EXPECT_EQ(KwWindowSystem::AddAccessAllowedAceEx(nullptr, 2, 0, 0, nullptr), 0);
  EXPECT_EQ(KwWindowSystem::ImmGetContext(&window), nullptr);
  EXPECT_EQ(KwWindowSystem::ImmReleaseContext(&window, nullptr), 0);
  EXPECT_EQ(KwWindowSystem::ImmGetOpenStatus(nullptr), 0);
  EXPECT_EQ(KwWindowSystem::ImmSetOpenStatus(nullptr, 1), 0);
  EXPECT_EQ(KwWindowSystem::DwmGetWindowAttribute(&window, 9, nullptr, 16), 0);
  EXPECT_EQ(KwWindowSystem::ChangeWindowMessageFilterEx(&window, 0x4A, 1, nullptr), 0);
}

TEST(KwWindowSystem, ScreenPixelsPerInchDefaultTo96) {
  EXPECT_EQ(KwWindowSystem::ScreenLogPixels(), 96);
  KwWindowSystem::SetScreenLogPixels(144);
  EXPECT_EQ(KwWindowSystem::ScreenLogPixels(), 144);
  KwWindowSystem::SetScreenLogPixels(0);
  EXPECT_EQ(KwWindowSystem::ScreenLogPixels(), 96);
}
