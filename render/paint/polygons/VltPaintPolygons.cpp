// The polygon drawing pass of one layer: the fill pass level by level down the polygon
// tree (children over their parents, holes cut only where a parent would show through),
// the flagged pass that shows selected, marked and blank polygons when the fill is off,
// and the label pass with its union labels. Drawing one polygon is its own file.
#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "model/db/VltDb.h"
#include "model/db/VltDbField.h"
#include "model/db/VltFieldType.h"
#include "model/layer/VltLayer.h"
#include "model/layer/VltLayerAttrDisplay.h"
#include "model/render/RenderParams.h"
#include "platform/gfx/DC.h"
#include "render/label/VltTextPainter.h"
#include "render/paint/VltPaint.h"
#include "render/paint/polygons/PolygonPass.h"
#include "render/paint/text/VltLabelText.h"

namespace {

constexpr int32_t kKindPolygon = 3;
constexpr uint32_t kFlagSelected = 0x1, kFlagHidden = 0x2, kFlagNeverDrawn = 0x8, kFlagMarked = 0x20000,
                   kFlagBlank = 0x10000000, kFlagLayersOnly = 0x20000000;

}  // namespace

bool IsSeeThroughBrush(const PolBrush* b) {
  return b && (b->Mode != 0 || b->Pattern == PolBrush::kHollow || b->Pattern == PolBrush::kSymbol ||
               (b->Alpha > 0 && b->Alpha < 255));
}

void FindPolPaintFields(VltDb* db, const std::vector<uint8_t>& flags, int32_t out[3]) {
  out[0] = out[1] = out[2] = -1;
  if (db) db->FindPolygonPaintFields(flags, out[0], out[1], out[2]);
}

int32_t SelectPolygonLabelFields(VltPaint& paint, VltLayer* layer, int32_t set, AttrFieldSlots& slots,
                                 std::vector<int32_t>& valueFields) {
  for (int32_t& v : slots.v) v = -1;
  slots.v[AttrFieldSlots::kNoteCount] = 0;
  slots.v[AttrFieldSlots::kNoteBCount] = 0;
  valueFields.assign(101, -1);
  if (!layer) return 0;
  const std::vector<uint8_t> switches = paint.SelectItemAttrSwitches(layer, kKindPolygon, set);
  const int32_t n = layer->SelectAttrFields(kKindPolygon, slots, valueFields.data(), 100, set,
                                            switches.empty() ? nullptr : switches.data(), paint.IsPrinting(), -1);
  return std::max(n, 0);
}

