#include <atomic>
#include <string>

#include "graphics/image/KwImageCodecs.h"
#include "graphics/image/KwWIC.h"
#include "platform/KwLastError.h"

namespace {
// Above 2 GiB of pixels a DIB cannot be held anyway (its image size is 32-bit).
std::atomic<uint64_t> g_pixelLimit{0x7FFFFFFFull / 4};
}  // namespace

uint64_t KwImagePixelLimit() { return g_pixelLimit.load(); }
void KwImageSetPixelLimit(uint64_t pixels) { g_pixelLimit.store(pixels); }

namespace kwimage {

int Fail(int status, std::string_view what) {
  KwSetLastError(status == kWicErrNoMemory ? kKwErrTooLarge : kKwErrBadFormat, what);
  return status;
}

bool AllocFrame(KwImageFrame& frame, int64_t width, int64_t height, int bits, const uint8_t* colors, uint32_t count) {
  if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX ||
      static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > KwImagePixelLimit()) {
    KwSetLastError(kKwErrTooLarge, "image of " + std::to_string(width) + " x " + std::to_string(height) +
                                       " pixels is larger than the image size limit");
    return false;
  }
  frame.dib = NewDib(nullptr, static_cast<int>(width), static_cast<int>(height), bits, colors, count, 0);
  if (frame.dib.empty()) {
    KwSetLastError(kKwErrTooLarge,
                   "no memory for an image of " + std::to_string(width) + " x " + std::to_string(height) + " pixels");
    return false;
  }
  return true;
}

uint8_t* TopRow(KwImageFrame& frame, int y) {
  const BITMAPINFOHEADER h = DibHeader(frame.dib);
  const size_t stride = DibRowBytes(static_cast<uint32_t>(h.biWidth) * h.biBitCount);
  return frame.dib.data() + 40 + 4 * h.biClrUsed + stride * static_cast<size_t>(h.biHeight - 1 - y);
}

std::vector<uint8_t> GreyTable(int bits, bool inverted) {
  const int n = 1 << bits;
  std::vector<uint8_t> t(4 * n);
  for (int i = 0; i < n; ++i) {
    const int level = (inverted ? n - 1 - i : i) * 255 / (n - 1);
    t[4 * i] = t[4 * i + 1] = t[4 * i + 2] = static_cast<uint8_t>(level);
  }
  return t;
}

void SwapRedBlue(uint8_t* row, int width, int bpp) {
  for (int x = 0; x < width; ++x, row += bpp) std::swap(row[0], row[2]);
}

}  // namespace kwimage
