// Drawing one polygon for the running pass: whether it is drawn, its brush (background,
// highlight, render key with the colour and opacity fields, or a line symbol), its
// outline and the holes it needs in the vertex buffer, the fill, its label position and
// its label.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <vector>

#include "graphics/style/VltCmyk.h"
#include "model/db/VltDb.h"
#include "model/db/VltDbField.h"
#include "model/layer/VltLayer.h"
#include "model/layer/VltLayerAttrDisplay.h"
#include "model/render/RenderParams.h"
#include "platform/gfx/DC.h"
#include "render/paint/VltPaint.h"
#include "render/paint/polygons/PolygonPass.h"
#include "render/paint/text/VltLabelText.h"

namespace {

constexpr int32_t kKindPolygon = 3;
constexpr uint32_t kFlagSelected = 0x1, kFlagHidden = 0x2, kFlagNeverDrawn = 0x8, kFlagMarked = 0x20000,
                   kFlagBlank = 0x10000000, kFlagLayersOnly = 0x20000000, kFlagVertexMark = 0x40000000;

bool Outside(const _FRECT& box, const _FRECT& view) {
  return box.maxx < view.minx || box.minx > view.maxx || box.maxy < view.miny || box.miny > view.maxy;
}

bool Inside(const _FPOINT& p, const _FRECT& r) {
  return p.x >= r.minx && p.x <= r.maxx && p.y >= r.miny && p.y <= r.maxy;
}

// Label scale flags that say the item's own scale control hides it.
bool ScaleHides(int32_t f) { return (f & 0x11) && !(f & 0x26); }

// Every boundary arc of the polygon and of its live children must be a live arc.
bool BoundaryArcsSound(const VltLayer& layer, const VltPol& pol) {
  auto sound = [&](const VltPol& p) {
    for (int32_t i = 0; i < p.PBACount; ++i) {
      const int32_t a = std::abs(p.PBA[i]);
      if (a == 0 || a > layer.MaxArcId() || !layer.GetArc(a)) return false;
    }
    return true;
  };
  if (!sound(pol)) return false;
  for (int32_t i = 0; i < pol.PCHCount; ++i) {
    const VltPol* child = layer.GetPol(pol.PCH[i]);
    if (child && !sound(*child)) return false;
  }
  return true;
}

}  // namespace

static bool LineSymbolIsCode(VltPaintLineSymbols& symbols, int32_t code);

uint8_t OpacityToAlpha(int32_t percent) {
  // A value beyond 0-100 is a bad cell, not a wish for a wrapped alpha.
  return uint8_t(KwRound(std::clamp(percent, 0, 100) * 255.0 / 100.0));
}

// Appends the ring's points (the last repeating the first) as one bridged ring leaving
// from and returning to p0, every point forced.
static void AddBridgedRing(VltPaint& paint, const _FPOINT& p0, const _FPOINT* pts, int32_t m, int32_t leaveTag,
                           int32_t lastTag) {
  VltPolygonBuilder& pb = paint.PolygonBuilder();
  pb.pendingTag = leaveTag;
  paint.AddPolygonPoint(p0, 1);
  for (int32_t k = 0; k + 1 < m; ++k) {
    if (k == 0) pb.pendingTag = 1;
    paint.AddPolygonPoint(pts[k], 1);
  }
  pb.pendingTag = lastTag;
  paint.AddPolygonPoint(pts[m - 1], 1);
}

