#include "geometry/index/PooledQuadTree.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "geometry/core/PointInPolygon.h"
#include "geometry/core/RectOutcode.h"

static_assert(std::is_trivially_copyable_v<QuadTreeItem> && std::is_trivially_copyable_v<QuadTreeNode>,
              "pooled records are zeroed raw memory");

// ---------------------------------------------------------------------------------------
// Pools

namespace {
constexpr int64_t kFirstBlock = 100000;
constexpr int64_t kSmallestRetry = 10000;
}  // namespace

template <class T>
KwRecordPool<T>::~KwRecordPool() {
  for (T* b : m_blocks) std::free(b);
}

// Adds a block of `size` records; on failure halves the size once and tries again.
template <class T>
bool KwRecordPool<T>::AddBlock(int64_t& size) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (size > 0) {
      if (auto* b = static_cast<T*>(std::malloc(static_cast<size_t>(size) * sizeof(T)))) {
        m_blocks.push_back(b);
        m_sizes.push_back(size);
        m_total += size;
        return true;
      }
    }
    size /= 2;
  }
  return false;
}

template <class T>
int KwRecordPool<T>::Reserve(int64_t n) {
  int64_t b = std::max(n, kFirstBlock);
  for (;;) {
    if (auto* first = static_cast<T*>(std::malloc(static_cast<size_t>(b) * sizeof(T)))) {
      m_blocks.push_back(first);
      m_sizes.push_back(b);
      m_total += b;
      break;
    }
    if (b <= kSmallestRetry) return 0;
    b /= 2;
  }
  n -= b;
  while (n > 0) {
    if (!AddBlock(b)) return 0;
    n -= b;
  }
  return 1;
}

template <class T>
int KwRecordPool<T>::Grow(int64_t n) {
  if (m_blocks.empty()) return Reserve(n);
  int64_t b = m_sizes.front() / 2;
  while (!(m_total > m_inUse + n)) {
    if (!AddBlock(b)) return 0;
  }
  return 1;
}

template <class T>
T* KwRecordPool<T>::New() {
  Grow(1);
  if (m_inUse + 1 >= m_total) return nullptr;
  while (m_inUse >= m_cursorStart + m_sizes[m_cursorBlock]) {
    m_cursorStart += m_sizes[m_cursorBlock];
    ++m_cursorBlock;
  }
  T* r = m_blocks[m_cursorBlock] + (m_inUse - m_cursorStart);
  std::memset(static_cast<void*>(r), 0, sizeof(T));
  ++m_inUse;
  return r;
}

template class KwRecordPool<QuadTreeItem>;
template class KwRecordPool<QuadTreeNode>;

// ---------------------------------------------------------------------------------------
// Base tree

namespace {

bool ContainsBox(const _FRECT& outer, const _FRECT& inner) {
  return outer.minx <= inner.minx && outer.miny <= inner.miny && outer.maxx >= inner.maxx && outer.maxy >= inner.maxy;
}

}  // namespace

int QuadTreeBase::PointInBox(const _FPOINT& p, const _FRECT& b) const {
  const double t = m_tolerance;
  return (b.minx - t <= p.x && p.x <= b.maxx + t && b.miny - t <= p.y && p.y <= b.maxy + t) ? 1 : -1;
}

int QuadTreeBase::Init(const _FRECT& box, int32_t itemCount, int32_t itemsPerNode) {
  if (m_root) return 0;
  if (itemsPerNode <= 0) itemsPerNode = m_nodeCapacity;
  if (!ReserveItems(itemCount) || !ReserveNodes(itemCount / itemsPerNode * 2 + 10)) return 0;
  QuadTreeNode* root = NewNode();
  if (!root) return 0;
  const double dx = (box.maxx - box.minx) / 100, dy = (box.maxy - box.miny) / 100;
  root->cell = _FRECT{box.minx - dx, box.miny - dy, box.maxx + dx, box.maxy + dy};
  root->content = root->cell;
  return SetRoot(root);
}

int QuadTreeBase::SetRoot(QuadTreeNode* node) {
  if (m_root) return 0;
  m_root = node;
  return 1;
}

