// The drawing-shape and overlay commands: pastes from the clipboard, delete-all, the hidden
// edit layer, and what they leave standing.
#include <map>

#include "app/doc/DocViewDialogs.h"
#include "foundation/KwClipboardAccess.h"
#include "foundation/KwStartup.h"
#include "model/render/RenderParams.h"
#include "model/shapes/TRShape.h"
#include "online/tiles/VltCJBK.h"
#include "tests/app/view/ViewTestSupport.h"
#include "tests/model/VltLayerTestUtil.h"
#include "tests/support/MemoryClipboard.h"

using namespace view_test;

using test_support::MemoryClipboard;

class DocShapeCommandsTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    AddSampleData();
    ShowView();
    clipboard = KwFindClipboardAccess();
    if (!clipboard) {
      auto owned = std::make_unique<MemoryClipboard>();
      clipboard = owned.get();
      ASSERT_TRUE(KwRegisterClipboardAccess(*m_runtime, std::move(owned)));
    }
    if (g_cfTrShape() == 0)
      m_runtime->Get<KwRegisteredNames>().Bind([next = 0xC000u](const char16_t*, bool) mutable { return next++; });
    ASSERT_NE(g_cfTrShape(), 0u);
    // The view over Tokyo at 1:100000.
    MoveToLonLat(139.7, 35.68);
    view->SetScale(100000, false, 1);
    MoveToLonLat(139.7, 35.68);
  }
  void TearDown() override {
    GetDocViewDialogs() = DocViewDialogSlots{};
    ViewTest::TearDown();
  }
  void MoveToLonLat(double lon, double lat) {
    _FPOINT at{};
    ASSERT_TRUE(view->GetCurrentLayer()->LonLatToNative(_FPOINT{lon, lat, 0}, at));
    view->MoveTo(at, false);
  }
  _ROTRECT ViewRect() {
    _ROTRECT r{};
    view->GetViewRotRect(r);
    return r;
  }
  _FPOINT CentreLonLat() {
    const _ROTRECT r = ViewRect();
    _FPOINT ll{};
    view->GetCurrentLayer()->NativeToLonLat(_FPOINT{r.cx, r.cy, 0}, ll);
    return ll;
  }
  void CopyPoints(std::vector<_FPOINT> points, bool visible) {
    TRShape set;
    for (const _FPOINT& p : points) {
      auto point = std::make_unique<TRShape::TRPoint>();
      point->position = p;
      point->SetVisible(visible ? 1 : 0);
      set.AddElement(std::move(point));
    }
    const std::string text = set.GeoJsonText();
    clipboard->SetData({{g_cfTrShape(), std::vector<uint8_t>(text.begin(), text.end())}});
  }
  int32_t ShapeSets() {
    int32_t n = 0;
    while (doc->GetMgr()->FindShape(n, true)) ++n;
    return n;
  }
  KwClipboardAccess* clipboard = nullptr;
};

TEST_F(DocShapeCommandsTest, APastedPointGetsAMinuteBoxAndZoomsOnlyWhenOutside) {
  // Nothing on the clipboard.
  clipboard->SetData({});
  EXPECT_EQ(doc->OnDrawShape(93, 0, {}), -3);
  EXPECT_EQ(boxes->shown.back().text, u"クリップボードに有効なデータがありません");
  // A point inside the view: pasted, no zoom.
  const _ROTRECT before = ViewRect();
  CopyPoints({{139.7, 35.68, 0}}, true);
  doc->OnDrawShape(93, 0, {});
  ASSERT_EQ(ShapeSets(), 1);
  auto* set = dynamic_cast<TRShape*>(doc->GetMgr()->FindShape(0, true));
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->GetName(), u"作図情報");
  EXPECT_EQ(set->GetElementCount(), 1);
  EXPECT_DOUBLE_EQ(ViewRect().width, before.width);
  EXPECT_DOUBLE_EQ(ViewRect().cx, before.cx);
  // A point far away: the view zooms to the minute box around it.
  CopyPoints({{139.6, 35.64, 0}}, true);
  doc->OnDrawShape(93, 0, {});
  EXPECT_EQ(set->GetElementCount(), 2);
  EXPECT_NEAR(CentreLonLat().x, 139.6, 1e-3);
  EXPECT_NEAR(CentreLonLat().y, 35.64, 1e-3);
  // Undo takes the last paste back, redo brings it again.
  EXPECT_EQ(doc->OnDrawShape(91, 0, {}), 1);
  EXPECT_EQ(set->GetElementCount(), 1);
  EXPECT_EQ(doc->OnDrawShape(92, 0, {}), 1);
  EXPECT_EQ(set->GetElementCount(), 2);
  // Invisible elements only: the second message, nothing added.
  const size_t shown = boxes->shown.size();
  CopyPoints({{139.7, 35.68, 0}}, false);
  EXPECT_EQ(doc->OnDrawShape(93, 0, {}), 1);
  ASSERT_EQ(boxes->shown.size(), shown + 1);
  EXPECT_EQ(boxes->shown.back().text, u"クリップボードに有効なデータがありませんでした");
  EXPECT_EQ(set->GetElementCount(), 2);
  // Delete all after No keeps them, after Yes removes every set.
  boxes->answers = {IDNO, IDYES};
  doc->OnDrawShape(99, 0, {});
  EXPECT_EQ(ShapeSets(), 1);
  doc->OnDrawShape(99, 0, {});
  EXPECT_EQ(ShapeSets(), 0);
  EXPECT_EQ(boxes->shown.back().text, u"作図情報を全て削除しますがよろしいですか？");
}

