#pragma once
#include <cstdint>
#include <memory>

#include "foundation/KwTypes.h"
#include "model/base/CoordInfoData.h"

class VltLayer;

// The meshes of one wide-area slot as the route search reads them.
class VltNetMeshSource {
 public:
  virtual ~VltNetMeshSource() = default;
  virtual int32_t Count() = 0;
  // The registered frame of mesh i (lower left, upper right) in the network's coordinates:
  // longitude/latitude for degree networks, else plane; false when it has none.
  virtual bool Frame(int32_t i, _FRECT& frame) = 0;
  // The larger of the mesh's registered arc and polygon counts.
  virtual int32_t ItemCount(int32_t i) = 0;
  // The mesh's layer, loaded (null when it cannot be loaded).
  virtual std::shared_ptr<VltLayer> Load(int32_t i) = 0;
  // The coordinate descriptor of the first mesh (its type is the network's kind).
  virtual CoordInfoData FirstSystem() = 0;
};
