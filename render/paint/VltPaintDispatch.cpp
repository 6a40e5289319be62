// The draw-step dispatcher: one step code of the draw order becomes drawing. Background
// steps go to the neighbour that draws them; item steps run once per visible layer (other
// layers last to first, then the current layer on top) and go to the item painters with
// the display mode's switches for that layer. The per-layer mode draws each layer whole in
// its own item order instead.
#include <cctype>
#include <string>

#include "graphics/style/StyleRecords.h"
#include "model/layer/VltLayer.h"
#include "render/label/VltTextPainter.h"
#include "render/paint/VltPaint.h"
#include "render/paint/VltPaintWideArea.h"

namespace {

constexpr int kGroupArcs = 0, kGroupNodes = 4, kGroupPoints = 8, kGroupPolygons = 12, kGroupFrame = 16;

bool IsLayerCode(int32_t code) { return code >= 1000 && code <= 1999; }

}  // namespace

int32_t VltPaint::BuildLayerDrawList(VltPaintProject* project, std::vector<VltPaintLayerEntry>& list,
                                     const std::map<uint32_t, int32_t>& overrides) {
  list.clear();
  VltDispModeProject* tree = project ? project->GetLayerTree() : nullptr;
  if (!tree) return 0;
  const int32_t n = tree->GetLayerCount();
  for (int32_t i = 0; i < n; ++i) {
    VltPaintLayerEntry e;
    e.layer = tree->GetLayerBy(i);
    if (e.layer) {
      auto it = overrides.find(e.layer->GetId());
      if (it != overrides.end() && it->second >= 0)
        e.value = it->second;
      else
        e.value = e.layer->GetStatus() != 0 ? -1 : 0;
    }
    list.push_back(e);
  }
  return int32_t(list.size());
}

// Background steps shared by both modes; false when the code is not one of them.
static bool DrawBackgroundStep(VltPaint& paint, VltDispMode* mode, uint16_t code, bool layerMode) {
  const bool lo = paint.IsLayersOnly() != 0;
  const VltPaintNeighbours& n = paint.Neighbours();
  auto sw = [&](int at) { return mode && mode->Block()[at] != 0; };
  switch (code) {
    case 2:
      if (!lo && (sw(DispModeBlockAt::Grid) || sw(DispModeBlockAt::GridParams2))) paint.DrawGrid();
      return true;
    case 21:
    case 22:
      if (!lo && sw(DispModeBlockAt::Wai)) n.Surfaces().DrawWaiLayers(paint, code - 21);
      return true;
    case 31:
      if (!lo) paint.DrawHMeshes();
      return true;
    case 32:
    case 33:
    case 34:
      if (!lo) paint.DrawTins();
      return true;
    case 41:
      if (!lo) n.Tiles().DrawWebMapLayers(paint);
      return true;
    case 42:
      if (!lo) {
        n.Tiles().DrawCJTiles(paint);
        n.Tiles().DrawCJTiles2(paint);
      }
      return true;
    case 43:
      if (!lo) n.Tiles().DrawWMTSLayers(paint);
      return true;
    case 44:
      return true;
    case 45:
      if (!lo) n.Tiles().DrawPaintImages(paint);
      return true;
    case 61:
      if (layerMode) return true;
      if (!lo && n.Surfaces().LasDisplayFlag(paint) == 1) paint.DrawLasPointClouds();
      paint.DrawPointClouds();
      return true;
    case 601:
      if (!lo) n.Decorations().DrawRangePolygon(paint);
      return true;
    case 602:
      paint.DrawFlagMarks();
      n.Decorations().DrawNumberedMarks(paint);
      return true;
    case 603:
      if (!lo) n.Decorations().DrawRangeLine(paint);
      return true;
    case 604:
      if (!lo) n.Decorations().DrawRangePolygons(paint);
      return true;
    case 901:
    case 902:
    case 903:
    case 904:
      if (!lo && sw(DispModeBlockAt::BkPicture)) n.Layout().DrawPictures(paint, code - 901);
      return true;
    case 8001:
      n.Decorations().DrawUserShapes(paint);
      return true;
    case 8101:
      paint.DrawScaleBar(paint.Settings().scaleBarMode);
      return true;
    case 8102:
      paint.DrawLayerOverlay();
      return true;
    case 8103:
      paint.DrawQRMap();
      return true;
    case 8201:
      n.Decorations().DrawEShapes(paint);
      return true;
    default:
      return false;
  }
}

