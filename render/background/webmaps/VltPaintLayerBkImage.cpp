// Per-layer steps 511 and 512: a layer's background image stretched over the layer's
// frame, below (511) or above (512) its items; or, for a layer keyed to the outside keyed
// map database, the database's image of the view. Strongly magnified images are cut to
// their visible pixels and enlarged by pixel repetition so that they keep hard edges.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/KwLog.h"
#include "foundation/KwProfile.h"
#include "graphics/image/KwWIC.h"
#include "model/base/DispModeBlock.h"
#include "model/layer/LayerDisp.h"
#include "model/layer/VltLayer.h"
#include "model/layer/VltLayerServices.h"
#include "platform/CFile.h"
#include "platform/KwFormat.h"
#include "raster/image/VltImage.h"
#include "render/background/images/ImageDrawTypes.h"
#include "render/background/images/MagnifiedCutOut.h"
#include "render/background/tiles/CJServiceKey.h"
#include "render/background/tiles/TileHttpRead.h"
#include "render/background/tiles/VltBackgroundScopes.h"
#include "render/background/webmaps/LayerBkImageDraw.h"
#include "render/paint/VltPaint.h"
#include "render/view/VltViewTransform.h"

namespace {

// The palette edit of the settings' bit-mask record; null when it edits nothing.
const PaletteEdit* PaletteEditOf(const LayerBkImage& s, PaletteEdit& out) {
  const SmallStyleRecord& r = s.BitMask;
  if (r.Byte0 == 0 && r.Byte1 == 0) return nullptr;
  out.hideMask = r.Byte0;
  out.planeMask = r.Byte1;
  for (size_t i = 0; i < 8; ++i) std::memcpy(&out.planeColours[i], r.Data.data() + 4 * i, 4);
  return &out;
}

}  // namespace

int32_t LayerBkImageTransparency(const LayerBkImage& s) {
  if (!s.TransparentFlag) return 0;
  const int32_t tolerance = s.OptionWord;
  return tolerance > 0 ? (tolerance | 0xC0) : s.TransparentFlag;
}

COLORREF LayerBkImageColour(const LayerBkImage& s) {
  return s.OptionsC[2] ? (s.Color | 0xFE000000u) : s.Color;
}

KwString KeyedMapQuery(const KeyedMapRequest& r) {
  KwString q = KwFormat(u"MK1=%s&K2=%s&D=PC&X=%.8f&Y=%.8f&W=%d&H=%d&SCL=%.0f&CS=%d&ROT=%.3f",
                        CJEncodePathSegment(r.k1), CJEncodePathSegment(r.k2), r.x, r.y, r.width, r.height, r.scale,
                        r.cs, r.rotation == 0 ? 0.0 : r.rotation);
  if (!r.tab.empty()) q += u"&TAB=" + CJEncodePathSegment(r.tab);
  if (!r.cmp.empty()) q += u"&CMP=" + CJEncodePathSegment(r.cmp);
  return q;
}

void KeyedMapSize(int32_t width, int32_t height, int32_t maxSize, int32_t& w, int32_t& h) {
  w = width, h = height;
  if (maxSize <= 0) return;
  if (w > h && w > maxSize) {
    h = int32_t(int64_t(h) * maxSize / w);
    w = maxSize;
  } else if (w <= h && h > maxSize) {
    w = int32_t(int64_t(w) * maxSize / h);
    h = maxSize;
  }
}

void VltPaint::DrawLayerBkImageStep(const uint8_t* flags, int32_t, int32_t code) {
  if (CheckCancel() || !flags || flags[DispFlagAt::Image - DispFlagAt::Frame] == 0) return;
  VltLayer* layer = m_drawLayer;
  if (!layer) return;
  uint8_t disp = 0, level = 0;
  GetLayerImageFlags(layer, disp, level);
  if (disp == 0 || (level == 0 && code == 512) || (level != 0 && code == 511)) return;
  if (!layer->GetKey(u"@MappleK1").empty() && !layer->GetKey(u"@MappleK2").empty()) {
    KwString server;
    KwGetProfileString(server, kKeyedMapSection, kKeyedMapServerKey, u"");
    if (!server.empty()) {
      DrawKeyedMapImage();
      return;
    }
    // Without the database's address the layer shows its own image; said once a run.
    static bool said = false;
    if (!said) {
      said = true;
      KwLogPrint(u"The keyed map database has no server address (\"%s\"/\"%s\"): the layer's own image is drawn.",
                 kKeyedMapSection, kKeyedMapServerKey);
    }
  }
  LayerBkImage& settings = layer->GetLayerBkImage();
  VltLayerImage* holder = layer->GetImage(0);
  auto* image = holder ? dynamic_cast<VltImage*>(holder->GetXmlObject()) : nullptr;
  if (!image || !image->GetDib()) return;
  const VltGdiSuspendScope gdi(*this, settings.OptionsC[1] != 0);
  VltOverPrintScope scope(*this, layer, kOverPrintLayerImage, 1);
  DrawLayerBkImage(layer, image->GetDib(), settings, image->IsCmyk() ? 1 : 0);
}

