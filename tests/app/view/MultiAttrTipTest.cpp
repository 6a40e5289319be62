// The view's attribute tip with several drawing elements under the cursor: it starts the
// multi-feature chooser, whose hover shows the tip of the one element.
#include <gtest/gtest.h>

#include "app/doc/DocTrackServices.h"
#include "app/tools/VltTrackMAttr.h"
#include "app/view/ViewAttrTip.h"
#include "model/base/DispModeBlock.h"
#include "model/render/VltDispMode.h"
#include "model/shapes/TRShape.h"
#include "platform/gfx/DC.h"
#include "tests/app/view/ViewTestSupport.h"
#include "tests/support/FakeToolTipWindow.h"
#include "ui/controls/KwToolTip.h"

using namespace view_test;

namespace {

class MultiAttrTipTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    VltTrackRegisterClasses(*m_runtime);
    previous = VltSetTrackServices(*m_runtime, std::make_unique<DocTrackServices>(*doc));
    AddSampleData();
    ShowView();
    doc->GetMgr()->GetDispMode()->Block()[DispModeBlockAt::ShapeFlags] = 0x07;
  }
  void TearDown() override {
    KwTrack::EndAll();
    KwTrack::DeleteRetired();
    VltSetTrackServices(*m_runtime, std::move(previous));
    ViewTest::TearDown();
  }
  std::unique_ptr<VltTrackServices> previous;
};

TEST_F(MultiAttrTipTest, TwoElementsUnderTheCursorStartTheChooserAndItsHoverShowsOne) {
  // Two named points at one place under the cursor (the view's hover test takes the view's
  // own coordinates).
  const POINT client{200, 150};
  _FPOINT world{};
  ASSERT_TRUE(view->DevicePtToWorld(client, world));
  auto shape = std::make_unique<TRShape>();
  for (const char16_t* name : {u"甲", u"乙"}) {
    TRShape::TRPoint p;
    p.position = world;
    p.name = name;
    shape->AddPoint(p);
  }
  TRShape* raw = shape.get();
  doc->GetMgr()->AddShape(shape.release());

  KwToolTip tip(std::make_unique<FakeTipWindow>());
  EXPECT_EQ(ShowAttrTipAt(*view, tip, client, 96), 1);
  auto* chooser = dynamic_cast<VltTrackMAttr*>(VltTrack::GetActive());
  ASSERT_TRUE(chooser);
  ASSERT_EQ(chooser->Entries().size(), 2u);
  EXPECT_EQ(chooser->Entries()[0].item.Kind, VltTrackMAttr::kShapeElementKind);
  EXPECT_EQ(chooser->Entries()[0].item.LayerId, int32_t(raw->GetId()));
  EXPECT_FALSE(tip.IsShown()) << "no tip yet: the chooser fans the two out";
  EXPECT_EQ(ShowAttrTipAt(*view, tip, client, 96), 1);
  EXPECT_EQ(VltTrack::GetActive(), chooser) << "one chooser at a time";

  // The tip of the second element alone.
  EXPECT_EQ(ShowAttrTipForItem(*view, tip, POINT{300, 300}, chooser->Entries()[1].item), 1);
  _ITEMID gone = chooser->Entries()[1].item;
  gone.ItemId = 9;
  EXPECT_EQ(ShowAttrTipForItem(*view, tip, POINT{300, 300}, gone), 0);

  // One element: the ordinary tip, no chooser.
  KwTrack::EndAll();
  raw->RemoveElement(2, 1);
  KwToolTip single(std::make_unique<FakeTipWindow>());
  EXPECT_EQ(ShowAttrTipAt(*view, single, client, 96), 1);
  EXPECT_EQ(VltTrack::GetActive(), nullptr);
}

}  // namespace
