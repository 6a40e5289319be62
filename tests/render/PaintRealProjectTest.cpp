// The painter over a real project: what the painter asks of a project answered by the
// project manager, background projects included, and a pass that reaches its layers.
#include <string>
#include <vector>

#include "model/project/VltMgr.h"
#include "platform/gfx/RecordingDC.h"
#include "render/paint/VltMgrPaintProject.h"
#include "tests/render/PaintTestSupport.h"

namespace {

class RealProjectTest : public paint_test::PaintTest {
 protected:
  void SetUp() override {
    PaintTest::SetUp();
    VltProjectStartup(runtime);
    project = std::make_unique<VltMgr>(0);
    for (const char16_t* name : {u"Roads", u"Rivers"}) {
      auto* layer = new VltLayer();
      layer->SetName(name);
      project->AddLayer(layer);
    }
  }
  std::unique_ptr<VltMgr> project;
};

// Logs the layers the arc step reaches.
class ArcLog : public VltPaint {
 public:
  void DrawArcs(const uint8_t*, int32_t, int32_t) override {
    layers.push_back(KwUtf16ToUtf8(GetCurrentDrawLayer()->GetName()));
  }
  std::vector<std::string> layers;
};

}  // namespace

TEST_F(RealProjectTest, ThePainterSeesTheProjectsTreeSettingsAndBackgroundProjects) {
  auto* params = new RenderParams();
  params->SetName(u"Town style");
  project->AddRenderParams(params);
  auto* table = new VltDb();
  table->SetName(u"@ColorFilter@");
  project->AddDb(table);
  project->GetSysEnv()->Separator = u" / ";
  project->GetSysEnv()->MarkSizes[2] = 4.0;
  project->GetSysEnv()->MarkForms[4] = 1;
  auto* background = new VltMgr(1);
  ASSERT_EQ(project->AddBkProject(background), 1);

  VltMgrPaintProject view(*project);
  EXPECT_EQ(view.GetLayerTree()->GetLayerCount(), 2);
  EXPECT_EQ(view.GetCurrentLayer(), project->GetCurrentLayer());
  EXPECT_EQ(view.FindRenderParams(u"Town style"), params);
  EXPECT_EQ(view.FindRenderParams(u"none"), nullptr);
  EXPECT_NE(view.GetDefaultRenderParams(), nullptr);
  EXPECT_EQ(view.FindDb(u"@ColorFilter@"), table);
  EXPECT_EQ(view.GetSysEnv().labelSeparator, u" / ");
  EXPECT_EQ(view.GetSysEnv().nodeMetric, 4.0);
  EXPECT_EQ(view.GetSysEnv().pntPattern, 1);
  EXPECT_FALSE(view.FormatLength(1234.5).empty());
  ASSERT_EQ(view.GetBkProjectCount(), 1);
  EXPECT_EQ(view.GetBkProject(0), view.GetBkProject(0));  // one view per background project
  EXPECT_EQ(view.GetBkProject(0)->GetLayerTree(), background);
  view.SetPaintScale(5000);
  EXPECT_EQ(project->GetViewScale(), 5000);
  // This project's table folder does not own its tables.
  EXPECT_TRUE(project->GetDbFolder()->RemoveItemById(table->GetId(), true));
}

TEST_F(RealProjectTest, APassReachesEveryLayerOfTheProject) {
  VltMgrPaintProject view(*project);
  DispModeBlock& block = project->GetDispMode()->Block();
  for (int set : {DispModeBlockAt::Foreground, DispModeBlockAt::Background})
    block.FlagSet(set)[DispFlagAt::ArcLine] = 1;
  gfx::RecordingDC dc;
  ArcLog paint;
  paint.Setup(nullptr, &dc, &view, _ROTRECT{500, 500, 1000, 1000, 0}, _FRECT{0, 0, 1000, 1000},
              _FRECT{0, 0, 1000, 1000}, 0, 0, 2500);
  paint.UpdateViewTransform();
  paint.Paint(1);
  std::sort(paint.layers.begin(), paint.layers.end());
  EXPECT_EQ(paint.layers, (std::vector<std::string>{"Rivers", "Roads"}));
}
