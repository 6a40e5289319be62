#pragma once
// Places one of the document's numbered control points (the mode, 1 to 10) by a click on the
// map; a right click ends the tool without changing any point. It stays when another layer is
// made current.
#include "app/tools/VltTrack.h"

class VltTrackRP : public VltTrack {
 public:
  static const KwRuntimeClass& ClassVltTrackRP();
  const KwRuntimeClass& GetRuntimeClass() const override { return ClassVltTrackRP(); }

  void Begin() override;
  void OnEscape() override;
  void Resume() override;  // shows the prompt
  bool KeepOnLayerChange() override { return true; }
  void OnLButtonDown(VltTrackView& view, uint32_t flags, const _FPOINT& point) override;
  void OnMButtonDown(VltTrackView& view, uint32_t flags, const _FPOINT& point) override {
    OnLButtonDown(view, flags, point);
  }
  void OnRButtonDown(VltTrackView& view, uint32_t flags, const _FPOINT& point) override;
  void OnRButtonUp(VltTrackView&, uint32_t, const _FPOINT&) override { OnEscape(); }
  // The cross-hair through the cursor when the system environment asks for it.
  void DrawMark(VltTrackView& view, const _FPOINT& point, int32_t erase) override;
};
