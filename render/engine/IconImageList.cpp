#include "render/engine/IconImageList.h"

#include <algorithm>
#include <cmath>

#include "graphics/gdiplus/KwGdiContext.h"
#include "graphics/gdiplus/KwGdiLib.h"
#include "graphics/KwDib.h"
#include "graphics/style/VSymbol.h"
#include "model/render/RenderParams.h"
#include "render/engine/PntPatDraw.h"

void DrawIconCentred(gfx::DC& dc, const PntPat& pat, const RECT& rect, int option) {
  const int kind = PntPat::GetImageKind(&pat) & 3;
  const double cx = (rect.left + rect.right) / 2.0, cy = (rect.top + rect.bottom) / 2.0;
  const double cellW = rect.right - rect.left, cellH = rect.bottom - rect.top;
  const double factor = pat.Factor > 0 ? pat.Factor : 1.0;
  // The extent of the symbol in pixels and its centre relative to the anchor (y downward).
  double w = 0, h = 0, offX = 0, offY = 0;
  const int dpi = dc.Dpi() > 0 ? dc.Dpi() : 96;
  if (kind == kImageDib) {
    const auto view = ViewDib(pat.Image.get());
    if (!view) return;
    w = view->Width() * factor;
    h = view->Height() * factor;
    offX = (view->Width() / 2.0 - pat.Spot.x) * factor;
    offY = (view->Height() / 2.0 - pat.Spot.y) * factor;
  } else if (kind == kImageVSymbol) {
    VSymbolHeader head;
    if (!head.Read(BlobBytes(pat.Image))) return;
    const double k = dpi / 25.4 * factor;
    w = std::abs(head.Rect[2] - head.Rect[0]) * k;
    h = std::abs(head.Rect[3] - head.Rect[1]) * k;
    offX = ((head.Rect[0] + head.Rect[2]) / 2 - pat.Spot.x) * k;
    offY = -((head.Rect[1] + head.Rect[3]) / 2 - pat.Spot.y) * k;
  } else {
    return;
  }
  double scale = 1;
  if ((option & kIconCellFit) && w > 0 && h > 0) scale = std::min({1.0, 0.9 * cellW / w, 0.9 * cellH / h});
  const POINT at{static_cast<int>(std::lround(cx - offX * scale)), static_cast<int>(std::lround(cy - offY * scale))};
  std::unique_ptr<KwGdiContext> context;
  if (option & kIconCellSmooth) context = KwGdiLib::CreateContext(dc);
  DrawPntPat(context.get(), dc, pat, at, scale, dpi, 0, 1.0, kNoOverrideColor, 0);
}

std::vector<gfx::Bitmap> MakeIconImageList(RenderParams& set, int width, int height, int option,
                                           std::span<const int32_t> codes) {
  std::vector<gfx::Bitmap> cells;
  if (set.GetPntPatCount() == 0 || width <= 0 || height <= 0) return cells;
  cells.reserve(codes.size());
  for (const int32_t code : codes) {
    auto bitmap = std::make_shared<gfx::Bitmap>(width, height, gfx::BitmapFormat::Rgb24);
    bitmap->Fill(0xFFFFFF);
    if (const PntPat* pat = set.GetPntPat(code, 1, nullptr)) {
      gfx::CairoDC dc(bitmap, 96);
      DrawIconCentred(dc, *pat, RECT{0, 0, width, height}, option);
    }
    cells.push_back(bitmap->Clone());
  }
  return cells;
}