void VltPaint::DrawPolygonItem(int32_t id, int32_t depth, int32_t allDepths) {
  VltPolygonBuilder& pb = m_polBuilder;
  VltLayer* layer = m_drawLayer;
  if (!layer || (!allDepths && depth != pb.depth)) return;
  const int32_t n = layer->MaxPolId();
  const VltPol* pol = id >= 1 && id <= n ? layer->GetPol(id) : nullptr;
  if (!pol) return;
  pb.currentPolygon = id;
  pb.foundFlag = 1;
  const bool labelStep = m_currentStep == 321 || m_currentStep == 1321;
  if (!PolygonPassesFilter(*this, pb.db, id, labelStep)) return;
  if ((pol->Flags & (kFlagHidden | kFlagNeverDrawn)) || Outside(pol->Bounds, m_worldView)) return;
  pb.item = pol;
  pb.anchor = pol->Label;
  pb.itemBox = pol->Bounds;
  pb.labelStatus = 0;
  if (m_layersOnly && !(pol->Flags & (kFlagBlank | kFlagLayersOnly))) return;

  const bool labelPointSet = pol->Label.z != 0;
  bool centre = pb.labelFlag && !(pb.positionMode != 0 && labelPointSet);
  if (!centre && pb.positionMode > 1) {
    _FPOINT d;
    WorldToDevice(_FPOINT{pol->Label.x, pol->Label.y, 0}, d);
    if (!Inside(d, m_clipDevice)) centre = true;
  }
  AttrFieldSlots slots;
  std::copy(pb.labelTable.begin(), pb.labelTable.end(), std::begin(slots.v));
  auto scaleFlags = [&] { return GetItemScaleFlags(pb.db, slots, id, 0, 1); };
  bool fill = pb.fillFlag != 0;
  if (!fill && (centre || pb.positionMode != 0) && ScaleHides(scaleFlags())) return;
  const bool highlighted = (!pb.noMark && (pol->Flags & (kFlagSelected | kFlagMarked))) || (pol->Flags & kFlagMarked);

  // ---- the brush ----
  const PolBrush* brush = nullptr;
  const PolBrush* keyedBrush = nullptr;  // the render-key brush as drawn with
  bool fromKey = false;
  if (fill || centre) {
    if (pol->Flags & kFlagBlank) {
      brush = GetDefaultPolBrush(200);
    } else if (highlighted) {
      brush = GetDefaultPolBrush(pb.drawingSet == 0 ? 202 : 203);
    } else {
      const PolBrush* keyed =
          pb.renderKeyField >= 0 ? FindItemPolBrush(pb.db, pb.renderKeyField, id, pb.params) : nullptr;
      if (keyed) {
        // The brush is copied (pattern images and all) only when the colour or opacity
        // fields or the display filter may change it for this polygon; otherwise the
        // parameters' own is drawn with.
        const bool changed = pb.colourField >= 0 || pb.opacityField >= 0 || m_displayFilter;
        if (changed) {
          PolBrush::Copy(&m_polBrushCopy, keyed);
          PolBrush& copy = m_polBrushCopy;
          _DBFIELD_DATA ref;
          if (pb.colourField >= 0 && pb.db->GetValueRef(pb.colourField, id, ref, 10) && !ref.IsNull) {
            const uint32_t v = uint32_t(pb.db->GetInt(pb.colourField, id));
            copy.Color = ref.SrcField && ref.SrcField->CmykMode ? VltCmykToRgb(v) : (v & 0xFFFFFF);
          }
          if (pb.opacityField >= 0 && pb.db->GetValueRef(pb.opacityField, id, ref, 10) && !ref.IsNull) {
            copy.Alpha = OpacityToAlpha(pb.db->GetInt(pb.opacityField, id));
            if (copy.Alpha == 0) copy.Pattern = PolBrush::kHollow;
          }
          if (FilterColor(copy.Color)) {
            if (!centre) return;
            fill = false;
          } else if (FilterFillStyle(copy.Pattern)) {
            if (!centre) return;
            fill = false;
          }
        }
        fromKey = true;
        keyedBrush = changed ? &m_polBrushCopy : keyed;
        const PolBrush& b = *keyedBrush;
        if (fill && pb.symbolBrushes && b.ExBrush > 0 && (b.ExBrush & 0x70000000) &&
            LineSymbolIsCode(m_neighbours->LineSymbols(), b.ExBrush)) {
          if (!BoundaryArcsSound(*layer, *pol)) return;
          if (!Outside(pol->Bounds, m_worldView))
            m_neighbours->LineSymbols().DrawPolygon(
                *this, b.ExBrush, id, GetSymbolColor(uint32_t(b.ExBrush), b.Mode == 1 ? b.Color : COLORREF(-1)));
          if (!centre) return;
          fill = false;
        }
        brush = &b;
      }
    }
    if (!brush && !centre) return;
    if (!centre && (!brush || brush->Pattern == PolBrush::kHollow)) return;
    if (pb.stepCode == 301) {
      if (centre) {
        const int32_t f = scaleFlags();
        if (ScaleHides(f))
          centre = false;
        else if (!(f & 0x11) && brush && !IsInScaleRange(brush->Scale))
          return;
      }
      if (brush && !IsInScaleRange(brush->Scale)) brush = nullptr;
    } else {
      const int32_t f = scaleFlags();
      if (ScaleHides(f)) return;
      if (!(f & 0x11) && brush && !IsInScaleRange(brush->Scale)) return;
    }
    pb.brush = brush;
  }

  // ---- the buffer ----
  const _FPOINT* p0 = nullptr;
  KwPointArray& outline = m_polOutline;  // its storage stays from polygon to polygon
  bool holes = pb.holesFlag != 0;
  const int32_t children = pol->PCHCount;
  const bool holesFit = children >= 1 && children < m_settings.maxPolChildFill;
  auto loadOutline = [&]() -> bool {
    outline.RemoveAll();
    if (!layer->GetPolPoints(id, outline, false, false) || outline.GetSize() < 3) return false;
    ResetPolygonBuffer();
    const int32_t m = int32_t(outline.GetSize());
    for (int32_t k = 0; k + 1 < m; ++k) AddPolygonPoint(outline[k], 0);
    AddPolygonPoint(outline[0], 1);
    p0 = &outline[0];
    return true;
  };
  if (fill || centre) {
    if (!loadOutline()) return;
    if (!holes) {
      for (int32_t i = 0; i < children && !holes; ++i) {
        const PolBrush* cb =
            pb.renderKeyField >= 0 ? FindItemPolBrush(pb.db, pb.renderKeyField, pol->PCH[i], pb.params) : nullptr;
        if (!cb || cb->AlphaBitmap != 0 || (cb->Alpha > 0 && cb->Alpha < 255)) holes = true;
      }
    }
    if (holes && holesFit && !AddPolygonHoles(id, *p0)) return;
  }

  // Selection marks (drawn by their own step) and, in layers-only mode, vertex marks.
  if (m_dispMode && (m_dispMode->Block()[DispModeBlockAt::ItemOptionBits] & 1)) {
    const _FPOINT lp{pol->Label.x, pol->Label.y, 0};
    if ((pol->Flags & (kFlagSelected | kFlagMarked)) && Inside(lp, m_worldView)) {
      POINT d;
      WorldToDevicePt(lp, d);
      PolygonSelectionMarks().push_back(d);
    } else if (m_layersOnly && (pol->Flags & kFlagVertexMark) && Inside(lp, m_worldView)) {
      m_neighbours->Decorations().DrawVertexMark(*this, lp.x, lp.y, 1);
    }
  }

  if (fill && brush && m_dc) {
    if (brush->Mode == 0) {
      m_dc->SetBkMode(gfx::OPAQUE);
      const PolBrush* bg = GetDefaultPolBrush(200);
      m_dc->SetBkColor(bg ? bg->Color : 0xFFFFFF);
    } else {
      m_dc->SetBkMode(gfx::TRANSPARENT);
    }
  }

  // ---- the fill ----
  if (fill || centre) {
    const int32_t savedFill = pb.fillFlag, savedHoles = pb.holesFlag, savedLabel = pb.labelFlag;
    pb.fillFlag = fill ? 1 : 0;
    pb.holesFlag = holes ? 1 : 0;
    // The label point is only looked for where the label goes to the visible centre.
    pb.labelFlag = savedLabel && centre ? 1 : 0;
    int32_t drawn = 0;
    if (holes && holesFit && brush && brush->Pattern == PolBrush::kAurora) {
      // The aurora band follows the outline alone; the buffer with the holes comes back
      // afterwards for whoever reads it.
      const std::vector<POINT> verts(m_polBuffer.vertices.begin(), m_polBuffer.vertices.begin() + m_polBuffer.count);
      const std::vector<uint8_t> tags(m_polBuffer.tags.begin(), m_polBuffer.tags.begin() + m_polBuffer.count);
      if (loadOutline()) {
        drawn = FlushPolygon();
        std::copy(verts.begin(), verts.end(), m_polBuffer.vertices.begin());
        std::copy(tags.begin(), tags.end(), m_polBuffer.tags.begin());
        m_polBuffer.count = int32_t(verts.size());
      }
    } else {
      if (!holesFit) pb.holesFlag = 0;
      drawn = FlushPolygon();
    }
    pb.fillFlag = savedFill;
    pb.holesFlag = savedHoles;
    pb.labelFlag = savedLabel;
    if (drawn && fill && fromKey && brush == keyedBrush && pb.params) {
      const uint32_t paramsId = const_cast<RenderParams*>(pb.params)->GetId();
      if (std::find(m_renderCountIds.begin(), m_renderCountIds.end(), paramsId) != m_renderCountIds.end())
        AddRenderCount(kKindPolygon, id, paramsId, keyedBrush->Range0, 1, layer->GetPolArea(id, true, 0));
    }
  }

  if (pb.labelFlag && centre && pb.labelPositions && size_t(id) < pb.labelPositions->size())
    (*pb.labelPositions)[size_t(id)] = _FPOINT{pb.labelPoint.x, pb.labelPoint.y, pb.labelStatus};

  // ---- the label ----
  const uint16_t step = m_currentStep;
  const bool labelStepNow = step == 321 || step == 1321 || step == 801 ||
                            (step == 9001 && (m_layerOrderCode == 321 || m_layerOrderCode == 1321));
  if (!pb.labelPassFlag || !labelStepNow) return;
  ++pb.labelCounter;
  int32_t labelMode = pb.positionMode > 1 ? 2 : 0;
  if (slots.v[AttrFieldSlots::kAlign] >= 0) {
    const int32_t a = pb.db->GetInt(slots.v[AttrFieldSlots::kAlign], id);
    if (a == 16) labelMode = 1;
    if (a == 20) labelMode = 2;
  }
  double pos[3] = {0, 0, 0};
  if (centre) {
    pos[0] = pb.labelPoint.x;
    pos[1] = pb.labelPoint.y;
    pos[2] = pb.labelStatus;
  } else if (pb.positionMode != 0 && labelPointSet) {
    _FPOINT d;
    WorldToDevice(_FPOINT{pol->Label.x, pol->Label.y, 0}, d);
    pos[0] = d.x;
    pos[1] = d.y;
    pos[2] = 1;
  } else if (pb.labelPositions && size_t(id) < pb.labelPositions->size()) {
    const _FPOINT& e = (*pb.labelPositions)[size_t(id)];
    pos[0] = e.x;
    pos[1] = e.y;
    pos[2] = e.z;
  }
  if (pos[2] <= 0) return;
  if (m_settings.textOverPrintMode && m_overPrintOn[size_t(kOverPrintText - 1)] &&
      !Inside(_FPOINT{pos[0], pos[1], 0}, m_clipDevice))
    return;
  if ((pb.pollMask & pb.labelCounter) == 1 && CheckCancel()) return;
  double area = 0, perimeter = 0;
  const bool haveArea = pb.showArea && (area = layer->GetPolArea(id, true, 0), true);
  const bool havePerimeter = pb.showPerimeter && layer->GetPolPerimeter(id, perimeter);
  if (CheckCancel()) return;
  if (ScaleHides(scaleFlags())) return;
  if (labelMode == 0 && pb.unionLabels && pb.unionMap) {
    int32_t pilot = 0;
    const int32_t u = layer->FindUnionOfMember(kKindPolygon, id, &pilot);
    if (u > 0) {
      UnionLabelPos rec;
      rec.item = id;
      rec.flags = int32_t(pol->Flags);
      rec.pilot = pilot;
      rec.value1 = haveArea ? area : 0;
      rec.value2 = havePerimeter ? perimeter : 0;
      rec.x = pos[0];
      rec.y = pos[1];
      rec.z = pos[2];
      (*pb.unionMap)[u].push_back(rec);
      return;
    }
  }
  if (m_dc) m_dc->SetBkMode(gfx::TRANSPARENT);
  LabelPolygon(*this, id, pos, haveArea ? &area : nullptr, havePerimeter ? &perimeter : nullptr, pol->Flags, labelMode);
}

