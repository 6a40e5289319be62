// The document's command dispatcher and update rules, the view's commands and messages, and
// the document's small commands.
#include <cstring>
#include <map>

#include "app/doc/DocCommands.h"
#include "app/doc/DocTrackServices.h"
#include "app/tools/VltTrackRangeOp.h"
#include "app/tools/VltTrackZoom.h"
#include "model/base/DispModeBlock.h"
#include "model/project/VltSysEnv.h"
#include "model/render/RenderParams.h"
#include "model/render/VltDispMode.h"
#include "app/doc/DocSmallCommands.h"
#include "resources/ribbon/TrhCommands.h"
#include "tests/app/view/ViewTestSupport.h"

using namespace view_test;

namespace {

// The window side: splitter panes, the scroll bars' range, and commands sent to the frame.
class CommandHost : public PictureHost {
 public:
  int32_t panes = 1;
  int32_t scrollMin = 0, scrollMax = 0;
  std::vector<uint32_t> sent;
  int32_t SplitterPanes() override { return panes; }
  bool GetHScrollRange(int32_t& minimum, int32_t& maximum) override {
    minimum = scrollMin;
    maximum = scrollMax;
    return true;
  }
  void SetScrollBars(int32_t a, int32_t b, int32_t h, int32_t v) override {
    PictureHost::SetScrollBars(a, b, h, v);
    scrollMin = a;
    scrollMax = b;
  }
  void HideScrollBars() override { scrollMin = scrollMax = 0; }
  void SendFrameCommand(uint32_t id) override { sent.push_back(id); }
};

struct Call {
  KwString entry;
  int32_t value, value2;
};

class DocCommandsTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    VltTrackRegisterClasses(*m_runtime);
    previous = VltSetTrackServices(*m_runtime, std::make_unique<DocTrackServices>(*doc));
    commands.view = view.get();
    view->SetHost(&commands);
  }
  void TearDown() override {
    KwTrack::EndAll();
    KwTrack::DeleteRetired();
    ResetDocCommandHandlers();
    GetDocScaleDialog() = nullptr;
    VltSetTrackServices(*m_runtime, std::move(previous));
    ViewTest::TearDown();
  }
  // Every entry of the table answered by a fake that records the call.
  void FakeAllEntries() {
    for (const DocCommandRow& row : DocCommandTable())
      RegisterDocCommandHandler(row.entry, [this, entry = row.entry](CTrHoundDoc&, DocCommandCall& call) {
        calls.push_back(Call{entry, call.value, call.value2});
        return 1;
      });
  }
  KwCmdUI Update(uint32_t id) {
    KwCmdUI ui;
    ui.id = id;
    doc->OnCommandRangeUI(ui);
    return ui;
  }
  void Ready() {
    AddSampleData();
    ShowView();
  }

  CommandHost commands;
  std::vector<Call> calls;
  std::unique_ptr<VltTrackServices> previous;
};

