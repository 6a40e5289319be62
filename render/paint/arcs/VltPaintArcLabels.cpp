// Arc labels: vertex coordinate and height texts, one label per arc at the middle of its
// longest visible run (or its stored label point, or every run), union labels, curved
// annotations and text set along the line.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "geometry/core/PointInPolygon.h"
#include "model/db/VltCellText.h"
#include "model/db/VltDb.h"
#include "model/db/VltDbField.h"
#include "model/layer/VltLayerRenderHooks.h"
#include "platform/KwBinary.h"
#include "platform/gfx/DC.h"
#include "render/label/VltTextPainter.h"
#include "render/paint/DisplayFilter.h"
#include "render/paint/arcs/ArcPass.h"
#include "render/paint/arcs/VisibleRunClipper.h"
#include "render/paint/text/CurvedTextPainter.h"
#include "render/paint/text/VltLabelText.h"

namespace {

constexpr int32_t kKindArc = 1;
constexpr int32_t kMaxValueFields = 100;
constexpr int32_t kMaxRuns = 100;
constexpr int32_t kFontKind = 108, kSizeKind = 40;
constexpr uint32_t kTaLeftBaseline = 24, kTaRight = 2, kTaCentreBaseline = 30;

int32_t CellKind(const _DBFIELD_DATA& ref, size_t need) {
  if (ref.IsNull || !ref.ValuePtr || (ref.ValueLength != 0 && ref.ValueLength < need)) return 0;
  return VltCellI32(static_cast<const uint8_t*>(ref.ValuePtr), 0);
}

bool IsExpressionWith(const VltDbField* f, const char16_t* marker) {
  return f && f->Calc && f->GetCalcExpr().find(marker) != KwString::npos;
}

}  // namespace

bool VltPaint::GetVisibleLabelPos(int32_t arcId, _FPOINT& position, int32_t* table, std::vector<_FPOINT>* midpoints) {
  VltLayer* layer = m_drawLayer;
  const VltArc* a = layer ? layer->GetArc(arcId) : nullptr;
  if (!a || a->PointCount < 2) return false;
  const double* grid = layer->GetGridScale();
  const double fx = grid ? grid[0] : 1, fy = grid ? grid[1] : 1;
  auto length = [&](const _FPOINT& p, const _FPOINT& q) {
    return std::sqrt((q.x - p.x) * fx * (q.x - p.x) * fx + (q.y - p.y) * fy * (q.y - p.y) * fy);
  };
  const bool rotated = m_viewPolygon[0].z > 0;
  VisibleRunClipper clipper;
  std::vector<_FPOINT> pts;
  std::vector<int32_t> segOf;  // the arc segment of each point appended
  for (int32_t i = 0; i + 1 < a->PointCount; ++i) {
    const size_t before = pts.size();
    if (rotated)
      clipper.AddSegmentQuad(a->Points[i], a->Points[i + 1], m_viewPolygon, pts);
    else
      clipper.AddSegmentRect(a->Points[i], a->Points[i + 1], m_worldView, pts);
    if (pts.size() > before) {
      segOf.resize(pts.size(), i);
      segOf.back() = i + 1;
    }
  }
  double best = 0;
  int32_t runs = 0;
  size_t start = 0;
  while (start < pts.size() && runs < kMaxRuns) {
    size_t end = start;
    while (end < pts.size() && pts[end].z != 0) ++end;
    ++runs;
    double len = 0;
    for (size_t i = start + 1; i < end; ++i) len += length(pts[i - 1], pts[i]);
    // Its middle: walk until half the length is passed.
    _FPOINT mid = pts[start];
    int32_t midSeg = segOf[start];
    double walked = 0;
    for (size_t i = start + 1; i < end; ++i) {
      const double l = length(pts[i - 1], pts[i]);
      if (walked + l >= len / 2 && l > 0) {
        const double t = (len / 2 - walked) / l;
        mid = _FPOINT{pts[i - 1].x + t * (pts[i].x - pts[i - 1].x), pts[i - 1].y + t * (pts[i].y - pts[i - 1].y), 0};
        midSeg = segOf[i - 1];
        break;
      }
      walked += l;
    }
    if (len > best) {
      best = len;
      position = mid;
      if (table) table[arcId] = midSeg;
    }
    if (midpoints) midpoints->push_back(mid);
    start = end + 1;
  }
  return best > 0;
}

