#pragma once
// A test with the foundation, model and project services started in its own runtime and
// an empty project (not the system project), and a progress object that stops a read.
#include <gtest/gtest.h>

#include <memory>

#include "foundation/KwProgress.h"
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

// A progress object whose child steps ask to stop from the third one on (the third layer
// or table of a project being read).
class StopAtThirdChild : public KwProgress {
 public:
  explicit StopAtThirdChild(int* begins) : m_begins(begins) {}
  int32_t Begin(int32_t, int32_t, int32_t, int32_t, int32_t) override { return ++*m_begins, 0; }
  int32_t SetPos(int64_t, int64_t) override { return *m_begins >= 3 ? 1 : 0; }

 private:
  int* m_begins;
};
class StopAtThird : public KwProgress {
 public:
  KwProgress* CreateChild() override { return new StopAtThirdChild(&begins); }
  int begins = 0;
};

}  // namespace model_test