TEST_F(DocCommandsTest, EveryIdOfTheTableReachesItsNamedEntryWithItsValues) {
  FakeAllEntries();
  for (const DocCommandRow& row : DocCommandTable()) {
    calls.clear();
    doc->OnCommandRange(row.id);
    ASSERT_EQ(calls.size(), 1u) << row.id;
    EXPECT_EQ(calls[0].entry, row.entry) << row.id;
  }
  // Spot checks of the values the entries take.
  struct Spot {
    uint32_t id;
    const char16_t* entry;
    int32_t value, value2;
  };
  const Spot spots[] = {
      {41005, u"OnPrintMap", 0, 0},          {41027, u"OnPrintMap", 2, 0},
      {41012, u"SetTrackTool", 1, 0},        {41520, u"SetTrackTool", 20, 0},
      {41058, u"OnTileMode", 6, 0},          {41069, u"OnBkMapDisplayMode", 10, 0},
      {41085, u"SetGeoCoordFormat", 0, 1},   {41093, u"SetPlaneCoordFormat", 24, 0},
      {41103, u"OnDrawingData", 72, 0},      {41289, u"OnDrawingData", 6, 0},
      {41139, u"OnGetVectorTiles", 28, 0},   {41153, u"OnVectorTileAutoDownload", 41153, 0},
      {41240, u"OnBkMapSelect", 10, 0},      {41249, u"OnBkMapKind", 8, 0},
      {41320, u"OnControlPointClear", 10, 0}, {41310, u"OnControlPointPick", 10, 0},
      {41408, u"OnDrawShape", 61, 0},        {41413, u"OnDrawShape", 41, 0},
      {41502, u"OnDrawShape", 99, 0},        {41458, u"OnDraw2Shape", 93, 0},
      {41536, u"OnGetElevationTiles", 1, 14}, {42105, u"SetZoomTool", 5, 0},
      {42136, u"SetElevationFlag", 1, 0},
  };
  for (const Spot& s : spots) {
    calls.clear();
    doc->OnCommandRange(s.id);
    ASSERT_EQ(calls.size(), 1u) << s.id;
    EXPECT_EQ(calls[0].entry, s.entry) << s.id;
    EXPECT_EQ(calls[0].value, s.value) << s.id;
    EXPECT_EQ(calls[0].value2, s.value2) << s.id;
  }
  // Ids of the ranges without a row do nothing.
  calls.clear();
  doc->OnCommandRange(41001);
  EXPECT_TRUE(calls.empty());
}

TEST_F(DocCommandsTest, EveryRibbonCommandIsRoutedOrDisabled) {
  Ready();
  KwCommandTable table;
  AddDocumentCommands(table, *doc);
  KwCommandRouter router;
  router.Set(KwCommandRouter::kDocument, &table);
  size_t count = 0;
  const TrhCommandRow* rows = TrhCommandRows(count);
  int checked = 0;
  for (size_t i = 0; i < count; ++i) {
    const uint32_t id = rows[i].id;
    if (!IsDocCommandId(id)) continue;
    ++checked;
    const KwCmdUI ui = router.UpdateState(id);
    if (ui.enabled) EXPECT_TRUE(DocCommandAvailable(id)) << id << " is offered but nothing carries it out";
  }
  EXPECT_GT(checked, 50);
  // Without a handler an id of the table is disabled whatever its rule says.
  EXPECT_FALSE(Update(41282).enabled);  // the shapefile import has not started
  RegisterDocCommandHandler(u"OnImportShp", [](CTrHoundDoc&, DocCommandCall&) { return 1; });
  EXPECT_TRUE(Update(41282).enabled);
}

TEST_F(DocCommandsTest, AnEmptyProjectOffersTilesViewModesAndPopupsButNoDrawingInquiryMeasuringOrExport) {
  FakeAllEntries();
  doc->AttachLoadedProject(new VltMgr(1));
  ASSERT_FALSE(doc->HasLayers());
  for (uint32_t id : {41401u, 41451u, 41011u, 41012u, 41013u, 41021u, 41033u, 41034u, 41040u, 41282u, 41285u,
                      42101u, 42199u})
    EXPECT_FALSE(Update(id).enabled) << id;
  for (uint32_t id : {41052u, 41108u, 41111u, 41141u, 41084u, 41085u, 41091u, 41044u, 41045u, 41089u})
    EXPECT_TRUE(Update(id).enabled) << id;
  // The measurement clear needs an overlay.
  doc->OnNewDocument();
  Ready();
  EXPECT_FALSE(Update(41022).enabled);
}

