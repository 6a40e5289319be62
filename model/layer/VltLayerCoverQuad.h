#pragma once
// A short-lived spatial index over the arcs or the polygons of one layer: every live item
// is entered with its box widened by the layer's coordinate tolerance, so a point or a box
// turns quickly into the few items that may touch it. On top of the candidates it answers
// which polygon contains a point and which arc lies nearest to a point. The layer also
// keeps covers in one slot per item kind and only asks them which kind they were built for.
//
// The cover borrows the layer: any change of the layer's item arrays invalidates it.
#include <cstdint>
#include <vector>

#include "geometry/index/KwCoverQuad.h"

class VltLayer;

class VltLayerCoverQuad : public KwCoverQuad {
 public:
  VltLayerCoverQuad() = default;
  explicit VltLayerCoverQuad(int32_t kind) : m_kind(kind) {}
  ~VltLayerCoverQuad() override = default;

  int32_t GetItemKind() const { return m_kind; }
  bool IsKind(int32_t kind) const { return m_kind == kind; }

  // Index the live arcs (kind 1) or the live polygons other than the root (kind 3).
  void BuildArcs(VltLayer& layer);
  void BuildPols(VltLayer& layer);

  // The innermost polygon containing the point, found by descending the polygon tree
  // through the candidates only; hole polygons (flag 8) answer only with 0x8000 in the
  // flags. buffer: one byte per polygon id, the cover's own when null. 0 when none.
  int32_t FindPolAt(const _FPOINT& p, std::vector<uint8_t>* buffer, int32_t flags);
  // The first candidate (in the tree's visiting order) that contains the point while none
  // of its children does; 0 when none.
  int32_t FindPol(const _FPOINT& p, int32_t flags);
  // The arc with the segment nearest to the point whose nearest point lies in the box
  // point +- half; ties keep the lower id. 0 when none.
  int32_t NearestArc(const _FPOINT& p, const _FPOINT& half);
  // The cover's own hit buffer when the id lies inside it, else null.
  std::vector<uint8_t>* GetHitBuffer(int32_t id);

 private:
  void Build(VltLayer& layer, int32_t kind);

  VltLayer* m_layer = nullptr;
  int32_t m_kind = 0;
  double m_margin = 0;
  std::vector<uint8_t> m_hits;
  std::vector<uint8_t> m_marks;   // FindPolAt's flags, all clear between calls
  std::vector<int32_t> m_marked;  // the ids it flagged
};