int QuadTreeBase::AddItem(QuadTreeNode* node, QuadTreeItem* item, int updateBounds, int splitWhenFull) {
  if (!item || !node) return 0;
  item->prev = node->last;
  item->next = nullptr;
  if (node->last)
    node->last->next = item;
  else
    node->first = item;
  node->last = item;
  ++node->itemCount;
  item->owner = node;
  if (updateBounds == 1) UpdateBounds(node, item);
  if (splitWhenFull == 1 && node->itemCount > m_nodeCapacity) return SplitNode(node);
  return 1;
}

int QuadTreeBase::RemoveItem(QuadTreeNode* node, QuadTreeItem* item) {
  if (!node || !item) return 0;
  if (item->prev)
    item->prev->next = item->next;
  else
    node->first = item->next;
  if (item->next)
    item->next->prev = item->prev;
  else
    node->last = item->prev;
  --node->itemCount;
  item->next = item->prev = nullptr;
  return 1;
}

QuadTreeNode* QuadTreeBase::DescendCells(const _FPOINT& p, QuadTreeNode* start) const {
  QuadTreeNode* node = start ? start : m_root;
  if (!node || PointInBox(p, node->cell) < 0) return nullptr;
  for (;;) {
    QuadTreeNode* next = nullptr;
    for (QuadTreeNode* child : node->children)
      if (child && PointInBox(p, child->cell) > 0) {
        next = child;
        break;
      }
    if (!next) return node;
    node = next;
  }
}

int QuadTreeBase::SplitNode(QuadTreeNode* node) {
  if (node->children[0]) return 1;
  const _FRECT& c = node->cell;
  const double hw = (c.maxx - c.minx) / 2, hh = (c.maxy - c.miny) / 2;
  if (hw <= 0.001 || hh <= 0.001) return 1;
  const double cx = c.minx + hw, cy = c.miny + hh;
  const _FRECT quads[4] = {
      {cx - hw, cy, cx, cy + hh}, {cx, cy, cx + hw, cy + hh}, {cx - hw, cy - hh, cx, cy}, {cx, cy - hh, cx + hw, cy}};
  QuadTreeNode* kids[4];
  for (int i = 0; i < 4; ++i) {
    kids[i] = NewNode();
    if (!kids[i]) return 1;  // stays a leaf
  }
  for (int i = 0; i < 4; ++i) {
    kids[i]->parent = node;
    kids[i]->cell = kids[i]->content = quads[i];
    node->children[i] = kids[i];
  }
  for (QuadTreeItem* it = node->first; it;) {
    QuadTreeItem* next = it->next;
    QuadTreeNode* target = FindNodeForItem(it, node);
    if (target && target != node) {
      RemoveItem(node, it);
      AddItem(target, it, 0, 0);
    }
    it = next;
  }
  UpdateBounds(node, nullptr);
  for (QuadTreeNode* kid : kids) UpdateBounds(kid, nullptr);
  return 1;
}

void QuadTreeBase::UpdateBounds(QuadTreeNode* node, QuadTreeItem* item) {
  _FRECT b;
  if (!GetItemBounds(nullptr, &b)) return;  // this tree keeps no content boxes
  if (item) {
    if (!GetItemBounds(item, &b)) return;
    node->content.Union(b);
  } else {
    node->content = node->cell;
    for (QuadTreeItem* it = node->first; it; it = it->next)
      if (GetItemBounds(it, &b)) node->content.Union(b);
  }
  PropagateBounds(node);
}

void QuadTreeBase::PropagateBounds(QuadTreeNode* node) {
  for (QuadTreeNode* a = node->parent; a; a = a->parent) {
    if (ContainsBox(a->content, node->content)) break;
    a->content.Union(node->content);
  }
}

// ---------------------------------------------------------------------------------------
// Point tree

FPOINTQuadTree::~FPOINTQuadTree() {
  if (m_ownsPoints == 1) std::free(m_points);
}

int FPOINTQuadTree::Init(const _FRECT& box, int32_t capacity, int32_t itemsPerNode) {
  if (capacity <= 0 || GetRoot()) return 0;
  m_capacity = capacity;
  m_count = 0;
  m_ownsPoints = 1;
  if (!QuadTreeBase::Init(box, capacity + 10, itemsPerNode)) return 0;
  m_points = static_cast<_FPOINT*>(std::calloc(static_cast<size_t>(capacity), sizeof(_FPOINT)));
  return m_points ? 1 : 0;
}

