#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DC.h"
#include "ui/base/KwUiSystem.h"
#include "ui/base/KwVirtualKeys.h"
#include "ui/colour/CGradientCtrl.h"

namespace {

// What the parent received, decoded.
struct Received {
  uint32_t code = 0;
  int index = 0;
  float position = 0;
  COLORREF colour = 0;
};

class FakeWindow : public CGradientCtrlWindow {
 public:
  SIZE ClientSize() const override { return size; }
  void Invalidate() override { ++invalidated; }
  intptr_t Send(const KwMessage& m) override {
    const NMHDR* h = KwNotifyHeader(m);
    EXPECT_NE(h, nullptr);
    EXPECT_EQ(h->idFrom, 77u);
    EXPECT_EQ(h->hwndFrom, this);
    Received r{h->code};
    if (h->code == GCN_ADDPEG) {
      const auto* n = reinterpret_cast<const AddPegNotification*>(h);
      r.position = n->position, r.colour = n->colour;
    } else {
      const auto* n = reinterpret_cast<const PegNotification*>(h);
      r.index = n->index, r.position = n->peg.position, r.colour = n->peg.colour;
      if (h->code == GCN_TIPTEXT && !tipAnswer.empty()) {
        auto* w = const_cast<PegNotification*>(n);
        std::copy(tipAnswer.begin(), tipAnswer.end(), w->text);
        received.push_back(r);
        return 1;
      }
    }
    received.push_back(r);
    return 0;
  }
  void* Handle() override { return this; }
  int32_t ControlId() const override { return 77; }
  bool DragTipExists() const override { return tipShown; }
  void ShowDragTip(const KwString& text, POINT client) override {
    tipShown = true, tipText = text, tipAt = client;
  }
  void UpdateDragTip(const KwString& text) override { tipText = text; }
  void HideDragTip() override { tipShown = false; }

  std::vector<uint32_t> Codes() const {
    std::vector<uint32_t> out;
    for (const Received& r : received) out.push_back(r.code);
    return out;
  }

  SIZE size{60, 300};
  int invalidated = 0;
  std::vector<Received> received;
  KwString tipAnswer;
  bool tipShown = false;
  KwString tipText;
  POINT tipAt{};
};

class GradientCtrlTest : public ::testing::Test {
 protected:
  GradientCtrlTest() { ctrl.SetWindow(&window); }
  // The middle of a peg's triangle on side B.
  POINT PegPoint(int index) {
    const CGradientCtrlImpl& impl = ctrl.Impl();
    return POINT{impl.PegColumn(index, CGradientCtrlImpl::kSideB) + 5,
                 impl.PositionToPixel(ctrl.GetGradient().GetPeg(index).position) + 1};
  }
  FakeWindow window;
  CGradientCtrl ctrl;
};

}  // namespace

TEST_F(GradientCtrlTest, ATallNarrowControlRunsVertically) {
  const CGradientCtrlImpl& impl = ctrl.Impl();
  EXPECT_TRUE(impl.IsVertical());
  EXPECT_EQ(impl.BarExtent(), 60);
  EXPECT_EQ(impl.PositionToPixel(0.5f), 149);
  EXPECT_EQ(impl.PositionToPixel(0), 4);
  EXPECT_EQ(impl.PositionToPixel(1), 294);
  EXPECT_EQ(impl.PixelToPosition(5), 0);
  EXPECT_EQ(impl.PixelToPosition(296), 1);
  EXPECT_EQ(impl.PixelToPosition(-40), 0);
  ctrl.GetGradient().AddPeg(0xFF, 0.5f, 0);
  EXPECT_EQ(impl.PegColumn(0, CGradientCtrlImpl::kSideB), 37);
  RECT r;
  impl.PegHitRect(0, CGradientCtrlImpl::kSideB, r);
  EXPECT_EQ(r.left, 37);
  EXPECT_EQ(r.right, 47);
  EXPECT_EQ(r.top, 146);
  EXPECT_EQ(r.bottom, 155);
  impl.PegHitRect(-3, CGradientCtrlImpl::kSideB, r);
  EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}), (std::vector<int>{45, 4, 52, 11}));
  impl.PegHitRect(-2, CGradientCtrlImpl::kSideB, r);
  EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}), (std::vector<int>{45, 289, 52, 296}));
  window.size = SIZE{300, 60};
  EXPECT_FALSE(impl.IsVertical());
  EXPECT_EQ(impl.BarExtent(), 60);
}

