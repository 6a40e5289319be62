// The printed page of the map view, and the print settings of the shown area. Every print
// path (printer page, image band, poster sheet, preview) draws through DrawPrintPage.
#include <algorithm>
#include <cmath>

#include "app/doc/CTrHoundDoc.h"
#include "app/shell/PrinterHandles.h"
#include "app/view/CTrHoundView.h"
#include "app/view/PrintPageText.h"
#include "foundation/KwProfile.h"
#include "graphics/KwDib.h"
#include "platform/gfx/Bitmap.h"
#include "model/base/DispModeBlock.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "model/project/VltSysEnv.h"
#include "model/render/VltDispMode.h"
#include "online/tiles/CJTileMath.h"
#include "online/tiles/VltCJBK.h"
#include "platform/gfx/DC.h"
#include "render/layout/WinPrintInfo.h"
#include "render/paint/VltMgrPaintProject.h"
#include "render/paint/VltPaint.h"
#include "render/paint/VltPaintNeighbours.h"
#include "render/view/VltViewTransform.h"
#include "ui/qr/KwQrCode.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Draws a text with a white halo of dpi / 72 pixels round it, then the text in black.
void HaloText(gfx::DC& dc, int32_t x, int32_t y, KwStringView text, int32_t dpi) {
  const int32_t halo = dpi / 72;
  if (halo >= 1) {
    dc.SetTextColor(RGB(255, 255, 255));
    for (int32_t i = 1; i <= halo; ++i)
      for (auto [sx, sy] : {std::pair{-1, -1}, {-1, 1}, {1, -1}, {1, 1}}) dc.TextOut(x + sx * i, y + sy * i, text);
  }
  dc.SetTextColor(RGB(0, 0, 0));
  dc.TextOut(x, y, text);
}

// A QR symbol (one pixel a module) as filled squares in a rectangle: stretching its bitmap
// would let a printer or PDF viewer blur the modules until readers give up.
void DrawQrModules(gfx::DC& dc, const PackedDib& dib, int32_t x, int32_t y, int32_t side) {
  const auto view = gfx::DibView::Parse(dib.data(), dib.size());
  if (!view || view->Width() <= 0) return;
  const int32_t n = view->Width(), rows = view->Height();
  const gfx::Brush oldBrush = dc.SelectObject(gfx::Stock::WhiteBrush());
  dc.PatBlt(x, y, side, side, gfx::PATCOPY);
  dc.SelectObject(gfx::Stock::BlackBrush());
  const bool bottomUp = view->header.biHeight > 0;
  for (int32_t r = 0; r < rows; ++r) {
    const int32_t stored = bottomUp ? rows - 1 - r : r;
    const int32_t top = y + int32_t(int64_t(side) * r / rows), bottom = y + int32_t(int64_t(side) * (r + 1) / rows);
    for (int32_t c = 0; c < n; ++c) {
      if ((view->Pixel(c, stored) & 0xFFFFFF) != 0) continue;
      const int32_t left = x + int32_t(int64_t(side) * c / n), right = x + int32_t(int64_t(side) * (c + 1) / n);
      dc.PatBlt(left, top, right - left, bottom - top, gfx::PATCOPY);
    }
  }
  dc.SelectObject(oldBrush);
}

gfx::Font PrintFont(LOGFONTW log, int32_t height) {
  log.lfHeight = std::abs(height) < 3 ? -3 : height;
  log.lfWidth = 0;
  return gfx::Font(log);
}

}  // namespace

VltCJBK* CTrHoundView::GetTileLayer() const {
  VltMgr* mgr = GetMgr();
  return mgr && IsMainView() ? dynamic_cast<VltCJBK*>(mgr->GetCJBK()) : nullptr;
}

bool CTrHoundView::GetPrintInfoForView(WinPrintInfo& out) {
  KwString device;
  int32_t dpi = 0, w = 0, h = 0;
  if (!GetAppPrinters().GetPrinterInfo(device, dpi, w, h)) return false;
  WinPrintInfo info;
  info.PrinterSizeX = w;
  info.PrinterSizeY = h;
  info.PrinterReso = dpi;
  info.SizeX = w * 0.95 / dpi * 25.4;
  info.SizeY = h * 0.9 / dpi * 25.4;
  const double dw = m_device.maxx - m_device.minx, dh = m_device.maxy - m_device.miny;
  if (dw > 0 && dh > 0) {
    const double c = (info.SizeX / dw) / (info.SizeY / dh);
    if (c >= 1)
      info.SizeX /= c;
    else
      info.SizeY *= c;
  }
  info.CenterMode = 1;
  info.PrintViewRect = m_view;
  info.PrintViewRect.angle = m_view.angle + m_rotation * kPi / 180;
  out = info;
  return true;
}