void VltPaint::DrawArcLabels(ArcPass& p) {
  if (!m_dc) return;
  gfx::DC& dc = *m_dc;
  VltLayer* layer = p.layer;
  const LayerDisp& d = *p.disp;
  VltDb* db = p.db;
  AttrFieldSlots slots;
  int32_t values[kMaxValueFields];
  const int32_t valueCount = SelectArcAttrFields(*this, layer, slots, values, kMaxValueFields, p.set);
  const double dpi = m_logicalDpi > 0 ? m_logicalDpi : 96;
  const _FRECT& world = m_worldView;
  const bool rotatedView = m_viewPolygon[0].z > 0;
  const LayerElmDispFlags* elm = GetElmDispFlags();

  auto scaleAllowsLabel = [&](int32_t j, const VltArc* a, bool withLabels) {
    const int32_t flags = GetItemScaleFlags(db, slots, j, withLabels ? valueCount : 0, withLabels ? 1 : 0);
    if (withLabels) {
      if (flags & (1 | 2 | 16 | 32)) return (flags & (2 | 4 | 32)) != 0;
    } else {
      if (flags == 1) return false;
      if (flags != 0) return true;
    }
    p.PensOf(*this, j, a);
    return IsInScaleRange((*p.pens)[0].Scale) != 0;
  };

  // Vertex coordinate and height texts.
  if (d.LDAttrib[0] || d.LDAttrib[1]) {
    LOGFONTW lf = d.Font;
    lf.lfHeight = lf.lfHeight * int32_t(dpi) / 96;
    lf.lfWidth = lf.lfWidth * int32_t(dpi) / 96;
    dc.SelectObject(gfx::Font(lf));
    dc.SetTextColor(d.FontColor);
    dc.SetBkMode(gfx::TRANSPARENT);
    VltLayerRenderHooks* hooks = VltLayerRenderHooksFind();
    const int32_t decimals = hooks && layer->GetOwnerId() ? hooks->GetLengthDecimals(layer->GetOwnerId()) : 2;
    for (int32_t j = 1; j <= p.n; ++j) {
      if ((j & 1023) == 1 && CheckCancel()) break;
      const VltArc* a = layer->GetArc(j);
      if (!ArcDrawable(*this, a, db, j) || !scaleAllowsLabel(j, a, false)) continue;
      for (int32_t k = 0; k < a->PointCount; ++k) {
        const _FPOINT& v = a->Points[k];
        if (!PointInRect(v, world)) continue;
        KwString text, part;
        if (d.LDAttrib[0]) {
          _FPOINT c = v;
          if (layer->IsPaper()) layer->NativeToPaper(v, c);
          text = layer->FormatCoord(part, c, layer->Data().Type, decimals, 0, true);
        }
        if (d.LDAttrib[1]) {
          if (!text.empty()) text += u' ';
          text += layer->FormatZ(part, v.z, 0, true);
        }
        dc.SetTextAlign(k == 0 ? kTaLeftBaseline : (k == a->PointCount - 1 ? kTaRight : kTaCentreBaseline));
        POINT at;
        WorldToDevicePt(v, at);
        dc.TextOut(at.x, at.y, text);
      }
    }
    dc.SelectObject(gfx::Stock::SystemFont());
  }

  const bool hasTextFields =
      valueCount > 0 || slots.v[AttrFieldSlots::kNoteCount] > 0 || slots.v[AttrFieldSlots::kNoteBCount] > 0;
  const bool gate = d.LDAttrib[7] || d.LDAttrib[2] || (hasTextFields && IsLabelSizeDrawable(slots, d.SizeFix, d.Font));
  if (!gate) {
    m_textPainter->ClearFrameRect();
    return;
  }
  if (p.textInScreen) m_textPainter->SetFrameRect(m_screenTextRect);

  // The label-segment table lets rotation-angle expressions find the arc's direction.
  std::vector<int32_t> segTable;
  const int32_t angleField = slots.v[AttrFieldSlots::kAngle];
  if (angleField >= 0 && !d.LDAttrib[4] && db) {
    const VltDbField* f = db->GetField(angleField);
    if (IsExpressionWith(f, u"$DegCenterPos180") || IsExpressionWith(f, u"$DegCenterPos360") ||
        IsExpressionWith(f, u"$DegCenterPos")) {
      segTable.assign(size_t(p.n) + 1, -1);
      segTable[0] = p.n;
      layer->LabelSegTable = segTable.data();
      layer->LabelSegTableSize = int32_t(segTable.size());
    }
  }
  int32_t* table = segTable.empty() ? nullptr : segTable.data();

  dc.SelectObject(gfx::Font(d.Font));
  dc.SetTextColor(d.FontColor);
  dc.SetTextAlign(0);
  dc.SetBkMode(gfx::TRANSPARENT);
  const int32_t spacingField = db ? db->FindField(u"字隔") : -1, offsetField = db ? db->FindField(u"オフセット") : -1,
                positionField = db ? db->FindField(u"表示位置") : -1;
  const bool curved =
      db && db->GetKeyInt(u"曲線注記", 1) != 0 && spacingField >= 0 && offsetField >= 0 && positionField >= 0;
  const int32_t lineAlign = p.lineAlign && db ? db->GetKeyInt(u"LineTextAlign", 1) : 0;
  const bool unions =
      d.LDAttrib[6] && m_dispMode && m_dispMode->Block()[DispModeBlockAt::Union] && layer->HasUnions(kKindArc);
  std::map<int32_t, std::vector<UnionLabelPos>> unionMap;
  const KwString& sep = m_sysEnv.labelSeparator;
  const char16_t* separator = d.Horzontal ? sep.c_str() : nullptr;
  const bool fastCull = m_settings.fastPaint || m_settings.fastPrint;

  ItemLabelArgs base;
  base.showId = d.LDAttrib[7];
  base.db = db;
  base.valueFields = values;
  base.table = &slots;
  base.noGdiplus = d.NoGdiplus;
  base.separator = separator;
  base.font = d.Font;
  base.sizeFix = d.SizeFix;
  base.noViewRotation = d.LDAttrib[5];
  base.params = p.params;
  base.drawExtra = 1;
  base.noTextAlign = p.noTextAlign;

  // Text set character by character along the arc `a`, styled by its own values.
  auto drawAlong = [&](int32_t id, const VltArc& a, const KwString& text) {
    LOGFONTW font = d.Font;
    uint32_t edge = 0;
    double extraAngle = 0;
    _DBFIELD_DATA ref;
    const int32_t fontField = slots.v[AttrFieldSlots::kFont], sizeField = slots.v[AttrFieldSlots::kTextSize];
    if (db && fontField >= 0 && db->GetValueRef(fontField, id, ref, 10) && CellKind(ref, kFontKind) == kFontKind) {
      std::array<uint8_t, 108> in{}, rec{};
      std::memcpy(in.data(), ref.ValuePtr, in.size());
      rec = in;
      FilterFont(&in, rec);
      if (rec[8]) return;  // hidden
      edge = VltCellI32(rec.data(), 4);
      KwBinaryReader reader(std::span<const uint8_t>(rec.data() + kVltFontLogFontOffset, LOGFONTW::kSize));
      font.Read(reader);
    }
    if (db && sizeField >= 0 && db->GetValueRef(sizeField, id, ref, 10) && CellKind(ref, kSizeKind) == kSizeKind) {
      std::array<uint8_t, 40> in{}, rec{};
      std::memcpy(in.data(), ref.ValuePtr, in.size());
      FilterTextSize(&in, rec);
      double h, w;
      std::memcpy(&h, rec.data() + 16, 8);
      std::memcpy(&w, rec.data() + 24, 8);
      font.lfHeight = int32_t(h / -25.4 * dpi);
      font.lfWidth = int32_t(std::fabs(w / 2 / 25.4 * dpi));
    }
    if (!d.SizeFix && m_symbolScale > 0) {
      const double f = m_layerScale / m_symbolScale;
      font.lfHeight = KwRound(font.lfHeight * f);
      font.lfWidth = KwRound(font.lfWidth * f);
    }
    if (std::abs(font.lfHeight) <= 2) return;
    if (angleField >= 0 && db) extraAngle = db->GetDouble(angleField, id);
    const COLORREF saved = dc.GetTextColor();
    COLORREF colour = saved;
    const int32_t colourField = slots.v[AttrFieldSlots::kColour];
    if (colourField >= 0 && db) colour = COLORREF(db->GetInt(colourField, id)) & 0xFFFFFF;
    if (FilterColor(colour)) return;
    dc.SetTextColor(colour);
    std::vector<POINT> device(size_t(a.PointCount));
    for (int32_t i = 0; i < a.PointCount; ++i) WorldToDevicePt(a.Points[i], device[size_t(i)]);
    CurvedTextPainter painter;
    painter.Begin(dc, m_gdip, font, edge, extraAngle, lineAlign);
    painter.SetText(text);
    painter.DrawAlong(device.data(), int32_t(device.size()));
    dc.SetTextColor(saved);
  };
  auto labelText = [&](int32_t id, const _FPOINT& at, const double* length, bool withAnchorFields) {
    KwString text;
    int32_t kind = 0;
    layer->HtmlAttrTable(id, at, withAnchorFields && d.LDAttrib[7], false, false, nullptr, length, db, values, &kind,
                         sep.c_str(), m_printing ? 1 : 0, text);
    return text;
  };

  for (int32_t j = 1; j <= p.n; ++j) {
    if ((j & 127) == 1 && CheckCancel()) break;
    const VltArc* a = layer->GetArc(j);
    if (!a || !a->IsLive() || (a->Flags & kArcHidden) || (m_layersOnly && !(a->Flags & kArcLayersOnly))) continue;
    if (fastCull && OutsideRect(a->Bounds, world)) continue;
    if (!IsLabelEnabled(elm, db, j, nullptr)) continue;
    if (!scaleAllowsLabel(j, a, true)) continue;
    if (curved) {
      if (OutsideRect(a->Bounds, world)) continue;
      const KwString text = labelText(j, _FPOINT{}, nullptr, false);
      if (text.empty()) continue;
      KwString position;
      db->GetValueText(positionField, j, position, 256, true);
      VltCurvedAnnotation c;
      c.points = a->Points;
      c.count = a->PointCount;
      c.text = text;
      c.spacing = db->GetDouble(spacingField, j);
      c.offset = db->GetDouble(offsetField, j);
      c.position = position;
      c.arcId = j;
      c.font = &d.Font;
      c.db = db;
      c.styleFields = slots.v;
      m_neighbours->Decorations().DrawCurvedAnnotation(*this, c);
      continue;
    }
    _FPOINT at;
    std::vector<_FPOINT> mids;
    const bool multi = m_settings.multiArcId && !d.LDAttrib[4];
    if (d.LDAttrib[4]) {
      int32_t seg = 0;
      if (!layer->GetArcLabelPos(j, &at, &seg, nullptr, 0)) continue;
      if (m_settings.textOverPrintMode > 0 &&
          (!PointInRect(at, world) || (rotatedView && PointInPolygonXY(at, m_viewPolygon, 5) < 0)))
        continue;
    } else if (!GetVisibleLabelPos(j, at, table, multi ? &mids : nullptr)) {
      continue;
    }
    double length = 0;
    const bool withLength = d.LDAttrib[2] && layer->GetArcLength(j, length);
    if (unions) {
      int32_t pilot = 0;
      const int32_t u = layer->FindUnionOfMember(kKindArc, j, &pilot);
      if (u > 0) {
        UnionLabelPos m;
        m.item = j;
        m.flags = int32_t(a->Flags);
        m.pilot = pilot;
        m.x = at.x, m.y = at.y, m.z = at.z;
        if (d.LDAttrib[2]) m.value2 = length;
        unionMap[u].push_back(m);
        continue;
      }
    }
    if (!p.lineAlign) {
      ItemLabelArgs args = base;
      args.itemId = j;
      args.length = withLength ? &length : nullptr;
      args.blankFlag = (a->Flags & kArcBlank) ? 1 : 0;
      if (mids.empty()) mids.push_back(at);
      for (const _FPOINT& m : mids) {
        args.anchor[0] = m.x, args.anchor[1] = m.y, args.anchor[2] = m.z;
        DrawItemLabels(args);
      }
      continue;
    }
    if (OutsideRect(a->Bounds, world)) continue;
    const KwString text = labelText(j, at, withLength ? &length : nullptr, true);
    if (!text.empty()) drawAlong(j, *a, text);
  }

  for (auto& [id, members] : unionMap) {
    const VltUnion* u = layer->GetUnion(kKindArc, id);
    if (!u || members.empty()) continue;
    if (p.lineAlign) {
      const VltArc* a = layer->GetArc(members[0].item);
      if (!a || OutsideRect(a->Bounds, world)) continue;
      double length = 0;
      const bool withLength = d.LDAttrib[2] && layer->GetArcLength(members[0].item, length);
      const KwString text = labelText(members[0].item, _FPOINT{}, withLength ? &length : nullptr, true);
      if (!text.empty()) drawAlong(members[0].item, *a, text);
      continue;
    }
    const int32_t pilot = PickLabelAnchor(members.data(), int32_t(members.size()), u->Pilot);
    for (size_t m = 0; m < members.size(); ++m) {
      const UnionLabelPos& up = members[m];
      ItemLabelArgs args = base;
      args.itemId = up.item;
      args.anchor[0] = up.x, args.anchor[1] = up.y, args.anchor[2] = up.z;
      const double length = up.value2;
      args.length = d.LDAttrib[2] ? &length : nullptr;
      const bool isPilot = pilot >= 0 && size_t(pilot) == m;
      static const int32_t kNoFields[1] = {-1};
      args.valueFields = isPilot ? values : kNoFields;
      args.blankFlag = (up.flags & int32_t(kArcBlank)) ? 1 : 0;
      args.drawExtra = isPilot ? 1 : 0;
      DrawItemLabels(args);
    }
  }
  dc.SelectObject(gfx::Stock::SystemFont());
  layer->LabelSegTable = nullptr;
  layer->LabelSegTableSize = 0;
  m_textPainter->ClearFrameRect();
}
