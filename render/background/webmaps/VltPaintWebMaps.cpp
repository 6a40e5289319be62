// Draw step 41: the project's web maps under everything later steps draw. The WMS maps
// come first (each client's map of the view, in pieces when the view is larger than a
// server should be asked for), then the WMTS tiles and the map-API tiles. An offset layer
// may shift all of them. Every request is bounded by the transport's limits and ends when
// the user presses Escape.
#include <algorithm>
#include <cmath>
#include <memory>

#include "foundation/KwProfile.h"
#include "graphics/image/EpsgProjection.h"
#include "model/layer/VltLayer.h"
#include "model/render/VltDispMode.h"
#include "online/ogc/VltWMSclient.h"
#include "online/ogc/VltWMTSclient.h"
#include "online/tiles/CJTileMath.h"
#include "online/tiles/ZenrinMapAPI.h"
#include "raster/image/VltImage.h"
#include "render/background/tiles/VltBackgroundScopes.h"
#include "render/background/tiles/WmtsTileDraw.h"
#include "render/background/webmaps/OffsetLayer.h"
#include "render/background/webmaps/WmsRequestLayout.h"
#include "render/paint/VltPaint.h"
#include "render/paint/VltPaintProject.h"

namespace {

constexpr uint32_t kPollMs = 100;

_FRECT BoundsOf(const _FPOINT c[4]) {
  _FRECT r{c[0].x, c[0].y, c[0].x, c[0].y};
  for (int i = 1; i < 4; ++i) {
    r.minx = std::min(r.minx, c[i].x), r.maxx = std::max(r.maxx, c[i].x);
    r.miny = std::min(r.miny, c[i].y), r.maxy = std::max(r.maxy, c[i].y);
  }
  return r;
}

// Degrees and degrees, or UTM or plane-rectangular coordinates of the same zone: the view
// is asked for as it is (a datum apart is not converted either).
bool SameSystem(const CoordInfo& a, const CoordInfo& b) {
  const CoordInfoData &x = a.Data(), &y = b.Data();
  if (a.IsDegree() && b.IsDegree()) return true;
  if (a.IsUtm() && b.IsUtm()) return x.UtmZone == y.UtmZone;
  if (x.Type == CoordInfoData::kTypePlane && y.Type == CoordInfoData::kTypePlane && !a.IsUtm() && !b.IsUtm())
    return x.RectKei == y.RectKei;
  // Paper and unset systems are never converted.
  return x.Type != CoordInfoData::kTypeDegrees && x.Type != CoordInfoData::kTypePlane && x.Type != CoordInfoData::kTypeUtm;
}

// The view corners (and their shifted copies) as a client sees them.
struct WebMapView {
  _FPOINT c[4], shifted[4];
  _FRECT Box() const { return BoundsOf(c); }
  _FRECT ShiftedBox() const { return BoundsOf(shifted); }
};

// The request box grown by the shift on both sides, and the shift of the drawing.
_FRECT GrownBox(const WebMapView& v, _FPOINT& offset) {
  _FRECT q = v.Box();
  const _FRECT s = v.ShiftedBox();
  offset = {s.minx - q.minx, s.miny - q.miny, 0};
  q.minx -= std::fabs(offset.x), q.maxx += std::fabs(offset.x);
  q.miny -= std::fabs(offset.y), q.maxy += std::fabs(offset.y);
  return q;
}

// A client's blocking downloads stop when the painter reports Escape.
template <class Client>
struct CancelHook {
  Client& client;
  CancelHook(Client& c, VltPaint& paint) : client(c) {
    client.keepGoing = [&paint] { return paint.CheckCancel() == 0; };
  }
  ~CancelHook() { client.keepGoing = nullptr; }
};

// Waits for a client's queued tiles, drawing each as it arrives, until none is pending or
// the user cancels; then the client discards what is outstanding.
template <class Client, class Draw>
void DrainTiles(VltPaint& paint, Client& client, const Draw& draw) {
  while (client.GetPendingCount() > 0 && !paint.IsCancelled()) {
    WmtsTileRequest request;
    int32_t remaining = 0;
    if (client.GetFinishedDownload(request, remaining)) {
      if (VltImage* tile = client.LoadFinishedTile(request)) draw(tile);
      continue;
    }
    if (remaining < 1) break;
    paint.Pause(kPollMs);
    paint.CheckCancel();
  }
  client.EndDownloads();
}

// A queued request's answer: 0 or 1 nothing to draw now, anything else a ready tile.
VltImage* ReadyTile(intptr_t result) { return result == 0 || result == 1 ? nullptr : reinterpret_cast<VltImage*>(result); }

// The WMS map of one client (last client first, so the first ends on top).
void DrawWmsImage(VltPaint& paint, VltWMSclient& client, std::unique_ptr<VltImage> image, const _FPOINT& o) {
  if (!image || !image->GetDib()) return;
  paint.BeginLayerCoordConversion(image.get(), 1, nullptr);
  _FPOINT corners[4];
  image->GetCorners(corners);
  for (_FPOINT& c : corners) c.x += o.x, c.y += o.y;
  paint.DrawDib(image->GetDib(), corners, 0xFFFFFF, nullptr, client.transparent, client.tpColor, client.alpha,
                client.alphaLevel, 1);
}

}  // namespace

