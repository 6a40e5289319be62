// The QR code of the map position as it is painted, read back by zbarimg.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "model/render/VltDispMode.h"
#include "online/tiles/CJOuterMapUrl.h"
#include "platform/gfx/DC.h"
#include "render/background/decorations/QRMap.h"
#include "tests/render/PaintTestSupport.h"
#include "ui/base/KwUiPaintNeighbour.h"

namespace {

class QRMapCodeTest : public paint_test::PaintTest {};

TEST_F(QRMapCodeTest, ThePaintedCodeReadsAsTheLink) {
  if (std::system("command -v zbarimg >/dev/null 2>&1") != 0) GTEST_SKIP() << "zbarimg is not installed";
  VltLayer& layer = project.Add(u"map");
  CoordInfoData d;
  layer.GetCoordParam(d);
  d.Type = CoordInfoData::kTypeDegrees;
  d.JGD = 1;
  layer.SetCoordParam(&d);
  VltDispMode mode;
  project.mode = &mode;
  project.keyTexts[u"@QRMap"] = u"1,3,40";  // 40 mm: several pixels a module at 96 dpi
  Install(std::make_shared<KwUiPaintNeighbour>());

  auto bitmap = std::make_shared<gfx::Bitmap>(400, 300, gfx::BitmapFormat::Rgb24);
  bitmap->Fill(0xFFFFFF);
  gfx::CairoDC dc(bitmap, 96);
  VltPaint paint;
  paint.Setup(nullptr, &dc, &project, _ROTRECT{139.7671, 35.6812, 0.01, 0.0075, 0}, _FRECT{0, 0, 400, 300},
              _FRECT{0, 0, 400, 300}, 0, 96, 25000);
  paint.UpdateViewTransform();
  paint.SetDisplayMode(&mode);
  DrawQRMapCode(paint);
  cairo_surface_flush(bitmap->Surface());
  EXPECT_EQ(bitmap->GetPixel(5, 5), COLORREF(0xFFFFFF)) << "drawn in the bottom-right corner only";

  const std::string png = (dir / "qr.png").string();
  ASSERT_EQ(cairo_surface_write_to_png(bitmap->Surface(), png.c_str()), CAIRO_STATUS_SUCCESS);
  std::string text;
  if (FILE* p = popen(("zbarimg -q --raw '" + png + "' 2>/dev/null").c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
    pclose(p);
  }
  if (!text.empty() && text.back() == '\n') text.pop_back();
  EXPECT_EQ(text, KwUtf16ToUtf8(CJOuterMapUrl(1, 139.7671, 35.6812, 13)));
}

}  // namespace
