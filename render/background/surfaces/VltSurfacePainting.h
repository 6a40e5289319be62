#pragma once
// The painter's surface steps: wide-area raster sets (steps 21 and 22), height meshes
// (31), TIN surfaces (32-34), LAS point clouds (61), mesh-cell labels (per-layer 523) and
// height-mesh value labels (1991, 1992). Installed on a Runtime by `InstallSurfacePainting`.
#include <functional>
#include <memory>

#include "render/background/surfaces/SurfaceSources.h"
#include "render/paint/VltPaintNeighbours.h"

class Runtime;

class VltSurfacePainting : public VltPaintSurfaces {
 public:
  // Where the surfaces of the painted project come from. By default the painter's project
  // itself when it answers VltPaintSurfaceProject, else a view of the project manager that
  // knows its wide-area raster set.
  using SourceFn = std::function<VltPaintSurfaceProject*(VltPaint&)>;
  explicit VltSurfacePainting(SourceFn source = {});
  ~VltSurfacePainting() override;

  void DrawWaiLayers(VltPaint& paint, int32_t set) override;
  void DrawHMeshes(VltPaint& paint) override;
  void DrawTins(VltPaint& paint) override;
  int32_t LasDisplayFlag(VltPaint& paint) override;
  void DrawLasPointClouds(VltPaint& paint) override;
  void DrawMeshCells(VltPaint& paint, const uint8_t* frameGroup, int32_t set, int32_t code) override;
  void DrawHMeshText(VltPaint& paint) override;
  // The painter's preparation pass: the visible tiles of the wide-area set's tiled images.
  void PreloadWaiTiles(VltPaint& paint) override;

  VltPaintSurfaceProject* Sources(VltPaint& paint);

 private:
  SourceFn m_source;
  class MgrView;
  std::unique_ptr<MgrView> m_mgrView;
};

void InstallSurfacePainting(Runtime& runtime);
