// The drawing tools join the program: their classes in the class registry, so that the
// document can create them by name, and the document commands that start them.
#include "app/doc/CTrHoundDoc.h"
#include "app/doc/DocCommands.h"
#include "app/tools/drawing/DrawingDataCommands.h"
#include "app/tools/drawing/VltTrackDraw2.h"
#include "app/tools/drawing/VltTrackDrawPt.h"
#include "app/tools/drawing/VltTrackTRShape2.h"
#include "app/tools/drawing/VltTrackTRShape.h"
#include "foundation/KwClassRegistry.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "platform/KwFormat.h"
#include "platform/Runtime.h"

namespace {

// The shape tool on the edit layer: kinds and ids of an item to edit at once, the edit
// layer, "one" (the tool ends after the dialog), and the radius of a circle of given size.
// The edit layer, shown when it was hidden (null without one: the command answers -1).
VltLayer* PrepareEditLayer(CTrHoundDoc& doc) {
  VltMgr* project = doc.GetMgr();
  VltLayer* layer = doc.m_nEditLayerId && project ? project->GetLayerById(uint32_t(doc.m_nEditLayerId)) : nullptr;
  if (layer && layer->GetStatus() == 0) {
    layer->SetStatus(1);
    doc.RedrawViews(0);
    if (DrawingToolHooks& hooks = GetDrawingToolHooks(); hooks.refreshLayersPanel) hooks.refreshLayersPanel();
  }
  return layer;
}

int32_t StartShapeTool(CTrHoundDoc& doc, DocCommandCall& call) {
  if (!PrepareEditLayer(doc)) return -1;
  int32_t mode = call.value;
  std::vector<KwString> args{u"0", u"0", u"0", KwString(KwFormat(u"%d", doc.m_nEditLayerId)), u"one"};
  if (mode == 51) {
    // A circle of a radius the user gives: the radius comes with the call ("%.2f" metres).
    if (call.args.empty()) return 0;
    args.push_back(call.args.front());
    mode = 5;
  } else if (mode == 93) {
    // Editing the item just pasted: its kind and id come with the call.
    if (call.args.size() < 2) return 0;
    args[0] = call.args[0];
    args[1] = call.args[1];
    mode = 9;
  } else if (mode == 99) {
    return 0;
  }
  KwTrack::EndAll();
  return doc.SetTrackTool(u"VltTrackDraw2", args, mode);
}

int32_t StartPointTool(CTrHoundDoc& doc, int32_t mode) {
  VltMgr* project = doc.GetMgr();
  VltLayer* layer = doc.m_nEditLayerId && project ? project->GetLayerById(uint32_t(doc.m_nEditLayerId)) : nullptr;
  if (!layer) return -2;
  if (!layer->HasPnts()) return -3;
  KwTrack::EndAll();
  return doc.SetTrackTool(u"VltTrackDrawPt", {}, mode);
}

}  // namespace

void VltDrawingToolsStartup(Runtime& runtime) {
  KwClassRegistry& classes = runtime.Get<KwClassRegistry>();
  classes.Register(VltTrackDraw::ClassVltTrackDraw());
  classes.Register(VltTrackDraw2::ClassVltTrackDraw2());
  classes.Register(VltTrackDrawPt::ClassVltTrackDrawPt());
  VltTrackTRShapeStartup(runtime);
  // After the first drawing tool: the drawing-data entry it registers is replaced by the full one.
  DrawingDataCommandsStartup(runtime);
  VltTrackTRShape2Startup(runtime);
  RegisterDocCommandHandler(u"OnDraw2Shape", StartShapeTool);
  RegisterDocCommandHandler(u"OnPointMove", [](CTrHoundDoc& doc, DocCommandCall&) { return StartPointTool(doc, 0); });
  RegisterDocCommandHandler(u"OnPointSymbol", [](CTrHoundDoc& doc, DocCommandCall&) { return StartPointTool(doc, 1); });
  RegisterDocCommandHandler(u"OnPointDelete", [](CTrHoundDoc& doc, DocCommandCall&) { return StartPointTool(doc, 3); });
}
