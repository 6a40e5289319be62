#pragma once
// Quadtrees whose nodes and entries come from pooled records, for the TIN surface:
// FPOINTQuadTree merges coincident points while a TIN is assembled, TRIANGLEQuadTree
// finds the triangle under a point and the triangles sharing a vertex or an edge.
// Records come from large blocks and are freed only with the tree; lists are intrusive.
//
// Child quadrants of a cell with centre (cx, cy) and half sizes hw, hh: 0 upper left,
// 1 upper right, 2 lower left, 3 lower right (y up). A point lies in a box within 1e-10.
#include <cstdint>
#include <vector>

#include "foundation/KwTypes.h"
#include "geometry/index/TinTriangle.h"

struct QuadTreeItem;

struct QuadTreeNode {
  QuadTreeNode* parent;
  int32_t itemCount;
  QuadTreeItem* first;
  QuadTreeItem* last;
  QuadTreeNode* children[4];
  _FRECT content;  // the cell grown by the bounds of every item below it
  _FRECT cell;
};

struct QuadTreeItem {
  QuadTreeItem* next;
  QuadTreeItem* prev;
  QuadTreeItem* resultNext;
  QuadTreeItem* resultPrev;
  QuadTreeNode* owner;
  int32_t index;  // 0-based point index, or 1-based triangle number
};

// A pool of zeroed records handed out one by one and freed only all together.
template <class T>
class KwRecordPool {
 public:
  KwRecordPool() = default;
  ~KwRecordPool();
  KwRecordPool(const KwRecordPool&) = delete;
  KwRecordPool& operator=(const KwRecordPool&) = delete;

  // First reservation: blocks of max(n, 100000) records, halved while allocation fails
  // and the block is above 10000 records. 1 or 0.
  int Reserve(int64_t n);
  // Room for n more records. 1 or 0.
  int Grow(int64_t n);
  // A zeroed record, or null. The pool never hands out its last record.
  T* New();
  int64_t Total() const { return m_total; }
  int64_t InUse() const { return m_inUse; }
  size_t BlockCount() const { return m_blocks.size(); }

 private:
  bool AddBlock(int64_t& size);
  std::vector<T*> m_blocks;
  std::vector<int64_t> m_sizes;
  int64_t m_total = 0;
  int64_t m_inUse = 0;
  size_t m_cursorBlock = 0;   // block holding record number m_inUse
  int64_t m_cursorStart = 0;  // first record number of that block
};

class TreeBase {
 public:
  TreeBase() = default;
  virtual ~TreeBase() = default;
  TreeBase(const TreeBase&) = delete;
  TreeBase& operator=(const TreeBase&) = delete;

  virtual void UpdateBounds(QuadTreeNode*, QuadTreeItem*) {}
  virtual int SplitNode(QuadTreeNode*) { return 1; }

  int ReserveItems(int64_t n) { return m_items.Reserve(n); }
  int ReserveNodes(int64_t n) { return m_nodes.Reserve(n); }
  int GrowItems(int64_t n) { return m_items.Grow(n); }
  int GrowNodes(int64_t n) { return m_nodes.Grow(n); }
  QuadTreeItem* NewItem() { return m_items.New(); }
  QuadTreeNode* NewNode() { return m_nodes.New(); }
  const KwRecordPool<QuadTreeItem>& ItemPool() const { return m_items; }
  const KwRecordPool<QuadTreeNode>& NodePool() const { return m_nodes; }

 protected:
  KwRecordPool<QuadTreeItem> m_items;
  KwRecordPool<QuadTreeNode> m_nodes;
  int32_t m_nodeCapacity = 50;  // a node splits when it holds more items than this
  QuadTreeNode* m_root = nullptr;
  double m_tolerance = 1e-10;
};

class QuadTreeBase : public TreeBase {
 public:
  // Reserves the pools, makes the root over box enlarged by 1/100 of its size on every
  // side. 1, or 0 when a reservation fails or the tree already has a root.
  int Init(const _FRECT& box, int32_t itemCount, int32_t itemsPerNode);
  int SetRoot(QuadTreeNode* node);
  QuadTreeNode* GetRoot() const { return m_root; }
  int AddItem(QuadTreeNode* node, QuadTreeItem* item, int updateBounds, int splitWhenFull);
  int RemoveItem(QuadTreeNode* node, QuadTreeItem* item);
  static QuadTreeItem* NextItem(const QuadTreeItem* item) { return item ? item->next : nullptr; }
  // 1 when p lies in box within the tree's tolerance, else -1.
  int PointInBox(const _FPOINT& p, const _FRECT& box) const;