const _FPOINT* FPOINTQuadTree::GetItemPoint(const QuadTreeItem* item) const {
  if (!item || !m_points || item->index < 0 || item->index >= m_count) return nullptr;
  return &m_points[item->index];
}

QuadTreeNode* FPOINTQuadTree::FindNodeForItem(QuadTreeItem* item, QuadTreeNode* start) {
  const _FPOINT* p = GetItemPoint(item);
  return p ? FindLeaf(*p, start) : nullptr;
}

int32_t FPOINTQuadTree::FindPoint(const _FPOINT& p) const {
  const QuadTreeNode* leaf = FindLeaf(p, nullptr);
  if (!leaf) return -1;
  for (const QuadTreeItem* it = leaf->first; it; it = it->next) {
    const _FPOINT* q = GetItemPoint(it);
    if (q && std::fabs(q->x - p.x) <= m_tolerance && std::fabs(q->y - p.y) <= m_tolerance) return it->index;
  }
  return -1;
}

int32_t FPOINTQuadTree::AddPoint(const _FPOINT& p) {
  const int32_t found = FindPoint(p);
  if (found >= 0) return found;
  if (!m_points || m_count >= m_capacity) return -1;
  const int32_t index = m_count;
  m_points[m_count++] = p;
  QuadTreeItem* item = NewItem();
  if (!item) return -1;
  item->index = index;
  QuadTreeNode* node = FindNodeForItem(item, nullptr);
  if (!node) return -1;
  AddItem(node, item, 1, 1);
  return index;
}

_FPOINT* FPOINTQuadTree::TakePoints(int detach) {
  _FPOINT* points = m_points;
  if (detach == 1) {
    m_points = nullptr;
    m_count = 0;
  }
  return points;
}

// ---------------------------------------------------------------------------------------
// Triangle tree

bool TRIANGLEQuadTree::ValidTriangle(const TinTriangle& t) const {
  for (int32_t v : t.vertex)
    if (v < 1 || v > m_pointCount) return false;
  return true;
}

int TRIANGLEQuadTree::Build(int32_t pointCount, const _FPOINT* points, int32_t triangleCount,
                            const TinTriangle* triangles, const _FRECT* boxes, int32_t itemsPerNode) {
  if (pointCount <= 0 || triangleCount <= 0 || !points || !triangles) return 0;
  m_pointCount = pointCount;
  m_points = points;
  m_triangleCount = triangleCount;
  m_triangles = triangles;
  m_boxes = boxes;
  _FRECT box{points[1].x, points[1].y, points[1].x, points[1].y};
  for (int32_t i = 2; i <= pointCount; ++i) box.Union(_FRECT{points[i].x, points[i].y, points[i].x, points[i].y});
  if (!Init(box, triangleCount + 10, itemsPerNode)) return 0;
  for (int32_t n = 1; n <= triangleCount; ++n) {
    QuadTreeItem* item = NewItem();
    if (!item) return 0;
    item->index = n;
    // A triangle with vertex numbers outside the point array has no place: not indexed.
    if (QuadTreeNode* node = FindNodeForItem(item, nullptr)) AddItem(node, item, 1, 1);
  }
  return 1;
}

int TRIANGLEQuadTree::TriangleBounds(const TinTriangle& t, _FRECT& box) const {
  if (!ValidTriangle(t)) return 0;
  const _FPOINT& a = m_points[t.vertex[0]];
  box = _FRECT{a.x, a.y, a.x, a.y};
  for (int k = 1; k < 3; ++k) {
    const _FPOINT& v = m_points[t.vertex[k]];
    box.Union(_FRECT{v.x, v.y, v.x, v.y});
  }
  return 1;
}

int TRIANGLEQuadTree::GetTriangleCircle(int32_t number, _FPOINT& centre, double& radius) const {
  if (number < 1 || number > m_triangleCount) return 0;
  _FRECT b;
  if (!TriangleBounds(m_triangles[number], b)) return 0;
  centre = _FPOINT((b.minx + b.maxx) / 2, (b.miny + b.maxy) / 2, 0);
  radius = std::hypot(centre.x - b.minx, centre.y - b.miny);
  return 1;
}

