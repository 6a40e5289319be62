// Height-mesh value labels: the height of every visible cell at its centre, with a dot
// there and, when the display mode asks for attribute fields, their texts above it. Only
// drawn when the cells lie far enough apart on the screen.
#include <algorithm>
#include <cmath>
#include <optional>

#include "foundation/KwDecimalRound.h"
#include "model/base/CoordInfo.h"
#include "model/base/DispModeBlock.h"
#include "model/base/LayerDisp.h"
#include "model/db/VltDb.h"
#include "model/layer/VltLayer.h"
#include "model/render/VltDispMode.h"
#include "platform/KwFormat.h"
#include "platform/gfx/DC.h"
#include "render/background/images/ImageDrawTypes.h"
#include "render/background/surfaces/SurfaceCommon.h"
#include "render/background/surfaces/SurfaceDrawing.h"
#include "render/background/surfaces/SurfaceSources.h"
#include "render/paint/VltPaint.h"
#include "render/view/VltViewTransform.h"

namespace {

constexpr int32_t kKindPoint = 4;
constexpr COLORREF kDotColour = 0x800080;
constexpr int32_t kBufferMode = 2;
constexpr int32_t kMaxValueText = 256;

// The manager whose cells are labelled: the first one that is drawn, else the first.
VltPaintHMeshMgr* ChooseManager(VltPaint& paint, VltPaintSurfaceProject& surfaces) {
  for (int32_t i = 0; i < surfaces.GetHMeshMgrCount(); ++i) {
    VltPaintHMeshMgr* m = surfaces.GetHMeshMgrAt(i);
    if (m && m->HasData() && m->GetDrawImage() && SyncLayerState(paint, u"@HMeshDispSyncLayer", m->GetName()) >= 0)
      return m;
  }
  return surfaces.GetHMeshMgrAt(0);
}

// The layer whose point label style the labels take.
VltLayer* StyleLayer(VltPaintProject& project) {
  const KwString name = project.GetKeyText(u"@HMeshTextLayer");
  VltDispModeProject* tree = project.GetLayerTree();
  if (!name.empty() && tree)
    if (VltLayer* layer = tree->FindLayer(name)) return layer;
  return project.GetCurrentLayer();
}

}  // namespace

