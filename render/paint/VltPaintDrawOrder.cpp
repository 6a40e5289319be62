// The display mode a paint draws with, its completed draw order and the layer visibility
// overrides; and the overprint kinds of printed maps, which grow the view by a margin so
// that things crossing the frame edge print whole.
#include <algorithm>

#include "model/base/VltBase.h"
#include "model/layer/VltLayer.h"
#include "render/paint/VltPaint.h"

namespace {
// Projects with this many layers or more keep their display mode's entries as they are:
// refreshing them at every paint would cost more than the paint.
constexpr int32_t kRefreshLayerLimit = 100;
}  // namespace

void VltPaint::LoadDrawOrderFromProject(VltPaintProject* project) {
  if (!project) return;
  m_dispMode = project->GetDispMode();
  m_dispModeGiven = 0;
  if (!m_dispMode) return;
  VltDispModeProject* tree = project->GetLayerTree();
  if (tree && tree->GetLayerCount() < kRefreshLayerLimit) m_dispMode->StoreFromProject(tree, true);
  m_dispMode->CopyDrawOrder(m_drawOrder);
}

void VltPaint::SetDisplayMode(VltDispMode* mode) {
  if (!mode) return;
  m_dispMode = mode;
  m_dispModeGiven = 1;
  mode->CopyDrawOrder(m_drawOrder);
  if (!m_project) return;
  m_visibilityOverrides = BuildLayerVisibilityOverrides(mode, m_project->GetLayerTree());
}

int32_t VltPaint::SortCodesByDrawOrder(std::vector<int32_t>& codes) const {
  auto position = [this](int32_t code) {
    auto it = m_stepPositions.find(uint16_t(code));
    return it == m_stepPositions.end() ? 0 : it->second;
  };
  std::stable_sort(codes.begin(), codes.end(), [&](int32_t a, int32_t b) { return position(a) < position(b); });
  return int32_t(codes.size());
}

// ---- overprint kinds ----------------------------------------------------------------------

namespace {

const char16_t* OverPrintKey(int32_t kind) {
  switch (kind % 10) {
    case kOverPrintText:
      return u"TextOverPrintMode";
    case kOverPrintSymbol:
      return u"SymOverPrintMode";
    case kOverPrintArc:
      return u"ArcOverPrintMode";
    case kOverPrintPolygon:
      return u"PolOverPrintMode";
    case kOverPrintBkPicture:
      return u"BkPicOverPrintMode";
    case kOverPrintImage:
      switch (kind / 10 % 10) {
        case 1:
          return u"WImageOverPrintMode";
        case 2:
          return u"HMeshOverPrintMode";
        case 3:
          return u"WMSOverPrintMode";
        case 4:
          return u"AuxImagePrintMode";
        case 5:
          return u"CJImagePrintMode";
        case 6:
          return u"UrlImagePrintMode";
        default:
          return u"BkImageOverPrintMode";
      }
    default:
      return nullptr;
  }
}

// The line-symbol renderer keeps the painter's view; it must see the grown or restored one.
void RebindLineSymbols(VltPaint& paint) {
  VltPaintLineSymbols& symbols = paint.Neighbours().LineSymbols();
  if (symbols.Available()) symbols.BeginPaint(paint);
}

}  // namespace

void VltPaint::SetOverPrintKind(int32_t kind, int32_t on, double marginMm) {
  if (kind < 1 || kind > 6) return;
  m_overPrintOn[size_t(kind - 1)] = on;
  m_overPrintMargin[size_t(kind - 1)] = marginMm;
}

double VltPaint::GetOverPrintMargin(int32_t kind) const {
  const int32_t k = kind % 10;
  if (k < 1 || k > 6 || !m_overPrintOn[size_t(k - 1)]) return 0;
  return m_overPrintMargin[size_t(k - 1)];
}

