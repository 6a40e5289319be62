#pragma once
// Rectangles of queued labels pushed apart until none of the movable ones overlaps
// another: the rectangle solver of the deferred label pass. Intervals and rectangles are
// closed, so touching counts as overlapping.
#include <cstdint>
#include <set>
#include <vector>

#include "foundation/KwTypes.h"

// Closed integer ranges [a, b] and [c, d] overlap.
bool RangesOverlap(int32_t a, int32_t b, int32_t c, int32_t d);
// How B = [b0, b1] lies against A = [a0, a1]: 0 apart, 1 B starts inside A and ends beyond
// it, 2 B ends inside A and starts before it, 3 one contains the other.
int IntervalRelation(double a0, double a1, double b0, double b1);

struct LabelRect {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // left, top, right, bottom
  int32_t movable = 0;
  int32_t labelIndex = 0;  // position of the label in the deferred queue
  int32_t moveCount = 0;
};

class LabelRectList {
 public:
  // Grown about its centre by `margin` times its width and height when margin is not 0.
  // Returns the new count.
  int Add(const _FRECT& rect, int32_t labelIndex, int32_t movable, double margin);
  void SortByTop();
  // 0 when the rectangles are apart, else the x relation in the low nibble and the y
  // relation in the high one (current against neighbour).
  static int Relation(const LabelRect& neighbour, const LabelRect& current);
  // Moves the movable rectangles whose positions are not in positionSet off their first
  // overlapping neighbour, for at most maxPasses passes; returns the number of passes that
  // moved something. positionSet then holds the (sorted) positions of the movable
  // rectangles that overlap nothing.
  int Resolve(int maxPasses, std::set<int>& positionSet);

  int GetCount() const { return static_cast<int>(m_rects.size()); }
  LabelRect& operator[](int i) { return m_rects[i]; }
  const LabelRect& operator[](int i) const { return m_rects[i]; }

 private:
  // The first neighbour (p + k before p - k, k growing) whose relation to p has both
  // nibbles set, or -1.
  int FirstOverlapping(int p, int& relation) const;
  std::vector<LabelRect> m_rects;
};
