#include "app/tools/VltTrackRP.h"

#include "app/tools/VltTrackServices.h"
#include "app/tools/VltTrackView.h"
#include "model/project/VltMgr.h"
#include "model/project/VltSysEnv.h"

const KwRuntimeClass& VltTrackRP::ClassVltTrackRP() {
  static const KwRuntimeClass info{u"VltTrackRP", 0xFFFF, false,
                                   []() -> std::unique_ptr<KwObject> { return std::make_unique<VltTrackRP>(); }};
  return info;
}

void VltTrackRP::Begin() {
  VltTrack::Begin();
  if (view) view->SetFocus();
  Resume();
}

void VltTrackRP::Resume() { SetStatusText(u"標定点　位置指定中...  左（決定）  右（キャンセル）"); }

void VltTrackRP::OnEscape() {
  if (markVisible) DrawMarkOnViews(curPoint, 1);
  SetCapture(false);
  Cancel();
}

void VltTrackRP::OnLButtonDown(VltTrackView&, uint32_t, const _FPOINT& point) {
  if (markVisible) DrawMarkOnViews(curPoint, 1);
  VltTrackServices& services = Services();
  services.SetControlPoint(mode, curPoint);
  services.RedrawViews(0);
  DrawMarkOnViews(point, 0);
  Cancel();
}

void VltTrackRP::OnRButtonDown(VltTrackView&, uint32_t, const _FPOINT&) {
  if (markVisible) DrawMarkOnViews(curPoint, 1);
  SetCapture(false);
}

void VltTrackRP::DrawMark(VltTrackView& v, const _FPOINT& point, int32_t) {
  VltMgr* project = GetMgr();
  if (project && project->GetSysEnv() && project->GetSysEnv()->CrossHair2) DrawCrossHair(v, point);
}