TEST_F(DocCommandsTest, TheCursorFormatsAreKeptInTheSystemProjectAndTheElevationToggleReturns) {
  Ready();
  doc->OnCommandRange(41084);
  EXPECT_EQ(Update(41084).check, 1);
  EXPECT_EQ(Update(41085).check, 0);
  VltSysEnv* system = VltMgr::GetSystemProject()->GetSysEnv();
  EXPECT_EQ(system->StatusBar1, 23);
  EXPECT_EQ(system->StatusBar1_Decimal, 7);
  EXPECT_TRUE(VltMgr::GetSystemProject()->IsModified());
  // A new document starts from the system project.
  CTrHoundDoc second;
  second.OnNewDocument();
  EXPECT_EQ(second.GetMgr()->GetSysEnv()->StatusBar1, 23);
  doc->OnCommandRange(41085);
  EXPECT_EQ(Update(41084).check, 0);
  EXPECT_EQ(Update(41085).check, 1);

  VltSysEnv* env = doc->GetMgr()->GetSysEnv();
  env->StatusBar3 = 1;
  doc->OnCommandRange(41094);
  EXPECT_EQ(env->StatusBar3, 99);
  doc->OnCommandRange(41094);
  EXPECT_EQ(env->StatusBar3, 1);
  EXPECT_EQ(Update(41094).check, 1);
  // The elevation flag commands: each disabled while it is the current value.
  doc->OnCommandRange(42135);
  EXPECT_EQ(env->StatusBar3, 0);
  EXPECT_FALSE(Update(42135).enabled);
  EXPECT_TRUE(Update(42136).enabled);
}

TEST_F(DocCommandsTest, TheMeasuringRangesNeedLayersNotAnUndoStep) {
  FakeAllEntries();
  // The measuring tool as a class the registry knows.
  static const KwRuntimeClass measuring{u"VltTrackRangeOp", 0xFFFF, false,
                                        []() -> std::unique_ptr<KwObject> { return std::make_unique<VltTrack>(); }};
  m_runtime->Get<KwClassRegistry>().Register(measuring);
  Ready();
  ASSERT_FALSE(doc->GetMgr()->GetUndoTitle(nullptr));
  EXPECT_TRUE(Update(41041).enabled);
  EXPECT_TRUE(Update(41042).enabled);
  EXPECT_FALSE(Update(42201).enabled);
}

TEST_F(DocCommandsTest, ThePointSymbolCommandNeedsAnEditLayerNotFromADmImport) {
  FakeAllEntries();
  Ready();
  EXPECT_FALSE(Update(41551).enabled);
  VltLayer* layer = doc->GetMgr()->GetCurrentLayer();
  doc->m_nEditLayerId = int32_t(layer->GetId());
  EXPECT_TRUE(Update(41551).enabled);
  EXPECT_TRUE(Update(41550).enabled);
  layer->SetKey(u"ImportType", u"DM");
  EXPECT_FALSE(Update(41551).enabled);
  EXPECT_TRUE(Update(41550).enabled);
}

TEST_F(DocCommandsTest, ToolCommandsStartTheirToolAndTheZoomToolsComeFromTheRibbon) {
  Ready();
  doc->OnCommandRange(42102);
  auto* zoom = dynamic_cast<VltTrackZoom*>(KwTrack::GetActive());
  ASSERT_NE(zoom, nullptr);
  EXPECT_EQ(zoom->mode, 0);
  EXPECT_TRUE(Update(42102).enabled);
  // The scroll command of the keypad's centre key starts the move tool.
  doc->OnCommandRange(42125);
  zoom = dynamic_cast<VltTrackZoom*>(KwTrack::GetActive());
  ASSERT_NE(zoom, nullptr);
  EXPECT_EQ(zoom->mode, 5);
  // The measuring tool's commands start it in their mode (under no zoom tool: it has level 0).
  EXPECT_TRUE(Update(41021).enabled);
  KwTrack::EndAll();
  doc->OnCommandRange(41042);
  auto* measure = dynamic_cast<VltTrackRangeOp*>(KwTrack::GetActive());
  ASSERT_NE(measure, nullptr);
  EXPECT_EQ(measure->mode, 11);
}