void WmsRequestSize(int32_t W, int32_t H, const _FRECT& box, int32_t aspect, int32_t& width, int32_t& height) {
  width = W, height = H;
  if (aspect == 0 || !(box.maxx - box.minx > 0)) return;
  const double r = (box.maxy - box.miny) / (box.maxx - box.minx);
  if (r >= 1)
    width = int32_t(H / r + 0.5);
  else
    height = int32_t(W * r + 0.5);
}

std::vector<WmsPiece> WmsSplitRequest(const _FRECT& q, int32_t W, int32_t H, int32_t M) {
  if (W <= M && H <= M) return {WmsPiece{q, W, H}};
  std::vector<WmsPiece> out;
  const int32_t nc = (W - 1) / M + 1, nr = (H - 1) / M + 1, pw = W / nc, ph = H / nr;
  double y0 = q.miny;
  for (int32_t i = 0; i < nr; ++i) {
    const int32_t hi = i == nr - 1 ? H - ph * i : ph;
    const double y1 = i == nr - 1 ? q.maxy : q.miny + (q.maxy - q.miny) * double(ph * i + hi) / H;
    double x0 = q.minx;
    for (int32_t j = 0; j < nc; ++j) {
      const int32_t wj = j == nc - 1 ? W - pw * j : pw;
      const double x1 = j == nc - 1 ? q.maxx : q.minx + (q.maxx - q.minx) * double(pw * j + wj) / W;
      out.push_back(WmsPiece{_FRECT{x0, y0, x1, y1}, wj, hi});
      x0 = x1;
    }
    y0 = y1;
  }
  return out;
}

bool FindOffsetLayerShift(const VltPaintProject* project, const char16_t* name, _FPOINT& shift) {
  shift = {};
  VltDispModeProject* tree = project ? project->GetLayerTree() : nullptr;
  VltLayer* layer = tree ? tree->FindLayer(name) : nullptr;
  if (!layer) return false;
  const int32_t last = layer->MaxArcId();
  for (int32_t id = 1; id <= last; ++id) {
    const VltArc* arc = layer->GetArc(id);
    if (!arc || !arc->IsLive() || !(arc->Flags & kVltFlagMark)) continue;
    std::vector<_FPOINT> points;
    if (layer->AppendArcPointsCont(id, points) < 1 || points.size() < 2) return false;
    shift = {points.back().x - points.front().x, points.back().y - points.front().y, 0};
    return true;
  }
  return false;
}