void VltPaint::DrawPolygons(const uint8_t* flags, int32_t set, int32_t step, std::vector<_FPOINT>** labelSlot) {
  VltLayer* layer = m_drawLayer;
  if (!layer || !flags) return;
  const int32_t n = layer->MaxPolId();
  if (n < 1) return;
  if (m_layersOnly && !layer->AnyPolFlagged(kFlagLayersOnly)) return;
  SetElmDispFlags(FindElmDispFlags(layer, kKindPolygon));
  const LayerDisp* disp = GetLayerDisp(layer, kKindPolygon, set);
  if (!disp || !IsInScaleRange(LayerDispScale(*disp))) return;
  if (step >= 302 && step <= 304) step = 301;

  const bool fillSwitch = flags[0] && disp->LDShape[0] && step == 301;
  const bool flagged = step == 301 && layer->AnyPolFlagged(kFlagSelected | kFlagMarked | kFlagBlank | kFlagLayersOnly);
  VltPolygonBuilder& pb = m_polBuilder;
  const int32_t noTextAlign = layer->GetKeyInt(u"@NoPolTextAlign", layer->NoTextAlign);
  const bool screenText = layer->TextInScreen && m_screenText;

  AttrFieldSlots slots;
  std::vector<int32_t> valueFields;
  const int32_t valueCount = SelectPolygonLabelFields(*this, layer, set, slots, valueFields);
  const int32_t showArea = disp->LDAttrib[0], showPerimeter = disp->LDAttrib[1], showId = disp->LDAttrib[7] ? 1 : 0;
  bool circles = false;
  for (int c = 0; c < AttrFieldSlots::kCircleCount; ++c) circles |= slots.v[AttrFieldSlots::kCircleFirst + c] >= 0;
  const bool labelsWanted =
      flags[3] && (showArea || showPerimeter || showId || valueCount > 0 || circles ||
                   slots.v[AttrFieldSlots::kNoteCount] > 0 || slots.v[AttrFieldSlots::kNoteBCount] > 0);
  const bool labelPass = labelsWanted && (step == 321 || step == 311);
  if (step == 301 && !fillSwitch && !flagged) return;
  if ((step == 321 || step == 311) && !labelPass) return;
  if (step != 301 && step != 321 && step != 311) return;

  pb.stepCode = step;
  pb.params = GetLayerRenderParams(layer, kKindPolygon);
  pb.db = layer->GetDb(kKindPolygon);
  std::copy(std::begin(slots.v), std::end(slots.v), pb.labelTable.begin());
  pb.valueFields = valueFields;
  pb.showArea = showArea;
  pb.showPerimeter = showPerimeter;
  pb.showId = showId;
  pb.drawingSet = set;
  pb.horizontal = disp->Horzontal;
  pb.noGdiplus = disp->NoGdiplus;
  pb.noMark = disp->NoMark;
  pb.symbolBrushes = disp->LDAttrib[3];
  pb.noTextAlign = noTextAlign;
  pb.allDepths = flagged ? 1 : 0;
  pb.positionMode = layer->GetKeyInt(u"@PolAttrCPos", disp->LDAttrib[4]);
  if (screenText) m_textPainter->SetFrameRect(m_screenTextRect);
  // Whatever way the call ends from here on, the frame goes with it and no label font
  // stays selected.
  struct EndOfCall {
    VltPaint& paint;
    bool labelFont = false;
    ~EndOfCall() {
      if (paint.m_dc && labelFont) paint.m_dc->SelectObject(gfx::Stock::SystemFont());
      paint.m_textPainter->ClearFrameRect();
    }
  } endOfCall{*this};
  pb.labelPositions = nullptr;
  if (fillSwitch && labelsWanted && labelSlot) {
    if (!*labelSlot) {
      try {
        *labelSlot = new std::vector<_FPOINT>(size_t(n) + 1);
      } catch (const std::bad_alloc&) {
        *labelSlot = nullptr;  // the fill runs without storing label positions
      }
    } else if ((*labelSlot)->size() < size_t(n) + 1) {
      (*labelSlot)->resize(size_t(n) + 1);
    }
    pb.labelPositions = *labelSlot;
  }

  // Holes are cut only where some polygon can show through what is painted over it.
  pb.holesFlag = labelsWanted || flagged || m_layersOnly;
  if (!pb.holesFlag) {
    const PolBrush* highlight = GetDefaultPolBrush(set == 0 ? 202 : 203);
    const bool seeThroughHighlight = IsSeeThroughBrush(highlight);
    for (int32_t id = 1; id <= n && !pb.holesFlag; ++id) {
      const VltPol* pol = layer->GetPol(id);
      if (!pol) continue;
      if ((pol->Flags & (kFlagHidden | kFlagNeverDrawn | kFlagBlank)) ||
          ((pol->Flags & kFlagSelected) && seeThroughHighlight))
        pb.holesFlag = 1;
    }
  }
  if (!pb.holesFlag && pb.params) {
    RenderParams* params = const_cast<RenderParams*>(pb.params);
    for (int i = 0; i < params->GetPolBrushCount() && !pb.holesFlag; ++i)
      if (IsSeeThroughBrush(params->GetPolBrush(i, 0, nullptr))) pb.holesFlag = 1;
  }
  SyncPreviewDC();
  std::vector<uint8_t> keyFlags;
  GetRenderKeyFlags(layer, kKindPolygon, keyFlags);
  int32_t fields[3];
  FindPolPaintFields(pb.db, keyFlags, fields);
  pb.renderKeyField = fields[0];
  pb.colourField = fields[1];
  pb.opacityField = fields[2];
  if (m_dc) {
    m_dc->SelectObject(gfx::Stock::NullPen());
    m_dc->SetBkMode(gfx::TRANSPARENT);
  }
  if (CheckCancel()) return;
  pb.fillFlag = 1;
  pb.labelFlag = labelsWanted ? 1 : 0;
  pb.labelCounter = 0;
  pb.pollMask = 1023;
  pb.sizeFix = disp->SizeFix;
  pb.fixedAngle = disp->LDAttrib[5];

  auto depthPasses = [&] {
    for (pb.depth = 1;; ++pb.depth) {
      pb.foundFlag = 0;
      DrawPolygonTree(0, 0);
      if (CheckCancel()) return false;
      if (!pb.foundFlag) return true;
    }
  };

  if (step == 301) {
    if (fillSwitch) {
      depthPasses();
    } else if (flagged) {
      pb.labelFlag = 0;
      pb.pollMask = 127;
      for (int32_t id = 1; id <= n; ++id) {
        if ((id & 1023) == 1 && CheckCancel()) break;
        const VltPol* pol = layer->GetPol(id);
        if (pol && (pol->Flags & (kFlagSelected | kFlagMarked | kFlagBlank))) DrawPolygonItem(id, 0, 1);
      }
    }
    return;
  }

  // The label pass.
  LOGFONTW font = disp->Font;
  if (font.lfPitchAndFamily > 2) font.lfPitchAndFamily = 2;
  if (!IsLabelSizeDrawable(slots, pb.sizeFix, font)) return;
  SyncPreviewDC();
  pb.holesFlag = 1;
  pb.fillFlag = 0;
  pb.labelFlag = 1;
  pb.labelPassFlag = 1;
  pb.labelFont = font;
  if (m_dc) {
    m_dc->SelectObject(gfx::Font(font));
    endOfCall.labelFont = true;
    m_dc->SetTextColor(disp->FontColor);
    m_dc->SetTextAlign(0);
    m_dc->SetBkMode(gfx::TRANSPARENT);
  }
  pb.labelCounter = 0;
  pb.pollMask = 127;
  std::map<int32_t, std::vector<UnionLabelPos>> unions;
  pb.unionLabels =
      disp->LDAttrib[6] && m_dispMode && m_dispMode->Block()[DispModeBlockAt::Union] && layer->HasUnions(kKindPolygon);
  pb.unionMap = &unions;
  if (depthPasses()) LabelPolygonUnions(*this, unions);
  pb.unionMap = nullptr;
}