void VltPaint::GrowForOverPrint(double marginMm, VltLayer* layer) {
  m_savedClipDevice = m_clipDevice;
  m_savedDevice = m_device;
  m_savedView = m_view;
  const double f = marginMm / 25.4 * m_logicalDpi;
  const double w = m_clipDevice.maxx - m_clipDevice.minx, h = m_clipDevice.maxy - m_clipDevice.miny;
  m_clipDevice = {m_clipDevice.minx - f, m_clipDevice.miny - f, m_clipDevice.maxx + f, m_clipDevice.maxy + f};
  if (w > 0) m_view.width *= 1 + 2 * f / w;
  if (h > 0) m_view.height *= 1 + 2 * f / h;
  const double dw = m_device.maxx - m_device.minx, dh = m_device.maxy - m_device.miny;
  const double gx = w > 0 ? f / w * dw : 0, gy = h > 0 ? f / h * dh : 0;
  m_device = {m_device.minx - gx, m_device.miny - gy, m_device.maxx + gx, m_device.maxy + gy};
  UpdateViewTransform();
  if (layer) m_layerScale = layer->GetScaleDenominator();
  SetCurrentLayer(layer);
  m_savedClipToView = m_clipToView;
  m_clipToView = 1;
  m_overPrintActive = 1;
}

void VltPaint::SetupOverPrint(VltLayer* object, int32_t kind, int32_t mode) {
  SetupOverPrintFor(object, object, kind, mode);
}

void VltPaint::SetupOverPrintForObject(const VltBase* object, int32_t kind, int32_t mode) {
  SetupOverPrintFor(object, nullptr, kind, mode);
}

void VltPaint::SetupOverPrintFor(const VltBase* object, VltLayer* layer, int32_t kind, int32_t mode) {
  if (m_layersOnly) return;
  if (std::none_of(m_overPrintOn.begin(), m_overPrintOn.end(), [](int32_t on) { return on != 0; })) return;
  double m = GetOverPrintMargin(kind);
  const int32_t k = kind % 10;
  if (k == kOverPrintText && m_overPrintOn[0]) mode |= m_settings.textOverPrintMode;
  if (k == kOverPrintSymbol && m_overPrintOn[1]) mode |= m_settings.symOverPrintMode;
  const char16_t* key = OverPrintKey(kind);
  if (object && key && object->GetKeyInt(key, 1) == 0) m = 0;
  GrowForOverPrint(m, layer ? layer : m_drawLayer);
  if (mode & 1)
    ResetClip();
  else
    ClipToView(1);
  RebindLineSymbols(*this);
}

void VltPaint::EndOverPrint(int32_t mode) {
  if (!m_overPrintActive) return;
  m_clipDevice = m_savedClipDevice;
  m_device = m_savedDevice;
  m_view = m_savedView;
  VltLayer* layer = m_drawLayer;
  UpdateViewTransform();
  SetCurrentLayer(layer);
  m_clipToView = m_savedClipToView;
  m_overPrintActive = 0;
  if (!(mode & 1)) ClipToView(1);
  RebindLineSymbols(*this);
}

int32_t VltPaint::SetupOverPrintForLayer(_FRECT& out, VltLayer* layer, int32_t selector) {
  out = m_worldView;
  if (m_layersOnly) return 0;
  if (std::none_of(m_overPrintOn.begin(), m_overPrintOn.end(), [](int32_t on) { return on != 0; })) return 0;
  const int32_t low = selector & 0xFF;
  double m = 0;
  if (low == 0) {
    for (int k = 1; k <= 4; ++k) m = std::max(m, GetOverPrintMargin(k));
  } else if (low == 1) {
    m = std::max(0.0, GetOverPrintMargin(kOverPrintBkPicture));
  } else if (low >= 10 && low <= 16) {
    m = std::max(0.0, GetOverPrintMargin(low * 10 - 94));
  } else {
    return 0;
  }
  GrowForOverPrint(m, layer);
  out = m_grownWorldView;
  EndOverPrint(0);
  return 1;
}