void VltPaint::DrawLayerBkImage(VltLayer* layer, const std::vector<uint8_t>* dib, const LayerBkImage& s,
                                int32_t cmyk) {
  const auto view = ViewDib(dib);
  if (!layer || !view) return;
  const int32_t W = view->Width(), H = view->Height();
  _ROTRECT frame;
  if (!layer->GetFrame(frame) || frame.width <= 0 || frame.height <= 0) return;
  _FPOINT c[4];
  layer->GetCorners(c);
  const int32_t projection = layer->Data().Projection;
  const bool mercatorView = m_transform->IsWebMercator() != 0;
  ImageSourceRect visible;
  double scale = 0;
  if (!PlaceImageByPoints(c, _FRECT{0, 0, double(W), double(H)}, visible, &scale,
                          projection == 0 && mercatorView ? 1 : 0))
    return;
  uint32_t flags = cmyk ? uint32_t(kDrawDibOwnAlpha) : 0u;
  flags |= projection == 1 ? kDrawDibMercatorRows : kDrawDibLatitudeRows;
  const int32_t transparency = LayerBkImageTransparency(s);
  const COLORREF colour = LayerBkImageColour(s);
  PaletteEdit editStore;
  const PaletteEdit* edit = PaletteEditOf(s, editStore);
  const uint8_t alpha = uint8_t(s.Alpha);
  const int32_t mode = s.AlphaFlag;

  MagnifiedCutOut part;
  if ((s.OptionsC[0] != 0 || m_settings.imageDrawMode != 0) && scale > 2 &&
      MakeMagnifiedCutOut(*dib, visible, scale, c, *layer,
                          mercatorView && projection == 1 ? &m_transform->Projector() : nullptr, part)) {
    DrawDib(&part.dib, part.corners, colour, edit, transparency, s.TransparentColor, mode, alpha, flags);
    return;
  }
  DrawDib(dib, c, colour, edit, transparency, s.TransparentColor, mode, alpha, flags | 1);
}

void VltPaint::DrawKeyedMapImage() {
  VltLayer* layer = m_drawLayer;
  if (!layer) return;
  KeyedMapRequest r;
  r.k1 = layer->GetKey(u"@MappleK1");
  r.k2 = layer->GetKey(u"@MappleK2");
  r.tab = layer->GetKey(u"@MappleTAB");
  r.cmp = layer->GetKey(u"@MappleCMP");
  const int32_t maxSize = layer->GetKeyInt(u"@MappleMAXSIZE", 1024);
  KwString server;
  KwGetProfileString(server, kKeyedMapSection, kKeyedMapServerKey, u"");
  if (server.empty()) return;

  CoordInfo g;
  g.SetCoordType(CoordInfoData::kTypeDegrees);
  _FPOINT f[4];
  if (BeginLayerCoordConversion(&g, 1, f) < 0) return;
  struct Restore {
    VltPaint& p;
    ~Restore() { p.RestoreViewTransform(); }
  } restore{*this};
  _ROTRECT fr;
  fr.FromCorners(f);
  r.x = fr.cx * 3600;
  r.y = fr.cy * 3600;
  KeyedMapSize(int32_t(m_device.maxx - m_device.minx), int32_t(m_device.maxy - m_device.miny), maxSize, r.width,
               r.height);
  if (r.width < 1 || r.height < 1) return;
  const double a = m_view.angle + m_rotation;
  const double degrees = std::fabs(a) > 0.0001 ? a * 180 / kPi : 0;
  // The frame is in degrees: its width is measured as degrees whatever the layer's system.
  const _FPOINT centre{fr.cx, fr.cy, 0};
  double mx = 0, my = 0;
  g.NativeLengthToMetres(fr.width, &mx, &my, &centre);
  r.scale = mx;
  r.cs = layer->IsJgd() ? 1 : 0;
  r.rotation = -degrees;

  if (!server.ends_with(u"/") && !server.ends_with(u"?")) server += u'/';
  CMemFile answer;
  const int32_t status = _HttpRead(server + KeyedMapQuery(r), answer, nullptr, [this] { return CheckCancel() == 0; });
  if (status != 200 || answer.GetLength() == 0) return;
  KwWIC wic;
  const PackedDib dib =
      wic.LoadMemory(u".jpg", std::span<const uint8_t>(answer.GetBuffer(), size_t(answer.GetLength())));
  if (dib.empty()) return;

  const LayerBkImage& s = layer->GetLayerBkImage();
  const COLORREF colour = LayerBkImageColour(s);
  _FPOINT corners[4];
  if (degrees == 0) {
    fr.GetCorners(corners);
  } else {
    _ROTRECT flat = fr;
    flat.angle = 0;
    _FPOINT flatCorners[4], plane[4];
    flat.GetCorners(flatCorners);
    for (int i = 0; i < 4; ++i) g.DegToZonePlane(flatCorners[i], plane[i], &centre);
    _ROTRECT fr2;
    fr2.FromCorners(plane);
    fr2.angle = a;
    fr2.GetCorners(plane);
    for (int i = 0; i < 4; ++i) g.ZonePlaneToDeg(plane[i], corners[i], &centre);
  }
  PaletteEdit editStore;
  DrawDib(&dib, corners, colour, PaletteEditOf(s, editStore), s.TransparentFlag, s.TransparentColor, s.AlphaFlag,
          uint8_t(s.Alpha), kDrawDibLatitudeRows);
}
