#include "raster/files/ScreenCaptureDib.h"

#include <algorithm>
#include <cmath>

#include "platform/KwLastError.h"

namespace {
VltCaptureSource* g_source = nullptr;

// Pixel (x, y from the top) of a 24-bit DIB made by NewDib.
uint8_t* Pixel24(PackedDib& dib, int height, int x, int y) { return DibRow(dib, height - 1 - y) + 3 * x; }

void Put(PackedDib& dib, int w, int h, int x, int y, COLORREF c) {
  if (x < 0 || y < 0 || x >= w || y >= h) return;
  uint8_t* p = Pixel24(dib, h, x, y);
  p[0] = uint8_t(c >> 16), p[1] = uint8_t(c >> 8), p[2] = uint8_t(c);
}

// A circle outline of the pen width around (cx, cy): the ellipse from (cx - r, cy - r) to
// (cx + r + 1, cy + r + 1).
void Circle(PackedDib& dib, int w, int h, int cx, int cy, int r, int penWidth, COLORREF c) {
  const double half = std::max(penWidth, 1) / 2.0;
  const int reach = r + penWidth + 1;
  for (int dy = -reach; dy <= reach; ++dy)
    for (int dx = -reach; dx <= reach; ++dx)
      if (std::fabs(std::hypot(dx, dy) - r) <= half) Put(dib, w, h, cx + dx, cy + dy, c);
}
}  // namespace

VltCaptureSource* VltGetCaptureSource() { return g_source; }

VltCaptureSource* VltSetCaptureSource(VltCaptureSource* source) {
  VltCaptureSource* previous = g_source;
  g_source = source;
  return previous;
}

std::vector<CaptureMark> CaptureMarksFor(const VltCaptureCursor& c, int32_t dpi) {
  constexpr COLORREF kRed = 0x4040FF, kGreen = 0x40FF40;
  std::vector<CaptureMark> marks;
  if (c.left) {
    marks.push_back({dpi * 16 / 96, kRed});
    if (c.shift) marks.push_back({dpi * 8 / 96, kRed});
    if (c.ctrl) marks.push_back({dpi * 4 / 96, kRed});
  } else if (c.middle) {
    marks.push_back({dpi * 16 / 96, kRed});
    marks.push_back({dpi * 4 / 96, kRed});
  } else if (c.right) {
    marks.push_back({dpi * 16 / 96, kGreen});
    if (c.ctrl) marks.push_back({dpi * 4 / 96, kGreen});
  }
  return marks;
}

PackedDib CaptureScreenDib(const RECT* given, int32_t flags, int32_t bandHeight, COLORREF bandColour) {
  VltCaptureSource* source = g_source;
  KwString why = u"画面のキャプチャはこの環境では使えません";
  if (!source || !source->Available(&why)) {
    KwSetLastError(kKwErrNotAvailable, why);
    return {};
  }
  const std::vector<RECT> monitors = source->Monitors();
  RECT area{};
  if (given) {
    area = *given;
  } else if (!monitors.empty()) {
    area = monitors.front();
    for (const RECT& m : monitors) {
      area.left = std::min(area.left, m.left), area.top = std::min(area.top, m.top);
      area.right = std::max(area.right, m.right), area.bottom = std::max(area.bottom, m.bottom);
    }
  }
  const int w = area.right - area.left, h = area.bottom - area.top;
  const int band = (flags & kCaptureBand) ? std::max(bandHeight, 0) : 0;
  if (w <= 0 || h <= 0) {
    KwSetLastError(kKwErrBadFormat, u"キャプチャする範囲が空です");
    return {};
  }
  const int total = h + band;
  PackedDib dib = NewDib(nullptr, w, total, 24, nullptr, 0, 0xFF);
  if (dib.empty()) {
    KwSetLastError(kKwErrTooLarge, u"キャプチャの画像を作れません");
    return {};
  }
  // Monitors from the last to the first, each at its place in the area.
  for (auto it = monitors.rbegin(); it != monitors.rend(); ++it) {
    RECT part{std::max(it->left, area.left), std::max(it->top, area.top), std::min(it->right, area.right),
              std::min(it->bottom, area.bottom)};
    if (part.right <= part.left || part.bottom <= part.top) continue;
    const gfx::Bitmap pixels = source->Capture(part);
    if (pixels.IsNull()) continue;
    for (int y = 0; y < pixels.Height(); ++y)
      for (int x = 0; x < pixels.Width(); ++x)
        Put(dib, w, total, part.left - area.left + x, part.top - area.top + y, pixels.GetPixel(x, y));
  }
  VltCaptureCursor cursor;
  if ((flags & (kCaptureCursor | kCaptureMarks)) && source->Cursor(cursor)) {
    const int cx = cursor.x - area.left, cy = cursor.y - area.top;
    const int dpi = std::max(source->Dpi(), 1);
    if (flags & kCaptureMarks)
      for (const CaptureMark& m : CaptureMarksFor(cursor, dpi)) Circle(dib, w, h, cx, cy, m.radius, dpi * 3 / 96, m.colour);
    const gfx::Bitmap& image = cursor.image;
    for (int y = 0; !image.IsNull() && y < image.Height(); ++y)
      for (int x = 0; x < image.Width(); ++x) {
        const uint32_t argb = image.GetArgb(x, y);
        const uint32_t a = argb >> 24;
        const int px = cx - cursor.hotX + x, py = cy - cursor.hotY + y;
        if (a == 0 || px < 0 || py < 0 || px >= w || py >= h) continue;
        uint8_t* p = Pixel24(dib, total, px, py);
        const uint8_t src[3] = {uint8_t(argb), uint8_t(argb >> 8), uint8_t(argb >> 16)};
        for (int k = 0; k < 3; ++k) p[k] = uint8_t((src[k] * a + p[k] * (255 - a) + 127) / 255);
      }
  }
  for (int y = h; y < total; ++y)
    for (int x = 0; x < w; ++x) Put(dib, w, total, x, y, bandColour);
  return dib;
}

PackedDib CaptureWindowDib(const RECT* rect, int32_t flags) { return CaptureScreenDib(rect, flags & ~kCaptureBand, 0, 0); }