void VltPaint::DrawWebMapLayers() {
  if (CheckCancel()) return;
  VltOverPrintScope scope(*this, nullptr, kOverPrintWebMaps, 1);
  SetScaleRangeControl(1);

  WebMapView view;
  const _FPOINT device[4] = {{m_device.minx, m_device.maxy, 0},
                             {m_device.minx, m_device.miny, 0},
                             {m_device.maxx, m_device.miny, 0},
                             {m_device.maxx, m_device.maxy, 0}};
  for (int i = 0; i < 4; ++i) DeviceToWorld(device[i], view.c[i]);
  _FPOINT d;
  const bool shifted = FindOffsetLayerShift(m_project, u"@WMSOFFSET", d);
  for (int i = 0; i < 4; ++i) view.shifted[i] = {view.c[i].x - d.x, view.c[i].y - d.y, view.c[i].z};

  const int32_t W0 = int32_t(m_device.maxx - m_device.minx), H0 = int32_t(m_device.maxy - m_device.miny);
  const int32_t M = std::max(1, m_settings.maxWMSpx);

  // ---- WMS maps ----
  const std::vector<VltBase*> wms = m_project ? m_project->GetWebMapClients(0) : std::vector<VltBase*>();
  for (auto it = wms.rbegin(); it != wms.rend(); ++it) {
    auto* client = dynamic_cast<VltWMSclient*>(*it);
    if (!client || client->display == 0) continue;
    if (!IsInScaleRange(ScaleDispControl{client->scaleCtrl, client->scaleMin, client->scaleMax})) continue;
    if (CheckCancel()) break;
    WebMapView v = view;
    if (m_currentLayer) {
      CoordInfo server;
      EpsgProjection().FromText(client->srs).ToCoordBlock(server.Data());
      server.Recalc();
      _FPOINT a[4], b[4];
      if (!SameSystem(*m_currentLayer, server) && m_currentLayer->TransformPoints(v.c, server, a, 4) == 1 &&
          m_currentLayer->TransformPoints(v.shifted, server, b, 4) == 1)
        std::copy_n(a, 4, v.c), std::copy_n(b, 4, v.shifted);
    }
    _FPOINT o;
    const _FRECT q = GrownBox(v, o);
    int32_t W = 0, H = 0;
    WmsRequestSize(W0, H0, q, client->aspect, W, H);
    if (W < 1 || H < 1) continue;
    const CancelHook<VltWMSclient> hook(*client, *this);
    const std::vector<WmsPiece> pieces = WmsSplitRequest(q, W, H, M);
    // Pieces are drawn without GDI+.
    const VltGdiSuspendScope gdi(*this, pieces.size() > 1);
    for (const WmsPiece& piece : pieces) {
      DrawWmsImage(*this, *client, client->GetMap(piece.box, piece.width, piece.height), o);
      if (CheckCancel()) break;
    }
    if (CheckCancel()) break;
  }
  RestoreViewTransform();

  // ---- WMTS tiles ----
  double P = m_device.maxx - m_device.minx;
  const int32_t dpi = m_logicalDpi > 0 ? m_logicalDpi : 96;
  if (dpi > 300) P = P * 300 / dpi;
  const int32_t pixels = int32_t(P);
  const std::vector<VltBase*> wmts = m_project ? m_project->GetWebMapClients(1) : std::vector<VltBase*>();
  for (auto it = wmts.rbegin(); it != wmts.rend(); ++it) {
    auto* client = dynamic_cast<VltWMTSclient*>(*it);
    if (!client || client->display == 0) continue;
    if (!IsInScaleRange(ScaleDispControl{client->scaleCtrl, client->scaleMin, client->scaleMax})) continue;
    if (CheckCancel()) break;
    WebMapView v = view;
    if (m_currentLayer && m_currentLayer->Data().Type != client->coord.Data().Type) {
      _FPOINT a[4], b[4];
      m_currentLayer->TransformPoints(v.c, client->coord, a, 4);
      m_currentLayer->TransformPoints(v.shifted, client->coord, b, 4);
      std::copy_n(a, 4, v.c), std::copy_n(b, 4, v.shifted);
    }
    _FPOINT o;
    const _FRECT q = GrownBox(v, o);
    if (client->GetTileSetBoundsInView(q) != 0) continue;
    const int32_t m = client->SelectTileMatrix(q.maxx - q.minx, double(pixels));
    if (m < 0) continue;
    WmtsTileRange range;
    if (!WmtsRangeOf(*client, q, m, range) || range.Count() > kWmtsMaxTiles) continue;

    const VltGdiSuspendScope gdi(*this, !m_settings.wmtsGdiP && !client->useGdiP);
    const CancelHook<VltWMTSclient> hook(*client, *this);
    const int32_t n = KwGetProfileInt(u"SystemEnvMgr", u"WMTSMulti", 1);
    const bool queued = n > 1 && client->BeginDownloads(n);
    auto draw = [&](VltImage* tile) { DrawWmtsTile(*this, *client, tile, o, 1); };
    bool cancelled = false;
    for (int32_t r = int32_t(std::floor(range.r1)); r <= int32_t(std::floor(range.r0)) && !cancelled; ++r) {
      if (r < 0) continue;
      if (CheckCancel()) break;
      for (int32_t c = int32_t(std::floor(range.c0)); c <= int32_t(std::floor(range.c1)); ++c) {
        if (c < 0) continue;
        if (CheckCancel()) {
          cancelled = true;
          break;
        }
        if (queued)
          draw(ReadyTile(client->QueueTiles(c, r, m)));
        else
          draw(client->GetTileImage(c, r, m, nullptr));
      }
    }
    if (queued) DrainTiles(*this, *client, draw);
  }

  // ---- map-API tiles ----
  const int32_t style = m_project ? m_project->GetKeyInt(u"@ZenrinMapAPI", 0) : 0;
  if (style > 0 && !CheckCancel()) {
    WebMapView v = view;
    CoordInfo degrees;
    degrees.SetCoordType(CoordInfoData::kTypeDegrees);
    if (m_currentLayer && !m_currentLayer->IsDegree()) {
      _FPOINT a[4], b[4];
      m_currentLayer->TransformPoints(v.c, degrees, a, 4);
      m_currentLayer->TransformPoints(v.shifted, degrees, b, 4);
      std::copy_n(a, 4, v.c), std::copy_n(b, 4, v.shifted);
    }
    _FPOINT o;
    const _FRECT q = GrownBox(v, o);
    const int32_t z = ZoomFromSpan(q.maxx - q.minx, pixels, 0x11700);
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    ZenrinMapAPI* api = nullptr;
    if (z > 0 && LonLatToTile(q.minx, q.miny, z, &x0, &y0) && LonLatToTile(q.maxx, q.maxy, z, &x1, &y1) &&
        (x1 - x0) * (y0 - y1) <= kWmtsMaxTiles && !CheckCancel()) {
      // Yields a client only while the map API is switched on; nothing here switches it on.
      api = ZenrinMapAPI::GetInstance();
      if (api) {
        api->Login();
        api->SetMapStyle(style);
      }
    }
    if (api && api->IsLoggedIn()) {
      const VltGdiSuspendScope gdi(*this, !m_settings.wmtsGdiP);
      auto draw = [&](VltImage* tile) {
        if (!tile) return;
        if (tile->GetDib()) {
          BeginLayerCoordConversion(tile, 1, nullptr);
          _FPOINT corners[4];
          tile->GetCorners(corners);
          for (_FPOINT& c : corners) c.x += o.x, c.y += o.y;
          DrawDib(tile->GetDib(), corners, 0xFFFFFF, nullptr, 1, 0xFFFFFF, 0, 0, 1);
        }
        api->ForgetImage(tile);
      };
      const int32_t n = KwGetProfileInt(u"SystemEnvMgr", u"WMTSMulti", 30);
      if (n > 1 && api->BeginDownloads(n)) {
        bool cancelled = false;
        for (int32_t r = int32_t(std::floor(y1)); r <= int32_t(std::floor(y0)) && !cancelled; ++r) {
          if (r < 0 || CheckCancel()) {
            cancelled = r >= 0;
            continue;
          }
          for (int32_t c = int32_t(std::floor(x0)); c <= int32_t(std::floor(x1)); ++c) {
            if (c < 0) continue;
            if (CheckCancel()) {
              cancelled = true;
              break;
            }
            draw(ReadyTile(api->QueueTile(c, r, z)));
          }
        }
        DrainTiles(*this, *api, draw);
      } else {
        const int32_t xs = int32_t(std::floor(x0)), xe = int32_t(std::floor(x1)) + 1;
        const int32_t ys = int32_t(std::floor(y1)), ye = int32_t(std::floor(y0)) + 1, nx = xe - xs;
        for (int64_t k = 0; nx > 0 && k < int64_t(nx) * (ye - ys); ++k) {
          if (CheckCancel()) break;
          draw(ReadyTile(api->GetTile(xs + int32_t(k % nx), ys + int32_t(k / nx), z, 0)));
        }
      }
      api->Logout();
    }
  }

  // The shift moved only the drawings' corners: the device context keeps its origin.
  (void)shifted;
  RestoreViewTransform();
}
