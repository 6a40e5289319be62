#include "render/tile/VltTileRender.h"

#include <cmath>
#include <cstring>

#include "foundation/KwProfile.h"
#include "model/base/DispModeBlock.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "model/render/RenderParams.h"
#include "model/render/VltDispMode.h"
#include "online/tiles/CJTileMath.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DC.h"
#include "render/paint/VltMgrPaintProject.h"
#include "render/paint/VltPaint.h"

double TileScaleForZoom(int z) {
  if (z < 1 || z > 19) return 20000;
  return 1800.0 * std::ldexp(1.0, 18 - z);
}

bool TileImage::IsBlank() const {
  for (size_t i = 0; i + 3 < bgra.size(); i += 4)
    if (bgra[i] != 255 || bgra[i + 1] != 255 || bgra[i + 2] != 255) return false;
  return true;
}

std::vector<uint8_t> TileImage::ToPackedDib(int dpi) const {
  const size_t rowBytes = size_t(kTileSize) * 4;
  std::vector<uint8_t> dib(sizeof(BITMAPINFOHEADER) + rowBytes * kTileSize);
  BITMAPINFOHEADER h{};
  h.biSize = sizeof(BITMAPINFOHEADER);
  h.biWidth = kTileSize;
  h.biHeight = kTileSize;
  h.biPlanes = 1;
  h.biBitCount = 32;
  h.biSizeImage = uint32_t(rowBytes * kTileSize);
  h.biXPelsPerMeter = h.biYPelsPerMeter = int32_t(std::lround(dpi / 0.0254));
  std::memcpy(dib.data(), &h, sizeof h);
  uint8_t* bits = dib.data() + sizeof h;
  for (int row = 0; row < kTileSize && bgra.size() >= rowBytes * kTileSize; ++row)
    std::memcpy(bits + size_t(kTileSize - 1 - row) * rowBytes, bgra.data() + size_t(row) * rowBytes, rowBytes);
  return dib;
}

TileImage ReduceTileWork(const uint8_t* work, int stride) {
  TileImage tile;
  tile.bgra.resize(size_t(kTileSize) * kTileSize * 4);
  const int n = kTileSupersample;
  for (int k = 0; k < kTileSize; ++k)
    for (int m = 0; m < kTileSize; ++m) {
      uint32_t sum[4] = {0, 0, 0, 0};
      for (int r = 0; r < n; ++r) {
        const uint8_t* row = work + size_t(kTileSize + k * n + r) * size_t(stride);
        for (int c = 0; c < n; ++c) {
          const uint8_t* p = row + size_t(kTileSize + m * n + c) * 4;
          const uint32_t rgb = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
          uint8_t px[4] = {p[0], p[1], p[2], 255};
          if (rgb == kTileBackgroundKey || rgb == kTileHalftoneKey) {
            px[0] = px[1] = px[2] = 255;
            px[3] = rgb == kTileBackgroundKey ? 0 : 136;
          }
          for (int b = 0; b < 3; ++b) sum[b] += uint32_t(px[b]) * px[3];
          sum[3] += px[3];
        }
      }
      uint8_t* out = tile.bgra.data() + (size_t(k) * kTileSize + size_t(m)) * 4;
      // Colours weighted by their alpha: the see-through white of the background must not
      // pale the edge of a line (an edge pixel half covered by black is black at half alpha).
      for (int b = 0; b < 3; ++b) out[b] = sum[3] ? uint8_t((sum[b] + sum[3] / 2) / sum[3]) : 255;
      out[3] = uint8_t(sum[3] >> 4);
    }
  return tile;
}

// ---- the renderer

namespace {

double TileLon(double tx, int z) { return tx / std::ldexp(1.0, z) * 360.0 - 180.0; }
double TileLat(double ty, int z) {
  const double n = M_PI * (1.0 - 2.0 * ty / std::ldexp(1.0, z));
  return std::atan(std::sinh(n)) * 180.0 / M_PI;
}

}  // namespace

struct VltTileRenderer::Saved {
  VltLayer* current = nullptr;
  int32_t projection = 0;
  bool modified = false;
  DispModeBlock mode;
  bool haveMode = false;
  int webMercatorSetting = 1;
  std::vector<std::pair<VltLayer*, int32_t>> hidden;
  struct Fill {
    PolBrush* brush;
    uint8_t pattern, mode;
  };
  std::vector<Fill> fills;
};