void VltPaint::DrawPolygonTree(int32_t id, int32_t d) {
  VltLayer* layer = m_drawLayer;
  const VltPol* pol = id > 0 ? layer->GetPol(id) : &layer->Pols().Items[0];
  if (!pol) return;
  VltPolygonBuilder& pb = m_polBuilder;
  if (d == pb.depth) DrawPolygonItem(id, d, pb.allDepths);
  // A polygon without children ends the walk here; the poll is kept for the walks that go
  // on (a pass visits every polygon above its level, and a poll reads the clock).
  if (m_cancelled || d >= pb.depth || pol->PCHCount == 0 || CheckCancel()) return;
  const int32_t n = layer->MaxPolId();
  // The list is copied: drawing never edits the tree, but the walk must not depend on it.
  const std::vector<int32_t> children(pol->PCH, pol->PCH + pol->PCHCount);
  for (int32_t i = int32_t(children.size()) - 1; i >= 0; --i) {
    if (m_cancelled) return;
    if ((i & 63) == 1 && CheckCancel()) return;
    const int32_t child = children[size_t(i)];
    if (child >= 1 && child <= n) DrawPolygonTree(child, d + 1);
  }
}

void VltPaint::DrawPolygonFillLevel(int32_t level) {
  if (!m_dispMode || !m_project || m_device.maxx <= m_device.minx || m_device.maxy <= m_device.miny) return;
  // Keys typed before the fills, and during them, must not act on the finished picture.
  PumpPaintMessages();
  VltLayer* current = m_project->GetCurrentLayer();
  m_drawLayer = current;
  UpdateViewTransform();
  const DispModeBlock& block = m_dispMode->Block();
  VltDispModeProject* tree = m_project->GetLayerTree();
  const int32_t count = tree ? tree->GetLayerCount() : 0;
  for (int32_t i = count - 1; i >= -1; --i) {
    if (CheckCancel()) break;
    VltLayer* layer = i < 0 ? current : tree->GetLayerBy(i);
    if (!layer || (i >= 0 && (layer->GetStatus() == 0 || layer == current))) continue;
    if (m_neighbours->LineSymbols().Available()) m_neighbours->LineSymbols().BeginPaint(*this);
    const int32_t set = i >= 0 ? 1 : 0;
    const uint8_t* flags = block.FlagSet(set ? DispModeBlockAt::Background : DispModeBlockAt::Foreground);
    m_drawLayer = layer;
    m_layerScale = layer->GetScaleDenominator();
    if (i >= 0 && flags[DispFlagAt::ScaleCtrl] && !layer->IsVisibleAtScale(m_scale)) continue;
    UpdatePixelWorldSize();
    if (layer->PolFillLevel == level && layer->HasPols()) {
      std::vector<_FPOINT>* slot = nullptr;
      DrawPolygons(flags + DispFlagAt::PolFill, set, 301, &slot);
      delete slot;
    }
  }
  PumpPaintMessages();
}