TEST_F(GradientCtrlTest, PegsCloseTogetherAreStaggered) {
  CGradient& g = ctrl.GetGradient();
  // 290 pixels along the bar: a pixel is 1/290 of the gradient.
  g.AddPeg(0xFF, 100 / 290.0f, 0);
  g.AddPeg(0xFF, 105 / 290.0f, 0);
  g.AddPeg(0xFF, 110 / 290.0f, 0);
  g.AddPeg(0xFF, 200 / 290.0f, 0);
  const CGradientCtrlImpl& impl = ctrl.Impl();
  EXPECT_EQ(impl.StackLevel(0), 0);
  EXPECT_EQ(impl.StackLevel(1), 1);
  EXPECT_EQ(impl.StackLevel(2), 0);
  EXPECT_EQ(impl.StackLevel(3), 0);  // far enough away to start a new run
  EXPECT_EQ(impl.PegColumn(1, CGradientCtrlImpl::kSideB), 48);
  EXPECT_EQ(impl.PegColumn(1, CGradientCtrlImpl::kSideA), 12);
}

TEST_F(GradientCtrlTest, APressSelectsWhatItHitsAndTheSquaresWin) {
  CGradient& g = ctrl.GetGradient();
  g.AddPeg(0x0000FF, 0.0f, 0);  // its triangle overlaps the start square
  g.AddPeg(0x00FF00, 0.5f, 0);
  ctrl.OnLButtonDown(PegPoint(1));
  EXPECT_EQ(ctrl.GetSelection(), 1);
  ctrl.OnLButtonDown(POINT{46, 6});  // inside both the first peg's rectangle and the start square
  EXPECT_EQ(ctrl.GetSelection(), -3);
  ctrl.OnLButtonDown(POINT{46, 292});
  EXPECT_EQ(ctrl.GetSelection(), -2);
  ctrl.OnLButtonDown(POINT{20, 150});  // the bar itself
  EXPECT_EQ(ctrl.GetSelection(), -1);
  ASSERT_EQ(window.received.size(), 4u);
  EXPECT_EQ(window.Codes(), (std::vector<uint32_t>{1, 1, 1, 1}));
  EXPECT_EQ(window.received[0].index, 1);
  EXPECT_EQ(window.received[0].colour, 0x00FF00u);
  EXPECT_EQ(window.received[1].colour, 0x000000u);  // the start peg
  EXPECT_EQ(window.received[3].index, -1);
  EXPECT_EQ(window.received[3].colour, 0u);  // the null peg
}

TEST_F(GradientCtrlTest, DraggingFarAcrossReturnsThePegToWhereTheDragBegan) {
  ctrl.GetGradient().AddPeg(0xFF, 0.5f, 3);
  const POINT down = PegPoint(0);  // y 150
  ctrl.OnLButtonDown(down);
  window.received.clear();
  ctrl.OnMouseMove(POINT{down.x, 200}, true);
  const float moved = ctrl.GetGradient().GetPeg(0).position;
  EXPECT_FLOAT_EQ(moved, 195 / 291.0f);
  EXPECT_EQ(ctrl.GetGradient().GetPeg(0).flag, 3);  // the owner's flag stays with the peg
  // 250 pixels sideways: back to the pressed pixel while the button is still down.
  ctrl.OnMouseMove(POINT{down.x + 250, 200}, true);
  EXPECT_FLOAT_EQ(ctrl.GetGradient().GetPeg(0).position, 145 / 291.0f);
  // Within 200 again: the drag resumes.
  ctrl.OnMouseMove(POINT{down.x + 150, 220}, true);
  EXPECT_FLOAT_EQ(ctrl.GetGradient().GetPeg(0).position, 215 / 291.0f);
  // Each step: the tip request (8), moving (2) and changed (7), the peg as read before it.
  EXPECT_EQ(window.Codes(), (std::vector<uint32_t>{8, 2, 7, 8, 2, 7, 8, 2, 7}));
  EXPECT_FLOAT_EQ(window.received[1].position, 0.5f);
  EXPECT_FLOAT_EQ(window.received[4].position, moved);
  // No tip text anywhere (the default format's line 0 is empty): no drag tip.
  EXPECT_FALSE(window.tipShown);
  window.received.clear();
  ctrl.OnLButtonUp(POINT{down.x + 150, 220});
  EXPECT_EQ(window.Codes(), (std::vector<uint32_t>{3, 7}));
  // Without the left button, or on a square, nothing moves.
  ctrl.OnMouseMove(POINT{down.x, 100}, false);
  ctrl.OnLButtonDown(POINT{46, 6});
  ctrl.OnMouseMove(POINT{46, 100}, true);
  EXPECT_FLOAT_EQ(ctrl.GetGradient().GetPeg(0).position, 215 / 291.0f);
}

