#include "render/view/VltViewTransform.h"

#include "foundation/KwProfile.h"
#include "model/layer/VltLayer.h"

VltViewTransform::VltViewTransform()
    : m_view(std::make_unique<KwViewMatrix>()), m_projector(std::make_unique<WebMercator>()) {}

VltViewTransform::~VltViewTransform() = default;

void VltViewTransform::Copy(const VltViewTransform& other) {
  if (&other == this) return;
  *m_view = *other.m_view;
  m_projector->Copy(*other.m_projector);
  m_angle = other.m_angle;
  m_convert = other.m_convert;
  m_source = other.m_source;
  m_target = other.m_target;
}

namespace {

void ToViewArray(const _ROTRECT& world, double view[4]) {
  view[0] = world.cx;
  view[1] = world.cy;
  view[2] = world.width;
  view[3] = world.height;
}

}  // namespace

void VltViewTransform::SetView(const _ROTRECT& world, const _FRECT& device, double angle, int flip) {
  double view[4];
  ToViewArray(world, view);
  m_view->SetViewRotated(view, device, angle, flip != 0);
  m_webMercator = 0;
  m_angle = angle;
}

void VltViewTransform::SetViewEx(const _ROTRECT& world, const _FRECT& device, double angle, int flip,
                                 CoordInfo* layerSystem, int projectionKind) {
  double view[4];
  ToViewArray(world, view);
  double a = 1, b = 1;
  bool measured = false;
  if (layerSystem && angle != 0) {
    const _FPOINT centre(world.cx, world.cy);
    double mx = 0, my = 0;
    if (layerSystem->NativeLengthToMetres(world.width, &mx, nullptr, &centre) &&
        layerSystem->NativeLengthToMetres(world.height, nullptr, &my, &centre) && world.width != 0 &&
        world.height != 0) {
      a = mx / world.width;
      b = my / world.height;
      measured = a != 0 && b != 0;
    }
  }
  if (measured)
    m_view->SetViewRotatedScaled(view, device, angle, a, b, flip != 0);
  else
    m_view->SetViewRotated(view, device, angle, flip != 0);
  m_projector->SetView(world, device, angle, flip);
  if (projectionKind & 1) m_webMercator = IsWebMercatorEnabled() ? 1 : 0;
  m_angle = angle;
}

void VltViewTransform::SetConversion(const CoordInfo* from, const CoordInfo* to) {
  if (from && to) {
    m_source = *from;
    m_target = *to;
    m_convert = 1;
  } else {
    m_convert = 0;
  }
}

_FPOINT VltViewTransform::Convert(const _FPOINT& p, CoordInfo& from, CoordInfo& to) {
  _FPOINT out = p;
  from.TransformPoints(&p, to, &out, 1);
  out.z = p.z;
  return out;
}

void VltViewTransform::WorldToDevice(const _FPOINT& world, _FPOINT& device) {
  if (m_webMercator) {
    m_projector->ForwardDevice(world, device);
  } else if (m_convert) {
    device = m_view->forward.Apply(Convert(world, m_source, m_target));
  } else {
    device = m_view->forward.Apply(world);
  }
  device.z = world.z;
}

EShapeViewMap MakeEShapeViewMap(VltViewTransform& view) {
  EShapeViewMap map;
  map.toDevice = [&view](const _FPOINT& world) {
    _FPOINT device;
    view.WorldToDevice(world, device);
    return device;
  };
  map.rotation = view.GetAngle();
  return map;
}

POINT VltViewTransform::WorldToDevicePt(double x, double y) {
  _FPOINT d;
  WorldToDevice(_FPOINT(x, y), d);
  POINT pt;
  pt.x = KwRound(d.x);
  pt.y = KwRound(d.y);
  return pt;
}

void VltViewTransform::DeviceToWorld(const _FPOINT& device, _FPOINT& world) {
  if (m_webMercator) {
    m_projector->InverseDevice(device, world);
  } else {
    world = m_view->inverse.Apply(device);
    if (m_convert) world = Convert(world, m_target, m_source);
  }
  world.z = device.z;
}

bool IsWebMercatorEnabled() { return KwGetProfileInt(u"WebMercator", u"UseWebMercator", 1) != 0; }

int GetLayerCoordKind(const VltLayer* layer) {
  if (!layer || !layer->IsCoordType(CoordInfoData::kTypeDegrees)) return 0;
  return layer->Data().Projection;
}

bool UseWebMercatorForLayer(const VltLayer* layer) { return IsWebMercatorEnabled() && GetLayerCoordKind(layer) == 1; }

bool IsTokyoDatum(const CoordInfo& info) { return info.Data().JGD == CoordInfoData::kDatumTokyo; }
