// The document's views, their synchronisation, the split, marks and control points,
// measure shapes and starting mouse tools.
#include "app/doc/DocTrackServices.h"
#include "app/tools/KwTrack.h"
#include "app/tools/VltTrack.h"
#include "foundation/KwClassRegistry.h"
#include "model/render/VltDispMode.h"
#include "render/view/VltQShape.h"
#include "tests/app/view/ViewTestSupport.h"

using namespace view_test;

namespace {

class RecordingFrame : public CTrHoundDocFrame {
 public:
  bool SetSplit(bool on) override { return split = on; }
  bool IsSplit() override { return split; }
  void SetPaneText(int32_t pane, const KwString& text) override { panes.emplace_back(pane, text); }
  bool split = false;
  std::vector<std::pair<int32_t, KwString>> panes;
};

class DocumentViewsTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    AddSampleData();
    ShowView();
    sub = std::make_unique<CTrHoundView>();
    subHost.view = sub.get();
    sub->SetHost(&subHost);
    doc->AddView(sub.get());
    sub->OnInitialUpdate();
  }
  void TearDown() override {
    doc->RemoveView(sub.get());
    sub.reset();
    ViewTest::TearDown();
  }
  static _ROTRECT Rect(CTrHoundView& v) {
    _ROTRECT r{};
    v.GetViewRotRect(r);
    return r;
  }
  std::unique_ptr<CTrHoundView> sub;
  PictureHost subHost;
};

TEST_F(DocumentViewsTest, TheViewsFollowEachOtherAsTheSyncModeSays) {
  ASSERT_TRUE(view->IsMainView());
  ASSERT_FALSE(sub->IsMainView());
  EXPECT_EQ(doc->GetMainView(), view.get());
  EXPECT_EQ(doc->GetSubView(), sub.get());
  struct Case {
    int mode;
    bool mainDrivesSub, subDrivesMain;
  };
  for (const Case& c : {Case{0, false, false}, Case{1, true, false}, Case{2, true, true}, Case{3, false, false}}) {
    doc->SetViewSyncMode(c.mode);
    doc->SetViewSyncModeOp(0);
    const _ROTRECT subBefore = Rect(*sub);
    view->SetViewRotRect(_ROTRECT{300.0 + c.mode, 400, 600, 450, 0}, false, 0);
    const _ROTRECT mainNow = Rect(*view);
    EXPECT_EQ(Rect(*sub).cx == mainNow.cx, c.mainDrivesSub) << c.mode;
    if (!c.mainDrivesSub) {
      EXPECT_EQ(Rect(*sub).cx, subBefore.cx) << c.mode;
    }
    view->SetViewRotRect(_ROTRECT{700, 900, 600, 450, 0}, false, 0);  // apart again
    sub->SetViewRotRect(_ROTRECT{1500.0 + c.mode, 700, 600, 450, 0}, false, 0);
    EXPECT_EQ(Rect(*view).cx == Rect(*sub).cx, c.subDrivesMain) << c.mode;
    // The moved view was not moved back by its own follower.
    EXPECT_NEAR(Rect(*sub).cx, 1500.0 + c.mode, 1e-6) << c.mode;
  }
  // Op 1: only the centre follows.
  doc->SetViewSyncMode(1);
  doc->SetViewSyncModeOp(1);
  const double subWidth = Rect(*sub).width;
  view->SetViewRotRect(_ROTRECT{1000, 750, 300, 225, 0}, false, 0);
  EXPECT_NEAR(Rect(*sub).cx, 1000, 1e-6);
  EXPECT_NEAR(Rect(*sub).width, subWidth, subWidth * 1e-6);

  CTrHoundDoc none;
  EXPECT_EQ(none.GetViewSyncMode(), 0);
  EXPECT_EQ(none.GetViewSyncModeOp(), 0);
}

TEST_F(DocumentViewsTest, SwitchingTheSplitOffEmptiesPaneSixAndRemembersIt) {
  RecordingFrame frame;
  doc->SetFrame(&frame);
  EXPECT_EQ(doc->SetSplitView(1), 1);
  EXPECT_EQ(doc->GetMgr()->GetKeyInt(u"@SplitView", -1), 1);
  EXPECT_TRUE(frame.panes.empty());
  EXPECT_EQ(doc->SetSplitView(-1), 0);  // toggles
  EXPECT_EQ(doc->GetMgr()->GetKeyInt(u"@SplitView", -1), 0);
  ASSERT_EQ(frame.panes.size(), 1u);
  EXPECT_EQ(frame.panes[0], std::make_pair(6, KwString()));
  doc->SetFrame(nullptr);
}

