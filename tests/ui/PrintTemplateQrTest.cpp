// The QR code a print template receives, read back by zbarimg.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "foundation/KwStartup.h"
#include "model/layer/VltLayer.h"
#include "model/layer/VltLayerServices.h"
#include "model/project/VltMgr.h"
#include "model/project/VltModelStartup.h"
#include "online/tiles/CJOuterMapUrl.h"
#include "platform/Runtime.h"
#include "raster/image/VltImage.h"
#include "raster/image/VltRasterStartup.h"
#include "render/layout/print/PrintTemplate.h"
#include "render/paint/VltPaintNeighbours.h"
#include "support/TestSupport.h"
#include "ui/base/KwUiPaintNeighbour.h"

namespace {

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// The symbol four times enlarged with a wide white border, as a grey map; zbarimg's reading.
std::string Read(const std::vector<uint8_t>& dib, const std::filesystem::path& file) {
  const int side = int(Le32(dib, 4)), border = 8, scale = 4, full = (side + 2 * border) * scale;
  const size_t stride = ((size_t(side) * 24 + 31) & ~size_t(31)) / 8;
  std::ofstream out(file, std::ios::binary);
  out << "P5\n" << full << " " << full << "\n255\n";
  for (int y = 0; y < full; ++y)
    for (int x = 0; x < full; ++x) {
      const int mx = x / scale - border, my = y / scale - border;
      uint8_t v = 255;
      if (mx >= 0 && my >= 0 && mx < side && my < side) v = dib[40 + stride * size_t(side - 1 - my) + size_t(mx) * 3];
      out.put(char(v));
    }
  out.close();
  std::string text;
  if (FILE* p = popen(("zbarimg -q --raw '" + file.string() + "' 2>/dev/null").c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
    pclose(p);
  }
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

TEST(PrintTemplateQr, TheTemplatesCodeReadsAsTheLinkAtTheScalesZoom) {
  if (std::system("command -v zbarimg >/dev/null 2>&1") != 0) GTEST_SKIP() << "zbarimg is not installed";
  Runtime runtime;
  KwFoundationStartup(runtime);
  VltModelStartup(runtime);
  VltRasterStartup(runtime);
  VltPaintNeighbours::Of(runtime).Install(std::make_shared<KwUiPaintNeighbour>());
  trh_test::TempDir dir;

  VltMgr doc(0);
  auto* map = new VltLayer();
  map->SetCoordType(CoordInfoData::kTypeDegrees);
  map->SetJGD(2);
  map->SetFrame(_ROTRECT{139.7671, 35.6812, 0.02, 0.01, 0});
  doc.AddLayer(map);
  doc.SetCurrentLayer(0, true);
  struct Case {
    double scale;
    int zoom;
  } cases[] = {{25000, 13}, {500, 18}, {10000000, 5}};
  for (const Case& c : cases) {
    VltMgr templ(0);
    auto* sheet = new VltLayer();
    sheet->SetCoordType(CoordInfoData::kTypePaper);
    templ.AddLayer(sheet);
    templ.SetCurrentLayer(0, true);
    auto* qr = new VltLayer();
    qr->SetName(u"@QRCode");
    qr->SetCoordType(CoordInfoData::kTypePaper);
    templ.AddLayer(qr);
    ASSERT_EQ(ApplyPrintTemplate(&templ, &doc, c.scale, _ROTRECT{139.7671, 35.6812, 0.02, 0.01, 0}, nullptr, nullptr), 1);
    VltLayerImage* image = qr->GetImage(0);
    ASSERT_NE(image, nullptr);
    auto* raster = dynamic_cast<VltImage*>(image->GetXmlObject());
    ASSERT_TRUE(raster && raster->GetDib());
    EXPECT_EQ(Read(*raster->GetDib(), dir / "qr.pgm"), KwUtf16ToUtf8(CJOuterMapUrl(0, 139.7671, 35.6812, c.zoom)))
        << c.scale;
  }
}

}  // namespace
