// Pictures in HTML text: icons, bitmaps and image-strip cells with their looks and shadows,
// and the tiled background picture of a table.
#include <algorithm>

#include "ui/base/KwResourceImages.h"
#include "ui/html/CPPHtmlDrawer.h"
#include "ui/html/HtmlNumbers.h"

using namespace htmlnum;

namespace {

constexpr int32_t kSystemIconSize = 32;
// A picture is drawn only up to this many pixels (its space is reserved whatever its size):
// the effects work on a copy of the drawn size.
constexpr int64_t kMaxPicturePixels = int64_t{8192} * 8192;

}  // namespace

std::shared_ptr<const KwIcon> KwIconFromPicture(const gfx::Bitmap& picture) {
  if (picture.IsNull()) return nullptr;
  const int w = picture.Width(), h = picture.Height();
  auto icon = std::make_shared<KwIcon>();
  icon->color = std::make_shared<gfx::Bitmap>(w, h, gfx::BitmapFormat::Rgb24);
  icon->mask = std::make_shared<gfx::Bitmap>(w, h, gfx::BitmapFormat::Rgb24);
  if (icon->color->IsNull() || icon->mask->IsNull()) return nullptr;
  const bool alpha = picture.Format() == gfx::BitmapFormat::Argb32;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool opaque = !alpha || (picture.GetArgb(x, y) >> 24) >= 128;
      icon->color->SetPixel(x, y, opaque ? picture.GetPixel(x, y) : RGB(0, 0, 0));
      icon->mask->SetPixel(x, y, opaque ? RGB(0, 0, 0) : RGB(255, 255, 255));
    }
  icon->hotspot = POINT{w / 2, h / 2};
  return icon;
}

void CPPHtmlDrawer::ReadImageAttrs(KwStringView tag, int32_t pos, HtmlImageAttrs& a) {
  for (;;) {
    const KwString attr = GetAttrName(tag, pos);
    if (attr.empty()) break;
    const KwString v = GetAttrValue(tag, pos, u'=', u" ");
    const bool percent = !v.empty() && v.back() == u'%';
    const int32_t written = percent ? Clamp(static_cast<int64_t>(ReadDecimal(v.substr(0, v.size() - 1))), kMaxCoord) : 0;
    if (attr == u"index") a.index = ReadInteger(v, a.index);
    else if (attr == u"idres") a.idres = ReadInteger(v, a.idres);
    else if (attr == u"iddll") a.iddll = ReadInteger(v, a.iddll);
    else if (attr == u"handle") a.handle = v.empty() ? a.handle : ReadCInteger(v, INT64_MAX);
    else if ((attr == u"file" || attr == u"src") && !v.empty()) a.file = v;
    else if (attr == u"srcdll" && !v.empty()) a.srcdll = v;
    else if (attr == u"mask") a.maskColor = ParseColor(v, a.maskColor), a.useMask = 1;
    else if (attr == u"style") a.style = a.hotStyle = ParseImageStyle(v);
    else if (attr == u"hotstyle") a.hotStyle = ParseImageStyle(v);
    else if (attr == u"cx") a.cx = static_cast<int32_t>(ReadLength(v, a.cx, false));
    else if (attr == u"cy") a.cy = static_cast<int32_t>(ReadLength(v, a.cy, false));
    else if (attr == u"width") {
      a.widthMode = percent ? 1 : 0;
      a.widthPercent = written;
      a.width = static_cast<int32_t>(ReadLength(v, a.width, false));
    } else if (attr == u"height") {
      a.heightMode = percent ? 1 : 0;
      a.heightPercent = written;
      a.height = static_cast<int32_t>(ReadLength(v, a.height, false));
    } else if (attr == u"size") {
      a.widthMode = a.heightMode = 2;
      a.width = a.height = static_cast<int32_t>(ReadLength(v, a.width, false));
    }
  }
}

bool CPPHtmlDrawer::HasImageShadow(const HtmlImageAttrs& a) const {
  return ((a.style | a.hotStyle) & (kImageHardShadow | kImageSoftShadow)) != 0;
}

