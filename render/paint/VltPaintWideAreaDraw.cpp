// Wide-area vector drawing: the slots of the project's wide-area set are loaded where they
// cover the view and drawn like background layers, either spread over three steps (899
// fills, 821 items, 801 labels) or each layer whole at step 821.
#include "model/layer/VltLayer.h"
#include "render/paint/VltPaint.h"
#include "render/paint/VltPaintWideArea.h"

namespace {

constexpr int kGroupArcs = 0, kGroupNodes = 4, kGroupPoints = 8, kGroupPolygons = 12;
constexpr int kNodeDisp = 0, kArcDisp = 1, kPolDisp = 2, kPntDisp = 3;

bool Disjoint(const _FRECT& a, const _FRECT& b) {
  return a.maxx < b.minx || a.minx > b.maxx || a.maxy < b.miny || a.miny > b.maxy;
}

// Whether an entry has anything to draw at the step (f: the Background switches).
bool EntryDrawsAt(const VltPaintWideEntry& e, const uint8_t* f, uint16_t code, bool single) {
  auto sh = [&](int kind, int i) { return e.disp[size_t(kind)].LDShape[size_t(i)] != 0; };
  auto la3 = [&](int kind) { return e.disp[size_t(kind)].LDAttrib[3] != 0; };
  const bool labels = (e.arcs > 0 && f[DispFlagAt::ArcAttrib]) || (e.nodes > 0 && f[DispFlagAt::NodeAttrib]) ||
                      (e.points > 0 && f[DispFlagAt::PntAttrib]) || (e.polygons > 0 && f[DispFlagAt::PolAttrib]);
  const bool items =
      (e.arcs > 0 && ((f[DispFlagAt::ArcLine] && sh(kArcDisp, 0)) || (f[DispFlagAt::ArcVertex] && sh(kArcDisp, 1)) ||
                      (f[DispFlagAt::ArcArrow] && sh(kArcDisp, 2)) || (f[DispFlagAt::ArcLine] && sh(kArcDisp, 3)))) ||
      (e.nodes > 0 && ((f[DispFlagAt::TNode] && (sh(kNodeDisp, 0) || sh(kNodeDisp, 2) || la3(kNodeDisp))) ||
                       (f[DispFlagAt::JNode] && (sh(kNodeDisp, 1) || sh(kNodeDisp, 2) || la3(kNodeDisp))))) ||
      (e.points > 0 && f[DispFlagAt::Pnt] && (sh(kPntDisp, 0) || sh(kPntDisp, 1) || la3(kPntDisp)));
  const bool fills = e.polygons > 0 && f[DispFlagAt::PolFill];
  if (single) return labels || items || fills;
  if (code == 801) return labels;
  if (code == 821) return items;
  if (code == 899) return fills;
  return false;
}

}  // namespace

void VltPaint::DrawWideAreaVectors(VltPaintCells* cells) { DrawWideArea(cells, false); }
void VltPaint::DrawWideAreaVectorsSingle(VltPaintCells* cells) { DrawWideArea(cells, true); }

