#pragma once
// What picking, snapping and attribute display ask of the libraries above the layer: the
// rendering-parameter sets of the project (and of the system project) and the project's
// settings and number formats. The rendering and project libraries implement these and
// register them at start-up (VltLayerServices::render); without them no style filter
// applies and numbers are formatted by the layer itself.
#include <cstdint>

#include "foundation/KwTypes.h"
#include "graphics/style/StyleRecords.h"
#include "platform/KwString.h"

class RenderParams;  // a rendering-parameter set; opaque to the layer

class VltLayerRenderHooks {
 public:
  virtual ~VltLayerRenderHooks() = default;
  // The set of that name in the project (projectId 0: the system project), or null.
  virtual const RenderParams* FindRenderParams(uint32_t projectId, const KwString& name) = 0;
  // The scale controls of up to `room` arc pens (or point patterns) whose code range holds
  // `code`; the number written.
  virtual int32_t FindArcPens(const RenderParams& params, int32_t code, ScaleDispControl* out, int32_t room) = 0;
  virtual int32_t FindPntPats(const RenderParams& params, int32_t code, ScaleDispControl* out, int32_t room) = 0;
  // The decimals of lengths in the project's settings.
  virtual int32_t GetLengthDecimals(uint32_t projectId) = 0;
  // The project's formats of areas, lengths (flags 3: unit text, trimmed), coordinates and
  // heights (flags 1 unit, 2 trimmed).
  virtual KwString FormatArea(uint32_t projectId, double area, int32_t flags) = 0;
  virtual KwString FormatLength(uint32_t projectId, double length, int32_t flags) = 0;
  virtual KwString FormatCoord(uint32_t projectId, const _FPOINT& p, int32_t kind, int32_t decimals, int32_t unit,
                               bool trim) = 0;
  virtual KwString FormatHeight(uint32_t projectId, double z, int32_t flags) = 0;
};

class VltDb;

// The render hooks of the current Runtime, or null.
VltLayerRenderHooks* VltLayerRenderHooksFind();

// Whether the style an arc (or node and point) record selects is shown at scale
// denominator `scale`: 1 shown, or when no filter applies (scale <= 0, no set, no key
// field, no entry for the code); 0 when no matching entry shows that scale.
int IsArcPenVisibleAt(VltDb& db, int32_t record, int32_t keyField, const RenderParams* params, double scale);
int IsPntPatVisibleAt(VltDb& db, int32_t record, int32_t keyField, const RenderParams* params, double scale);
