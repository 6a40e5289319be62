#include "app/view/PrintPreview.h"

#include <algorithm>
#include <cmath>

#include "app/doc/CTrHoundDoc.h"
#include "app/shell/PrinterHandles.h"
#include "app/view/CTrHoundView.h"
#include "app/view/PrintQuickLogic.h"
#include "foundation/KwProfile.h"
#include "model/base/DispModeBlock.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "model/render/VltDispMode.h"
#include "online/tiles/VltCJBK.h"
#include "platform/KwFormat.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DC.h"
#include "ui/dialogs/KwPrintDialog.h"

namespace {

void FillRect(gfx::DC& dc, int32_t x, int32_t y, int32_t w, int32_t h, COLORREF c) {
  const gfx::Brush old = dc.SelectObject(gfx::Brush::Solid(c));
  dc.PatBlt(x, y, w, h, gfx::PATCOPY);
  dc.SelectObject(old);
}

void Outline(gfx::DC& dc, int32_t l, int32_t t, int32_t r, int32_t b, COLORREF c) {
  const gfx::Pen old = dc.SelectObject(gfx::Pen::Create(gfx::PS_SOLID, 1, c));
  const gfx::Brush oldBrush = dc.SelectObject(gfx::Stock::NullBrush());
  dc.Rectangle(l, t, r, b);
  dc.SelectObject(oldBrush);
  dc.SelectObject(old);
}

// The lon/lat bounds of a world rectangle of a layer's system.
bool LonLatBounds(VltLayer& layer, const _FRECT& world, _FRECT& out) {
  if (layer.IsDegree()) {
    out = world;
    return true;
  }
  _FPOINT a{}, b{};
  if (!layer.NativeToLonLat(_FPOINT{world.minx, world.miny, 0}, a) ||
      !layer.NativeToLonLat(_FPOINT{world.maxx, world.maxy, 0}, b))
    return false;
  out = _FRECT{a.x, a.y, b.x, b.y};
  return true;
}

}  // namespace

QPrintPreview::QPrintPreview() {
  m_reference.x = KwGetProfileDouble(u"PrintScale", u"CPOSX", 0);
  m_reference.y = KwGetProfileDouble(u"PrintScale", u"CPOSY", 0);
}

