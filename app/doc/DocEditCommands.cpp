#include "app/doc/DocEditCommands.h"

#include <algorithm>

#include "app/doc/CTrHoundDoc.h"
#include "app/tools/KwTrack.h"
#include "app/tools/VltTrack.h"
#include "app/view/CTrHoundView.h"
#include "model/base/DispModeBlock.h"
#include "model/base/LayerDisp.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "model/render/VltDispMode.h"
#include "platform/KwFormat.h"
#include "ui/base/KwCommandRouter.h"

namespace {

// Undo history on, as the title and step queries need it.
VltMgr* UndoProject(CTrHoundDoc& doc) {
  VltMgr* mgr = doc.GetMgr();
  return mgr && mgr->GetUndoMgr().IsOn() ? mgr : nullptr;
}

bool HasArea(const _ROTRECT& r) { return r.width > 0 && r.height > 0; }

int32_t UndoRedoSteps(CTrHoundDoc& doc, int32_t n, bool redo) {
  VltMgr* mgr = doc.GetMgr();
  if (!mgr) return 0;
  _ROTRECT rect{};
  int32_t count = 0;
  bool layersChanged = false;
  for (int32_t i = 0; i <= n; ++i) {
    std::vector<_UNDOHDR> headers;
    UndoInfo info;
    if (!(redo ? mgr->Redo(&headers, &info) : mgr->Undo(&headers, &info))) break;
    if (HasArea(info.view)) rect = info.view;
    for (const _UNDOHDR& h : headers)
      if (h.objectId != 0 && mgr->GetLayerById(uint32_t(h.objectId))) layersChanged = true;
    ++count;
  }
  if (count == 0) return 0;
  if (layersChanged)
    if (CTrHoundDocFrame* frame = doc.GetFrame()) frame->RebuildLayerTree();
  if (HasArea(rect))
    if (CTrHoundView* view = doc.GetActiveView()) view->SetViewRotRect(rect, false, 0);
  doc.RedrawViews(0);
  return count;
}

bool Listable(VltLayer& layer) { return layer.GetKeyInt(u"@Editable", 0) > 0 && layer.HasPnts(); }

}  // namespace

int32_t DocUndo(CTrHoundDoc& doc, int32_t n) { return UndoRedoSteps(doc, n, false); }
int32_t DocRedo(CTrHoundDoc& doc, int32_t n) { return UndoRedoSteps(doc, n, true); }

void DocOnCommandHistory(CTrHoundDoc& doc, uint32_t id) {
  if (id >= kUndoHistoryFirstId && id < kUndoHistoryFirstId + kHistoryEntries)
    DocUndo(doc, int32_t(id - kUndoHistoryFirstId));
  else if (id >= kRedoHistoryFirstId && id < kRedoHistoryFirstId + kHistoryEntries)
    DocRedo(doc, int32_t(id - kRedoHistoryFirstId));
}

bool DocGetUndoTitle(CTrHoundDoc& doc, KwString* out) {
  VltMgr* mgr = UndoProject(doc);
  return mgr && mgr->GetUndoTitle(out);
}

bool DocGetRedoTitle(CTrHoundDoc& doc, KwString* out) {
  VltMgr* mgr = UndoProject(doc);
  return mgr && mgr->GetRedoTitle(out);
}

const std::vector<UndoInfo>* DocGetUndoSteps(CTrHoundDoc& doc) {
  VltMgr* mgr = UndoProject(doc);
  return mgr ? &mgr->GetUndoSteps() : nullptr;
}

const std::vector<UndoInfo>* DocGetRedoSteps(CTrHoundDoc& doc) {
  VltMgr* mgr = UndoProject(doc);
  return mgr ? &mgr->GetRedoSteps() : nullptr;
}

int32_t DocBeginUndoStep(CTrHoundDoc& doc, const char16_t* title) {
  VltMgr* mgr = doc.GetMgr();
  if (!mgr) return 0;
  _ROTRECT view{};
  if (CTrHoundView* v = doc.GetActiveView()) v->GetViewRotRect(view);
  return mgr->UndoBeginStep(title, &view);
}

std::vector<DocMenuItem> BuildHistoryMenu(const std::vector<UndoInfo>& steps, uint32_t firstId) {
  std::vector<DocMenuItem> items;
  const int32_t n = std::min<int32_t>(int32_t(steps.size()), kHistoryEntries);
  for (int32_t j = 0; j < n; ++j) {
    const UndoInfo& step = steps[steps.size() - 1 - size_t(j)];
    KwString title = step.title.substr(0, std::min<size_t>(step.title.find(u'\t'), 255));
    // The step's time is a local clock reading in seconds.
    const int64_t day = ((step.time % 86400) + 86400) % 86400;
    DocMenuItem item;
    item.id = firstId + uint32_t(j);
    item.text = KwFormat(u"%d: %s (%02d:%02d:%02d)", j + 1, title, int32_t(day / 3600), int32_t(day / 60 % 60),
                         int32_t(day % 60));
    item.columnBreak = j == 25;
    items.push_back(std::move(item));
  }
  return items;
}