TEST_F(GradientCtrlTest, TheParentMayWriteTheDragTip) {
  ctrl.GetGradient().AddPeg(0xFF, 0.5f, 0);
  window.tipAnswer = u"標高 120 m";
  ctrl.OnLButtonDown(PegPoint(0));
  ctrl.OnMouseMove(POINT{40, 180}, true);
  EXPECT_TRUE(window.tipShown);
  EXPECT_EQ(window.tipText, u"標高 120 m");
  EXPECT_EQ(window.tipAt.x, 60 - 7);
  EXPECT_EQ(window.tipAt.y, 180 - 8);
  window.tipAnswer = u"標高 130 m";
  ctrl.OnMouseMove(POINT{40, 190}, true);
  EXPECT_EQ(window.tipText, u"標高 130 m");
  ctrl.OnLButtonUp(POINT{40, 190});
  EXPECT_FALSE(window.tipShown);
}

TEST_F(GradientCtrlTest, DoubleClicksEditPegsOrAskForNewOnes) {
  CGradient& g = ctrl.GetGradient();
  g.AddPeg(0x00FF00, 0.5f, 0);
  ctrl.OnLButtonDblClk(POINT{20, 5});
  ctrl.OnLButtonDblClk(POINT{20, 2});
  ctrl.OnLButtonDblClk(POINT{20, 296});
  ctrl.OnLButtonDblClk(POINT{20, 299});
  ctrl.OnLButtonDblClk(PegPoint(0));
  ctrl.OnLButtonDblClk(POINT{47, 8});  // the start square
  ASSERT_EQ(window.Codes(), (std::vector<uint32_t>{5, 5, 5, 5, 6, 6}));
  EXPECT_EQ(window.received[0].position, 0.0f);
  EXPECT_EQ(window.received[0].colour, g.ColorAt(0));
  EXPECT_EQ(window.received[1].position, 0.0f);
  EXPECT_EQ(window.received[2].position, 1.0f);
  EXPECT_EQ(window.received[2].colour, g.ColorAt(1));
  EXPECT_EQ(window.received[3].position, 1.0f);
  EXPECT_EQ(window.received[4].index, 0);
  EXPECT_EQ(window.received[5].index, -3);
  EXPECT_EQ(ctrl.GetSelection(), -3);
}

