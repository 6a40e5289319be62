// Binding a painter to a device context and a view: dpi, scale bounds, the view transform
// of the current layer, world/device conversions, symbol sizes, the scale-range test and
// clipping to the view.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/KwProfile.h"
#include "graphics/gdiplus/KwGdiContext.h"
#include "model/layer/LayerDisp.h"
#include "model/layer/VltLayer.h"
#include "platform/gfx/DC.h"
#include "render/label/VltTextPainter.h"
#include "render/paint/VltPaint.h"
#include "render/view/VltViewTransform.h"

namespace {

constexpr double kScaleEpsilon = 1e-6;
constexpr double kCornerEpsilon = 1e-9;
constexpr int kGdipReplace = 0;

// The scale as shown to the user: whole numbers from 10 up, one decimal from 1 to 10.
double RoundedScale(double d) {
  if (d >= 10) return std::floor(d + 0.5);
  if (d >= 1) return std::floor(10 * d + 0.5) / 10;
  return d;
}

_FRECT ScaleAtCentre(const _FRECT& r, double factor) {
  const double cx = (r.minx + r.maxx) / 2, cy = (r.miny + r.maxy) / 2;
  const double hw = (r.maxx - r.minx) / 2 * factor, hh = (r.maxy - r.miny) / 2 * factor;
  return {cx - hw, cy - hh, cx + hw, cy + hh};
}

}  // namespace

void VltPaint::Setup(KwGdiContext* gdip, gfx::DC* dc, VltPaintProject* project, const _ROTRECT& view,
                     const _FRECT& device, const _FRECT& clipDevice, double rotation, int32_t dpi, double scale) {
  m_gdip = m_givenGdip = gdip;
  m_dc = dc;
  m_project = project;
  m_textPainter->gdip = gdip;
  m_deviceDpi = dc ? dc->GetDeviceCaps(gfx::LOGPIXELSX) : 96;
  m_dpiRatio = 0;  // a set-up without a logical dpi keeps nothing of an earlier one
  if (dpi > 0) {
    m_logicalDpi = dpi;
    if (KwGetProfileInt(u"SystemEnvMgr", u"LogPixelsRate", 1) && m_deviceDpi > 0)
      m_dpiRatio = double(dpi) / m_deviceDpi;
  } else {
    m_logicalDpi = m_deviceDpi;
  }
  m_view = m_savedView = view;
  m_device = m_savedDevice = device;
  m_clipDevice = m_savedClipDevice = clipDevice;
  m_currentLayer = project ? project->GetCurrentLayer() : nullptr;
  LoadDrawOrderFromProject(project);
  if (project) {
    m_defaultParams = project->GetDefaultRenderParams();
    m_sysEnv = project->GetSysEnv();
  }
  m_rotation = rotation;
  m_rotationDeg = rotation / kPi * 180;
  m_scale = scale;
  if (project) {
    project->SetPaintScale(scale);
    project->SetPaintRotation(m_rotationDeg);
  }
  const double rounded = RoundedScale(scale);
  m_scaleUpper = rounded + kScaleEpsilon;
  m_scaleLower = rounded - kScaleEpsilon;
  m_scaleRangeControl = 0;
  m_symbolScale = scale;
  if (m_drawOrder.empty()) SetDefaultDrawOrder(m_drawOrder);
  if (project) m_hatchRate = project->GetKeyDouble(u"@HatchRate", m_hatchRate);
  m_lastPeek = Ticks();
  LoadDisplayFilter();
  if (project) m_textNonAntialiased = project->GetKeyInt(u"TEXT_NONANTIALIASED", m_textNonAntialiased);
}

