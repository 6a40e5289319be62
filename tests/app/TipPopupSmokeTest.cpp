#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/popupwin.h>

#include <memory>

#include "app/shell/KwTipPopup.h"
#include "graphics/tip/KwTrackTip.h"
#include "tests/ui/UiTestSession.h"

// Shows the cursor text tip through a real popup under a display (Xvfb in CI): the popup
// appears with the box the tip worked out, shows the painted box, and goes away on Hide.
TEST(TipPopupGui, ShowsTheComputedBoxAndHides) {
  UI_REQUIRE_DISPLAY();
  {
    auto window = std::make_unique<KwTipPopup>();
    KwTipPopup* popup = window.get();
    LOGFONTW font;
    font.lfHeight = 16;
    KwTrackTip tip(std::move(window), font);

    const RECT monitor = popup->MonitorAt(10, 10);
    EXPECT_GT(monitor.right - monitor.left, 0);
    EXPECT_GT(monitor.bottom - monitor.top, 0);

    tip.Show(200, 200, u"12.5 km");
    wxTheApp->Yield(true);
    const KwTrackTipBox& box = tip.LastBox();
    ASSERT_NE(popup->Popup(), nullptr);
    EXPECT_GT(box.textWidth, 0);
    EXPECT_GT(box.textHeight, 0);
    EXPECT_TRUE(popup->Popup()->IsShown());
    EXPECT_EQ(popup->Alpha(), 255);
    EXPECT_EQ(popup->Popup()->GetSize(), wxSize(box.width, box.height));
    EXPECT_EQ(popup->Popup()->GetPosition(), wxPoint(box.x, box.y));
    // The painted box reaches the window: its pale-yellow background fills most of it.
    ASSERT_TRUE(popup->Shown().IsOk());
    const wxImage painted = popup->Shown().ConvertToImage();
    ASSERT_EQ(painted.GetSize(), wxSize(box.width, box.height));
    int back = 0;
    for (int y = 0; y < box.height; ++y) {
      for (int x = 0; x < box.width; ++x) {
        back += painted.GetRed(x, y) == 0xFF && painted.GetGreen(x, y) == 0xFF && painted.GetBlue(x, y) == 0xC0;
      }
    }
    EXPECT_GT(back, box.width * box.height / 2);

    tip.Hide();
    wxTheApp->Yield(true);
    EXPECT_EQ(popup->Alpha(), 0);
    if (!popup->Popup()->CanSetTransparent()) {
      EXPECT_FALSE(popup->Popup()->IsShown());
    }
  }
}
