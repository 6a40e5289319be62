#pragma once
// The feedback layer of one map view: the marks, rubber bands and frames that mouse tools
// draw over the map. The window system draws no XOR figures, so each figure is kept here as
// a primitive with the XOR figure's meaning: toggling a figure that is not shown shows it,
// toggling it again takes it away, as drawing the same XOR figure twice restores the screen.
// The view XORs the figures over its picture at every paint (TrackComposePicture), so the
// pixels look as the XOR figures would, overlaps included.
#include <cstdint>
#include <vector>

#include "platform/KwRecords.h"
#include "platform/gfx/Bitmap.h"

// One feedback figure in device pixels of its view.
struct TrackFigure {
  enum class Kind : uint8_t {
    kLines,      // polylines (points split by counts) with the pen
    kPolygon,    // one closed outline with the pen, unfilled
    kEllipse,    // the ellipse in the box (right and bottom exclusive), unfilled
    kRectangle,  // the box's outline, unfilled
    kDragFrame,  // the classic drag rectangle: a frame of frameWidth inside the box, inverted
                 // through the halftone checkerboard
  };
  Kind kind = Kind::kLines;
  std::vector<POINT> points;
  std::vector<int32_t> counts;
  RECT box{};
  uint32_t penStyle = 0;  // PS_SOLID or PS_DOT
  int32_t penWidth = 1;
  COLORREF xorColor = 0;  // the pen colour that is XORed onto the picture
  int32_t frameWidth = 0;
  bool operator==(const TrackFigure&) const = default;

  static TrackFigure Lines(std::vector<POINT> points, std::vector<int32_t> counts, uint32_t style, int32_t width,
                           COLORREF color);
  static TrackFigure Polygon(std::vector<POINT> points, uint32_t style, int32_t width, COLORREF color);
  static TrackFigure Outline(Kind kind, const RECT& box, uint32_t style, int32_t width, COLORREF color);
  static TrackFigure DragFrame(const RECT& box, int32_t frameWidth);
};

class TrackFeedback {
 public:
  // Shows the figure when it is not shown, takes it away when it is (an equal figure).
  // True when it is shown afterwards.
  bool Toggle(const TrackFigure& figure);
  bool Contains(const TrackFigure& figure) const;
  bool Empty() const { return m_figures.empty(); }
  size_t Count() const { return m_figures.size(); }
  void Clear();
  const std::vector<TrackFigure>& Figures() const { return m_figures; }
  // The figures as they are now, and putting such a state back (saved backgrounds).
  std::vector<TrackFigure> Save() const { return m_figures; }
  void Restore(std::vector<TrackFigure> figures);
  // Counts every change, so that a view can tell whether its picture is still current.
  uint64_t Serial() const { return m_serial; }

  // XORs every figure onto the picture (RGB24 or ARGB32; outside pixels are skipped).
  void XorOnto(gfx::Bitmap& picture) const;

 private:
  std::vector<TrackFigure> m_figures;
  uint64_t m_serial = 0;
};

// XORs one figure onto the picture.
void TrackXorFigure(gfx::Bitmap& picture, const TrackFigure& figure);

// What a view shows: a copy of the base picture (the overlay image when one is set, else the
// back buffer) with the feedback XORed over it.
gfx::Bitmap TrackComposePicture(const gfx::Bitmap& base, const TrackFeedback& feedback);