void VltPaint::UpdateViewTransform() {
  m_currentLayer = m_project ? m_project->GetCurrentLayer() : nullptr;
  if (m_currentLayer) m_layerScale = m_currentLayer->GetScaleDenominator();
  const double angle = m_view.angle + m_rotation;
  if (m_currentLayer && m_currentLayer->IsDegree())
    m_transform->SetViewEx(m_view, m_device, angle, 1, m_currentLayer, GetLayerCoordKind(m_currentLayer));
  else
    m_transform->SetView(m_view, m_device, angle, 1);
  m_baseTransform->Copy(*m_transform);
  UpdateWorldBounds();
}

void VltPaint::UpdateWorldBounds() {
  ComputeWorldBounds(m_clipDevice, m_worldView, m_viewPolygon);
  // The fast-drawing rectangle: twice the view about its centre.
  m_grownWorldView = ScaleAtCentre(m_worldView, 2);
}

void VltPaint::ComputeWorldBounds(const _FRECT& clip, _FRECT& world, _FPOINT* polygon) {
  const _FPOINT corners[4] = {
      {clip.minx, clip.miny, 0}, {clip.minx, clip.maxy, 0}, {clip.maxx, clip.maxy, 0}, {clip.maxx, clip.miny, 0}};
  _FPOINT w[4];
  for (int i = 0; i < 4; ++i) {
    DeviceToWorld(corners[i], w[i]);
    if (i == 0) {
      world = {w[0].x, w[0].y, w[0].x, w[0].y};
    } else {
      world.minx = std::min(world.minx, w[i].x);
      world.miny = std::min(world.miny, w[i].y);
      world.maxx = std::max(world.maxx, w[i].x);
      world.maxy = std::max(world.maxy, w[i].y);
    }
  }
  if (!polygon) return;
  for (int i = 0; i < 4; ++i) polygon[i] = {w[i].x, w[i].y, 0};
  polygon[4] = polygon[0];
  auto same = [](double a, double b) { return std::fabs(a - b) <= kCornerEpsilon; };
  const bool axisAligned =
      same(w[1].x, world.minx) && same(w[1].y, world.miny) && same(w[3].x, world.maxx) && same(w[3].y, world.maxy);
  polygon[0].z = axisAligned ? 0 : 1;
}

int32_t VltPaint::WorldToDevice(const _FPOINT& world, _FPOINT& device) {
  m_transform->WorldToDevice(world, device);
  // The extra 3D projection belongs to the elevation views; they set and apply it.
  return 1;
}

int32_t VltPaint::WorldToDevicePt(const _FPOINT& world, POINT& device) {
  if (!m_transform->IsWebMercator() && !m_transform->IsConverting()) {
    // The plain affine view worked out in place: every vertex drawn comes through here.
    const double* m = m_transform->ViewMatrix().forward.m;
    device.x = KwRound(m[0] * world.x + m[3] * world.y + m[6]);
    device.y = KwRound(m[1] * world.x + m[4] * world.y + m[7]);
    return 1;
  }
  _FPOINT d;
  WorldToDevice(world, d);
  device.x = KwRound(d.x);
  device.y = KwRound(d.y);
  return 1;
}

int32_t VltPaint::DeviceToWorld(const _FPOINT& device, _FPOINT& world) {
  m_transform->DeviceToWorld(device, world);
  return 1;
}

double VltPaint::WorldLengthToDevice(double length, int32_t alongX) {
  const _FPOINT c{m_view.cx, m_view.cy, 0};
  const _FPOINT e{c.x + (alongX ? length : 0), c.y + (alongX ? 0 : length), 0};
  _FPOINT p0, p1;
  WorldToDevice(c, p0);
  WorldToDevice(e, p1);
  return std::hypot(p1.x - p0.x, p1.y - p0.y);
}

double VltPaint::DeviceLengthToWorld(double pixels, int32_t alongX) {
  const _FPOINT c = m_device.GetCenter();
  const _FPOINT e{c.x + (alongX ? pixels : 0), c.y + (alongX ? 0 : pixels), 0};
  _FPOINT p0, p1;
  DeviceToWorld(c, p0);
  DeviceToWorld(e, p1);
  return std::hypot(p1.x - p0.x, p1.y - p0.y);
}

