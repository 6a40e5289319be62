#include "app/tools/VltTrackMAttr.h"

#include <cmath>

#include "app/tools/VltTrackServices.h"
#include "app/tools/VltTrackView.h"
#include "foundation/KwClassRegistry.h"
#include "foundation/KwProfile.h"
#include "graphics/KwDib.h"
#include "graphics/KwDibFile.h"
#include "graphics/gdiplus/GdipStyle.h"
#include "graphics/gdiplus/KwGdiContext.h"
#include "model/db/VltDb.h"
#include "model/db/VltDbField.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "model/render/RenderParams.h"
#include "model/shapes/TRShape.h"
#include "platform/Runtime.h"
#include "platform/gfx/DC.h"
#include "render/engine/PntPatDraw.h"

namespace {

constexpr COLORREF kOverlayColor = 0x23BFFF;
constexpr uint32_t kPenFlat = 0x10200;  // geometric, flat caps
constexpr uint32_t kSpokeWhite = 0xAAFFFFFF, kSpokeRed = 0xAAFF8080;
constexpr double kPi = 3.14159265358979323846;
constexpr int32_t kPointKind = 4;

int32_t ReadRingRadius() { return KwGetProfileInt(u"VltTrackMAttr", u"RR", 50); }

POINT Dev(VltTrackView& v, const _FPOINT& w) {
  POINT d{};
  v.WorldToDevicePt(w, d);
  return d;
}

// The last field of the table marked as the one its symbols are chosen by (-1: none).
int32_t SymbolField(VltDb& db) {
  int32_t field = -1;
  for (int32_t i = 0; i < db.GetFieldCount(); ++i)
    if (const VltDbField* f = db.GetField(i); f && f->RenderKey) field = i;
  return field;
}

}  // namespace

MAttrTipPort& GetMAttrTipPort() {
  static MAttrTipPort detached;
  Runtime* runtime = Runtime::Current();
  return runtime ? runtime->Get<MAttrTipPort>() : detached;
}

const KwRuntimeClass& VltTrackMAttr::ClassVltTrackMAttr() {
  static const KwRuntimeClass info{u"VltTrackMAttr", 0xFFFF, false,
                                   []() -> std::unique_ptr<KwObject> { return std::make_unique<VltTrackMAttr>(); }};
  return info;
}

VltTrackMAttr::VltTrackMAttr() : VltTrack(2), ringRadius(ReadRingRadius()) {}

VltTrackMAttr::~VltTrackMAttr() {
  if (overlay) overlay->Close();
}

void VltTrackMAttr::ShowAttrTip(VltTrackView&, const _FPOINT& point, const std::vector<_ITEMID>& items) {
  centre = point;
  state = 1;
  entries.clear();
  VltMgr* project = GetMgr();
  for (const _ITEMID& item : items) {
    Entry entry;
    entry.item = item;
    if (item.Kind == kShapeElementKind) {
      auto* shape = project ? dynamic_cast<TRShape*>(project->FindShape(item.LayerId, false)) : nullptr;
      const TRShape::TRElm* e = shape ? shape->GetVisibleElement(item.ItemId) : nullptr;
      if (e && e->type == TRShape::kPoint) {
        const auto* point = static_cast<const TRShape::TRPoint*>(e);
        const PackedDib* icon = point->iconUrl.empty() ? nullptr : TRShape::GetIconDib(*shape, point->iconUrl, nullptr);
        if (const std::optional<gfx::DibView> dib = icon ? ViewDib(icon) : std::nullopt) {
          PntPat::SetImage(&entry.symbol, std::make_shared<std::vector<uint8_t>>(*icon));
          entry.symbol.ImageSize = DibGetSize(icon);
          entry.symbol.Spot = PntPat::SpotPoint{dib->Width() / 2.0, dib->Height() / 2.0};
          entry.symbol.tpMode = 1;
          entry.symbol.ColorTP = 0xFFFFFF;
        }
      }
    } else if (VltLayer* layer = VltLayer::FromId(uint32_t(item.LayerId))) {
      VltDb* db = layer->GetDb(item.Kind);
      const int32_t field = db && item.Kind == kPointKind ? SymbolField(*db) : -1;
      if (item.Kind == kPointKind)
        if (const VltPnt* pnt = layer->GetPnt(item.ItemId)) centre = pnt->Pos;
      const KwString* renderName = layer->GetRenderName(item.Kind);
      RenderParams* params = project && renderName ? project->FindRenderParams(renderName->c_str()) : nullptr;
      if (params && db) {
        const int32_t code = db->GetInt(field, item.ItemId, 1);
        if (const PntPat* pattern = params->GetPntPat(code, 1, nullptr)) PntPat::Copy(&entry.symbol, pattern);
      }
    }
    entries.push_back(std::move(entry));
  }
  const int32_t n = std::max<int32_t>(1, int32_t(entries.size()));
  ringRadius = ReadRingRadius() * std::min(2, (n - 1) / 4 + 1);
}

