// Decorations of arcs: crosses at interior vertices, direction arrows (from an arc-arrow
// attribute or a default head at the arc's end) and a dot at each label point.
#include <cmath>
#include <cstring>
#include <optional>

#include "geometry/core/VectorAngle.h"
#include "graphics/arrow/ArcArrow.h"
#include "graphics/gdiplus/GdipStyle.h"
#include "graphics/gdiplus/KwGdiContext.h"
#include "graphics/gdiplus/KwGdiLib.h"
#include "model/db/VltDb.h"
#include "model/render/RenderParams.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/GdiPlusContext.h"
#include "render/engine/VSymbolDraw.h"
#include "render/paint/arcs/ArcMarks.h"
#include "render/paint/arcs/ArcPass.h"

namespace {

constexpr int32_t kKindArc = 1;
constexpr int32_t kArrowValueSize = 140, kArrowSpecSize = 40;
constexpr uint32_t kStyleNull = 5;
constexpr int kMaxArrowStyles = 100;

// One of the three arrow specs of an arc-arrow value.
struct ArrowSpec {
  int32_t style = 0;
  uint32_t colour = 0;
  float size = 0, offset = 0;
  uint8_t sizeFixed = 0, lineColour = 0;
  float lineWidth = 0;
};

bool ReadArrowSpecs(VltDb* db, int32_t field, int32_t row, ArrowSpec out[3]) {
  _DBFIELD_DATA ref;
  if (field < 0 || !db || !db->GetValueRef(field, row, ref, 10) || ref.IsNull || !ref.ValuePtr) return false;
  if (ref.ValueLength != 0 && ref.ValueLength < uint32_t(kArrowValueSize)) return false;
  const auto* b = static_cast<const uint8_t*>(ref.ValuePtr);
  int32_t size;
  std::memcpy(&size, b, 4);
  if (size != kArrowValueSize) return false;
  for (int k = 0; k < 3; ++k) {
    const uint8_t* s = b + 4 + kArrowSpecSize * k;
    std::memcpy(&out[k].style, s, 4);
    std::memcpy(&out[k].colour, s + 4, 4);
    std::memcpy(&out[k].size, s + 8, 4);
    std::memcpy(&out[k].offset, s + 12, 4);
    out[k].sizeFixed = s[16];
    out[k].lineColour = s[17];
    std::memcpy(&out[k].lineWidth, s + 20, 4);
  }
  return true;
}

// The pens of a mark pass: the mark's own, one in the background colour for blank arcs and
// one in the halo colour; the pass switches between the first two only when needed.
struct MarkPens {
  gfx::Pen mark, blank, halo;
  bool blankSelected = false;

