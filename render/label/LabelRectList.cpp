#include "render/label/LabelRectList.h"

#include <algorithm>
#include <cmath>

bool RangesOverlap(int32_t a, int32_t b, int32_t c, int32_t d) {
  return (c >= a && c <= b) || (d >= a && d <= b) || (a >= c && b <= d);
}

int IntervalRelation(double a0, double a1, double b0, double b1) {
  int sum = 0;
  if (b0 >= a0 && b0 <= a1) sum += 1;
  if (b1 >= a0 && b1 <= a1) sum += 2;
  if (a0 >= b0 && a1 <= b1) sum += 4;
  if (sum == 0) return 0;
  if (sum == 1 || sum == 2) return sum;
  return 3;
}

int LabelRectList::Add(const _FRECT& rect, int32_t labelIndex, int32_t movable, double margin) {
  LabelRect r;
  r.x0 = rect.minx;
  r.y0 = rect.miny;
  r.x1 = rect.maxx;
  r.y1 = rect.maxy;
  if (margin != 0) {
    const double cx = (r.x0 + r.x1) / 2, cy = (r.y0 + r.y1) / 2;
    const double w = (r.x1 - r.x0) * (1 + margin), h = (r.y1 - r.y0) * (1 + margin);
    r.x0 = cx - w / 2;
    r.x1 = cx + w / 2;
    r.y0 = cy - h / 2;
    r.y1 = cy + h / 2;
  }
  r.movable = movable;
  r.labelIndex = labelIndex;
  m_rects.push_back(r);
  return GetCount();
}

void LabelRectList::SortByTop() {
  std::stable_sort(m_rects.begin(), m_rects.end(), [](const LabelRect& a, const LabelRect& b) { return a.y0 < b.y0; });
}

int LabelRectList::Relation(const LabelRect& neighbour, const LabelRect& current) {
  const int ry = IntervalRelation(neighbour.y0, neighbour.y1, current.y0, current.y1);
  if (ry == 0) return 0;
  const int rx = IntervalRelation(neighbour.x0, neighbour.x1, current.x0, current.x1);
  if (rx == 0) return 0;
  return rx | ry << 4;
}

int LabelRectList::FirstOverlapping(int p, int& relation) const {
  const int n = GetCount();
  const LabelRect& cur = m_rects[p];
  // Positions after p have not moved since the sort of this pass, so their tops only grow:
  // past the first one that starts below the current rectangle, none can reach it.
  bool forward = true;
  for (int k = 1; k <= n; ++k) {
    const int up = p + k, down = p - k;
    if (forward && up < n) {
      if (m_rects[up].y0 > cur.y1) {
        forward = false;
      } else {
        const int r = Relation(m_rects[up], cur);
        if ((r & 0x0F) && (r & 0xF0)) {
          relation = r;
          return up;
        }
      }
    }
    if (down >= 0) {
      const int r = Relation(m_rects[down], cur);
      if ((r & 0x0F) && (r & 0xF0)) {
        relation = r;
        return down;
      }
    } else if (!forward || up >= n) {
      break;
    }
  }
  return -1;
}

int LabelRectList::Resolve(int maxPasses, std::set<int>& positionSet) {
  const int n = GetCount();
  int moved = 0;
  for (int pass = 0; pass < maxPasses && n > 0; ++pass) {
    SortByTop();
    bool any = false;
    for (int p = 0; p < n; ++p) {
      LabelRect& cur = m_rects[p];
      if (!cur.movable || positionSet.count(p)) continue;
      int rel = 0;
      const int q = FirstOverlapping(p, rel);
      if (q < 0) continue;
      const LabelRect& nb = m_rects[q];
      const int rx = rel & 0x0F, ry = rel >> 4;
      const double dy = ry == 1 ? nb.y1 - cur.y0 : -(cur.y1 - nb.y0);
      const double dx = rx == 1 ? nb.x1 - cur.x0 : -(cur.x1 - nb.x0);
      bool vertical;
      if (rx == 3)
        vertical = true;
      else if (ry == 3)
        vertical = false;
      else
        vertical = std::fabs(dx) > std::fabs(dy);
      if (vertical) {
        cur.y0 += dy;
        cur.y1 += dy;
      } else {
        cur.x0 += dx;
        cur.x1 += dx;
      }
      ++cur.moveCount;
      any = true;
    }
    if (!any) break;
    ++moved;
  }

  positionSet.clear();
  SortByTop();
  // Sorted by top, a later rectangle reaches an earlier one only while its top is not
  // below the earlier one's bottom.
  std::vector<char> overlaps(n, 0);
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n && m_rects[j].y0 <= m_rects[i].y1; ++j) {
      const int r = Relation(m_rects[i], m_rects[j]);
      if ((r & 0x0F) && (r & 0xF0)) overlaps[i] = overlaps[j] = 1;
    }
  for (int p = 0; p < n; ++p)
    if (m_rects[p].movable && !overlaps[p]) positionSet.insert(p);
  return moved;
}
