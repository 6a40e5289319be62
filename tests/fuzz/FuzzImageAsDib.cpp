// Image file bytes loaded into a packed DIB, then drawn through the anti-aliased context
// so that the rows the loader wrote are read back whole.
#include <cstddef>
#include <cstdint>

#include "graphics/gdiplus/KwGdiContext.h"
#include "graphics/gdiplus/KwGdiLib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PackedDib dib;
  if (LoadImageBytesAsDib(data, size, dib) == 0) return 0;
  auto v = ViewDib(&dib);
  if (!v || v->Width() > 4096 || v->Height() > 4096) return 0;
  auto target = std::make_shared<gfx::Bitmap>(8, 8, gfx::BitmapFormat::Argb32);
  auto ctx = KwGdiLib::CreateContextOnBitmap(target);
  if (ctx) ctx->DrawDibWhole(&dib, 0, 0, 8, 8, 0, 0);
  return 0;
}