void DrawHMeshText(VltPaint& paint, VltPaintSurfaceProject& surfaces) {
  VltDispMode* dispMode = paint.GetDispMode();
  VltPaintProject* project = paint.GetProject();
  const uint8_t m = dispMode ? dispMode->Block()[DispModeBlockAt::HMeshText] : 0;
  if (m == 0 || paint.CheckCancel() || !project || !paint.GetDC()) return;
  VltPaintHMeshMgr* mgr = ChooseManager(paint, surfaces);
  if (!mgr || !mgr->HasData() || !InOwnScaleRange(paint, surfaces.GetHMeshSettings())) return;

  CoordInfo d;
  CoordInfoData data;
  d.SetCoordParam(mgr->GetCoordInfo().GetCoordParam(data));
  _ROTRECT frame;
  _FPOINT corners[4];
  if (!paint.PrepareCoordConversion(&d, frame, corners) || frame.width <= 0 || frame.height <= 0) return;
  const uint32_t o = paint.ViewTransform().IsWebMercator() && d.Data().Projection == 0 ? 1u : 0u;
  ImageSourceRect visible;
  double s = 1;
  if (!paint.PlaceImageByRect(frame, 0, 0, _FRECT{0, 0, 1000, 1000}, visible, &s, o)) return;

  VltLayer* current = project->GetCurrentLayer();
  _FRECT r = paint.GetViewRect().GetBounds();
  if (current) {
    const _FRECT view = r;
    current->TransformRectEx(view, d, r);
  }
  int32_t nx = 0, ny = 0;
  mgr->GetGridForRect(r, kBufferMode, nx, ny);
  const _FRECT& device = paint.GetDeviceRect();
  const double width = device.maxx - device.minx, height = device.maxy - device.miny;
  const VltPaintSettings& settings = paint.Settings();
  if (nx < 1 || ny < 1 || settings.hMeshTextPX <= 0 || settings.hMeshTextPY <= 0 ||
      nx > width / settings.hMeshTextPX || ny >= height / settings.hMeshTextPY)
    return;
  std::unique_ptr<VltHMeshBuffer> buffer = mgr->CreateBuffer(r, kBufferMode);
  if (!buffer || buffer->nx < 1 || buffer->ny < 1 ||
      buffer->values.size() < size_t(buffer->nx) * size_t(buffer->ny))
    return;
  VltDb* db = buffer->db.get();
  std::vector<int32_t> fields;
  for (int32_t e = 0; db && e < db->GetFieldCount() && e < 31; ++e)
    if (m & (2u << e)) fields.push_back(e);

  VltLayer* styleLayer = StyleLayer(*project);
  const LayerDisp* disp = styleLayer ? styleLayer->GetLayerDisp(kKindPoint, 0) : nullptr;
  if (!disp) return;
  const int32_t dpi = paint.GetLogicalDpi() > 0 ? paint.GetLogicalDpi() : 96;
  LOGFONTW lf = disp->Font;
  lf.lfHeight = lf.lfHeight * dpi / 96;
  lf.lfWidth = lf.lfWidth * dpi / 96;
  gfx::DC& dc = *paint.GetDC();
  const gfx::Font oldFont = dc.SelectObject(gfx::Font(lf));
  const gfx::Brush oldBrush = dc.SelectObject(gfx::Brush::Solid(kDotColour));
  dc.SelectObject(gfx::Stock::NullPen());
  dc.SetTextAlign(gfx::TA_CENTER);
  dc.SetTextColor(disp->FontColor);

  const double dx = (r.maxx - r.minx) / buffer->nx, dy = (r.maxy - r.miny) / buffer->ny;
  const int32_t keta = std::clamp(project->GetKeyInt(u"@HMeshTextKeta", 2), 0, 15);
  auto heightText = [&](int32_t v) { return KwFormat(u"%.*f", keta, RoundDecimal(v * buffer->factor, keta)); };
  for (int32_t row = 0; row < buffer->ny; ++row) {
    for (int32_t col = 0; col < buffer->nx; ++col) {
      const int32_t cell = row * buffer->nx + col;
      const int32_t v = buffer->values[size_t(cell)];
      if (v == VltHMeshBuffer::kOutside) continue;
      _FPOINT at{r.minx + dx * (col + 0.5), r.miny + dy * (row + 0.5), 0};
      if (current) {
        const _FPOINT native = at;
        d.TransformPointsEx(&native, *current, &at, 1);
      }
      POINT p;
      paint.WorldToDevicePt(at, p);
      dc.Rectangle(p.x - 2, p.y - 2, p.x + 3, p.y + 3);
      const bool height = v != VltHMeshBuffer::kNoHeight && v != VltHMeshBuffer::kWater;
      if (db && m != 1) {
        const KwString lower = v == VltHMeshBuffer::kNoHeight ? KwString(u"none")
                               : v == VltHMeshBuffer::kWater  ? KwString(u"water")
                                                              : heightText(v);
        dc.TextOut(p.x, p.y + 4, lower);
        dc.SetTextAlign(gfx::TA_BOTTOM | gfx::TA_CENTER);
        KwString upper;
        if (fields.empty()) {
          upper = KwFormat(u"[%d]", db->GetInt(0, cell + 1));
        } else {
          for (int32_t e : fields) {
            KwString text;
            db->GetValueText(e, cell + 1, text, kMaxValueText, true);
            if (text.size() > size_t(kMaxValueText)) text.resize(size_t(kMaxValueText));
            upper += u"[" + text + u"]";
          }
        }
        dc.TextOut(p.x, p.y - 4, upper);
        dc.SetTextAlign(gfx::TA_CENTER);
      } else if (height) {
        dc.TextOut(p.x, p.y + 4, heightText(v));
      }
    }
  }
  dc.SelectObject(oldFont);
  dc.SelectObject(oldBrush);
}