int32_t CTrHoundView::DrawPrintPage(gfx::DC& dc, int32_t offsetX, int32_t offsetY, int32_t W, int32_t H, int32_t dpi,
                                    const WinPrintInfo& info) {
  VltMgr* mgr = GetMgr();
  if (!m_transformReady || !mgr || !HasProjectLayers()) return 0;

  // The print uses the tile zoom the screen shows, unless the caller preset one.
  VltCJBK* tiles = GetTileLayer();
  int presetZoom = -1;
  const bool preset = tiles && tiles->GetZoomLimit(&presetZoom) && presetZoom >= 1 && presetZoom <= 18;
  VltDispMode* mode = GetDispMode();
  const DispModeBlock* block = mode ? &mode->Block() : nullptr;
  if (tiles && !preset && KwGetProfileInt(u"CJBK", u"ZoomFix", 1) == 1) {
    _FPOINT corners[4];
    const _FPOINT device[4] = {{m_device.minx, m_device.maxy, 0}, {m_device.minx, m_device.miny, 0},
                               {m_device.maxx, m_device.miny, 0}, {m_device.maxx, m_device.maxy, 0}};
    _FRECT bounds{1e300, 1e300, -1e300, -1e300};
    for (int i = 0; i < 4; ++i) {
      DeviceToWorld(device[i], corners[i]);
      bounds.minx = std::min(bounds.minx, corners[i].x);
      bounds.maxx = std::max(bounds.maxx, corners[i].x);
    }
    const int w = int(m_device.maxx - m_device.minx);
    const int kind = block ? (*block)[DispModeBlockAt::AgencyTileMode] : 0;
    if (kind < 10) {
      const int step = tiles->SelectTileScale(w, bounds.maxx - bounds.minx);
      if (step >= 0) tiles->SetScaleLimit(step);
    } else {
      const int flags = 1 | (UseWebMercatorForLayer(GetCurrentLayer()) ? 2 : 0);
      _FPOINT c[4];
      m_view.GetCorners(c);
      tiles->SetZoomLimit(ZoomFromSpan(c[3].x - c[0].x, w, flags));
    }
  }

  // The map rectangle, centred on the page.
  const double pw = info.SizeX / 25.4 * dpi, ph = info.SizeY / 25.4 * dpi;
  const double x0 = std::floor((W - pw) / 2), y0 = std::floor((H - ph) / 2);
  const _FRECT map{x0 + offsetX, y0 + offsetY, x0 + pw + offsetX, y0 + ph + offsetY};
  double scale = 0;
  ComputeViewScale(GetCurrentLayer(), info.PrintViewRect, map, dpi, scale);
  const double rotation = m_rotation * kPi / 180;
  const double a = info.PrintViewRect.angle + m_view.angle - rotation;
  VltMgrPaintProject project(*mgr);

  int32_t result = 0;
  {
    VltPaint paint;
    paint.SetLayersOnly(0);
    _ROTRECT world = info.PrintViewRect;
    world.angle = a;
    const int saved = dc.SaveDC();
    paint.Setup(nullptr, &dc, &project, world, map, map, rotation, dpi, scale);
    paint.AddRotation(-a);
    if (mode) paint.SetDisplayMode(mode);
    PaintOverlays(paint);
    paint.SetPrintOutput(1);
    if (block && (*block)[DispModeBlockAt::InScreenText])
      paint.SetScreenTextRect(_LRECT{int32_t(map.minx), int32_t(map.miny), int32_t(map.maxx), int32_t(map.maxy)});
    paint.SetNoCredit(1);
    paint.SetScreenMode(1);
    paint.UpdateViewTransform();
    ++m_painterRuns;
    result = paint.Paint(1) ? 1 : 0;
    dc.RestoreDC(saved);
  }

  if (result == 1) {
    // White margins round the map, reaching well past the page so that no sliver remains.
    const int32_t L = int32_t(std::floor(map.minx)), T = int32_t(std::floor(map.miny));
    const int32_t R = int32_t(std::ceil(map.maxx)), B = int32_t(std::ceil(map.maxy));
    const int32_t M = 1024;
    const gfx::Brush oldBrush = dc.SelectObject(gfx::Stock::WhiteBrush());
    const gfx::Pen oldPen = dc.SelectObject(gfx::Stock::NullPen());
    auto fill = [&](int32_t l, int32_t t, int32_t r, int32_t b) { dc.PatBlt(l, t, r - l, b - t, gfx::PATCOPY); };
    if (L > 0) fill(-M, -M, L, H + M);
    if (T > 0) fill(-M, -M, W + M, T);
    if (R < W) fill(R, -M, W + M, H + M);
    if (B < H) fill(-M, B, W + M, H + M);
    dc.SelectObject(oldBrush);
    dc.SelectObject(gfx::Stock::BlackPen());
    (void)oldPen;

    // Page-level items: background pictures of the page group and the credit.
    const double mw = map.maxx - map.minx, mh = map.maxy - map.miny;
    const double sx = W / mw, sy = H / mh;
    VltPaint page;
    page.SetLayersOnly(0);
    _ROTRECT world = info.PrintViewRect;
    world.width *= sx;
    world.height *= sy;
    world.angle = a;
    const double cx = (map.minx + map.maxx) / 2, cy = (map.miny + map.maxy) / 2;
    const _FRECT full{cx - mw / 2 * sx, cy - mh / 2 * sy, cx + mw / 2 * sx, cy + mh / 2 * sy};
    page.Setup(nullptr, &dc, &project, world, full, full, rotation, dpi, scale);
    page.AddRotation(-a);
    page.SetPrintOutput(1);
    page.SetNoFastPaint(1);
    page.UpdateViewTransform();
    page.Neighbours().Layout().DrawPictures(page, 3);
    page.DrawCredit(&map);

    // Footer, caption and QR code, placed in page coordinates and moved by the offset.
    const _FRECT pageMap{x0, y0, x0 + pw, y0 + ph};
    const _FRECT footer = PrintFooterRect(W, H, dpi, pageMap, ph);
    const int32_t m5 = dpi * 5 / 72;
    DrawPrintFooter(dc, info, int32_t(footer.maxx - m5 + offsetX), int32_t(footer.maxy + offsetY), dpi);
    DrawPrintTileCaption(mgr, dc, _FRECT{footer.minx + offsetX, footer.miny, footer.maxx + offsetX, footer.maxy},
                         offsetY, dpi);
    if (info.QRCode > 0) {
      const int32_t s = int32_t(0.3937007874015748 * dpi);
      const int32_t qx = int32_t(W - 1.1 * s) + offsetX, qy = int32_t(offsetY + H - 1.1 * s);
      _FPOINT ll{};
      VltLayer* current = GetCurrentLayer();
      CoordInfo coord;
      if (current) {
        CoordInfoData data;
        coord.SetCoordParam(current->GetCoordParam(data));
      }
      if (current && coord.NativeToLonLat(_FPOINT{info.PrintViewRect.cx, info.PrintViewRect.cy, 0}, ll)) {
        const KwString text = PrintQrText(info.QRCode, ll.y, ll.x, PrintQrZoom(info.ScaleDenomi));
        PackedDib dib = MakeQRCodeDib(text, 1, 1);
        if (!dib.empty()) DrawQrModules(dc, dib, qx, qy, s - 1);
      }
    }
  }

  if (tiles && !preset) {
    tiles->SetZoomLimit(-1);
    tiles->SetScaleLimit(-1);
  }
  return result;
}