  MarkPens(VltPaint& paint, const ArcPen& pen, int32_t haloCode, gfx::Pen selected) : mark(std::move(selected)) {
    const int32_t dpi = paint.GetLogicalDpi();
    ArcPen copy = pen;
    if (const PolBrush* bg = paint.GetDefaultPolBrush(kBrushBackground)) copy.Color = bg->Color;
    blank = copy.CreateGdiPen(dpi);
    copy = pen;
    const RenderParams* sys = paint.GetDefaultRenderParams();
    const ArcPen* src = sys ? const_cast<RenderParams*>(sys)->GetArcPen(haloCode, 1, nullptr) : nullptr;
    copy.Color = HaloColor(src ? src->Color : pen.Color);
    halo = copy.CreateGdiPen(dpi);
  }
  // Makes the pen of the arc's blank state current, flushing the batch before a switch.
  void Use(VltPaint& paint, gfx::DC& dc, bool blankArc) {
    if (blankArc == blankSelected) return;
    paint.FlushLineBuffer();
    dc.SelectObject(blankArc ? blank : mark);
    blankSelected = blankArc;
  }
};

// Draws a segment four times shifted by one pixel in the halo pen, then once in the pen.
void HaloSegment(gfx::DC& dc, const MarkPens& pens, POINT a, POINT b) {
  dc.SelectObject(pens.halo);
  const int shifts[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
  for (const auto& s : shifts) {
    dc.MoveTo(a.x + s[0], a.y + s[1]);
    dc.LineTo(b.x + s[0], b.y + s[1]);
  }
  dc.SelectObject(pens.mark);
  dc.MoveTo(a.x, a.y);
  dc.LineTo(b.x, b.y);
}

const ArcPen* SystemPen(const VltPaint& paint, int32_t code) {
  const RenderParams* p = paint.GetDefaultRenderParams();
  return p ? const_cast<RenderParams*>(p)->GetArcPen(code, 1, nullptr) : nullptr;
}

}  // namespace

int32_t SelectArcAttrFields(VltPaint& paint, VltLayer* layer, AttrFieldSlots& slots, int32_t* list, int32_t room,
                            int32_t set) {
  for (int32_t& v : slots.v) v = -1;
  slots.v[AttrFieldSlots::kNoteCount] = slots.v[AttrFieldSlots::kNoteBCount] = 0;
  if (list && room > 0) list[0] = -1;
  if (!layer) return 0;
  const std::vector<uint8_t> switches = paint.SelectItemAttrSwitches(layer, kKindArc, set);
  return layer->SelectAttrFields(kKindArc, slots, list, room, set, switches.empty() ? nullptr : switches.data(),
                                 paint.IsPrinting(), -1);
}

void VltPaint::DrawArcVertexMarks(ArcPass& p) {
  if (!m_dc) return;
  gfx::DC& dc = *m_dc;
  const ArcPen* pen = SystemPen(*this, p.set ? kPenVertexBackground : kPenVertexCurrent);
  if (!pen || !IsInScaleRange(pen->Scale)) return;
  std::optional<gfx::Pen> selected = SelectArcPen(p.set ? kPenVertexBackground : kPenVertexCurrent);
  if (!selected) return;
  MarkPens pens(*this, *pen, p.set ? kPenHaloBackground : kPenHaloCurrent, *selected);
  const double dpi = m_logicalDpi > 0 ? m_logicalDpi : 96;
  const int32_t s = int32_t(m_sysEnv.vertexMetric / 2 / 25.4 * dpi + 0.5);
  const bool haloOn = (m_sysEnv.vertexPattern & 1) != 0;
  ClearLineBuffer();
  ResetCurrentPos();
  for (int32_t j = 1; j <= p.n; ++j) {
    if ((j & 1023) == 1 && CheckCancel()) break;
    const VltArc* a = p.layer->GetArc(j);
    if (!ArcDrawable(*this, a, p.db, j)) continue;
    const bool blank = (a->Flags & kArcBlank) != 0;
    pens.Use(*this, dc, blank);
    for (int32_t i = 1; i + 1 < a->PointCount; ++i) {
      if (!PointInRect(a->Points[i], m_worldView)) continue;
      POINT c;
      WorldToDevicePt(a->Points[i], c);
      const POINT d1a{c.x - s, c.y - s}, d1b{c.x + s + 1, c.y + s + 1};
      const POINT d2a{c.x - s, c.y + s}, d2b{c.x + s + 1, c.y - s - 1};
      if (!haloOn || blank) {
        AddSegment(d1a.x, d1a.y, d1b.x, d1b.y);
        AddSegment(d2a.x, d2a.y, d2b.x, d2b.y);
      } else {
        FlushLineBuffer();
        HaloSegment(dc, pens, d1a, d1b);
        HaloSegment(dc, pens, d2a, d2b);
      }
    }
  }
  FlushLineBuffer();
  dc.SelectObject(gfx::Stock::BlackPen());
}

void VltPaint::DrawArcArrows(ArcPass& p) {
  if (!m_dc) return;
  gfx::DC& dc = *m_dc;
  const int32_t code = p.set ? kPenArrowBackground : kPenArrowCurrent;
  const ArcPen* pen = SystemPen(*this, code);
  if (!pen) return;
  COLORREF penColour = pen->Color;
  if (FilterColor(penColour) || !IsInScaleRange(pen->Scale)) return;
  std::optional<gfx::Pen> selected = SelectArcPen(code);
  if (!selected) return;
  MarkPens pens(*this, *pen, p.set ? kPenHaloBackground : kPenHaloCurrent, *selected);
  const double dpi = m_logicalDpi > 0 ? m_logicalDpi : 96;
  const int32_t A = int32_t(m_sysEnv.arrowMetric / 25.4 * dpi + 0.5);
  const bool haloOn = (m_sysEnv.arrowPattern & 1) != 0;
  AttrFieldSlots slots;
  SelectArcAttrFields(*this, p.layer, slots, nullptr, 0, p.set);
  const int32_t arrowField = slots.v[AttrFieldSlots::kArrow];
  const double ratio = ArcScaleRatio(m_layerScale, m_scale);
  KwGdiContext* lineGdip = m_gdip && KwGdiLib::GetInstance()->UseForLines() ? m_gdip : nullptr;
  ClearLineBuffer();
  ResetCurrentPos();

  auto joinsOthers = [&](int32_t nodeId) {
    const VltNode* node = p.layer->GetNode(nodeId);
    return node && node->ArcCount > 1;
  };
  auto device = [&](const _FPOINT& w) {
    _FPOINT d;
    WorldToDevice(w, d);
    return d;
  };

  for (int32_t j = 1; j <= p.n; ++j) {
    if ((j & 1023) == 1 && CheckCancel()) break;
    const VltArc* a = p.layer->GetArc(j);
    if (!ArcDrawable(*this, a, p.db, j) || a->PointCount < 2) continue;
    p.PensOf(*this, j, a);
    const ArcPen& first = (*p.pens)[0];
    const bool nullPen = (first.Style & 0xF) == kStyleNull;
    if (!IsInScaleRange(first.Scale) || (m_settings.nullPenHideArrow && nullPen)) continue;
    const bool blank = (a->Flags & kArcBlank) != 0;
    const _FPOINT* pts = a->Points;
    const int32_t last = a->PointCount - 1;

    ArrowSpec specs[3];
    if (ReadArrowSpecs(p.db, arrowField, j, specs)) {
      for (int k = 0; k < 3; ++k) {
        const ArrowSpec& s = specs[k];
        if (!(s.size > 0) || (s.lineColour && nullPen)) continue;
        if (p.noArrowAtJoins && ((k == 0 && joinsOthers(a->N1)) || (k == 2 && joinsOthers(a->N2)))) continue;
        const bool scaled = !s.sizeFixed && m_scale > 0;
        const double factor = scaled ? ratio : 1.0;
        _FPOINT mid;
        int32_t seg = 0;
        if (k == 1) {
          if (!p.layer->GetArcLabelPos(j, &mid, &seg, nullptr, 0) || seg < 0 || seg + 1 > last) continue;
        }
        const _FPOINT& anchor = k == 1 ? mid : (k == 2 ? pts[last] : pts[0]);
        if (m_overPrintActive && !PointInRect(anchor, m_worldView)) continue;
        if (ArcArrow::IsOutlineStyle(s.style)) {
          if (s.style < 1) continue;
          COLORREF colour = s.lineColour ? first.Color : (s.colour & 0xFFFFFF);
          if (FilterColor(colour)) continue;
          if (blank) colour = 0xFFFFFF;
          const double size = s.size * dpi / 25.4 * factor, offset = s.offset * dpi / 25.4 * factor;
          const int32_t width = KwRound(s.lineWidth / 25.4 * dpi * factor);
          FlushLineBuffer();
          ArcArrow arrow(s.style, colour, width);
          if (lineGdip) arrow.SetGdiContext(lineGdip->Graphics());
          if (k == 1) {
            const _FPOINT m = device(mid), P = device(pts[seg]), Q = device(pts[seg + 1]);
            arrow.Draw(&dc, size, P.x, P.y, m.x, m.y, 1, 0);
            arrow.Draw(&dc, size, Q.x, Q.y, m.x, m.y, 1, 0);
          } else {
            const _FPOINT E = device(anchor), N = device(k == 2 ? pts[last - 1] : pts[1]);
            arrow.Draw(&dc, size, N.x, N.y, E.x, E.y, k, offset);
          }
        } else {
          const ArcArrowStyle* style = FindArcArrowStyle(s.style, p.params);
          if (!style || !IsInScaleRange(style->Scale)) continue;
          COLORREF colour = s.lineColour ? first.Color : s.colour;
          if (FilterColor(colour)) continue;
          if (blank) colour = 0xFFFFFF;
          const _FPOINT D = device(anchor), E = device(k == 1 ? pts[seg] : (k == 2 ? pts[last - 1] : pts[1]));
          FlushLineBuffer();
          DrawArrowSymbol(*style, s.size * factor, s.offset * dpi / 25.4 * factor, D, E, colour, s.lineWidth, factor);
        }
      }
      continue;
    }

    // The default head at the arc's end.
    if (p.noDefaultArrow || (p.noArrowAtJoins && joinsOthers(a->N2))) continue;
    pens.Use(*this, dc, blank);
    const _FPOINT& L = pts[last];
    const _FPOINT& B = pts[last - 1];
    if (!PointInRect(L, m_worldView)) continue;
    POINT T;
    WorldToDevicePt(L, T);
    const double dx = L.x - B.x, dy = B.y - L.y;
    const double dist = std::sqrt(dx * dx + dy * dy);
    if (!(dist > 0)) continue;
    const double f = A / dist * 1.3;
    const POINT barbs[2] = {
        {T.x - int32_t((dx * 0.9396 - dy * 0.342) * f), T.y - int32_t((dx * 0.342 + dy * 0.9396) * f)},
        {T.x - int32_t((dx * 0.9396 + dy * 0.342) * f), T.y - int32_t((-dx * 0.342 + dy * 0.9396) * f)},
    };
    for (const POINT& e : barbs) {
      if (!haloOn || blank) {
        AddSegment(T.x, T.y, e.x, e.y);
      } else {
        FlushLineBuffer();
        HaloSegment(dc, pens, T, e);
      }
    }
  }
  FlushLineBuffer();
  dc.SelectObject(gfx::Stock::BlackPen());
}

void VltPaint::DrawArcLabelDots(ArcPass& p) {
  if (!m_dc) return;
  gfx::DC& dc = *m_dc;
  const ArcPen* pen = SystemPen(*this, p.set ? kPenArrowBackground : kPenArrowCurrent);
  if (!pen || !IsInScaleRange(pen->Scale)) return;
  const PolBrush* bgBrush = GetDefaultPolBrush(kBrushBackground);
  const COLORREF bg = bgBrush ? bgBrush->Color : 0xFFFFFF;
  const gfx::Brush colourBrush = gfx::Brush::Solid(pen->Color), blankBrush = gfx::Brush::Solid(bg);
  const double dpi = m_logicalDpi > 0 ? m_logicalDpi : 96;
  const int32_t r = int32_t(m_sysEnv.arrowMetric / 2 / 25.4 * dpi + 0.5);
  dc.SelectObject(gfx::Stock::NullPen());
  dc.SelectObject(colourBrush);
  const bool gp = m_gdip && p.disp->NoGdiplus && KwGdiLib::GetInstance()->UseForLines();
  std::unique_ptr<gfx::GpBrush> gpColour, gpBlank;
  if (gp) {
    gpColour = CreateGdipSolidBrush(KwColorRefAToArgb(pen->Color));
    gpBlank = CreateGdipSolidBrush(KwColorRefAToArgb(bg));
    m_gdip->SelectBrush(gpColour.get());
  }
  bool blankInUse = false;
  for (int32_t j = 1; j <= p.n; ++j) {
    if ((j & 1023) == 1 && CheckCancel()) break;
    const VltArc* a = p.layer->GetArc(j);
    if (!ArcDrawable(*this, a, p.db, j)) continue;
    p.PensOf(*this, j, a);
    if (!IsInScaleRange((*p.pens)[0].Scale)) continue;
    _FPOINT at;
    int32_t seg = 0;
    if (!p.layer->GetArcLabelPos(j, &at, &seg, nullptr, 0) || !PointInRect(at, m_worldView)) continue;
    const bool blank = (a->Flags & kArcBlank) != 0;
    if (blank != blankInUse) {
      if (gp)
        m_gdip->SelectBrush(blank ? gpBlank.get() : gpColour.get());
      else
        dc.SelectObject(blank ? blankBrush : colourBrush);
      blankInUse = blank;
    }
    POINT c;
    WorldToDevicePt(at, c);
    if (gp)
      m_gdip->FillEllipse(c.x - r, c.y - r, 2 * r, 2 * r);
    else
      dc.Ellipse(c.x - r, c.y - r, c.x + r + 1, c.y + r + 1);
  }
  if (gp) {
    m_gdip->SelectBrush(nullptr);
    gpColour.reset();
    gpBlank.reset();
    m_gdip->Flush();
  } else {
    dc.SelectObject(gfx::Stock::NullBrush());
  }
}

const ArcArrowStyle* VltPaint::FindArcArrowStyle(int32_t code, const RenderParams* params) const {
  if (!params) return nullptr;
  ArcArrowStyle* found[kMaxArrowStyles];
  int n = const_cast<RenderParams*>(params)->FindArcArrows(code, found, kMaxArrowStyles, nullptr);
  if (n <= 0 && m_systemParams)
    n = const_cast<RenderParams*>(m_systemParams)->FindArcArrows(code, found, kMaxArrowStyles, nullptr);
  if (n <= 0) return nullptr;
  if (n == 1) return found[0];
  for (int i = 0; i < n; ++i)
    if (IsInScaleRange(found[i]->Scale)) return found[i];
  return found[0];
}

void VltPaint::DrawArrowSymbol(const ArcArrowStyle& style, double size, double offset, const _FPOINT& d,
                               const _FPOINT& e, COLORREF colour, double width, double factor) {
  if (!m_dc) return;
  POINT at{KwRound(d.x), KwRound(d.y)};
  const double vx = e.x - d.x, vy = e.y - d.y, len = std::sqrt(vx * vx + vy * vy);
  if (offset != 0 && len > 0) {
    at.x += KwRound(vx / len * offset);
    at.y += KwRound(vy / len * offset);
  }
  const double angle = kPi - AngleOfVector(d.x - e.x, d.y - e.y);
  ArcPen penOverride;
  PolBrush brushOverride;
  const bool overridden = (colour >> 24) == 0;
  if (overridden) {
    penOverride.Color = colour;
    penOverride.Width = float(width);
    brushOverride.Color = colour;
  }
  DrawVSymbolAt(m_gdip, *m_dc, style, at, size, angle, overridden ? &penOverride : nullptr,
                overridden ? &brushOverride : nullptr, m_logicalDpi, 0, 0, factor);
}
