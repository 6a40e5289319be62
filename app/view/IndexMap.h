#pragma once
// The index map: a small overview in the upper or lower right corner of the map view that
// shows the standard web map around the view's area at a smaller scale, veils what lies
// outside the view's area and outlines it in red. Dragging the outline moves the view; the
// corner button collapses and expands it. Sizes, corner and factor are settings
// ("IndexMap" section).
//
// The logic and painting are plain code over gfx::DC; app/view/wx/IndexMapWnd is its window.
#include <cstdint>
#include <memory>

#include "foundation/KwTypes.h"
#include "platform/KwRecords.h"
#include "platform/gfx/Bitmap.h"

class CTrHoundView;
namespace gfx {
class DC;
}

// ---- settings ----
SIZE GetIndexMapSizeS();
SIZE GetIndexMapSizeL();
void SetIndexMapSizeS(int32_t width, int32_t height);
void SetIndexMapSizeL(int32_t width, int32_t height);
SIZE GetIndexMapSize();  // S or L by "IndexMap/Size"
bool IsIndexMapSmall();
bool IsIndexMapLarge();
int32_t GetIndexMapPos();  // 0 upper right, 1 lower right
double GetIndexMapFactor();

// Where the overview sits and what it shows for a view: the outline R (client pixels of the
// overview), the overview's world rectangle V and its scale denominator.
struct IndexMapLayout {
  RECT outline{};
  _ROTRECT area{};
  double scale = 0;
};
// `view` the view's rotated rectangle, `device` its device rectangle (0, 0, width - 1,
// height - 1), `client` the overview's client rectangle; false without a scale.
bool ComputeIndexMapLayout(double viewScale, const _ROTRECT& view, const _FRECT& device, const RECT& client,
                           double factor, IndexMapLayout& out);

class CIndexMap {
 public:
  enum Press { kNone, kCollapse, kExpand, kDrag };

  CIndexMap();
  void LoadSettings();
  int32_t Position() const { return m_position; }
  double Factor() const { return m_factor; }
  bool Expanded() const { return m_expanded; }
  void SetExpanded(bool on) { m_expanded = on; }
  int32_t ButtonSize() const { return m_buttonSize; }
  bool Dragging() const { return m_dragging; }

  // The frame's rectangle in the view's client pixels (the frame's border included).
  RECT FrameRect(int32_t viewWidth, int32_t viewHeight) const;

  // Paints the overview (a w x h client) of the view: grey ground, the standard map around
  // the view's area, the veil and outline, the corner button and, while dragging, the
  // moved outline. The map is painted anew only when the view's area changed.
  void Paint(gfx::DC& dc, CTrHoundView* view, int32_t w, int32_t h);
  // Forgets the painted overview (the next paint renders it again).
  void Invalidate() { m_overview.reset(); }

  Press OnLButtonDown(CTrHoundView* view, POINT p, int32_t w, int32_t h);
  // True when the drag outline moved (the window repaints).
  bool OnMouseMove(POINT p);
  // Ends a drag; true when the view was moved.
  bool OnLButtonUp(CTrHoundView* view, int32_t w, int32_t h);
  // The world point under a client point of the last overview; false before one was painted.
  bool ClientToWorld(POINT p, _FPOINT& world) const;

 private:
  bool Layout(CTrHoundView* view, int32_t w, int32_t h, IndexMapLayout& out) const;
  void RenderOverview(CTrHoundView& view, const IndexMapLayout& layout, int32_t w, int32_t h);

  int32_t m_position = 1;
  double m_factor = 16;
  bool m_expanded = false;
  int32_t m_buttonSize = 15;
  bool m_dragging = false;
  POINT m_dragStart{}, m_dragPoint{};
  _ROTRECT m_paintedArea{};
  _FRECT m_paintedDevice{};
  std::shared_ptr<gfx::Bitmap> m_overview;
  gfx::Bitmap m_expandButton, m_collapseButton;
};