// The wide-area vector steps (801-899) of both modes.
static void DrawWideAreaStep(VltPaint& paint, VltDispMode* mode, bool layerMode, VltPaintCells* cells) {
  if (paint.IsLayersOnly() || !mode || !mode->Block()[DispModeBlockAt::WaLine]) return;
  // Vector tiles of a web-tile background come first; the neighbour decides whether its
  // background asks for them.
  paint.Neighbours().Tiles().DrawVectorTiles(paint);
  VltPaintWideArea* set = paint.Neighbours().WideArea().WideAreaSet(paint);
  if (set && set->GetLayerOrderFlag())
    paint.DrawWideAreaVectorsSingle(cells);
  else
    paint.DrawWideAreaVectors(cells);
  if (layerMode && mode->Block()[DispModeBlockAt::ChukiAlign] && paint.GetDC())
    paint.TextPainter().FlushDeferredLabels(*paint.GetDC(), 0);
}

void VltPaint::BindLineSymbols() {
  if (m_neighbours->LineSymbols().Available()) m_neighbours->LineSymbols().BeginPaint(*this);
}

void VltPaint::FlushQueuedLabels() {
  if (!m_dc) return;
  SyncPreviewDC();
  m_textPainter->gdip = m_gdip;
  SetupOverPrint(m_currentLayer, kOverPrintText, 0);
  m_textPainter->FlushDeferredLabels(*m_dc, 1);
  EndOverPrint(0);
}

// The layer passes of an item step: the list from its last entry to its first (skipping the
// current layer and hidden entries), then the current layer. `body` gets the layer, its
// switch set, the drawing set and its polygon cell index; it runs only for passes that pass
// the scale and "NoPrint" tests. Ends at a requested break.
void VltPaint::RunLayerPasses(std::vector<VltPaintLayerEntry>& list, uint16_t code, bool filterCodes,
                              const std::function<void(VltLayer*, const uint8_t*, int32_t, size_t)>& body) {
  VltLayer* current = m_project ? m_project->GetCurrentLayer() : nullptr;
  for (size_t pass = 0; pass <= list.size(); ++pass) {
    const bool currentPass = pass == list.size();
    VltLayer* layer = nullptr;
    size_t cell = 0;
    if (currentPass) {
      layer = current;
    } else {
      const size_t i = list.size() - 1 - pass;
      if (!list[i].layer || list[i].value == 0 || list[i].layer == current) continue;
      layer = list[i].layer;
      cell = i + 1;
    }
    if (!layer) continue;
    if (filterCodes && IsLayerCode(code) != currentPass) continue;
    m_drawLayer = layer;
    m_currentLayerId = int32_t(layer->GetId());
    if (CheckCancel()) return;
    const uint8_t* flags = m_dispMode ? m_dispMode->Block().FlagSet(currentPass ? DispModeBlockAt::Foreground
                                                                                : DispModeBlockAt::Background)
                                      : nullptr;
    static const uint8_t kNoFlags[DispModeBlock::kFlagSetSize] = {};
    if (!flags) flags = kNoFlags;
    m_scaleRangeControl = flags[DispFlagAt::ScaleCtrl];
    m_layerScale = layer->GetScaleDenominator();
    if (m_scaleRangeControl) {
      const bool test = !currentPass || (layer->GetScaleDispControl().Ctrl & 3) == 3;
      if (test && !layer->IsVisibleAtScale(m_scale)) continue;
    }
    if ((m_printing || m_printOutput) && layer->GetKeyInt(u"NoPrint", 0) > 0) continue;
    BindLineSymbols();
    SetCurrentLayer(layer);
    body(layer, flags, currentPass ? 0 : 1, cell);
  }
}