TEST_F(DocCommandsTest, TheScaleDialogAppliesOrLeavesTheCloserViewToBePlacedByAClick) {
  Ready();
  EXPECT_FALSE(Update(42106).enabled);  // no dialog yet
  int32_t answer = 0;
  bool later = false, ok = true;
  GetDocScaleDialog() = [&](int32_t, int32_t& chosen, bool& placeLater) {
    chosen = answer;
    placeLater = later;
    return ok;
  };
  EXPECT_TRUE(Update(42106).enabled);
  double scale = 0;
  ASSERT_TRUE(view->GetScale(scale));
  ok = false;
  EXPECT_EQ(doc->OnScaleSet({}), 9);
  ok = true;
  // Later placing, but a larger denominator: simply applied.
  answer = int32_t(scale * 2);
  later = true;
  EXPECT_EQ(doc->OnScaleSet({}), 1);
  double now = 0;
  view->GetScale(now);
  EXPECT_NEAR(now, answer, 1);
  EXPECT_EQ(KwTrack::GetActive(), nullptr);
  // A smaller one waits for the click.
  answer = int32_t(now / 4);
  EXPECT_EQ(doc->OnScaleSet({}), 1);
  view->GetScale(scale);
  EXPECT_NEAR(scale, now, 1);
  auto* zoom = dynamic_cast<VltTrackZoom*>(KwTrack::GetActive());
  ASSERT_NE(zoom, nullptr);
  EXPECT_EQ(zoom->mode, 4);
  _ROTRECT current{};
  view->GetViewRotRect(current);
  EXPECT_NEAR(zoom->prepared.width, current.width / 4, current.width * 0.01);
  // Without a view.
  doc->RemoveView(view.get());
  EXPECT_EQ(doc->OnScaleSet({}), -2);
  doc->AddView(view.get());
}

// ---- the view's commands and messages

TEST_F(DocCommandsTest, WithoutLayersEveryViewCommandIsDisabled) {
  doc->AttachLoadedProject(new VltMgr(1));
  for (uint32_t id : {42101u, 42102u, 42109u, 42121u, 42134u, 42144u, 42190u, 42199u, 41050u, 41230u}) {
    KwCmdUI ui;
    ui.id = id;
    ui.enabled = true;
    view->OnViewCommandUI(ui);
    EXPECT_FALSE(ui.enabled) << id;
  }
}

TEST_F(DocCommandsTest, TheSyncCommandsNeedASplitWindowAndASyncModeForTheirOperation) {
  Ready();
  auto state = [&](uint32_t id) {
    KwCmdUI ui;
    ui.id = id;
    view->OnViewCommandUI(ui);
    return ui;
  };
  for (int32_t panes : {-1, 1})
    for (uint32_t id = 42190; id <= 42194; ++id) {
      commands.panes = panes;
      EXPECT_FALSE(state(id).enabled) << id;
    }
  commands.panes = 2;
  doc->SetViewSyncMode(0);
  for (uint32_t id = 42190; id <= 42194; ++id) EXPECT_EQ(state(id).enabled, id <= 42192) << id;
  EXPECT_EQ(state(42190).check, 1);
  view->OnViewCommand(42191);
  EXPECT_EQ(doc->GetViewSyncMode(), 1);
  EXPECT_TRUE(state(42194).enabled);
  EXPECT_EQ(state(42191).check, 1);
}

TEST_F(DocCommandsTest, TheScrollBarCommandTogglesThemAndTheMessageReportsThem) {
  Ready();
  view->UpdateScrollBars();
  ASSERT_TRUE(view->ScrollBarsShown());
  EXPECT_EQ(view->OnScrollBarMessage(0, 0), 1);
  view->OnViewCommand(42134);
  EXPECT_FALSE(view->ScrollBarsShown());
  EXPECT_EQ(view->OnScrollBarMessage(0, 0), 0);
  view->OnViewCommand(42134);
  EXPECT_TRUE(view->ScrollBarsShown());
  EXPECT_EQ(view->OnScrollBarMessage(0, 0), 1);
  // The document's request: off, then on again.
  EXPECT_EQ(view->OnScrollBarMessage(1, 0), 0);
  EXPECT_FALSE(view->ScrollBarsShown());
  EXPECT_EQ(view->OnScrollBarMessage(1, 1), 1);
  EXPECT_TRUE(view->ScrollBarsShown());
}

