// The QR encoder on any text: the first byte picks the level, the margin and whether the rest
// is code page 932 bytes, UTF-8 bytes under their channel indicator, or UTF-16 text for the
// full conversion; a symbol that comes back must have the size its header states.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "ui/qr/KwQrCode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::Env();
  if (size < 1) return 0;
  const int32_t level = data[0] & 3, margin = (data[0] >> 2) & 7, form = (data[0] >> 5) % 3;
  ++data, --size;
  PackedDib dib;
  if (form == 2) {
    std::u16string text(size / 2, u'\0');
    for (size_t i = 0; i < text.size(); ++i) text[i] = char16_t(data[2 * i] | data[2 * i + 1] << 8);
    dib = MakeQRCodeDib(text, level, margin);
  } else {
    dib = EncodeQRCode(std::string_view(reinterpret_cast<const char*>(data), size), level, margin, form == 1 ? 26 : 0);
  }
  if (!dib.empty()) {
    const auto view = ViewDib(&dib);
    if (!view || view->Width() != view->Height() || view->Width() < 21 + 2 * margin || view->BitCount() != 24) abort();
  }
  return 0;
}