  void UpdateBounds(QuadTreeNode* node, QuadTreeItem* item) override;
  int SplitNode(QuadTreeNode* node) override;
  virtual QuadTreeNode* FindNodeForItem(QuadTreeItem*, QuadTreeNode*) { return nullptr; }
  // Without an item: 1 when the tree keeps content boxes.
  virtual int GetItemBounds(QuadTreeItem*, _FRECT*) { return 0; }

 protected:
  void PropagateBounds(QuadTreeNode* node);
  // The deepest node from start (or the root) whose cell holds p; null outside.
  QuadTreeNode* DescendCells(const _FPOINT& p, QuadTreeNode* start) const;
};

class FPOINTQuadTree : public QuadTreeBase {
 public:
  FPOINTQuadTree() = default;
  ~FPOINTQuadTree() override;

  int Init(const _FRECT& box, int32_t capacity, int32_t itemsPerNode);
  // Index of an equal stored point (within 1e-10 in x and y) or of the newly stored
  // one; -1 when the tree is full or the point cannot be indexed.
  int32_t AddPoint(const _FPOINT& p);
  int32_t FindPoint(const _FPOINT& p) const;
  int32_t GetPointCount() const { return m_count; }
  // The point array (malloc'd). With detach 1 the tree forgets it and the caller frees
  // it with free().
  _FPOINT* TakePoints(int detach);
  const _FPOINT* GetItemPoint(const QuadTreeItem* item) const;
  QuadTreeNode* FindLeaf(const _FPOINT& p, QuadTreeNode* node) const { return DescendCells(p, node); }
  QuadTreeNode* FindNodeForItem(QuadTreeItem* item, QuadTreeNode* start) override;

 private:
  int32_t m_capacity = 0;
  int32_t m_count = 0;
  _FPOINT* m_points = nullptr;
  int m_ownsPoints = 0;
};

class TRIANGLEQuadTree : public QuadTreeBase {
 public:
  // Indexes triangles 1 ... triangleCount over points 1 ... pointCount (all borrowed;
  // every array is indexed by number directly, so entry 0 is never read).
  // A triangle whose vertex numbers lie outside 1 ... pointCount is not indexed and never
  // found. 1, or 0 for missing arrays, no points or triangles, or no memory.
  int Build(int32_t pointCount, const _FPOINT* points, int32_t triangleCount, const TinTriangle* triangles,
            const _FRECT* boxes, int32_t itemsPerNode);
  // Triangle number (> 0), or -1 not found, -2 no node covers the point, -3 the point
  // lies outside the start node given.
  int32_t FindTriangle(const _FPOINT& p, QuadTreeNode* start);
  // Appends to results the triangles having point1 (and point2, when given) as
  // vertices; returns how many. results is a zeroed node used as a list.
  int32_t FindTriangleEx(QuadTreeNode* start, const _FPOINT* point1, const _FPOINT* point2, QuadTreeNode* results);
  static QuadTreeItem* NextResult(const QuadTreeItem* item) { return item ? item->resultNext : nullptr; }

  // Centre (z 0) and radius of the box around the triangle's vertices. 1 or 0.
  int GetTriangleCircle(int32_t number, _FPOINT& centre, double& radius) const;
  int TriangleBounds(const TinTriangle& t, _FRECT& box) const;
  int GetItemBounds(QuadTreeItem* item, _FRECT* box) override;
  QuadTreeNode* FindNodeForItem(QuadTreeItem* item, QuadTreeNode* start) override;
  QuadTreeNode* FindCellNode(const _FPOINT& p, QuadTreeNode* node) const { return DescendCells(p, node); }
  QuadTreeNode* FindBoundsNodeForItem(QuadTreeItem* item, QuadTreeNode* start);
  QuadTreeNode* FindBoundsNode(const _FPOINT& p, QuadTreeNode* node) const;

 private:
  bool ValidTriangle(const TinTriangle& t) const;
  bool InTriangleBox(const _FPOINT& p, int32_t number);
  int32_t m_pointCount = 0;
  const _FPOINT* m_points = nullptr;
  int32_t m_triangleCount = 0;
  const TinTriangle* m_triangles = nullptr;
  const _FRECT* m_boxes = nullptr;
};