int32_t VltPaint::SymbolSizeToPixels(double mm) {
  const double paper = m_settings.symWidthFactor * mm;
  if (m_settings.symFixWidth || !m_currentLayer) {
    const int32_t n = int32_t(paper / 25.4 * m_logicalDpi + 0.5);
    return std::max(n, 1);
  }
  double native = 0;
  m_currentLayer->PaperLengthToNative(paper, &native, true);
  const double pixels = WorldLengthToDevice(native, 1);
  return pixels < 1 ? 1 : int32_t(pixels + 0.5);
}

int32_t VltPaint::IsInScaleRange(const ScaleDispControl& control) const {
  if (!m_scaleRangeControl || !control.Ctrl || m_scale <= 0) return 1;
  const double m = control.MinDenomi, M = control.MaxDenomi;
  return (m <= 0 || m >= m_scaleLower) && (M <= 0 || M <= m_scaleUpper) ? 1 : 0;
}

ScaleDispControl LayerDispScale(const LayerDisp& disp) {
  ScaleDispControl c;
  std::memcpy(&c.Ctrl, disp.OptionsB.data(), 4);
  std::memcpy(&c.MinDenomi, disp.OptionsB.data() + 4, 4);
  std::memcpy(&c.MaxDenomi, disp.OptionsB.data() + 8, 4);
  return c;
}

void VltPaint::ResetClip() {
  if (m_dc) m_dc->SelectClipRgn(nullptr, gfx::RGN_COPY);
  if (m_gdip) m_gdip->ResetClip();
  m_clipRect = RECT{};
}

void VltPaint::SetClipRect(const RECT& rect) {
  if (m_dc) {
    const gfx::Region region = gfx::Region::FromRect(rect);
    m_dc->SelectClipRgn(&region, gfx::RGN_COPY);
  }
  if (m_gdip) m_gdip->SetClipRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, kGdipReplace);
  m_clipRect = rect;
}

void VltPaint::ClipToView(int32_t force) {
  if (!m_clipToView && !force) return;
  SetClipRect(RECT{int32_t(std::floor(m_clipDevice.minx)), int32_t(std::floor(m_clipDevice.miny)),
                   int32_t(std::ceil(m_clipDevice.maxx)), int32_t(std::ceil(m_clipDevice.maxy))});
}

int32_t VltPaint::ClipToWorldQuad(const _FPOINT quad[4], int32_t force) {
  if (!m_clipToView && !force) return 1;
  _FRECT box{};
  for (int i = 0; i < 4; ++i) {
    _FPOINT d;
    m_transform->WorldToDevice(quad[i], d);
    if (i == 0) {
      box = {d.x, d.y, d.x, d.y};
    } else {
      box.minx = std::min(box.minx, d.x), box.miny = std::min(box.miny, d.y);
      box.maxx = std::max(box.maxx, d.x), box.maxy = std::max(box.maxy, d.y);
    }
  }
  box.minx = std::max(box.minx, m_clipDevice.minx), box.miny = std::max(box.miny, m_clipDevice.miny);
  box.maxx = std::min(box.maxx, m_clipDevice.maxx), box.maxy = std::min(box.maxy, m_clipDevice.maxy);
  if (box.minx >= box.maxx || box.miny >= box.maxy) return 0;
  SetClipRect(RECT{int32_t(std::floor(box.minx)), int32_t(std::floor(box.miny)), int32_t(std::ceil(box.maxx)) + 1,
                   int32_t(std::ceil(box.maxy)) + 1});
  return 1;
}

int32_t VltPaint::SyncPreviewDC() {
  // Our print preview draws into an image like any other output: nothing to re-bind.
  if (!m_dc || !m_dc->IsPrintPreview()) return 0;
  ClipToView(0);
  return 1;
}
