// The layer being drawn: its view transform (layers in another coordinate system are drawn
// by converting only the view's corners, or every point when asked), its world view
// rectangles and pixel size; and the lookups of a layer's display settings, rendering
// parameters and label fields through the paint's display mode.
#include <cmath>

#include "foundation/KwProfile.h"
#include "model/db/VltDb.h"
#include "model/db/VltDbField.h"
#include "model/layer/VltLayer.h"
#include "model/layer/VltLayerItems.h"
#include "render/paint/VltPaint.h"
#include "render/view/VltViewTransform.h"

namespace {

constexpr uint16_t kStepWideArea = 801, kStepWideAreaSingle = 821, kStepWideAreaLast = 899;
constexpr int32_t kKindMesh = 5;
constexpr char16_t kWideAreaDefault[] = u"_WVEC_";

bool IsPlane(const CoordInfo& c) { return c.IsRectKind(0) && !c.IsUtm(); }

bool InLonLatRange(const _FPOINT& p) { return p.x >= -180 && p.x <= 180 && p.y >= -90 && p.y <= 90; }

}  // namespace

// ---- current layer --------------------------------------------------------------------------

void VltPaint::SetCurrentLayer(VltLayer* layer) {
  if (!layer) return;
  m_drawLayer = layer;
  BeginLayerCoordConversion(layer, 0, nullptr);
  UpdateWorldBounds();
  UpdatePixelWorldSize();
}

int32_t VltPaint::UseCoordSystem(CoordInfo* info, int32_t force) {
  const int32_t result = BeginLayerCoordConversion(info, force, nullptr);
  UpdateWorldBounds();
  UpdatePixelWorldSize();
  return result;
}

void VltPaint::UpdatePixelWorldSize() {
  const _FPOINT c = m_device.GetCenter();
  const _FPOINT c1{c.x + 1, c.y + 1, 0};
  _FPOINT w0, w1;
  m_transform->DeviceToWorld(c, w0);
  m_transform->DeviceToWorld(c1, w1);
  m_pixelWorldSize = std::fabs(w1.x - w0.x);
  m_line.minStepX = std::fabs(w1.x - w0.x);
  m_line.minStepY = std::fabs(w1.y - w0.y);
  if (m_printing) {
    m_line.minStepX /= 2;
    m_line.minStepY /= 2;
  }
}

void VltPaint::RestoreViewTransform() { m_transform->Copy(*m_baseTransform); }

int32_t VltPaint::BeginLayerCoordConversion(CoordInfo* info, int32_t force, _FPOINT corners[4]) {
  _FPOINT c[4];
  m_view.GetCorners(c);
  auto unconverted = [&](int32_t result) {
    if (corners)
      for (int i = 0; i < 4; ++i) corners[i] = c[i];
    return result;
  };
  if (!info) return unconverted(0);
  if (!force && (!m_dispMode || !m_dispMode->Block()[DispModeBlockAt::SemiCoordConv])) return unconverted(0);
  m_transform->Copy(*m_baseTransform);
  VltLayer* refLayer = m_project ? m_project->GetCurrentLayer() : nullptr;
  if (!refLayer) return unconverted(0);
  CoordInfo& ref = *refLayer;
  CoordInfo& lay = *info;
  _FPOINT out[4];
  bool converted = false;
  auto each = [&](auto&& f) {
    for (int i = 0; i < 4; ++i) f(c[i], out[i]);
    converted = true;
  };
  if (IsPlane(ref) && lay.IsUtm()) {
    each([&](const _FPOINT& p, _FPOINT& o) {
      _FPOINT ll;
      ref.RectToLonLat(p, ll);
      lay.LonLatToLocalTm(ll, o);
    });
  } else if (IsPlane(ref) && IsPlane(lay)) {
    const bool differ = ref.Data().RectKei == 0 || ref.Data().RectKei != lay.Data().RectKei;
    if (differ) {
      ref.TransformPoints(c, lay, out, 4);
      converted = true;
    }
  } else if (IsPlane(ref) && lay.IsDegree()) {
    each([&](const _FPOINT& p, _FPOINT& o) { ref.RectToLonLat(p, o); });
  } else if (ref.IsUtm() && lay.IsUtm()) {
    if (ref.Data().UtmZone != lay.Data().UtmZone)
      each([&](const _FPOINT& p, _FPOINT& o) {
        _FPOINT ll;
        ref.LocalTmToLonLat(p, ll);
        lay.LonLatToLocalTm(ll, o);
      });
  } else if (ref.IsUtm() && lay.IsDegree()) {
    each([&](const _FPOINT& p, _FPOINT& o) { ref.LocalTmToLonLat(p, o); });
  } else if (ref.IsUtm() && IsPlane(lay)) {
    each([&](const _FPOINT& p, _FPOINT& o) {
      _FPOINT ll;
      ref.LocalTmToLonLat(p, ll);
      lay.LonLatToRect(ll, o);
    });
  } else if (ref.IsDegree() && lay.IsUtm()) {
    each([&](const _FPOINT& p, _FPOINT& o) { lay.LonLatToLocalTm(p, o); });
  } else if (ref.IsDegree() && IsPlane(lay)) {
    ref.TransformPoints(c, lay, out, 4);
    converted = true;
  }
  if (!converted) return unconverted(0);
  if (lay.IsDegree())
    for (const _FPOINT& p : out)
      if (!InLonLatRange(p)) return unconverted(-1);
  if (KwGetProfileInt(u"SystemEnvMgr", u"SemiCoordCnvFull", 0)) {
    m_transform->SetConversion(info, &ref);
  } else {
    _ROTRECT fitted;
    fitted.FromCorners(out);
    const double rotation = m_rotation - fitted.angle;
    fitted.angle = 0;
    if (lay.IsDegree())
      m_transform->SetViewEx(fitted, m_device, rotation, 1, info, GetLayerCoordKind(refLayer));
    else
      m_transform->SetView(fitted, m_device, rotation, 1);
  }
  if (corners)
    for (int i = 0; i < 4; ++i) corners[i] = out[i];
  return 1;
}