TEST_F(GradientCtrlTest, Keys) {
  CGradient& g = ctrl.GetGradient();
  g.AddPeg(0x0000FF, 0.01f, 0);
  g.AddPeg(0x00FF00, 0.5f, 0);
  // Tab walks start -> pegs -> end -> start, and from nothing to the start; no messages.
  std::vector<int> walk;
  for (int i = 0; i < 5; ++i) {
    ctrl.OnKeyDown(VK_TAB);
    walk.push_back(ctrl.GetSelection());
  }
  EXPECT_EQ(walk, (std::vector<int>{-3, 0, 1, -2, -3}));
  EXPECT_TRUE(window.received.empty());

  struct Case {
    int key;
    float from, to;
  } cases[] = {
      {VK_LEFT, 0.01f, 0.0f}, {VK_UP, 0.5f, 0.475f},  {VK_RIGHT, 0.99f, 1.0f}, {VK_DOWN, 0.5f, 0.525f},
      {VK_PRIOR, 0.05f, 0.0f}, {VK_PRIOR, 0.5f, 0.4f}, {VK_NEXT, 0.95f, 1.0f}, {VK_NEXT, 0.5f, 0.6f},
      {VK_HOME, 0.5f, 0.0f},  {VK_END, 0.5f, 1.0f},
  };
  for (const Case& c : cases) {
    CGradientCtrl one;
    FakeWindow w;
    one.SetWindow(&w);
    one.GetGradient().AddPeg(0xABCDEF, c.from, 0);
    one.SelectIndex(0);
    one.OnKeyDown(c.key);
    ASSERT_EQ(w.Codes(), (std::vector<uint32_t>{3, 7})) << c.key;
    EXPECT_NEAR(w.received[0].position, c.to, 1e-6) << c.key << " from " << c.from;
    EXPECT_NEAR(one.GetGradient().GetPeg(0).position, c.to, 1e-6);
    EXPECT_EQ(w.received[0].index, 0);
  }

  window.received.clear();
  ctrl.SelectIndex(1);
  ctrl.OnKeyDown(VK_RETURN);
  ctrl.OnKeyDown(VK_SPACE);
  ctrl.OnKeyDown(VK_INSERT);
  ctrl.SelectIndex(-2);
  ctrl.OnKeyDown(VK_INSERT);
  ctrl.SelectIndex(-1);  // nothing selected: these keys do nothing
  for (int key : {VK_RETURN, VK_INSERT, VK_DELETE, VK_LEFT, VK_END}) ctrl.OnKeyDown(key);
  ctrl.SelectIndex(-3);  // the squares move nowhere
  ctrl.OnKeyDown(VK_END);
  ASSERT_EQ(window.Codes(), (std::vector<uint32_t>{6, 6, 5, 5}));
  EXPECT_EQ(window.received[2].position, 0.5f);
  EXPECT_EQ(window.received[2].colour, 0x00FF00u);
  EXPECT_EQ(window.received[3].position, 1.0f);
  EXPECT_EQ(window.received[3].colour, 0xFFFFFFu);
  EXPECT_EQ(ctrl.OnGetDlgCode(), DLGC_WANTALLKEYS);
}

TEST_F(GradientCtrlTest, DeletingTheOnlyPegSelectsTheStartSquare) {
  ctrl.GetGradient().AddPeg(0x123456, 0.3f, 0);
  ctrl.SelectIndex(0);
  ctrl.OnKeyDown(VK_DELETE);
  EXPECT_EQ(ctrl.GetGradient().GetPegCount(), 0);
  EXPECT_EQ(ctrl.GetSelection(), -3);
  ASSERT_EQ(window.Codes(), (std::vector<uint32_t>{4, 1, 7}));
  EXPECT_EQ(window.received[0].index, 0);
  EXPECT_EQ(window.received[0].colour, 0x123456u);
  EXPECT_EQ(window.received[1].index, -3);
  EXPECT_EQ(window.received[2].index, -1);
  // A second peg removed after the first moves the selection back by one.
  ctrl.GetGradient().AddPeg(1, 0.2f, 0);
  ctrl.GetGradient().AddPeg(2, 0.4f, 0);
  ctrl.SelectIndex(1);
  ctrl.OnKeyDown(VK_BACK);
  EXPECT_EQ(ctrl.GetSelection(), 0);
  // The owner removed pegs behind the control's back: painting forgets the selection.
  ctrl.SelectIndex(5);
  ctrl.OnKeyDown(VK_DELETE);
  EXPECT_EQ(ctrl.GetGradient().GetPegCount(), 1);
  auto bitmap = std::make_shared<gfx::Bitmap>(60, 300, gfx::BitmapFormat::Rgb24);
  gfx::CairoDC dc(bitmap);
  ctrl.OnPaint(dc);
  EXPECT_EQ(ctrl.GetSelection(), -1);
}

