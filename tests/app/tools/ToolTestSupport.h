#pragma once
// A fixture for the mouse tools: a runtime with the model and project services, a project
// whose current layer is a plane rectangular one, services doubles installed and two views
// of the document side by side (see ToolDoubles.h).
#include <gtest/gtest.h>

#include <memory>

#include "foundation/KwStartup.h"
#include "model/project/VltModelStartup.h"
#include "platform/Runtime.h"
#include "resources/TrhResources.h"
#include "tests/app/tools/ToolDoubles.h"

namespace tool_test {

class ToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The window tests' session keeps its own runtime for the whole program; ctest runs every
    // test in a process of its own, where this one is current.
    if (Runtime::Current() != &runtime) GTEST_SKIP() << "another runtime is current: run the window tests apart";
    // The program's own strings (prompts and messages of the tools) come with its resources.
    KwFoundationStartup(runtime, {}, &TrhBuiltInResources());
    VltModelStartup(runtime);
    VltProjectStartup(runtime);
    VltTrackRegisterClasses(runtime);
    project = std::make_unique<VltMgr>(0);
    layer = AddLayer(u"Edit", PlaneSystem());
    project->SetCurrentLayer(int32_t(layer->GetId()), false);
    auto owned = std::make_unique<FakeServices>();
    services = owned.get();
    VltSetTrackServices(runtime, std::move(owned));
    services->project = project.get();
    services->views = {&view1};
  }
  void TearDown() override {
    KwTrack::EndAll();
    KwTrack::DeleteRetired();
  }
  VltLayer* AddLayer(const char16_t* name, const CoordInfoData& system) {
    auto* added = new VltLayer();
    added->SetName(name);
    added->SetCoordParam(system);
    project->AddLayer(added);
    return added;
  }

  Runtime runtime;
  std::unique_ptr<VltMgr> project;
  VltLayer* layer = nullptr;
  FakeServices* services = nullptr;
  FakeDesktop desktop;
  // Two views of the document side by side on the screen; the first shows world (200, 150)
  // at its centre, one unit per pixel.
  FakeView view1{desktop, POINT{0, 0}, 400, 300, _FPOINT(200, 150), 1};
  FakeView view2{desktop, POINT{500, 0}, 400, 300, _FPOINT(5000, 5000), 1};
};

}  // namespace tool_test
