// The zoom tool's range modes: a dragged rectangle (or the whole view) copied as a
// georeferenced picture, printed, or exported as web-map tiles.
#include <algorithm>
#include <cmath>
#include <memory>

#include "app/tools/VltTrackServices.h"
#include "app/tools/VltTrackView.h"
#include "app/tools/VltTrackZoom.h"
#include "foundation/KwProfile.h"
#include "graphics/image/KwImageCodecs.h"
#include "model/base/DispModeBlock.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "model/render/VltDispMode.h"
#include "online/tiles/CJTileMath.h"
#include "online/tiles/VltCJBK.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DC.h"
#include "raster/image/VltImage.h"
#include "render/paint/VltMgrPaintProject.h"
#include "render/paint/VltPaint.h"
#include "render/view/VltViewTransform.h"
#include "ui/base/KwUiServices.h"

namespace {

constexpr uint32_t kMbIconInformation = 0x40;
constexpr double kPi = 3.14159265358979323846;

// The older grid tiles: the range resized so that W x H pixels show it at the tiles' density.
void FitToGridTiles(const VltCJBK& background, int32_t reducedWidth, _ROTRECT& range, int32_t width, int32_t height) {
  int k = background.SelectTileScale(reducedWidth, range.width);
  for (int round = 0; round < 2; ++round) {
    const double step = k == 0 ? 3 : 7.5 * k;  // arc-seconds
    const _FRECT b = range.GetBounds();
    const double c0 = std::floor(b.minx * 3600 / step), c1 = std::ceil(b.maxx * 3600 / step);
    const double r0 = std::floor(b.miny * 3600 / step), r1 = std::ceil(b.maxy * 3600 / step);
    const double tileWidth = (c1 - c0) * 300;
    double tileHeight = 0;
    for (double j = r0; j < r1; ++j) tileHeight += std::trunc(300 / std::cos(j * step / 3600 * kPi / 180));
    if (tileWidth <= 0 || tileHeight <= 0) return;
    range.width = (c1 - c0) * step / 3600 / tileWidth * width;
    range.height = (r1 - r0) * step / 3600 / tileHeight * height;
    if (width * 1.75 > tileWidth && height * 1.75 > tileHeight) return;
    k = k == 0 ? 1 : k * 2;
  }
}

}  // namespace

void FitCopyRangeToTiles(const VltCJBK& background, const VltCopyTileFit& fit, _ROTRECT& range, int32_t& width,
                         int32_t& height, int32_t* zoomLimit) {
  if (zoomLimit) *zoomLimit = -1;
  int32_t reduced = width;
  if (fit.tileDpi < fit.screenDpi && fit.screenDpi > 0) reduced = width * fit.tileDpi / fit.screenDpi;
  if (fit.tileMode < 10) {
    FitToGridTiles(background, reduced, range, width, height);
    return;
  }
  _FPOINT corners[4];
  fit.view.GetCorners(corners);
  const int flags = kCJZoomNoLowerFive | (fit.webMercator ? kCJZoomNoLowerBound : 0);
  const int z = ZoomFromSpan(corners[3].x - corners[0].x, fit.viewWidth, flags);
  if (zoomLimit) *zoomLimit = z;
  if (z <= 4) return;
  double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
  for (const _FPOINT& c : corners) {
    double tx = 0, ty = 0;
    if (!LonLatToTile(c.x, c.y, z, &tx, &ty)) return;
    minX = std::min(minX, tx), maxX = std::max(maxX, tx), minY = std::min(minY, ty), maxY = std::max(maxY, ty);
  }
  const int x0 = int(std::floor(minX)), x1 = int(std::floor(maxX)) + 1;
  const int y0 = int(std::floor(minY)), y1 = int(std::floor(maxY)) + 1;
  _FRECT first, last;
  if (!TileToLonLatRect(x0, y0, z, &first) || !TileToLonLatRect(x1 - 1, y1 - 1, z, &last)) return;
  const double lonSpan = std::max(first.maxx, last.maxx) - std::min(first.minx, last.minx);
  const double latSpan = std::max(first.maxy, last.maxy) - std::min(first.miny, last.miny);
  if (lonSpan <= 0 || latSpan <= 0) return;
  width = int32_t(range.width / lonSpan * (x1 - x0) * 256 + 0.5);
  height = int32_t(range.height / latSpan * (y1 - y0) * 256 + 0.5);
}

void VltTrackZoom::ApplyRange(const _FPOINT& a, const _FPOINT& b) {
  VltTrackView* v = View();
  if (!v) return;
  SetCapture(false);
  if (markVisible) DrawMarkOnViews(curPoint, 1);
  if (mode == 10) {
    CopyRange(a, b);
  } else if (mode == 11) {
    Services().PrintRange(*v, a, b);
  } else {
    range = _FRECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    SetStatusText(KwString());
    DrawMarkOnViews(b, 0);
    Services().ExportMapTiles(range);
    DrawMarkOnViews(b, 1);
  }
}

