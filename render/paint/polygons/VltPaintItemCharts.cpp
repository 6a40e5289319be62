// Attribute charts at items: for every chart field of the arc, node, polygon or point table
// of the drawing layer, the chart built once and drawn at each item with the item's own values;
// blank items get a white rectangle where their chart would go.
#include <memory>
#include <vector>

#include "foundation/KwFile.h"
#include "model/base/VltChartDef.h"
#include "model/db/VltDb.h"
#include "model/db/VltDbField.h"
#include "model/db/VltFieldType.h"
#include "model/layer/VltLayer.h"
#include "model/layer/VltLayerAttrDisplay.h"
#include "platform/gfx/DC.h"
#include "render/paint/VltPaint.h"
#include "render/paint/polygons/VltPaintChart.h"

namespace {

constexpr uint32_t kFlagHidden = 0x2, kFlagBlank = 0x10000000, kFlagLayersOnly = 0x20000000;
constexpr int32_t kChartRecordKind = 104, kChartRecordSize = 104, kChartAlignAt = 87;

constexpr int32_t kPolygons = 3;
// Polygons flagged so are left out of their decorations as well.
constexpr uint32_t kFlagPolygonExcluded = 0x8;

bool AnyFlagged(const VltLayer& layer, int32_t kind, uint32_t mask) {
  return kind == 1           ? layer.AnyArcFlagged(mask)
         : kind == 2         ? layer.AnyNodeFlagged(mask)
         : kind == kPolygons ? layer.AnyPolFlagged(mask)
                             : layer.AnyPntFlagged(mask);
}

bool HasItems(const VltLayer& layer, int32_t kind) {
  return kind == 1 ? layer.HasArcs() : kind == 2 ? layer.HasNodes() : kind == kPolygons ? layer.HasPols() : layer.HasPnts();
}

int32_t MaxId(const VltLayer& layer, int32_t kind) {
  return kind == 1           ? layer.MaxArcId()
         : kind == 2         ? layer.MaxNodeId()
         : kind == kPolygons ? layer.MaxPolId()
                             : layer.MaxPntId();
}

// The item's flags and chart anchor; false for an item that is not live or has no anchor.
bool ItemAnchor(const VltLayer& layer, int32_t kind, int32_t id, uint32_t& flags, _FPOINT& at) {
  if (kind == 1) {
    const VltArc* a = layer.GetArc(id);
    if (!a || a->Label.z == 0) return false;
    flags = a->Flags;
    at = a->Label;
  } else if (kind == kPolygons) {
    const VltPol* p = layer.GetPol(id);
    if (!p || p->Label.z == 0 || (p->Flags & kFlagPolygonExcluded)) return false;
    flags = p->Flags;
    at = p->Label;
  } else if (kind == 2) {
    const VltNode* n = layer.GetNode(id);
    if (!n) return false;
    flags = n->Flags;
    at = n->Pos;
  } else {
    const VltPnt* p = layer.GetPnt(id);
    if (!p) return false;
    flags = p->Flags;
    at = p->Pos;
  }
  return true;
}

std::unique_ptr<VltChartDef> ReadChartDef(const VltDbField& f) {
  std::vector<uint8_t> block = f.GetChartBlock();
  if (block.empty()) return nullptr;
  auto def = std::make_unique<VltChartDef>();
  KwMemFile in(block.data(), block.size(), 0, false);
  if (!def->ReadBlock(in, int64_t(block.size()))) return nullptr;
  return def;
}

}  // namespace

void VltPaint::DrawArcCharts(const uint8_t* flags, int32_t set) { DrawItemChartsOfKind(1, flags, set); }
void VltPaint::DrawNodeCharts(const uint8_t* flags, int32_t set) { DrawItemChartsOfKind(2, flags, set); }
void VltPaint::DrawPointCharts(const uint8_t* flags, int32_t set) { DrawItemChartsOfKind(4, flags, set); }

