#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/listbox.h>

#include "tests/ui/UiTestSession.h"
#include "ui/base/KwAnchorLayout.h"
#include "ui/base/KwControlTable.h"
#include "ui/base/KwWindowPlacement.h"
#include "ui/base/wx/KwWxLayout.h"

TEST(KwAnchorLayout, ItemsMoveAndGrowByTheirShareOfTheSizeChange) {
  KwAnchorLayout layout;
  layout.Start(SIZE{400, 300});
  const RECT r{10, 20, 110, 70};
  struct Case {
    int move, size;
    POINT moveRatio, sizeRatio;
    SIZE client;
    RECT expected;
  } cases[] = {
      {kKwAnchorNone, kKwAnchorNone, {100, 100}, {100, 100}, {500, 400}, {10, 20, 110, 70}},
      {kKwAnchorHorizontal, kKwAnchorNone, {100, 100}, {0, 0}, {500, 400}, {110, 20, 210, 70}},     // right edge
      {kKwAnchorVertical, kKwAnchorNone, {0, 100}, {0, 0}, {500, 400}, {10, 120, 110, 170}},        // bottom edge
      {kKwAnchorNone, kKwAnchorBoth, {0, 0}, {100, 100}, {500, 400}, {10, 20, 210, 170}},           // fills
      {kKwAnchorHorizontal, kKwAnchorHorizontal, {50, 0}, {50, 0}, {500, 400}, {60, 20, 210, 70}},  // right half
      {kKwAnchorBoth, kKwAnchorNone, {33, 33}, {0, 0}, {403, 303}, {10, 20, 110, 70}},              // 0.99 px: none
      {kKwAnchorNone, kKwAnchorBoth, {0, 0}, {100, 100}, {250, 200}, {10, 20, 10, 20}},             // never inside out
      {kKwAnchorBoth, kKwAnchorNone, {50, 50}, {0, 0}, {399, 299}, {10, 20, 110, 70}},              // -0.5 px: none
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const KwAnchorItem item{7, r, c.move, c.size, c.moveRatio, c.sizeRatio};
    EXPECT_EQ(layout.Place(item, c.client), c.expected) << i;
  }
  EXPECT_FALSE(layout.Add({1, r, 4, 0, {}, {}}));
  EXPECT_FALSE(layout.Add({1, r, 0, -1, {}, {}}));
  EXPECT_FALSE(layout.Add({1, r, 1, 1, {101, 0}, {}}));
  EXPECT_FALSE(layout.Add({1, r, 1, 1, {0, 0}, {0, -1}}));
  EXPECT_TRUE(layout.Add({1, r, 3, 3, {0, 100}, {100, 0}}));
}

TEST(KwWindowPlacement, ReadsMinusOneUntilSavedAndWritesOnlyTheNamedParts) {
  ui_test::UiSession::Get();  // settings in the session's folder
  EXPECT_EQ(KwWindowPlacement::Read(u"PlacementTest"), KwWindowPlacement());
  KwWindowPlacement p{10, 20, 300, 200, 1};
  p.Write(u"PlacementTest", KwWindowPlacement::kPosition | KwWindowPlacement::kZoom);
  EXPECT_EQ(KwWindowPlacement::Read(u"PlacementTest"), (KwWindowPlacement{10, 20, -1, -1, 1}));
  p.Write(u"PlacementTest", KwWindowPlacement::kAll);
  EXPECT_EQ(KwWindowPlacement::Read(u"PlacementTest"), p);
}

TEST(KwLayoutGui, APlacementRoundTripsThroughTheSettingsAndTheAnchorsFollowTheWindow) {
  UI_REQUIRE_DISPLAY();
  auto* frame = new wxFrame(nullptr, wxID_ANY, "placement");
  auto* list = new wxListBox(frame, 2203, wxPoint(10, 10), wxSize(200, 100));
  auto* ok = new wxButton(frame, wxID_OK, "OK", wxPoint(220, 10), wxSize(80, 30));
  KwApplyPlacement(frame, KwWindowPlacement{130, 140, 320, 240, 0}, KwWindowPlacement::kAll);
  frame->Show();
  ui_test::Settle(100);
  KwPlacementOf(frame).Write(u"PlacementGui", KwWindowPlacement::kAll);

  auto* again = new wxFrame(nullptr, wxID_ANY, "placement again");
  KwApplyPlacement(again, KwWindowPlacement::Read(u"PlacementGui"), KwWindowPlacement::kAll);
  again->Show();
  ui_test::Settle(100);
  EXPECT_EQ(KwPlacementOf(again), KwPlacementOf(frame));
  EXPECT_EQ(KwPlacementOf(again), (KwWindowPlacement{130, 140, 320, 240, 0}));

  KwAnchorLayoutBinding anchors(frame);
  EXPECT_EQ(anchors.Add(2203, kKwAnchorNone, kKwAnchorBoth, {0, 0}, {100, 100}), 1);
  EXPECT_EQ(anchors.Add(IDOK, kKwAnchorHorizontal, kKwAnchorNone, {100, 0}, {0, 0}), 1);
  EXPECT_EQ(anchors.Add(4321, kKwAnchorNone, kKwAnchorNone, {0, 0}, {0, 0}), 0);  // no such control
  const wxSize before = frame->GetClientSize();
  frame->SetClientSize(before.x + 50, before.y + 30);
  ui_test::WaitFor([&] { return frame->GetClientSize() == wxSize(before.x + 50, before.y + 30); });
  anchors.Arrange();
  EXPECT_EQ(list->GetSize(), wxSize(250, 130));
  EXPECT_EQ(ok->GetPosition(), wxPoint(270, 10));
  again->Destroy();
  frame->Destroy();
  ui_test::Settle(20);
}