// One item handler. `layerMode`: the per-layer mode, which tests no switches and no
// layers-only mode before the call and wraps 211 and 411 in no overprint scope.
void VltPaint::DispatchItemCode(VltLayer* layer, const uint8_t* flags, int32_t set, int32_t code,
                                VltPaintCells* polygonCells, size_t cell, bool layerMode, bool currentPass) {
  const bool lo = m_layersOnly && !layerMode;
  auto on = [&](std::initializer_list<int> at) {
    if (layerMode) return true;
    for (int a : at)
      if (flags[a]) return true;
    return false;
  };
  auto scoped = [&](int32_t kind, const std::function<void()>& draw) {
    if (kind) SetupOverPrint(layer, kind, 0);
    draw();
    if (kind) EndOverPrint(0);
  };
  std::vector<_FPOINT>** slot = polygonCells ? polygonCells->At(cell) : nullptr;
  const VltPaintNeighbours& n = *m_neighbours;
  switch (code) {
    case 1:
      if (!lo) n.Decorations().DrawLayerFrame(*this, flags + kGroupFrame, set);
      break;
    case 101:
      if (on({DispFlagAt::ArcLine, DispFlagAt::ArcVertex, DispFlagAt::ArcArrow}))
        scoped(kOverPrintArc, [&] { DrawArcs(flags + kGroupArcs, set, code); });
      break;
    case 111:
      if (on({DispFlagAt::ArcAttrib})) DrawArcs(flags + kGroupArcs, set, code);
      break;
    case 113:
      DrawArcCharts(flags + kGroupArcs, set);
      break;
    case 121:
      if (on({DispFlagAt::ArcAttrib})) scoped(kOverPrintText, [&] { DrawArcs(flags + kGroupArcs, set, code); });
      break;
    case 201:
      if (on({DispFlagAt::TNode, DispFlagAt::JNode}))
        scoped(kOverPrintSymbol, [&] { DrawNodes(flags + kGroupNodes, set, code); });
      break;
    case 211:
      if (on({DispFlagAt::NodeAttrib}))
        scoped(layerMode ? 0 : kOverPrintSymbol, [&] { DrawNodes(flags + kGroupNodes, set, code); });
      break;
    case 213:
      DrawNodeCharts(flags + kGroupNodes, set);
      break;
    case 221:
      if (on({DispFlagAt::NodeAttrib})) scoped(kOverPrintText, [&] { DrawNodes(flags + kGroupNodes, set, code); });
      break;
    case 301:
    case 302:
    case 303:
    case 304: {
      if (layer->PolFillLevel == code - 301 && layer->HasPols())
        scoped(kOverPrintPolygon, [&] { DrawPolygons(flags + kGroupPolygons, set, code, slot); });
      break;
    }
    case 312:
      n.Layout().DrawPolygonLabelPoints(*this, set);
      break;
    case 313:
      n.Layout().DrawItemCharts(*this, flags + kGroupPolygons, set);
      break;
    case 321:
      scoped(kOverPrintText, [&] { DrawPolygons(flags + kGroupPolygons, set, code, slot); });
      break;
    case 401:
      if (on({DispFlagAt::Pnt})) scoped(kOverPrintSymbol, [&] { DrawPoints(flags + kGroupPoints, set, code); });
      break;
    case 411:
      if (on({DispFlagAt::PntAttrib}))
        scoped(layerMode ? 0 : kOverPrintSymbol, [&] { DrawPoints(flags + kGroupPoints, set, code); });
      break;
    case 413:
      DrawPointCharts(flags + kGroupPoints, set);
      break;
    case 421:
      if (on({DispFlagAt::PntAttrib})) scoped(kOverPrintText, [&] { DrawPoints(flags + kGroupPoints, set, code); });
      break;
    case 511:
    case 512:
      if (!lo) n.Tiles().DrawKeyLinkedLayer(*this, flags + kGroupFrame, set, code);
      break;
    case 523:
    case 1523:
      if (!lo && (code == 523 || layerMode)) n.Surfaces().DrawMeshCells(*this, flags + kGroupFrame, set, code);
      break;
    case 701:
    case 702:
    case 703:
    case 704:
      n.Decorations().DrawVertexMarks(*this, code - 701);
      break;
    case 991:
    case 992:
    case 1991:
      if (!currentPass || (layerMode && code != 1991) || (!layerMode && code == 1991)) break;
      if (!m_dispMode || !m_dispMode->Block()[DispModeBlockAt::HideBpos])
        n.Decorations().DrawControlPoints(*this, layerMode ? code : code + 1000);
      if (m_dispMode && m_dispMode->Block()[DispModeBlockAt::HMeshText]) n.Surfaces().DrawHMeshText(*this);
      break;
    default:
      break;  // 311 and codes without a handler draw nothing
  }
}

