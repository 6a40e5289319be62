// Background tiles from a tile server: bytes that are no PNG or JPEG give nothing, and a
// picture that decodes comes back as a well-formed 32-bit DIB.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "app/doc/tileexport/TileBackground.h"
#include "platform/gfx/Bitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> dib = DecodeBackgroundTile(std::span<const uint8_t>(data, size));
  if (dib.empty()) return 0;
  const auto view = gfx::DibView::Parse(dib.data(), dib.size());
  if (!view || view->BitCount() != 32 || view->bitsSize < size_t(view->Stride()) * size_t(view->Height())) std::abort();
  return 0;
}