TEST_F(GradientCtrlTest, TooltipLines) {
  CPeg peg;
  peg.colour = RGB(255, 16, 0);
  peg.position = 0.25f;
  EXPECT_EQ(CGradientCtrlImpl::ExpandToolTip(u"&SELPOS #&HEXR&HEXG&HEXB (&R,&G,&B) &FLOATR &&x", peg),
            u"0.25 #FF1000 (255,16,0) 1.000 &x");
  const CGradientCtrlImpl& impl = ctrl.Impl();
  EXPECT_EQ(impl.ToolTipLine(0), u"");
  EXPECT_EQ(impl.ToolTipLine(4), u"ダブルクリックで「ペグ」を追加");
  EXPECT_EQ(impl.ToolTipLine(5), u"");
  // With the default format only the bar has a tip.
  ctrl.GetGradient().AddPeg(0xFF, 0.5f, 0);
  auto bitmap = std::make_shared<gfx::Bitmap>(60, 300, gfx::BitmapFormat::Rgb24);
  gfx::CairoDC dc(bitmap);
  ctrl.OnPaint(dc);
  ASSERT_EQ(impl.Tools().size(), 2u);
  EXPECT_EQ(impl.Tools()[0].id, 6u);  // the peg's tool, without text
  EXPECT_EQ(impl.Tools()[0].text, u"");
  EXPECT_EQ(impl.Tools()[1].id, 5u);
  EXPECT_EQ(impl.Tools()[1].rect.left, 4);
  EXPECT_EQ(impl.Tools()[1].rect.right, 37);
  ASSERT_NE(ctrl.ToolAt(POINT{20, 100}), nullptr);
  EXPECT_EQ(ctrl.ToolAt(POINT{40, 150}), nullptr);  // over the peg: no tip
}

// Pixel probes of a painted 60 x 300 control.
TEST_F(GradientCtrlTest, PaintsFramePegsSquaresAndTheSelectionMark) {
  CGradient& g = ctrl.GetGradient();
  g.SetPeg(-3, RGB(255, 0, 0), 0, 0);
  g.SetPeg(-2, RGB(0, 0, 255), 0, 0);
  g.AddPeg(RGB(0, 200, 0), 0.5f, 0);
  // The owner's picture: a 31 x 290 yellow image.
  BITMAPINFOHEADER like{};
  PackedDib image = NewDib(&like, 31, 290, 24, nullptr, 0, 0);
  for (int y = 0; y < 290; ++y) {
    uint8_t* row = DibRow(image, y);
    for (int x = 0; x < 31; ++x) row[x * 3] = 0, row[x * 3 + 1] = 255, row[x * 3 + 2] = 255;
  }
  ctrl.SetBarImage(std::move(image));
  ctrl.SelectIndex(0);
  auto bitmap = std::make_shared<gfx::Bitmap>(60, 300, gfx::BitmapFormat::Rgb24);
  gfx::CairoDC dc(bitmap);
  ctrl.OnPaint(dc);
  const COLORREF text = KwGetSysColor(COLOR_WINDOWTEXT), back = KwGetSysColor(COLOR_WINDOW);
  struct Probe {
    int x, y;
    COLORREF want;
    const char* what;
  } probes[] = {
      {4, 100, text, "frame, left"},         {36, 100, text, "frame, right"},
      {20, 4, text, "frame, top"},           {20, 295, text, "frame, bottom"},
      {37, 100, back, "beside the frame"},   {20, 100, RGB(255, 255, 0), "bar picture"},
      {5, 5, RGB(255, 255, 0), "picture's corner"},
      {44, 150, RGB(0, 200, 0), "peg"},      {37, 150, text, "peg's apex"},
      {42, 150, RGB(0, 200, 0), "peg inside the mark"},
      {45, 150, RGB(255, 55, 255), "selection mark"},
      {47, 8, RGB(255, 0, 0), "start square"}, {47, 290, RGB(0, 0, 255), "end square"},
      {56, 150, back, "outside"},
  };
  for (const Probe& p : probes)
    EXPECT_EQ(bitmap->GetPixel(p.x, p.y), p.want) << p.what << " at " << p.x << "," << p.y << ": " << std::hex
                                                   << bitmap->GetPixel(p.x, p.y);
}
