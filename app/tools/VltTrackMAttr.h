#pragma once
// The multi-feature attribute chooser: when the view's attribute tip finds several features
// under the cursor it starts this tool, which fans the candidates out in a ring of symbols
// joined to the centre by spokes. Resting the cursor on a symbol shows the ordinary tip of
// that one feature; leaving the ring (1.5 times its radius), Escape or the right button ends
// the tool. Candidates are layer items or drawing-shape elements (kind byte 255, the shape's
// id in the layer word).
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/tools/TrackOverlay.h"
#include "app/tools/VltTrack.h"
#include "graphics/style/StyleRecords.h"

// The view's tooltip as the chooser uses it; set by the view. Without it no tip shows.
struct MAttrTipPort {
  // The tip of one candidate at a screen point: a drawing-shape element (kind byte 255) or
  // a layer item.
  std::function<void(VltTrackView& view, const POINT& screen, const _ITEMID& item)> showTip;
  std::function<void(VltTrackView& view)> hideTip;
};
MAttrTipPort& GetMAttrTipPort();

class VltTrackMAttr : public VltTrack {
 public:
  static constexpr uint8_t kShapeElementKind = 255;

  struct Entry {
    _ITEMID item;
    PntPat symbol;
    POINT position{};  // device point on the ring
  };

  VltTrackMAttr();
  ~VltTrackMAttr() override;
  static const KwRuntimeClass& ClassVltTrackMAttr();
  const KwRuntimeClass& GetRuntimeClass() const override { return ClassVltTrackMAttr(); }

  // Sets the candidates around the world point (point items move the centre to themselves).
  void ShowAttrTip(VltTrackView& view, const _FPOINT& point, const std::vector<_ITEMID>& items);

  void Begin() override;
  void OnEscape() override { StepBack(); }
  int32_t GetTrackKind() override { return 11400; }
  bool AllowViewHover() override { return false; }
  bool KeepOnLayerChange() override { return true; }
  void OnMouseMove(VltTrackView& view, uint32_t flags, const _FPOINT& point) override;
  void OnLButtonDown(VltTrackView& view, uint32_t flags, const _FPOINT& point) override;
  void OnRButtonDown(VltTrackView&, uint32_t, const _FPOINT&) override { StepBack(); }
  void OnMButtonDown(VltTrackView& v, uint32_t flags, const _FPOINT& p) override { OnLButtonDown(v, flags, p); }
  void OnMouseHover(VltTrackView& view, uint32_t flags, const _FPOINT& point) override;
  void DrawMark(VltTrackView& view, const _FPOINT& point, int32_t erase) override;

  void StepBack();
  void DrawRing(VltTrackView& view);

  const std::vector<Entry>& Entries() const { return entries; }
  const _FPOINT& Centre() const { return centre; }
  int32_t RingRadius() const { return ringRadius; }
  const TrackOverlay* Overlay() const { return overlay.get(); }

 private:
  _FPOINT centre;
  int32_t state = 0;
  std::vector<Entry> entries;
  int32_t ringRadius = 50;
  VltTrackView* tipView = nullptr;
  std::unique_ptr<TrackOverlay> overlay;
};

