#pragma once
// The drawing tools on the fake view: view 1 is 400 x 300 pixels showing world (200, 150)
// at its centre, one unit per pixel, y up, over a plane layer (units are metres) that is
// the edit layer. Events are sent by device pixel, as a window delivers them.
#include <memory>
#include <vector>

#include "app/tools/drawing/DrawingValues.h"
#include "app/tools/drawing/VltTrackDraw2.h"
#include "app/tools/drawing/VltTrackDrawPt.h"
#include "model/db/VltDb.h"
#include "model/db/VltFieldType.h"
#include "model/layer/VltLayer.h"
#include "platform/KwFormat.h"
#include "platform/gfx/Bitmap.h"
#include "tests/app/tools/ToolTestSupport.h"

namespace tool_test {

class DrawingToolTest : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    if (IsSkipped()) return;
    VltDrawingToolsStartup(runtime);
    project->EnableUndo(true);
    services->editLayerId = int32_t(layer->GetId());
    // A plain grey map picture, so that what the preview paints shows against it.
    auto picture = std::make_shared<gfx::Bitmap>(400, 300, gfx::BitmapFormat::Rgb24);
    for (int y = 0; y < 300; ++y)
      for (int x = 0; x < 400; ++x) picture->SetPixel(x, y, RGB(128, 128, 128));
    view1.backBuffer = picture;
  }

  template <class Tool>
  Tool* StartTool(const char16_t* name, int32_t mode, std::vector<KwString> args) {
    std::unique_ptr<KwTrack> made = KwTrack::Create(name);
    auto* tool = dynamic_cast<Tool*>(made.get());
    if (!tool) return nullptr;
    tool->mode = mode;
    KwTrack::SetArgs(tool, args);
    if (KwTrack::Activate(tool) != 1) return nullptr;
    made.release();
    tool->Begin();
    return tool;
  }
  // The shape tool as the document starts it: nothing selected, the edit layer, one shot.
  VltTrackDraw2* StartShape(int32_t mode, std::vector<KwString> extra = {}) {
    std::vector<KwString> args{u"0", u"0", u"0", LayerIdText(), u"one"};
    args.insert(args.end(), extra.begin(), extra.end());
    return StartTool<VltTrackDraw2>(u"VltTrackDraw2", mode, args);
  }
  KwString LayerIdText() const { return KwString(KwFormat(u"%d", int32_t(layer->GetId()))); }

  static _FPOINT W(VltTrackView& v, double x, double y) {
    _FPOINT w;
    v.DeviceToWorld(_FPOINT(x, y), w);
    return w;
  }
  _FPOINT W(double x, double y) { return W(view1, x, y); }
  void Down(VltTrack* t, double x, double y) { t->DispatchLButtonDown(view1, MK_LBUTTON, W(x, y)); }
  void Up(VltTrack* t, double x, double y) { t->DispatchLButtonUp(view1, 0, W(x, y)); }
  void Move(VltTrack* t, double x, double y) { t->DispatchMouseMove(view1, 0, W(x, y)); }
  void Click(VltTrack* t, double x, double y) {
    Down(t, x, y);
    services->tick += 50;
    Up(t, x, y);
  }
  // Held longer than the drag time, released elsewhere.
  void Drag(VltTrack* t, double x0, double y0, double x1, double y1) {
    Down(t, x0, y0);
    services->tick += 400;
    Move(t, x1, y1);
    Up(t, x1, y1);
  }
  void DoubleClick(VltTrack* t, double x, double y) {
    Click(t, x, y);
    t->DispatchLButtonDblClk(view1, MK_LBUTTON, W(x, y));
    Up(t, x, y);
  }
  void RightClick(VltTrack* t, double x, double y) {
    t->DispatchRButtonDown(view1, MK_RBUTTON, W(x, y));
    t->DispatchRButtonUp(view1, 0, W(x, y));
  }
  bool Active(VltTrack* t) { return KwTrack::GetActive() == t; }
  KwString LastUndoTitle() {
    KwString title;
    project->GetUndoTitle(&title);
    return title;
  }
  size_t UndoCount() { return project->GetUndoSteps().size(); }
  // A point with a circle display record in the point table's "@Circle" field.
  int32_t AddCirclePoint(const _FPOINT& at, double radius, bool marker, AbgrColor line = 0xFF0000FF,
                         AbgrColor fill = 0x8000FF00) {
    VltDb* db = layer->GetDb(4);
    int32_t field = db->FindField(u"@Circle");
    if (field < 0) {
      db->AddFieldNamed(kVltTypeCircle, u"@Circle", 0, 0);
      field = db->FindField(u"@Circle");
    }
    const int32_t id = layer->AddPnt(1, &at, 0);
    CircleRecord record;
    record.SetSize();
    record.SetRadius(radius);
    record.SetMarker(marker);
    record.SetLine(line & 0xFFFFFF, 0.8f, uint8_t(line >> 24));
    record.SetFill(fill & 0xFFFFFF, uint8_t(fill >> 24));
    db->SetValue(field, id, record.bytes.data(), 0, CircleRecord::kSize);
    return id;
  }
};

}  // namespace tool_test