template <class Paint>
void CPPHtmlDrawer::PlacePicture(int32_t w, int32_t h, const HtmlImageAttrs& a, bool measure, Paint paint) {
  const bool shadow = HasImageShadow(a) && w != 0 && h != 0;
  const int32_t rw = shadow ? Clamp(int64_t{w} + m_shadowDx, kMaxCoord) : w;
  const int32_t rh = shadow ? Clamp(int64_t{h} + m_shadowDy, kMaxCoord) : h;
  if (measure) m_line.align = m_style.textAlign;
  const POINT corner = PlaceObject(rh, measure);
  if (!measure && w != 0 && h != 0) {
    AddLinkArea(RECT{corner.x, corner.y, Clamp(int64_t{corner.x} + rw, kMaxCoord), Clamp(int64_t{corner.y} + rh, kMaxCoord)});
    const bool hot = m_style.linkKind != 0 && m_hoverLink == m_linkId;
    if (w > 0 && h > 0 && int64_t{w} * h <= kMaxPicturePixels)
      paint(corner, static_cast<uint32_t>(hot ? a.hotStyle : a.style), HasImageShadow(a));
  }
  MoveX(rw);
}

void CPPHtmlDrawer::ImageElement(gfx::DC& dc, const KwString& name, KwStringView tag, int32_t pos, bool measure) {
  HtmlImageAttrs a;
  auto paintIcon = [&](const KwIcon* icon, int32_t w, int32_t h) {
    return [&, icon, w, h](POINT c, uint32_t look, bool shadow) {
      m_drawManager.PaintIcon(dc, c.x, c.y, w, h, icon, look, shadow, m_shadowDx, m_shadowDy, m_shadowBlurX,
                              m_shadowBlurY, m_shadowColor);
    };
  };
  auto paintBitmap = [&](const gfx::Bitmap* bitmap, int32_t w, int32_t h) {
    return [&, bitmap, w, h](POINT c, uint32_t look, bool shadow) {
      m_drawManager.PaintBitmap(dc, c.x, c.y, w, h, bitmap, a.useMask != 0, a.maskColor, look, shadow, m_shadowDx,
                                m_shadowDy, m_shadowBlurX, m_shadowBlurY, m_shadowColor);
    };
  };
  const auto hasSource = [&] { return a.idres != 0 || a.iddll != 0 || a.handle != 0 || !a.file.empty(); };

  if (name == u"icon") {
    a.width = a.height = kSystemIconSize;
    ReadImageAttrs(tag, pos, a);
    if (!hasSource()) return;
    std::shared_ptr<const KwIcon> icon;
    if (a.idres != 0) icon = LoadIconFromApp(a.idres, a.width, a.height);
    else if (!a.file.empty()) icon = LoadIconFromFile(a.file, a.width, a.height);
    else if (a.iddll != 0) icon = LoadIconFromModule(a.iddll, a.width, a.height, a.srcdll);
    else if (auto it = m_handleIcons.find(a.handle); it != m_handleIcons.end()) icon = it->second;
    if (!icon) return;
    const SIZE size = m_drawManager.MeasureIcon(icon.get());
    PlacePicture(size.cx, size.cy, a, measure, paintIcon(icon.get(), size.cx, size.cy));
    return;
  }

  if (name == u"img" || name == u"bmp") {
    ReadImageAttrs(tag, pos, a);
    if (!hasSource()) return;
    std::shared_ptr<const gfx::Bitmap> bitmap;
    if (a.idres != 0) bitmap = LoadBitmapFromApp(a.idres);
    else if (!a.file.empty()) bitmap = LoadImageFileBitmap(a.file);
    else if (a.iddll != 0) bitmap = LoadBitmapFromModule(a.iddll, a.srcdll);
    else if (auto it = m_handleBitmaps.find(a.handle); it != m_handleBitmaps.end()) bitmap = it->second;
    if (!bitmap) return;
    const SIZE natural = m_drawManager.MeasureBitmap(bitmap.get());
    const int64_t nw = natural.cx, nh = natural.cy;
    int64_t w, h;
    if (a.widthMode == 2 && a.width > 0) {
      const int64_t s = a.width;
      if (nh < nw) w = s, h = nw > 0 ? s * nh / nw : 0;
      else h = s, w = nh > 0 ? s * nw / nh : 0;
    } else {
      w = a.widthMode == 1 ? MulDiv(nw, a.widthPercent, 100) : a.width;
      h = a.heightMode == 1 ? MulDiv(nh, a.heightPercent, 100) : a.height;
      if (w < 1 && h < 1) w = nw, h = nh;
      else if (w < 1 && h > 0 && nh > 0) w = h * nw / nh;
      else if (h < 1 && w > 0 && nw > 0) h = w * nh / nw;
    }
    const int32_t dw = Clamp(w, kMaxCoord), dh = Clamp(h, kMaxCoord);
    PlacePicture(dw, dh, a, measure, paintBitmap(bitmap.get(), dw, dh));
    return;
  }

  // "ilst": a cell of an image strip, or an icon of the drawer's image list.
  a.cx = a.cy = kSystemIconSize;
  a.width = a.height = 100;
  a.widthMode = a.heightMode = 1;
  ReadImageAttrs(tag, pos, a);
  if (hasSource()) {
    std::shared_ptr<const gfx::Bitmap> strip;
    if (a.idres != 0) strip = LoadBitmapFromApp(a.idres);
    else if (!a.file.empty()) strip = LoadBitmapFromFile(a.file);
    else if (a.iddll != 0) strip = LoadBitmapFromModule(a.iddll, a.srcdll);
    else if (auto it = m_handleBitmaps.find(a.handle); it != m_handleBitmaps.end()) strip = it->second;
    if (!strip || a.cx <= 0 || a.cy <= 0) return;
    const int32_t w = a.widthMode != 0 ? MulDiv(a.cx, a.width, 100) : a.width;
    const int32_t h = a.heightMode != 0 ? MulDiv(a.cy, a.height, 100) : a.height;
    const int32_t columns = strip->Width() / a.cx, rows = strip->Height() / a.cy;
    if (columns == 0 || rows == 0 || a.index < 0 || int64_t{a.index} >= int64_t{columns} * rows) return;
    const int32_t sx = (a.index % columns) * a.cx, sy = (a.index / columns) * a.cy;
    PlacePicture(w, h, a, measure, [&](POINT c, uint32_t look, bool shadow) {
      gfx::Bitmap cell(a.cx, a.cy, gfx::BitmapFormat::Rgb24);
      if (cell.IsNull()) return;
      for (int32_t y = 0; y < a.cy; ++y)
        for (int32_t x = 0; x < a.cx; ++x) cell.SetPixel(x, y, strip->GetPixel(sx + x, sy + y));
      m_drawManager.PaintBitmap(dc, c.x, c.y, w, h, &cell, a.useMask != 0, a.maskColor, look, shadow, m_shadowDx,
                                m_shadowDy, m_shadowBlurX, m_shadowBlurY, m_shadowColor);
    });
    return;
  }
  if (!m_imageList || a.index < 0 || a.index >= m_imageList->Count()) return;
  const int32_t w = a.widthMode != 0 ? MulDiv(m_imageList->ImageWidth(), a.width, 100) : a.width;
  const int32_t h = a.heightMode != 0 ? MulDiv(m_imageList->ImageHeight(), a.height, 100) : a.height;
  const auto icon = KwIconFromPicture(m_imageList->Image(a.index));
  if (!icon) return;
  PlacePicture(w, h, a, measure, paintIcon(icon.get(), w, h));
}

void CPPHtmlDrawer::DrawBackgroundImage(gfx::DC& dc, int32_t x, int32_t y, int32_t width, int32_t height,
                                        KwStringView source) {
  if (source.size() <= 5) return;
  int32_t pos = 0;
  if (!SkipToWord(source, pos)) return;
  const int32_t start = pos;
  if (!FindOneOf(source, pos, u" :")) return;
  const KwStringView key = source.substr(start, pos - start);
  const KwString value = GetAttrValue(source, pos, u':', u";");
  std::shared_ptr<const gfx::Bitmap> bitmap;
  if (key == u"idres") bitmap = LoadBitmapFromApp(ReadInteger(value, 0));
  else if (key == u"iddll") bitmap = LoadBitmapFromModule(ReadInteger(value, 0), KwStringView());
  else if (key == u"file") bitmap = LoadBitmapFromFile(value);
  if (!bitmap || width > kMaxFillSide || height > kMaxFillSide) return;
  auto mem = dc.CreateCompatibleDC();
  if (!mem) return;
  mem->SelectBitmap(std::make_shared<gfx::Bitmap>(bitmap->Clone()));
  m_drawManager.TileCopy(dc, x, y, width, height, *mem, 0, 0, bitmap->Width(), bitmap->Height());
}