void VltTrackZoom::CopyRange(const _FPOINT& a, const _FPOINT& b) {
  VltTrackServices& services = Services();
  VltTrackView* v = View();
  VltMgr* project = GetMgr();
  VltLayer* current = GetEditLayer();
  if (!v || !project || !current) return;
  // The rubber band draws nothing while the dialog is open.
  mode = 9999;
  const bool ok = services.RunCopySaveDialog();
  mode = 10;
  if (!ok) return;

  _ROTRECT r;
  r.cx = (a.x + b.x) / 2;
  r.cy = (a.y + b.y) / 2;
  r.width = std::fabs(a.x - b.x);
  r.height = std::fabs(a.y - b.y);
  r.angle = 0;
  POINT da{}, db{};
  v->WorldToDevicePt(a, da);
  v->WorldToDevicePt(b, db);
  int32_t width = std::abs(db.x - da.x), height = std::abs(db.y - da.y);
  if (width <= 3 || height <= 3) {
    services.MessageBox(u"指定範囲が小さすぎます", kMbIconInformation, 0);
    return;
  }
  const int32_t dpi = services.GetScreenDpi();
  VltDispMode* dispMode = v->GetDispMode() ? v->GetDispMode() : project->GetDispMode();
  if (VltCJBK* background = services.GetTileBackground(*project)) {
    VltCopyTileFit fit;
    fit.tileMode = dispMode ? dispMode->Block()[DispModeBlockAt::AgencyTileMode] : 0;
    fit.screenDpi = dpi;
    fit.tileDpi = KwGetProfileInt(u"SystemEnvMgr", u"CJBKDPI", 150);
    fit.viewWidth = v->GetClientRect().right;
    v->GetViewRotRect(fit.view);
    fit.webMercator = UseWebMercatorForLayer(current);
    int32_t zoomLimit = -1;
    FitCopyRangeToTiles(*background, fit, r, width, height, &zoomLimit);
    if (zoomLimit >= 0) background->SetZoomLimit(zoomLimit);
  }
  // The tile fitting can make the picture far larger than the screen: refuse it before
  // anything is allocated.
  if (width <= 0 || height <= 0 || uint64_t(width) * uint64_t(height) > KwImagePixelLimit()) {
    services.MessageBox(u"メモリ不足で処理できません", kMbIconInformation, 0);
    return;
  }
  auto bitmap = std::make_shared<gfx::Bitmap>(width, height, gfx::BitmapFormat::Rgb24);
  if (bitmap->IsNull()) {
    services.MessageBox(u"メモリ不足で処理できません", kMbIconInformation, 0);
    return;
  }
  bitmap->Fill(RGB(255, 255, 255));
  double denominator = 0;
  if (v->GetScale(denominator)) {
    const double paperMetres = width / double(dpi) * 25.4 / 1000;
    double ground = r.width;
    bool groundOk = true;
    if (current->IsDegree()) {
      double my = 0;
      const _FPOINT centre(r.cx, r.cy);
      groundOk = current->NativeLengthToMetres(r.width, &ground, &my, &centre) > 0;
    }
    if (groundOk && paperMetres > 0) {
      const double scale = ground / paperMetres;
      const int32_t savedProjection = current->Data().Projection;
      current->Data().Projection = 0;
      {
        gfx::CairoDC dc(bitmap, dpi);
        VltMgrPaintProject paintProject(*project);
        VltPaint paint;
        const _FRECT device{0, 0, double(width), double(height)};
        paint.Setup(nullptr, &dc, &paintProject, r, device, device, 0, dpi, scale);
        if (dispMode) paint.SetDisplayMode(dispMode);
        paint.SetScreenMode(1);
        paint.Paint(1);
        v->DrawPictureDecorations(dc, SIZE{width, height});
      }
      current->Data().Projection = savedProjection;
    }
  }
  if (VltCJBK* background = services.GetTileBackground(*project)) background->SetZoomLimit(-1);

  VltImage image;
  image.SetResolution(100);
  if (!image.SetFromBitmap(*bitmap, nullptr, 24)) {
    services.MessageBox(u"メモリ不足で処理できません", kMbIconInformation, 0);
    return;
  }
  // The picture lands on the range when it is loaded again.
  CoordInfoData system;
  current->GetData(system);
  image.SetCoordParam(system);
  _FPOINT corners[4];
  r.GetCorners(corners);
  image.SetCorners(corners);
  services.SaveRangeImage(image, current->Data().Type == CoordInfoData::kTypePlane ? 1 : 0);
}