TEST_F(DocumentViewsTest, ControlPointsOutsideOneTo256AreIgnoredAndClearedOnesShowNowhere) {
  _FPOINT p{};
  for (int n : {0, 257, -1}) {
    doc->SetControlPoint(n, _FPOINT{1, 2, 0});
    EXPECT_EQ(doc->GetControlPoint(n, p), 0);
    doc->ClearControlPoint(n);
  }
  EXPECT_TRUE(doc->OverlayMarks().empty());
  doc->SetControlPoint(1, _FPOINT{10, 20, 0});
  doc->SetControlPoint(256, _FPOINT{30, 40, 0});
  doc->AddFlagMark(_FPOINT{5, 6, 0}, 1);
  ASSERT_EQ(doc->GetControlPoint(256, p), 1);
  EXPECT_EQ(p.x, 30);
  std::vector<_FLAGMARK> marks = doc->OverlayMarks();
  ASSERT_EQ(marks.size(), 3u);
  EXPECT_EQ(marks[0].number, 0);  // the tool's mark carries no number
  EXPECT_EQ(marks[0].kind, 1);
  EXPECT_EQ(marks[1].number, 1);
  EXPECT_EQ(marks[2].number, 256);
  doc->ClearControlPoint(1);
  EXPECT_EQ(doc->GetControlPoint(1, p), 0);
  marks = doc->OverlayMarks();
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_EQ(marks[1].number, 256);
  doc->ClearControlPoints();
  doc->EraseFlagMarks();
  EXPECT_TRUE(doc->OverlayMarks().empty());
}

TEST_F(DocumentViewsTest, MeasureShapesTakeTheColoursInTurn) {
  auto* shapes = dynamic_cast<VltQShape*>(doc->GetMgr()->GetQShape());
  ASSERT_NE(shapes, nullptr);
  shapes->RemoveAll();
  for (int i = 0; i < 9; ++i) doc->AddMeasureShape(i % 3, {{0, 0, 0}, {100.0 * i, 50, 0}});
  ASSERT_EQ(shapes->GetCount(), 9);
  auto colour = [&](int i) { return dynamic_cast<QShapeV*>(shapes->GetElement(i))->Color; };
  for (int i = 2; i <= 8; ++i) EXPECT_NE(colour(i), colour(i - 1));
  EXPECT_EQ(colour(9), colour(1));
  EXPECT_EQ(dynamic_cast<QShapeV*>(shapes->GetElement(2))->Type, 4);  // kind 1
  EXPECT_EQ(dynamic_cast<QShapeV*>(shapes->GetElement(3))->Type, 5);  // kind 2
  doc->AddMeasureRect(_FRECT{1, 2, 3, 4});
  ASSERT_EQ(shapes->GetCount(), 1);
  EXPECT_EQ(doc->GetMeasureShapeKind(), 2);
}

// Two tool classes: a high one that keeps the mouse and a low one.
class HighTool : public VltTrack {
 public:
  HighTool() : VltTrack(5) {}
  static const KwRuntimeClass& Class() {
    static const KwRuntimeClass info{u"TestHighTool", 0xFFFF, false,
                                     []() -> std::unique_ptr<KwObject> { return std::make_unique<HighTool>(); }};
    return info;
  }
  const KwRuntimeClass& GetRuntimeClass() const override { return Class(); }
};
class LowTool : public VltTrack {
 public:
  LowTool() : VltTrack(1) {}
  static const KwRuntimeClass& Class() {
    static const KwRuntimeClass info{u"TestLowTool", 0xFFFF, false,
                                     []() -> std::unique_ptr<KwObject> { return std::make_unique<LowTool>(); }};
    return info;
  }
  const KwRuntimeClass& GetRuntimeClass() const override { return Class(); }
};

class CountingServices : public DocTrackServices {
 public:
  using DocTrackServices::DocTrackServices;
  void Beep() override { ++beeps; }
  int beeps = 0;
};

TEST_F(DocumentViewsTest, ToolsStartThroughTheDocument) {
  KwClassRegistry& classes = m_runtime->Get<KwClassRegistry>();
  classes.Register(HighTool::Class());
  classes.Register(LowTool::Class());
  auto services = std::make_unique<CountingServices>(*doc);
  CountingServices* counting = services.get();
  std::unique_ptr<VltTrackServices> previous = VltSetTrackServices(*m_runtime, std::move(services));

  CTrHoundDoc empty;
  EXPECT_EQ(empty.SetTrackTool(u"TestLowTool", {}, 0), -2);  // no project, no layers
  EXPECT_EQ(doc->SetTrackTool(u"NoSuchTool", {}, 0), -2);
  EXPECT_EQ(KwTrack::GetActive(), nullptr);

  EXPECT_EQ(doc->SetTrackTool(u"TestHighTool", {u"a"}, 3), 4);
  KwTrack* high = KwTrack::GetActive();
  ASSERT_NE(high, nullptr);
  EXPECT_EQ(high->mode, 3);
  EXPECT_EQ(doc->SetTrackTool(u"TestLowTool", {}, 0), 0);  // refused by the higher tool
  EXPECT_EQ(counting->beeps, 1);
  EXPECT_EQ(KwTrack::GetActive(), high);

  KwTrack::EndAll();
  KwTrack::DeleteRetired();
  VltSetTrackServices(*m_runtime, std::move(previous));
}

}  // namespace

namespace {

TEST_F(DocumentViewsTest, TheSubViewDrawsWithADisplayModeOfItsOwn) {
  VltDispMode* own = doc->GetMgr()->FindDispModeByName(u"@SubView");
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own, doc->GetMgr()->GetDispMode());
  EXPECT_EQ(sub->GetDispMode(), own);
  EXPECT_EQ(view->GetDispMode(), doc->GetMgr()->GetDispMode());
  // A second set-up finds it and makes no other.
  const int32_t modes = doc->GetMgr()->GetDispModeCount();
  sub->OnInitialUpdate();
  EXPECT_EQ(doc->GetMgr()->GetDispModeCount(), modes);
}

}  // namespace
