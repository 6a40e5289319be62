#pragma once
// The map view's zoom, centring and panning tool. Its mode says what a click or drag does:
//   0 zoom in (a click by the zoom step, a drag to the box), 1 zoom out by 2.5 about a click,
//   2 centre on a click, 3 drag the map picture and move the view at the release,
//   4 place a prepared view rectangle by a click, 5 drag the view with live redrawing.
// It stacks (level 3) over a level-0 tool such as the measuring tool, which goes on after it.
// Arguments: 1 and 2 a start point (x, y texts of the current layer), 3 and 4 a second point;
// modes 0 and 1 stay for further clicks with the single argument "repeat", mode 2 ends after
// one click with "One"; every other case ends after the first action, Escape or a right click.
#include <cstdint>
#include <memory>

#include "app/tools/VltTrack.h"

namespace gfx {
class Bitmap;
}

class VltCJBK;

// What the copy range's tile fitting needs of the view: the display mode's web tile mode (below
// 10 the older 300-pixel grid tiles, else XYZ tiles), the screen and tile resolutions in dots per
// inch ("SystemEnvMgr"/"CJBKDPI"), the view's client width and rectangle, and whether the view
// draws in Web Mercator.
struct VltCopyTileFit {
  int32_t tileMode = 0;
  int32_t screenDpi = 96;
  int32_t tileDpi = 150;
  int32_t viewWidth = 0;
  _ROTRECT view;
  bool webMercator = false;
};
// Matches a copy of `range` (degrees) at width x height pixels to the tiles, so the copy shows
// them near their own resolution: grid tiles resize the range, XYZ tiles above zoom 4 the pixel
// size. The XYZ zoom chosen goes to *zoomLimit (-1 for grid tiles).
void FitCopyRangeToTiles(const VltCJBK& background, const VltCopyTileFit& fit, _ROTRECT& range, int32_t& width,
                         int32_t& height, int32_t* zoomLimit);

class VltTrackZoom : public VltTrack {
 public:
  // The kind GetTrackKind answers.
  static constexpr int32_t kKind = 11000;

  VltTrackZoom();
  ~VltTrackZoom() override;

  static const KwRuntimeClass& ClassVltTrackZoom();
  const KwRuntimeClass& GetRuntimeClass() const override { return ClassVltTrackZoom(); }

  void Begin() override;
  void EndCapture() override;
  // Escape and the right-button release.
  void OnEscape() override;
  int32_t GetTrackKind() override { return kKind; }
  // The Enter key (the whole view as the range of the range modes).
  void OnEnterKey(const char16_t* text, int32_t a, int32_t b) override;
  bool AllowViewHover() override { return false; }
  void OnMouseMove(VltTrackView& view, uint32_t flags, const _FPOINT& point) override;
  void OnLButtonDown(VltTrackView& view, uint32_t flags, const _FPOINT& point) override;
  void OnLButtonUp(VltTrackView& view, uint32_t flags, const _FPOINT& point) override;
  // The middle button acts as the left one; the right release steps back.
  void OnMButtonDown(VltTrackView& view, uint32_t flags, const _FPOINT& point) override {
    OnLButtonDown(view, flags, point);
  }
  void OnMButtonUp(VltTrackView& view, uint32_t flags, const _FPOINT& point) override {
    OnLButtonUp(view, flags, point);
  }
  void OnRButtonUp(VltTrackView&, uint32_t, const _FPOINT&) override { OnEscape(); }
  // The rubber figure of the mode at the cursor point (zoom box, cross-hair, dragged picture).
  void DrawMark(VltTrackView& view, const _FPOINT& point, int32_t erase) override;
  // Performs the mode's action on the range from a to b.
  void Apply(const _FPOINT& a, const _FPOINT& b);

  // The range modes' jobs: copy (10), print (11) and tile export (12).
  void ApplyRange(const _FPOINT& a, const _FPOINT& b);
  void CopyRange(const _FPOINT& a, const _FPOINT& b);

  // ---- state (open for the tests) ----
  int32_t state = 0;  // 0 no start point, 1 a start point is held
  _FPOINT start;
  bool oneShot = false;
  _ROTRECT prepared;      // mode 4
  bool centring = false;  // mode 2: hides the cross-hair while the view moves
  bool moving = false;    // modes 3 and 5: a move is being drawn
  uint8_t savedIndirect = 0;
  _FRECT range;  // mode 12: the export rectangle

 private:
  VltTrackView* View();
  void Prompt(uint32_t id, const char16_t* fallback);
  void ShowDraggedPicture(VltTrackView& view, const _FPOINT& cursor);
  // Moves the view so that the world point a comes under b's screen position.
  void MoveBy(VltTrackView& view, const _FPOINT& a, const _FPOINT& b);

  std::shared_ptr<const gfx::Bitmap> m_picture;  // mode 3: the map as it was at the start
  bool m_pictureShown = false;
};