TEST_F(DocCommandsTest, TheScaleBarAndScaleRequestsOfOtherWindows) {
  // No project ready: the scale request answers 0.
  EXPECT_EQ(view->OnGetScaleMessage(), 0u);
  Ready();
  double scale = 0;
  ASSERT_TRUE(view->GetScale(scale));
  const uint32_t bits = view->OnGetScaleMessage();
  float back = 0;
  std::memcpy(&back, &bits, sizeof back);
  EXPECT_FLOAT_EQ(back, float(scale));
  // Zoom level 19 of the scale bar asks the frame for command 30000, which names no scale.
  _ROTRECT before{};
  view->GetViewRotRect(before);
  EXPECT_EQ(view->OnZoomBarNotify(1, 19), 0);
  EXPECT_EQ(commands.sent, (std::vector<uint32_t>{30000}));
  _ROTRECT after{};
  view->GetViewRotRect(after);
  EXPECT_DOUBLE_EQ(after.width, before.width);
  // Arrow 4 scrolls a page right.
  view->OnZoomBarNotify(2, 4);
  view->GetViewRotRect(after);
  EXPECT_GT(after.cx, before.cx);
  EXPECT_EQ(view->OnSetActiveMark(1), 0);
  EXPECT_TRUE(view->GetActiveMark());
}

TEST_F(DocCommandsTest, TheIndirectDrawingCommandIsKeptForTheNextStart) {
  Ready();
  VltMgr::GetSystemProject()->SetModified(0);
  uint8_t& flag = view->GetDispMode()->Block()[DispModeBlockAt::IndirectDraw];
  const uint8_t before = flag;
  view->OnViewCommand(42144);
  EXPECT_EQ(flag, before == 0 ? 1 : 0);
  EXPECT_TRUE(VltMgr::GetSystemProject()->IsModified());
  KwCmdUI ui;
  ui.id = 42144;
  view->OnViewCommandUI(ui);
  EXPECT_EQ(ui.check, flag != 0 ? 1 : 0);
}

// ---- small commands

TEST_F(DocCommandsTest, ClearingTheOverlaysAsksFirst) {
  Ready();
  VltMgr* before = doc->GetMgr();
  boxes->answers = {IDNO};
  EXPECT_EQ(doc->OnClearOverlays(), -9);
  EXPECT_EQ(doc->GetMgr(), before);
  EXPECT_TRUE(doc->GetMgr()->GetCurrentLayer()->HasArcs());
  boxes->answers = {IDYES};
  EXPECT_EQ(doc->OnClearOverlays(), 1);
  EXPECT_FALSE(doc->GetMgr()->GetCurrentLayer()->HasArcs());
  EXPECT_FALSE(doc->IsModified());
  EXPECT_EQ(doc->GetTitle().rfind(u"TrHound2-", 0), 0u);
  EXPECT_EQ(doc->GetTitle().size(), 17u);  // TrHound2-yyyymmdd
}

TEST_F(DocCommandsTest, TheSnapshotHelpNamesThisProgramAndItsOwnPrintPath) {
  doc->OnCommandRange(41519);
  ASSERT_EQ(boxes->shown.size(), 1u);
  const KwString& text = boxes->shown[0].text;
  EXPECT_EQ(text.rfind(u"TrHound2がアクティブな状態で、", 0), 0u);
  EXPECT_EQ(text.find(u"Windows"), KwString::npos);
  EXPECT_NE(text.find(u"[Pause]キー"), KwString::npos);
}

TEST_F(DocCommandsTest, StylesFromOutsideDrawOpaque) {
  RenderParams params;
  ArcPen pen{};
  pen.GdiplusFlag = 1;
  params.AddArcPens(&pen, 1, 0);
  PolBrush brush{};
  brush.Alpha2 = 40;
  params.AddPolBrushes(&brush, 1, 0);
  NormalizeRenderStyles(params);
  const ArcPen& p = params.GetArcPenEntry(0)->Style;
  EXPECT_EQ(p.Alpha, 255);
  EXPECT_EQ(p.Alpha2, 255);
  EXPECT_EQ(p.GdiplusFlag, 6);
  const PolBrush& b = params.GetPolBrushEntry(0)->Style;
  EXPECT_EQ(b.Alpha, 255);
  EXPECT_EQ(b.Alpha2, 40);  // a set alpha stays
}

}  // namespace
