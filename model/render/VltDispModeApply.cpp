// Storing a project's layer settings into a display mode and putting them back: per layer
// its visibility, render-parameter names, display blocks, background-image settings, a
// few flags, the scale-range control and the display flags of every attribute field.
#include "model/db/VltDb.h"
#include "model/db/VltDbField.h"
#include "model/layer/VltLayer.h"
#include "model/render/VltDispMode.h"
#include "platform/KwString.h"

namespace {

// Indexes of the database fields named `name` (case-blind), in field order.
std::vector<int32_t> FindFieldsByName(const VltDb* db, KwStringView name) {
  std::vector<int32_t> out;
  if (!db) return out;
  for (int32_t i = 0; i < db->GetFieldCount(); ++i) {
    const VltDbField* f = db->GetField(i);
    if (f && KwAsciiEqualNoCase(f->Name, name)) out.push_back(i);
  }
  return out;
}

// The database field a stored field goes to: the first name match, narrowed by type and
// then by the stored index.
int32_t ChooseField(const VltDb* db, const LayerDispField& stored) {
  std::vector<int32_t> candidates = FindFieldsByName(db, stored.Name);
  if (candidates.empty()) return -1;
  int32_t chosen = candidates.front();
  if (candidates.size() == 1) return chosen;
  for (size_t i = candidates.size(); i-- > 0;) {
    const VltDbField* f = db->GetField(candidates[i]);
    if (!f || f->Type != stored.Type) candidates.erase(candidates.begin() + std::ptrdiff_t(i));
  }
  if (candidates.size() == 1) return candidates.front();
  if (candidates.empty()) return chosen;
  chosen = candidates.front();
  std::erase_if(candidates, [&](int32_t index) { return index != stored.Order; });
  return candidates.empty() ? chosen : candidates.front();
}

}  // namespace

int LayerDispMode::StoreFromLayer(VltLayer* layer) {
  if (!layer || layer->GetId() == 0) return 0;
  LayerId = static_cast<int32_t>(layer->GetId());
  LayerTitle = layer->GetName();
  LayerStatus = layer->GetStatus() != 0 ? 1 : 2;
  for (int s = 0; s < kDispKindCount; ++s) {
    const int32_t kind = DispKindToLayerKind(s);
    const KwString* name = layer->GetRenderName(kind);
    RenderNames[size_t(s)] = name ? *name : KwString();
    for (int set = 0; set < 2; ++set)
      if (const LayerDisp* d = layer->GetLayerDisp(kind, set)) Disps[size_t(2 * s + set)].Assign(*d);
  }
  BkImage.Assign(layer->GetLayerBkImage());
  PolFillLevel = layer->PolFillLevel;
  NoTextAlign = layer->NoTextAlign;
  TextInScreen = layer->TextInScreen;
  NoAttrInq = layer->NoAttrInq;
  Scale = layer->GetScaleDispControl();
  for (int s = 0; s < kDispKindCount; ++s) {
    auto& fields = Fields[size_t(s)];
    fields.clear();
    const VltDb* db = layer->GetDb(DispKindToLayerKind(s));
    if (!db) continue;
    for (int32_t j = 0; j < db->GetFieldCount(); ++j) {
      LayerDispField f;
      if (const VltDbField* source = db->GetField(j)) {
        f.Name = source->Name;
        f.DispKeyF = source->DispKeyF;
        f.DispKeyB = source->DispKeyB;
        f.RenderKey = source->RenderKey;
        f.RenderSubKey = source->RenderSubKey;
        f.Type = source->Type;
      }
      f.Order = j;
      fields.push_back(std::move(f));
    }
  }
  return 1;
}

int LayerDispMode::ApplyToLayer(VltLayer* layer) const {
  if (!layer || layer->GetId() == 0) return 0;
  for (int s = 0; s < kDispKindCount; ++s) {
    const int32_t kind = DispKindToLayerKind(s);
    const KwString* current = layer->GetRenderName(kind);
    if (!current || *current != RenderNames[size_t(s)]) layer->SetRenderName(kind, RenderNames[size_t(s)].c_str());
    for (int set = 0; set < 2; ++set)
      if (LayerDisp* d = layer->GetLayerDisp(kind, set)) d->Assign(Disps[size_t(2 * s + set)]);
  }
  layer->GetLayerBkImage().Assign(BkImage);
  layer->PolFillLevel = PolFillLevel;
  layer->SetNoTextAlign(NoTextAlign);
  layer->SetTextInScreen(TextInScreen);
  layer->SetScaleDispControl(Scale);
  if (LayerStatus == 1 && layer->GetStatus() != 1) layer->SetStatus(1);
  if (LayerStatus == 2 && layer->GetStatus() != 0) layer->SetStatus(0);
  for (int s = 0; s < kDispKindCount; ++s) {
    VltDb* db = layer->GetDb(DispKindToLayerKind(s));
    if (!db) continue;
    int32_t renderKey = -1;
    for (const LayerDispField& stored : Fields[size_t(s)]) {
      const int32_t chosen = ChooseField(db, stored);
      VltDbField* f = chosen >= 0 ? db->GetField(chosen) : nullptr;
      if (!f) continue;
      f->DispKeyF = stored.DispKeyF;
      f->DispKeyB = stored.DispKeyB;
      f->RenderKey = stored.RenderKey;
      f->RenderSubKey = stored.RenderSubKey;
      if (stored.RenderKey) renderKey = chosen;
    }
    if (renderKey < 0) continue;
    for (int32_t i = 0; i < db->GetFieldCount(); ++i)
      if (VltDbField* f = db->GetField(i); f && i != renderKey) f->RenderKey = 0;
  }
  return 1;
}

VltLayer* FindLayerByTitlePath(const VltDispModeProject* project, KwStringView title) {
  if (!project) return nullptr;
  if (VltLayer* layer = project->FindLayer(title)) return layer;
  KwStringView rest = title;
  for (;;) {
    const size_t slash = rest.find(u'\\');
    if (slash == KwStringView::npos) return nullptr;
    rest = rest.substr(slash + 1);
    if (VltLayer* layer = project->FindLayer(rest)) return layer;
  }
}

void VltDispMode::StoreFromProject(const VltDispModeProject* project, bool shownOnly) {
  m_entries.clear();
  if (!project) return;
  const int32_t count = std::max(0, project->GetLayerCount());
  m_entries.resize(size_t(count));
  for (int32_t i = 0; i < count; ++i) {
    VltLayer* layer = project->GetLayerBy(i);
    if (!layer || (shownOnly && layer->GetStatus() == 0)) continue;
    if (m_entries[size_t(i)].StoreFromLayer(layer)) m_entries[size_t(i)].LayerTitle = project->GetItemPath(i);
  }
}

void VltDispMode::ApplyToProject(VltDispModeProject* project, bool orderFlag) {
  if (!project) return;
  for (const LayerDispMode& entry : m_entries) {
    if (entry.LayerTitle.empty()) continue;
    VltLayer* layer = project->FindLayer(entry.LayerTitle);
    if (!layer) layer = FindLayerByTitlePath(project, entry.LayerTitle);
    if (layer && entry.ApplyToLayer(layer)) layer->FixupItems(0x1000FFFF);
  }
  if (orderFlag && project->GetRootFolderCount() == 0) project->UpdateLayerOrder();
}
