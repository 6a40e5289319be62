#include "app/layers/LayerFontDialog.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "model/db/VltDb.h"
#include "model/db/VltDbField.h"
#include "model/layer/VltLayer.h"
#include "platform/KwFormat.h"

namespace {

constexpr int32_t kKinds[3] = {4, 1, 3};

bool TableOffers(VltDb* db) {
  if (!db) return false;
  for (int32_t i = 0, n = db->GetFieldCount(); i < n; ++i)
    if (const VltDbField* f = db->GetField(i); f && LayerFontOffersField(*f)) return true;
  return false;
}

// Lines are labelled only where an arc bounds no polygon.
bool HasFreeArcs(VltLayer& layer) {
  layer.LinkArcsToPols(false);
  for (int32_t id = 1, n = layer.GetItemCount(1, true); id <= n; ++id)
    if (const VltArc* arc = layer.GetArc(id); arc && arc->RA == 0 && arc->LA == 0) return true;
  return false;
}

}  // namespace

bool LayerFontOffersField(const VltDbField& field) {
  return !field.Hide[0] && !(field.Name.size() > 0 && field.Name[0] == u'@');
}

bool LayerHasLabelFields(VltLayer* layer) {
  if (!layer) return false;
  return (layer->HasPnts() && TableOffers(layer->GetDb(4))) || (layer->HasPols() && TableOffers(layer->GetDb(3))) ||
         (layer->HasArcs() && TableOffers(layer->GetDb(1)));
}

std::vector<LayerFontListEntry> LayerFontList(const LayerFontSection& section) {
  std::vector<LayerFontListEntry> list;
  if (!section.table) return list;
  for (int32_t i = 0, n = section.table->GetFieldCount(); i < n; ++i)
    if (const VltDbField* f = section.table->GetField(i); f && LayerFontOffersField(*f))
      list.push_back({f->Name, f->DispKeyB != 0, i});
  return list;
}

bool LayerFontSectionUsable(const LayerFontSection& section) {
  return section.table && !LayerFontList(section).empty() && section.table->GetCount(2) > 0;
}

void LayerFontStoreTicks(const LayerFontSection& section, const std::vector<LayerFontListEntry>& list) {
  if (!section.table) return;
  for (int32_t i = 0, n = section.table->GetFieldCount(); i < n; ++i)
    if (VltDbField* f = section.table->GetField(i); f && LayerFontOffersField(*f)) f->DispKeyB = 0;
  for (const LayerFontListEntry& entry : list)
    if (VltDbField* f = section.table->GetField(entry.field); f && entry.ticked) f->DispKeyB = 1;
}

KwString LayerFontLabel(const LayerFontSection& section, int32_t dpi) {
  if (!section.table || dpi <= 0) return {};
  const auto points = int32_t(std::abs(section.font.lfHeight) * 72.0 / dpi + 0.5);
  return KwFormat(u" %s %d Point", section.font.FaceName(), points);
}

int32_t RunLayerFontDialog(VltLayer* layer, const std::function<bool(LayerFontData&)>& show) {
  if (!LayerHasLabelFields(layer)) return 0;
  LayerFontData data;
  for (size_t s = 0; s < 3; ++s) {
    LayerFontSection& section = data.sections[s];
    section.kind = kKinds[s];
    const bool offered = s == 0 ? layer->HasPnts() : s == 1 ? HasFreeArcs(*layer) : layer->HasPols();
    if (!offered) continue;
    LayerDisp* block = layer->GetLayerDisp(section.kind, 1);
    section.table = layer->GetDb(section.kind);
    if (!block) continue;
    section.font = block->Font;
    section.color = block->FontColor;
    section.dynamicSize = block->SizeFix ? 0 : 1;
    if (s == 0) block->LDShape[3] = 1;
  }
  if (!show || !show(data)) return 0;
  int32_t changed = 0;
  for (const LayerFontSection& section : data.sections) {
    if (!section.table) continue;
    LayerDisp* block = layer->GetLayerDisp(section.kind, 1);
    if (!block) continue;
    const bool sizeFix = section.dynamicSize == 0;
    if (std::memcmp(&block->Font, &section.font, sizeof(LOGFONTW)) == 0 && block->FontColor == section.color &&
        (block->SizeFix != 0) == sizeFix)
      continue;
    block->Font = section.font;
    block->FontColor = section.color;
    block->SizeFix = sizeFix ? 1 : 0;
    changed = 1;
  }
  return changed;
}