int32_t VltPaint::PrepareCoordConversion(CoordInfo* info, _ROTRECT& rect, _FPOINT corners[4]) {
  if (!info || !info->GetFrame(rect)) return 0;
  info->GetCorners(corners);
  const bool modeOn = m_dispMode && m_dispMode->Block()[DispModeBlockAt::SemiCoordConv];
  if (!modeOn && !m_settings.semiCoordConv) return 1;
  VltLayer* refLayer = m_project ? m_project->GetCurrentLayer() : nullptr;
  if (info->IsPaper() || !refLayer) return 1;
  CoordInfo& ref = *refLayer;
  if (ref.IsDegree()) {
    if (info->IsDegree()) return 1;
    for (int i = 0; i < 4; ++i) {
      _FPOINT ll;
      info->NativeToLonLat(corners[i], ll);
      corners[i] = ll;
    }
  } else if (ref.IsUtm() || ref.IsRectKind(0)) {
    _FPOINT out[4];
    info->TransformPoints(corners, ref, out, 4);
    for (int i = 0; i < 4; ++i) corners[i] = out[i];
  } else {
    return 1;
  }
  rect.FromCorners(corners);
  return 1;
}

// ---- layer rendering-parameter lookup --------------------------------------------------------

namespace {

bool IsWideAreaStep(uint16_t step) {
  return step == kStepWideArea || step == kStepWideAreaSingle || step == kStepWideAreaLast;
}

}  // namespace

const LayerDispMode* VltPaint::FindLayerDispMode(VltLayer* layer) const {
  const bool wide = IsWideAreaStep(m_currentStep);
  const bool slaved = wide && m_wideAreaSlave;
  if (!m_dispMode || !layer || (!m_dispModeGiven && !slaved)) return nullptr;
  return FindPaintEntry(m_dispMode, layer->GetName(), wide, m_wideAreaTitle);
}

// The project layer that stands in for a wide-area layer in a slaved wide-area step.
static VltLayer* WideAreaSubstitute(VltPaintProject* project, const KwString& slotTitle) {
  VltDispModeProject* tree = project ? project->GetLayerTree() : nullptr;
  if (!tree) return nullptr;
  if (VltLayer* l = tree->FindLayer(slotTitle)) return l;
  return tree->FindLayer(kWideAreaDefault);
}

LayerDisp* VltPaint::GetLayerDisp(VltLayer* layer, int32_t kind, int32_t set) const {
  const int32_t s = VltItemTypeToIndex(kind);
  if (s < 0 || !layer || set < 0 || set > 1) return nullptr;
  if (const LayerDispMode* e = FindLayerDispMode(layer)) return const_cast<LayerDisp*>(&e->Disps[size_t(2 * s + set)]);
  if (IsWideAreaStep(m_currentStep) && m_wideAreaSlave)
    if (VltLayer* sub = WideAreaSubstitute(m_project, m_wideAreaTitle))
      if (LayerDisp* d = sub->GetLayerDisp(kind, set)) return d;
  return layer->GetLayerDisp(kind, set);
}