void VltPaint::DrawWideArea(VltPaintCells* cells, bool single) {
  const uint16_t code = m_currentStep;
  if (single ? code != 821 : (code < 801 || code > 899)) return;
  if (m_layersOnly || !m_dispMode || !m_dispMode->Block()[DispModeBlockAt::WaLine]) return;
  VltPaintWideArea* set = m_neighbours->WideArea().WideAreaSet(*this);
  if (!set) return;
  BindLineSymbols();
  const uint8_t* f = m_dispMode->Block().FlagSet(DispModeBlockAt::Background);
  m_scaleRangeControl = f[DispFlagAt::ScaleCtrl];
  const _FRECT test = m_grownWorldView;
  VltDispModeProject* tree = m_project ? m_project->GetLayerTree() : nullptr;
  std::vector<int32_t> labelCodes = {121, 221, 421, 321};
  std::vector<int32_t> itemCodes = {111, 211, 411, 101, 201, 401, 113, 213, 413, 313};
  SortCodesByDrawOrder(labelCodes);
  SortCodesByDrawOrder(itemCodes);
  VltLayer* const before = m_drawLayer;
  size_t number = 0;
  bool stop = false;
  for (VltPaintWideSlot* slot : set->CollectVisibleSlots()) {
    if (stop || CheckCancel()) break;
    if (!slot || slot->GetEntryCount() <= 0) continue;
    m_wideAreaTitle = slot->title;
    m_wideAreaSlave = 0;
    VltLayer* slave = slot->layerSlave && tree ? tree->FindLayer(slot->title) : nullptr;
    if (slave) {
      bool visible = slave->GetStatus() != 0;
      if (!single) {
        auto it = m_visibilityOverrides.find(slave->GetId());
        if (it != m_visibilityOverrides.end()) visible = it->second != 0;
      }
      if (!visible) continue;
      if ((m_printing || m_printOutput) && slave->GetKeyInt(u"NoPrint", 0) > 0) continue;
      m_wideAreaSlave = slot->layerSlave;
      if (m_scaleRangeControl) {
        const bool layerRange = !slot->scale.Ctrl || (slot->layerSlave & 2);
        if (!IsInScaleRange(layerRange ? slave->GetScaleDispControl() : slot->scale)) continue;
      }
    } else {
      if (m_scaleRangeControl && !IsInScaleRange(slot->scale)) continue;
      if (!slot->status) continue;
    }
    for (int32_t i = slot->GetEntryCount() - 1; i >= 0; --i) {
      if (CheckCancel()) {
        stop = true;
        break;
      }
      const size_t cellIndex = number++;
      const VltPaintWideEntry* e = slot->GetEntry(i);
      if (!e || !e->kind) continue;
      if (m_scaleRangeControl && !(m_wideAreaSlave & 2) && !slot->IsLayerVisibleAtScale(i, m_scale)) continue;
      if (Disjoint(e->extent, test)) continue;
      if (!EntryDrawsAt(*e, f, code, single)) continue;
      std::vector<_FPOINT>** cell = cells ? cells->At(cellIndex) : nullptr;
      for (const std::shared_ptr<VltLayer>& held : slot->LoadParts(i, m_worldView)) {
        VltLayer* const part = held.get();
        if (!part) continue;
        if ((m_printing || m_printOutput) && part->GetKeyInt(u"NoPrint", 0) > 0) continue;
        SetCurrentLayer(part);
        m_layerScale = part->GetScaleDenominator();
        if (slave) {
          part->NoTextAlign = slave->NoTextAlign;
          part->TextInScreen = slave->TextInScreen;
          if (!single && slave->GetKeyInt(u"広域ベクタ縮尺対象", 0) > 0) {
            part->SetScaleDenominator(slave->GetScaleDenominator());
            m_layerScale = part->GetScaleDenominator();
          }
        } else {
          part->NoTextAlign = (slot->noTextAlign || part->NoTextAlign) ? 1 : 0;
          part->TextInScreen = (slot->textInScreen || part->TextInScreen) ? 1 : 0;
        }
        BindLineSymbols();
        auto emptied = [&] {
          if (cell) {
            delete *cell;
            *cell = nullptr;
          }
          return cell;
        };
        if (single) {
          for (const _VltPaintDrawOrder& o : m_drawOrder) {
            if (o.skip) continue;
            m_layerOrderCode = o.code;
            switch (o.code) {
              case 301:
              case 302:
              case 303:
              case 304:
                if (part->PolFillLevel != o.code - 301 || !part->HasPols()) break;
                SetupOverPrint(part, kOverPrintPolygon, 0);
                DrawPolygons(f + kGroupPolygons, 1, o.code, emptied());
                EndOverPrint(0);
                break;
              case 321:
                SetupOverPrint(part, kOverPrintText, 0);
                DrawPolygons(f + kGroupPolygons, 1, o.code, emptied());
                EndOverPrint(0);
                break;
              default:
                DrawWideAreaItem(part, f, o.code, true);
                break;
            }
          }
        } else if (code == 801) {
          SetupOverPrint(part, kOverPrintText, 0);
          for (int32_t c : labelCodes) {
            if (c == 321)
              DrawPolygons(f + kGroupPolygons, 1, c, cell);
            else
              DrawWideAreaItem(part, f, c, false);
          }
          EndOverPrint(0);
        } else if (code == 821) {
          for (int32_t c : itemCodes) DrawWideAreaItem(part, f, c, false);
        } else if (code == 899) {
          SetupOverPrint(part, kOverPrintPolygon, 0);
          DrawPolygons(f + kGroupPolygons, 1, 301, emptied());
          EndOverPrint(0);
        }
      }
      if (before) SetCurrentLayer(before);
    }
  }
}

// One arc, node or point code of a wide-area part (scopes: `single` as the single-pass
// table, else the separate-steps one, whose label codes sit in the caller's text scope).
void VltPaint::DrawWideAreaItem(VltLayer* part, const uint8_t* f, int32_t code, bool single) {
  auto scoped = [&](int32_t kind, auto draw) {
    if (kind) SetupOverPrint(part, kind, 0);
    draw();
    if (kind) EndOverPrint(0);
  };
  const int32_t text = single ? kOverPrintText : 0;
  switch (code) {
    case 101:
      scoped(kOverPrintArc, [&] { DrawArcs(f + kGroupArcs, 1, code); });
      break;
    case 111:
      DrawArcs(f + kGroupArcs, 1, code);
      break;
    // The item charts, in both modes.
    case 113:
      DrawArcCharts(f + kGroupArcs, 1);
      break;
    case 213:
      DrawNodeCharts(f + kGroupNodes, 1);
      break;
    case 413:
      DrawPointCharts(f + kGroupPoints, 1);
      break;
    case 121:
      scoped(text, [&] { DrawArcs(f + kGroupArcs, 1, code); });
      break;
    case 201:
    case 211:
      scoped(kOverPrintSymbol, [&] { DrawNodes(f + kGroupNodes, 1, code); });
      break;
    case 221:
      scoped(text, [&] { DrawNodes(f + kGroupNodes, 1, code); });
      break;
    case 401:
    case 411:
      scoped(kOverPrintSymbol, [&] { DrawPoints(f + kGroupPoints, 1, code); });
      break;
    case 421:
      scoped(text, [&] { DrawPoints(f + kGroupPoints, 1, code); });
      break;
    case 313:
      m_neighbours->Layout().DrawItemCharts(*this, f + kGroupPolygons, 1);
      break;
    default:
      break;
  }
}