int32_t CTrHoundView::DrawPrintFooter(gfx::DC& dc, const WinPrintInfo& info, int32_t right, int32_t bottom,
                                      int32_t dpi) {
  const KwString text = PrintFooterText(info, PrintNow());
  if (text.empty()) return 0;
  const gfx::Font old = dc.SelectObject(PrintFont(gfx::Stock::DefaultGuiFont().Log(), int32_t(-info.pt / 72 * dpi)));
  const gfx::BkMode oldMode = dc.SetBkMode(gfx::TRANSPARENT);
  const uint32_t oldAlign = dc.SetTextAlign(gfx::TA_RIGHT);
  const int32_t h = dc.GetTextExtent(text).cy;
  HaloText(dc, right, bottom - h - 5, text, dpi);
  dc.SetTextAlign(oldAlign);
  dc.SetBkMode(oldMode);
  dc.SelectObject(old);
  return 1;
}

void CTrHoundView::DrawPrintTileCaption(VltMgr* mgr, gfx::DC& dc, const _FRECT& footer, int32_t offsetY, int32_t dpi) {
  VltCJBK* tiles = GetTileLayer();
  if (!tiles || tiles->attributionTitle.empty()) return;
  const KwString text = u"国土地理院 " + TileCaptionText(tiles->attributionTitle, tiles->currentLevel);
  LOGFONTW log = gfx::Stock::DefaultGuiFont().Log();
  if (mgr && mgr->GetSysEnv()) log = mgr->GetSysEnv()->CreditFont;
  const gfx::Font old = dc.SelectObject(PrintFont(log, dpi * -9 / 72));
  const gfx::BkMode oldMode = dc.SetBkMode(gfx::TRANSPARENT);
  const uint32_t oldAlign = dc.SetTextAlign(gfx::TA_LEFT);
  const int32_t h = dc.GetTextExtent(text).cy;
  HaloText(dc, int32_t(footer.minx + 16), int32_t(footer.maxy - h - 5 + offsetY), text, dpi);
  dc.SetTextAlign(oldAlign);
  dc.SetBkMode(oldMode);
  dc.SelectObject(old);
}
