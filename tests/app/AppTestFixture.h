#pragma once
// Settings tests of the application object with the program's runtime started: resources,
// registries and the model, as the program starts them.
#include "foundation/KwStartup.h"
#include "foundation/ProfileFixture.h"
#include "model/project/VltModelStartup.h"
#include "resources/TrhResources.h"

class AppRuntimeTest : public ProfileTest {
 protected:
  void SetUp() override {
    ProfileTest::SetUp();
    m_runtime.reset();
    m_runtime = std::make_unique<Runtime>();
    KwFoundationStartup(*m_runtime, {}, &TrhBuiltInResources());
    VltModelStartup(*m_runtime);
  }
};
