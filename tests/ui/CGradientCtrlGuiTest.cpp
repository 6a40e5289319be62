#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/KwLastError.h"
#include "tests/ui/UiTestSession.h"
#include "ui/base/KwControlTable.h"
#include "ui/base/KwUiServices.h"
#include "ui/base/KwUiSystem.h"
#include "ui/base/wx/KwTableDialog.h"
#include "ui/colour/wx/CGradientCtrlWnd.h"

namespace {

constexpr int32_t kDialogId = 2980;
constexpr int32_t kGradientId = 2981;

// A colour-map dialog as the elevation commands lay it out: a tall, narrow gradient editor.
KwDialogTable GradientTable() {
  KwControlDef editor{kGradientId, KwControlKind::Custom};
  editor.className = u"MFCGradientCtrl";
  editor.size = SIZE{40, 160};
  return KwDialogTable{kDialogId, u"段彩の設定", {editor, {IDOK, KwControlKind::Button, u"OK", {}, kKwDefault, 1}}};
}

void HoldForInspection() {
  if (const char* ms = std::getenv("TRH_UI_HOLD_MS")) ui_test::Settle(std::atoi(ms));
}

}  // namespace

TEST(CGradientCtrlGui, AClickOnAPegReachesTheParentAsPegSelected) {
  UI_REQUIRE_DISPLAY();
  CGradientCtrlWnd::EnsureWindowClass();
  KwDialogTables::Get().Register(kDialogId, GradientTable);
  KwOpenedDialog opened = OpenDialogForTest(kDialogId);
  auto* dialog = dynamic_cast<KwTableDialog*>(opened.dialog);
  ASSERT_NE(dialog, nullptr) << KwUtf16ToUtf8(KwGetLastError().message);
  const KwControlProbe* probe = opened.probe.Find(kGradientId);
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(probe->kind, KwControlKind::Custom);
  EXPECT_EQ(probe->text, u"MFCGradientCtrl");
  auto* window = dynamic_cast<CGradientCtrlWnd*>(dialog->Control(kGradientId));
  ASSERT_NE(window, nullptr);

  // The owner fills the gradient and the bar's picture.
  CGradientCtrl& ctrl = window->Ctrl();
  CGradient& g = ctrl.GetGradient();
  g.SetPeg(-3, RGB(0, 0, 160), 0, 0);
  g.SetPeg(-2, RGB(160, 0, 0), 0, 0);
  g.AddPeg(RGB(0, 200, 0), 0.3f, 0);
  g.AddPeg(RGB(240, 200, 0), 0.7f, 0);
  const SIZE client = window->ClientSize();
  const int inner = ctrl.Impl().BarExtent() - 5 - 24, length = client.cy - 10;
  BITMAPINFOHEADER like{};
  PackedDib image = NewDib(&like, inner, length, 24, nullptr, 0, 0);
  for (int y = 0; y < length; ++y) {
    const COLORREF c = g.ColorAt(1.0f - static_cast<float>(y) / static_cast<float>(length - 1));  // rows bottom-up
    uint8_t* row = DibRow(image, y);
    for (int x = 0; x < inner; ++x) row[x * 3] = GetBValue(c), row[x * 3 + 1] = GetGValue(c), row[x * 3 + 2] = GetRValue(c);
  }
  ctrl.SetBarImage(std::move(image));
  window->Refresh();
  ui_test::Settle(100);

  std::vector<std::pair<uint32_t, int>> got;  // (code, index)
  dialog->onMessage = [&](const KwMessage& m) {
    if (const NMHDR* h = KwNotifyHeader(m)) {
      EXPECT_EQ(m.id, kGradientId);
      got.emplace_back(h->code, reinterpret_cast<const PegNotification*>(h)->index);
    }
    return intptr_t{0};
  };
  // The middle of the second peg's triangle, on the screen.
  const CGradientCtrlImpl& impl = ctrl.Impl();
  const wxPoint peg = window->ClientToScreen(
      wxPoint(impl.PegColumn(1, CGradientCtrlImpl::kSideB) + 5, impl.PositionToPixel(0.7f) + 1));
  ui_test::ClickAt(peg);
  ASSERT_TRUE(ui_test::WaitFor([&] { return got.size() >= 3; }));
  EXPECT_EQ(got[0], (std::pair<uint32_t, int>{GCN_PEGSELECTED, 1}));
  EXPECT_EQ(got[1], (std::pair<uint32_t, int>{GCN_PEGMOVED, 1}));
  EXPECT_EQ(got[2], (std::pair<uint32_t, int>{GCN_CHANGED, 1}));
  EXPECT_EQ(ctrl.GetSelection(), 1);
  ui_test::Settle(100);

  // What the screen shows: the frame, the picture and the selected peg.
  const wxPoint at = window->GetScreenPosition();
  const gfx::Bitmap shot =
      KwGetUiServices().ScreenCapture().Capture(RECT{at.x, at.y, at.x + client.cx, at.y + client.cy});
  ASSERT_FALSE(shot.IsNull());
  const int bar = (5 + ctrl.Impl().BarExtent() - 24) / 2;
  EXPECT_EQ(shot.GetPixel(4, client.cy / 2), KwGetSysColor(COLOR_WINDOWTEXT));
  const COLORREF middle = shot.GetPixel(bar, impl.PositionToPixel(0.5f));
  EXPECT_NEAR(GetGValue(middle), GetGValue(g.ColorAt(0.5f)), 12) << std::hex << middle;
  EXPECT_EQ(shot.GetPixel(impl.PegColumn(0, CGradientCtrlImpl::kSideB) + 6, impl.PositionToPixel(0.3f) + 1),
            RGB(0, 200, 0));
  HoldForInspection();
}
