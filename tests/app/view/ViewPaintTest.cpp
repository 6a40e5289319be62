// The view's paint path: what is drawn, when the painter runs, and the buffered modes.
#include <cstdlib>

#include "model/base/DispModeBlock.h"
#include "model/render/VltDispMode.h"
#include "tests/app/view/ViewTestSupport.h"

using namespace view_test;

namespace {

class ViewPaintTest : public ViewTest {};

TEST_F(ViewPaintTest, APaintOfASmallProjectInksTheView) {
  AddSampleData();
  ShowView();
  host.Paint(RECT{0, 0, 400, 300});
  ASSERT_TRUE(host.screen);
  EXPECT_GT(Inked(*host.screen), 1000);
  if (const char* shot = std::getenv("TRH_VIEW_SHOT")) host.screen->WritePng(shot);
  double scale = 0;
  EXPECT_TRUE(view->GetScale(scale));
  EXPECT_GT(scale, 0);
}

}  // namespace
