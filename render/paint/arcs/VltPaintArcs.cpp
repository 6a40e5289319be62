// The arc painter: the set-up shared by its sections, and the lines with every kind of pen
// (plain GDI and anti-aliased, vector patterns, aurora, fitted dashes, line symbols, side
// lines with their fills, offset lines). Marks, arrows, dots and labels have their own
// files.
#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "foundation/KwTypes.h"
#include "graphics/GdiPolylineOffset.h"
#include "graphics/gdiplus/GdipStyle.h"
#include "graphics/gdiplus/KwGdiContext.h"
#include "graphics/gdiplus/KwGdiLib.h"
#include "graphics/style/VSymbol.h"
#include "model/db/VltDb.h"
#include "model/render/RenderParams.h"
#include "model/render/VltDispMode.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/GdiPlusContext.h"
#include "render/engine/AuroraBand.h"
#include "render/engine/FittedLine.h"
#include "render/paint/arcs/ArcMarks.h"
#include "render/paint/arcs/ArcPass.h"

namespace {

constexpr int32_t kKindArc = 1;
constexpr uint16_t kStepWideAreaSingle = 821;
constexpr uint32_t kStyleAurora = 6, kStyleUser = 7;
constexpr int kSmoothingNone = 3;
constexpr int kGdiParamNoSmoothing = 10;

// Turns smoothing off for one pen and back on when it is done.
class SmoothingModeGuard {
 public:
  SmoothingModeGuard(KwGdiContext* gdip, bool off) : m_gdip(off ? gdip : nullptr) {
    if (m_gdip) {
      m_saved = m_gdip->GetSmoothingMode();
      m_gdip->SetSmoothingMode(kSmoothingNone);
    }
  }
  ~SmoothingModeGuard() {
    if (m_gdip) m_gdip->SetSmoothingMode(m_saved);
  }
  SmoothingModeGuard(const SmoothingModeGuard&) = delete;
  SmoothingModeGuard& operator=(const SmoothingModeGuard&) = delete;

 private:
  KwGdiContext* m_gdip;
  int m_saved = 0;
};

int32_t MmToPixels(double mm, int32_t dpi) { return KwRound(mm / 25.4 * dpi); }

double TextNumber(const KwString& text) {
  std::string narrow;
  for (char16_t c : text) narrow.push_back(c < 128 ? char(c) : ' ');
  return std::strtod(narrow.c_str(), nullptr);
}

}  // namespace

COLORREF HaloColor(COLORREF c) {
  const uint32_t r = ((c & 0xFF) + 126) % 256, g = (((c >> 8) & 0xFF) + 126) % 256,
                 b = (((c >> 16) & 0xFF) + 126) % 256;
  return r | (g << 8) | (b << 16);
}

bool VectorPatternExtent(const ArcPen& pen, double& width, double& height) {
  VSymbolHeader h;
  if (!pen.VectorPattern || !h.Read(BlobBytes(pen.VectorPattern))) return false;
  width = std::fabs(h.Rect[2] - h.Rect[0]);
  height = std::fabs(h.Rect[3] - h.Rect[1]);
  return true;
}

