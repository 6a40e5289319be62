#include "graphics/gdiplus/GdipDib.h"

#include "graphics/KwDibDraw.h"
#include "graphics/gdiplus/KwGdiContext.h"

PackedDib DibFromHBitmap(const gfx::Bitmap* bitmap) {
  if (!bitmap || bitmap->IsNull()) return {};
  const int bits = bitmap->Format() == gfx::BitmapFormat::Mono     ? 1
                   : bitmap->Format() == gfx::BitmapFormat::Argb32 ? 32
                                                                   : 24;
  return bitmap->ToPackedDib(bits);
}

void DrawDCBitmapGdip(KwGdiContext* context, int x, int y, int w, int h, gfx::DC& dc, int sx, int sy, uint8_t alpha) {
  if (!context) return;
  const gfx::Bitmap* selected = dc.SelectedBitmap();
  if (!selected || selected->IsNull()) return;
  context->DrawImageRect(selected, x, y, w, h, sx, sy, w, h, alpha, 0);
}

void BlendImage(KwGdiContext* context, gfx::DC* target, int x, int y, int w, int h, gfx::DC& source, int sx, int sy,
                uint8_t alpha) {
  if (context)
    DrawDCBitmapGdip(context, x, y, w, h, source, sx, sy, alpha);
  else if (target)
    AlphaBlendDC(*target, x, y, w, h, source, sx, sy, alpha, false);
}

std::shared_ptr<gfx::Bitmap> CreateGdipBitmap(int width, int height, int bitsPerPixel) {
  if (width <= 0 || height <= 0 || int64_t{width} * height > (int64_t{1} << 28)) return nullptr;
  auto b = std::make_shared<gfx::Bitmap>(width, height,
                                         bitsPerPixel == 32 ? gfx::BitmapFormat::Argb32 : gfx::BitmapFormat::Rgb24);
  if (b->IsNull()) return nullptr;
  return b;
}

std::optional<LOGFONTW> CreateGdipFont(const gfx::DC& dc, const LOGFONTW* font) {
  if (font) return *font;
  return dc.GetFont().Log();
}