void VltPaint::DrawItemChartsOfKind(int32_t kind, const uint8_t* flags, int32_t set) {
  VltLayer* layer = m_drawLayer;
  if (!layer || !flags || !m_dc || !HasItems(*layer, kind)) return;
  if (m_layersOnly && !AnyFlagged(*layer, kind, kFlagLayersOnly)) return;
  const LayerDisp* disp = GetLayerDisp(layer, kind, set);
  if (CheckCancel() || !flags[3] || !disp) return;
  const bool unions =
      disp->LDAttrib[6] && m_dispMode && m_dispMode->Block()[DispModeBlockAt::Union] && layer->HasUnions(kind);
  VltDb* db = layer->GetDb(kind);
  if (!db) return;
  // Chart fields enabled for the drawing set, in field order.
  const std::vector<uint8_t> switches = SelectItemAttrSwitches(layer, kind, set);
  std::vector<int32_t> chartFields;
  for (int32_t i = 0; i < db->GetFieldCount(); ++i) {
    const VltDbField* f = db->GetField(i);
    if (!f || db->GetFieldType(i, false, 10) != kVltTypeChart) continue;
    const bool on = switches.empty() ? (set == 0 ? f->DispKeyF : f->DispKeyB) != 0
                                     : size_t(i) < switches.size() && switches[size_t(i)] != 0;
    if (on) chartFields.push_back(i);
  }
  if (chartFields.empty()) return;
  AttrFieldSlots slots;
  std::vector<int32_t> valueFields(101, -1);
  layer->SelectAttrFields(kind, slots, valueFields.data(), 100, set, switches.empty() ? nullptr : switches.data(),
                          m_printing, -1);

  // Polygon charts reach further: a chart whose polygon's centre lies just outside the
  // view still shows.
  _FRECT reach = m_worldView;
  if (kind == kPolygons) {
    const double w = reach.maxx - reach.minx, h = reach.maxy - reach.miny;
    reach = {reach.minx - w / 2, reach.miny - h / 2, reach.maxx + w / 2, reach.maxy + h / 2};
  }
  const int32_t n = MaxId(*layer, kind);
  for (int32_t field : chartFields) {
    const std::unique_ptr<VltChartDef> def = ReadChartDef(*db->GetField(field));
    if (!def || def->GetLayoutKind() == 0 || !def->Scale.IsVisibleAt(m_symbolScale)) continue;
    double ratio = 1, sizeFactor = 1;
    if (m_symbolScale > 0) {
      ratio = m_layerScale / m_symbolScale;
      if (!disp->SizeFix) sizeFactor = ratio;
    }
    std::unique_ptr<VltPaintChart> chart = m_neighbours->Decorations().MakeChartPainter();
    if (!chart) return;
    const bool screen = layer->TextInScreen && m_screenText;
    chart->Build(*def, m_logicalDpi, sizeFactor, ratio, m_rotationDeg, screen ? &m_screenTextRect : nullptr);
    for (int32_t id = 1; id <= n; ++id) {
      if ((id & 255) == 1 && CheckCancel()) break;
      uint32_t itemFlags = 0;
      _FPOINT at;
      if (!ItemAnchor(*layer, kind, id, itemFlags, at) || (itemFlags & kFlagHidden)) continue;
      if (at.x < reach.minx || at.x > reach.maxx || at.y < reach.miny || at.y > reach.maxy) continue;
      if (unions) {
        int32_t pilot = 0;
        if (layer->FindUnionOfMember(kind, id, &pilot) > 0 && !pilot) continue;
      }
      _DBFIELD_DATA ref;
      if (!db->GetValueRef(field, id, ref, 10) || ref.IsNull || !ref.ValuePtr) continue;
      if ((GetItemScaleFlags(db, slots, id, 0, 0) & 3) == 1) continue;
      VltDb* src = ref.SrcDb ? ref.SrcDb : db;
      const int32_t row = ref.SrcDb ? ref.SrcRow : id;
      for (size_t j = 0; j < def->Fields.size(); ++j) chart->SetValue(int32_t(j), src->GetDouble(def->Fields[j], row));
      POINT d;
      WorldToDevicePt(at, d);
      const auto* record = static_cast<const uint8_t*>(ref.ValuePtr);
      const uint8_t align = ref.ValueLength >= kChartRecordSize ? record[kChartAlignAt] : 0;
      if (itemFlags & kFlagBlank) {
        RECT r{};
        if (chart->GetBounds(r, d, record, align))
          m_dc->PatBlt(r.left, r.top, r.right - r.left, r.bottom - r.top, gfx::WHITENESS);
      } else {
        chart->Draw(*m_dc, m_gdip, d, record, align);
      }
    }
    chart->FreeCharts();
    if (m_cancelled) return;
  }
  (void)kChartRecordKind;
}