void VltPaint::DrawArcs(const uint8_t* flags, int32_t set, int32_t step) {
  VltLayer* layer = m_drawLayer;
  if (!layer || !flags) return;
  ArcPass p;
  p.flags = flags, p.set = set, p.step = step, p.layer = layer;
  p.n = layer->MaxArcId();
  if (p.n < 1) return;
  if (m_layersOnly && !layer->AnyArcFlagged(kArcLayersOnly)) return;
  p.aaOptLine = set ? layer->GetKeyInt(u"@AAOPTkLine", 0) : 0;
  SetElmDispFlags(FindElmDispFlags(layer, kKindArc));
  p.disp = GetLayerDisp(layer, kKindArc, set);
  if (!p.disp || !IsInScaleRange(layer->GetScaleDispControl())) return;
  const LayerDisp& d = *p.disp;
  const bool arcLine = flags[0] != 0;
  p.lines = arcLine && d.LDShape[0];
  p.vertices = flags[1] && d.LDShape[1];
  p.arrows = flags[2] && d.LDShape[2];
  p.dots = arcLine && d.LDShape[3];
  p.lineAlign = arcLine && d.LDShape[4];
  p.noArrowAtJoins = layer->GetKeyInt(u"結合ノード側アーク矢印なし", 0);
  p.noDefaultArrow = layer->GetKeyInt(u"デフォルトアーク矢印なし", 0);
  p.noTextAlign = layer->NoTextAlign;
  p.textInScreen = m_screenText ? layer->TextInScreen : 0;
  p.params = GetLayerRenderParams(layer, kKindArc);
  p.db = layer->GetDb(kKindArc);
  const ArcPen* def = m_defaultParams ? const_cast<RenderParams*>(m_defaultParams)
                                            ->GetArcPen(set ? kPenDefaultBackground : kPenDefaultCurrent, 1, nullptr)
                                      : nullptr;
  if (def) p.defaultPen = *def;
  const bool bkColor = set && m_dispMode && m_dispMode->Block()[DispModeBlockAt::BkColor];
  p.context = std::make_unique<LayerPaintFields>(p.params, p.db, &p.defaultPen, set, bkColor ? 1 : 0, d.NoMark, 0);
  std::vector<uint8_t> keyFlags;
  GetRenderKeyFlags(layer, kKindArc, keyFlags);
  p.context->FindFields(keyFlags);
  p.penFlags = m_currentStep == kStepWideAreaSingle ? 2 : 0;
  if (step == kArcStepShapes) p.arrows = layer->GetKeyInt(u"@DispArrow", p.arrows ? 1 : 0) != 0;
  if (step == kArcStepLabels) p.noTextAlign = layer->GetKeyInt(u"@NoArcTextAlign", p.noTextAlign);
  if (m_gdip) m_gdip->SelectPen(nullptr);

  struct Section {
    bool on;
    void (VltPaint::*draw)(ArcPass&);
  };
  const bool shapes = step == kArcStepShapes;
  const Section sections[] = {
      {p.lines && shapes, &VltPaint::DrawArcLines},
      {p.vertices && shapes, &VltPaint::DrawArcVertexMarks},
      {p.arrows && shapes, &VltPaint::DrawArcArrows},
      {p.dots && shapes, &VltPaint::DrawArcLabelDots},
      {flags[3] && step == kArcStepLabels, &VltPaint::DrawArcLabels},
  };
  for (const Section& s : sections) {
    if (!s.on) continue;
    (this->*s.draw)(p);
    if (m_cancelled || CheckCancel()) return;
  }
}