COLORREF VltPaint::GetLayerLabelColorOverride() const {
  if (m_currentStep == kStepWideArea && int32_t(m_settings.wvecFontColor) >= 0) return m_settings.wvecFontColor;
  return COLORREF(-1);
}

const RenderParams* VltPaint::GetLayerRenderParams(VltLayer* layer, int32_t kind) const {
  const int32_t s = VltItemTypeToIndex(kind);
  if (s < 0 || !layer) return nullptr;
  if (const LayerDispMode* e = FindLayerDispMode(layer)) {
    if (kind == kKindMesh) return layer->GetRenderParams(kind);
    return m_project ? m_project->FindRenderParams(e->RenderNames[size_t(s)]) : nullptr;
  }
  if (IsWideAreaStep(m_currentStep) && m_wideAreaSlave)
    if (VltLayer* sub = WideAreaSubstitute(m_project, m_wideAreaTitle)) layer = sub;
  return layer->GetRenderParams(kind);
}

void VltPaint::GetLayerImageFlags(VltLayer* layer, uint8_t& imageDisp, uint8_t& imageDispLevel) const {
  imageDisp = imageDispLevel = 0;
  const LayerDispMode* e = nullptr;
  if (m_dispModeGiven && m_dispMode && layer) {
    const KwString name = layer->GetName();
    e = m_dispMode->FindLayerDispMode(name.c_str());
  }
  if (e) {
    imageDisp = e->BkImage.Disp;
    imageDispLevel = e->BkImage.Level;
  } else if (m_drawLayer) {
    imageDisp = m_drawLayer->GetLayerBkImage().Disp;
    imageDispLevel = m_drawLayer->GetLayerBkImage().Level;
  }
}

static int32_t FlagsFromDb(const VltDb* db, std::vector<uint8_t>& flags) {
  const int32_t n = db->GetFieldCount();
  flags.assign(size_t(n), 0);
  for (int32_t i = 0; i < n; ++i) {
    const VltDbField* f = db->GetField(i);
    flags[size_t(i)] = uint8_t((f->RenderKey ? 1 : 0) | (f->RenderSubKey ? 2 : 0));
  }
  return n;
}

int32_t VltPaint::GetRenderKeyFlags(VltLayer* layer, int32_t kind, std::vector<uint8_t>& flags) const {
  flags.clear();
  const int32_t s = VltItemTypeToIndex(kind);
  if (s < 0 || !layer) return 0;
  if (IsWideAreaStep(m_currentStep) && m_wideAreaSlave)
    if (VltLayer* sub = WideAreaSubstitute(m_project, m_wideAreaTitle)) {
      const VltDb* db = sub->GetDb(kind);
      return db ? FlagsFromDb(db, flags) : 0;
    }
  const VltDb* db = layer->GetDb(kind);
  if (!db) return 0;
  if (const LayerDispMode* e = FindLayerDispMode(layer)) {
    const auto& fields = e->Fields[size_t(s)];
    if (int32_t(fields.size()) == db->GetFieldCount()) {
      for (const LayerDispField& f : fields) flags.push_back(uint8_t((f.RenderKey ? 1 : 0) | (f.RenderSubKey ? 2 : 0)));
      return int32_t(flags.size());
    }
  }
  return FlagsFromDb(db, flags);
}

std::vector<uint8_t> VltPaint::SelectItemAttrSwitches(VltLayer* layer, int32_t kind, int32_t set) const {
  std::vector<uint8_t> switches;
  const int32_t s = VltItemTypeToIndex(kind);
  const bool slaved = IsWideAreaStep(m_currentStep) && m_wideAreaSlave;
  if (!layer || !m_dispMode || !(m_dispModeGiven || slaved)) return switches;
  const KwString name = layer->GetName();
  const LayerDispMode* e = m_dispMode->FindLayerDispMode(name.c_str());
  if (!e || s < 0) return switches;
  const auto& fields = e->Fields[size_t(s)];
  const VltDb* db = layer->GetDb(kind);
  const size_t n = std::max(fields.size(), size_t(db ? db->GetFieldCount() : 0));
  switches.assign(n, 0);
  for (size_t i = 0; i < fields.size(); ++i) switches[i] = set == 0 ? fields[i].DispKeyF : fields[i].DispKeyB;
  return switches;
}
