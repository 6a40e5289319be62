#pragma once
// A Runtime with its own settings file for the georeference tests, so that the "GeoTiff"
// settings they change never reach another test or the user's files.
#include <gtest/gtest.h>

#include "foundation/KwProfile.h"
#include "foundation/KwStartup.h"
#include "platform/Runtime.h"
#include "support/TestSupport.h"

namespace georef_test {

class GeoRefTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KwFoundationStartup(runtime);
    const KwString ini = KwUtf8ToUtf16((dir / "App.ini").string());
    KwSetProfilePath(ini.c_str());
  }
  static void Setting(const char16_t* section, const char16_t* key, int32_t value) {
    KwWriteProfileInt(section, key, value);
  }

  Runtime runtime;
  trh_test::TempDir dir;
};

}  // namespace georef_test
