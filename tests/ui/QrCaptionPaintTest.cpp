// The interface lends the painter its QR encoder: a point whose symbol caption names a field
// with "QRCode=" draws the field's value as a QR code (black modules on white).
#include <gtest/gtest.h>

#include "model/layer/VltLayer.h"
#include "render/ItemPaintTestSupport.h"
#include "render/paint/points/VltPaintItemSteps.h"
#include "ui/base/KwUiPaintNeighbour.h"

using namespace item_test;

namespace {

class QrCaptionPaintTest : public ItemPaintTest {
 protected:
  void SetUp() override {
    PaintTest::SetUp();
    SetUpLayer(4);
  }
};

}  // namespace

TEST_F(QrCaptionPaintTest, APointWithAQrCaptionPaintsDarkModules) {
  Disp().LDShape[1] = 1;
  db->AddFieldNamed(kVltTypeString, u"URL", 0, 64);
  Install(std::make_shared<KwUiPaintNeighbour>());
  PntPat p = BitmapPattern(5, SolidDib(50, 50, 0x3060A0));
  p.SetCaption(u"QRCode=URL");
  itemParams.AddPntPats(&p, 1, 0);
  const _FPOINT at{500, 500, 0};
  const int32_t id = layer->AddPnt(1, &at, -1);
  db->SetInt(0, id, 5);
  db->SetValueText(1, id, u"https://example.jp/地図", 0);
  Start();
  const uint8_t flags[4] = {1, 0, 0, 1};
  paint.DrawPoints(flags, 0, 401);
  const RECT dark = BoxOf(RGB(0, 0, 0));
  ASSERT_GE(dark.left, 0);
  const double q = 12.5 / 25.4 * 96;  // the QR code's printed width
  // The symbol inside its two-module quiet zone: version 3 is 29 of the 33 modules.
  EXPECT_NEAR(dark.right - dark.left, q * 29 / 33, 2);
  EXPECT_NEAR((dark.left + dark.right) / 2.0, 500, 3);
  EXPECT_EQ(BoxOf(0x3060A0).left, -1);  // the pattern's own bitmap is not drawn
}
