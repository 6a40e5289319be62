#pragma once
// A test with the foundation, model and project services started in its own runtime and
// an empty project (not the system project).
#include <gtest/gtest.h>

#include <memory>

#include "foundation/KwStartup.h"
#include "model/project/VltMgr.h"
#include "model/project/VltModelStartup.h"
#include "platform/Runtime.h"

namespace model_test {

class ProjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KwFoundationStartup(runtime);
    VltModelStartup(runtime);
    VltProjectStartup(runtime);
    project = std::make_unique<VltMgr>(0);
  }
  Runtime runtime;
  std::unique_ptr<VltMgr> project;
};

}  // namespace model_test
