#pragma once
// Cover quadtrees: in-memory indexes that find the items covering a point or lying in a
// box. KwCoverQuad holds boxes (each in every leaf it overlaps) and has a stored form
// inside TIN files; KwCoverQuadP holds points (each in one leaf). Boxes include their
// edges, so an item on a dividing line lies in two (or four) children.
//
// Child quadrants of a node (x0, y0, x1, y1) with w, h the half sizes: 0 (x0, y0, x0+w,
// y0+h), 1 (x0, y0+h, x0+w, y1), 2 (x0+w, y0, x1, y0+h), 3 (x0+w, y0+h, x1, y1).
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/KwTypes.h"

class CFile;

struct KwIdRect {
  int32_t id = 0;
  _FRECT box;
};

struct KwIdPoint {
  int32_t id = 0;
  _FPOINT point;
};

class KwCoverQuad {
 public:
  // Split limits shared by every box index of the process (read at each insertion).
  static inline int32_t MaxDepth = 8;
  static inline uint64_t MaxLeafItems = 32;

  struct KwCoverQuadNode {
    _FRECT box;
    std::unique_ptr<KwCoverQuadNode> children[4];
    std::vector<KwIdRect> items;  // only while a leaf
    int32_t depth = 0;

    bool IsLeaf() const { return !children[0]; }
    void Split();
  };

  KwCoverQuad() = default;
  virtual ~KwCoverQuad();
  KwCoverQuad(const KwCoverQuad&) = delete;
  KwCoverQuad& operator=(const KwCoverQuad&) = delete;

  // Releases any tree, makes a root leaf with this box and sizes the own hit-flag buffer
  // to flagCount bytes.
  void Create(const _FRECT& box, int32_t flagCount);
  int32_t IsCreated() const { return m_root ? 1 : 0; }
  // 0 when the box does not overlap the root box (not stored), else 1.
  int32_t Insert(int32_t id, const _FRECT& box);

  // Count the items whose box contains the point (overlaps the box), once per leaf that
  // holds them, and set flags[id] = 1 for each. Without a caller buffer the own buffer
  // is cleared and used when it is not empty. Ids outside the buffer are counted but not
  // marked.
  int32_t HitPoint(const _FPOINT& p, std::vector<uint8_t>* flags);
  int32_t HitRect(const _FRECT& box, std::vector<uint8_t>* flags);
  // As HitRect and HitPoint into the caller's buffer, also appending to `marked` every id it marks
  // that was not marked before (each id once), so that the caller can clear exactly those
  // flags again instead of the whole buffer.
  int32_t HitRect(const _FRECT& box, std::vector<uint8_t>& flags, std::vector<int32_t>& marked);
  int32_t HitPoint(const _FPOINT& p, std::vector<uint8_t>& flags, std::vector<int32_t>& marked);
  // Appends the id of every item whose box contains the point; returns the number appended.
  int32_t CollectAtPoint(const _FPOINT& p, std::vector<int32_t>& ids) const;

  // Writes the stored form at the file's position; the number of bytes written, 0 for a
  // null file, an index without a tree or a failed write.
  virtual int64_t Save(CFile* file);
  // Reads the stored form; the number of bytes consumed. 0 for a null file or a damaged
  // image (bad header or node record, a count beyond the remaining bytes, a tree deeper
  // than any index makes); the index then keeps the tree it had.
  virtual int64_t Load(CFile* file);

  const KwCoverQuadNode* Root() const { return m_root.get(); }

 private:
  std::unique_ptr<KwCoverQuadNode> m_root;
  std::vector<uint8_t> m_flags;
};

class KwCoverQuadP {
 public:
  static inline int32_t MaxDepth = 8;
  static inline uint64_t MaxLeafItems = 32;

  struct KwCoverQuadPNode {
    _FRECT box;
    std::unique_ptr<KwCoverQuadPNode> children[4];
    std::vector<KwIdPoint> items;
    int32_t depth = 0;
  };

  KwCoverQuadP() = default;
  virtual ~KwCoverQuadP();
  KwCoverQuadP(const KwCoverQuadP&) = delete;
  KwCoverQuadP& operator=(const KwCoverQuadP&) = delete;

  void Create(const _FRECT& box);
  // 0 when the point lies outside the root box (not stored), else 1.
  virtual int32_t Insert(int32_t id, const _FPOINT& p);
  // Appends the id of every stored point in the box (an id twice when two leaves hold it).
  int32_t CollectInRect(const _FRECT& box, std::vector<int32_t>& ids) const;

 private:
  std::unique_ptr<KwCoverQuadPNode> m_root;
};

// Sizes of the stored form.
inline constexpr int32_t kCoverQuadHeaderSize = 104;
inline constexpr int32_t kCoverQuadVersion = 100;
inline constexpr int32_t kCoverQuadNodeSize = 16;
inline constexpr int32_t kCoverQuadItemSize = 40;