void VltPaint::DrawStep(std::vector<VltPaintLayerEntry>& list, VltPaintCells* polygonCells,
                        VltPaintCells* wideAreaCells) {
  VltLayer* current = m_project ? m_project->GetCurrentLayer() : nullptr;
  SetCurrentLayer(current);
  if (!SyncPreviewDC() && !m_layersOnly) ClipToView(0);
  const uint16_t code = m_currentStep;
  if (DrawBackgroundStep(*this, m_dispMode, code, false)) {
    SetCurrentLayer(current);
    return;
  }
  if (code >= 801 && code <= 899) {
    DrawWideAreaStep(*this, m_dispMode, false, wideAreaCells);
    return;
  }
  if (code == 9999) {
    if (CheckCancel() || !m_dispMode || !m_dispMode->Block()[DispModeBlockAt::ChukiAlign]) return;
    FlushQueuedLabels();
    return;
  }
  RunLayerPasses(list, code, true, [&](VltLayer* layer, const uint8_t* flags, int32_t set, size_t cell) {
    const int32_t handler = IsLayerCode(code) ? code - 1000 : code;
    DispatchItemCode(layer, flags, set, handler, polygonCells, cell, false, set == 0);
  });
}

DrawOrderCodes VltPaint::BuildLayerDrawOrder(KwStringView key) {
  DrawOrderCodes order;
  if (key.empty()) return order;
  order.push_back({0, 0, 511});
  order.push_back({0, 0, 512});
  std::u16string word;
  auto flush = [&] {
    const KwString w = KwAsciiLower(word);
    word.clear();
    static const uint16_t arc[] = {101, 111, 113, 121}, node[] = {201, 211, 213, 221},
                          pol[] = {301, 302, 303, 304, 311, 312, 313, 321}, pnt[] = {401, 411, 413, 421};
    const uint16_t* b = nullptr;
    size_t n = 0;
    if (w == u"arc") b = arc, n = 4;
    if (w == u"node") b = node, n = 4;
    if (w == u"pol") b = pol, n = 8;
    if (w == u"pnt") b = pnt, n = 4;
    for (size_t i = 0; i < n; ++i) order.push_back({0, 0, b[i]});
  };
  for (char16_t c : key) {
    if (c == u' ' || c == u',' || c == u':' || c == u';' || c == u'\t')
      flush();
    else
      word.push_back(c);
  }
  flush();
  return order;
}

void VltPaint::DrawLayerSteps(std::vector<VltPaintLayerEntry>& list, VltPaintCells* polygonCells,
                              VltPaintCells* wideAreaCells) {
  if (!SyncPreviewDC()) ClipToView(0);
  const uint16_t code = m_currentStep;
  if (DrawBackgroundStep(*this, m_dispMode, code, true)) return;
  if (code >= 801 && code <= 899) {
    DrawWideAreaStep(*this, m_dispMode, true, wideAreaCells);
    return;
  }
  if (code != 9001) return;
  const bool align = m_dispMode && m_dispMode->Block()[DispModeBlockAt::ChukiAlign];
  RunLayerPasses(list, code, false, [&](VltLayer* layer, const uint8_t* flags, int32_t set, size_t cell) {
    DrawOrderCodes order = BuildLayerDrawOrder(layer->GetKey(u"@DrawOrder"));
    if (order.empty()) order = m_drawOrder;
    for (const _VltPaintDrawOrder& e : order) {
      m_layerOrderCode = e.code;
      if (e.skip) continue;
      DispatchItemCode(layer, flags, set, e.code, polygonCells, cell, true, set == 0);
    }
    if (align && m_dc) {
      m_textPainter->FlushDeferredLabels(*m_dc, 0);
      m_textPainter->ResetLabels();
    }
  });
}