int32_t QPrintPreview::Render(gfx::DC& target, int32_t cw, int32_t ch, PrintQuickState& state, CTrHoundDoc& doc,
                              KwString* message, const PreviewPost& post) {
  FillRect(target, 0, 0, cw, ch, RGB(222, 222, 222));
  auto printer = state.scale > 10 ? GetAppPrinters().CreatePrinterDC() : nullptr;
  VltMgr* mgr = doc.GetMgr();
  VltLayer* layer = mgr ? mgr->GetCurrentLayer() : nullptr;
  CTrHoundView* view = doc.GetActiveView();
  if (!printer || !layer || !view) return -1;
  const int32_t dpi = printer->Dpi();
  const SIZE page = printer->PageSize();
  double pageW = page.cx * 25.4 / dpi, pageH = page.cy * 25.4 / dpi;
  double pW = 0.95 * pageW, pH = 0.9 * pageH;
  int32_t devW = page.cx, devH = page.cy;
  const bool poster = state.posterState > 0;
  if (poster) {
    pageW = pW = state.posterX;
    pageH = pH = state.posterY;
    devW = int32_t(state.posterX / 25.4 * dpi);
    devH = int32_t(state.posterY / 25.4 * dpi);
  }

  CoordInfo coord;
  CoordInfoData data;
  coord.SetCoordParam(layer->GetCoordParam(data));
  PrintLayoutInput in;
  in.mode = state.mode;
  in.scale = state.scale;
  in.pageW = pageW;
  in.pageH = pageH;
  in.pW = pW;
  in.pH = pH;
  in.area = state.initial.PrintViewRect;
  in.reference = m_reference;
  const PrintLayoutResult r = ComputePrintLayout(coord, in);
  if (post) post(r.fits ? 0x500 : 0x501, uint64_t(pageW * 10), int64_t(pageH * 10));
  WinPrintInfo& w = state.working;
  w.SizeX = r.sizeX;
  w.SizeY = r.sizeY;
  w.CenterMode = 1;
  w.PrintViewRect.width = r.ex;
  w.PrintViewRect.height = r.ey;
  if (state.mode == 1) {
    state.scale = r.scale;
    w.ScaleDenomi = r.scale;
  }
  const int32_t dw = int32_t(r.sizeX / 25.4 * dpi), dh = int32_t(r.sizeY / 25.4 * dpi);

  const double u = std::min(double(cw) / devW, double(ch) / devH);
  const int32_t previewDpi = int32_t(dpi * u);
  const int32_t paperW = int32_t(devW * u), paperH = int32_t(devH * u);
  const int32_t px = (cw - paperW) / 2, py = (ch - paperH) / 2;
  FillRect(target, px, py, paperW, paperH, RGB(255, 255, 255));
  const int32_t mapW = int32_t(dw * u), mapH = int32_t(dh * u);
  const int32_t mx = px + (paperW - mapW) / 2, my = py + (paperH - mapH) / 2;
  FillRect(target, mx, my, mapW, mapH, RGB(255, 222, 222));

  int32_t result = 0;
  VltDispMode* mode = view->GetDispMode();
  uint8_t savedBar = 0;
  if (mode) {
    savedBar = mode->Block()[DispModeBlockAt::ScaleBar2];
    mode->Block()[DispModeBlockAt::ScaleBar2] = uint8_t(state.scaleBar ? 1 : 0);
  }
  VltCJBK* tiles = view->GetTileLayer();
  const int kind = mode ? mode->Block()[DispModeBlockAt::AgencyTileMode] : 0;
  if (kind != 0 && state.zoomChoice != 0) {
    const int32_t z = 19 - state.zoomChoice;
    _FRECT ll{};
    const int64_t n = LonLatBounds(*layer, w.PrintViewRect.GetBounds(), ll) ? PrintTileCount(ll, z) : 0;
    if (n > state.maxTiles) {
      result = 2;
      if (message)
        *message = KwFormat(u"ズームレベル%d タイル数[%lld]が多く、制限値[%lld]を超えたため印刷処理できません", z,
                            static_cast<long long>(n), static_cast<long long>(state.maxTiles));
    } else if (n > state.warnTiles) {
      result = 1;
      if (message)
        *message = KwFormat(u"ズームレベル%d タイル数[%lld]が多く、印刷処理に時間がかかります", z, static_cast<long long>(n));
    } else if (tiles) {
      tiles->SetZoomLimit(z);
    }
  }
  if (!message && result < 2 && !r.tooLarge && mapW > 0 && mapH > 0) {
    auto picture = std::make_shared<gfx::Bitmap>(mapW, mapH, gfx::BitmapFormat::Rgb24);
    picture->Fill(RGB(255, 255, 255));
    gfx::CairoDC dc(picture, std::max(previewDpi, 1));
    WinPrintInfo copy(w);
    view->DrawPrintPage(dc, 0, 0, mapW, mapH, std::max(previewDpi, 1), copy);
    target.BitBlt(mx, my, mapW, mapH, dc, 0, 0, gfx::SRCCOPY);
  }
  if (tiles) tiles->SetZoomLimit(-1);
  if (mode) mode->Block()[DispModeBlockAt::ScaleBar2] = savedBar;

  Outline(target, px, py, px + paperW, py + paperH, RGB(0, 0, 255));
  if (poster && page.cx > 0 && page.cy > 0) {
    const int32_t nx = (devW - 1) / page.cx + 1, ny = (devH - 1) / page.cy + 1;
    const double sw = page.cx * u, sh = page.cy * u;
    const double gx = (cw - nx * sw) / 2, gy = (ch - ny * sh) / 2;
    for (int32_t i = 0; i < ny; ++i)
      for (int32_t j = 0; j < nx; ++j)
        Outline(target, int32_t(gx + j * sw), int32_t(gy + i * sh), int32_t(gx + (j + 1) * sw),
                int32_t(gy + (i + 1) * sh), RGB(255, 0, 0));
  }
  return result;
}
