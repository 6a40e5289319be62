// The point tool of the edit layer on the fake view.
#include <gtest/gtest.h>

#include "graphics/KwDib.h"
#include "model/project/VltMgr.h"
#include "model/render/RenderParams.h"
#include "tests/app/tools/drawing/DrawingToolTestSupport.h"

using namespace tool_test;

namespace {

class PointToolTest : public DrawingToolTest {
 protected:
  VltTrackDrawPt* StartPoint(int32_t mode) { return StartTool<VltTrackDrawPt>(u"VltTrackDrawPt", mode, {}); }
  int32_t AddPoint(double x, double y, double z = 0) {
    const _FPOINT at(W(x, y).x, W(x, y).y, z);
    return layer->AddPnt(1, &at, 0);
  }
  _FPOINT Pos(int32_t id) { return layer->GetPnt(id)->Pos; }
};

TEST_F(PointToolTest, ADragAndTwoClicksBothMoveThePointAndKeepItsHeight) {
  const int32_t id = AddPoint(100, 100, 5);
  VltTrackDrawPt* tool = StartPoint(0);
  ASSERT_TRUE(tool);
  Drag(tool, 101, 101, 150, 120);
  EXPECT_DOUBLE_EQ(Pos(id).x, W(150, 120).x);
  EXPECT_DOUBLE_EQ(Pos(id).z, 5);
  EXPECT_EQ(LastUndoTitle(), u"ポイント移動");
  EXPECT_EQ(tool->state, 0);

  Click(tool, 150, 120);  // a quick click grabs
  EXPECT_EQ(tool->state, 1);
  EXPECT_DOUBLE_EQ(Pos(id).x, W(150, 120).x);
  Click(tool, 200, 200);  // the next one drops
  EXPECT_DOUBLE_EQ(Pos(id).y, W(200, 200).y);
  EXPECT_DOUBLE_EQ(Pos(id).z, 5);
  EXPECT_EQ(UndoCount(), 2u);

  Click(tool, 380, 20);
  EXPECT_EQ(services->beeps, 1) << "nothing near: a message and the tool stays";
  EXPECT_TRUE(Active(tool));
}

TEST_F(PointToolTest, AGrabbedPointsBitmapSymbolFollowsTheCursor) {
  VltDb* db = layer->GetDb(4);
  db->AddFieldNamed(kVltTypeInteger, u"code", 0, 0);
  db->GetField(0)->RenderKey = 1;
  auto* params = new RenderParams();
  params->SetName(u"icons");
  PntPat pat;
  pat.Range0 = pat.Range1 = 3;
  PackedDib red = NewDib(nullptr, 8, 8, 24, nullptr, 0, 0);
  for (int row = 0; row < 8; ++row)
    for (int x = 0; x < 8; ++x) {
      uint8_t* px = DibRow(red, row) + 3 * x;
      px[0] = 0, px[1] = 0, px[2] = 255;
    }
  pat.Image = std::make_shared<std::vector<uint8_t>>(red);
  pat.ImageSize = uint32_t(red.size());
  params->AddPntPats(&pat, 1, 0);
  project->AddRenderParams(params);
  layer->SetRenderName(4, u"icons");
  const int32_t id = AddPoint(100, 100);
  db->SetInt(0, id, 3);

  VltTrackDrawPt* tool = StartPoint(0);
  ASSERT_TRUE(tool);
  Click(tool, 100, 100);
  ASSERT_EQ(tool->state, 1);
  Move(tool, 250, 200);
  EXPECT_EQ(view1.Shown().GetPixel(253, 199) & 0xFFFFFF, RGB(255, 0, 0)) << "the icon at the cursor";
  Click(tool, 250, 200);
  EXPECT_FALSE(view1.overlay) << "dropped: the map shows again";
  EXPECT_DOUBLE_EQ(Pos(id).x, W(250, 200).x);
}

TEST_F(PointToolTest, AGeocodedLayerWritesTheTableWhileItsWindowIsOpen) {
  const int32_t id = AddPoint(100, 100);
  layer->SetKey(u"ExcelDb", u"3");
  std::vector<std::pair<int32_t, int32_t>> written;
  bool windowOpen = true;
  GetDrawingToolHooks().putLatLonToRow = [&](int32_t table, int32_t row, double, double) {
    if (windowOpen) written.emplace_back(table, row);
    return windowOpen;
  };
  VltTrackDrawPt* tool = StartPoint(0);
  ASSERT_TRUE(tool);
  Drag(tool, 100, 100, 140, 140);
  EXPECT_EQ(written, (std::vector<std::pair<int32_t, int32_t>>{{3, id}}));
  EXPECT_DOUBLE_EQ(Pos(id).x, W(140, 140).x);
  EXPECT_EQ(UndoCount(), 0u) << "the table and the point change outside undo";
  windowOpen = false;
  Drag(tool, 140, 140, 160, 160);
  EXPECT_EQ(UndoCount(), 1u);
  GetDrawingToolHooks().putLatLonToRow = nullptr;
}

TEST_F(PointToolTest, ASymbolChangeAddsTheSizeFieldOnceAndStoresWholeSizes) {
  VltDb* db = layer->GetDb(4);
  db->AddFieldNamed(kVltTypeInteger, u"@アイコン", 0, 0);
  db->GetField(0)->RenderKey = 1;
  const int32_t id = AddPoint(100, 100);
  int32_t dialogs = 0;
  GetDrawingToolHooks().runSymbolDialog = [&](SymbolChoice& choice) {
    ++dialogs;
    choice.code = 12;
    choice.size = 1.5;
    return true;
  };
  VltTrackDrawPt* tool = StartPoint(1);
  ASSERT_TRUE(tool);
  Click(tool, 100, 100);
  Click(tool, 100, 100);
  GetDrawingToolHooks().runSymbolDialog = nullptr;
  EXPECT_EQ(dialogs, 2);
  EXPECT_EQ(db->GetFieldCount(), 2) << "added once, reused the second time";
  const int32_t size = db->FindField(u"@アイコンサイズ");
  ASSERT_GE(size, 0);
  EXPECT_DOUBLE_EQ(db->GetDouble(size, id), 1);
  EXPECT_EQ(db->GetInt(0, id), 12);
  EXPECT_EQ(LastUndoTitle(), u"ポイントアイコン変更");
}

TEST_F(PointToolTest, DeletionsAreStepsOfTheirOwnAndDoubleClicksFollowTheMode) {
  const int32_t a = AddPoint(100, 100), b = AddPoint(200, 100);
  VltTrackDrawPt* tool = StartPoint(3);
  ASSERT_TRUE(tool);
  Click(tool, 100, 100);
  Click(tool, 200, 100);
  EXPECT_FALSE(layer->GetPnt(a));
  EXPECT_FALSE(layer->GetPnt(b));
  EXPECT_EQ(UndoCount(), 2u);
  EXPECT_EQ(LastUndoTitle(), u"ポイント削除");
  // In delete mode a double click deletes under its first click, then ends the tool.
  const int32_t c = AddPoint(300, 100);
  DoubleClick(tool, 300, 100);
  EXPECT_FALSE(layer->GetPnt(c));
  EXPECT_FALSE(Active(tool));

  // In move mode it grabs the point and lets it go again.
  const int32_t d = AddPoint(150, 150);
  VltTrackDrawPt* move = StartPoint(0);
  ASSERT_TRUE(move);
  DoubleClick(move, 150, 150);
  EXPECT_EQ(move->state, 0);
  EXPECT_TRUE(Active(move));
  EXPECT_DOUBLE_EQ(Pos(d).x, W(150, 150).x);
}

}  // namespace
