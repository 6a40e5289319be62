#pragma once
// Anti-aliased strokes of thin polylines with round ends and joins, drawn straight into the
// pixels of an image surface. Maps draw hundreds of thousands of such lines, and a general
// stroker (which turns every line into an outline polygon and scan-converts it) spends far
// more on them than their few pixels need.
//
// A polyline's coverage is worked out per pixel: each segment adds the area of the pixel
// that lies within its strip (exact for the strip's edges) and between the lines that cut
// it from its neighbours (the bisectors of gentle turns; square at the polyline's ends and
// at sharp turns, where the runs of segments either side are united as independent
// coverages), and the exact area of a disc fills the round ends and sharp joins. The
// polyline is then laid over the pixels once, as one stroke of it would be. Against a
// general stroker's exact union the result differs by a few levels at ends and sharp
// turns, and at most by one or two per cent in total.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/KwRecords.h"
#include "platform/gfx/GdiPlusContext.h"

namespace gfx {

class ThinStroke {
 public:
  // The widest pen drawn this way, in pixels.
  static constexpr double kMaxWidth = 4;

  // `pixels`: rows of 32-bit native words 0xAARRGGBB, premultiplied when `alpha` (else the
  // top byte is unused); `clip`: the device rectangles to draw in (null: the whole image),
  // in bands as a region gives them (Region::Rects: bands of rows top down, the rectangles
  // of a band sharing its rows, left to right), so that a row finds its own at once.
  ThinStroke(uint8_t* pixels, int width, int height, int stride, bool alpha, const std::vector<RECT>* clip);

  // Colour 0xAARRGGBB (not premultiplied) and width in pixels (1 to kMaxWidth); dashes in
  // pixels (on, off, ...; an odd count is used twice over), restarting at each polyline.
  void SetPen(uint32_t argb, double width, std::vector<double> dashes);
  // One polyline in device pixels (a pixel's centre at +0.5).
  void Polyline(const PointF* pts, int count);

 private:
  std::array<int, 4> Box(const PointF* pts, size_t count) const;
  // Moves the dashes on by `length` pixels of line not drawn.
  void SkipDashes(double length);
  // Adds the segment a-b (within the image) to the piece at hand, dashed.
  void Walk(PointF a, PointF b);
  // Draws the piece at hand (a run of points drawn as one line) and starts the next.
  void EndPiece();
  void Piece(const PointF* pts, int count);
  // The segment a-b (direction u) between its start and end cuts: lines through a and b
  // whose normals point along the line's way; only the pixel areas past the one and short
  // of the other count.
  void Strip(PointF a, PointF b, PointF u, PointF startCut, PointF endCut);
  void Disc(double cx, double cy);
  double DiscQuarter(double x, double y) const;
  double Segment(double v) const;
  // Unites the run of segments summed so far with what the polyline covers already; an
  // overlapping run (one that turned back over the last) by the larger coverage.
  void EndRun(bool overlapping);
  // Makes the coverage window hold the rectangle [x0, x1) x [y0, y1) (image pixels).
  void Grow(int x0, int y0, int x1, int y1);
  void Composite();

  uint8_t* m_pixels;
  int m_width, m_height, m_stride;
  bool m_alpha;
  const std::vector<RECT>* m_clip;
  uint32_t m_argb = 0xFF000000;
  double m_radius = 0.5;
  std::vector<double> m_dashes;
  std::vector<double> m_segment;  // the disc's area integral, tabled (DiscQuarter)
  double m_segmentScale = 0;
  // Over the window [m_x0, m_x0 + m_w) x [m_y0, m_y0 + m_h): the summed coverage of the run
  // of segments at hand, then the coverage of the polyline so far (two planes of floats);
  // per window row, the columns the run and the polyline touched (first, last + 1).
  std::vector<float> m_cover;
  std::vector<std::pair<int, int>> m_rows, m_runRows;
  int m_x0 = 0, m_y0 = 0, m_w = 0, m_h = 0;
  std::vector<PointF> m_piece, m_points, m_directions;
  bool m_wholeWindow = false;  // the polyline's window is its whole box
  size_t m_dash = 0;           // the dash at hand, what is left of it, and whether it is drawn
  double m_dashLeft = 0;
  bool m_on = true;
};

}  // namespace gfx
