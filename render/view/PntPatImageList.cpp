#include "render/view/PntPatImageList.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "graphics/KwDib.h"
#include "graphics/KwDibBlend.h"
#include "graphics/gdiplus/KwGdiContext.h"
#include "graphics/gdiplus/KwGdiLib.h"
#include "graphics/style/VSymbol.h"
#include "model/render/RenderParams.h"
#include "platform/KwWindowSystem.h"
#include "platform/gfx/DC.h"
#include "render/engine/PntPatDraw.h"

namespace {

constexpr size_t kVSymbolRotationOffset = 40;

PntPatCellFit FitBitmap(const PntPat& pat, int cellWidth, int cellHeight, int magnification) {
  PntPatCellFit fit;
  auto v = ViewDib(pat.Image.get());
  if (!v || v->Width() <= 0 || v->Height() <= 0) return fit;
  PntPat::CopyFrom(&fit.pat, &pat);
  const int w = v->Width(), h = v->Height();
  // Cells are square in practice; a cell that is not is fitted in each direction.
  if (cellWidth < w || cellHeight < h) {
    const double factor = pat.Factor == 0 ? 1.0 : pat.Factor;
    fit.pat.Factor = static_cast<float>(factor * 0.99 * std::min(double(cellHeight) / h, double(cellWidth) / w));
  } else {
    fit.pat.Factor = magnification == 2 ? 1.5f : magnification == 3 ? 2.0f : 1.0f;
  }
  fit.pat.Spot = {std::trunc(w / 2.0), std::trunc(h / 2.0)};
  if (v->BitCount() != 24) {
    PackedDib converted = DibTo24Bit(pat.Image.get(), 0);
    if (converted.empty()) return PntPatCellFit{};
    fit.pat.ImageSize = static_cast<uint32_t>(converted.size());
    fit.pat.Image = std::make_shared<std::vector<uint8_t>>(std::move(converted));
  }
  fit.drawable = true;
  return fit;
}

PntPatCellFit FitVector(const PntPat& pat, int cellWidth, int cellHeight, int dpi) {
  PntPatCellFit fit;
  VSymbolHeader head;
  if (!head.Read(BlobBytes(pat.Image))) return fit;
  const double w = std::abs(head.Rect[2] - head.Rect[0]) * dpi / 25.4;
  const double h = std::abs(head.Rect[3] - head.Rect[1]) * dpi / 25.4;
  if (!(w > 0) || !(h > 0)) return fit;  // a symbol with no extent has nothing to fit
  PntPat::CopyFrom(&fit.pat, &pat);
  // One symbol unit becomes `scale` millimetres whatever the stored factors, and the
  // symbol is shown unturned; the stored record keeps its factor and rotation.
  fit.pat.Factor = 1;
  fit.pat.FactorY = 0;
  if (head.Rotation != 0) {
    auto unturned = std::make_shared<std::vector<uint8_t>>(*pat.Image);
    const float zero = 0;
    std::memcpy(unturned->data() + kVSymbolRotationOffset, &zero, sizeof zero);
    fit.pat.Image = std::move(unturned);
  }
  fit.scale = 0.95 * std::min(cellWidth / w, cellHeight / h);
  fit.drawable = true;
  return fit;
}

// Keeps the process-wide default interpolation for the length of one cell.
class InterpolationScope {
 public:
  InterpolationScope() : m_saved(KwGdiLib::GetDefaultInterpolationMode()) {}
  ~InterpolationScope() { KwGdiLib::SetDefaultInterpolationMode(m_saved); }
  InterpolationScope(const InterpolationScope&) = delete;
  InterpolationScope& operator=(const InterpolationScope&) = delete;

 private:
  int m_saved;
};

void DrawCell(gfx::DC& dc, const PntPat* pat, int cellWidth, int cellHeight, int magnification) {
  dc.PatBlt(0, 0, cellWidth, cellHeight, gfx::WHITENESS);
  if (!pat) return;
  const PntPatCellFit fit = FitPntPatToCell(*pat, cellWidth, cellHeight, magnification, dc.Dpi());
  if (!fit.drawable) return;
  InterpolationScope interpolation;
  std::unique_ptr<KwGdiContext> context;
  if (magnification >= 2 && (pat->GdiplusFlag & 1) == 0) {
    // The context takes the default interpolation when it is made.
    KwGdiLib::SetDefaultInterpolationMode(0);
    context = KwGdiLib::CreateContext(dc);
  }
  DrawPntPat(context.get(), dc, fit.pat, POINT{cellWidth / 2, cellHeight / 2}, fit.scale, 0, 0, 1, kNoOverrideColor, 0);
}

}  // namespace

PntPatCellFit FitPntPatToCell(const PntPat& pat, int cellWidth, int cellHeight, int magnification, int dpi) {
  if (cellWidth <= 0 || cellHeight <= 0) return {};
  switch (PntPat::GetImageKind(&pat) & 3) {
    case kImageDib:
      return FitBitmap(pat, cellWidth, cellHeight, magnification);
    case kImageVSymbol:
      return FitVector(pat, cellWidth, cellHeight, dpi > 0 ? dpi : 96);
    default:
      return {};
  }
}

std::unique_ptr<PntPatImageList> CreatePntPatImageList(RenderParams* renderParams, int cellWidth, int cellHeight,
                                                       int flags, const int32_t* codes, int count) {
  if (!renderParams || renderParams->GetPntPatCount() <= 0 || cellWidth <= 0 || cellHeight <= 0) return nullptr;
  const int magnification = (flags & kPntPatImageMagnify) ? (flags & 7) : 0;
  const bool byCode = codes && count > 0;
  const int total = byCode ? count : renderParams->GetPntPatCount();

  auto list = std::make_unique<PntPatImageList>();
  list->cellWidth = cellWidth;
  list->cellHeight = cellHeight;
  list->images.reserve(static_cast<size_t>(total));
  auto cell = std::make_shared<gfx::Bitmap>(cellWidth, cellHeight, gfx::BitmapFormat::Rgb24);
  gfx::CairoDC dc(cell, KwWindowSystem::ScreenLogPixels());
  for (int i = 0; i < total; ++i) {
    const PntPat* pat = byCode ? renderParams->GetPntPat(codes[i], 1, nullptr) : renderParams->GetPntPat(i, 0, nullptr);
    DrawCell(dc, pat, cellWidth, cellHeight, magnification);
    list->images.push_back(cell->Clone());
  }
  return list;
}
