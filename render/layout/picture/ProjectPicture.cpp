// Another project shown inside a picture's frame: rendered by a second painter into an
// off-screen bitmap and put into the frame, the nested project's background left
// transparent unless the picture asks for a cleared background.
#include "render/layout/picture/ProjectPicture.h"

#include <cmath>
#include <memory>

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
};
constexpr int32_t kMaxNestedPaints = 5;
// The nested project's untouched background: made transparent when the bitmap is put down.
constexpr COLORREF kUnpainted = 0xFFFEFF;
// The largest off-screen bitmap made for one picture.
constexpr int64_t kMaxBitmapBytes = int64_t{512} << 20;

NestedProjectPaints& Nesting() {
  static NestedProjectPaints fallback;
  Runtime* runtime = Runtime::Current();
  return runtime ? runtime->Get<NestedProjectPaints>() : fallback;
}

}  // namespace

int32_t NestedProjectPaintCount() { return Nesting().count; }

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
  const int32_t bw = int32_t(w * f), bh = int32_t(h * f);
  const bool clear = picture.GetClearBackground() != 0;
  if (w < 1 || h < 1 || bw < 2 || bh < 2 || int64_t{bw} * bh * 4 > kMaxBitmapBytes) {
    EndTableFrame(paint, frame);
    return;
  }
  auto bitmap = std::make_shared<gfx::Bitmap>(bw, bh, gfx::BitmapFormat::Argb32);
  bitmap->Fill(clear ? 0xFFFFFF : kUnpainted);
  {
    gfx::CairoDC memory(bitmap);
    std::unique_ptr<KwGdiContext> gdip = paint.GetGdiContext() ? KwGdiLib::CreateContext(memory) : nullptr;
    const int dpi = paint.GetLogicalDpi() > 0 ? paint.GetLogicalDpi() : 96;
    // The nested map's scale from the width its view takes on the device.
    double scale = paint.GetScale();
    CoordInfo& layer = *project->GetCurrentLayer();
    double metres = V.width;
    if (layer.IsDegree()) {
      double unused = 0;
      const _FPOINT centre{V.cx, V.cy, 0};
      layer.NativeLengthToMetres(V.width, &metres, &unused, &centre);
    }
    const double wmm = (bw - 1) / double(dpi) * 25.4;
    if (wmm > 0) scale = metres / (wmm / 1000);
    VltMgrPaintProject nested(*project);
    VltPaint second;
    _ROTRECT upright = V;
    upright.angle = 0;
    const _FRECT device{0, 0, double(bw - 1), double(bh - 1)};
    second.Setup(gdip.get(), &memory, &nested, upright, device, device, V.angle, int32_t(dpi * double(bw) / w), scale);
    second.UpdateViewTransform();
    second.SetPrinting(paint.IsPrinting());
    if (!clear) second.SetBackgroundDone(1);
    ++Nesting().count;
    second.Paint(1);
    --Nesting().count;
  }
  if (!clear) {
    // Where the nested project drew nothing the map below shows through.
    for (int32_t y = 0; y < bh; ++y)
      for (int32_t x = 0; x < bw; ++x)
        if ((bitmap->GetPixel(x, y) & 0xFFFFFF) == kUnpainted) bitmap->SetArgb(x, y, 0);
    bitmap->MarkDirty();
  }
  gfx::CairoDC source(bitmap);
  paint.GetDC()->AlphaBlend(D.left, D.top, w, h, source, 0, 0, bw, bh, 255, true);
  EndTableFrame(paint, frame);
}

}  // namespace picture_paint
