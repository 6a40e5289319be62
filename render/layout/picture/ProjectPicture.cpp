// Another project shown inside a picture's frame: rendered by a second painter into an
// off-screen bitmap and put into the frame, the nested project's background left
// transparent unless the picture asks for a cleared background.
#include "render/layout/picture/ProjectPicture.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

#include "foundation/KwSystemInfo.h"
#include "graphics/gdiplus/KwGdiContext.h"
#include "graphics/gdiplus/KwGdiLib.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "platform/Runtime.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DC.h"
#include "render/layout/picture/DbTablePicture.h"
#include "render/layout/picture/VltPicture.h"
#include "render/paint/VltMgrPaintProject.h"
#include "render/paint/VltPaint.h"

namespace picture_paint {

namespace {

// Nested project paints under way; a project that shows itself stops after six levels.
struct NestedProjectPaints {
  int32_t count = 0;
  int64_t bandBytes = 0;  // 0: from the free address space
};
constexpr int32_t kMaxNestedPaints = 5;
// The nested project's untouched background: made transparent when the bitmap is put down.
constexpr COLORREF kUnpainted = 0xFFFEFF;
// The largest off-screen bitmap made for one band.
constexpr int64_t kMaxBandBytes = int64_t{512} << 20;
constexpr int64_t kBytesPerPixel = 4;

NestedProjectPaints& Nesting() {
  static NestedProjectPaints fallback;
  Runtime* runtime = Runtime::Current();
  return runtime ? runtime->Get<NestedProjectPaints>() : fallback;
}

// The memory one off-screen bitmap may take: a quarter of the free address space, at most
// 512 MiB.
int64_t BandBudget() {
  if (Nesting().bandBytes > 0) return Nesting().bandBytes;
  const KwMemoryStatus memory;
  const uint64_t quarter = memory.GetAvailVirtual() / 4;
  return quarter == 0 ? kMaxBandBytes : int64_t(std::min<uint64_t>(quarter, kMaxBandBytes));
}

// Rows of a band `width` pixels wide that fit the budget (at least one).
int32_t BandRowsForWidth(int32_t width) {
  const int64_t rows = BandBudget() / (kBytesPerPixel * std::max(width, 1) + 1);
  return int32_t(std::clamp<int64_t>(rows, 1, INT32_MAX));
}

// An off-screen bitmap of about width x height: both sides are halved while it exceeds the
// budget, then while it cannot be made. The sizes made are written back; null when none can be.
std::shared_ptr<gfx::Bitmap> CreateBand(int32_t& width, int32_t& height) {
  const int64_t budget = BandBudget();
  while (kBytesPerPixel * width * height > budget && width > 1 && height > 1) width /= 2, height /= 2;
  for (;;) {
    auto bitmap = std::make_shared<gfx::Bitmap>(width, height, gfx::BitmapFormat::Argb32);
    if (!bitmap->IsNull()) return bitmap;
    if (width <= 1 || height <= 1) return nullptr;
    width /= 2, height /= 2;
  }
}

// What one painter of the nested project needs besides its device rectangle.
struct NestedRender {
  VltPaint& paint;
  VltMgr& project;
  _ROTRECT view;
  bool clear = false;
  int32_t dpi = 96;
  double scale = 0;
};

// Paints the nested project into `bitmap` with the device rectangle `device`, the view turned
// by `rotation`, and leaves its untouched background transparent unless it is cleared.
void RenderNested(const NestedRender& r, const std::shared_ptr<gfx::Bitmap>& bitmap, const _FRECT& device,
                  double rotation, int32_t dpi, int32_t brushOriginY) {
  bitmap->Fill(r.clear ? 0xFFFFFF : kUnpainted);
  {
    gfx::CairoDC memory(bitmap);
    // Hatches continue across bands.
    memory.SetBrushOrg(0, brushOriginY);
    std::unique_ptr<KwGdiContext> gdip = r.paint.GetGdiContext() ? KwGdiLib::CreateContext(memory) : nullptr;
    VltMgrPaintProject nested(r.project);
    VltPaint second;
    _ROTRECT upright = r.view;
    upright.angle = 0;
    second.Setup(gdip.get(), &memory, &nested, upright, device, device, rotation, dpi, r.scale);
    second.UpdateViewTransform();
    second.SetPrinting(r.paint.IsPrinting());
    if (!r.clear) second.SetBackgroundDone(1);
    ++Nesting().count;
    second.Paint(1);
    --Nesting().count;
  }
  if (r.clear) return;
  // Where the nested project drew nothing the map below shows through.
  for (int32_t y = 0; y < bitmap->Height(); ++y)
    for (int32_t x = 0; x < bitmap->Width(); ++x)
      if ((bitmap->GetPixel(x, y) & 0xFFFFFF) == kUnpainted) bitmap->SetArgb(x, y, 0);
  bitmap->MarkDirty();
}

// Puts rows [0, rows) of `bitmap` into the device rectangle (x, y, w, h).
void PutDown(VltPaint& paint, const std::shared_ptr<gfx::Bitmap>& bitmap, int32_t rows, int32_t x, int32_t y,
             int32_t w, int32_t h) {
  if (w < 1 || h < 1 || rows < 1) return;
  gfx::CairoDC source(bitmap);
  paint.GetDC()->AlphaBlend(x, y, w, h, source, 0, 0, bitmap->Width(), rows, 255, true);
}

}  // namespace

int32_t NestedProjectPaintCount() { return Nesting().count; }

void SetNestedBandByteLimit(int64_t bytes) { Nesting().bandBytes = std::max<int64_t>(bytes, 0); }

void DrawProjectPicture(VltPaint& paint, VltPicture& picture) {
  if (paint.CheckCancel() || Nesting().count > kMaxNestedPaints || !paint.GetDC()) return;
  VltMgr* project = picture.GetProject();
  if (!project || !project->GetCurrentLayer()) return;
  const _ROTRECT V = picture.ProjectFrame;
  if (V.width <= 0 || V.height <= 0) return;
  const TableFrame frame = PlaceTableFrame(paint, picture, true);
  if (!frame.visible) {
    EndTableFrame(paint, frame);
    return;
  }
  const RECT D = frame.rect;
  const int32_t w = D.right - D.left, h = D.bottom - D.top;
  const double f = paint.Settings().bkPicResoFactor > 0 ? paint.Settings().bkPicResoFactor : 1.0;
  const double bwf = w * f, bhf = h * f;
  if (w < 1 || h < 1 || bwf < 2 || bhf < 2 || bwf > INT32_MAX || bhf > INT32_MAX) {
    EndTableFrame(paint, frame);
    return;
  }
  const int32_t bw = int32_t(bwf), bh = int32_t(bhf);
  NestedRender r{paint, *project, V, picture.GetClearBackground() != 0};
  r.dpi = paint.GetLogicalDpi() > 0 ? paint.GetLogicalDpi() : 96;
  // The nested map's scale from the width its view takes on the device (the same whole or
  // in bands, whatever the resolution factor).
  r.scale = paint.GetScale();
  CoordInfo& layer = *project->GetCurrentLayer();
  double metres = V.width;
  if (layer.IsDegree()) {
    double unused = 0;
    const _FPOINT centre{V.cx, V.cy, 0};
    layer.NativeLengthToMetres(V.width, &metres, &unused, &centre);
  }
  const double wmm = w / double(r.dpi) * 25.4;
  if (wmm > 0) r.scale = metres / (wmm / 1000);

  if (frame.mode != 0 || V.angle != 0) {
    // A turned map or view is rendered whole, at a lower resolution when memory is short.
    int32_t cw = bw, ch = bh;
    if (auto bitmap = CreateBand(cw, ch)) {
      RenderNested(r, bitmap, _FRECT{0, 0, double(cw - 1), double(ch - 1)}, V.angle,
                   int32_t(r.dpi * double(cw) / w), 0);
      PutDown(paint, bitmap, ch, D.left, D.top, w, h);
    }
    EndTableFrame(paint, frame);
    return;
  }
  // Horizontal bands, each painted by its own painter into the same bitmap. A band made
  // narrower than the picture is painted at its own width and stretched to the picture's.
  int32_t cw = bw, rows = std::min(bh, BandRowsForWidth(bw));
  std::shared_ptr<gfx::Bitmap> band = CreateBand(cw, rows);
  if (!band) {
    EndTableFrame(paint, frame);
    return;
  }
  const int32_t dpi = int32_t(r.dpi * double(cw) / w);
  for (int32_t y = 0; y < bh && !paint.CheckCancel(); y += rows) {
    const int32_t n = std::min(rows, bh - y);
    RenderNested(r, band, _FRECT{0, double(-y), double(cw - 1), double(bh - y - 1)}, 0, dpi, (-(y % 8)) & 7);
    // Band edges on the device follow from the rows they hold, so bands meet without gaps.
    const int32_t top = D.top + int32_t(std::floor(y / f));
    const int32_t bottom = y + n >= bh ? D.bottom : D.top + int32_t(std::floor((y + n) / f));
    PutDown(paint, band, n, D.left, top, w, bottom - top);
  }
  EndTableFrame(paint, frame);
}

}  // namespace picture_paint