static bool LineSymbolIsCode(VltPaintLineSymbols& symbols, int32_t code) {
  return symbols.Available() && symbols.IsCode(code);
}

bool VltPaint::AddPolygonHoles(int32_t id, const _FPOINT& p0In) {
  VltLayer* layer = m_drawLayer;
  const VltPol* pol = layer->GetPol(id);
  const _FPOINT p0 = p0In;
  std::vector<int32_t> rest(pol->PCH, pol->PCH + pol->PCHCount);
  const bool fast = m_settings.fastChildProc && !m_printing;
  KwPointArray pts;
  for (int32_t i = int32_t(rest.size()) - 1; i >= 0; --i) {
    const VltPol* child = layer->GetPol(rest[size_t(i)], true);
    if (!child || !(child->PBACount == 1 || fast)) continue;
    const int32_t childId = rest[size_t(i)];
    rest.erase(rest.begin() + i);
    pts.RemoveAll();
    if (!layer->GetPolPoints(childId, pts, false, false) || pts.GetSize() < 2) continue;
    AddBridgedRing(*this, p0, pts.GetData(), int32_t(pts.GetSize()), 2, 2);
    m_polBuilder.pendingTag = 1;
    AddPolygonPoint(p0, 1);
  }
  if (!rest.empty()) {
    const int32_t n = layer->MaxPolId();
    std::map<int32_t, int32_t> counts;
    for (int32_t c : rest) {
      const VltPol* child = c >= 1 && c <= n ? layer->GetPol(c, true) : nullptr;
      if (!child || (child->State != 1 && child->State != 2)) continue;
      for (int32_t k = 0; k < child->PBACount; ++k) {
        const int32_t a = std::abs(child->PBA[k]);
        if (layer->GetArc(a)) ++counts[a];
      }
    }
    bool first = true;
    std::vector<int32_t> ring;
    std::vector<_FPOINT> ringPts;
    while (!counts.empty()) {
      if (!layer->TraceArcRing(counts, ring)) break;
      bool took = false;
      for (int32_t a : ring) took |= counts.erase(std::abs(a)) > 0;
      if (!took) break;
      ringPts.clear();
      if (!layer->ArcIdsToPoints(ring, ringPts) || ringPts.size() < 2) continue;
      AddBridgedRing(*this, p0, ringPts.data(), int32_t(ringPts.size()), first ? 2 : 1, 0);
      first = false;
      if (CheckCancel()) return false;
    }
    m_polBuilder.pendingTag = 1;
    AddPolygonPoint(p0, 1);
  }
  m_polBuilder.pendingTag = 1;
  AddPolygonPoint(p0, 1);
  return true;
}