int TRIANGLEQuadTree::GetItemBounds(QuadTreeItem* item, _FRECT* box) {
  if (!item) return 1;
  _FPOINT c;
  double r = 0;
  if (!GetTriangleCircle(item->index, c, r)) return 0;
  *box = _FRECT{c.x - r, c.y - r, c.x + r, c.y + r};
  return 1;
}

QuadTreeNode* TRIANGLEQuadTree::FindNodeForItem(QuadTreeItem* item, QuadTreeNode* start) {
  _FPOINT c;
  double r = 0;
  if (!item || !GetTriangleCircle(item->index, c, r)) return nullptr;
  return FindCellNode(c, start);
}

QuadTreeNode* TRIANGLEQuadTree::FindBoundsNode(const _FPOINT& p, QuadTreeNode* node) const {
  if (!node) node = m_root;
  if (!node || PointInBox(p, node->content) < 0) return nullptr;
  QuadTreeNode* only = nullptr;
  int found = 0;
  for (QuadTreeNode* child : node->children) {
    if (!child) continue;
    if (QuadTreeNode* n = FindBoundsNode(p, child)) {
      only = n;
      ++found;
    }
  }
  return found == 1 ? only : node;
}

QuadTreeNode* TRIANGLEQuadTree::FindBoundsNodeForItem(QuadTreeItem* item, QuadTreeNode* start) {
  _FPOINT c;
  double r = 0;
  if (!item || !GetTriangleCircle(item->index, c, r)) return nullptr;
  return FindBoundsNode(c, start);
}

bool TRIANGLEQuadTree::InTriangleBox(const _FPOINT& p, int32_t n) {
  _FRECT b;
  if (m_boxes)
    b = m_boxes[n];
  else if (!TriangleBounds(m_triangles[n], b))
    return false;
  const double t = m_tolerance;
  return PointRectOutcode(p, _FRECT{b.minx - t, b.miny - t, b.maxx + t, b.maxy + t}) == 0;
}

int32_t TRIANGLEQuadTree::FindTriangle(const _FPOINT& p, QuadTreeNode* start) {
  if (!start) {
    start = FindBoundsNode(p, nullptr);
    if (!start) return -2;
  }
  if (PointInBox(p, start->content) < 0) return -3;
  if (start->children[0]) {
    for (QuadTreeNode* child : start->children) {
      const int32_t r = FindTriangle(p, child);
      if (r > 0) return r;
    }
    return -1;
  }
  for (const QuadTreeItem* it = start->first; it; it = it->next) {
    const int32_t n = it->index;
    const TinTriangle& t = m_triangles[n];
    if (!ValidTriangle(t) || !InTriangleBox(p, n)) continue;
    if (TinPointInTriangle(p, m_points[t.vertex[0]], m_points[t.vertex[1]], m_points[t.vertex[2]], nullptr) == 1)
      return n;
  }
  return -1;
}

int32_t TRIANGLEQuadTree::FindTriangleEx(QuadTreeNode* start, const _FPOINT* p1, const _FPOINT* p2,
                                         QuadTreeNode* results) {
  QuadTreeNode* node = start ? start : m_root;
  if (!node) return 0;
  const bool present1 = p1 && PointInBox(*p1, node->content) > 0;
  const bool present2 = p2 && PointInBox(*p2, node->content) > 0;
  if (!present1 && !present2) return 0;
  if (node->children[0]) {
    int32_t sum = 0;
    for (QuadTreeNode* child : node->children) sum += FindTriangleEx(child, p1, p2, results);
    return sum;
  }
  int32_t count = 0;
  for (QuadTreeItem* it = node->first; it; it = it->next) {
    const int32_t n = it->index;
    const TinTriangle& t = m_triangles[n];
    if (!ValidTriangle(t)) continue;
    auto isVertex = [&](const _FPOINT* p) {
      if (!p) return true;
      if (!InTriangleBox(*p, n)) return false;
      for (int32_t v : t.vertex)
        if (NearlyEqual(m_points[v].x, p->x) && NearlyEqual(m_points[v].y, p->y)) return true;
      return false;
    };
    if (!isVertex(p1) || !isVertex(p2)) continue;
    if (results) {
      it->resultPrev = results->last;
      it->resultNext = nullptr;
      if (results->last)
        results->last->resultNext = it;
      else
        results->first = it;
      results->last = it;
      ++results->itemCount;
    }
    ++count;
  }
  return count;
}
