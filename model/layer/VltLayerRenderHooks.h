#pragma once
// What picking, snapping and attribute display ask of the libraries above the layer: the
// rendering-parameter sets and display modes of the project (and of the system project),
// the project's settings and number formats, and the hit list the view collects picks
// in. The rendering and project libraries implement these and register them at start-up
// (VltLayerServices::render); without them no style filter applies, no display gate
// closes and numbers are formatted by the layer itself.
#include <cstdint>

#include "foundation/KwTypes.h"
#include "graphics/style/StyleRecords.h"
#include "platform/KwString.h"

class RenderParams;  // a rendering-parameter set; opaque to the layer
class DispMode;      // a display mode; opaque to the layer

// The display switches of one set of a display mode that decide whether a kind is drawn.
struct VltDispSwitches {
  bool ArcLine = true, ArcVertex = true, ArcArrow = true, ArcAttrib = true;
  bool TNode = true, JNode = true, NodeAttrib = true;
  bool Pnt = true, PntAttrib = true;
};

// The view's hit list as the layer fills it.
class VltHitListSink {
 public:
  virtual ~VltHitListSink() = default;
  virtual double GetToleranceX() const = 0;
  virtual double GetToleranceY() const = 0;
  // Adds a hit whatever its distance.
  virtual void AddHit(int32_t kind, int32_t layerId, int32_t itemId, double distance, const _FPOINT& at) = 0;
  // Adds a hit keeping only the nearest ones.
  virtual void AddNearest(int32_t kind, int32_t layerId, int32_t itemId, double distance, const _FPOINT& at) = 0;
  virtual int32_t GetHitCount() const = 0;
};

class VltLayerRenderHooks {
 public:
  virtual ~VltLayerRenderHooks() = default;
  // The set of that name in the project (projectId 0: the system project), or null.
  virtual const RenderParams* FindRenderParams(uint32_t projectId, const KwString& name) = 0;
  // The scale controls of up to `room` arc pens (or point patterns) whose code range holds
  // `code`; the number written.
  virtual int32_t FindArcPens(const RenderParams& params, int32_t code, ScaleDispControl* out, int32_t room) = 0;
  virtual int32_t FindPntPats(const RenderParams& params, int32_t code, ScaleDispControl* out, int32_t room) = 0;
  // The project's settings: aperture mode (1 = round) and the decimals of lengths.
  virtual int32_t GetApertureMode(uint32_t projectId) = 0;
  virtual int32_t GetLengthDecimals(uint32_t projectId) = 0;
  // The project's display mode, or null; the switches of one set (0 foreground, 1 background).
  virtual const DispMode* GetDispMode(uint32_t projectId) = 0;
  virtual bool GetDispSwitches(const DispMode& mode, int32_t set, VltDispSwitches& out) = 0;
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
