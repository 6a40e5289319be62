#pragma once
// The point tool of the edit layer: moves a point (click to grab, click or a release after
// the drag time to drop), changes a point's symbol, deletes points, or hands one clicked
// position to the geocoding window that started it. Modes: 0 move, 1 symbol, 2 position for
// the geocoding window, 3 delete. While it runs the edit layer is the current layer; when it
// ends the drawing layer "@TrHound2" is current again.
#include <cstdint>

#include "app/tools/drawing/VltTrackDraw2.h"

class VltTrackDrawPt : public VltTrackDraw {
 public:
  VltTrackDrawPt() = default;
  static const KwRuntimeClass& ClassVltTrackDrawPt();
  const KwRuntimeClass& GetRuntimeClass() const override { return ClassVltTrackDrawPt(); }

  void Begin() override;
  void EndCapture() override;
  void Resume() override { SetStatusText(statusText); }
  void OnViewPaintEnd(VltTrackView& view) override;
  int32_t OnKey(uint32_t virtualKey, uint32_t repeat, uint32_t flags) override;
  void OnEscape() override { StepBack(); }
  bool AllowViewHover() override { return false; }
  bool KeepOnLayerChange() override;
  void OnLButtonDown(VltTrackView& view, uint32_t flags, const _FPOINT& p) override;
  void OnRButtonDown(VltTrackView& view, uint32_t flags, const _FPOINT& p) override;
  void OnMButtonDown(VltTrackView& view, uint32_t flags, const _FPOINT& p) override {
    OnLButtonDown(view, flags | MK_CONTROL, p);
  }
  void OnLButtonUp(VltTrackView& view, uint32_t flags, const _FPOINT& p) override;
  void OnMButtonUp(VltTrackView& view, uint32_t flags, const _FPOINT& p) override { OnLButtonUp(view, flags, p); }
  void OnLButtonDblClk(VltTrackView&, uint32_t, const _FPOINT&) override { StepBack(); }
  void DrawMark(VltTrackView& view, const _FPOINT& point, int32_t erase) override;
  void StepBack();

  int32_t pointId = 0;
  _FPOINT hoverPoint;
  int32_t state = 0;      // 0 idle, 1 a point is grabbed (mode 0)
  int32_t requester = 0;  // the geocoding window of mode 2

 private:
  void ShowModePrompt();
  // The point of the edit layer under p within the aperture (0: none): with `asDrawn` and
  // F2's pick mode on, the first whose symbol is drawn there; else the nearest live point.
  int32_t PickPointAt(VltTrackView& view, const _FPOINT& p, bool asDrawn = true);
  void CommitMove();
  void ChangeIcon();
  void DeletePoint();
  void DrawMovingPointMark(VltTrackView& view, const POINT& at);
  void BeginUndoStep(const char16_t* title);
  // The grabbed point's bitmap symbol, shown over the map while it follows the cursor.
  void GrabIcon(VltTrackView& view);
  void DropIcon();
  PackedDib iconDib;
  std::unique_ptr<TrackOverlay> iconOverlay;
};
