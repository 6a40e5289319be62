// The model's clipboard service, as the user interface registers it: bytes go through the
// clipboard service installed at the time of the call.
#include <gtest/gtest.h>

#include "foundation/KwClipboardAccess.h"
#include "foundation/KwStartup.h"
#include "platform/Runtime.h"
#include "ui/base/KwUiServices.h"
#include "ui/base/KwUiStartup.h"

TEST(KwClipboardAccessTest, TheModelsBytesReachTheInstalledClipboard) {
  Runtime runtime;
  KwStartupSlots slots;
  slots.registerClasses = KwUiRegisterClasses;
  KwFoundationStartup(runtime, slots);
  KwClipboardAccess* access = KwFindClipboardAccess();
  ASSERT_NE(access, nullptr);
  EXPECT_FALSE(access->SetData({{7, {1, 2}}}));  // no clipboard until one is installed
  auto& fake = KwInstallFake<KwFakeClipboard>(KwGetUiServices().clipboard);
  ASSERT_TRUE(access->SetData({{7, {1, 2}}}));
  EXPECT_EQ(fake.data[7], (std::vector<uint8_t>{1, 2}));
  EXPECT_TRUE(access->HasFormat(7));
  EXPECT_FALSE(access->HasFormat(8));
  EXPECT_EQ(access->GetData(7), (std::vector<uint8_t>{1, 2}));
}