TEST_F(DocShapeCommandsTest, TheOverlayPasteAlwaysZoomsAndShowsAHiddenEditLayer) {
  VltLayer* edit = doc->GetMgr()->GetCurrentLayer();
  EXPECT_EQ(doc->OnDraw2Shape(1, {}), -1);  // no edit layer
  doc->m_nEditLayerId = int32_t(edit->GetId());
  // Without a reader for the clipboard's data nothing can be pasted.
  CopyPoints({{139.7, 35.68, 0}}, true);
  EXPECT_EQ(doc->OnDraw2Shape(93, {}), -3);
  EXPECT_EQ(boxes->shown.back().text, u"クリップボードに有効なデータがありません");
  // A reader giving one point just inside the view: the view still zooms to it.
  _FPOINT inside{};
  const _ROTRECT before = ViewRect();
  edit->NativeToLonLat(_FPOINT{before.cx + before.width / 4, before.cy, 0}, inside);
  GetDocViewDialogs().readGeoJsonLayer = [&](const std::vector<uint8_t>&) {
    auto layer = std::make_unique<VltLayer>();
    layer_test::AddPnt(*layer, _FPOINT{inside.x, inside.y, 0});
    layer->Recalc();
    return layer;
  };
  const int32_t pointsBefore = edit->GetItemCount(4);
  edit->SetStatus(0);
  EXPECT_EQ(doc->OnDraw2Shape(93, {}), -2);  // the drawing tool is not there to start
  EXPECT_EQ(edit->GetItemCount(4), pointsBefore + 1);
  EXPECT_NE(ViewRect().width, before.width);
  EXPECT_NEAR(CentreLonLat().x, inside.x, 1e-6);
  EXPECT_EQ(edit->GetStatus(), 1);  // the hidden edit layer is shown
}

TEST_F(DocShapeCommandsTest, OverlayDeleteAllKeepsWhatLiesAtTheRoots) {
  VltMgr& mgr = *doc->GetMgr();
  auto* layerFolder = new VltFolder<VltLayer>();
  mgr.GetLayerRoot()->AddFolder(layerFolder);
  auto* inFolder = new VltLayer();
  inFolder->SetName(u"上載せ");
  layerFolder->AddItem(inFolder);
  auto* paramsFolder = new VltFolder<RenderParams>();
  mgr.GetRenderParamsFolder()->AddFolder(paramsFolder);
  paramsFolder->AddItem(new RenderParams());
  const int32_t rootLayers = mgr.GetLayerRoot()->GetOwnItemCount();
  const int32_t rootParams = mgr.GetRenderParamsFolder()->GetOwnItemCount();
  auto* tiles = dynamic_cast<VltCJBK*>(mgr.GetCJBK());
  ASSERT_NE(tiles, nullptr);
  tiles->tileLinks.resize(2);
  boxes->answers = {IDNO, IDYES};
  doc->OnDraw2Shape(99, {});
  EXPECT_EQ(mgr.GetLayerRoot()->GetChildCount(), 1);
  doc->OnDraw2Shape(99, {});
  EXPECT_EQ(boxes->shown.back().text, u"上載せ情報を全て削除しますがよろしいですか？");
  EXPECT_EQ(mgr.GetLayerRoot()->GetChildCount(), 0);
  EXPECT_EQ(mgr.GetRenderParamsFolder()->GetChildCount(), 0);
  EXPECT_EQ(mgr.GetLayerRoot()->GetOwnItemCount(), rootLayers);
  EXPECT_EQ(mgr.GetRenderParamsFolder()->GetOwnItemCount(), rootParams);
  EXPECT_TRUE(tiles->tileLinks.empty());
  EXPECT_NE(mgr.GetCurrentLayer(), nullptr);
}

TEST_F(DocShapeCommandsTest, CirclesAskTheirRadiusInMetres) {
  doc->m_nEditLayerId = int32_t(doc->GetMgr()->GetCurrentLayer()->GetId());
  GetDocViewDialogs().radiusDialog = [](bool, double&, int32_t&) { return false; };
  EXPECT_EQ(doc->OnDrawShape(51, 0, {}), 9);
  EXPECT_EQ(doc->OnDraw2Shape(51, {}), 9);
  // Without the tools the commands are not offered; the circle with a radius also needs its dialog.
  DocCommandRow row{41407, u"OnDrawShape", 51, 0, {}};
  GetDocViewDialogs().radiusDialog = nullptr;
  EXPECT_FALSE(DocViewCommandAvailable(row));
  row.value = 93;
  EXPECT_TRUE(DocViewCommandAvailable(row));
}
