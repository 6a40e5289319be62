#pragma once
// The spatial cover of one item kind of a layer that the layer owns in one slot per
// storage index. The layer only needs to know which item kind a cover was built for, to
// tell whether the cover in a slot is the one asked for; the tree and its searches are
// the topology library's.
#include <cstdint>

class VltLayerCoverQuad {
 public:
  explicit VltLayerCoverQuad(int32_t kind) : m_kind(kind) {}
  virtual ~VltLayerCoverQuad() = default;
  VltLayerCoverQuad(const VltLayerCoverQuad&) = delete;
  VltLayerCoverQuad& operator=(const VltLayerCoverQuad&) = delete;

  int32_t GetItemKind() const { return m_kind; }

 private:
  int32_t m_kind = 0;
};