void VltTrackMAttr::Begin() {
  VltTrack::Begin();
  overlay = std::make_unique<TrackOverlay>();
  if (VltTrackView* active = Services().GetActiveMapView()) {
    overlay->Open(*active, 5, kOverlayColor);
    active->SetFocus();
  }
}

void VltTrackMAttr::DrawMark(VltTrackView& v, const _FPOINT&, int32_t erase) {
  if (state != 1 || !overlay || !overlay->IsOpen() || Services().GetActiveMapView() != &v) return;
  if (erase) {
    overlay->RestoreView();
    return;
  }
  overlay->BeginFrame();
  DrawRing(v);
  overlay->PresentFrame();
}

void VltTrackMAttr::DrawRing(VltTrackView& v) {
  KwGdiContext* g = overlay ? overlay->Graphics() : nullptr;
  const POINT c = Dev(v, centre);
  const double n = double(std::max<size_t>(1, entries.size()));
  const double step = 360.0 / n;
  const double r = ringRadius;
  const auto white = CreateGdipPen(kSpokeWhite, 5, kPenFlat);
  const auto red = CreateGdipPen(kSpokeRed, 3, kPenFlat);
  const auto disc = CreateGdipSolidBrush(kSpokeRed);
  for (size_t i = 0; i < entries.size(); ++i) {
    const double theta = (90 - double(i) * step) * kPi / 180;
    const POINT end{int32_t(c.x + r * std::cos(theta)), int32_t(c.y - r * std::sin(theta))};
    const POINT start{int32_t(c.x + 0.2 * r * std::cos(theta)), int32_t(c.y - 0.2 * r * std::sin(theta))};
    entries[i].position = end;
    if (!g) continue;
    g->DrawLineWith(white.get(), start.x, start.y, end.x, end.y);
    g->DrawLineWith(red.get(), start.x, start.y, end.x, end.y);
    if (PntPat::GetImageKind(&entries[i].symbol) != 0 && overlay->WorkBuffer()) {
      g->Flush();
      gfx::CairoDC dc(overlay->WorkBuffer(), 96);
      DrawPntPat(nullptr, dc, entries[i].symbol, end, 1.0, 96, 0, 1.0, kNoOverrideColor, 0);
    } else {
      g->FillEllipseWith(disc.get(), end.x - 7, end.y - 7, 15, 15);
    }
  }
}

void VltTrackMAttr::OnMouseHover(VltTrackView& v, uint32_t, const _FPOINT& point) {
  const POINT p = Dev(v, point);
  const Entry* nearest = nullptr;
  double best = 0;
  for (const Entry& e : entries) {
    const double d = std::hypot(double(e.position.x - p.x), double(e.position.y - p.y));
    if (!nearest || d < best) {
      nearest = &e;
      best = d;
    }
  }
  if (!nearest || best >= 8) return;
  MAttrTipPort& port = GetMAttrTipPort();
  if (!port.showTip) return;
  tipView = &v;
  port.showTip(v, v.ClientToScreen(nearest->position), nearest->item);
}

void VltTrackMAttr::OnMouseMove(VltTrackView& v, uint32_t flags, const _FPOINT& point) {
  VltTrack::OnMouseMove(v, flags, point);
  const POINT c = Dev(v, centre), p = Dev(v, point);
  if (std::hypot(double(p.x - c.x), double(p.y - c.y)) > 1.5 * ringRadius) StepBack();
}

void VltTrackMAttr::OnLButtonDown(VltTrackView&, uint32_t, const _FPOINT& point) {
  if (markVisible) DrawMarkOnViews(curPoint, 1);
  curPoint = point;
  DrawMarkOnViews(curPoint, 0);
}

void VltTrackMAttr::StepBack() {
  if (markVisible) DrawMarkOnViews(curPoint, 1);
  SetCapture(false);
  MAttrTipPort& port = GetMAttrTipPort();
  VltTrackView* target = tipView ? tipView : Services().GetActiveMapView();
  if (port.hideTip && target) port.hideTip(*target);
  Cancel();
}