VltTileRenderer::VltTileRenderer(VltMgr& project, int fill) : m_project(project), m_saved(std::make_unique<Saved>()) {
  m_saved->modified = project.IsModified();
  VltLayer* current = project.GetCurrentLayer();
  if (!current || !current->IsDegree()) {
    m_error = u"現在のレイヤーが経緯度の座標系ではないため、タイル画像を作成できません";
    return;
  }
  m_saved->current = current;
  m_saved->projection = current->Data().Projection;
  current->Data().Projection = 1;
  // The painter projects through Web Mercator only while the setting allows it.
  m_saved->webMercatorSetting = KwGetProfileInt(u"WebMercator", u"UseWebMercator", 1);
  if (m_saved->webMercatorSetting == 0) KwWriteProfileInt(u"WebMercator", u"UseWebMercator", 1);
  if (VltDispMode* mode = project.GetDispMode()) {
    m_saved->mode = mode->Block();
    m_saved->haveMode = true;
    // No web tiles under the data, no grid over it.
    mode->Block()[DispModeBlockAt::AgencyTileMode] = 0;
    mode->Block()[DispModeBlockAt::Grid] = 0;
    mode->Block()[DispModeBlockAt::GridParams2] = 0;
  }
  for (int32_t i = 0; i < project.GetLayerCount(); ++i)
    if (VltLayer* layer = project.GetLayer(i); layer && layer->GetStatus() != 0 && layer->GetName() == u"@TrHound2") {
      m_saved->hidden.emplace_back(layer, layer->GetStatus());
      layer->SetStatus(0);
    }
  if (fill >= 1 && fill <= 6) {
    std::vector<RenderParams*> sets;
    for (int32_t i = 0; i < project.GetRenderParamsCount(); ++i) sets.push_back(project.GetRenderParams(i));
    sets.push_back(VltMgr::GetDefaultRenderParams(&project));
    for (RenderParams* params : sets)
      for (int i = 0; params && i < params->GetPolBrushCount(); ++i)
        if (auto* e = params->GetPolBrushEntry(i); e && e->Style.Pattern == PolBrush::kSolid) {
          m_saved->fills.push_back({&e->Style, e->Style.Pattern, e->Style.Mode});
          // The standard hatches follow the solid pattern in the brush's numbering.
          e->Style.Pattern = uint8_t(1 + fill);
          e->Style.Mode = PolBrush::kModeTransparent;
        }
  }
  m_ready = true;
}

VltTileRenderer::~VltTileRenderer() {
  for (const Saved::Fill& f : m_saved->fills) {
    f.brush->Pattern = f.pattern;
    f.brush->Mode = f.mode;
  }
  for (auto [layer, status] : m_saved->hidden) layer->SetStatus(status);
  if (m_saved->current) m_saved->current->Data().Projection = m_saved->projection;
  if (m_saved->haveMode)
    if (VltDispMode* mode = m_project.GetDispMode()) mode->Block() = m_saved->mode;
  if (m_saved->webMercatorSetting == 0) KwWriteProfileInt(u"WebMercator", u"UseWebMercator", 0);
  m_project.SetModified(m_saved->modified ? 1 : 0);
}

bool VltTileRenderer::Render(int x, int y, int z, double scale, int dpi, const std::vector<uint8_t>* background,
                             TileImage& out, gfx::CancelPoller* poller) {
  if (!m_ready || z < 0 || z > kCJMaxTileZoom) return false;
  auto bitmap = std::make_shared<gfx::Bitmap>(kTileWorkSize, kTileWorkSize, gfx::BitmapFormat::Rgb24);
  if (bitmap->IsNull()) return false;
  bitmap->Fill(RGB(0xFE, 0xFF, 0xFD));
  {
    gfx::CairoDC dc(bitmap, 96);
    const int tile = kTileSize * kTileSupersample;
    if (background && !background->empty())
      if (auto dib = gfx::DibView::Parse(background->data(), background->size()))
        dc.StretchDIBits(kTileSize, kTileSize, tile, tile, 0, 0, dib->Width(), dib->Height(), *dib, gfx::SRCCOPY);
    // The view is the tile with a quarter tile around it, in degrees; the Mercator
    // projection makes it the square of the work bitmap.
    const double margin = double(kTileSize) / tile;
    const double west = TileLon(x - margin, z), east = TileLon(x + 1 + margin, z);
    const double north = TileLat(y - margin, z), south = TileLat(y + 1 + margin, z);
    _ROTRECT view{};
    view.cx = (west + east) / 2;
    view.cy = (north + south) / 2;
    view.width = east - west;
    view.height = north - south;
    view.angle = 0;
    const _FRECT device{0, 0, double(kTileWorkSize), double(kTileWorkSize)};
    // Labels get a halo, unless the user chose one.
    const double edge = KwGetProfileDouble(u"TextPaint", u"EdgeFactor", 0);
    if (edge <= 0) KwWriteProfileDouble(u"TextPaint", u"EdgeFactor", 2.0);
    {
      VltMgrPaintProject paintProject(m_project);
      VltPaint paint;
      paint.SetBackgroundDone(1);
      paint.SetLayersOnly(0);
      if (poller) paint.SetCancelPoller(poller);
      paint.Setup(nullptr, &dc, &paintProject, view, device, device, 0, dpi * kTileSupersample, scale);
      if (VltDispMode* mode = m_project.GetDispMode()) paint.SetDisplayMode(mode);
      paint.Paint(1);
    }
    if (edge <= 0) KwWriteProfileString(u"TextPaint", u"EdgeFactor", nullptr);
  }
  out = ReduceTileWork(bitmap->Data(), bitmap->Stride());
  return true;
}