void VltPaint::DrawArcLines(ArcPass& p) {
  if (!m_dc) return;
  gfx::DC& dc = *m_dc;
  const LayerDisp& d = *p.disp;
  KwGdiLib& lib = *KwGdiLib::GetInstance();
  SyncPreviewDC();
  std::optional<gfx::Pen> defaultGdiPen = SelectArcPen(p.set ? kPenDefaultBackground : kPenDefaultCurrent);
  dc.SetBkMode(gfx::TRANSPARENT);
  ArcPen last = p.defaultPen;
  bool lastValid = true;
  std::optional<gfx::Pen> made;
  std::unique_ptr<gfx::GpPen> gpPen;
  ClearLineBuffer();
  ResetCurrentPos();
  const uint32_t paramsId = p.params ? const_cast<RenderParams*>(p.params)->GetId() : 0;
  const bool counting =
      p.params && std::find(m_renderCountIds.begin(), m_renderCountIds.end(), paramsId) != m_renderCountIds.end();

  // Dense small-scale maps are drawn faster without anti-aliasing.
  bool gdiOnly = d.NoGdiplus != 0;
  if (!gdiOnly) {
    double factor = 0;
    double limit = lib.GetLineDrawScale(&factor) ? factor : 0;
    bool limitOn = limit > 0;
    // The layer's text wins over the project's, which wins over the library's limit; a
    // text that is there replaces the limit by its number, switching it off unless positive.
    KwString text = p.layer->GetKey(u"GDIPLineDrawScaleLimit", u"");
    if (text.empty() && m_project) text = m_project->GetKeyText(u"GDIPLineDrawScaleLimit");
    if (!text.empty()) {
      limit = TextNumber(text);
      limitOn = limit > 0;
    }
    if (limitOn && limit < m_scaleLower) gdiOnly = true;
  }
  const int32_t dupMode = p.layer->GetKeyInt(u"@ArcDupDrawMode", 0);
  const double ratio = d.SizeFix ? 1.0 : ArcScaleRatio(m_layerScale, m_scale);
  const int32_t dpi = m_logicalDpi > 0 ? m_logicalDpi : 96;
  const bool smoothOffParam = lib.GetParam(kGdiParamNoSmoothing) != 0;
  const _FRECT savedWorld = m_worldView;
  // Side-line fills by (width, alpha, colour), drawn over all lines at the end.
  std::map<std::tuple<int32_t, uint8_t, COLORREF>, std::vector<int32_t>> fills;
  std::vector<POINT> device;

  auto toDevice = [&](const VltArc& a) {
    device.resize(size_t(a.PointCount));
    for (int32_t i = 0; i < a.PointCount; ++i) WorldToDevicePt(a.Points[i], device[size_t(i)]);
  };
  auto walk = [&](const VltArc& a) {
    if (a.PointCount < 1) return;
    SetCurrentPos(a.Points[0]);
    for (int32_t i = 1; i + 1 < a.PointCount; ++i) LineToIfMoved(a.Points[i]);
    if (a.PointCount > 1) LineToClipped(a.Points[a.PointCount - 1]);
  };
  auto makeGdiPenCurrent = [&](const ArcPen& pen) {
    if (lastValid && ArcPen::IsSamePen(last, pen)) return;
    FlushLineBuffer();
    ResetCurrentPos();
    made = pen.CreateGdiPen(dpi);
    dc.SelectObject(*made);
    last = pen;
    lastValid = true;
  };
  auto count = [&](int32_t j) {
    if (counting && !p.context->defaultUsed) AddRenderCount(kKindArc, j, paramsId, p.context->renderCode, 1, 0);
  };

  int32_t passes = 1;
  for (int32_t pass = 0; pass < passes; ++pass) {
    for (int32_t j = 1; j <= p.n; ++j) {
      if ((j & 1023) == 1 && CheckCancel()) {
        pass = passes;
        break;
      }
      const VltArc* a = p.layer->GetArc(j);
      if (!ArcDrawable(*this, a, p.db, j)) continue;
      const int32_t penCount = p.PensOf(*this, j, a);
      ArcPen* pens = p.pens->data();
      if (!IsInScaleRange(pens[0].Scale)) continue;
      const bool blank = (a->Flags & kArcBlank) != 0;
      if (pass == 0 && m_dispMode && (m_dispMode->Block()[DispModeBlockAt::ItemOptionBits] & 1)) {
        _FPOINT at;
        int32_t seg = 0;
        if ((a->Flags & (kArcSelected | kArcMarked)) != 0) {
          if (p.layer->GetArcLabelPos(j, &at, &seg, nullptr, 0) && PointInRect(at, m_worldView)) {
            POINT dp;
            WorldToDevicePt(at, dp);
            ArcSelectionMarks().push_back(dp);
          }
        } else if (m_layersOnly && (a->Flags & kArcLayersOnlyMark) &&
                   p.layer->GetArcLabelPos(j, &at, &seg, nullptr, 0) && PointInRect(at, m_worldView)) {
          if (m_gdip) m_gdip->EndLineBatch();  // collected lines go first
          m_neighbours->Decorations().DrawVertexMark(*this, at.x, at.y, 1);
        }
      }
      int32_t first = 0, end = penCount;
      if (dupMode == 1) {
        if (pass == 0) passes = std::max(passes, penCount);
        if (pass >= penCount) continue;
        first = pass, end = pass + 1;
      }
      for (int32_t k = first; k < end; ++k) {
        ArcPen pen = pens[k];
        if (FilterColor(pen.Color) || FilterLineWidth(pen.Width) || FilterLineStyle(pen.Style)) continue;
        if (ratio != 1.0) {
          pen.ScaleWidth(ratio);
          pen.SideLineDistance = float(pen.SideLineDistance * ratio);
        }
        const bool gpAllowed = m_gdip && !gdiOnly && lib.UseForLines();
        const bool gp = gpAllowed && !blank;
        SmoothingModeGuard smoothing(m_gdip, smoothOffParam || (pen.GdiplusFlag & 2));
        const uint32_t kind = pen.Style & 0xF;

        // a. a vector pattern repeated along the line
        if (pen.HasVectorPattern() && !blank) {
          double pw = 0, ph = 0;
          VectorPatternExtent(pen, pw, ph);
          const double xs = pen.VpatFactor > 0 ? pen.VpatFactor : 1.0;
          double ys = pen.WidthCtrl && ph > 0 ? pen.Width / ph : xs;
          double sx = xs;
          if (!d.SizeFix && m_scale > 0) {
            sx *= ratio;
            if (!pen.WidthCtrl) ys *= ratio;
          }
          const int32_t H = int32_t(ph * ys * dpi / 25.4), W = int32_t(pw * sx * dpi / 25.4);
          if (H >= 3 && W >= 3) {
            FlushLineBuffer();
            VltPaintLineBuffer& b = m_line;
            b.patternOn = 1;
            b.pattern.assign(pen.VectorPattern->begin(), pen.VectorPattern->end());
            b.patternScaleX = sx, b.patternScaleY = ys, b.patternBits = pen.VpatBits;
            const double grow = DeviceLengthToWorld(H + W + 2, 1);
            m_worldView.minx -= grow, m_worldView.miny -= grow, m_worldView.maxx += grow, m_worldView.maxy += grow;
            ResetCurrentPos();
            b.useGdiPlus = gpAllowed ? 1 : 0;
            walk(*a);
            const int32_t drawn = FlushLineBuffer();
            b.useGdiPlus = 0;
            b.patternOn = 0;
            m_worldView = savedWorld;
            if (drawn) count(j);
            continue;
          }
        }
        // b. aurora
        if (kind == kStyleAurora && !blank) {
          FlushLineBuffer();
          toDevice(*a);
          const int32_t w = std::max(1, MmToPixels(pen.Width, dpi));
          DrawArcPenAurora(gdiOnly ? nullptr : m_gdip, dc, pen, device.data(), int(device.size()), w);
          count(j);
          continue;
        }
        // c. user dashes fitted to the line's length
        if (kind == kStyleUser && (pen.UserStyleFlags & 2) && !blank) {
          FlushLineBuffer();
          toDevice(*a);
          DrawPolylineFitted(gdiOnly ? nullptr : m_gdip, dc, pen, device.data(), int(device.size()), dpi);
          count(j);
          continue;
        }
        // d. line symbols, then the line cases
        if (d.LDAttrib[3] && pen.Line2D > 0) {
          VltPaintLineSymbols& symbols = m_neighbours->LineSymbols();
          const bool selected = (a->Flags & (kArcSelected | kArcMarked)) != 0;
          bool done = false;
          if (p.set == 0 && !p.context->noMark && selected) {
            // The selected arc keeps its own symbol, in the selection pen's symbol colour.
            VltArc* mut = const_cast<VltArc*>(a);
            const uint32_t saved = mut->Flags;
            mut->Flags &= ~(kArcSelected | kArcMarked);
            ArcPen own[kMaxItemPens];
            p.context->item = mut;
            const int32_t ownCount = GetItemPens(own, *p.context, p.penFlags);
            mut->Flags = saved;
            p.context->item = a;
            if (ownCount > 0 && symbols.IsCode(own[0].Line2D)) {
              COLORREF colour = GetSymbolColor(uint32_t(pen.Line2D), pen.Color);
              if (FilterColor(colour)) continue;
              FlushLineBuffer();
              if (symbols.DrawArc(*this, own[0].Line2D, j, colour)) {
                lastValid = false;
                count(j);
                continue;
              }
              done = true;  // fall back to the line cases below
            }
          }
          if (!done) {
            const COLORREF colour = GetSymbolColor(uint32_t(pen.Line2D), pen.Color);
            if (symbols.IsCode(pen.Line2D)) {
              FlushLineBuffer();
              if (symbols.DrawArc(*this, pen.Line2D, j, colour)) {
                lastValid = false;
                count(j);
                continue;
              }
            }
            pen.Color = colour;
          }
        }
        auto drawOffset = [&](auto&& gdi, auto&& gdip) {
          if (gp) {
            std::unique_ptr<gfx::GpPen> gpp = pen.CreateGdipPen(dpi, true);
            if (gpp) gdip(gpp.get());
          } else {
            gfx::Pen side = pen.CreateGdiPen(dpi);
            gfx::Pen previous = dc.SelectObject(side);
            gdi();
            dc.SelectObject(previous);
          }
        };
        if ((pen.SideLineMode & 0xC) && !blank) {
          FlushLineBuffer();
          toDevice(*a);
          const int32_t D = MmToPixels(pen.SideLineDistance, dpi) / 2;
          int32_t inner = D, offset = D;
          if (D > 0) {
            const int32_t w = MmToPixels(pen.Width, dpi) / 2;
            if (w < 1)
              inner = D - 1;
            else
              offset = D + w;
          }
          const int sides =
              ((pen.SideLineMode & 4) ? kOffsetSidePlus : 0) | ((pen.SideLineMode & 8) ? kOffsetSideMinus : 0);
          drawOffset([&] { GdiPolylineOffsetSides(dc, device.data(), int(device.size()), offset, sides); },
                     [&](gfx::GpPen* gpp) {
                       m_gdip->DrawPolylineOffsetSides(gpp, device.data(), int(device.size()), offset, sides);
                     });
          if (offset > 0 && inner > 0 && pen.Alpha2) {
            const int32_t f = inner % 2 ? inner : inner - 1;
            fills[{f, pen.Alpha2, pen.Color2}].push_back(j);
          }
          count(j);
          continue;
        }
        if ((pen.SideLineMode & 3) && !blank) {
          FlushLineBuffer();
          toDevice(*a);
          int32_t o = MmToPixels(pen.Width, dpi) / 2;
          if (!(pen.SideLineMode & 1)) o = -o;
          drawOffset([&] { GdiPolylineOffset(dc, device.data(), int(device.size()), o); },
                     [&](gfx::GpPen* gpp) { m_gdip->DrawPolylineOffset(gpp, device.data(), int(device.size()), o); });
          count(j);
          continue;
        }
        if (p.aaOptLine == 1) {
          // The first two segments are left out.
          if (a->PointCount <= 2) continue;
          makeGdiPenCurrent(pen);
          SetCurrentPos(a->Points[a->PointCount - 1]);
          for (int32_t i = a->PointCount - 2; i >= 2; --i) LineToClipped(a->Points[i]);
          FlushLineBuffer();
          continue;
        }
        if (!gp) {
          makeGdiPenCurrent(pen);
          walk(*a);
          if (penCount > 1) FlushLineBuffer();
          if (counting && FlushLineBuffer()) count(j);
          continue;
        }
        if (!lastValid || last.Color != pen.Color) {
          FlushLineBuffer();
          ArcPen thin = pen;
          thin.Style = 0;
          thin.Width = 0;
          made = thin.CreateGdiPen(dpi);
          dc.SelectObject(*made);
        }
        if (!gpPen || !lastValid || !ArcPen::IsSamePen(last, pen)) {
          FlushLineBuffer();
          m_gdip->SelectPen(nullptr);
          gpPen = pen.CreateGdipPen(dpi, true);
          m_gdip->SelectPen(gpPen.get());
          last = pen;
          lastValid = true;
        }
        ResetCurrentPos();
        m_line.useGdiPlus = 1;
        walk(*a);
        const int32_t drawn = FlushLineBuffer();
        m_line.useGdiPlus = 0;
        if (drawn) count(j);
      }
    }
  }

  FlushLineBuffer();
  if (m_gdip && lib.UseForLines()) {
    m_gdip->SelectPen(nullptr);
    gpPen.reset();
    m_gdip->Flush();
  }
  dc.SelectObject(gfx::Stock::BlackPen());
  made.reset();
  defaultGdiPen.reset();

  const bool gpFill = m_gdip && !gdiOnly && lib.UseForLines();
  for (const auto& [key, ids] : fills) {
    const auto& [f, alpha, colour] = key;
    const uint32_t style = gfx::PS_GEOMETRIC | gfx::PS_ENDCAP_FLAT | gfx::PS_JOIN_MITER;
    std::unique_ptr<gfx::GpPen> fillGp;
    std::optional<gfx::Pen> fillPen;
    if (gpFill) {
      fillGp = CreateGdipPen(KwColorRefToArgb(colour & 0xFFFFFF, alpha), float(2 * f), style);
      m_gdip->SelectPen(fillGp.get());
    } else {
      gfx::LogBrush lb;
      lb.color = colour & 0xFFFFFF;
      fillPen = gfx::Pen::CreateExt(style, 2 * f, lb);
      dc.SelectObject(*fillPen);
    }
    for (int32_t j : ids) {
      const VltArc* a = p.layer->GetArc(j);
      if (!a) continue;
      toDevice(*a);
      if (gpFill)
        m_gdip->DrawPolyline(device.data(), int(device.size()));
      else
        dc.Polyline(device.data(), int(device.size()));
    }
    if (gpFill)
      m_gdip->SelectPen(nullptr);
    else
      dc.SelectObject(gfx::Stock::BlackPen());
  }
}
