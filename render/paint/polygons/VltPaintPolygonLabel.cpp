// The polygon pass's calls into the label engine: the item filter, one polygon's labels
// and the union labels after the pass.
#include <map>
#include <vector>

#include "model/layer/VltLayer.h"
#include "model/layer/VltLayerAttrDisplay.h"
#include "render/paint/VltPaint.h"
#include "render/paint/polygons/PolygonPass.h"
#include "render/paint/text/VltLabelText.h"

namespace {

constexpr int32_t kKindPolygon = 3;
constexpr uint32_t kFlagBlank = 0x10000000;

// The label arguments every polygon label of the pass shares.
VltPaint::ItemLabelArgs BaseArgs(VltPaint& paint, const AttrFieldSlots& table) {
  const VltPolygonBuilder& pb = paint.PolygonBuilder();
  VltPaint::ItemLabelArgs a;
  a.showId = pb.showId;
  a.db = pb.db;
  a.valueFields = pb.valueFields.data();
  a.table = &table;
  a.noGdiplus = pb.noGdiplus;
  a.font = pb.labelFont;
  a.sizeFix = pb.sizeFix;
  a.noViewRotation = pb.fixedAngle;
  a.params = pb.params;
  a.deviceAnchor = 1;
  a.noTextAlign = pb.noTextAlign;
  return a;
}

AttrFieldSlots TableOf(const VltPolygonBuilder& pb) {
  AttrFieldSlots t;
  std::copy(pb.labelTable.begin(), pb.labelTable.end(), std::begin(t.v));
  return t;
}

}  // namespace

bool PolygonPassesFilter(VltPaint& paint, VltDb* db, int32_t id, bool labelStep) {
  return labelStep ? paint.IsLabelEnabled(paint.GetElmDispFlags(), db, id, nullptr) != 0
                   : paint.IsItemShown(paint.GetElmDispFlags(), db, id);
}

void LabelPolygon(VltPaint& paint, int32_t id, const double position[3], const double* area, const double* perimeter,
                  uint32_t flags, int32_t labelMode) {
  const VltPolygonBuilder& pb = paint.PolygonBuilder();
  const AttrFieldSlots table = TableOf(pb);
  const KwString separator = paint.GetSysEnv().labelSeparator;
  VltPaint::ItemLabelArgs a = BaseArgs(paint, table);
  a.itemId = id;
  a.anchor[0] = position[0];
  a.anchor[1] = position[1];
  a.area = area;
  a.length = perimeter;
  a.separator = pb.horizontal ? separator.c_str() : nullptr;
  a.blankFlag = (flags & kFlagBlank) ? 1 : 0;
  if (labelMode == 1 || labelMode == 2)
    paint.DrawFittedPolygonLabels(a, labelMode);
  else
    paint.DrawItemLabels(a);
}

void LabelPolygonUnions(VltPaint& paint, std::map<int32_t, std::vector<UnionLabelPos>>& unions) {
  const VltPolygonBuilder& pb = paint.PolygonBuilder();
  VltLayer* layer = paint.GetCurrentDrawLayer();
  const AttrFieldSlots table = TableOf(pb);
  const KwString separator = paint.GetSysEnv().labelSeparator;
  static const int32_t kNoFields[1] = {-1};
  for (auto& [unionId, members] : unions) {
    const VltUnion* u = layer ? layer->GetUnion(kKindPolygon, unionId) : nullptr;
    const int32_t chosen =
        VltPaint::PickLabelAnchor(members.data(), int32_t(members.size()), u ? u->Pilot : 0);
    for (size_t i = 0; i < members.size(); ++i) {
      const UnionLabelPos& m = members[i];
      const bool isChosen = int32_t(i) == chosen;
      VltPaint::ItemLabelArgs a = BaseArgs(paint, table);
      a.itemId = m.item;
      a.anchor[0] = m.x;
      a.anchor[1] = m.y;
      a.area = pb.showArea && m.value1 > 0 ? &m.value1 : nullptr;
      a.length = pb.showPerimeter && m.value2 > 0 ? &m.value2 : nullptr;
      a.valueFields = isChosen ? pb.valueFields.data() : kNoFields;
      a.separator = pb.horizontal ? separator.c_str() : nullptr;
      a.blankFlag = (uint32_t(m.flags) & kFlagBlank) ? 1 : 0;
      a.drawExtra = isChosen ? 1 : 0;
      paint.DrawItemLabels(a);
    }
    members.clear();
  }
}
