#pragma once
// What snapping needs of sources that later subsystems own, as typed ports: a raster image
// whose one-bit line work is vectorised around the cursor, and the wide-area vector set whose
// registered layers are searched like project layers. The raster image and wide-area
// subsystems implement them with adapters; VltTrackServices hands them out.
#include <cstdint>
#include <memory>

#include "foundation/KwTypes.h"
#include "graphics/style/StyleRecords.h"
#include "platform/KwString.h"

class VltLayer;

// A georeferenced raster image as image snapping uses it.
class VltSnapRaster {
 public:
  virtual ~VltSnapRaster() = default;
  virtual int32_t GetBitCount() const = 0;
  virtual int32_t GetWidth() const = 0;
  virtual int32_t GetHeight() const = 0;
  // Column and row of a world point: the floor of the pixel coordinate + 1e-12; true when
  // inside the image (the column and row are written either way).
  virtual bool WorldToPixel(const _FPOINT& world, int32_t& column, int32_t& row) const = 0;
  // A new georeferenced image of the inclusive pixel rectangle; null when it is empty.
  virtual std::unique_ptr<VltSnapRaster> Crop(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const = 0;
  // Thins the strokes to one pixel, working through a window of that many rows.
  virtual void Thin(int32_t windowRows) = 0;
  // Traces the strokes into a new layer whose vertices are world coordinates (trace with the
  // mode and the three tolerances, then georeference); null when nothing was traced.
  virtual std::unique_ptr<VltLayer> TraceToLayer(int32_t mode, double t1, double t2, double t3) = 0;
};

// The project's wide-area vector set: slots of registered layers (the registrations of a
// slot are layers loaded from their sources on demand).
class VltSnapWideAreaLines {
 public:
  virtual ~VltSnapWideAreaLines() = default;
  virtual int32_t GetSlotCount() const = 0;
  virtual int32_t GetEntryCount(int32_t slot) const = 0;
  // The name of the project layer the slot is bound to; empty when unbound.
  virtual KwString GetBoundLayerName(int32_t slot) const = 0;
  virtual int32_t GetSlotStatus(int32_t slot) const = 0;
  virtual uint32_t GetSlotOptions(int32_t slot) const = 0;
  virtual ScaleDispControl GetSlotScale(int32_t slot) const = 0;
  virtual bool IsEntryEnabled(int32_t slot, int32_t entry) const = 0;
  virtual KwString GetEntrySourceName(int32_t slot, int32_t entry) const = 0;
  virtual ScaleDispControl GetEntryScale(int32_t slot, int32_t entry) const = 0;
  // The registration's extent from its stored coordinate descriptor; false when unknown.
  virtual bool GetEntryExtent(int32_t slot, int32_t entry, _FRECT& out) const = 0;
  // The registration's layer, loaded on first use and kept by the set; null on failure.
  virtual VltLayer* LoadLayer(int32_t slot, int32_t entry) = 0;
};
