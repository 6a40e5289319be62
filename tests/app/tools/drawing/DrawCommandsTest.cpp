// The document commands that start the drawing tools on the edit layer.
#include <gtest/gtest.h>

#include "app/doc/DocCommands.h"
#include "app/doc/DocTrackServices.h"
#include "app/tools/drawing/VltTrackDraw2.h"
#include "app/tools/drawing/VltTrackDrawPt.h"
#include "platform/KwFormat.h"
#include "tests/app/view/ViewTestSupport.h"

using namespace view_test;

namespace {

class DrawCommandsTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    VltTrackRegisterClasses(*m_runtime);
    VltDrawingToolsStartup(*m_runtime);
    previous = VltSetTrackServices(*m_runtime, std::make_unique<DocTrackServices>(*doc));
    AddSampleData();
    ShowView();
  }
  void TearDown() override {
    KwTrack::EndAll();
    KwTrack::DeleteRetired();
    ResetDocCommandHandlers();
    VltSetTrackServices(*m_runtime, std::move(previous));
    ViewTest::TearDown();
  }
  bool Enabled(uint32_t id) {
    KwCmdUI ui;
    ui.id = id;
    doc->OnCommandRangeUI(ui);
    return ui.enabled;
  }
  std::unique_ptr<VltTrackServices> previous;
};

TEST_F(DrawCommandsTest, TheShapeCommandsStartTheToolOnTheEditLayerOnce) {
  EXPECT_FALSE(Enabled(41452)) << "no edit layer";
  VltLayer* layer = doc->GetMgr()->GetCurrentLayer();
  layer->SetStatus(0);
  doc->m_nEditLayerId = int32_t(layer->GetId());
  EXPECT_TRUE(Enabled(41452));
  doc->OnCommandRange(41452);
  auto* tool = dynamic_cast<VltTrackDraw2*>(KwTrack::GetActive());
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(tool->mode, 3);
  EXPECT_EQ(tool->oneShot, 1);
  EXPECT_EQ(tool->args[3], KwFormat(u"%d", doc->m_nEditLayerId));
  EXPECT_EQ(layer->GetStatus(), 1) << "a hidden edit layer is shown";
  ASSERT_TRUE(tool->Dialog());
  EXPECT_TRUE(tool->Dialog()->WindowExists());
  // Ending the tool switches editing off.
  KwTrack::EndAll();
  EXPECT_EQ(doc->m_nEditLayerId, 0);
}

TEST_F(DrawCommandsTest, ThePointCommandsNeedPointsOnTheEditLayer) {
  VltLayer* layer = doc->GetMgr()->GetCurrentLayer();
  doc->m_nEditLayerId = int32_t(layer->GetId());
  doc->OnCommandRange(41552);
  EXPECT_EQ(dynamic_cast<VltTrackDrawPt*>(KwTrack::GetActive()), nullptr);
  const _FPOINT at(100, 100);
  layer->AddPnt(1, &at, 0);
  doc->OnCommandRange(41552);
  auto* tool = dynamic_cast<VltTrackDrawPt*>(KwTrack::GetActive());
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(tool->mode, 3);
}

}  // namespace