std::vector<DocMenuItem> BuildEditLayerMenu(CTrHoundDoc& doc, int32_t* listed) {
  std::map<uint32_t, int32_t>& map = doc.m_editMenuMap;
  map.clear();
  std::vector<DocMenuItem> items;
  items.push_back(DocMenuItem{kEditOffId, u"編集OFF", false, doc.m_nEditLayerId == 0});
  items.push_back(DocMenuItem{});
  std::vector<VltLayer*> layers;
  if (VltMgr* mgr = doc.GetMgr())
    for (int32_t i = 0; i < mgr->GetLayerCount(); ++i)
      if (VltLayer* layer = mgr->GetLayer(i); layer && Listable(*layer)) layers.push_back(layer);
  // The ids stop short of "編集OFF": past that many layers the last slot counts the rest.
  const size_t slots = kEditLayerLastId - kEditLayerFirstId + 1;
  const size_t shown = layers.size() > slots ? slots - 1 : layers.size();
  for (size_t k = 0; k < shown; ++k) {
    const uint32_t id = kEditLayerFirstId + uint32_t(k);
    const int32_t layerId = int32_t(layers[k]->GetId());
    map[id] = layerId;
    items.push_back(DocMenuItem{id, layers[k]->GetName(), false, layerId == doc.m_nEditLayerId});
  }
  if (shown < layers.size()) {
    DocMenuItem more{kEditLayerLastId, KwFormat(u"（ほか %d レイヤー）", int32_t(layers.size() - shown))};
    more.disabled = true;
    items.push_back(std::move(more));
  }
  if (listed) *listed = int32_t(layers.size());
  return items;
}

void DocSelectEditLayer(CTrHoundDoc& doc, uint32_t id) {
  if (!doc.HasLayers()) return;
  if (id == kEditOffId) {
    doc.m_nEditLayerId = 0;
  } else if (auto it = doc.m_editMenuMap.find(id); it != doc.m_editMenuMap.end()) {
    doc.m_nEditLayerId = it->second;
  }
  if (CTrHoundDocFrame* frame = doc.GetFrame()) frame->RebuildLayerTree();
}

void DocUpdateEditLayerRange(CTrHoundDoc& doc, KwCmdUI& ui) {
  if (ui.id == kEditLayerMenuId) {
    int32_t listed = 0;
    if (doc.HasLayers()) BuildEditLayerMenu(doc, &listed);
    ui.Enable(listed > 0);
  } else if (ui.id == kEditOffId) {
    ui.Enable(doc.HasLayers());
    ui.SetCheck(doc.m_nEditLayerId == 0 ? 1 : 0);
  } else {
    auto it = doc.m_editMenuMap.find(ui.id);
    const bool mapped = it != doc.m_editMenuMap.end();
    ui.Enable(mapped);
    ui.SetCheck(mapped && it->second == doc.m_nEditLayerId ? 1 : 0);
  }
}

void DocOnEditPoint(CTrHoundDoc& doc, int32_t key, bool byIndex, bool zoom, bool redraw) {
  VltMgr* mgr = doc.GetMgr();
  if (!mgr) return;
  VltLayer* layer = mgr->GetLayerBy(key, byIndex);
  if (!layer || mgr->IsCurrentLayer(key, byIndex)) return;
  if (LayerDisp* disp = layer->GetLayerDisp(4, 0)) {
    disp->LDShape[0] = 1;
    disp->LDShape[1] = 1;
  }
  if (VltDispMode* mode = mgr->GetDispMode()) mode->Block()[DispModeBlockAt::Foreground + DispFlagAt::Pnt] = 1;
  mgr->SetCurrentLayer(key, byIndex);
  // A tool that cannot follow the layer change ends; one that can stays.
  while (VltTrack* tool = VltTrack::GetActive()) {
    if (tool->KeepOnLayerChange()) break;
    KwTrack::EndActive();
    if (VltTrack::GetActive() == tool) break;
  }
  if (zoom)
    if (CTrHoundView* view = doc.GetActiveView()) {
      _FRECT extent;
      if (layer->GetExtent(extent)) view->ZoomToRect(extent, false);
    }
  if (redraw) doc.RedrawViews(0);
}

int32_t DocOnSaveViewImage(CTrHoundDoc& doc) {
  if (!doc.HasLayers() || !doc.GetActiveView()) return -2;
  doc.SetZoomTool({}, 10);
  return 1;
}

std::vector<std::pair<KwString, DocCommandHandler>> DocEditCommandHandlers() {
  return {
      {u"Undo", [](CTrHoundDoc& doc, DocCommandCall&) { return DocUndo(doc, 0); }},
      {u"Redo", [](CTrHoundDoc& doc, DocCommandCall&) { return DocRedo(doc, 0); }},
      {u"OnSaveViewImage", [](CTrHoundDoc& doc, DocCommandCall&) { return DocOnSaveViewImage(doc); }},
  };
}

void AddEditCommands(KwCommandTable& table, CTrHoundDoc& doc) {
  CTrHoundDoc* d = &doc;
  table.OnRange(kUndoHistoryFirstId, kRedoHistoryFirstId + kHistoryEntries - 1,
                [d](uint32_t id) { DocOnCommandHistory(*d, id); });
  table.OnUpdateRange(kUndoHistoryFirstId, kRedoHistoryFirstId + kHistoryEntries - 1, [d](KwCmdUI& ui) {
    const bool undo = ui.id < kRedoHistoryFirstId;
    const std::vector<UndoInfo>* steps = undo ? DocGetUndoSteps(*d) : DocGetRedoSteps(*d);
    const uint32_t first = undo ? kUndoHistoryFirstId : kRedoHistoryFirstId;
    ui.Enable(steps && ui.id - first < steps->size());
  });
  table.On(kEditLayerMenuId, [d] {
    if (!d->HasLayers()) return;
    d->TrackCommandPopup(BuildEditLayerMenu(*d), kEditLayerMenuId);
  });
  table.OnRange(kEditLayerFirstId, kEditOffId, [d](uint32_t id) { DocSelectEditLayer(*d, id); });
  table.OnUpdateRange(kEditLayerMenuId, kEditOffId, [d](KwCmdUI& ui) { DocUpdateEditLayerRange(*d, ui); });
}
