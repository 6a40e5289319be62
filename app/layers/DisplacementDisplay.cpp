#include "app/layers/DisplacementDisplay.h"

#include "model/db/VltDb.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"

namespace {
constexpr const char16_t* kKeys[3] = {u"@非転位", u"@転位元", u"@転位後"};
constexpr uint32_t kArcHidden = 2;
}  // namespace

DisplacementChoice LoadDisplacementChoice(VltMgr& project) {
  DisplacementChoice choice;
  for (size_t i = 0; i < 3; ++i) choice.shown[i] = project.GetKeyInt(kKeys[i], 1);
  return choice;
}

void StoreDisplacementChoice(VltMgr& project, const DisplacementChoice& choice) {
  for (size_t i = 0; i < 3; ++i) project.SetKeyInt(kKeys[i], choice.shown[i]);
}

bool ApplyDisplacementDisplay(VltMgr* project) {
  if (!project) return false;
  const DisplacementChoice choice = LoadDisplacementChoice(*project);
  bool any = false;
  for (int32_t i = project->GetLayerCount() - 1; i >= 0; --i) {
    VltLayer* layer = project->GetLayer(i);
    if (!layer || !layer->HasArcs()) continue;
    VltDb* db = layer->GetDb(1);
    const int32_t field = db ? db->FindField(u"転位フラグ") : -1;
    if (field < 0) continue;
    for (int32_t id = 1, n = layer->GetItemCount(1, true); id <= n; ++id) {
      VltArc* arc = layer->GetArc(id);
      if (!arc) continue;
      const int32_t v = db->GetInt(field, id, 0);
      if (v < 0 || v > 2) continue;
      if (choice.shown[size_t(v)])
        arc->Flags &= ~kArcHidden;
      else
        arc->Flags |= kArcHidden;
      any = true;
    }
  }
  return any;
}

int32_t RunDisplacementDisplay(VltMgr* project, const std::function<bool(DisplacementChoice&)>& ask,
                               const std::function<void()>& redraw) {
  if (!project) return -2;
  DisplacementChoice choice = LoadDisplacementChoice(*project);
  if (!ask || !ask(choice)) return 9;
  StoreDisplacementChoice(*project, choice);
  if (!ApplyDisplacementDisplay(project)) return -4;
  if (redraw) redraw();
  return 1;
}
