#pragma once
// The display projection of one view: world coordinates of the reference layer (metres of
// a plane system or degrees) to device pixels and back. It works affinely through a view
// matrix, through the Web Mercator projector for layers in degrees, or affinely after a
// conversion from a source coordinate system into the view's.
#include <cstdint>
#include <memory>

#include "foundation/KwTypes.h"
#include "geometry/fit/KwMatrix3.h"
#include "geometry/projection/WebMercator.h"
#include "model/base/CoordInfo.h"
#include "model/eshape/EShapePick.h"
#include "platform/KwRecords.h"

class VltLayer;

class VltViewTransform {
 public:
  VltViewTransform();
  ~VltViewTransform();
  VltViewTransform(const VltViewTransform&) = delete;
  VltViewTransform& operator=(const VltViewTransform&) = delete;

  // Copies the view matrix, the projector's scales, bounds and device rectangle, the angle,
  // the conversion switch and both systems. The Web Mercator switch and the projector's
  // device matrices stay the destination's own.
  void Copy(const VltViewTransform& other);
  // Affine view; turns Web Mercator off and leaves the projector alone.
  void SetView(const _ROTRECT& world, const _FRECT& device, double angle, int flip);
  // Affine view with the rotation in ground metres when the layer system is given; always
  // rebuilds the projector, and with bit 0 of projectionKind sets the Web Mercator switch
  // from the setting (bit 0 clear keeps it).
  void SetViewEx(const _ROTRECT& world, const _FRECT& device, double angle, int flip, CoordInfo* layerSystem,
                 int projectionKind);
  // With both systems, world points are converted from `from` into `to` first; with
  // either missing, conversion is off and the systems stay as they were.
  void SetConversion(const CoordInfo* from, const CoordInfo* to);

  void WorldToDevice(const _FPOINT& world, _FPOINT& device);
  POINT WorldToDevicePt(double x, double y);
  void DeviceToWorld(const _FPOINT& device, _FPOINT& world);

  KwViewMatrix& ViewMatrix() { return *m_view; }
  const KwViewMatrix& ViewMatrix() const { return *m_view; }
  WebMercator& Projector() { return *m_projector; }
  const WebMercator& Projector() const { return *m_projector; }
  int32_t IsWebMercator() const { return m_webMercator; }
  int32_t IsConverting() const { return m_convert; }
  double GetAngle() const { return m_angle; }
  const CoordInfo& SourceSystem() const { return m_source; }
  const CoordInfo& TargetSystem() const { return m_target; }

 private:
  _FPOINT Convert(const _FPOINT& p, CoordInfo& from, CoordInfo& to);

  std::unique_ptr<KwViewMatrix> m_view;
  std::unique_ptr<WebMercator> m_projector;
  int32_t m_webMercator = 0;
  double m_angle = 0;
  int32_t m_convert = 0;
  CoordInfo m_source;
  CoordInfo m_target;
};

// The view as the free-drawing elements' hit tests take it: the world-to-device mapping and
// the view's angle. The record refers to the view, which must outlive it.
EShapeViewMap MakeEShapeViewMap(VltViewTransform& view);

// The setting "UseWebMercator" of "WebMercator" (default 1), read at every call.
bool IsWebMercatorEnabled();
// 0 for no layer or one not in degrees; else the layer system's projection selector
// (1 is Web Mercator).
int GetLayerCoordKind(const VltLayer* layer);
bool UseWebMercatorForLayer(const VltLayer* layer);
// True when the system's datum is Tokyo.
bool IsTokyoDatum(const CoordInfo& info);
